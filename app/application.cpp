#include "app/application.h"

#include "app/application_title.h"
#include "app/boxes.h"
#include "fare/exception.h"

// Stub: replaced by the real application object.
TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv), title_(QString::fromStdString(DeriveApplicationTitle(
                                    QCoreApplication::applicationFilePath().toStdString()))) {}

TApplication::~TApplication() = default;

TApplication* TApplication::Instance() {
    return static_cast<TApplication*>(QCoreApplication::instance());
}

const QString& TApplication::Title() const {
    return title_;
}

int TApplication::Run(const FormFactory& createForm) {
    auto form = createForm();
    Dispatch([&] { form->FormCreate(); });
    form->show();
    exec();
    return 0;
}

void TApplication::Dispatch(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const Exception& e) {
        ShowErrorBox(e);
    }
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    return QApplication::notify(receiver, event);
}

bool TApplication::event(QEvent* event) {
    return QApplication::event(event);
}

const QString& ApplicationTitle() {
    return TApplication::Instance()->Title();
}
