// Joining regions into the global mesh and adding mid-side nodes, on meshes
// built directly in memory.
#include <algorithm>
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "Tessaro_DLL/mapped/Discretize.h"
#include "Tessaro_DLL/mapped/MappedMesh.h"
#include "Tessaro_DLL/mapped/Midside.h"
#include "Tessaro_DLL/model/Merge.h"

using namespace tessaro;

namespace {

// π, as 4 atan(1); the arc test turns its degree cases into radians with it.
const double kPi = 4 * std::atan(1.0);

// A rectangle meshed as a mapped region, with its own points in `points`
// (entity 1) and `lists`.
RegionRecord mappedRectangle(double x0, double y0, double w, double h, int ni, int nj, const int codes[4], int scheme,
                             int obj, std::vector<PointRecord>& points, ModelLists& lists,
                             std::vector<PointRecord>& generated) {
    // The geometry entity is made only for the first rectangle of a ModelLists, so every
    // rectangle's corner points name the same entity, index 1 and library code 11, the first two
    // words pushed below.
    if (lists.entities.empty()) {
        appendGeometryEntity(lists);
        lastGeometryEntity(lists)->index = 1;
        lastGeometryEntity(lists)->libCode = 11;
    }
    // Corner ids continue after the points already held: a second rectangle has base 4 and corners
    // 5 to 8.
    const int base = static_cast<int>(points.size());
    // Corners run anticlockwise from the lower left; the ends table below picks them by offset 1
    // to 4 from base.
    const double xy[4][2] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
    for (int k = 0; k < 4; ++k) points.push_back(PointRecord{11, 1, base + k + 1, xy[k][0], xy[k][1], 0});
    RegionRecord r;
    r.scheme = static_cast<Scheme>(scheme);
    // Scheme 51 takes element shape 0 and every other scheme 1; these tests use only 11 and 51.
    r.elementShape = scheme == 51 ? 0 : 1;
    r.objIndex = obj;
    r.elemGroup = 2;
    // imax and jmax count grid lines, one more than the cells: ni = 2 gives imax 3.
    r.imax = ni + 1;
    r.jmax = nj + 1;
    // Per side: the cells along it, then its start and end corner. Side 1 runs up the left edge
    // (corner 1 to 4) and side 2 up the right (2 to 3) over nj cells; sides 3 and 4 run rightward
    // along the bottom and top over ni cells. So for two squares side by side, the first's
    // codes[1] and the second's codes[0] are the ones that meet.
    const int ends[4][3] = {{nj, 1, 4}, {nj, 2, 3}, {ni, 1, 2}, {ni, 4, 3}};
    for (int s = 0; s < 4; ++s) {
        RegionSide side;
        side.sideNumber = s + 1;
        side.neighbourCode = codes[s];
        SideSegment seg;
        seg.lim1 = 1;
        // A side of n cells spans grid indices 1 to n + 1.
        seg.lim2 = ends[s][0] + 1;
        seg.wn = 1;
        seg.startEntity = seg.endEntity = 1;
        seg.startPoint = base + ends[s][1];
        seg.endPoint = base + ends[s][2];
        side.segments = {seg};
        r.sides.push_back(side);
        r.sideCodes.push_back(codes[s]);
    }
    MappedGrid grid(r.imax, r.jmax);
    std::ostringstream log;
    // All four sides are discretised into the grid before the grid is filled.
    for (int s = 0; s < 4; ++s) discretizeMappedSegment(r, s, 0, points, {}, generated, log, grid);
    std::string error;
    // This is EXPECT, not ASSERT: a failed fill is reported with its message, and the rectangle is
    // still built and returned.
    EXPECT_TRUE(fillMappedGrid(r, grid, error)) << error;
    // Scheme 11 emits quadrilaterals with four sides each; any other scheme emits triangles, with
    // three sides each, through an index of the generated points.
    if (scheme == 11) {
        emitMappedQuads(r, r.imax, r.jmax, r.elemGroup, obj, lists);
        collectBoundarySides(r, 4);
        adjustMappedQuads(r);
    } else {
        BoundaryPointIndex index(generated);
        emitMappedTriangles(r, r.imax, r.jmax, r.elemGroup, obj, index);
        collectBoundarySides(r, 3);
    }
    buildRegionBoundarySides(r);
    return r;
}

// Points, model lists and global mesh shared by the regions of one test.
struct Model {
    // generated is handed to the side discretisation and to the triangle index of every rectangle
    // of the model.
    std::vector<PointRecord> points, generated;
    ModelLists lists;
    GlobalMesh mesh;

