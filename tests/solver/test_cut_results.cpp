// The section-cut stage: blocks of the cut lines, the final ".cut" file and
// what the program's reader takes from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/ModelData.h"
#include "solver/cuts/cut_results.h"
#include "solver/run/state.h"
#include "solver/cuts/svd.h"
#include "test_cut_mesh.h"
#include "test_input_support.h"

namespace {

using parvane::CutPoint;
using parvane::RunState;

// Captions of the nine value columns, the second line of every final cut file; its nine names
// match the third number, 9, of each header line checked below.
const char* const kCaptions = "Disp_X Rot_y Rot_z My Mz Myz Qy Qz Soil_press_q";

// A run state whose listing, message file and cut results are open in `dir`.
void open_cut_units(RunState& st, const solver_test::ScratchDir& dir) {
    // A failed ASSERT here only leaves this helper, not the calling test, so a unit that fails to
    // open shows up as a failure while the test keeps running.
    ASSERT_EQ(st.units.open(parvane::kUnitListing, dir.file("run.sou"), fio::OpenStatus::Unknown), fio::kOk);
    ASSERT_EQ(st.units.open(parvane::kUnitMessages, dir.file("run.sms"), fio::OpenStatus::Unknown), fio::kOk);
    // The cut file's path goes into the run state's name table at slot 4 as well as being opened
    // as the cut unit.
    st.file_names[4] = dir.file("run.cut");
    ASSERT_EQ(st.units.open(parvane::kUnitCut, st.file_names[4], fio::OpenStatus::Unknown), fio::kOk);
}

// Point i gets s = 0.5 i, value c = base + 10 i + c and element i + 1; for example, base 1.0 and i
// = 11 give s = 5.5 and values 111 to 119. Each of these has four significant digits or fewer, so
// it comes back exactly from the file's four-digit mantissas.
std::vector<CutPoint> numbered_points(int n, double base) {
    std::vector<CutPoint> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        CutPoint& p = v[static_cast<std::size_t>(i)];
        p.s = 0.5 * i;
        for (int c = 0; c < 9; ++c) p.v[c] = base + 10.0 * i + c;
        p.element = i + 1;
    }
    return v;
}

TEST(CutResultsFile, TwoLinesOfTwelveAndSevenPoints) {
    solver_test::ScratchDir dir("cutfile");
    RunState st;
    open_cut_units(st, dir);
    st.ncut = 2;
    auto first = numbered_points(12, 1.0);
    // Point 0 gets one negative value and one zero value, to check how both are formatted.
    first[0].v[0] = -12.5;
    first[0].v[1] = 0.0;
    int status = 0;
    // Both blocks share one status; finish_cut_file is then told there are two lines.
    parvane::write_cut_block(st, first, status);
    parvane::write_cut_block(st, numbered_points(7, -3.0), status);
    parvane::finish_cut_file(st, 2, status);
    EXPECT_EQ(status, 0);

    const auto lines = solver_test::read_lines(dir.file("run.cut"));
    // The file holds a header and captions, then one count line per block followed by its rows: 2
    // + (1 + 12) + (1 + 7).
    ASSERT_EQ(lines.size(), 2u + 1u + 12u + 1u + 7u);
    // The header has the line count, the total number of points (12 + 7 = 19) and the column
    // count, each right-aligned in 8 characters.
    EXPECT_EQ(lines[0], "       2      19       9");
    EXPECT_EQ(lines[1], kCaptions);
    EXPECT_EQ(lines[2], "      12");
    // A row is ten fields of 14 characters: s and then the nine values.
    EXPECT_EQ(lines[3].size(), 140u);
    // The first fields are s = 0, then -12.5 written as -0.1250E+02, then the zero.
    EXPECT_EQ(lines[3].substr(0, 42), "    0.0000E+00   -0.1250E+02    0.0000E+00");
    EXPECT_EQ(lines[15], "       7");
    // Rows must come out exactly as format_cut_row prints them.
    EXPECT_EQ(lines[16], parvane::format_cut_row(numbered_points(7, -3.0)[0]));

    // The program's reader takes every value back.
    ModelData model;
    ASSERT_EQ(model.ReadCutLineResults(dir.file("run.cut")).Code(), 0);
    EXPECT_EQ(model.cutLineCount, 2);
    EXPECT_EQ(model.cutPointTotal, 19);
    EXPECT_EQ(model.cutColumnCount, 9);
    ASSERT_EQ(model.cutPointsPerLine, (std::vector<int>{12, 7}));
    ASSERT_EQ(model.cutRows.size(), 19u);
    EXPECT_EQ(model.cutColumnNames.front(), "Disp_X");
    // The reader's column 0 is s and columns 1 to 9 are the values, with the rows of all lines run
    // together; row 12 is therefore the first point of the second block.
    EXPECT_EQ(model.cutRows[0][1], -12.5);
    EXPECT_EQ(model.cutRows[11][0], 5.5);
    EXPECT_EQ(model.cutRows[12][1], -3.0);
    // Row 18 is point 6 of the second block and column 9 is its last value: -3 + 10 × 6 + 8 = 65.
    EXPECT_EQ(model.cutRows[18][9], -3.0 + 60.0 + 8.0);

    // The listing shows each row after its element.
    st.units.close(parvane::kUnitListing);
    // The listing unit is closed above, before this read, so its buffered rows are on disk.
    const auto listing = solver_test::read_lines(dir.file("run.sou"));
    // The listing gets one line per point and no header lines.
    ASSERT_EQ(listing.size(), 19u);
    // The element number, in 6 characters, comes before the row text.
    EXPECT_EQ(listing[0], "     1" + parvane::format_cut_row(first[0]));
}

