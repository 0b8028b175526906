#include "fare/convert_count.h"

#include "fare/exception.h"

#include <cstddef>

namespace {

constexpr std::uint32_t DecimalLimit = 214'748'364; // the largest value that may take a digit
constexpr std::uint32_t HexLimit = 0x0FFF'FFFF;
constexpr std::uint32_t MaxPositive = 2'147'483'647;
constexpr std::uint32_t MaxNegative = 2'147'483'648;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

bool IsHexPrefix(char c) {
    return c == '$' || c == 'x' || c == 'X';
}

// Digits after a hexadecimal prefix; false when there are none or they are no 32-bit number.
bool ReadHex(std::string_view digits, std::uint32_t& value) {
    if (digits.empty()) {
        return false;
    }
    value = 0;
    for (const char c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0 || value > HexLimit) {
            return false;
        }
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
}

// Decimal digits; stops before the value could leave 32 bits, so the range check stays exact.
bool ReadDecimal(std::string_view digits, std::uint32_t& value) {
    value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9' || value > DecimalLimit) {
            return false;
        }
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return true;
}

// The scan proper; false when the text is no valid count.
bool Scan(std::string_view text, Count& result) {
    text = text.substr(0, text.find('\0'));
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos == text.size()) {
        return false;
    }

    std::uint32_t value = 0;
    const char first = text[pos];
    const bool zeroX = first == '0' && pos + 1 < text.size() && (text[pos + 1] | 0x20) == 'x';
    if (IsHexPrefix(first) || zeroX) {
        if (!ReadHex(text.substr(pos + (zeroX ? 2 : 1)), value)) {
            return false;
        }
        // The 32-bit pattern is the number; a sign negates it modulo 2^32.
        if (negative) {
            value = 0u - value;
        }
        result = static_cast<Count>(value);
        return true;
    }

    if (!ReadDecimal(text.substr(pos), value) || value > (negative ? MaxNegative : MaxPositive)) {
        return false;
    }
    result = static_cast<Count>(negative ? 0u - value : value);
    return true;
}

} // namespace

std::string InvalidIntegerText(std::string_view text) {
    const auto marker = InvalidIntegerMessage.find("%s");
    std::string message;
    message.reserve(InvalidIntegerMessage.size() + text.size());
    message.append(InvalidIntegerMessage.substr(0, marker));
    message.append(text);
    message.append(InvalidIntegerMessage.substr(marker + 2));
    return message;
}

Count ConvertCount(std::string_view text) {
    Count result = 0;
    if (!Scan(text, result)) {
        throw EConvertError(InvalidIntegerText(text),
                            {InvalidIntegerMessage.find("%s"), text.size()});
    }
    return result;
}
