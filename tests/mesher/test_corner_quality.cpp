// Corner quality of finished free meshes and the numbering of refined
// triangulations by place: the lift of the poorest corners and the
// reconnection of poor elements on small hand-made patches, and the
// renumbering checked against the triangulation it came from.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TopologyFixture.h"
#include "Tessaro_DLL/free/NodeOrder.h"
#include "Tessaro_DLL/quad/Reconnect.h"
#include "Tessaro_DLL/quad/Smoothing.h"

using namespace meshtest;
using namespace tessaro;

namespace {

const double kPi = std::acos(-1.0);

// Final elements and adjacency of a fixture whose nodes listed in `free`
// may move (the others are fixed).
struct FinalPatch {
    std::vector<MeshNode> nodes;
    std::vector<MeshElement> elements;
    std::vector<NodeAdjacency> adjacency;
};

FinalPatch finalPatch(const TopologyFixture& fixture, const std::set<int>& free) {
    FinalPatch p;
    const int count = static_cast<int>(fixture.nodes.size());
    for (int k = 0; k < count; ++k)
        p.nodes.push_back(MeshNode{k + 1, fixture.nodes[k].first, fixture.nodes[k].second, 0.0});
    p.adjacency.resize(count);
    for (int k = 0; k < count; ++k) p.adjacency[k].name = free.count(k + 1) ? k + 1 : -(k + 1);
    for (std::size_t e = 0; e < fixture.elements.size(); ++e) {
        const std::vector<int>& c = fixture.elements[e];
        MeshElement m;
        m.w[0] = static_cast<int>(e) + 1;
        for (std::size_t k = 0; k < c.size(); ++k) m.w[1 + k] = c[k];
        p.elements.push_back(m);
        for (int node : c) {
            NodeAdjacency& a = p.adjacency[node - 1];
            a.elements[a.elementCount++] = m.w[0];
            for (int other : c)
                if (other != node && std::find(a.neighbours.begin(), a.neighbours.begin() + a.neighbourCount, other) ==
                                         a.neighbours.begin() + a.neighbourCount)
                    a.neighbours[a.neighbourCount++] = other;
        }
    }
    return p;
}

// Largest corner (degrees) and smallest corner sine of the patch.
std::pair<double, double> cornerExtremes(const FinalPatch& p) {
    double largest = 0.0, smallestSine = 1.0;
    for (const MeshElement& el : p.elements) {
        const int count = el.w[4] == 0 ? 3 : 4;
        for (int k = 0; k < count; ++k) {
            const MeshNode& a = p.nodes[el.w[1 + (k + count - 1) % count] - 1];
            const MeshNode& c = p.nodes[el.w[1 + k] - 1];
            const MeshNode& b = p.nodes[el.w[1 + (k + 1) % count] - 1];
            const double ux = b.x - c.x, uy = b.y - c.y, vx = a.x - c.x, vy = a.y - c.y;
            double angle = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy) * 180.0 / kPi;
            if (angle < 0.0) angle += 360.0;
            largest = std::max(largest, angle);
            smallestSine = std::min(smallestSine, std::sin(angle * kPi / 180.0));
        }
    }
    return {largest, smallestSine};
}

// A finished quadrilateral region over the fixture: the nodes in `free`
// may move, every other node is fixed; a side on the boundary carries code
// -2 and entity record (number 7, library code 11) in its element's
// neighbour words and in the boundary and coded side lists.
RegionRecord finishedRegion(const TopologyFixture& fixture, const std::set<int>& free) {
    const FinalPatch p = finalPatch(fixture, free);
    RegionRecord region;
    region.nodes = p.nodes;
    region.elements = p.elements;
    region.adjacency = p.adjacency;
    std::map<std::pair<int, int>, std::pair<int, int>> sides;  // (from, to) -> (element, side)
    for (const MeshElement& el : p.elements)
        for (int k = 0; k < 4; ++k) sides[{el.w[1 + k], el.w[1 + (k + 1) % 4]}] = {el.w[0], k};
    for (const MeshElement& el : p.elements) {
        ElementNeighbours nb;
        nb.n[0] = el.w[0];
        for (int k = 0; k < 4; ++k) {
            const auto twin = sides.find({el.w[1 + (k + 1) % 4], el.w[1 + k]});
            if (twin != sides.end()) {
                nb.n[1 + k] = twin->second.first;
                continue;
            }
            nb.n[1 + k] = -2;
            nb.n[5 + k] = 7;
            nb.n[9 + k] = 11;
            region.boundarySides.push_back(BoundarySide{el.w[0], k, -2});
            region.codedSides.push_back(BoundarySide{el.w[0], k, -2});
        }
        region.neighbours.push_back(nb);
    }
    return region;
}