    RegionRecord rectangle(double x0, double y0, double w, double h, int ni, int nj, const int codes[4], int scheme,
                           int obj) {
        return mappedRectangle(x0, y0, w, h, ni, nj, codes, scheme, obj, points, lists, generated);
    }
    // Each merge adds the region's nodes and elements to mesh, joining them against what earlier
    // merges left open; structure elements come from lists.
    void merge(RegionRecord& region) { mergeRegionIntoMesh(region, mesh, lists.structureElements); }
};

}  // namespace

TEST(Merge, JoinedSquaresShareNodesAndNameEachOther) {
    Model m;
    const int codes[4] = {-2, -1, -2, -2};
    const int codes2[4] = {-1, -2, -2, -2};
    // Only a's right side (codes[1]) and b's left side (codes2[0]) are -1; those are the two sides
    // that face each other at x = 1.
    RegionRecord a = m.rectangle(0, 0, 1, 1, 1, 1, codes, 11, 101);
    RegionRecord b = m.rectangle(1, 0, 1, 1, 1, 1, codes2, 11, 102);
    m.merge(a);
    // One quad alone leaves all four of its sides open.
    EXPECT_EQ(m.mesh.openSides.size(), 4u);
    m.merge(b);
    // Two unit cells side by side give 3 x 2 = 6 nodes, with the two on x = 1 shared.
    EXPECT_EQ(m.mesh.nodes.size(), 6u);
    ASSERT_EQ(m.mesh.elements.size(), 2u);
    EXPECT_EQ(m.mesh.neighbours[0].n[2], 2);  // right side of the first
    EXPECT_EQ(m.mesh.neighbours[1].n[4], 1);  // left side of the second
    // The joined side leaves the list: 4 + 4 - 2 = 6 open sides.
    EXPECT_EQ(m.mesh.openSides.size(), 6u);
    // Open sides are numbered from 0, so side 1 of element 1 is the right side that n[2] names.
    for (const BoundarySide& s : m.mesh.openSides) EXPECT_FALSE(s.element == 1 && s.side == 1);
    // Entity words of the second region are not shifted by the element count.
    EXPECT_EQ(m.mesh.neighbours[1].n[5], 1);
    EXPECT_EQ(m.mesh.neighbours[1].n[9], 11);
    EXPECT_EQ(m.mesh.neighbours[1].n[0], 2);
    // Mid-side words start empty.
    for (const MeshElement& el : m.mesh.elements)
        for (int k = 5; k <= 9; ++k) EXPECT_EQ(el.w[k], 0);
}

