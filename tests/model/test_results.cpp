// Readers of the step results and the section-cut results, and the result
// lookups.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "model/ModelResults.h"
#include "test_solver_input_support.h"

using bridgetest::Fixture;
using bridgetest::ReadAll;
using bridgetest::ReadModelText;
using bridgetest::Scratch;
using bridgetest::WriteAll;

namespace {

// Model text with nodes numbered 1 to n and no other data, so a results file must carry n node
// rows per step; NodesModel(2) yields two node lines.
std::string NodesModel(int n) {
    std::string s = "V4.1\nNODE_DATA\n";
    for (int i = 1; i <= n; ++i) s += "*\t" + std::to_string(i) + "\t0\t" + std::to_string(i) + "\t0\n";
    return s + "END_NODE_DATA\nEND_DATA\n";
}

std::vector<int> StepNumbers(const ModelData& m) {
    // Slots are prefilled with -1, so any slot GetStepNumbers leaves unwritten shows up in the
    // comparisons.
    std::vector<int> out(static_cast<std::size_t>(m.GetStepCount()), -1);
    m.GetStepNumbers(out.data());
    return out;
}

int Listed(const ModelData& m) {
    int n = 0;
    // Walks the step list itself, so its length can be checked against GetStepCount.
    for (const ResultStep* s = m.resultSteps; s; s = s->next) ++n;
    return n;
}

// Value the fixtures hold for a step, node and file column.
double FileValue(int step, int node, int fileColumn) { return step * 1000.0 + node * 100.0 + fileColumn; }

}  // namespace