// Empty when the region's lists agree with its elements: nodes numbered
// in order and each a corner of some element; every element side either
// faces a side of another element (the two naming each other) or carries
// the boundary code and entity record; every boundary and coded side entry
// names such a side; every node lists exactly its elements and their other
// corners. Otherwise the first fault, in words.
std::string finishedRegionFaults(const RegionRecord& region) {
    const int nodes = static_cast<int>(region.nodes.size());
    std::vector<std::set<int>> elementsAt(nodes + 1), neighboursAt(nodes + 1);
    for (std::size_t e = 0; e < region.elements.size(); ++e) {
        const MeshElement& el = region.elements[e];
        if (el.w[0] != static_cast<int>(e) + 1) return "element " + std::to_string(e + 1) + " misnamed";
        for (int k = 1; k <= 4; ++k) {
            if (el.w[k] < 1 || el.w[k] > nodes) return "element " + std::to_string(e + 1) + " names no node";
            elementsAt[el.w[k]].insert(el.w[0]);
            for (int m = 1; m <= 4; ++m)
                if (m != k) neighboursAt[el.w[k]].insert(el.w[m]);
        }
        const ElementNeighbours& nb = region.neighbours[e];
        for (int k = 0; k < 4; ++k) {
            const int p = el.w[1 + k], q = el.w[1 + (k + 1) % 4];
            if (nb.n[1 + k] > 0) {
                const MeshElement& other = region.elements[nb.n[1 + k] - 1];
                bool faces = false;
                for (int m = 0; m < 4; ++m)
                    faces = faces || (other.w[1 + m] == q && other.w[1 + (m + 1) % 4] == p &&
                                      region.neighbours[nb.n[1 + k] - 1].n[1 + m] == el.w[0]);
                if (!faces) return "element " + std::to_string(e + 1) + " side " + std::to_string(k) + " one-sided";
            } else if (nb.n[1 + k] != -2 || nb.n[5 + k] != 7 || nb.n[9 + k] != 11) {
                return "element " + std::to_string(e + 1) + " side " + std::to_string(k) + " lost its code";
            }
        }
    }
    for (const auto* list : {&region.boundarySides, &region.codedSides})
        for (const BoundarySide& s : *list)
            if (region.neighbours[s.element - 1].n[1 + s.side] != s.code) return "a side list entry off the boundary";
    for (int n = 1; n <= nodes; ++n) {
        if (region.nodes[n - 1].name != n) return "node " + std::to_string(n) + " misnamed";
        if (elementsAt[n].empty()) return "node " + std::to_string(n) + " unused";
        const NodeAdjacency& a = region.adjacency[n - 1];
        if (std::abs(a.name) != n) return "adjacency of node " + std::to_string(n) + " misnamed";
        const std::set<int> listed(a.elements.begin(), a.elements.begin() + a.elementCount);
        const std::set<int> near(a.neighbours.begin(), a.neighbours.begin() + a.neighbourCount);
        if (listed != elementsAt[n] || near != neighboursAt[n])
            return "adjacency of node " + std::to_string(n) + " differs from the elements";
    }
    return std::string();
}

// The region over the fixture after the reconnection, which must find
// the patch with a straight corner and leave `nodes` nodes and `elements`
// elements with their lists true; the first six nodes are fixed and keep
// their places and their fixing.
RegionRecord reconnectedPatch(const TopologyFixture& f, const std::set<int>& free, std::size_t nodes,
                              std::size_t elements) {
    RegionRecord region = finishedRegion(f, free);
    EXPECT_GT(cornerExtremes(finalPatch(f, free)).first, 179.0);
    EXPECT_GT(reconnectPoorElements(region), 0);
    EXPECT_EQ(finishedRegionFaults(region), "");
    EXPECT_EQ(region.nodes.size(), nodes);
    EXPECT_EQ(region.elements.size(), elements);
    for (int n = 1; n <= 6 && n <= static_cast<int>(region.nodes.size()); ++n) {
        EXPECT_EQ(region.nodes[n - 1].x, f.nodes[n - 1].first);
        EXPECT_EQ(region.nodes[n - 1].y, f.nodes[n - 1].second);
        EXPECT_EQ(region.adjacency[n - 1].name, -n);
    }
    EXPECT_EQ(region.boundarySides.size(), 6u);
    return region;
}