// rewrite_cut_file reads the intermediate file at the given path (count lines, each followed by
// that many rows of ten values) and replaces it with the final file. When a block is damaged, the
// blocks read before it are kept, the rest of the ncut lines are written with a count of 0, and
// the status is kStatusRunFiles. A row with more than ten values is still accepted.
TEST(CutResultsFile, NoLinesAndDamagedBlocks) {
    struct Case {
        const char* what;
        const char* intermediate;  // nullptr: no file
        int ncut;
        std::vector<std::string> head;  // first lines of the final file
        int status;
    } cases[] = {
        {"no cut lines", "", 0, {"       0       0       9", kCaptions}, 0},
        {"second block short of a row",
         "           1\n    0.1000E+01 1 2 3 4 5 6 7 8 9\n           2\n    0.2000E+01 1 2 3 4 5 6 7 8 9\n",
         3,
         {"       3       1       9", kCaptions, "       1",
          "    0.1000E+01    0.1000E+01    0.2000E+01    0.3000E+01"
          "    0.4000E+01    0.5000E+01    0.6000E+01    0.7000E+01"
          "    0.8000E+01    0.9000E+01",
          "       0", "       0"},
         parvane::kStatusRunFiles},
        {"row of nine values",
         "           1\n 1 2 3 4 5 6 7 8 9\n",
         1,
         {"       1       0       9", kCaptions, "       0"},
         parvane::kStatusRunFiles},
        {"count that is not a number",
         "           x\n",
         1,
         {"       1       0       9", kCaptions, "       0"},
         parvane::kStatusRunFiles},
        {"missing file",
         nullptr,
         2,
         {"       2       0       9", kCaptions, "       0", "       0"},
         parvane::kStatusRunFiles},
        {"row with more than ten values",
         "           1\n 1 2 3 4 5 6 7 8 9 10 11 12\n",
         1,
         {"       1       1       9", kCaptions, "       1"},
         0},
    };
    // Each case gets its own scratch directory and run state, so no files carry over from one case
    // to the next.
    for (const Case& c : cases) {
        solver_test::ScratchDir dir("cutdamage");
        RunState st;
        // Only the message unit is opened; the cut file is reached through the path passed to
        // rewrite_cut_file.
        ASSERT_EQ(st.units.open(parvane::kUnitMessages, dir.file("run.sms"), fio::OpenStatus::Unknown), fio::kOk);
        if (c.intermediate) solver_test::write_text(dir.file("run.cut"), c.intermediate);
        st.ncut = c.ncut;
        int status = 0;
        parvane::rewrite_cut_file(st, dir.file("run.cut"), status);
        EXPECT_EQ(status, c.status) << c.what;
        const auto lines = solver_test::read_lines(dir.file("run.cut"));
        // The final file may hold more lines than the expected head, so only the head is compared.
        ASSERT_GE(lines.size(), c.head.size()) << c.what;
        for (std::size_t i = 0; i < c.head.size(); ++i) EXPECT_EQ(lines[i], c.head[i]) << c.what << " line " << i;
        // The message unit is closed so that its text can be read back.
        st.units.close(parvane::kUnitMessages);
        // Every failing case must leave a message about section cut results.
        if (c.status > 0) {
            EXPECT_NE(solver_test::read_text(dir.file("run.sms")).find("section cut results"), std::string::npos)
                << c.what;
        }
        ModelData model;
        // Even after damaged input, the final file must load in the reader with code 0.
        EXPECT_EQ(model.ReadCutLineResults(dir.file("run.cut")).Code(), 0) << c.what;
    }
}

