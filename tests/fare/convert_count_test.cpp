/*
 * Checks which texts ConvertCount accepts as a 32-bit count and what it reports for the rest. One
 * table pairs texts with their values; the other lists texts that must throw EConvertError with
 * the whole input quoted in the message. Both share the same row naming, and the closing tests
 * cover the exception's base class and inputs of ten million characters. Decimal texts must fit
 * the signed range, while hexadecimal ones may fill all 32 bits and are read as two's complement.
 */
#include "fare/convert_count.h"
#include "fare/exception.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace {

// A row whose text converts. Leading blanks, one sign and leading zeros are allowed, but nothing
// may follow the digits except a zero byte, which ends the scan.
struct Accepted {
    const char* name;
    // An owning string with its own length, so that a row can carry bytes beyond a zero byte: the
    // six bytes of "12\0abc" arrive whole and convert to 12.
    std::string text;
    // Rows spell the lowest value as -2147483647 - 1, since 2147483648 does not fit in an int.
    Count value;
};

void PrintTo(const Accepted& row, std::ostream* os) {
    *os << row.name;
}

// Needs no expected message, because the test builds it from the text.
struct Rejected {
    const char* name;
    // The row with a leading zero byte splits its literal in two, as "\05" would be read as a
    // single octal escape. It is refused because no digit comes before the zero byte.
    std::string text;
};

void PrintTo(const Rejected& row, std::ostream* os) {
    *os << row.name;
}

