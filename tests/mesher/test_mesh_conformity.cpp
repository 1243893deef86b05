// The final conformity check on small meshes built by hand, one fault each:
// a node hanging on a side (a crack), a side held twice, sides that cross,
// an element inside another, and the same faults where long elements lie
// over a fine grid; a joined mesh and a crack along sides kept apart pass.
#include <cmath>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Tessaro_DLL/Tessaro.h"
#include "Tessaro_DLL/model/MeshConformity.h"

namespace {

using tessaro::ElementNeighbours;
using tessaro::FemNode;
using tessaro::MeshElement;

struct Mesh {
    std::vector<FemNode> nodes;
    std::vector<MeshElement> elements;
    std::vector<ElementNeighbours> neighbours;
    std::vector<int> firstElementOfRegion{1};

    int node(double x, double y) {
        nodes.push_back(FemNode{static_cast<int>(nodes.size()) + 1, x, y});
        return static_cast<int>(nodes.size());
    }
    // Corners in order; three for a triangle.
    void element(std::vector<int> corners) {
        MeshElement el;
        el.w[0] = static_cast<int>(elements.size()) + 1;
        for (std::size_t k = 0; k < corners.size(); ++k) el.w[1 + k] = corners[k];
        elements.push_back(el);
    }
    // A grid of n x n unit squares from (x0, y0), anticlockwise.
    void grid(int n, double x0 = 0.0, double y0 = 0.0) {
        const int first = static_cast<int>(nodes.size()) + 1;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) node(x0 + i, y0 + j);
        auto at = [&](int i, int j) { return first + j * (n + 1) + i; };
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) element({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    }
    void rectangle(double x0, double y0, double x1, double y1) {
        element({node(x0, y0), node(x1, y0), node(x1, y1), node(x0, y1)});
    }
    std::string problem() const {
        return tessaro::meshConformityProblem({nodes, elements, neighbours, firstElementOfRegion});
    }
};

// Three elements: two unit squares left of a 1 x 2 rectangle (element 3)
// whose left side has no node at (1, 1).
Mesh cracked() {
    Mesh m;
    const int n1 = m.node(0, 0), n2 = m.node(1, 0), n3 = m.node(1, 1), n4 = m.node(0, 1), n5 = m.node(1, 2),
              n6 = m.node(0, 2), n7 = m.node(2, 0), n8 = m.node(2, 2);
    m.element({n1, n2, n3, n4});
    m.element({n4, n3, n5, n6});
    m.element({n2, n7, n8, n5});
    return m;
}

TEST(MeshConformity, EachRuleFindsItsFaultAndAJoinedMeshPasses) {
    struct Case {
        const char* name;
        Mesh mesh;
        const char* problem;
    };
    std::vector<Case> cases;
    {
        Mesh m;
        m.grid(3);
        cases.push_back({"a joined grid", m, ""});
    }
    {
        Mesh m = cracked();
        m.firstElementOfRegion = {1, 3};
        cases.push_back({"a node on a side of another region", m,
                         "regions 1 and 2 do not join: a node lies on an element side of the other and is none of its "
                         "nodes, a crack in the mesh, at (1, 1)"});
    }
    {
        Mesh m = cracked();
        cases.push_back({"a node on a side in one region", m,
                         "region 1: its mesh do not join: a node lies on an element side of the other and is none of "
                         "its nodes, a crack in the mesh, at (1, 1)"});
    }
    // The rectangle's left side is coded as kept apart, or as either face
    // of an open slit, whose nodes stay its own.
    for (const auto& [code, name] :
         {std::pair{tessaro::side_code::kUnjoined, "a node on a side kept apart"},
          std::pair{tessaro::side_code::kInterfaceFirst, "a node on the first face of a slit"},
          std::pair{tessaro::side_code::kInterfaceSecond, "a node on the second face of a slit"}}) {
        Mesh m = cracked();
        m.neighbours.resize(3);
        for (ElementNeighbours& n : m.neighbours) n.n = {0, -2, -2, -2, -2};
        m.neighbours[2].n[4] = code;
        cases.push_back({name, m, ""});
    }
    {
        // A triangle over the square's lower half holds its first side in
        // the same direction.
        Mesh m;
        const int n1 = m.node(0, 0), n2 = m.node(1, 0), n3 = m.node(1, 1), n4 = m.node(0, 1);
        m.element({n1, n2, n3, n4});
        m.element({n1, n2, m.node(0.5, 0.5)});
        cases.push_back(
            {"a side held twice", m, "region 1: its mesh overlap: two elements hold the same side at (0, 0)"});
    }
    {
        Mesh m;
        m.rectangle(0, 0, 2, 2);
        m.rectangle(1, 1, 3, 3);
        m.firstElementOfRegion = {1, 2};
        cases.push_back({"two squares across each other", m, "regions 1 and 2 overlap: element sides cross at (2, 1)"});
    }
    {
        Mesh m;
        m.rectangle(0, 0, 4, 4);
        m.rectangle(1, 1, 2, 2);
        m.firstElementOfRegion = {1, 2};
        cases.push_back({"a square inside another", m, "regions 1 and 2 overlap at (1.5, 1.5)"});
    }
    {
        // A strip over 82 unit cells across an 80 x 80 grid: its sides run
        // through cells far from their ends.
        Mesh m;
        m.grid(80);
        m.rectangle(-1, 10.4, 81, 10.6);
        cases.push_back(
            {"a long strip across a fine grid", m, "region 1: its mesh overlap: element sides cross at (0, 10.4)"});
    }
    {
        // A square far larger than the grid's cells, round a grid that
        // touches none of its sides: its inside lies far from its sides.
        Mesh m;
        m.grid(80);
        m.rectangle(-30, -30, 110, 110);
        m.firstElementOfRegion = {1, 6401};
        cases.push_back({"a grid inside one large square", m, "regions 1 and 2 overlap at (0.5, 0.5)"});
    }
    {
        // The same square over part of the grid: its sides cross the grid.
        Mesh m;
        m.grid(80);
        m.rectangle(20.5, 20.5, 60.5, 60.5);
        m.firstElementOfRegion = {1, 6401};
        cases.push_back(
            {"a large square over part of a grid", m, "regions 1 and 2 overlap: element sides cross at (21, 20.5)"});
    }
    for (const Case& c : cases) EXPECT_EQ(c.mesh.problem(), c.problem) << c.name;
}

// A region side of one straight segment from (x1, y1) to (x2, y2) in `count`
// segments; `code` above 0 for a side shared with another region.
tessaro::RegionSide straightSide(int number, double x1, double y1, double x2, double y2, int count, int code) {
    tessaro::RegionSide side;
    side.sideNumber = number;
    side.segmentCount = 1;
    side.neighbourCode = code;
    tessaro::SideSegment seg;
    seg.number = 1, seg.sideNumber = number, seg.lim1 = 1, seg.lim2 = 1 + count;
    seg.x1 = x1, seg.y1 = y1, seg.x2 = x2, seg.y2 = y2;
    side.segments.push_back(seg);
    return side;
}

// Where the side discretisation places the nodes of the regions' straight
// sides: evenly along each segment, by its count.
std::vector<tessaro::PlacedSegment> evenlyPlaced(const std::deque<tessaro::RegionRecord>& regions) {
    std::vector<tessaro::PlacedSegment> placed;
    for (std::size_t r = 0; r < regions.size(); ++r)
        for (std::size_t k = 0; k < regions[r].sides.size(); ++k)
            for (const tessaro::SideSegment& seg : regions[r].sides[k].segments) {
                tessaro::PlacedSegment one{static_cast<int>(r) + 1, static_cast<int>(k), {}};
                const int n = seg.lim2 - seg.lim1;
                for (int j = 0; j <= n; ++j)
                    one.nodes.emplace_back(seg.x1 + (seg.x2 - seg.x1) * j / n, seg.y1 + (seg.y2 - seg.y1) * j / n);
                placed.push_back(one);
            }
    return placed;
}

// A 30 x 1 m strip (region 1: 4 segments of 7.5 m on its long sides, 4 of
// 0.25 m across) under a 30 x 2 m slab (region 2) that shares its top side,
// and a 10 m square apart (region 3) with 2 segments on two sides and 60 on
// the others, all meshed in quadrilaterals; one element of a region. A side
// of the element far shorter than its longest is refused unless the input
// forces it: mid-strip the segments near it force 7.5 (a 7.5 m segment over
// the 1 m width), so up to 22.5 passes; near the strip's end the 0.25 m
// segments beside 7.5 m ones force 30, so up to 90 passes; in the square
// the segments near the element force nothing, but a mesh grading from
// 0.167 m to 5 m holds elements of the mean size between them, so up to
// 3 x 30^0.5 = 16.4 passes. The remedy gives every side of the strip
// segments of at most twice its finest (30 m / 0.5 m = 60 along it), the
// slab's shared side the same count and the slab's other long side segments
// of at most twice that (30 m / 1 m = 30).
TEST(MeshConformity, CollapsedSideIsFoundUnlessTheInputForcesIt) {
    std::deque<tessaro::RegionRecord> regions(3);
    for (tessaro::RegionRecord& r : regions) r.scheme = tessaro::Scheme::FreeQuads;
    regions[0].sides = {straightSide(1, 0, 0, 30, 0, 4, -2), straightSide(2, 30, 0, 30, 1, 4, -2),
                        straightSide(3, 30, 1, 0, 1, 4, 2), straightSide(4, 0, 1, 0, 0, 4, -2)};
    regions[1].sides = {straightSide(1, 0, 1, 30, 1, 4, 2), straightSide(2, 30, 1, 30, 3, 2, -2),
                        straightSide(3, 30, 3, 0, 3, 4, -2), straightSide(4, 0, 3, 0, 1, 2, -2)};
    regions[2].sides = {straightSide(1, 40, 0, 50, 0, 2, -2), straightSide(2, 50, 0, 50, 10, 60, -2),
                        straightSide(3, 50, 10, 40, 10, 2, -2), straightSide(4, 40, 10, 40, 0, 60, -2)};
    const std::vector<tessaro::PlacedSegment> placed = evenlyPlaced(regions);
    struct Case {
        const char* name;
        int region;
        std::vector<std::pair<double, double>> corners;
        std::string problem;
    };
    const Case cases[] = {
        // Sides 2, 1, 0.01 and (1.99^2 + 1)^0.5 = 2.227 m long.
        {"a side 0.01 m long mid-strip",
         1,
         {{14, 0}, {16, 0}, {16, 1}, {15.99, 1}},
         "region 1: element 1 has a side 222.7 times shorter than its longest (0.01 m against 2.23 m) at (15.995, "
         "1), which the counts of the input's sides do not ask for; the region's sides have segments from 0.25 to "
         "7.5 m long: give side 1 60 segments and side 3 60 segments, and region 2 side 1 60 segments and side 3 30 "
         "segments"},
        {"a ratio of 20 mid-strip", 1, {{14, 0}, {16, 0}, {16, 0.1}, {14, 0.1}}, ""},
        {"a ratio of 50 beside the strip's end", 1, {{0, 0}, {2, 0}, {2, 0.04}, {0, 0.04}}, ""},
        {"a ratio of 15 inside the graded square", 3, {{44, 1}, {46, 1}, {46, 1.1333}, {44, 1.1333}}, ""},
        {"a ratio of 18 inside the graded square",
         3,
         {{44, 1}, {46, 1}, {46, 1.1111}, {44, 1.1111}},
         "region 3: element 1 has a side 18.0 times shorter than its longest (0.111 m against 2 m) at (46, 1.05555), "
         "which the counts of the input's sides do not ask for; the region's sides have segments from 0.167 to 5 m "
         "long: give side 1 30 segments and side 3 30 segments"},
    };
    for (const Case& c : cases) {
        Mesh m;
        std::vector<int> corners;
        for (const auto& [x, y] : c.corners) corners.push_back(m.node(x, y));
        m.element(corners);
        // Element 1 in region c.region, the others empty.
        m.firstElementOfRegion.assign(3, 2);
        for (int r = 0; r < c.region; ++r) m.firstElementOfRegion[static_cast<std::size_t>(r)] = 1;
        EXPECT_EQ(tessaro::collapsedSideProblem(m.nodes, m.elements, m.firstElementOfRegion, regions, placed, true),
                  c.problem)
            << c.name;
    }
}
// A 10 x 2 m slab whose top is an arc of 90 degrees (radius 7.07 m, centre
// (5, -3)) in 2 pieces of 5.41 m, over 1 m pieces elsewhere, and a 10 m
// square whose bottom side is graded (CPAR 0.3, WN 1: 20 pieces from
// 0.969 m down to 0.031 m) against 10 even pieces elsewhere. The check
// reads the pieces the nodes placed along the sides make, not the sides'
// chords divided evenly:
// - an element 2 x 0.1 m under the arc's middle: the pieces near it force
//   5.41 (the arc's pieces over the bottom's), three times that is 16.2
//   and the slab's grading allows 3 x 5.41^0.5 = 7.0; at 20 it is
//   refused, and the arc's count that gives pieces of at most 2 m is
//   ceil(2 x 5.41 / 2) = 6;
// - an element 0.5 x 0.03 m at the graded side's fine end: the pieces near
//   it run from 0.031 m to 0.5 m or more, so its ratio of 16.7 is forced;
//   read as 20 even pieces of 0.5 m the side would force nothing there.
TEST(MeshConformity, CollapsedSideIsJudgedByThePiecesPlacedOnArcsAndGradedSides) {
    std::deque<tessaro::RegionRecord> regions(2);
    for (tessaro::RegionRecord& r : regions) r.scheme = tessaro::Scheme::FreeQuads;
    regions[0].sides = {straightSide(1, 0, 0, 10, 0, 10, -2), straightSide(2, 10, 0, 10, 2, 2, -2),
                        straightSide(3, 10, 2, 0, 2, 2, -2), straightSide(4, 0, 2, 0, 0, 2, -2)};
    regions[1].sides = {straightSide(1, 20, 0, 30, 0, 20, -2), straightSide(2, 30, 0, 30, 10, 10, -2),
                        straightSide(3, 30, 10, 20, 10, 10, -2), straightSide(4, 20, 10, 20, 0, 10, -2)};
    const double pi = std::acos(-1.0), radius = 5.0 * std::sqrt(2.0);
    std::vector<tessaro::PlacedSegment> placed = evenlyPlaced(regions);
    placed[2].nodes.clear();
    for (const double degrees : {45.0, 90.0, 135.0})
        placed[2].nodes.emplace_back(5.0 + radius * std::cos(degrees * pi / 180.0),
                                     -3.0 + radius * std::sin(degrees * pi / 180.0));
    const std::vector<tessaro::PlacedSegment> even = evenlyPlaced(regions);
    std::vector<tessaro::PlacedSegment> graded = placed;
    graded[4].nodes.clear();
    for (int k = 0; k <= 20; ++k) {
        const double t = k / 20.0;
        graded[4].nodes.emplace_back(20.0 + 10.0 * (t + 0.3 * std::sin(pi * t)), 0.0);
    }
    const auto problem = [&](std::vector<std::pair<double, double>> corners, int region,
                             const std::vector<tessaro::PlacedSegment>& pieces) {
        Mesh m;
        std::vector<int> names;
        for (const auto& [x, y] : corners) names.push_back(m.node(x, y));
        m.element(names);
        m.firstElementOfRegion = region == 1 ? std::vector<int>{1, 2} : std::vector<int>{1, 1};
        return tessaro::collapsedSideProblem(m.nodes, m.elements, m.firstElementOfRegion, regions, pieces, true);
    };
    const std::vector<std::pair<double, double>> underArc = {{4, 3.6}, {6, 3.6}, {6, 3.7}, {4, 3.7}};
    EXPECT_EQ(problem(underArc, 1, placed),
              "region 1: element 1 has a side 20.0 times shorter than its longest (0.1 m against 2 m) at (6, 3.65), "
              "which the counts of the input's sides do not ask for; the region's sides have segments from 1 to "
              "5.41 m long: give side 3 6 segments");
    const std::vector<std::pair<double, double>> fineEnd = {{29.4, 0.02}, {29.9, 0.02}, {29.9, 0.05}, {29.4, 0.05}};
    EXPECT_EQ(problem(fineEnd, 2, graded), "");
    EXPECT_NE(problem(fineEnd, 2, even), "");
}

// A 10 m square whose bottom and top have 200 pieces of 0.05 m and whose
// other sides 10 of 1 m: a mapped grid of it is made of 0.05 x 1 m cells,
// a ratio of 20 in the middle, 5 m from any side. A mapped grid carries
// each side's pieces across the region, so the input forces that cell
// (up to three times its grading, 60); a free mesh of the same square is
// not held to the grid, and only the square root of its grading goes
// (3 x 20^0.5 = 13.4): the same cell there is refused.
TEST(MeshConformity, CollapsedSideOfAMappedGridIsForcedByItsOwnPieces) {
    std::deque<tessaro::RegionRecord> regions(1);
    regions[0].sides = {straightSide(1, 0, 0, 10, 0, 200, -2), straightSide(2, 10, 0, 10, 10, 10, -2),
                        straightSide(3, 10, 10, 0, 10, 200, -2), straightSide(4, 0, 10, 0, 0, 10, -2)};
    Mesh m;
    m.element({m.node(5, 4.5), m.node(5.05, 4.5), m.node(5.05, 5.5), m.node(5, 5.5)});
    m.firstElementOfRegion = {1};
    const std::vector<tessaro::PlacedSegment> placed = evenlyPlaced(regions);
    const auto problem = [&](tessaro::Scheme scheme) {
        regions[0].scheme = scheme;
        return tessaro::collapsedSideProblem(m.nodes, m.elements, m.firstElementOfRegion, regions, placed, true);
    };
    EXPECT_EQ(problem(tessaro::Scheme::MappedQuads), "");
    EXPECT_EQ(problem(tessaro::Scheme::FreeQuads),
              "region 1: element 1 has a side 20.0 times shorter than its longest (0.05 m against 1 m) at (5.025, "
              "4.5), which the counts of the input's sides do not ask for; the region's sides have segments from "
              "0.05 to 1 m long: give side 2 100 segments and side 4 100 segments");
}

}  // namespace