// Squares of a 5 x 5 plan, each of 2 x 2 elements, joined in a scrambled
// order: every side two squares share is joined once (both elements name
// each other and the corner nodes are one), and only the plan's outline
// stays open. Joins remove open sides from the middle of the list, which
// the look-up of open sides by place has to follow.
TEST(Merge, ManySquaresJoinAlongEverySharedSide) {
    Model m;
    const int n = 5;
    const int codes[4] = {-2, -2, -2, -2};
    std::vector<RegionRecord> squares;
    // Square k sits at column k % 5 and row k / 5, with every side coded -2.
    for (int k = 0; k < n * n; ++k) squares.push_back(m.rectangle(k % n, k / n, 1, 1, 2, 2, codes, 11, 101 + k));
    // 7 and 25 share no factor, so (7 step + 3) mod 25 visits each square exactly once: 3, 10, 17,
    // 24, 6, and so on.
    for (int step = 0; step < n * n; ++step) m.merge(squares[(7 * step + 3) % (n * n)]);
    // The squares form a 10 x 10 grid of cells: 11 x 11 = 121 nodes and 100 elements, when every
    // shared corner is merged once.
    EXPECT_EQ(m.mesh.nodes.size(), static_cast<std::size_t>((2 * n + 1) * (2 * n + 1)));
    ASSERT_EQ(m.mesh.elements.size(), static_cast<std::size_t>(4 * n * n));
    int outer = 0;
    for (std::size_t e = 0; e < m.mesh.neighbours.size(); ++e)
        for (int k = 1; k <= 4; ++k) {
            const int other = m.mesh.neighbours[e].n[k];
            if (other <= 0) {
                ++outer;
                continue;
            }
            const auto& back = m.mesh.neighbours[other - 1].n;
            EXPECT_NE(std::find(back.begin() + 1, back.begin() + 5, static_cast<int>(e) + 1), back.begin() + 5)
                << "element " << e + 1 << " side " << k;
        }
    // Only the outline stays open: 4 sides of 5 squares, with 2 elements per square side, gives
    // 40.
    EXPECT_EQ(outer, 8 * n);
    EXPECT_EQ(m.mesh.openSides.size(), static_cast<std::size_t>(8 * n));
}

TEST(Merge, TriangleRecordsKeepTheirFourthWordEmpty) {
    Model m;
    const int codes[4] = {-2, -2, -2, -2};
    // Scheme 51 turns each 2 x 2 grid into 8 triangles, 16 for the two rectangles; they share the
    // 3 nodes at x = 2, so 9 + 9 - 3 = 15 nodes.
    RegionRecord a = m.rectangle(0, 0, 2, 2, 2, 2, codes, 51, 101);
    RegionRecord b = m.rectangle(2, 0, 2, 2, 2, 2, codes, 51, 102);
    m.merge(a);
    m.merge(b);
    EXPECT_EQ(m.mesh.nodes.size(), 15u);
    ASSERT_EQ(m.mesh.neighbours.size(), 16u);
    // Triangles use words 1 to 3, so the fourth neighbour word and the fourth corner word stay 0.
    for (const ElementNeighbours& nb : m.mesh.neighbours) EXPECT_EQ(nb.n[4], 0);
    for (const MeshElement& el : m.mesh.elements) EXPECT_EQ(el.w[4], 0);
}

TEST(Merge, MinusThreeSideOnOneRegionOnlyStaysOpen) {
    Model m;
    const int left[4] = {-2, -3, -2, -2};
    const int right[4] = {-1, -2, -2, -2};
    // With ni 1 and nj 2, each region is two cells stacked, and the two regions meet along x = 1.
    RegionRecord a = m.rectangle(0, 0, 1, 1, 1, 2, left, 11, 101);
    RegionRecord b = m.rectangle(1, 0, 1, 1, 1, 2, right, 11, 102);
    m.merge(a);
    m.merge(b);
    // No node is shared, 6 + 6 = 12, because a's side there is -3 even though b's facing side is
    // -1.
    EXPECT_EQ(m.mesh.nodes.size(), 12u);
    ASSERT_EQ(m.mesh.neighbours.size(), 4u);
    // Each element keeps its own code on that side: -3 on a's right sides and -1 on b's left
    // sides.
    for (int e : {0, 1}) EXPECT_EQ(m.mesh.neighbours[e].n[2], -3);
    for (int e : {2, 3}) EXPECT_EQ(m.mesh.neighbours[e].n[4], -1);
}