// Serves both tables, so each row type needs a `name` that GoogleTest accepts: unique within its
// table, with only letters, digits and underscores.
template <typename Row> std::string RowName(const testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

class ConvertCountAccepts : public testing::TestWithParam<Accepted> {};

TEST_P(ConvertCountAccepts, YieldsTheValue) {
    // The sign applies after the hexadecimal bits are read: $FFFFFFFF is -1, so -$FFFFFFFF is 1,
    // and -$80000000 wraps back to the minimum.
    EXPECT_EQ(ConvertCount(GetParam().text), GetParam().value);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, ConvertCountAccepts,
    testing::Values(
        Accepted{"Zero", "0", 0},
        Accepted{"Plain", "123", 123},
        Accepted{"LeadingZeros", "0012", 12},
        Accepted{"PlusSign", "+5", 5},
        Accepted{"NegativeZero", "-0", 0},
        Accepted{"NegativeZeros", "-000", 0},
        Accepted{"LeadingBlanksThenSign", "   -5", -5},
        Accepted{"Max", "2147483647", 2'147'483'647},
        Accepted{"Min", "-2147483648", -2'147'483'647 - 1},
        Accepted{"MaxBehindTwentyZeros", "000000000000000000002147483647", 2'147'483'647},
        Accepted{"LastValueBeforeTheDigitLimit", "214748364", 214'748'364},
        Accepted{"DollarHex", "$10", 16},
        Accepted{"HexLowerCase", "$ff", 255},
        Accepted{"HexUpperCase", "$FF", 255},
        Accepted{"LowerXPrefix", "x1F", 31},
        Accepted{"UpperXPrefixMixedDigits", "X1f", 31},
        Accepted{"ZeroXPrefix", "0x10", 16},
        Accepted{"ZeroUpperXPrefix", "0X10", 16},
        Accepted{"NegativeHex", "-$1", -1},
        Accepted{"NegativeZeroXHex", "-0x10", -16},
        Accepted{"PlusZeroHex", "+0x0", 0},
        Accepted{"HexZero", "$0", 0},
        Accepted{"HexMaxPositive", "$7FFFFFFF", 2'147'483'647},
        Accepted{"HexHighBitIsNegative", "$80000000", -2'147'483'647 - 1},
        Accepted{"HexAllOnesIsMinusOne", "$FFFFFFFF", -1},
        Accepted{"HexTwosComplement", "$abcdef01", -1'412'567'295},
        Accepted{"NegatedAllOnesWrapsToOne", "-$FFFFFFFF", 1},
        Accepted{"NegatedHighBitStaysMin", "-$80000000", -2'147'483'647 - 1},
        Accepted{"HexLeadingZeros", "$0000000000000001", 1},
        Accepted{"ZeroByteEndsTheScan", std::string("12\0abc", 6), 12}),
    RowName<Accepted>);
// clang-format on

class ConvertCountRejects : public testing::TestWithParam<Rejected> {};

// A try block instead of EXPECT_THROW, because the message is checked as well as the type.
TEST_P(ConvertCountRejects, ThrowsWithTheWholeTextQuoted) {
    const std::string& text = GetParam().text;
    try {
        const Count value = ConvertCount(text);
        // Reached only when nothing was thrown; the wrongly accepted value shows how the text was
        // read.
        FAIL() << "accepted as " << value;
    } catch (const EConvertError& e) {
        // Concatenating std::string keeps zero bytes, so a message cut at the first one would not
        // match.
        EXPECT_EQ(e.Message(), "'" + text + "' は整数ではありません");
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, ConvertCountRejects,
    testing::Values(
        Rejected{"Empty", ""},
        Rejected{"OneBlank", " "},
        Rejected{"ThreeBlanks", "   "},
        Rejected{"BlankAfterSign", "- 5"},
        Rejected{"TwoMinusSigns", "--5"},
        Rejected{"PlusThenMinus", "+-5"},
        Rejected{"TrailingBlank", "5 "},
        Rejected{"LoneSign", "-"},
        Rejected{"LeadingTab", "\t5"},
        Rejected{"FullWidthSpace", "\u30005"},
        Rejected{"FullWidthDigit", "\uff10"},
        Rejected{"OneAboveMax", "2147483648"},
        Rejected{"OneBelowMin", "-2147483649"},
        Rejected{"TenTimesMax", "21474836470"},
        // Past 32 bits: a scan that lets the value wrap reads these as 0, 3 and -1.
        Rejected{"TwoToThe32", "4294967296"},
        Rejected{"TwoToThe32PlusThree", "4294967299"},
        Rejected{"MinusTwoToThe32MinusOne", "-4294967297"},
        Rejected{"BareDollar", "$"},
        Rejected{"BareLowerX", "x"},
        Rejected{"BareUpperX", "X"},
        Rejected{"BareZeroX", "0x"},
        Rejected{"NineHexDigits", "$123456789"},
        Rejected{"HexOneAboveAllOnes", "$100000000"},
        Rejected{"NoHexDigit", "$g"},
        Rejected{"SignAfterDollar", "$-1"},
        Rejected{"SignAfterX", "x-1"},
        Rejected{"DoubleX", "0xx1"},
        Rejected{"ZeroBeforeZeroX", "00x10"},
        Rejected{"DollarAfterZero", "0$"},
        Rejected{"GroupedDigits", "1,000"},
        Rejected{"Fraction", "1.5"},
        Rejected{"Exponent", "1e3"},
        Rejected{"TrailingLetter", "12a"},
        Rejected{"LeadingLetter", "a12"},
        Rejected{"BlanksThenGarbage", "   5x"},
        Rejected{"ZeroByteFirst", std::string("\0" "5", 2)},
        Rejected{"Markup", "<b>1</b>"}),
    RowName<Rejected>);
// clang-format on

TEST(ConvertCount, ErrorBelongsToTheExceptionFamily) {
    // A prefix without a digit is refused, and EXPECT_THROW also accepts types derived from the
    // one it names.
    EXPECT_THROW(ConvertCount("x"), Exception);
}

// A huge entry must neither crash nor be cut in the message; both scans stop or end linearly.
TEST(ConvertCount, HugeTextsConvertOrQuoteTheirWholeText) {
    // Leading zeros add nothing to the value, so the number of characters alone must not cause a
    // refusal.
    const std::string zeros(10'000'000, '0');
    EXPECT_EQ(ConvertCount(zeros + "7"), 7);

    const std::string digits(10'000'000, '9');
    try {
        ConvertCount(digits);
        FAIL() << "accepted a 10 MB number";
    } catch (const EConvertError& e) {
        // The literal with empty quotes supplies the byte count of the fixed part, in which each
        // Japanese character takes several bytes.
        EXPECT_EQ(e.Message().size(),
                  digits.size() + std::string("'' は整数ではありません").size());
        // Position 1 skips the opening quote. The size alone would not show that the digits
        // arrived unchanged.
        EXPECT_EQ(e.Message().substr(1, digits.size()), digits);
    }
}

} // namespace
