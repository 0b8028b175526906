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
    // The period only ever follows the message, so the quote keeps its place.
    const std::string message = WithFinalPeriod(e.Message());
    const std::string_view text = message;
    const Exception::Quote quote = e.Quoted();
    MessageDialog::Span span{};
    if (quote.length > 0 && quote.offset + quote.length <= e.Message().size()) {
        span.start = QString::fromUtf8(text.substr(0, quote.offset)).size();
        span.length = QString::fromUtf8(text.substr(quote.offset, quote.length)).size();
    }
    MessageDialog::Show(MessageDialog::Kind::Error, QString::fromUtf8(text), span);
}

void ShowNotice(const QString& text) {
    MessageDialog::Show(MessageDialog::Kind::Notice, text);
}
