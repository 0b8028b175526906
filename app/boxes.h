#pragma once

#include <QString>

#include <string>
#include <string_view>

class Exception;

// The message as the error box shows it: "." appended unless it is empty, already ends in ".",
// or ends in an ASCII byte below '.'.
std::string WithFinalPeriod(std::string_view message);

// The modal error box: stop icon, the message with its final period, one OK button.
void ShowErrorBox(const Exception& e);

// The modal notice box: no icon, the text, one OK button. Returns once it is dismissed.
void ShowNotice(const QString& text);
