// Refusals and what they ask for, on multi-region inputs that were refused
// with counts that did not lead to a mesh: a remedy applied once as worded
// meshes, a corner the input makes too sharp for any count is told as such
// (or meshed where it is a corner of the outline), and slabs a hair apart
// with no side declared shared are meshed as two.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MeshTestSupport.h"

using namespace meshtest;

namespace {

std::string fixture(const std::string& name) {
    return readFile(fs::path(BRENNIX_TEST_DATA) / "mesher/remedies" / name);
}

// A whole mesh by the checks that share no code with the mesher: valid
// elements, no hanging node, no overlap.
void expectWhole(const ToolRun& run, const std::string& name) {
    ASSERT_EQ(run.status, 0) << name << "\n" << run.log;
    EXPECT_EQ(validateMesh(run.mesh), std::vector<std::string>{}) << name;
    EXPECT_EQ(conformityProblems(run.mesh), std::vector<std::string>{}) << name;
}

// The input's segments as its side counts divide its sides: the points
// of its first entity, and each segment line's count between two of them.
std::vector<double> inputSegmentLengths(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<std::pair<double, double>> points;
    std::vector<double> lengths;
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
        std::istringstream row(lines[k + 1]);
        if (lines[k].rfind("* ENTITY", 0) == 0) {
            int entity = 0, code = 0, count = 0;
            row >> entity >> code >> count;
            for (int p = 0; p < count; ++p) {
                std::istringstream point(lines[k + 2 + static_cast<std::size_t>(p)]);
                int number = 0;
                double x = 0.0, y = 0.0;
                point >> number >> x >> y;
                points.emplace_back(x, y);
            }
        }
        if (lines[k].rfind("*       SEG.", 0) != 0) continue;
        int number = 0, lim1 = 0, lim2 = 0, e1 = 0, p1 = 0, e2 = 0, p2 = 0;
        double cpar = 0.0, wn = 0.0;
        row >> number >> lim1 >> lim2 >> cpar >> wn >> e1 >> p1 >> e2 >> p2;
        const auto& [ax, ay] = points.at(static_cast<std::size_t>(p1 - 1));
        const auto& [bx, by] = points.at(static_cast<std::size_t>(p2 - 1));
        lengths.insert(lengths.end(), static_cast<std::size_t>(lim2 - lim1),
                       std::hypot(bx - ax, by - ay) / (lim2 - lim1));
    }
    return lengths;
}

// Each region's total of segments in a geometry definition: the counts
// its segment lines give (LIM2 - LIM1).
std::vector<int> regionTotals(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<int> totals;
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
        if (lines[k].rfind("*   REGION #", 0) == 0) totals.push_back(0);
        if (lines[k].rfind("*       SEG.", 0) != 0 || totals.empty()) continue;
        std::istringstream row(lines[k + 1]);
        int number = 0, lim1 = 0, lim2 = 0;
        row >> number >> lim1 >> lim2;
        totals.back() += lim2 - lim1;
    }
    return totals;
}

// A row of 3 m squares meshed in quadrilaterals, region i with
// `bottoms[i]` and `tops[i]` segments on its outline sides and
// `seams[i]`, `seams[i + 1]` on its left and right sides (seams shared
// between neighbours, the row's two ends on the outline); `lefts`, where
// given, divides each region's left side instead.
std::string squareRow(const std::vector<int>& bottoms, const std::vector<int>& tops, const std::vector<int>& seams,
                      const std::vector<int>& lefts) {
    const int n = static_cast<int>(bottoms.size());
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i <= n; ++i) points.emplace_back(3.0 * i, 0.0);
    for (int i = 0; i <= n; ++i) points.emplace_back(3.0 * i, 3.0);
    const auto bottom = [](int i) { return i + 1; };
    const auto top = [n](int i) { return n + 2 + i; };
    std::vector<std::vector<std::array<int, 4>>> regions;
    for (int i = 0; i < n; ++i)
        regions.push_back({{bottom(i), bottom(i + 1), bottoms[i], -2},
                           {bottom(i + 1), top(i + 1), seams[i + 1], i + 1 < n ? 2 : -2},
                           {top(i + 1), top(i), tops[i], -2},
                           {top(i), bottom(i), lefts.empty() ? seams[i] : lefts[i], i > 0 ? 2 : -2}});
    return geometryText(freeRegions(points, regions, {}, true));
}

}  // namespace

