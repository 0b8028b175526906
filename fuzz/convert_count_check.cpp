/*
 * Checks ConvertCount against a second, separately written parser of the same grammar. Both get
 * the same text, and value or error must agree, down to the error message. The result is an empty
 * string on agreement and otherwise a description of the difference.
 */
#include "fuzz/convert_count_check.h"

#include "fare/convert_count.h"
#include "fare/exception.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::optional<std::int32_t> Reference(std::string_view text) {
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // A lone "0" stays decimal, while "0x" with nothing behind it is an error.
    int base = 10;
    if (text.front() == '$' || text.front() == 'x' || text.front() == 'X') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (base == 16 && text.empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * base + digit;
        // Tested after each digit, so value enters a round at no more than 32 bits and the 64-bit
        // product cannot overflow however long the text is.
        if (value > 0xFFFF'FFFFLL) {
            return std::nullopt;
        }
    }
    if (base == 10) {
        // The negative side reaches one further: "-2147483648" passes, "2147483648" does not.
        if (negative ? value > 2'147'483'648LL : value > 2'147'483'647LL) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(negative ? -value : value);
    }
    const auto bits = static_cast<std::uint32_t>(value);
    // Negation is modulo 2^32: "-$1" becomes FFFFFFFF, which reads as -1, and "$FFFFFFFF" gives -1
    // as well.
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

} // namespace

std::string ConvertCountMismatch(std::string_view text) {
    const auto expected = Reference(text);
    const std::string wanted =
        expected ? "value " + std::to_string(*expected) : "error " + InvalidIntegerText(text);
    try {
        const Count got = ConvertCount(text);
        if (!expected || *expected != got) {
            return "value " + std::to_string(got) + ", not " + wanted;
        }
    } catch (const EConvertError& e) {
        if (expected || e.Message() != InvalidIntegerText(text)) {
            return "error " + e.Message() + ", not " + wanted;
        }
    }
    return {};
}
