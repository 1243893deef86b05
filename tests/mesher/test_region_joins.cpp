// Regions meshed one by one must join into one conforming mesh: sides that
// two regions share, whole or in part, with or without a beam along them;
// regions that overlap or only touch.
// Each input gives either a mesh that an independent brute-force check
// finds conforming, or a refusal that names the cause.
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "MeshTestSupport.h"

using namespace meshtest;

namespace {

using Side = std::array<int, 4>;  // from point, to point, divisions, code
using Beam = std::array<int, 4>;  // from point, to point, divisions, kind (0: 1)


// The square 0-10 (points 1-4) and beside it the square 10-20 (2, 5, 6, 3).
const std::vector<std::pair<double, double>> kTwoSquares = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 0}, {20, 10}};
// The same with points 7 and 8 inside the left square, 9 inside the right.
const std::vector<std::pair<double, double>> kTwoSquaresAndInside = {{0, 0},   {10, 0},    {10, 10},   {0, 10}, {20, 0},
                                                                     {20, 10}, {3.1, 2.7}, {6.3, 7.2}, {14, 4}};

std::vector<std::vector<Side>> twoSquares(int left, int right, int code) {
    return {{{1, 2, 8, -2}, {2, 3, left, code}, {3, 4, 8, -2}, {4, 1, 8, -2}},
            {{2, 5, 8, -2}, {5, 6, right, -2}, {6, 3, 8, -2}, {3, 2, right, code}}};
}

// The square 0-10 and right of it the rectangle 10-20 x 0-5, which shares
// the lower half of the square's right side.
std::vector<std::vector<Side>> tJunction(int lower) {
    return {{{1, 2, 10, -2}, {2, 3, 10, 2}, {3, 4, 10, -2}, {4, 1, 10, -2}},
            {{2, 5, 10, -2}, {5, 6, lower, -2}, {6, 7, 10, -2}, {7, 2, lower, 2}}};
}
const std::vector<std::pair<double, double>> kTJunction = {{0, 0},  {10, 0}, {10, 10}, {0, 10},
                                                           {20, 0}, {20, 5}, {10, 5}};


}  // namespace

