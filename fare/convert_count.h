#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A number of tickets of one fare class; zero and negative counts are ordinary values.
using Count = std::int32_t;

// Message template of a failed conversion; %s stands for the whole text.
inline constexpr std::string_view InvalidIntegerMessage = "'%s' は整数ではありません";

// The message of the EConvertError raised for `text`.
std::string InvalidIntegerText(std::string_view text);

// Turns a count entry's text into a Count: leading blanks, one optional sign, then decimal digits
// or a hexadecimal number behind $, x, X, 0x or 0X, and nothing after. Decimal accepts exactly the
// signed 32-bit range; hexadecimal accepts up to FFFFFFFF, read as two's complement. A zero byte
// ends the text. Throws EConvertError quoting the whole text otherwise.
Count ConvertCount(std::string_view text);