TEST(StepResults, FixtureFilesReadWithTheirStatusStepsAndFlag) {
    struct Case {
        const char* file;
        int status;
        int flag;
        std::vector<int> steps;
        std::string why;  // the reason given ("" when read)
    };
    // Status 0 means the file was read. truncated.sds fails with 4 yet keeps steps 1 and 2, unlike
    // the files refused wholly further down. A missing file gives 1 with the system's message for
    // ENOENT.
    const Case cases[] = {
        {"results/header_only.sds", 0, 1, {}, ""},
        {"results/layout17.sds", 0, 1, {1}, ""},
        {"results/two_steps.sds", 0, 1, {1, 5}, ""},  // ends with END_STEP_DATA and no line break
        {"results/truncated.sds", 4, 0, {1, 2}, "the file ends inside step 2"},  // the second block ends early
        {"results/no_such_file.sds", 1, 0, {}, std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        ModelData m;
        ASSERT_EQ(ReadModelText(m, NodesModel(2)).Code(), 0);
        const ResultsReadFailure read = m.ReadResultsFile(Fixture(c.file));
        EXPECT_EQ(read.Code(), c.status) << c.file;
        EXPECT_EQ(read.Failed(), c.status != 0) << c.file;
        EXPECT_EQ(read.Why(), c.why) << c.file;
        // The flag is 1 exactly when the read did not fail.
        EXPECT_EQ(read.Failed() ? 0 : 1, c.flag) << c.file;
        EXPECT_EQ(StepNumbers(m), c.steps) << c.file;
        // The linked list holds one entry per listed step number.
        EXPECT_EQ(Listed(m), static_cast<int>(c.steps.size())) << c.file;
    }
}

TEST(StepResults, LayoutsFillTheirColumnsAndLeaveTheRestZero) {
    ModelData m;
    ASSERT_EQ(ReadModelText(m, NodesModel(2)).Code(), 0);
    ASSERT_EQ(m.ReadResultsFile(Fixture("results/layout17.sds")).Code(), 0);
    // The model always keeps 26 columns, even though this file's layout has 17.
    ASSERT_EQ(m.GetResultColumnCount(), 26);
    ASSERT_EQ(m.resultCaptions.size(), 26u);
    EXPECT_EQ(m.resultCaptions[0], "Disp. X");
    EXPECT_EQ(m.resultCaptions[23], "soil_press_q");
    EXPECT_EQ(m.resultCaptions[25], "Rx_NL");
    const int starts[5] = {0, 6, 12, 17, 23}, sizes[5] = {6, 6, 5, 6, 1};
    for (int g = 0; g < 5; ++g) {
        EXPECT_EQ(m.GetResultGroupStart(g), starts[g]);
        EXPECT_EQ(m.GetResultGroupSize(g), sizes[g]);
    }
    for (int node = 1; node <= 2; ++node) {
        for (int c = 0; c < 26; ++c) {
            double expected = 0.0;
            // A 17-column file fills columns 0-5 from its first six and columns 12-22 from its
            // file columns 6-16; columns 6-11 and 23-25 stay zero. For node 2, column 12 is
            // FileValue(1, 2, 6) = 1206.
            if (c <= 5) expected = FileValue(1, node, c);
            if (c >= 12 && c <= 22) expected = FileValue(1, node, c - 6);
            EXPECT_EQ(m.GetResultValue(c, node - 1, 1), expected) << "node " << node << " column " << c;
        }
    }

    // All 26 columns of the full layout, and the first kept of a truncated file.
    ASSERT_EQ(m.ReadResultsFile(Fixture("results/two_steps.sds")).Code(), 0);
    // The full layout maps one to one. Row 1 is node 2, so column 3 of step 5 is 5000 + 200 + 3 =
    // 5203.
    for (int c = 0; c < 26; ++c) EXPECT_EQ(m.GetResultValue(c, 1, 5), FileValue(5, 2, c));
    ASSERT_EQ(m.ReadResultsFile(Fixture("results/truncated.sds")).Code(), 4);
    // The first step of the truncated file fills columns 0-22 one to one and leaves columns 23-25
    // at zero.
    for (int c = 0; c < 23; ++c) EXPECT_EQ(m.GetResultValue(c, 1, 1), FileValue(1, 2, c));
    for (int c = 23; c < 26; ++c) EXPECT_EQ(m.GetResultValue(c, 1, 1), 0.0);
    EXPECT_EQ(m.GetStepCount(), 2);
    // The row where the file ends holds the values it reached over the
    // previous row's values.
    for (int c = 0; c < 23; ++c) EXPECT_EQ(m.GetResultValue(c, 1, 2), FileValue(2, c < 2 ? 2 : 1, c)) << "column " << c;
}

// A reset model has no results, whatever it held before.
TEST(StepResults, ResetClearsTheResultsState) {
    ModelData m;
    ASSERT_EQ(ReadModelText(m, NodesModel(2)).Code(), 0);
    ASSERT_EQ(m.ReadResultsFile(Fixture("results/two_steps.sds")).Code(), 0);
    ASSERT_EQ(m.GetStepCount(), 2);
    m.Reset();
    // Reset empties both the step list and the step count.
    EXPECT_EQ(m.resultSteps, nullptr);
    EXPECT_EQ(m.GetStepCount(), 0);
    EXPECT_EQ(m.resultSteps, nullptr);
}

TEST(StepResults, LookupsByStepNumberRowAndColumn) {
    ModelData m;
    ASSERT_EQ(ReadModelText(m, NodesModel(2)).Code(), 0);
    ASSERT_EQ(m.ReadResultsFile(Fixture("results/two_steps.sds")).Code(), 0);
    // The stored label is "STEP" followed by the number right-aligned in four characters.
    EXPECT_EQ(m.resultSteps->label, "STEP   1");
    EXPECT_EQ(m.resultSteps->next->label, "STEP   5");
    // One row per model node.
    EXPECT_EQ(m.resultSteps->rowCount, 2);

    // Lookups outside the stored data give 0.0 instead of failing: a missing step number, columns
    // 26 and -1, rows 2 and -1.
    EXPECT_EQ(m.GetResultValue(0, 0, 3), 0.0);   // no step 3
    EXPECT_EQ(m.GetResultValue(26, 0, 1), 0.0);  // outside the columns
    EXPECT_EQ(m.GetResultValue(-1, 0, 1), 0.0);
    EXPECT_EQ(m.GetResultValue(0, 2, 1), 0.0);  // outside the rows
    EXPECT_EQ(m.GetResultValue(0, -1, 1), 0.0);

    // Displacement x as stored, the sign every display shows.
    EXPECT_EQ(m.GetDispX(0, 5), FileValue(5, 1, 0));
    // The member and the free function both return column 0 unchanged.
    EXPECT_EQ(GetResultDispX(m, 0, 5), FileValue(5, 1, 0));
    struct Case {
        double got;
        int column;
    };
    // The indexed getters count from 1: reaction k is column 5+k, plate force 11+k, plate stress
    // 16+k and soil reaction 22+k. GetReaction(6, 1, 5) is therefore column 11, 5000 + 200 + 11 =
    // 5211.
    const Case cases[] = {
        {m.GetDispY(1, 5), 1},
        {m.GetDispZ(1, 5), 2},
        {m.GetRotX(1, 5), 3},
        {m.GetRotY(1, 5), 4},
        {m.GetRotZ(1, 5), 5},
        {m.GetReaction(1, 1, 5), 6},
        {m.GetReaction(6, 1, 5), 11},
        {m.GetPlateForce(1, 1, 5), 12},
        {m.GetPlateForce(5, 1, 5), 16},
        {m.GetPlateStress(1, 1, 5), 17},
        {m.GetPlateStress(6, 1, 5), 22},
        {m.GetSoilReaction(1, 1, 5), 23},
        {m.GetSoilReaction(3, 1, 5), 25},
        {GetResultColumn4(m, 1, 5), 4},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, FileValue(5, 2, c.column)) << c.column;
    // Indexes past either end of a group give 0.0.
    EXPECT_EQ(m.GetReaction(7, 1, 5), 0.0);
    EXPECT_EQ(m.GetSoilReaction(0, 1, 5), 0.0);
}

TEST(StepResults, FilesThatDoNotFitTheModelAreRefusedWholly) {
    // n node rows numbered from 1, each with 26 values of 1.5.
    auto rows = [](int n) {
        std::string s;
        for (int r = 1; r <= n; ++r) {
            s += std::to_string(r);
            for (int c = 0; c < 26; ++c) s += " 1.5";
            s += "\n";
        }
        return s;
    };
    std::string caps;
    // 26 captions, c0 to c25, to follow the column count.
    for (int c = 0; c < 26; ++c) caps += " c" + std::to_string(c);
    struct Case {
        std::string what;
        std::string text;
        int status;
        std::string why;
    };
    const std::string noHeader = "the file does not begin with its title word and its number of result columns";
    // Codes seen here: 1 for the header, 2 when the first block is not STEP, 3 for row or number
    // problems, and 4 for a wrong word after a step. Two nodes mean a third row's "3" stands where
    // STEP or END_STEP_DATA belongs, giving 4.
    const Case cases[] = {
        {"unknown column count", "step_data 20" + caps + "\nSTEP 1\n" + rows(2) + "END_STEP_DATA\n", 1,
         "the file has 20 result columns; the program reads files of 17, 23 or 26"},
        {"block without STEP",
         "step_data 26" + caps + "\nSTEP 1\n" + rows(2) + "STAP 2\n" + rows(2) + "END_STEP_DATA\n", 4,
         "step 1 is followed by \"STAP\" where STEP or END_STEP_DATA belongs"},
        {"first block without STEP", "step_data 26" + caps + "\nBLOCK 1\n" + rows(2) + "END_STEP_DATA\n", 2,
         "the column captions are followed by \"BLOCK\", not by STEP"},
        {"fewer rows than nodes",
         "step_data 26" + caps + "\nSTEP 1\n" + rows(1) + "STEP 2\n" + rows(1) + "END_STEP_DATA\n", 3,
         "step 1 has 1 node rows; the model has 2 nodes"},
        {"more rows than nodes", "step_data 26" + caps + "\nSTEP 1\n" + rows(3) + "END_STEP_DATA\n", 4,
         "step 1 is followed by \"3\" where STEP or END_STEP_DATA belongs"},
        {"value that is no number",
         "step_data 26" + caps + "\nSTEP 1\n" + rows(1) + "2 x" + rows(0) + "\nEND_STEP_DATA\n", 3,
         "step 1, node row 2: \"x\" is not a number"},
        {"node number that is no integer", "step_data 26" + caps + "\nSTEP 1\n" + rows(1) + "2.5 " + rows(1), 3,
         "step 1, node row 2: the node number \"2.5\" is not an integer"},
        {"step number that is no integer", "step_data 26" + caps + "\nSTEP one\n" + rows(2), 3,
         "the step number \"one\" after STEP is not an integer"},
        {"empty file", "", 1, noHeader},
        {"column count missing", "step_data\n", 1, noHeader},
        {"captions cut short", "step_data 26 a b\n", 1, "the file ends inside its column captions"},
    };
    for (const Case& c : cases) {
        ModelData m;
        ASSERT_EQ(ReadModelText(m, NodesModel(2)).Code(), 0);
        // Results of an earlier read are released as well.
        ASSERT_EQ(m.ReadResultsFile(Fixture("results/two_steps.sds")).Code(), 0);
        Scratch dir;
        WriteAll(dir.File("r.sds"), c.text);
        const ResultsReadFailure read = m.ReadResultsFile(dir.File("r.sds"));
        EXPECT_EQ(read.Code(), c.status) << c.what;
        EXPECT_EQ(read.Why(), c.why) << c.what;
        // Unlike the truncated fixture, every refused file leaves no steps at all.
        EXPECT_EQ(m.resultSteps, nullptr) << c.what;
        EXPECT_EQ(m.GetStepCount(), 0) << c.what;
        EXPECT_TRUE(read.Failed()) << c.what;
    }
}

TEST(StepResults, StepNumberLabelAndFortranExponents) {
    ModelData m;
    ASSERT_EQ(ReadModelText(m, NodesModel(1)).Code(), 0);
    std::string text = "step_data 23";
    for (int c = 0; c < 23; ++c) text += " c";
    text += "\nSTEP      12\n    1";
    // Twenty-two values written with E exponents, then one in the form that leaves the E out.
    for (int c = 0; c < 22; ++c) text += "   0.250E+00";
    text += "   0.125-100\nEND_STEP_DATA\n";
    Scratch dir;
    WriteAll(dir.File("r.sds"), text);
    ASSERT_EQ(m.ReadResultsFile(dir.File("r.sds")).Code(), 0);
    // The twelve is stored in the same four-character form as in the lookup test, whatever spacing
    // the file used.
    EXPECT_EQ(m.resultSteps->label, "STEP  12");
    EXPECT_EQ(m.GetResultValue(21, 0, 12), 0.25);
    // 0.125-100 is read as the Fortran-style exponent 0.125e-100; DOUBLE_EQ allows for last-bit
    // differences at that scale.
    EXPECT_DOUBLE_EQ(m.GetResultValue(22, 0, 12), 0.125e-100);
}

TEST(CutResults, LinesAndPointsAreReadIntoRowsOfDistanceAndValues) {
    ModelData m;
    ASSERT_EQ(m.ReadCutLineResults(Fixture("results/two_lines.cut")).Code(), 0);
    // Two lines with 2 and 3 points make 5 rows.
    EXPECT_EQ(m.cutLineCount, 2);
    EXPECT_EQ(m.cutPointTotal, 5);
    EXPECT_EQ(m.cutColumnCount, 9);
    EXPECT_EQ(m.cutPointsPerLine, (std::vector<int>{2, 3}));
    ASSERT_EQ(m.cutColumnNames.size(), 9u);
    EXPECT_EQ(m.cutColumnNames[0], "Disp_X");
    EXPECT_EQ(m.cutColumnNames[8], "Soil_press_q");
    ASSERT_EQ(m.cutRows.size(), 5u);
    // Each row holds the distance followed by the 9 column values.
    for (const auto& row : m.cutRows) EXPECT_EQ(row.size(), 10u);
    EXPECT_EQ(m.cutRows[1][0], 1.5);
    EXPECT_EQ(m.cutRows[2][0], 2.0);  // the second line's rows start at row 2
    EXPECT_EQ(m.cutRows[4][9], 3.09);
}

TEST(CutResults, CountsAreCheckedAndUnreadPointsStayZero) {
    const std::string names = " a b c d e f g h i\n";
    struct Case {
        std::string what;
        std::string text;
        int status;
        std::vector<int> perLine;
        std::string why;  // the start of the reason given ("" when read)
    };
    const std::string badRow = "cut line 1, point 1: a value is not a number, or the file ends there";
    const Case cases[] = {
        {"a line without points", "2 2 9" + names + "0\n2\n0 1 1 1 1 1 1 1 1 1\n1 2 2 2 2 2 2 2 2 2\n", 0, {0, 2}, ""},
        {"a line without a block", "2 2 9" + names + "1\n0 1 1 1 1 1 1 1 1 1\n", 0, {1, 0}, ""},
        {"points beyond the total", "1 2 9" + names + "3\n", 1, {}, "cut line 1: its 3 points go beyond the 2 points"},
        {"a count that is no count", "1 2 9" + names + "two\n", 1, {}, "cut line 1: its point count \"two\""},
        {"a row that cannot be read", "1 1 9" + names + "1\n0 1 1 x 1 1 1 1 1 1\n", 1, {}, badRow},
        {"a row cut short", "1 1 9" + names + "1\n0 1 1\n", 1, {}, badRow},
        {"negative count", "-1 1 9" + names, 1, {}, "its counts (-1 cut lines, 1 points, 9 columns) do not fit"},
        {"impossible total", "1 2000000000 9" + names + "0\n", 1, {}, "its counts (1 cut lines, 2000000000 points"},
        {"column names missing", "1 1 9 a b\n", 1, {}, "the file ends inside its column names"},
        {"empty file", "", 1, {}, "the file does not begin with its numbers of cut lines, points and columns"},
    };
    for (const Case& c : cases) {
        ModelData m;
        // A good read comes first, so a failure must also clear the earlier counts and rows.
        ASSERT_EQ(m.ReadCutLineResults(Fixture("results/two_lines.cut")).Code(), 0);
        Scratch dir;
        WriteAll(dir.File("r.cut"), c.text);
        const ResultsReadFailure read = m.ReadCutLineResults(dir.File("r.cut"));
        EXPECT_EQ(read.Code(), c.status) << c.what;
        EXPECT_EQ(read.Failed(), c.status != 0) << c.what;
        // rfind at position 0 checks only a prefix; the empty reason matches any text.
        EXPECT_EQ(read.Why().rfind(c.why, 0), 0u) << c.what << ": " << read.Why();
        EXPECT_EQ(m.cutPointsPerLine, c.perLine) << c.what;
        if (c.status == 0) {
            ASSERT_EQ(m.cutRows.size(), 2u) << c.what;
            // Row 1's distance is 1.0 when it was read and 0.0 when it was left unread.
            EXPECT_EQ(m.cutRows[1][0], c.perLine[0] == 1 ? 0.0 : 1.0) << c.what;
        } else {
            EXPECT_TRUE(m.cutRows.empty()) << c.what;
        }
    }
    ModelData m;
    const ResultsReadFailure missing = m.ReadCutLineResults(Fixture("results/none.cut"));
    // A missing cut file fails with 1 and the system's message for ENOENT.
    EXPECT_EQ(missing.Code(), 1);
    EXPECT_EQ(missing.Why(), std::strerror(ENOENT));
}