namespace {

void meshEachCase(bool quadrilateral) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        std::vector<std::vector<Side>> regions;
        std::vector<Beam> beams;
        const char* refusal;  // empty: a conforming mesh
    };
    const Case cases[] = {
        {"side shared in part, 10 against 6 segments",
         kTJunction,
         tJunction(6),
         {},
         // (in quadrilateral mode with the side that keeps region 2's total even)
         "Error: regions 1 and 2 share the side from (10, 0) to (10, 5) but their nodes there do not meet: region 1 "
         "side 2 has 10 segments from (10, 0) to (10, 10), region 2 side 4 6 from (10, 5) to (10, 0); give region 2 "
         "side 4 5 segments"},
        {"side shared in part, nodes meeting", kTJunction, tJunction(5), {}, ""},
        {"beam seam divided 8 and 6",
         kTwoSquares,
         twoSquares(8, 6, -6),
         {{2, 3, 8}},
         "Error: regions 1 and 2 share the side from (10, 0) to (10, 10) but divide it into 8 and 6 segments; give "
         "both the same division count"},
        {"beam seam divided alike", kTwoSquares, twoSquares(8, 8, -6), {{2, 3, 8}}, ""},
        {"beam of 4 on a seam of 8", kTwoSquares, twoSquares(8, 8, -6), {{2, 3, 4}}, ""},
        {"beam of 3 on a seam of 8",
         kTwoSquares,
         twoSquares(8, 8, -6),
         {{2, 3, 3}},
         "Error: structure element 1 (1) leaves the region sides at (10, 3.33333): its nodes meet nodes of the "
         "regions' mesh at 2 of 4 places; divide it into 8 segments, as the region sides along it are"},
        {"beam from a seam into a region",
         kTwoSquaresAndInside,
         twoSquares(8, 8, 2),
         {{2, 9, 4}},
         "Error: structure element 1 (1) leaves the region sides at (11, 1): its nodes meet nodes of the regions' "
         "mesh at 1 of 5 places; lay it along region sides divided as it is, or keep it clear of the regions' nodes "
         "as a line of its own"},
        {"line along mesh sides inside a region",
         kTwoSquaresAndInside,
         twoSquares(8, 8, 2),
         {{7, 8, 4, 2}},
         "Error: structure element 1 (1) leaves the region sides at (3.1, 2.7): its nodes meet nodes of the regions' "
         "mesh at 0 of 5 places; lay it along region sides divided as it is"},
        {"line of its own inside a region", kTwoSquaresAndInside, twoSquares(8, 8, 2), {{7, 8, 4}}, ""},
        {"touching squares", kTwoSquares, twoSquares(8, 8, 2), {}, ""},
        {"overlapping squares",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}, {15, 5}, {15, 15}, {5, 15}},
         {{{1, 2, 10, -2}, {2, 3, 10, -2}, {3, 4, 10, -2}, {4, 1, 10, -2}},
          {{5, 6, 10, -2}, {6, 7, 10, -2}, {7, 8, 10, -2}, {8, 5, 10, -2}}},
         {},
         "Error: regions 1 and 2 overlap"},
    };
    {
        for (const Case& c : cases) {
            const std::string name = std::string(c.name) + (quadrilateral ? ", quadrilaterals" : ", triangles");
            const ToolRun run =
                runTool("joins", geometryText(freeRegions(c.points, c.regions, c.beams, quadrilateral)));
            if (*c.refusal) {
                EXPECT_EQ(run.status, 1) << name;
                EXPECT_FALSE(run.meshWritten) << name;
                EXPECT_NE(run.log.find(c.refusal), std::string::npos) << name << "\n" << run.log;
                continue;
            }
            ASSERT_EQ(run.status, 0) << name << "\n" << run.log;
            ValidationOptions options;
            options.allowDoubledNodes = !c.beams.empty();
            EXPECT_EQ(validateMesh(run.mesh, options), std::vector<std::string>{}) << name;
            FemMesh plate = run.mesh;
            if (c.beams.size() == 1 && c.beams[0][0] > 6) {
                // A line of its own keeps nodes of its own, none of them a
                // node of the plate.
                for (const auto& [x, y] : plate.structXY)
                    for (const auto& [u, v] : plate.xy) EXPECT_GT(std::hypot(x - u, y - v), 1e-6) << name;
                plate.structXY.clear();
                plate.lines.clear();
            }
            EXPECT_EQ(conformityProblems(plate), std::vector<std::string>{}) << name;
        }
    }
}

}  // namespace

TEST(RegionJoins, QuadrilateralMeshesJoinOrTheInputIsRefusedWithItsCause) { meshEachCase(true); }

TEST(RegionJoins, TriangleMeshesJoinOrTheInputIsRefusedWithItsCause) { meshEachCase(false); }

// The test's own checker finds the faults the run now refuses: a node
// hanging on a side, overlapping elements and a structure node off the mesh.
TEST(RegionJoins, ConformityCheckerFindsCracksOverlapsAndDetachedNodes) {
    FemMesh m;
    m.ok = true;
    m.npe = 4;
    // Two unit squares left of a 1 x 2 rectangle whose left side has no node
    // at (1, 1): a crack.
    m.xy = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {1, 2}, {0, 2}, {2, 0}, {2, 2}};
    for (std::size_t k = 0; k < m.xy.size(); ++k) m.nodeIds.push_back(static_cast<int>(k) + 1);
    m.elements = {{1, 2, 101, 4, {1, 2, 3, 4}}, {2, 2, 101, 4, {4, 3, 5, 6}}, {3, 2, 102, 4, {2, 7, 8, 5}}};
    m.sides = {{1, 4, -2, -2, 2, -2}, {2, 4, 1, -2, -2, -2}, {3, 4, -2, -2, -2, -2}};
    EXPECT_FALSE(conformityProblems(m).empty());
    // Splitting the rectangle at (1, 1) joins it.
    m.xy.push_back({2, 1});
    m.nodeIds.push_back(9);
    m.elements[2] = {3, 2, 102, 4, {2, 7, 9, 3}};
    m.elements.push_back({4, 2, 102, 4, {3, 9, 8, 5}});
    m.sides.push_back({4, 4, -2, -2, -2, -2});
    EXPECT_EQ(conformityProblems(m), std::vector<std::string>{});
    // A structure node between mesh nodes is detached.
    m.structXY = {{1, 0.5}};
    EXPECT_FALSE(conformityProblems(m).empty());
    m.structXY.clear();
    // A square laid over the others overlaps them.
    m.elements.push_back({5, 2, 103, 4, {1, 7, 8, 6}});
    m.sides.push_back({5, 4, -2, -2, -2, -2});
    EXPECT_FALSE(conformityProblems(m).empty());
}

