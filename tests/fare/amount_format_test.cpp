/*
 * Checks how FormatAmount turns an amount into text under a digit pattern and a group separator,
 * and how a locale's value becomes that separator. Two tables of rows drive parameterized suites:
 * one passes the separator in directly, the other converts an optional string to a single
 * character. The last tests use the process-wide separator that the two-argument FormatAmount
 * reads. They change it only through ScopedGroupSeparator, which puts the previous value back when
 * its scope ends, so the guards must be nested.
 */
#include "fare/amount_format.h"
#include "fare/exception.h"
#include "scoped_group_separator.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace {

struct Formatting {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    Amount amount;
    // A view does not own its text: a row needs a literal or a constant here, as a temporary
    // string would dangle by the time the test runs.
    std::string_view pattern;
    char separator;
    std::string text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the row's namespace;
// without it a failure would dump the row's raw bytes.
void PrintTo(const Formatting& row, std::ostream* os) {
    *os << row.name;
}

class FormatAmountWrites : public testing::TestWithParam<Formatting> {};

TEST_P(FormatAmountWrites, TheExpectedText) {
    const Formatting& row = GetParam();
    // The sign is not counted as a digit when grouping: -999 stays "-999" while -1600 becomes
    // "-1,600". A pattern without a comma gives no groups even with a separator, and "#,000" pads
    // 7 to "007".
    EXPECT_EQ(FormatAmount(row.pattern, row.amount, row.separator), row.text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Amounts, FormatAmountWrites,
    testing::Values(
        Formatting{"ZeroTotalShowsZero", 0, TotalPattern, ',', "0"},
        Formatting{"ZeroPriceShowsNothing", 0, PricePattern, ',', ""},
        Formatting{"OneDigitTotal", 5, TotalPattern, ',', "5"},
        Formatting{"OneDigitPrice", 5, PricePattern, ',', "5"},
        Formatting{"ThreeDigitsNoGroup", 999, TotalPattern, ',', "999"},
        Formatting{"FirstGroup", 1'000, TotalPattern, ',', "1,000"},
        Formatting{"StudentPrice", 1'600, PricePattern, ',', "1,600"},
        Formatting{"GeneralPrice", 2'000, PricePattern, ',', "2,000"},
        Formatting{"SixDigits", 100'000, TotalPattern, ',', "100,000"},
        Formatting{"SevenDigitsFillTwoPlaceholders", 1'000'000, TotalPattern, ',', "1,000,000"},
        Formatting{"Int32Max", 2'147'483'647, TotalPattern, ',', "2,147,483,647"},
        Formatting{"MinusOne", -1, TotalPattern, ',', "-1"},
        Formatting{"NegativePrice", -5, PricePattern, ',', "-5"},
        Formatting{"NegativeNoGroup", -999, TotalPattern, ',', "-999"},
        Formatting{"NegativeGrouped", -1'600, TotalPattern, ',', "-1,600"},
        Formatting{"Int32Min", -2'147'483'648LL, TotalPattern, ',', "-2,147,483,648"},
        Formatting{"WideTotal", 4'294'967'294'000, TotalPattern, ',', "4,294,967,294,000"},
        Formatting{"WideNegativeTotal", -7'730'941'132'800, TotalPattern, ',', "-7,730,941,132,800"},
        Formatting{"Int64Min", INT64_MIN, TotalPattern, ',', "-9,223,372,036,854,775,808"},
        Formatting{"DotSeparator", 1'234'567, TotalPattern, '.', "1.234.567"},
        Formatting{"NoSeparator", 1'234'567, TotalPattern, NoGroupSeparator, "1234567"},
        Formatting{"NoSeparatorNegative", -2'000, TotalPattern, NoGroupSeparator, "-2000"},
        Formatting{"NoSeparatorZero", 0, TotalPattern, NoGroupSeparator, "0"},
        Formatting{"NoCommaNoGrouping", 1'234'567, "#0", ',', "1234567"},
        Formatting{"MinimumDigitsFromFirstZero", 7, "#,000", ',', "007"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(FormatAmount, RefusesOverlongPattern) {
    // The limit is inclusive: 225 characters throw, while 224 zeros are accepted and pad 1 to 224
    // digits.
    EXPECT_THROW(FormatAmount(std::string(225, '#'), 1, ','), EConvertError);
    EXPECT_EQ(FormatAmount(std::string(224, '0'), 1, ',').size(), 224u);
}

struct LocaleValue {
    const char* name;
    // No value means the read failed and yields a comma; an empty string is a successful read and
    // means no grouping.
    std::optional<std::string_view> value;
    char separator;
};

void PrintTo(const LocaleValue& row, std::ostream* os) {
    *os << row.name;
}

class GroupSeparatorFrom : public testing::TestWithParam<LocaleValue> {};

TEST_P(GroupSeparatorFrom, LocaleValue) {
    // The separator is one char, so length counts in bytes: U+202F takes three in UTF-8 and falls
    // back to the comma.
    EXPECT_EQ(GroupSeparatorFor(GetParam().value), GetParam().separator);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Values, GroupSeparatorFrom,
    testing::Values(
        LocaleValue{"Comma", ",", ','},
        LocaleValue{"Dot", ".", '.'},
        LocaleValue{"Apostrophe", "'", '\''},
        LocaleValue{"EmptyMeansNone", "", NoGroupSeparator},
        LocaleValue{"FailedReadFallsBack", std::nullopt, ','},
        LocaleValue{"NarrowNoBreakSpaceIsTooLong", "\u202f", ','},
        LocaleValue{"RightQuoteIsTooLong", "\u2019", ','},
        LocaleValue{"TwoCharactersAreTooLong", ".,", ','}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The process-wide setting feeds the two-argument form.
TEST(GroupSeparator, FeedsFormatAmount) {
    {
        // The inner braces end this guard before the next one is made.
        const ScopedGroupSeparator dot('.');
        EXPECT_EQ(FormatAmount(TotalPattern, 8'800), "8.800");
    }
    const ScopedGroupSeparator none(NoGroupSeparator);
    EXPECT_EQ(FormatAmount(TotalPattern, 8'800), "8800");
}

TEST(ScopedGroupSeparator, RestoresTheSeparatorWhenAnExceptionLeavesTheScope) {
    // An apostrophe differs from both the inner dot and the fallback comma, so the final check
    // tells a restored value from a reset one.
    const ScopedGroupSeparator outer('\'');
    try {
        const ScopedGroupSeparator inner('.');
        EXPECT_EQ(GroupSeparator(), '.');
        // Unwinding destroys the inner guard before the handler is entered.
        throw EConvertError("leaves the scope");
    } catch (const EConvertError&) {
    }
    EXPECT_EQ(GroupSeparator(), '\'');
}

} // namespace
