// Free quadrilateral regions meshed through the command-line tool: the
// octagon keeps its boundary nodes and area in four- and eight-node form,
// graded sides come back exactly, and boundaries that cannot be halved or
// meshed end the run.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "MeshTestSupport.h"

using namespace meshtest;

namespace {

// Builds the octagon input from the shared data file. The quadrilateral form swaps scheme -21 for
// -31 and changes the value after "34" from 0 to 1. The flag then replaces the first "34" field,
// and the graded form changes one 0 in a side line to 0.3.
std::string octagonText(bool quadrilaterals, const std::string& flag = "34", bool graded = false) {
    std::string text = readFile(fs::path(BRENNIX_TEST_DATA) / "mesher/octagon-free-tri.i");
    auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        // A missing pattern counts as a test failure but does not stop the run, and the text comes
        // back without that edit, so a changed data file shows up here first.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    };
    if (quadrilaterals) {
        replace("    -21  8", "    -31  8");
        replace("34    0", "34    1");
    }
    // This runs after the quadrilateral edits, so the value written after "34" above is kept. The
    // default "34" leaves the text unchanged, and "68" gives the eight-node mesh tested below.
    replace("34    ", flag + "    ");
    if (graded) replace("1  5      0      1   1 1  1 2", "1  5      0.3      1   1 1  1 2");
    return text;
}

// Nodes on the sides that carry a boundary code.
std::vector<std::pair<double, double>> boundaryNodes(const FemMesh& mesh) {
    // The set drops nodes shared by two coded sides and returns them in id order, so meshes are
    // compared as point sets.
    std::set<int> ids;
    for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
        const FemElement& el = mesh.elements[e];
        // Only corner nodes are taken. Six-node elements count three corners and every other size
        // four, so mid-side nodes are left out.
        const int corners = el.npe == 3 || el.npe == 6 ? 3 : 4;
        // Each row of sides holds the code of side k at offset 2 + k, and a negative code marks a
        // boundary side. Side k joins corner k to the next one, wrapping, so side 3 of a
        // quadrilateral joins corners 3 and 0.
        for (int k = 0; k < corners; ++k)
            if (mesh.sides[e][2 + k] < 0) {
                ids.insert(el.nodes[k]);
                ids.insert(el.nodes[(k + 1) % corners]);
            }
    }
    std::vector<std::pair<double, double>> xy;
    // Node ids start at 1, hence the shift into xy.
    for (int id : ids) xy.push_back(mesh.xy[id - 1]);
    return xy;
}

// Counts the wanted points that have no mesh node strictly closer than tolerance, testing every
// node for each point; an empty list gives 0.
int missingFrom(const FemMesh& mesh, const std::vector<std::pair<double, double>>& wanted, double tolerance) {
    int missing = 0;
    for (const auto& [x, y] : wanted) {
        bool found = false;
        for (const auto& [px, py] : mesh.xy) found = found || std::hypot(px - x, py - y) < tolerance;
        if (!found) ++missing;
    }
    return missing;
}

}  // namespace

TEST(FreeQuadrilaterals, OctagonKeepsItsBoundaryNodesAndArea) {
    const ToolRun triangles = runTool("octagon-tri", octagonText(false));
    const ToolRun run = runTool("octagon-quad", octagonText(true));
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(unexpectedLogLines(run.log), std::vector<std::string>{}) << run.log;
    const FemMesh& mesh = run.mesh;
    ASSERT_TRUE(mesh.ok) << mesh.problem;
    EXPECT_EQ(mesh.npe, 4);
    ValidationOptions options;
    options.expectedArea = 282.84271247445;
    EXPECT_EQ(validateMesh(mesh, options), std::vector<std::string>{});
    const int nN = static_cast<int>(mesh.xy.size()), nE = static_cast<int>(mesh.elements.size());
    // With F quadrilaterals and B boundary sides there are E = (4F + B)/2 edges. Euler's V − E + F
    // = 1 then gives V − F = 1 + B/2, which is 17 for B = 32.
    EXPECT_EQ(nN - nE, 17);  // quadrilaterals only, 32 boundary sides
    EXPECT_EQ(sidesCoded(mesh, -2), 32);
    // The triangle mesh keeps the 32 input boundary nodes; so must this one.
    const std::vector<std::pair<double, double>> inputBoundary = boundaryNodes(triangles.mesh);
    ASSERT_EQ(inputBoundary.size(), 32u);
    // A tolerance of 1e-12 demands the input boundary nodes to rounding, not merely nearby.
    EXPECT_EQ(missingFrom(mesh, inputBoundary, 1e-12), 0);
}

