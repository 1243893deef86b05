/*
 * Table-driven tests fix how the TextParse functions read text: comma id lists with colon ranges
 * and an optional limit, semicolon range fields, comma splitting and counting, number and
 * single-character checks, integer reading, and deformation/force pairs from a file. Each
 * parameterised suite passes one case struct through a single call and compares every output with
 * the case's expectation. The file tests write into the temporary folder and remove what they
 * made.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/TextParse.h"

namespace {

struct IdListCase {
    const char* text;
    std::vector<int> expected;
};

class ParseIdListTest : public ::testing::TestWithParam<IdListCase> {};

TEST_P(ParseIdListTest, ReadsItemsAndRanges) {
    const IdListCase& c = GetParam();
    EXPECT_EQ(ParseIdList(c.text), c.expected) << "text: \"" << c.text << "\"";
}

// Items are read left to right, so "1,3:9:2, 12" gives 1, then 3 to 9 in steps of 2 (3, 5, 7, 9),
// then 12. An item that is no number reads as 0, so "" gives {0} and "a,b" gives {0, 0}. A range
// stops once the next step would pass the last value, so "1:10:4" ends at 9.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseIdListTest,
    ::testing::Values(IdListCase{"1,3:9:2, 12", {1, 3, 5, 7, 9, 12}}, IdListCase{"10:4:-3", {10, 7, 4}},
                      IdListCase{"2,8:8:1,9", {2}},  // equal ends stop the list
                      IdListCase{"1,2,", {1, 2}}, IdListCase{"7", {7}}, IdListCase{"", {0}}, IdListCase{"a,b", {0, 0}},
                      IdListCase{"4,1:5", {4}},        // no step stops the list
                      IdListCase{"4,1:5,7:9:1", {4}},  // the next item's colon is not borrowed
                      IdListCase{"  5 , 6  ", {5, 6}}, IdListCase{"1:10:4", {1, 5, 9}},  // last not reached exactly
                      IdListCase{"3,9:1:2,4", {3}},                                      // step leads away from last
                      IdListCase{"1:3:0,4", {}}));                                       // step 0 stops before any item

struct LimitedIdListCase {
    const char* text;
    int limit;
    std::vector<int> expected;
};

class ParseIdListLimitTest : public ::testing::TestWithParam<LimitedIdListCase> {};

TEST_P(ParseIdListLimitTest, RangesStopAtTheLimit) {
    const LimitedIdListCase& c = GetParam();
    EXPECT_EQ(ParseIdList(c.text, c.limit), c.expected) << "text: \"" << c.text << "\" limit " << c.limit;
}

// The limit cuts only range values: with limit 6, "3:9:2" keeps 3 and 5, while the single item 12
// stays. In "2000000000:1:-500000000" with limit 700000000, the values 2000000000, 1500000000 and
// 1000000000 are above the limit and skipped, 500000000 is kept, and the next step (0) passes 1
// and ends the range.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseIdListLimitTest,
    ::testing::Values(LimitedIdListCase{"1,3:9:2, 12", 100, {1, 3, 5, 7, 9, 12}},
                      LimitedIdListCase{"1,3:9:2, 12", 6, {1, 3, 5, 12}},  // single items stay
                      LimitedIdListCase{"4:2000000000:1,2", 6, {4, 5, 6, 2}},
                      LimitedIdListCase{"10:4:-3", 8, {7, 4}},  // descending: above the limit skipped
                      LimitedIdListCase{"2000000000:1:-500000000", 700000000, {500000000}},
                      LimitedIdListCase{"10:4:-3", 3, {}}, LimitedIdListCase{"2,8:8:1,9", 100, {2}}));

struct RangeCase {
    const char* text;
    int first, last, increment, side;
};

class ParseRangeTextTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ParseRangeTextTest, FourFields) {
    const RangeCase& c = GetParam();
    // The -9 starting values show any output the call leaves unset.
    int f = -9, l = -9, inc = -9, s = -9;
    ParseRangeText(c.text, f, l, inc, s);
    EXPECT_EQ(f, c.first) << c.text;
    EXPECT_EQ(l, c.last) << c.text;
    EXPECT_EQ(inc, c.increment) << c.text;
    EXPECT_EQ(s, c.side) << c.text;
}

// Fields are first;last;increment;side. A missing last takes the value of first, and a missing
// increment or side is 1. An empty or unreadable text gives 0, 0, 1, 1. In "5;9;2;3;7" the side
// reads "3;7" as 3.
INSTANTIATE_TEST_SUITE_P(Table, ParseRangeTextTest,
                         ::testing::Values(RangeCase{"5", 5, 5, 1, 1}, RangeCase{"5;9", 5, 9, 1, 1},
                                           RangeCase{"5;9;2", 5, 9, 2, 1}, RangeCase{"5;9;2;3", 5, 9, 2, 3},
                                           RangeCase{"", 0, 0, 1, 1}, RangeCase{"x;y", 0, 0, 1, 1},
                                           RangeCase{"5;9;2;3;7", 5, 9, 2, 3},  // the side takes the rest
                                           RangeCase{" 4 ; 6", 4, 6, 1, 1}));

class ParseRangeText2Test : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ParseRangeText2Test, ThreeFields) {
    const RangeCase& c = GetParam();
    int f = -9, l = -9, inc = -9;
    ParseRangeText2(c.text, f, l, inc);
    EXPECT_EQ(f, c.first) << c.text;
    EXPECT_EQ(l, c.last) << c.text;
    EXPECT_EQ(inc, c.increment) << c.text;
}

// With a zero increment, the last falls back to the first and the increment to 1: "5;0;0" gives 5,
// 5, 1. "5;0" keeps last 0 because its increment is already the default 1. The side member of
// RangeCase is not used here.
INSTANTIATE_TEST_SUITE_P(Table, ParseRangeText2Test,
                         ::testing::Values(RangeCase{"5;0;0", 5, 5, 1, 0}, RangeCase{"5;0", 5, 0, 1, 0},
                                           RangeCase{"7", 7, 7, 1, 0}, RangeCase{"2;8;3", 2, 8, 3, 0},
                                           RangeCase{"2;8;3;9", 2, 8, 3, 0},  // the increment takes the rest
                                           RangeCase{"5;0;0;9", 5, 5, 1, 0}, RangeCase{"", 0, 0, 1, 0}));

// The pieces are exactly the text between commas. Empty pieces at the start, middle or end are
// kept, and spaces are not trimmed.
TEST(SplitList, KeepsEmptyAndUntrimmedPieces) {
    std::vector<std::string> pieces(3);
    SplitList("a,,b", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"a", "", "b"}));

    std::vector<std::string> one(1, "old");
    SplitList(" whole ", one);
    EXPECT_EQ(one, (std::vector<std::string>{" whole "}));

    std::vector<std::string> edges(3);
    SplitList(",x,", edges);
    EXPECT_EQ(edges, (std::vector<std::string>{"", "x", ""}));
}

// With one slot and three pieces, the vector is resized to hold all three.
TEST(SplitList, TooSmallArrayGrowsInsteadOfOverrunning) {
    std::vector<std::string> pieces(1);
    SplitList("1,2,3", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"1", "2", "3"}));
}

// The count is one more than the number of commas, even for an empty text.
TEST(CountListItems, OneMoreThanCommas) {
    EXPECT_EQ(CountListItems("4,5"), 2);
    EXPECT_EQ(CountListItems(""), 1);
    EXPECT_EQ(CountListItems(",,"), 3);
}

// Only digits, at most one leading minus and at most one dot are accepted, and a lone "-" or "."
// passes. A plus sign, an exponent, hex, surrounding spaces, a second dot or a minus after a digit
// all fail, as does the empty text.
TEST(IsNumberText, AcceptsPlainDecimalsOnly) {
    for (const char* t : {"09", "90", "-12.5", ".5", "-", ".", "0"}) EXPECT_TRUE(IsNumberText(t)) << t;
    for (const char* t : {"0x1", "9a", "1e5", "+1", "", " 1", "1-2", "1.2.3", "--1", "1 "})
        EXPECT_FALSE(IsNumberText(t)) << t;
}

TEST(IsSingleChar, ExactlyOneGivenCharacter) {
    EXPECT_TRUE(IsSingleChar("-", '-'));
    EXPECT_FALSE(IsSingleChar("--", '-'));
    EXPECT_FALSE(IsSingleChar("", '-'));
    EXPECT_FALSE(IsSingleChar(".", '-'));
}

// Leading spaces are skipped and the number ends at the first non-digit. Text with no digits gives
// 0. Values out of range saturate at INT_MAX or INT_MIN.
TEST(ParseInt, ReadsLikeCDecimalConversion) {
    EXPECT_EQ(ParseInt("  42abc"), 42);
    EXPECT_EQ(ParseInt("-7"), -7);
    EXPECT_EQ(ParseInt("+8"), 8);
    EXPECT_EQ(ParseInt("ALL"), 0);
    EXPECT_EQ(ParseInt(""), 0);
    EXPECT_EQ(ParseInt("- 5"), 0);
    EXPECT_EQ(ParseInt("99999999999999999999"), INT_MAX);
    EXPECT_EQ(ParseInt("-99999999999999999999"), INT_MIN);
}

// Writes `content` to a fresh file in the temporary folder.
std::string WriteTemp(const std::string& name, const std::string& content) {
    // The prefix keeps names apart inside the shared temporary folder. A second call with the same
    // name overwrites the file.
    const auto path = std::filesystem::temp_directory_path() / ("brennix_model_" + name);
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

struct CurveCase {
    const char* name;
    const char* content;
    // This is the exact text that Why() must return.
    const char* why;  // nullptr when the file reads
    std::vector<double> deformations;
    std::vector<double> forces;
};

class ReadCurvePointsTest : public ::testing::TestWithParam<CurveCase> {};

TEST_P(ReadCurvePointsTest, ReadsPairs) {
    const CurveCase& c = GetParam();
    const std::string path = WriteTemp(c.name, c.content);
    std::vector<double> d, f;
    const Failure read = ReadCurvePoints(path, d, f);
    EXPECT_EQ(read.Failed(), c.why != nullptr);
    if (c.why) EXPECT_EQ(read.Why(), c.why);
    EXPECT_EQ(d, c.deformations);
    EXPECT_EQ(f, c.forces);
    std::filesystem::remove(path);
}

// A missing final newline, blank lines, CRLF endings and text after the second number are all
// accepted. On a bad line, reading stops with the line's number, and pairs already read stay in
// the arrays. The last lambda names each case after its name field.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadCurvePointsTest,
    ::testing::Values(CurveCase{"three", "0 0\n0.01 5\n0.02 8\n", nullptr, {0, 0.01, 0.02}, {0, 5, 8}},
                      CurveCase{"nobreak", "0 0\n0.5 2", nullptr, {0, 0.5}, {0, 2}},
                      CurveCase{"blanks", "0 0\n\n\n1 3\n\n", nullptr, {0, 1}, {0, 3}},
                      CurveCase{"crlf", "1 2\r\n3 4\r\n", nullptr, {1, 3}, {2, 4}},
                      CurveCase{"extra", "1 2 comment\n", nullptr, {1}, {2}}, CurveCase{"empty", "", nullptr, {}, {}},
                      CurveCase{"bad", "1 2\nx 3\n4 5\n", "line 2 is no deformation and force", {1}, {2}},
                      // Blank lines count in the number of the line.
                      CurveCase{"single", "1 2\n\n3\n", "line 3 is no deformation and force", {1}, {2}}),
    [](const auto& info) { return std::string(info.param.name); });

// A path that is no regular file fails with why, the arrays untouched; a
// pipe is refused without waiting for a writer.
TEST(ReadCurvePoints, NoRegularFileFailsWithWhy) {
    // The process id in the folder name keeps concurrent test runs apart.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("brennix_curve_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string pipe = (folder / "pipe").string();
    // mkfifo makes a named pipe that has no writer, so a reader that opened it would block.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string why;
    } cases[] = {
        {(folder / "missing.txt").string(), std::strerror(ENOENT)},
        {folder.string(), "is a folder"},
        {pipe, "is not a regular file (a pipe, socket or device)"},
    };
    for (const auto& c : cases) {
        // Each array starts with one value, so size 1 afterwards shows the call added nothing.
        std::vector<double> d{9}, f{9};
        const Failure read = ReadCurvePoints(c.path, d, f);
        EXPECT_TRUE(read.Failed()) << c.path;
        EXPECT_EQ(read.Why(), c.why) << c.path;
        EXPECT_EQ(d.size(), 1u) << c.path;
    }
    std::filesystem::remove_all(folder);
}

// The pairs read from the file are appended after the values the arrays already hold, which are
// not cleared.
TEST(ReadCurvePoints, AppendsToWhatTheArraysHold) {
    const std::string path = WriteTemp("append", "2 4\n");
    std::vector<double> d{1}, f{1};
    EXPECT_FALSE(ReadCurvePoints(path, d, f).Failed());
    EXPECT_EQ(d, (std::vector<double>{1, 2}));
    EXPECT_EQ(f, (std::vector<double>{1, 4}));
    std::filesystem::remove(path);
}

}  // namespace
