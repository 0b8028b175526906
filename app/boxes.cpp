#include "app/boxes.h"

#include "app/application.h"
#include "fare/exception.h"

#include <QMessageBox>

// Stub: replaced by the real boxes.
std::string WithFinalPeriod(std::string_view message) {
    return std::string(message);
}

void ShowErrorBox(const Exception& e) {
    QMessageBox::critical(nullptr, ApplicationTitle(), QString::fromStdString(e.Message()));
}

void ShowNotice(const QString& text) {
    QMessageBox::information(nullptr, ApplicationTitle(), text);
}