// An 11 x 6 slab of unit squares (y 0..11, z 0..-6) with smooth results, the
// numeric input holding only the cut section.
struct CutRun {
    solver_test::ScratchDir dir{"cutrun"};
    RunState st;
    int status = 0;

    void run(const std::string& cut_section, int ngaus = 2) {
        // The working directory is dir for the rest of run, so files that the stage makes by
        // relative name, such as section_cut.tmp, land there.
        solver_test::CurrentDir here(dir.path());
        // One stress point per element goes with a single row of elements, whose
        // end elements have patches of two points for four coefficients.
        cut_test::make_grid(st, 11, ngaus == 1 ? 1 : 6, 1.0);
        // For the one-point rule, gauss_stresses is given one point per element before the points
        // and the stress interpolation are set up again.
        if (ngaus == 1) {
            st.ngaus = 1;
            st.gauss_stresses.allocate(st.nstre, 1, st.nelem);
            parvane::gauss_points(st);
            parvane::stress_interpolation(st);
        }
        cut_test::Fields f;
        // Fields: displacement 0.01 y - 0.02 z, the rotations and soil pressure equal to y, and
        // every resultant equal to y z.
        f.disp = [](double y, double z) { return 0.01 * y - 0.02 * z; };
        f.roty = f.rotz = f.soil = [](double y, double) { return y; };
        for (auto& r : f.resultant) r = [](double y, double z) { return y * z; };
        cut_test::set_nodal_fields(st, f);
        const std::function<double(double, double)> g[5] = {f.resultant[0], f.resultant[1], f.resultant[2],
                                                            f.resultant[3], f.resultant[4]};
        cut_test::set_gauss_fields(st, g);
        // The input file holds only the cut section, and it must exist before the unit is opened
        // as Old.
        solver_test::write_text(dir.file("run.sin"), cut_section);
        ASSERT_EQ(st.units.open(parvane::kUnitInput, dir.file("run.sin"), fio::OpenStatus::Old), fio::kOk);
        open_cut_units(st, dir);
        parvane::section_cuts(st, status);
        // All units are closed so that the readers below see complete files.
        st.units.close_all();
    }
    std::vector<std::string> cut_lines() const { return solver_test::read_lines(dir.file("run.cut")); }
    std::string listing() const { return solver_test::read_text(dir.file("run.sou")); }
    std::string messages() const { return solver_test::read_text(dir.file("run.sms")); }
    std::vector<int> counts() const {
        ModelData model;
        // The counts mean something only if the reader accepted the file.
        EXPECT_EQ(model.ReadCutLineResults(dir.file("run.cut")).Code(), 0);
        return model.cutPointsPerLine;
    }
};

const char* const kThreeLines = "1 -1 -0.5 12 -0.5\n2 20 20 30 30\n3 0.5 1 0.5 -7\n";

// The header line is the line count followed by the two values that the cases vary. For the
// 11-element horizontal line the counts are 12 = 11 + 1, 23 = 2 × 11 + 1 and 22 = 2 × 11; the
// 6-element vertical line gives 7, 13 and 12 in the same way. The last three headers leave every
// count at 0, yet the status stays 0.
TEST(SectionCutStage, EveryMethodAndGridSize) {
    struct Case {
        const char* header;
        std::vector<int> counts;
    } cases[] = {{"3 1\t2\n", {12, 0, 7}}, {"3 2\t2\n", {22, 0, 12}}, {"3 1\t3\n", {23, 0, 13}},
                 {"3 7\t2\n", {0, 0, 0}},  {"3 1\t1\n", {0, 0, 0}},   {"3 2\t0\n", {0, 0, 0}}};
    for (const Case& c : cases) {
        CutRun r;
        r.run(std::string(c.header) + kThreeLines);
        EXPECT_EQ(r.status, 0) << c.header;
        EXPECT_EQ(r.counts(), c.counts) << c.header;
        int total = 0;
        for (int n : c.counts) total += n;
        const auto lines = r.cut_lines();
        ASSERT_FALSE(lines.empty());
        // The header's total is the sum of the counts, in an 8-character field.
        EXPECT_EQ(lines[0], "       3" + fio::fmt_i(total, 8) + "       9") << c.header;
        // The temporary file must be removed on success.
        EXPECT_FALSE(std::filesystem::exists(r.dir.file("section_cut.tmp"))) << c.header;
    }
}

