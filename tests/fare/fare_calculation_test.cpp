/*
 * Checks the fare operations through the calls they make on a view, by running each against a
 * recording view and comparing its whole log with an expected one. An extra, missing or reordered
 * call therefore fails a test as surely as a wrong total. The calculation has two tables: one of
 * counts that give a total, one of counts that raise EConvertError. Clearing the entries and
 * showing the prices have a test each.
 */
#include "fare/exception.h"
#include "fare/fare_calculation.h"
#include "scoped_group_separator.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Records every read, write and notice in the order the operations make them.
class RecordingView : public IFareView {
public:
    std::string general;
    std::string student;
    // Starts with a marker no calculation writes, so a test can tell an untouched total from one
    // set to 0.
    std::string total = "previous";
    std::string generalPrice;
    std::string studentPrice;
    // Mutable because the two count readers are const in the interface and still have to be
    // logged.
    mutable std::vector<std::string> log;

    std::string GeneralCountText() const override {
        log.push_back("read general");
        return general;
    }
    void SetGeneralCountText(std::string_view text) override {
        general = text;
        log.push_back("general=" + general);
    }
    std::string StudentCountText() const override {
        log.push_back("read student");
        return student;
    }
    void SetStudentCountText(std::string_view text) override {
        student = text;
        log.push_back("student=" + student);
    }
    void SetTotalText(std::string_view text) override {
        total = text;
        log.push_back("total=" + total);
    }
    void SetGeneralPriceText(std::string_view text) override {
        generalPrice = text;
        log.push_back("generalPrice=" + generalPrice);
    }
    void SetStudentPriceText(std::string_view text) override {
        studentPrice = text;
        log.push_back("studentPrice=" + studentPrice);
    }
    void ShowNotice(std::string_view text) override {
        // Adds the total as it stands at this moment, which shows whether the notice came before
        // or after the total was written.
        log.push_back("notice " + std::string(text) + " while total=" + total);
    }
};

using Log = std::vector<std::string>;

struct Calculation {
    // Becomes the test name's suffix, so it must be unique in its table and hold just letters,
    // digits or underscores.
    const char* name;
    std::string general;
    std::string student;
    Log log;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type. Without it a failure would print the row's raw bytes.
void PrintTo(const Calculation& row, std::ostream* os) {
    *os << row.name;
}

class CalculateTotalRuns : public testing::TestWithParam<Calculation> {};

TEST_P(CalculateTotalRuns, StepsInOrder) {
    RecordingView view;
    // Sets the fields directly, as the setters would put entries in the log before the calculation
    // starts.
    view.general = GetParam().general;
    view.student = GetParam().student;
    CalculateTotal(view);
    EXPECT_EQ(view.log, GetParam().log);
}

// Expected when the total comes to zero, even with counts that cancel: 4 × 2,000 − 5 × 1,600 = 0.
// Its ending requires the notice to appear while the old total is still shown.
const std::string Notice = "notice 枚数を入力してください while total=previous";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Entries, CalculateTotalRuns,
    testing::Values(
        Calculation{"BothEmptyAreZeroAndNotice", "", "", {"read general", "general=0", "read student", "student=0", Notice, "total=0"}},
        Calculation{"BothZeroNotice", "0", "0", {"read general", "read student", Notice, "total=0"}},
        Calculation{"GeneralOnly", "1", "", {"read general", "read student", "student=0", "total=2,000"}},
        Calculation{"StudentOnly", "", "1", {"read general", "general=0", "read student", "total=1,600"}},
        Calculation{"Both", "2", "3", {"read general", "read student", "total=8,800"}},
        Calculation{"CancellingCountsNotice", "4", "-5", {"read general", "read student", Notice, "total=0"}},
        Calculation{"NegativeCount", "-1", "", {"read general", "read student", "student=0", "total=-2,000"}},
        Calculation{"LeadingBlankKept", " 7", "", {"read general", "read student", "student=0", "total=14,000"}},
        Calculation{"HexCount", "$10", "", {"read general", "read student", "student=0", "total=32,000"}},
        Calculation{"TotalPastInt32IsExact", "1073742", "", {"read general", "read student", "student=0", "total=2,147,484,000"}},
        Calculation{"LargestGeneralTotal", "2147483647", "0", {"read general", "read student", "total=4,294,967,294,000"}},
        Calculation{"MostNegativeTotal", "-2147483648", "-2147483648", {"read general", "read student", "total=-7,730,941,132,800"}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct Failure {
    const char* name;
    std::string general;
    std::string student;
    std::string message;
    Log log;
    // The general entry once the error is out: "0" where it was empty and the student count then
    // failed, otherwise the text as entered.
    std::string generalAfter;
};

void PrintTo(const Failure& row, std::ostream* os) {
    *os << row.name;
}

class CalculateTotalFails : public testing::TestWithParam<Failure> {};

TEST_P(CalculateTotalFails, StopsWhereTheCountIsInvalid) {
    const Failure& row = GetParam();
    RecordingView view;
    view.general = row.general;
    view.student = row.student;
    try {
        CalculateTotal(view);
        // Reached when nothing was thrown; FAIL returns from the test, so the checks below are
        // skipped.
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), row.message);
    }
    // The log ends at the read whose text was invalid, so nothing is written after it. With both
    // counts invalid, the student's is never read.
    EXPECT_EQ(view.log, row.log);
    EXPECT_EQ(view.general, row.generalAfter);
    EXPECT_EQ(view.total, "previous");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Entries, CalculateTotalFails,
    testing::Values(
        Failure{"BlankGeneralLeavesStudentUnread", " ", "", "' ' は整数ではありません", {"read general"}, " "},
        Failure{"InvalidGeneralWithValidStudent", "abc", "1", "'abc' は整数ではありません", {"read general"}, "abc"},
        Failure{"InvalidStudentAfterEmptyGeneral", "", "x", "'x' は整数ではありません", {"read general", "general=0", "read student"}, "0"},
        Failure{"BothInvalidReportsGeneralOnly", "1,000", "x", "'1,000' は整数ではありません", {"read general"}, "1,000"},
        Failure{"GroupedStudent", "1", "1,000", "'1,000' は整数ではありません", {"read general", "read student"}, "1"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ClearEntries, EmptiesEntriesThenZeroesTotal) {
    RecordingView view;
    view.general = "12";
    // Not a valid count, so the test also shows that clearing does not depend on the entries being
    // numbers.
    view.student = "x";
    ClearEntries(view);
    // The parentheses around the list keep the macro from taking its commas as argument
    // separators.
    EXPECT_EQ(view.log, (Log{"general=", "student=", "total=0"}));
}

TEST(ShowPrices, WritesStudentThenGeneralPrice) {
    // The expected prices contain a comma, so the separator is fixed here and restored when the
    // test ends.
    const ScopedGroupSeparator comma(',');
    RecordingView view;
    ShowPrices(view);
    EXPECT_EQ(view.log, (Log{"studentPrice=1,600", "generalPrice=2,000"}));
}

} // namespace