TEST(FreeQuadrilaterals, OctagonWithMidsideNodes) {
    const ToolRun corners = runTool("octagon-q4", octagonText(true));
    const ToolRun run = runTool("octagon-q8", octagonText(true, "68"));
    ASSERT_EQ(run.status, 0) << run.log;
    ASSERT_TRUE(run.mesh.ok) << run.mesh.problem;
    EXPECT_EQ(run.mesh.npe, 8);
    const std::size_t nN = corners.mesh.xy.size(), nE = corners.mesh.elements.size();
    EXPECT_EQ(run.mesh.elements.size(), nE);
    // The four-node mesh has 2·nE + 16 edges, because each element has four edges, inner edges are
    // shared and there are 32 boundary sides. Each edge gets one mid-side node.
    EXPECT_EQ(run.mesh.xy.size(), nN + 2 * nE + 16);  // one mid-side node per edge
    EXPECT_EQ(validateMesh(run.mesh), std::vector<std::string>{});
}

TEST(FreeQuadrilaterals, GradedSideKeepsEveryInputBoundaryNode) {
    const ToolRun triangles = runTool("graded-tri", octagonText(false, "34", true));
    const ToolRun run = runTool("graded-quad", octagonText(true, "34", true));
    ASSERT_EQ(triangles.status, 0) << triangles.log;
    ASSERT_EQ(run.status, 0) << run.log;
    const std::vector<std::pair<double, double>> inputBoundary = boundaryNodes(triangles.mesh);
    ASSERT_EQ(inputBoundary.size(), 32u);
    EXPECT_EQ(missingFrom(run.mesh, inputBoundary, 1e-12), 0);
    // Exactly 32 coded-boundary nodes means none was added along the graded side.
    EXPECT_EQ(boundaryNodes(run.mesh).size(), 32u);
    ValidationOptions options;
    options.expectedArea = 282.84271247445;
    EXPECT_EQ(validateMesh(run.mesh, options), std::vector<std::string>{});
}