TEST(Merge, StructureElementOfAnInterfaceRun) {
    Model m;
    const int codes[4] = {-8, -2, -2, -2};
    // A 1 x 3 column of three cells, whose left side (side 1) carries code -8.
    RegionRecord r = m.rectangle(0, 0, 1, 3, 1, 3, codes, 11, 101);
    appendStructureElement(m.lists);
    // The first record, value5 5, ends its segment at x = 2; the expected 9 shows the run takes
    // the second record.
    StructureElementRecord& other = *lastStructureElement(m.lists);
    other.value5 = 5;
    other.segments.resize(1);
    other.segments[0].x2 = 2;
    appendStructureElement(m.lists);
    StructureElementRecord& se = *lastStructureElement(m.lists);
    se.value5 = 9;
    se.segments.resize(1);
    se.segments[0].x1 = 0;
    se.segments[0].y1 = 3;  // listed from the far end
    // The run is matched to se, whose segment reaches (0, 3), the top of the left side, and the
    // call returns se's value5.
    EXPECT_EQ(structureElementOfInterfaceRun(r, 4, m.lists.structureElements), 9);

    m.merge(r);
    ASSERT_EQ(m.mesh.interfaceSides.size(), 3u);
    for (const BoundarySide& s : m.mesh.interfaceSides) {
        // All three elements of the column lie on the left side, so each gives one interface side,
        // numbered 3 from 0, with se's 9 as its code.
        EXPECT_EQ(s.side, 3);
        EXPECT_EQ(s.code, 9);
    }

    const int plain[4] = {-2, -2, -2, -2};
    RegionRecord none = m.rectangle(5, 0, 1, 1, 1, 1, plain, 11, 102);
    // When no side is coded as an interface, the look-up gives 0.
    EXPECT_EQ(structureElementOfInterfaceRun(none, 4, m.lists.structureElements), 0);
}

TEST(Merge, ElementsAtStructureElementVerticesAreCollected) {
    Model m;
    const int codes[4] = {-2, -2, -2, -2};
    RegionRecord a = m.rectangle(0, 0, 2, 2, 2, 2, codes, 11, 101);
    m.merge(a);
    // a holds elements 1 to 4, so b, set apart at x = 3, holds 5 to 8.
    RegionRecord b = m.rectangle(3, 0, 2, 2, 2, 2, codes, 11, 102);
    // The vertex is added before b is merged, and its elements are read after that merge.
    m.mesh.vertexList.push_back(MeshNode{1, 4, 0, 0});  // middle of the bottom side of b
    m.merge(b);
    std::vector<int> got = m.mesh.vertexElements;
    // Sorting and dropping repeats makes the check indifferent to order and to an element listed
    // twice.
    std::sort(got.begin(), got.end());
    got.erase(std::unique(got.begin(), got.end()), got.end());
    EXPECT_EQ(got, (std::vector<int>{5, 7}));
}