namespace {

// A 10 m square with a closed slit from the mouth (0, 5.1) / (0, 4.9) to
// the tip (6, 5): points 5, 6, 7.
const std::vector<std::pair<double, double>> kSlitSquare = {{0, 0},   {10, 0}, {10, 10}, {0, 10},
                                                            {0, 5.1}, {6, 5},  {0, 4.9}};
std::vector<std::vector<Side>> slitSquare(int bottom, int upperLeft, int firstFace, int secondFace) {
    return {{{1, 2, bottom, -2},
             {2, 3, 10, -2},
             {3, 4, 10, -2},
             {4, 5, upperLeft, -2},
             {5, 6, firstFace, -8},
             {6, 7, secondFace, -9},
             {7, 1, 4, -2}}};
}

// Two 10 m squares a joint `gap` apart, every side 8 segments, none
// declared shared.
std::vector<std::pair<double, double>> squaresApart(double gap) {
    return {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {10 + gap, 0}, {20 + gap, 0}, {20 + gap, 10}, {10 + gap, 10}};
}
const std::vector<std::vector<Side>> kSquaresApart = {{{1, 2, 8, -2}, {2, 3, 8, -2}, {3, 4, 8, -2}, {4, 1, 8, -2}},
                                                      {{5, 6, 8, -2}, {6, 7, 8, -2}, {7, 8, 8, -2}, {8, 5, 8, -2}}};
// The same with the second square's facing side (8-5) and its opposite
// divided into 6: the facing sides' nodes do not meet.
const std::vector<std::vector<Side>> kSquaresApartUnequal = {
    {{1, 2, 8, -2}, {2, 3, 8, -2}, {3, 4, 8, -2}, {4, 1, 8, -2}},
    {{5, 6, 8, -2}, {6, 7, 6, -2}, {7, 8, 8, -2}, {8, 5, 6, -2}}};

// Three sectors of a star round point 1: region 3 (points 1, 9, 2) has a
// corner of 6.4 degrees there, so that the first element sides of region
// 1's side 1-2 and region 2's side 9-1 lie within a fifth of their length
// of each other, though both are shared with region 3 and not with each
// other. Every region's total is even.
const std::vector<std::pair<double, double>> kStarOfThree = {
    {1.38402895383936, -2.8038014989009},   {2.19775034257146, -2.76273763927007},
    {1.86245912005289, -2.58746650051385},  {1.62449137906253, -1.99390245154808},
    {0.892043248528983, -2.95070640706948}, {0.830657669779217, -3.15611604399114},
    {1.81067295412773, -3.38858963185023},  {2.08172822616688, -3.3935374182184},
    {1.97061425824882, -2.8394174144518}};
const std::vector<std::vector<Side>> kStarSectors = {{{1, 2, 17, 2}, {2, 3, 8, -2}, {3, 1, 11, 2}},
                                                     {{1, 3, 11, 2},
                                                      {3, 4, 13, -2},
                                                      {4, 5, 25, -2},
                                                      {5, 6, 4, -2},
                                                      {6, 7, 21, -2},
                                                      {7, 8, 6, -2},
                                                      {8, 9, 12, -2},
                                                      {9, 1, 12, 2}},
                                                     {{1, 9, 12, 2}, {9, 2, 5, -2}, {2, 1, 17, 2}}};
// The same with the side 1-9 between regions 2 and 3 coded -2 on both
// faces: near the corner only region 1's side 1-2 is declared shared.
std::vector<std::vector<Side>> starSectorsOneUndeclared() {
    std::vector<std::vector<Side>> regions = kStarSectors;
    regions[1][7][3] = -2;
    regions[2][0][3] = -2;
    return regions;
}

// Lines along seams, closed slits, beams on outer sides and slabs a joint
// apart: each input gives a mesh that the independent check against the
// input finds whole (its area that of the regions, free sides only on the
// outline, every line present), or a refusal whose remedy, applied in the
// next row, meshes.
void meshAgainstInput(bool quadrilateral) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        std::vector<std::vector<Side>> regions;
        std::vector<Beam> beams;
        const char* refusal;  // empty: a whole mesh
        std::size_t sideLines;
    };
    const Case cases[] = {
        {"kind 2 line of 4 on a seam of 8", kTwoSquares, twoSquares(8, 8, 2), {{2, 3, 4, 2}}, "", 8},
        {"kind 2 line of 8 on a seam of 8", kTwoSquares, twoSquares(8, 8, 2), {{2, 3, 8, 2}}, "", 8},
        {"closed slit with faces of 8 and 6",
         kSlitSquare,
         slitSquare(10, 4, 8, 6),
         {},
         "Error: region 1: the closed slit's faces, side 5 and side 6, are divided into 8 and 6 segments, which "
         "leaves the slit open; give both 8 segments",
         0},
        {"closed slit with faces of 8 and 8", kSlitSquare, slitSquare(10, 4, 8, 8), {}, "", 0},
        {"closed slit with faces of 8 and 7, one more side odd",
         kSlitSquare,
         slitSquare(10, 5, 8, 7),
         {},
         quadrilateral ? "Error: region 1: the closed slit's faces, side 5 and side 6, are divided into 8 and 7 "
                         "segments, which leaves the slit open; give both 8 segments, and side 4 6 segments so that "
                         "every side is even"
                       : "Error: region 1: the closed slit's faces, side 5 and side 6, are divided into 8 and 7 "
                         "segments, which leaves the slit open; give both 8 segments",
         0},
        {"the same, the remedy applied", kSlitSquare, slitSquare(10, quadrilateral ? 6 : 5, 8, 8), {}, "", 0},
        {"beam along an outer side ending where a region joins",
         kTwoSquares,
         {{{1, 2, 6, -2}, {2, 3, 10, 2}, {3, 4, 6, -2}, {4, 1, 10, -2}},
          {{2, 5, 5, -2}, {5, 6, 10, -2}, {6, 3, 5, -2}, {3, 2, 10, 2}}},
         {{1, 2, 6}},
         "",
         0},
        {"squares 1 cm apart", squaresApart(0.01), kSquaresApart, {}, "", 0},
        {"squares 1e-6 m apart", squaresApart(1e-6), kSquaresApart, {}, "", 0},
        {"squares 3e-6 m apart, facing sides divided 8 and 6", squaresApart(3e-6), kSquaresApartUnequal, {}, "", 0},
        {"squares 5e-9 m apart (within round-off), facing sides divided 8 and 6",
         squaresApart(5e-9),
         kSquaresApartUnequal,
         {},
         "Error: regions 1 and 2 lie 5e-09 m apart along region 1 side 2, closer than round-off (2e-08 m), and "
         "neither declares the side shared: move them at least 2e-08 m apart to keep them two slabs, or join them: "
         "regions 1 and 2 share the side from (10, 0) to (10, 10) but divide it into 8 and 6 segments; give both the "
         "same division count: region 1 side 2 and region 2 side 4 8 segments",
         0},
        {"star sectors with a corner of 6.4 degrees between two shared sides", kStarOfThree, kStarSectors, {}, "", 0},
        {"the same, the side between regions 2 and 3 not declared shared",
         kStarOfThree,
         starSectorsOneUndeclared(),
         {},
         "",
         0},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.name) + (quadrilateral ? ", quadrilaterals" : ", triangles");
        GeometrySpec g = freeRegions(c.points, c.regions, c.beams, quadrilateral);
        g.outputFormat = 0;  // binary: the nodes as computed, for joints 1e-6 m wide
        const ToolRun run = runTool("input", geometryText(g));
        if (*c.refusal) {
            EXPECT_EQ(run.status, 1) << name;
            EXPECT_EQ(unexpectedLogLines(run.log), std::vector<std::string>{c.refusal}) << name;
            continue;
        }
        ASSERT_EQ(run.status, 0) << name << "\n" << run.log;
        EXPECT_EQ(unexpectedLogLines(run.log), std::vector<std::string>{}) << name;
        EXPECT_EQ(inputCheckProblems(g, run.mesh), std::vector<std::string>{}) << name;
        EXPECT_EQ(run.mesh.third.size(), c.sideLines) << name;
    }
}

}  // namespace

