#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A number of yen: a unit price or a total. Wide enough that no total of two 32-bit counts wraps.
using Amount = std::int64_t;

// Pattern of the total charge: the amount 0 shows as "0".
inline constexpr std::string_view TotalPattern = "#,0";
// Pattern of the unit prices: the amount 0 would show as nothing.
inline constexpr std::string_view PricePattern = "#,#";

// No separator between digit groups.
inline constexpr char NoGroupSeparator = '\0';
// The separator in force when the locale cannot be read.
inline constexpr char FallbackGroupSeparator = ',';

// Writes `amount` under `pattern` ('#' and '0' are digit placeholders, the placeholders from the
// first '0' on give the minimum digit count, a ',' groups the digits in threes with `separator`,
// NoGroupSeparator inserting nothing). Every digit of the amount is written, '-' first when it is
// negative. Throws EConvertError for a pattern longer than the formatter accepts.
std::string FormatAmount(std::string_view pattern, Amount amount, char separator);

// The same with the process-wide GroupSeparator().
std::string FormatAmount(std::string_view pattern, Amount amount);

// The separator that a locale's digit-group separator value gives: one byte as it is, an empty
// value no separator, a failed read (nullopt) or a value of more than one byte the fallback ','.
char GroupSeparatorFor(std::optional<std::string_view> localeValue);

// The process-wide separator used by FormatAmount; ',' until SetGroupSeparator runs.
char GroupSeparator();
void SetGroupSeparator(char separator);