TEST(Midside, ArcMidpoint) {
    GeometryEntityRecord circle;
    circle.centreX = 1;
    circle.centreY = -1;
    circle.radiusX = circle.radiusY = 2;
    struct Case {
        double a1, a2, expected;  // degrees
    };
    // Each case gives two end angles and the angle of the expected midpoint. Ends across 0 (350,
    // 10) give 0 in either order, and ends 180 apart (-90, 90) also give 0.
    const Case cases[] = {{350, 10, 0}, {10, 350, 0}, {90, 180, 135}, {170, 190, 180}, {270, 0, 315}, {-90, 90, 0}};
    for (const Case& c : cases) {
        double x = 0, y = 0;
        const double t1 = c.a1 * kPi / 180, t2 = c.a2 * kPi / 180, t = c.expected * kPi / 180;
        // The ends are placed on the circle of centre (1, -1) and radius 2.
        arcMidpoint(circle, 1 + 2 * std::cos(t1), -1 + 2 * std::sin(t1), 1 + 2 * std::cos(t2), -1 + 2 * std::sin(t2), x,
                    y);
        EXPECT_NEAR(x, 1 + 2 * std::cos(t), 1e-12) << c.a1 << " " << c.a2;
        EXPECT_NEAR(y, -1 + 2 * std::sin(t), 1e-12) << c.a1 << " " << c.a2;
    }
    // Corners straight above and below the centre.
    double x = 0, y = 0;
    // (1, 1) lies straight above the centre (90 degrees) and (3, -1) to its right (0 degrees), so
    // the midpoint is at 45 degrees: (1 + 2 cos 45, -1 + 2 sin 45) = (1 + √2, -1 + √2).
    arcMidpoint(circle, 1, 1, 3, -1, x, y);
    EXPECT_NEAR(x, 1 + std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(y, -1 + std::sqrt(2.0), 1e-12);
    // An ellipse uses both radii.
    GeometryEntityRecord ellipse;
    ellipse.radiusX = 3;
    ellipse.radiusY = 1;
    // The test takes the ellipse's centre at the origin. (3, 0) and (0, 1) are its points at 0 and
    // 90 degrees, and the midpoint at 45 degrees of the parameter is (3 cos 45, sin 45).
    arcMidpoint(ellipse, 3, 0, 0, 1, x, y);
    EXPECT_NEAR(x, 3 * std::cos(kPi / 4), 1e-12);
    EXPECT_NEAR(y, std::sin(kPi / 4), 1e-12);
}

TEST(Midside, QuadMeshOfFourGainsTwelveSharedNodes) {
    Model m;
    const int codes[4] = {-2, -2, -2, -2};
    RegionRecord r = m.rectangle(0, 0, 2, 2, 2, 2, codes, 11, 101);
    m.merge(r);
    int count = static_cast<int>(m.mesh.nodes.size());
    // A 2 x 2 quad mesh has 9 nodes and 12 distinct sides, so count goes from 9 to 21 and the
    // mid-side nodes take ids 10 to 21.
    addQuadMidsideNodes(m.mesh.nodes, m.mesh.elements, m.mesh.neighbours, count, 4, m.lists.entities);
    EXPECT_EQ(count, 21);
    ASSERT_EQ(m.mesh.nodes.size(), 21u);
    for (int k = 0; k < 21; ++k) EXPECT_EQ(m.mesh.nodes[k].id, k + 1);
    // Numbered in element order: the first element takes 10 to 13, and its
    // shared sides hand 11 and 12 to the elements across.
    EXPECT_EQ(std::vector<int>(m.mesh.elements[0].w.begin() + 5, m.mesh.elements[0].w.begin() + 9),
              (std::vector<int>{10, 11, 12, 13}));
    // Element 2's side 1 is element 1's side 3 and gets 12; element 3's side 4 is element 1's side
    // 2 and gets 11.
    EXPECT_EQ(m.mesh.elements[1].w[5], 12);
    EXPECT_EQ(m.mesh.elements[2].w[8], 11);
    // The last element makes three new nodes, 19 to 21, and takes 14 for the side it shares.
    EXPECT_EQ(std::vector<int>(m.mesh.elements[3].w.begin() + 5, m.mesh.elements[3].w.begin() + 9),
              (std::vector<int>{19, 20, 21, 14}));
}

TEST(Midside, InterfaceNeighboursShareOneNodeAndBecomeMinusSix) {
    // Two unit squares whose nodes at x = 1 are kept separate: 2 and 5, and 3 and 8, have the same
    // coordinates.
    std::vector<FemNode> nodes = {{1, 0, 0}, {2, 1, 0}, {3, 1, 1}, {4, 0, 1},
                                  {5, 1, 0}, {6, 2, 0}, {7, 2, 1}, {8, 1, 1}};
    std::vector<MeshElement> elements(2);
    elements[0].w = {1, 1, 2, 3, 4, 0, 0, 0, 0, 0, 2, 101};
    elements[1].w = {2, 5, 6, 7, 8, 0, 0, 0, 0, 0, 2, 101};
    std::vector<ElementNeighbours> neighbours(2);
    // Element 1's side 2 and element 2's side 4 face each other across x = 1; all their other
    // sides are -2.
    neighbours[0].n = {1, -2, 2 + 2, -2, -2};
    neighbours[1].n = {2, -2, -2, -2, 2 + 1};
    int count = 8;
    addQuadMidsideNodes(nodes, elements, neighbours, count, 2, {});
    // Eight sides, with the facing pair given one node: 8 + 7 = 15.
    EXPECT_EQ(count, 15);
    EXPECT_EQ(elements[0].w[6], elements[1].w[8]);
    // Once the node is shared, both facing words become -6, and findNeighbourEdgeSlot on element 2
    // gives -1.
    EXPECT_EQ(neighbours[0].n[2], -6);
    EXPECT_EQ(neighbours[1].n[4], -6);
    EXPECT_EQ(findNeighbourEdgeSlot(true, neighbours, elements[1], 1), -1);
}

TEST(Midside, TrianglesShareTheNodeOfTheirCommonEdge) {
    std::vector<FemNode> nodes = {{1, 0, 0}, {2, 1, 0}, {3, 1, 1}, {4, 0, 1}};
    std::vector<MeshElement> elements(2);
    elements[0].w = {1, 1, 2, 3, 0, 0, 0, 0, 0, 0, 2, 101};
    elements[1].w = {2, 1, 3, 4, 0, 0, 0, 0, 0, 0, 2, 101};
    std::vector<ElementNeighbours> neighbours(2);
    neighbours[0].n = {1, -2, -2, 2, 0};
    neighbours[1].n = {2, 1, -2, -2, 0};
    int count = 4;
    addTriangleMidsideNodes(nodes, elements, neighbours, count, 2, {});
    // Five distinct edges give 4 + 5 = 9; element 1 takes 5 to 7, and element 2 reuses 7 and adds
    // 8 and 9.
    EXPECT_EQ(count, 9);
    // Triangle mid-side words are 4 to 6, so w[6] is element 1's third side and element 2's w[4]
    // its first; both join corners 1 and 3, and their node sits at (0.5, 0.5).
    EXPECT_EQ(elements[0].w[6], 7);
    EXPECT_EQ(elements[1].w[4], 7);
    EXPECT_DOUBLE_EQ(nodes[6].x, 0.5);
    EXPECT_DOUBLE_EQ(nodes[6].y, 0.5);
    EXPECT_EQ(findEdgeSlot(3, 1, elements[0]), -1);
}

TEST(Merge, TriangleBoundarySidesTakeTheCodeOfTheirSegment) {
    RegionRecord r;
    r.elements.resize(2);
    r.elements[0].w[0] = 1;
    r.elements[1].w[0] = 2;
    r.neighbours.resize(2);
    // Element 1 is open on words 1 and 3, element 2 on words 1 and 2; open sides are numbered from
    // 0, side k running from corner k + 1 to the next.
    r.neighbours[0].n = {1, -1, 2, -1, 0};
    r.neighbours[1].n = {2, -1, -1, 1, 0};
    r.triangles.resize(2);
    r.triangles[0].corners = {1, 2, 3};
    r.triangles[1].corners = {1, 3, 4};
    // Each segment gives an id, two point ids and a code; two of the segments join points 3 and 4.
    const std::vector<BoundarySegment> segments = {{1, 1, 2, -3}, {2, 2, 3, -2}, {3, 3, 4, -6}, {4, 3, 4, -2}};
    collectTriangleBoundarySides(r, segments);
    ASSERT_EQ(r.boundarySides.size(), 4u);
    // Side 0 of element 1 (points 1 and 2) takes -3, and sides with no segment on their points
    // keep -1. Element 2's side 1 (points 3 and 4) expects -6, the first of the two segments
    // listed there.
    const int expected[4][3] = {{1, 0, -3}, {1, 2, -1}, {2, 0, -1}, {2, 1, -6}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r.boundarySides[k].element, expected[k][0]);
        EXPECT_EQ(r.boundarySides[k].side, expected[k][1]);
        EXPECT_EQ(r.boundarySides[k].code, expected[k][2]);
    }
}