TEST(RegionJoins, QuadrilateralMeshesAreWholeAgainstTheirInput) { meshAgainstInput(true); }

TEST(RegionJoins, TriangleMeshesAreWholeAgainstTheirInput) { meshAgainstInput(false); }

// The check against the input finds what a mesh alone does not show: slabs
// fused across a joint (the area grows), a free side inside the regions
// (an open slit or crack) and a structure element without its lines.
TEST(RegionJoins, InputCheckFindsFusedJointsOpenSidesAndMissingLines) {
    GeometrySpec g = freeRegions(squaresApart(0.01), kSquaresApart, {}, true);
    FemMesh m;
    m.ok = true;
    m.npe = 4;
    // One element per square, the second moved onto the first.
    m.xy = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20.01, 0}, {20.01, 10}};
    m.elements = {{1, 2, 101, 4, {1, 2, 3, 4}}, {2, 2, 102, 4, {2, 5, 6, 3}}};
    const std::vector<std::string> fused = inputConformityProblems(g, m);
    ASSERT_EQ(fused.size(), 1u);
    EXPECT_NE(fused[0].find("element areas sum to 200.1, the input regions to 200"), std::string::npos) << fused[0];
    // Kept apart they are whole.
    m.xy = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {10.01, 0}, {20.01, 0}, {20.01, 10}, {10.01, 10}};
    m.elements = {{1, 2, 101, 4, {1, 2, 3, 4}}, {2, 2, 102, 4, {5, 6, 7, 8}}};
    EXPECT_EQ(inputConformityProblems(g, m), std::vector<std::string>{});
    // One square cut in two with a side open between the halves.
    g = freeRegions(kTwoSquares, {{{1, 5, 8, -2}, {5, 6, 8, -2}, {6, 4, 8, -2}, {4, 1, 8, -2}}}, {}, true);
    m.xy = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {10, 0}, {20, 0}, {20, 10}, {10, 10}};
    const std::vector<std::string> open = inputConformityProblems(g, m);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_NE(open[0].find("lies inside the regions"), std::string::npos) << open[0];
    // A kind 2 line along the bottom that the mesh lacks.
    g.structs.push_back(StructSpec{1, 2, 0, 0, 0, segmentOf(2, 1, 1, 1, 2)});
    m.xy[4] = {10, 0};
    m.elements = {{1, 2, 101, 4, {1, 2, 3, 4}}, {2, 2, 101, 4, {2, 6, 7, 3}}};
    const std::vector<std::string> missing = inputConformityProblems(g, m);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_NE(missing[0].find("structure element 1 (kind 2): its lines cover 0 of 10"), std::string::npos)
        << missing[0];
}
