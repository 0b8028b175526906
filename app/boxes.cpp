#include "app/boxes.h"

#include "app/message_dialog.h"
#include "fare/exception.h"

std::string WithFinalPeriod(std::string_view message) {
    // The last byte stands for the last character: every byte of a multi-byte UTF-8 character is
    // 0x80 or above, so such a character compares greater than '.' as a whole would.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return std::string(message) + '.';
    }
    return std::string(message);
}

void ShowErrorBox(const Exception& e) {
    MessageDialog::Show(MessageDialog::Kind::Error,
                        QString::fromStdString(WithFinalPeriod(e.Message())));
}

void ShowNotice(const QString& text) {
    MessageDialog::Show(MessageDialog::Kind::Notice, text);
}
