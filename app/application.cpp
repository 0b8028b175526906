#include "app/application.h"

#include "app/application_title.h"
#include "app/boxes.h"
#include "app/group_separator.h"
#include "app/platform_start.h"
#include "app/termination_signals.h"
#include "fare/exception.h"
#include "kippu_icon.h"

#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

namespace {

// Set for the application object's lifetime: qApp may be another class's, or gone.
TApplication* theApplication = nullptr;

} // namespace

TApplication::TApplication(int& argc, char** argv, TerminationSignals& termination,
                           PlatformStart& platformStart)
    : SilentBusesLeftOut(termination), QApplication(argc, argv), termination_(termination),
      title_(DeriveApplicationTitle(applicationFilePath())) {
    theApplication = this;
    platformStart.Opened();
    termination.Watch(this, [this] {
        // Closing a box rejects it; exit then ends its nested loop along with the main one.
        closeAllWindows();
        exit(0);
    });
    LoadGroupSeparator();
    LoadQtTexts(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Not setApplicationDisplayName, which Qt would append to every window title.
    setApplicationName(title_);
    // The desktop entry's id: a Wayland dock matches the window to the entry and its icon by it.
    setDesktopFileName(QStringLiteral("io.kippu.Kippu"));
    // Forms have no icon of their own; every window shows the application's. Its pixels are in
    // the program: decoding the PNG would page in libpng and zlib for 32 x 32 pixels.
    const QImage icon(reinterpret_cast<const uchar*>(IconPixels.data()), IconSize, IconSize,
                      QImage::Format_ARGB32);
    setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

TApplication::~TApplication() {
    theApplication = nullptr;
}

TApplication* TApplication::Instance() {
    if (theApplication == nullptr) {
        std::fputs("kippu: TApplication::Instance() called with no TApplication in place\n",
                   stderr);
        std::abort();
    }
    return theApplication;
}

bool TApplication::LoadQtTexts(const QString& directory) {
    removeTranslator(&qtTexts_);
    if (!qtTexts_.load(QStringLiteral("qtbase_ja"), directory)) {
        return false;
    }
    return installTranslator(&qtTexts_);
}

int TApplication::Run(const FormFactory& createForm) {
    try {
        // A signal during the start-up ends it before any window appears.
        if (termination_.Ending()) {
            return 0;
        }
        const std::unique_ptr<TForm> form = createForm();
        // Every control exists now, and the window is not yet shown.
        Dispatch([&form] { form->FormCreate(); });
        if (termination_.Ending()) {
            return 0;
        }
        form->show();
        // A signal from here on waits in the termination signals' socket and ends the loop as soon
        // as it runs.
        exec();
    } catch (const Exception& e) {
        ShowErrorBox(e);
    }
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
    try {
        return QApplication::notify(receiver, event);
    } catch (const Exception& e) {
        ShowErrorBox(e);
        return true;
    }
}

bool TApplication::event(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) {
        LoadGroupSeparator();
    }
    return QApplication::event(event);
}

const QString& ApplicationTitle() {
    return TApplication::Instance()->title_;
}
