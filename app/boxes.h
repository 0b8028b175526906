#pragma once

#include <QString>

#include <string>
#include <string_view>

class Exception;

// The message as the error box shows it: "." appended unless it is empty, already ends in ".",
// or ends in an ASCII byte below '.'. A multi-byte UTF-8 character counts as greater than '.'.
std::string WithFinalPeriod(std::string_view message);

// The modal error box: caption ApplicationTitle, stop icon, the message with its final period as
// plain text, its quoted part isolated from the rest where it holds right-to-left text, one OK
// button. Returns once it is dismissed.
void ShowErrorBox(const Exception& e);

// The modal notice box: caption ApplicationTitle, no icon, the text as plain text, one OK button
// that Enter, Esc, a click and the close box all work. Returns once it is dismissed.
void ShowNotice(const QString& text);