TEST(FreeQuadrilaterals, BoundariesThatCannotBeMeshedEndTheRun) {
    using Polygon = std::vector<std::pair<double, double>>;
    using Edit = std::function<void(GeometrySpec&, RegionSpec&)>;
    struct Case {
        const char* name;
        Polygon corners;
        int divisions;
        Edit edit;
        const char* logPart;
    };
    const Polygon square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Edit none = [](GeometrySpec&, RegionSpec&) {};
    // Worked counts: the square, divided 2 per side, has 8 segments, and an end limit of 4 makes
    // its first side 3, giving 9. The triangle has 6, and cutting one side to a single segment
    // gives 5.
    const Case cases[] = {
        {"odd segment total", square, 2, [](GeometrySpec&, RegionSpec& r) { r.sides[0].segs[0].lim2 = 4; },
         "odd number of segments (9)"},
        {"too short to halve",
         {{0, 0}, {10, 0}, {0, 10}},
         2,
         [](GeometrySpec&, RegionSpec& r) { r.sides[0].segs[0].lim2 = 2; },
         "odd number of segments (5)"},
        {"halved into two segments", {{0, 0}, {10, 0}, {0, 10}, {-1, 5}}, 1, none, "the halved boundary:"},
        {"open chain", square, 2,
         [](GeometrySpec& g, RegionSpec& r) {
             // The appended point becomes the end of the last side, so the chain no longer returns
             // to its first corner.
             g.points.emplace_back(-1, 5);
             r.sides[3].segs[0].p2 = static_cast<int>(g.points.size());
         },
         "not one closed chain"},
        {"clockwise", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 2, none, "clockwise"},
        {"crossing", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 3, none, "cross or touch"},
        {"self-touching", {{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}, 3, none, "cross or touch"},
        {"collinear", {{0, 0}, {5, 0}, {10, 0}}, 2, none, "Error: region 1:"},
        {"boundary above the node limit",
         {{0, 0}, {10, 0}, {10, 10}, {5, 15}, {0, 10}},
         999999,
         none,
         "more than 4000000"},
    };
    for (const Case& c : cases) {
        GeometrySpec g;
        RegionSpec r = polygonRegion(g, c.corners, c.divisions);
        r.scheme = -31;
        // The edit runs before push_back, which stores a copy, so later changes to r would not
        // reach g.
        c.edit(g, r);
        g.regions.push_back(r);
        const ToolRun run = runTool("refused", geometryText(g));
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.log;
        EXPECT_FALSE(run.meshWritten) << c.name;
        // rfind at position 0 matches only at the start, so the log must begin with the region-1
        // error.
        EXPECT_EQ(run.log.rfind("Error: region 1: ", 0), 0u) << c.name << "\n" << run.log;
        EXPECT_NE(run.log.find(c.logPart), std::string::npos) << c.name << "\n" << run.log;
    }
}

TEST(FreeQuadrilaterals, BesideAMappedRegionTheSeamCloses) {
    GeometrySpec g;
    const int mappedCodes[4] = {2, -2, -2, -2};  // left side shared
    RegionSpec freeSquare = polygonRegion(g, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 4);
    freeSquare.scheme = -31;
    // Side 1 of the free square runs from (10,0) to (10,10), the edge shared with the mapped
    // rectangle, and both regions give it code 2.
    freeSquare.sides[1].code = 2;
    RegionSpec mapped = rectangleRegion(g, 10, 0, 10, 10, 4, 4, mappedCodes, 11, 102);
    g.regions = {freeSquare, mapped};
    const ToolRun run = runTool("quad-seam", geometryText(g));
    ASSERT_EQ(run.status, 0) << run.log;
    ValidationOptions options;
    // Two 10 by 10 squares give 200, so a gap or overlap at the seam also fails the area check.
    options.expectedArea = 200.0;
    EXPECT_EQ(validateMesh(run.mesh, options), std::vector<std::string>{});
    EXPECT_EQ(sidesCoded(run.mesh, -1), 0);
}

// Opposite sides divided unequally made the quadrilateral step leave a
// side all but collapsed, with ordinary corners (a single rectangle divided
// 11/6/11/8, and a grid of six rectangles, whose worst elements had sides
// 70 and 491 times their shortest); none is left: every element's longest
// side stays within ten times its shortest.
TEST(FreeQuadrilaterals, UnequalOppositeCountsLeaveNoCollapsedSide) {
    for (const char* name : {"quad_short_edge_single_rect_11_6_11_8.i", "quad_short_edge_grid_710663.i",
                             // Left at 11.8 and 23.2 by the spreading that
                             // kept corners between 30 and 150 degrees.
                             "quad_short_edge_grid_8400789.i", "quad_short_edge_grid_8300423.i"}) {
        // Attaches the file name to every failure in this pass of the loop.
        SCOPED_TRACE(name);
        const ToolRun run = runTool("ratio", readFile(fs::path(BRENNIX_TEST_DATA) / "mesher/remedies" / name));
        ASSERT_EQ(run.status, 0) << run.log;
        EXPECT_EQ(validateMesh(run.mesh), std::vector<std::string>{});
        const double worst = largestSideRatio(run.mesh);
        EXPECT_LE(worst, 10.0);
    }
}
