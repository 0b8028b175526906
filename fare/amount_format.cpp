/*
 * Turns yen amounts into text under a small pattern language and holds the process-wide separator
 * between digit groups. The pattern gives just a minimum digit count and whether to group; digits
 * are then produced from the units upwards and reversed at the end. The two-argument form reads
 * the shared separator at each call, so a change affects later calls only, and access to it is not
 * synchronised.
 */
#include "fare/amount_format.h"

#include "fare/exception.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

constexpr std::size_t MaxPatternLength = 224;

char groupSeparator = FallbackGroupSeparator;

} // namespace

std::string FormatAmount(std::string_view pattern, Amount amount, char separator) {
    if (pattern.size() > MaxPatternLength) {
        throw EConvertError("書式文字列が長すぎます");
    }
    const auto firstZero = pattern.find('0');
    // "#,0" gives 1 and "#,#" gives 0, so the amount 0 becomes "0" under the first and an empty
    // text under the second.
    const auto minDigits =
        firstZero == std::string_view::npos
            ? 0
            : std::count_if(pattern.begin() + static_cast<std::ptrdiff_t>(firstZero), pattern.end(),
                            [](char c) { return c == '#' || c == '0'; });
    const bool grouped = pattern.find(',') != std::string_view::npos;

    // Work on the magnitude unsigned, so the most negative amount keeps all its digits.
    auto magnitude = static_cast<std::uint64_t>(amount);
    if (amount < 0) {
        magnitude = 0 - magnitude;
    }
    std::string digits;
    for (; magnitude != 0; magnitude /= 10) {
        digits.push_back(static_cast<char>('0' + magnitude % 10));
    }
    while (std::cmp_less(digits.size(), minDigits)) {
        digits.push_back('0');
    }

    // Built from the units digit leftwards, then reversed.
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // For 1600 the text grows as "006,1" and reverses to "1,600"; testing i > 0 keeps a
        // separator from trailing the units.
        if (grouped && separator != NoGroupSeparator && i > 0 && i % 3 == 0) {
            text.push_back(separator);
        }
        text.push_back(digits[i]);
    }
    if (amount < 0) {
        text.push_back('-');
    }
    std::reverse(text.begin(), text.end());
    return text;
}

std::string FormatAmount(std::string_view pattern, Amount amount) {
    return FormatAmount(pattern, amount, groupSeparator);
}

char GroupSeparatorFor(std::optional<std::string_view> localeValue) {
    if (!localeValue || localeValue->size() > 1) {
        return FallbackGroupSeparator;
    }
    return localeValue->empty() ? NoGroupSeparator : localeValue->front();
}

char GroupSeparator() {
    return groupSeparator;
}

void SetGroupSeparator(char separator) {
    groupSeparator = separator;
}