// A row of quadrilateral regions with odd totals, some apart from the
// refused one, one reached only through a seam that another's evening
// changes, and a seam divided 6 and 5 with an odd region apart: the
// refusal of the first gives the counts for every region left odd, with
// the sides they share, and followed once the row meshes with every
// region's total even (before, it named the first region or seam and those
// sharing its changed sides, and the next odd region was refused in turn).
TEST(Remedies, OddTotalsAlongARowAreEvenedInOneRound) {
    struct Case {
        const char* name;
        std::vector<int> bottoms, tops, seams, lefts;
        const char* refused;
        const char* remedy;
    };
    const Case cases[] = {
        {"three odd on an outline side",
         {5, 5, 5},
         {6, 6, 6},
         {6, 6, 6, 6},
         {},
         "region 1: the boundary has an odd number of segments",
         "give side 1 6 segments, and region 2 side 1 6 segments and region 3 side 1 6 segments"},
        {"an odd seam, then an odd region apart",
         {6, 6, 5, 6},
         {6, 6, 6, 6},
         {6, 5, 6, 6, 6},
         {},
         "region 1: the boundary has an odd number of segments",
         "give side 2 6 segments, and region 2 side 4 6 segments and region 3 side 1 6 segments"},
        {"the evening of a region makes its neighbour odd",
         {5, 6, 6, 5},
         {6, 6, 6, 6},
         {6, 6, 6, 5, 6},
         {},
         "region 1: the boundary has an odd number of segments",
         "give side 1 6 segments, and region 3 side 2 6 segments and region 4 side 1 6 segments and side 4 6 "
         "segments"},
        {"a seam divided 6 and 5, and an odd region apart",
         {6, 6, 5},
         {6, 6, 6},
         {6, 6, 6, 6},
         {6, 5, 6},
         "regions 1 and 2 share the side from (3, 0) to (3, 3) but divide it into 6 and 5 segments",
         "region 1 side 2 and region 2 side 4 6 segments, and region 3 side 1 6 segments so that every side is even"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = squareRow(c.bottoms, c.tops, c.seams, c.lefts);
        const ToolRun first = runTool("odd", text);
        ASSERT_EQ(first.status, 1) << first.log;
        const std::string refusal = lastError(first.log);
        EXPECT_NE(refusal.find(c.refused), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(c.remedy), std::string::npos) << refusal;
        const std::string remedied = followed(text, refusal);
        ASSERT_FALSE(remedied.empty()) << refusal;
        for (const int total : regionTotals(remedied)) EXPECT_EQ(total % 2, 0) << refusal;
        const ToolRun second = runTool("remedied", remedied);
        expectWhole(second, refusal);
    }
}

// A quadrilateral ring whose remedies changed one region's odd sides only,
// or one seam, and passed the fault to the region next door for four
// rounds (two of them thin, whose evened sides then left segments far
// longer than the ring is wide: refused again region after region, or
// meshed with sides all but collapsed); and a closed slit whose faces were
// given an odd count: each refusal now names every side to change in every
// region that shares it, a thin region's long sides with segments as short
// as those of the sides they meet, and the input meshes after that one
// round with no side all but collapsed.
TEST(Remedies, AppliedOnceTheyMesh) {
    for (const char* name :
         {"ring_q_chain_710152_c.i", "ring_q_chain_710461_c.i", "closedslit_q_neighbour_710041_c.i"}) {
        SCOPED_TRACE(name);
        const std::string text = fixture(name);
        const ToolRun first = runTool("first", text);
        ASSERT_EQ(first.status, 1) << first.log;
        const std::string refusal = lastError(first.log);
        const std::string remedied = followed(text, refusal);
        ASSERT_FALSE(remedied.empty()) << refusal;
        const ToolRun second = runTool("remedied", remedied);
        expectWhole(second, refusal);
        // No side all but collapsed: no element's sides further apart in
        // length than three times the input's own segments are, or ten.
        const std::vector<double> segments = inputSegmentLengths(remedied);
        ASSERT_FALSE(segments.empty());
        const double graded =
            *std::max_element(segments.begin(), segments.end()) / *std::min_element(segments.begin(), segments.end());
        EXPECT_LE(largestSideRatio(second.mesh), std::max(10.0, 3.0 * graded)) << refusal;
    }
}

// A region corner sharper than any element can be wide: where a shared
// side splits it off a wider corner of the outline the refusal says so and
// asks for no count; where it is a corner of the outline (a needle of
// 0.59 degrees on a rectangle) the region is meshed with it.
TEST(Remedies, ACornerTooSharpForAnyCountIsToldOrMeshed) {
    struct Case {
        const char* name;
        const char* told;  // empty: meshed
    };
    const Case cases[] = {
        {"thinring_t_710208_c.i", "sides 4 and 1 of region 1 meet at 1.38 degrees"},
        {"nodelies_t_710167_c.i", "sides 4 and 1 of the region meet there at 2.07 degrees"},
        // A quadrilateral ring whose odd sides were named first: evened, the
        // corner was left as it was.
        {"evensides_q_710076_c.i", "the region's corner between sides 4 and 1 is 0.80 degrees: make it wider"},
        {"sharp0.59deg_t_712320_c.i", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = runTool("sharp", fixture(c.name));
        if (!*c.told) {
            expectWhole(run, c.name);
            continue;
        }
        ASSERT_EQ(run.status, 1) << run.log;
        const std::string refusal = lastError(run.log);
        EXPECT_NE(refusal.find(c.told), std::string::npos) << refusal;
        EXPECT_EQ(refusal.find(" segments"), std::string::npos) << refusal;
    }
}

// Two slabs 3e-7 and 3.5e-7 of the model's size apart, every side coded
// -2 and the facing sides divided differently: valid elements, and no node
// in elements of both slabs (closer than the conformity check resolves, the
// slabs are told apart by the regions their elements carry).
TEST(Remedies, SlabsAHairApartAreMeshedApart) {
    for (const char* name : {"gap3e-7_refused_q_711564.i", "gap3.5e-7_refused_t_711767.i"}) {
        SCOPED_TRACE(name);
        const ToolRun run = runTool("gap", fixture(name));
        ASSERT_EQ(run.status, 0) << run.log;
        EXPECT_EQ(unexpectedLogLines(run.log), std::vector<std::string>{}) << run.log;
        EXPECT_EQ(validateMesh(run.mesh), std::vector<std::string>{});
        std::map<int, std::set<int>> slabsOfNode;
        for (const FemElement& el : run.mesh.elements)
            for (const int node : el.nodes) slabsOfNode[node].insert(el.obj);
        std::set<int> slabs;
        int shared = 0;
        for (const auto& [node, objs] : slabsOfNode) {
            slabs.insert(objs.begin(), objs.end());
            shared += objs.size() > 1 ? 1 : 0;
        }
        EXPECT_EQ(slabs.size(), 2u);
        EXPECT_EQ(shared, 0);
    }
}
