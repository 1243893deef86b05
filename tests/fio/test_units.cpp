// Numbered units: opening, records, list-directed reading, positioning.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fio/fio.h"

namespace fs = std::filesystem;

namespace {

// Checks the numbered-unit file layer: units opened by number with an open status, form and
// position, formatted lines read and written with rewind and backspace, and unformatted records
// with their length markers. The fixture gives each test a fresh directory under the system temp
// path, named after the process id and the test, removed before and after the test. Writer builds
// one formatted record that is written at the end of its statement or when end is called, and
// ListReader takes list-directed values from one read and leaves the unit at the next record.
// parse_real and the clock functions are checked on their own, without a unit.
class FioUnits : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel runs and separate tests out of each other's
        // files.
        dir_ = fs::temp_directory_path() / ("fio_units_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes anything left by an earlier crashed run with the same name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write_file(const std::string& name, const std::string& text) const {
        // Binary mode writes the text byte for byte, and the temporary stream flushes and closes
        // at the end of the statement.
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string read_file(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path dir_;
};

TEST_F(FioUnits, OpenOldNeedsTheFileUnknownCreatesIt) {
    fio::Units u;
    // Opening a missing file as Old fails, leaves the unit closed and creates no file.
    EXPECT_EQ(u.open(5, path("missing.sin"), fio::OpenStatus::Old), fio::kErrOpen);
    EXPECT_FALSE(u.is_open(5));
    EXPECT_FALSE(fs::exists(path("missing.sin")));
    EXPECT_EQ(u.open(6, path("new.sou"), fio::OpenStatus::Unknown), fio::kOk);
    EXPECT_TRUE(fs::exists(path("new.sou")));
    // Unit 7 was never opened, so both writing and reading report kErrNotOpen.
    EXPECT_EQ(u.write_line(7, "x"), fio::kErrNotOpen);
    std::string line;
    EXPECT_EQ(u.read_line(7, line), fio::kErrNotOpen);
}

TEST_F(FioUnits, WritingFromTheStartReplacesOldContent) {
    write_file("a.sou", "old line 1\nold line 2\nold line 3\n");
    fio::Units u;
    ASSERT_EQ(u.open(6, path("a.sou"), fio::OpenStatus::Unknown), fio::kOk);
    // An Unknown open of an existing file starts at its beginning, and the first write cuts off
    // the old lines.
    EXPECT_EQ(u.write_line(6, "new"), fio::kOk);
    u.close(6);
    EXPECT_EQ(read_file("a.sou"), "new\n");
}

TEST_F(FioUnits, AppendKeepsWhatWasThere) {
    write_file("a.sms", " ****** Check Model ******\n");
    fio::Units u;
    ASSERT_EQ(u.open(8, path("a.sms"), fio::OpenStatus::Unknown, fio::Form::Formatted, fio::Position::Append),
              fio::kOk);
    // The list-directed line starts with a blank, as the expected file text shows.
    fio::Writer(u, 8).list({"****** Run Analysis ******"});
    u.close(8);
    EXPECT_EQ(read_file("a.sms"), " ****** Check Model ******\n ****** Run Analysis ******\n");
}

TEST_F(FioUnits, CloseWithDeleteRemovesTheFile) {
    fio::Units u;
    ASSERT_EQ(u.open(3, path("fort3"), fio::OpenStatus::Unknown, fio::Form::Unformatted), fio::kOk);
    EXPECT_EQ(u.close(3, fio::CloseStatus::Delete), fio::kOk);
    EXPECT_FALSE(fs::exists(path("fort3")));
    // A second close of the already closed and deleted unit still returns kOk.
    EXPECT_EQ(u.close(3, fio::CloseStatus::Delete), fio::kOk);  // closing twice is harmless
}

TEST_F(FioUnits, FormattedLinesRewindAndBackspace) {
    // Holds a CRLF ending, an LF ending, an empty line and a last line with no ending, all read as
    // lines.
    write_file("in.txt", "first\r\nsecond\n\nlast without end");
    fio::Units u;
    ASSERT_EQ(u.open(5, path("in.txt"), fio::OpenStatus::Old), fio::kOk);
    std::string l;
    ASSERT_EQ(u.read_line(5, l), fio::kOk);
    EXPECT_EQ(l, "first");
    ASSERT_EQ(u.read_line(5, l), fio::kOk);
    EXPECT_EQ(l, "second");
    // Backspace steps back over the line just read, so the same line is read again.
    EXPECT_EQ(u.backspace(5), fio::kOk);
    ASSERT_EQ(u.read_line(5, l), fio::kOk);
    EXPECT_EQ(l, "second");
    ASSERT_EQ(u.read_line(5, l), fio::kOk);
    EXPECT_EQ(l, "");
    ASSERT_EQ(u.read_line(5, l), fio::kOk);
    EXPECT_EQ(l, "last without end");
    EXPECT_EQ(u.read_line(5, l), fio::kEnd);
    EXPECT_EQ(u.rewind(5), fio::kOk);
    ASSERT_EQ(u.read_line(5, l), fio::kOk);
    EXPECT_EQ(l, "first");
}

TEST_F(FioUnits, UnformattedRecordsBackspaceAndOverwrite) {
    fio::Units u;
    ASSERT_EQ(u.open(2, path("fort2"), fio::OpenStatus::Unknown, fio::Form::Unformatted), fio::kOk);
    for (int r = 1; r <= 3; ++r) {
        std::array<double, 4> a{};
        for (int k = 0; k < 4; ++k) a[static_cast<std::size_t>(k)] = r * 10 + k;
        int tag = r;
        // Each record is an int tag then four doubles, 36 bytes of data between its markers.
        const std::span<const std::byte> parts[] = {fio::bytes_of(&tag, 1), fio::bytes_of(a.data(), a.size())};
        ASSERT_EQ(u.write_record(2, parts), fio::kOk);
    }
    // Read back last to first, as the back substitution does.
    for (int r = 3; r >= 1; --r) {
        // After the writes the unit is at the end; the first backspace reaches the start of the
        // last record, and the one after the read steps back over it again, so the next round
        // reads the record before it.
        ASSERT_EQ(u.backspace(2), fio::kOk);
        int tag = 0;
        std::array<double, 4> a{};
        const std::span<std::byte> parts[] = {fio::bytes_of(&tag, 1), fio::bytes_of(a.data(), a.size())};
        ASSERT_EQ(u.read_record(2, parts), fio::kOk);
        EXPECT_EQ(tag, r);
        EXPECT_EQ(a[3], r * 10 + 3);
        ASSERT_EQ(u.backspace(2), fio::kOk);
    }
    // Reading less than the record holds skips the rest; more is an error.
    int tag = 0;
    const std::span<std::byte> one[] = {fio::bytes_of(&tag, 1)};
    // The loop ends at the start of the file, so this reads record 1's tag and skips its four
    // doubles.
    ASSERT_EQ(u.read_record(2, one), fio::kOk);
    EXPECT_EQ(tag, 1);
    std::array<double, 10> big{};
    const std::span<std::byte> too_much[] = {fio::bytes_of(big.data(), big.size())};
    // Record 2 holds 36 bytes, less than the 80 asked for, so the read fails with kErrRecord.
    EXPECT_EQ(u.read_record(2, too_much), fio::kErrRecord);
    // Writing after the first record cuts off the others.
    u.rewind(2);
    ASSERT_EQ(u.read_record(2, one), fio::kOk);
    int nine = 9;
    const std::span<const std::byte> w[] = {fio::bytes_of(&nine, 1)};
    // Written after record 1 is read, this replaces record 2 and ends the file, so a third read
    // gives kEnd.
    ASSERT_EQ(u.write_record(2, w), fio::kOk);
    u.rewind(2);
    ASSERT_EQ(u.read_record(2, one), fio::kOk);
    ASSERT_EQ(u.read_record(2, one), fio::kOk);
    EXPECT_EQ(tag, 9);
    EXPECT_EQ(u.read_record(2, one), fio::kEnd);
    u.close(2);
    // Each record has a 4-byte length before and after its data: 4 + 4 + 32 + 4 = 44 for record 1
    // and 4 + 4 + 4 = 12 for the one-int record, 56 in all.
    EXPECT_EQ(fs::file_size(path("fort2")), (4u + 4u + 32u + 4u) + (4u + 4u + 4u));
}

// Records of a few kilobytes gather in the unit's buffer and reach the file
// several at a time: until the records fill the buffer, the file stays empty;
// the close writes them all, and they read back whole.
TEST_F(FioUnits, UnformattedRecordsOfAFewKilobytesReachTheFileTogether) {
    constexpr int kRecords = 4;
    // 1300 doubles are 10400 bytes a record, 41600 bytes of data for the four.
    constexpr std::size_t kValues = 1300;  // some 10 KB a record, as an element's
    fio::Units u;
    ASSERT_EQ(u.open(3, path("fort3"), fio::OpenStatus::Unknown, fio::Form::Unformatted), fio::kOk);
    std::vector<double> values(kValues);
    for (int r = 0; r < kRecords; ++r) {
        for (std::size_t k = 0; k < kValues; ++k) values[k] = r * 1e4 + static_cast<double>(k);
        const std::span<const std::byte> parts[] = {fio::bytes_of(values.data(), values.size())};
        ASSERT_EQ(u.write_record(3, parts), fio::kOk);
    }
    // The file is still empty after four records, so the unit's buffer held all 41632 bytes they
    // take with their markers.
    EXPECT_EQ(fs::file_size(path("fort3")), 0u) << "records went to the file one block at a time";
    u.rewind(3);
    for (int r = 0; r < kRecords; ++r) {
        const std::span<std::byte> parts[] = {fio::bytes_of(values.data(), values.size())};
        ASSERT_EQ(u.read_record(3, parts), fio::kOk);
        EXPECT_EQ(values.front(), r * 1e4);
        EXPECT_EQ(values.back(), r * 1e4 + static_cast<double>(kValues - 1));
    }
    // An empty list of parts still reports kEnd once no record is left.
    EXPECT_EQ(u.read_record(3, {}), fio::kEnd);
    u.close(3);
    // Each record is 10400 data bytes plus its two 4-byte markers: 4 × 10408 = 41632.
    EXPECT_EQ(fs::file_size(path("fort3")), kRecords * (kValues * sizeof(double) + 8u));
}

// A unit rewritten from its start ends after its new records, whether the
// writes end with a read, a rewind or the close, and however long the old
// content was.
TEST_F(FioUnits, RewrittenRecordsEndTheFile) {
    // Each value of the record is the tag, so the new record's content can be compared whole.
    const auto record = [](int tag, std::size_t doubles) {
        std::vector<double> v(doubles, tag);
        return v;
    };
    struct Case {
        const char* name;
        std::size_t old_len, new_len;
        // Chooses how the writes are ended before the close, so each ending is checked to cut off
        // the old records.
        int end;  // 0: read, 1: rewind and read, 2: close
    };
    const Case cases[] = {
        {"shorter, then read", 8, 3, 0},
        {"same length, then rewind", 5, 5, 1},
        {"longer, then close", 3, 9, 2},
        {"shorter, then close", 9, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fio::Units u;
        ASSERT_EQ(u.open(3, path("fort3"), fio::OpenStatus::Unknown, fio::Form::Unformatted), fio::kOk);
        for (int r = 0; r < 2; ++r) {
            const auto v = record(r + 1, c.old_len);
            const std::span<const std::byte> parts[] = {fio::bytes_of(v.data(), v.size())};
            ASSERT_EQ(u.write_record(3, parts), fio::kOk);
        }
        u.rewind(3);
        const auto v = record(7, c.new_len);
        const std::span<const std::byte> parts[] = {fio::bytes_of(v.data(), v.size())};
        ASSERT_EQ(u.write_record(3, parts), fio::kOk);
        std::vector<double> got(c.new_len);
        const std::span<std::byte> in[] = {fio::bytes_of(got.data(), got.size())};
        if (c.end == 0) {
            // A read straight after the new record finds nothing after it, even where old records
            // were longer.
            EXPECT_EQ(u.read_record(3, in), fio::kEnd);
        } else if (c.end == 1) {
            u.rewind(3);
            ASSERT_EQ(u.read_record(3, in), fio::kOk);
            EXPECT_EQ(got, v);
            EXPECT_EQ(u.read_record(3, in), fio::kEnd);
        }
        ASSERT_EQ(u.close(3), fio::kOk);
        // One record of new_len doubles with two 4-byte markers; for "shorter, then read" 8 + 8 ×
        // 3 = 32 bytes, the two old records of 72 bytes each gone.
        EXPECT_EQ(fs::file_size(path("fort3")), 8 + 8 * c.new_len);
    }
}

TEST_F(FioUnits, FormattedAndUnformattedCallsDoNotMix) {
    fio::Units u;
    ASSERT_EQ(u.open(3, path("fort3"), fio::OpenStatus::Unknown, fio::Form::Unformatted), fio::kOk);
    // A unit opened Unformatted refuses line writes, and the Formatted unit 6 below refuses
    // records, both with kErrForm.
    EXPECT_EQ(u.write_line(3, "text"), fio::kErrForm);
    ASSERT_EQ(u.open(6, path("a.sou"), fio::OpenStatus::Unknown), fio::kOk);
    int x = 0;
    const std::span<const std::byte> parts[] = {fio::bytes_of(&x, 1)};
    EXPECT_EQ(u.write_record(6, parts), fio::kErrForm);
}

TEST_F(FioUnits, WriterRecordBreaks) {
    fio::Units u;
    ASSERT_EQ(u.open(6, path("w.sou"), fio::OpenStatus::Unknown), fio::kOk);
    // (//,' maximum frontwidth encountered =',I5,//)
    fio::Writer(u, 6).skip(2).lit(" maximum frontwidth encountered =").i(37, 5).skip(2);
    // (3I8) with 2, 19, 9
    const int v[] = {2, 19, 9};
    // With an array, each value takes its own width of 8, right-justified.
    fio::Writer(u, 6).i(v, 8);
    // (I2,'/',I2.2,'/',I4.4)
    fio::Writer(u, 6).i(3, 2).lit("/").i(7, 2, 2).lit("/").i(2026, 4, 4);
    // An empty list-directed line, then a list-directed line.
    fio::Writer(u, 6);
    fio::Writer(u, 6).list({"Execution time", fio::list_item(1.5f), "seconds."});
    u.close(6);
    EXPECT_EQ(read_file("w.sou"),
              "\n\n maximum frontwidth encountered =   37\n\n\n"
              "       2      19       9\n"
              " 3/07/2026\n"
              "\n"
              " Execution time   1.500000    seconds.\n");
}

TEST_F(FioUnits, WriterOnAClosedUnitReportsAndDiscards) {
    fio::Units u;
    fio::Writer w(u, 6);
    // Writing to a closed unit reports kErrNotOpen through status.
    w.lit("lost").end();
    EXPECT_EQ(w.status(), fio::kErrNotOpen);
}

// ---------------------------------------------------------------------------
// List-directed reading: which values each read takes and where the next read
// starts.

struct ListCase {
    const char* name;
    const char* text;
    // The first read takes this many values into a vector prefilled with -1.
    int first_count;  // values taken by the first read
    std::vector<double> first;
    // Left empty where the first read ends at the end of the file or at an error that leaves no
    // record to read next.
    std::vector<double> second;  // two values of the next read
    // Status expected after the first read.
    int first_status;
};

TEST_F(FioUnits, ListDirectedReadsConsumeRecords) {
    const ListCase cases[] = {
        {"rest of the record is dropped", "1 2 3 4\n5 6\n", 2, {1, 2}, {5, 6}, fio::kOk},
        {"a short record runs on", "1\n\n2 3 9\n4 5\n", 3, {1, 2, 3}, {4, 5}, fio::kOk},
        {"tabs and commas separate", "1,\t2 ,3\n4,5\n", 3, {1, 2, 3}, {4, 5}, fio::kOk},
        {"comma at the end of a record", "1,\n2\n7 8\n", 2, {1, 2}, {7, 8}, fio::kOk},
        {"exponents", "1.5e3 -2.5D-1 3.0+2 .5\n0 0\n", 4, {1500, -0.25, 300, 0.5}, {0, 0}, fio::kOk},
        {"repeat count", "3*7 1\n8 9\n", 4, {7, 7, 7, 1}, {8, 9}, fio::kOk},
        {"null values keep the old value", "1,,3\n8 9\n", 3, {1, -1, 3}, {8, 9}, fio::kOk},
        {"slash ends the read", "1 / 5 6\n8 9\n", 3, {1, -1, -1}, {8, 9}, fio::kOk},
        {"end of file", "1 2\n", 3, {1, 2, -1}, {}, fio::kEnd},
        {"bad number", "1 x2 3\n8 9\n", 3, {1, -1, -1}, {8, 9}, fio::kErrBadValue},
        {"two points", "1 2.3.4\n", 2, {1, -1}, {}, fio::kErrBadValue},
        {"no digits", "1 .\n", 2, {1, -1}, {}, fio::kErrBadValue},
        {"not finite", "1 inf\n", 2, {1, -1}, {}, fio::kErrBadValue},
        {"overflow", "1 1e999\n", 2, {1, -1}, {}, fio::kErrBadValue},
    };
    for (const auto& c : cases) {
        write_file("l.txt", c.text);
        fio::Units u;
        ASSERT_EQ(u.open(5, path("l.txt"), fio::OpenStatus::Old), fio::kOk);
        // The -1 fill shows which targets a read left untouched: null values, values after a slash
        // and values after a bad token.
        std::vector<double> got(static_cast<std::size_t>(c.first_count), -1.0);
        {
            fio::ListReader r(u, 5);
            for (double& x : got) r >> x;
            EXPECT_EQ(r.status(), c.first_status) << c.name;
        }
        EXPECT_EQ(got, c.first) << c.name;
        if (!c.second.empty()) {
            std::vector<double> next(2, -1.0);
            fio::ListReader r(u, 5);
            r >> next[0] >> next[1];
            EXPECT_EQ(r.status(), fio::kOk) << c.name;
            EXPECT_EQ(next, c.second) << c.name;
        }
    }
}

TEST_F(FioUnits, ListDirectedIntegers) {
    // Each bad token stands on its own line, so each failed read in the loop leaves the unit at
    // the next token's record.
    write_file("i.txt", "12 -3 +4\n2.0\n1e3\n99999999999\n");
    fio::Units u;
    ASSERT_EQ(u.open(5, path("i.txt"), fio::OpenStatus::Old), fio::kOk);
    int a = 0, b = 0, c = 0;
    {
        fio::ListReader r(u, 5);
        r >> a >> b >> c;
        EXPECT_TRUE(r.ok());
    }
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, -3);
    EXPECT_EQ(c, 4);
    // A real with a decimal point, an exponent form, or a number too large for an int is refused
    // for an int target, with the token kept for the message and the target left as it was.
    for (const char* bad : {"2.0", "1e3", "99999999999"}) {
        int v = 77;
        fio::ListReader r(u, 5);
        r >> v;
        EXPECT_EQ(r.status(), fio::kErrBadValue) << bad;
        EXPECT_EQ(r.bad_token(), bad);
        EXPECT_EQ(v, 77);
    }
}

TEST_F(FioUnits, ListDirectedSingleReals) {
    write_file("f.txt", "2.5 -1e38\n1e39\n");
    fio::Units u;
    ASSERT_EQ(u.open(5, path("f.txt"), fio::OpenStatus::Old), fio::kOk);
    float a = 0, b = 0;
    {
        fio::ListReader r(u, 5);
        r >> a >> b;
        EXPECT_TRUE(r.ok());
    }
    EXPECT_EQ(a, 2.5f);
    // -1e38 lies within the float range and reads exactly as the float literal.
    EXPECT_EQ(b, -1e38f);
    // Beyond the single-precision range: refused, and the message can name it.
    float c = 7;
    fio::ListReader r(u, 5);
    r >> c;
    EXPECT_EQ(r.status(), fio::kErrBadValue);
    EXPECT_EQ(r.bad_token(), "1e39");
    EXPECT_EQ(c, 7);
}

TEST(FioParse, RealTokens) {
    struct C {
        const char* tok;
        bool ok;
        double v;
    };
    // The exponent letter may be E, e or q, or be left out before a sign, as in "1.5-1" for 0.15;
    // a token with no digits, a bare exponent, two signs, a trailing comma, trailing letters, nan
    // or an empty token is refused.
    const C cases[] = {{"5", true, 5},       {"-5.", true, -5},     {"+.25", true, 0.25}, {"1E+2", true, 100},
                       {"1q2", true, 100},   {"1.5-1", true, 0.15}, {"e5", false, 0},     {"1e", false, 0},
                       {"1e+", false, 0},    {"--1", false, 0},     {"1,", false, 0},     {"nan", false, 0},
                       {"1.0e5x", false, 0}, {"", false, 0}};
    for (const auto& c : cases) {
        double v = 0;
        EXPECT_EQ(fio::parse_real(c.tok, v), c.ok) << c.tok;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.v) << c.tok;
        }
    }
}

TEST(FioTime, ClockValuesAreSane) {
    const fio::DateTime d = fio::now();
    // Checks only plausible ranges, so the test does not depend on the current date or time.
    EXPECT_GE(d.year, 2020);
    EXPECT_GE(d.month, 1);
    EXPECT_LE(d.month, 12);
    EXPECT_GE(d.hundredth, 0);
    EXPECT_LE(d.hundredth, 99);
    const float t0 = fio::cpu_time_seconds();
    // volatile keeps the loop from being removed, so some CPU time is spent between the two
    // readings, which must not go backwards.
    volatile double x = 0;
    for (int i = 0; i < 2000000; ++i) x = x + 1.0 / (i + 1);
    EXPECT_GE(fio::cpu_time_seconds(), t0);
}

}  // namespace