// The region's nodes and triangles taken as the work lists of a
// triangulation (after the four frame nodes refinement keeps first), and
// stored back into the region by place.
void storeByPlace(RegionRecord& region, int fixedNodes) {
    Triangulation tri;
    tri.nodes.assign(4, MeshNode{});
    tri.nodes.insert(tri.nodes.end(), region.nodes.begin(), region.nodes.end());
    tri.triangles = region.triangles;
    for (const ElementNeighbours& nb : region.neighbours) {
        TriangleLinks links;
        std::copy(nb.n.begin(), nb.n.begin() + 4, links.n.begin());
        tri.neighbours.push_back(links);
    }
    RegionRecord placed;
    storeTriangulationByPlace(placed, tri, std::vector<int>(tri.triangles.size(), 0), fixedNodes);
    region.nodes = std::move(placed.nodes);
    region.triangles = std::move(placed.triangles);
    region.neighbours = std::move(placed.neighbours);
}

}  // namespace

// Two 2 x 2 squares with a node in the middle of each upright side, whose
// elements leave a straight corner there (180 degrees) that no move of a
// free node can open: (a) three elements round a free node in the middle,
// (b) two elements on either side of the diagonal from a region corner.
// The reconnection cuts each square into its two 2 x 1 rectangles (every
// corner square), drops the free node of (a) and renumbers the rest, and
// keeps the boundary codes on their sides and the node adjacency true; the
// fixed nodes keep their places and their fixing.
TEST(CornerQuality, ReconnectionCutsAnewWhatSmoothingCannotOpen) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> elements;
        std::set<int> free;
    };
    // 1 (0,0), 2 (2,0), 3 (2,1), 4 (2,2), 5 (0,2), 6 (0,1), 7 (1,1)
    const std::vector<std::pair<double, double>> points = {{0, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 2}, {0, 1}, {1, 1}};
    const Case cases[] = {
        {"three elements round a free node", {{7, 1, 2, 3}, {7, 3, 4, 5}, {7, 5, 6, 1}}, {7}},
        {"the diagonal from a region corner", {{1, 2, 3, 4}, {4, 5, 6, 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TopologyFixture f;
        f.nodes = points;
        if (c.free.empty()) f.nodes.pop_back();
        f.elements = c.elements;
        const RegionRecord region = reconnectedPatch(f, c.free, 6, 2);
        const auto [largest, smallestSine] =
            cornerExtremes(FinalPatch{region.nodes, region.elements, region.adjacency});
        EXPECT_NEAR(largest, 90.0, 1e-9);
        EXPECT_NEAR(smallestSine, 1.0, 1e-12);
    }
}

// A triangle with a node in the middle of each side, held as two elements
// with a straight corner each: no cut of its six corners alone has room
// for a good element, so the reconnection cuts it round a new free node
// into the three elements of the regular split (corners of 60 degrees at
// the triangle's corners, 90 at the middles, 120 at the new node in the
// centre), and keeps the boundary codes and the adjacency true.
TEST(CornerQuality, ReconnectionAddsANodeWhereTheCornersAloneLeaveNoGoodCut) {
    const double r3 = std::sqrt(3.0);
    // 1 A (0,0), 2 D, 3 B (2,0), 4 E, 5 C (1, sqrt 3), 6 F
    const std::vector<std::pair<double, double>> points = {{0, 0},        {1, 0},  {2, 0},
                                                           {1.5, r3 / 2}, {1, r3}, {0.5, r3 / 2}};
    TopologyFixture f;
    f.nodes = points;
    f.elements = {{1, 2, 3, 4}, {1, 4, 5, 6}};
    const RegionRecord region = reconnectedPatch(f, {}, 7, 3);
    ASSERT_EQ(region.nodes.size(), 7u);
    EXPECT_EQ(region.adjacency[6].name, 7);
    EXPECT_EQ(region.adjacency[6].elementCount, 3);
    EXPECT_NEAR(region.nodes[6].x, 1.0, 0.02);
    EXPECT_NEAR(region.nodes[6].y, r3 / 3, 0.02);
    const auto [largest, smallestSine] = cornerExtremes(FinalPatch{region.nodes, region.elements, region.adjacency});
    EXPECT_LT(largest, 122.0);
    EXPECT_GT(smallestSine, std::sin(58.0 * kPi / 180.0));
}

// The worst element score (see elementLimitScore) of a patch.
double worstLimitScore(const FinalPatch& p) {
    double worst = 1e30;
    for (const MeshElement& el : p.elements) {
        const MeshNode* c[4] = {&p.nodes[el.w[1] - 1], &p.nodes[el.w[2] - 1], &p.nodes[el.w[3] - 1],
                                &p.nodes[el.w[4] - 1]};
        worst = std::min(worst, elementLimitScore(c, 4));
    }
    return worst;
}

// A 3 x 3 grid of unit squares whose free inner nodes are pushed near the
// diagonals of their corner squares (corners of about 170 degrees): the
// last move of the nodes brings every element within the limits. With a
// fixed side node moved so that the region's corner at node 1 is 162
// degrees, the element there cannot be helped: it is left as it is and
// every other element is brought within the limits. The fixed nodes stay
// where they are.
TEST(CornerQuality, WorstElementsAreRaisedAndNeverLowered) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::pair<double, double>>> moved;  // node, place
        int held;  // a node whose elements no free node can bring within the limits, or 0
    };
    const Case cases[] = {
        {"an inner node near the diagonal of its corner square", {{6, {0.55, 0.55}}}, 0},
        {"two inner nodes near the diagonals of their corner squares", {{6, {0.55, 0.55}}, {7, {2.42, 0.47}}}, 0},
        {"a region corner of 162 degrees", {{5, {-0.95, 0.3}}, {7, {2.42, 0.47}}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FinalPatch p = finalPatch(gridFixture(3, 3, false), {6, 7, 10, 11});
        for (const auto& [node, place] : c.moved) {
            p.nodes[node - 1].x = place.first;
            p.nodes[node - 1].y = place.second;
        }
        const std::vector<MeshNode> before = p.nodes;
        const double worstBefore = worstLimitScore(p);
        ASSERT_LT(worstBefore, 1.0);
        raiseWorstElements(p.nodes, p.elements, p.adjacency);
        EXPECT_GE(worstLimitScore(p), worstBefore);
        FinalPatch rest = p;
        rest.elements.clear();
        for (const MeshElement& el : p.elements)
            if (std::find(el.w.begin() + 1, el.w.begin() + 5, c.held) == el.w.begin() + 5) rest.elements.push_back(el);
        const auto [largest, smallestSine] = cornerExtremes(rest);
        EXPECT_LT(largest, 160.0);
        EXPECT_GE(smallestSine, 0.2);
        for (int n = 1; n <= 16; ++n)
            if (p.adjacency[n - 1].name < 0) {
                EXPECT_EQ(p.nodes[n - 1].x, before[n - 1].x);
                EXPECT_EQ(p.nodes[n - 1].y, before[n - 1].y);
            }
    }
}

// A patch within the limits is left as it is.
TEST(CornerQuality, ReconnectionLeavesAGoodPatchAlone) {
    RegionRecord region = finishedRegion(gridFixture(2, 2, false), {5});
    const RegionRecord before = region;
    EXPECT_EQ(reconnectPoorElements(region), 0);
    ASSERT_EQ(region.elements.size(), before.elements.size());
    for (std::size_t e = 0; e < region.elements.size(); ++e) EXPECT_EQ(region.elements[e].w, before.elements[e].w);
}

// The centre of a 2 x 2 grid of unit squares pushed off within the limits
// (largest corner 131 degrees): the one position where every corner is
// square is the centre of the grid, and the lift brings the node there.
// The same with the patch cut into triangles (corners of 45 and 90 degrees
// at the centre): a node pulled close to one side leaves a corner below 30
// degrees, which the lift raises above 30 degrees (the regular patch has
// 45).
TEST(CornerQuality, PoorestCornersAreLiftedToTheRegularPatch) {
    struct Case {
        bool triangles;
        double x, y;
        double smallestSine;  // of the regular patch
    };
    for (const Case c : {Case{false, 1.35, 1.2, 1.0}, Case{true, 1.1, 1.75, std::sin(kPi / 4)}}) {
        SCOPED_TRACE(c.triangles ? "triangles" : "quadrilaterals");
        FinalPatch p = finalPatch(gridFixture(2, 2, c.triangles), {5});
        p.nodes[4].x = c.x;
        p.nodes[4].y = c.y;
        const auto [largestBefore, sineBefore] = cornerExtremes(p);
        ASSERT_LT(largestBefore, 160.0);
        ASSERT_LT(sineBefore, c.triangles ? 0.5 : 0.8);
        raisePoorestCorners(p.nodes, p.elements, p.adjacency);
        const auto [largest, smallestSine] = cornerExtremes(p);
        if (c.triangles) {
            // Lifted past 30 degrees, the triangles' mark, short of the
            // regular patch's 45.
            EXPECT_GE(smallestSine, 0.5);
            EXPECT_LE(smallestSine, c.smallestSine + 1e-9);
        } else {
            EXPECT_NEAR(smallestSine, c.smallestSine, 0.01);
            EXPECT_NEAR(p.nodes[4].x, 1.0, 0.02);
            EXPECT_NEAR(p.nodes[4].y, 1.0, 0.02);
        }
        EXPECT_LT(largest, 160.0);
        for (int k = 0; k < 9; ++k) {
            if (k == 4) continue;
            EXPECT_EQ(p.nodes[k].x, static_cast<double>(k % 3));
            EXPECT_EQ(p.nodes[k].y, static_cast<double>(k / 3));
        }
    }
}

// A corner the node cannot change (the region's own 8 degree corner at the
// tip of a wedge) does not keep the node from lifting the corners it does
// change: a node pressed towards one side of the wedge, leaving corners of
// 34 and 146 degrees, moves until no other corner is sharper than 30 or
// blunter than 150 degrees, while the tip stays the sharpest corner.
TEST(CornerQuality, AFixedSharpCornerDoesNotHoldTheLiftBack) {
    const double tip = 8.0 * kPi / 180.0;
    TopologyFixture f;
    f.nodes = {{0, 0}, {4, 0},      {4 * std::cos(tip), 4 * std::sin(tip)},
               {2, 0}, {2.15, 0.1}, {2 * std::cos(tip), 2 * std::sin(tip)}};
    f.elements = {{1, 4, 5, 6}, {4, 2, 3, 5}};
    FinalPatch p = finalPatch(f, {5});
    // Smallest sine and largest angle of the corners other than the tip.
    auto others = [&]() {
        double sine = 1.0, largest = 0.0;
        for (const MeshElement& el : p.elements)
            for (int k = 0; k < 4; ++k) {
                if (el.w[1 + k] == 1) continue;
                const MeshNode& a = p.nodes[el.w[1 + (k + 3) % 4] - 1];
                const MeshNode& c = p.nodes[el.w[1 + k] - 1];
                const MeshNode& b = p.nodes[el.w[1 + (k + 1) % 4] - 1];
                const double ux = b.x - c.x, uy = b.y - c.y, vx = a.x - c.x, vy = a.y - c.y;
                double angle = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy) * 180.0 / kPi;
                if (angle < 0.0) angle += 360.0;
                largest = std::max(largest, angle);
                sine = std::min(sine, std::sin(angle * kPi / 180.0));
            }
        return std::make_pair(sine, largest);
    };
    ASSERT_NEAR(cornerExtremes(p).second, std::sin(tip), 1e-9);
    const auto [sineBefore, largestBefore] = others();
    ASSERT_LT(sineBefore, 0.6);
    ASSERT_GT(largestBefore, 145.0);
    raisePoorestCorners(p.nodes, p.elements, p.adjacency);
    EXPECT_NEAR(cornerExtremes(p).second, std::sin(tip), 1e-9);
    const auto [sine, largest] = others();
    EXPECT_GT(sine, 0.7);
    EXPECT_LT(largest, 135.0);
}

// A triangulated grid whose free nodes and triangles were shuffled: stored
// by place, the fixed nodes keep their numbers, every triangle has the
// corners (as points) and neighbours (found anew from shared sides) it
// had, and consecutive free nodes lie near each other.
TEST(NodeOrder, TriangulationStoredByPlaceKeepsItsTriangles) {
    const int n = 24;
    const TopologyFixture grid = gridFixture(n, n, true);
    const int nodeCount = static_cast<int>(grid.nodes.size());
    // Boundary nodes first, as a free region numbers them.
    std::vector<int> order;
    auto onBoundary = [&](int k) {
        const auto [x, y] = grid.nodes[k];
        return x == 0 || y == 0 || x == n || y == n;
    };
    for (int k = 0; k < nodeCount; ++k)
        if (onBoundary(k)) order.push_back(k);
    const int fixed = static_cast<int>(order.size());
    std::vector<int> interior;
    for (int k = 0; k < nodeCount; ++k)
        if (!onBoundary(k)) interior.push_back(k);
    std::mt19937 rng(11);
    std::shuffle(interior.begin(), interior.end(), rng);
    order.insert(order.end(), interior.begin(), interior.end());
    std::vector<int> numberOf(nodeCount);
    RegionRecord region;
    for (int k = 0; k < nodeCount; ++k) {
        numberOf[order[k]] = k + 1;
        region.nodes.push_back(MeshNode{k + 1, grid.nodes[order[k]].first, grid.nodes[order[k]].second, 0.0});
    }
    std::vector<std::vector<int>> triangles = grid.elements;
    std::shuffle(triangles.begin(), triangles.end(), rng);
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        DelaunayTriangle d;
        d.name = static_cast<int>(t) + 1;
        for (int k = 0; k < 3; ++k) d.corners[k] = numberOf[triangles[t][k] - 1];
        region.triangles.push_back(d);
    }
    // Neighbour entries: the triangle across each side, -1 on the boundary.
    auto link = [](RegionRecord& r) {
        std::map<std::pair<int, int>, int> side;
        for (const DelaunayTriangle& d : r.triangles)
            for (int k = 0; k < 3; ++k) side[{d.corners[k], d.corners[(k + 1) % 3]}] = d.name;
        std::vector<ElementNeighbours> result;
        for (const DelaunayTriangle& d : r.triangles) {
            ElementNeighbours nb;
            nb.n[0] = d.name;
            for (int k = 0; k < 3; ++k) {
                const auto it = side.find({d.corners[(k + 1) % 3], d.corners[k]});
                nb.n[1 + k] = it == side.end() ? -1 : it->second;
            }
            result.push_back(nb);
        }
        return result;
    };
    region.neighbours = link(region);
    auto walk = [&](const RegionRecord& r) {
        double length = 0.0;
        for (int k = fixed + 1; k < nodeCount; ++k)
            length += std::hypot(r.nodes[k].x - r.nodes[k - 1].x, r.nodes[k].y - r.nodes[k - 1].y);
        return length;
    };
    const RegionRecord before = region;

    storeByPlace(region, fixed);

    ASSERT_EQ(region.nodes.size(), before.nodes.size());
    ASSERT_EQ(region.triangles.size(), before.triangles.size());
    for (int k = 0; k < fixed; ++k) {
        EXPECT_EQ(region.nodes[k].x, before.nodes[k].x);
        EXPECT_EQ(region.nodes[k].y, before.nodes[k].y);
    }
    for (std::size_t k = 0; k < region.nodes.size(); ++k) EXPECT_EQ(region.nodes[k].name, static_cast<int>(k) + 1);
    for (std::size_t t = 0; t < region.triangles.size(); ++t)
        EXPECT_EQ(region.triangles[t].name, static_cast<int>(t) + 1);
    EXPECT_EQ(trianglePlaces(region), trianglePlaces(before));
    const std::vector<ElementNeighbours> expected = link(region);
    for (std::size_t t = 0; t < region.triangles.size(); ++t)
        for (int j = 0; j <= 3; ++j) EXPECT_EQ(region.neighbours[t].n[j], expected[t].n[j]) << "triangle " << t + 1;
    // Along the curve consecutive free nodes are mostly grid neighbours: the
    // walk is about one unit a step, against about n / 2 for the shuffle.
    const int steps = nodeCount - fixed - 1;
    EXPECT_LT(walk(region), 1.5 * steps);
    EXPECT_GT(walk(before), 5.0 * steps);
}