TEST(SectionCutStage, ListingOfTheCutLines) {
    CutRun r;
    r.run(std::string("3 1\t2\n") + kThreeLines);
    const std::string text = r.listing();
    // Two empty records before the echo of every cut line, no more.
    EXPECT_NE(text.find(" \n \n Section Cut Output\n\n\nCut line=  1  Start"), std::string::npos);
    EXPECT_NE(text.find("\n\n\nCut line=  2  Start"), std::string::npos);
    EXPECT_EQ(text.find("\n\n\n\nCut line="), std::string::npos);
    EXPECT_NE(
        text.find("Cut line=  1  Start at point: y=     -1.0000  z=     -0.5000   End at point: y=     12.0000  z=  "
                  "   -0.5000\nElement      S           Disp. X"),
        std::string::npos);
    EXPECT_NE(text.find("No intersection found among mesh, no section cut output for cut line        2\n"),
              std::string::npos);
    // Horizontal cut: S from the left end; the first row is element 1 at S = 0.
    EXPECT_NE(text.find("\n     1    0.0000E+00"), std::string::npos);
    ModelData model;
    ASSERT_EQ(model.ReadCutLineResults(r.dir.file("run.cut")).Code(), 0);
    ASSERT_EQ(model.cutRows.size(), 19u);
    // S on the horizontal line starts at the slab's edge, so row i lies at y = i; S is written
    // with four digits, hence the 1e-3 tolerance.
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(model.cutRows[static_cast<std::size_t>(i)][0], i, 1e-3);
        // Disp_X = 0.01 y - 0.02 z at z = -0.5, written with four digits.
        EXPECT_NEAR(model.cutRows[static_cast<std::size_t>(i)][1], 0.01 * i + 0.01, 1e-5);
    }
    // Vertical cut: S from the top.
    EXPECT_NEAR(model.cutRows[12][0], 0.0, 1e-3);
    EXPECT_NEAR(model.cutRows[18][0], 6.0, 1e-3);
    // The last vertical row is at S = 6, that is z = -6: 0.01 × 0.5 - 0.02 × (-6) = 0.125.
    EXPECT_NEAR(model.cutRows[18][1], 0.005 + 0.12, 1e-5);
}

// After a failure the header's line count follows the blocks actually written, not the declared
// count. With a damaged second record, for example, the header says 2 lines and 12 points, the
// first block full and the damaged one empty. With the one-point rule the fit is refused and every
// line gets 0 points.
TEST(SectionCutStage, FailuresStillLeaveTheFinalFile) {
    struct Case {
        const char* what;
        std::string input;
        int ngaus;
        int status;
        std::vector<int> counts;
        const char* header;
    } cases[] = {
        {"no cut lines", "0 1\t5\n", 2, 0, {}, "       0       0       9"},
        {"no cut header", "", 2, parvane::kStatusInput, {}, "       0       0       9"},
        {"second record damaged",
         "3 1\t2\n1 -1 -0.5 12 -0.5\n2 abc 20 30 30\n3 0.5 1 0.5 -7\n",
         2,
         parvane::kStatusInput,
         {12, 0},
         "       2      12       9"},
        {"records missing",
         "3 2\t2\n1 -1 -0.5 12 -0.5\n",
         2,
         parvane::kStatusInput,
         {22, 0},
         "       2      22       9"},
        {"absurd line count",
         "2000000000 2\t2\n1 -1 -0.5 12 -0.5\n",
         2,
         parvane::kStatusInput,
         {22, 0},
         "       2      22       9"},
        {"fit with too few stress points",
         std::string("3 1\t2\n") + kThreeLines,
         1,
         parvane::kStatusSvdRefused,
         {0, 0, 0},
         "       3       0       9"},
    };
    for (const Case& c : cases) {
        CutRun r;
        r.run(c.input, c.ngaus);
        EXPECT_EQ(r.status, c.status) << c.what;
        const auto lines = r.cut_lines();
        ASSERT_GE(lines.size(), 2u) << c.what;
        EXPECT_EQ(lines[0], c.header) << c.what;
        EXPECT_EQ(lines[1], kCaptions) << c.what;
        EXPECT_EQ(r.counts(), c.counts) << c.what;
        // The message naming a cut line is looked for only when a line was reached.
        if (c.status > 0 && !c.counts.empty()) {
            EXPECT_NE(r.messages().find("Section cut of cut line"), std::string::npos) << c.what;
        }
        EXPECT_FALSE(std::filesystem::exists(r.dir.file("section_cut.tmp"))) << c.what;
    }
}

}  // namespace
