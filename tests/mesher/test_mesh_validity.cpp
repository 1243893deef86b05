// Every mesh the run returns as success is valid: the smallest inputs that
// once gave folded, non-convex or flat quadrilaterals, or were refused
// though valid, now give a valid mesh; inputs that cannot be meshed are
// refused with an "Error:" line. Also checks the test-side mesh checker.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "MeshTestSupport.h"
#include "Tessaro_DLL/model/FemWriter.h"

using namespace meshtest;

namespace {

using Polygon = std::vector<std::pair<double, double>>;

// A free quadrilateral region over the polygon with the given divisions per side.
std::string quadRegionText(const Polygon& corners, const std::vector<int>& divisions) {
    GeometrySpec g;
    RegionSpec r = polygonRegion(g, corners, 1);
    r.scheme = -31;
    for (std::size_t k = 0; k < divisions.size(); ++k) r.sides[k].segs[0].lim2 = divisions[k] + 1;
    g.regions.push_back(r);
    return geometryText(g);
}

// A free region over the polygon, scaled by `scale`, with the given
// divisions per side: quadrilaterals or triangles.
GeometrySpec freeRegionSpec(const Polygon& corners, const std::vector<int>& divisions, bool quadrilateral,
                            double scale = 1.0) {
    Polygon scaled = corners;
    for (auto& [x, y] : scaled) {
        x *= scale;
        y *= scale;
    }
    GeometrySpec g;
    g.shape = quadrilateral ? 1 : 0;
    RegionSpec r = polygonRegion(g, scaled, 1);
    r.scheme = quadrilateral ? -31 : -21;
    for (std::size_t k = 0; k < divisions.size(); ++k) r.sides[k].segs[0].lim2 = divisions[k] + 1;
    g.regions.push_back(r);
    return g;
}

std::string freeRegionText(const Polygon& corners, const std::vector<int>& divisions, bool quadrilateral,
                           double scale = 1.0) {
    return geometryText(freeRegionSpec(corners, divisions, quadrilateral, scale));
}

double polygonArea(const Polygon& p) {
    double twice = 0.0;
    for (std::size_t k = 0; k < p.size(); ++k)
        twice += p[k].first * p[(k + 1) % p.size()].second - p[(k + 1) % p.size()].first * p[k].second;
    return 0.5 * twice;
}

FemMesh meshOf(std::vector<std::pair<double, double>> xy, std::vector<std::vector<int>> elements) {
    FemMesh m;
    m.ok = true;
    m.npe = 4;
    m.xy = std::move(xy);
    for (std::size_t k = 0; k < m.xy.size(); ++k) m.nodeIds.push_back(static_cast<int>(k) + 1);
    for (std::size_t e = 0; e < elements.size(); ++e) {
        m.elements.push_back(FemElement{static_cast<int>(e) + 1, 2, 101, 4, elements[e]});
        m.sides.push_back({static_cast<int>(e) + 1, 4, -2, -2, -2, -2});
    }
    return m;
}

// A free region (scheme -31 or -21) of four sides between the numbered
// points, with the divisions and side codes of each side.
RegionSpec fourSidedRegion(int scheme, int obj, std::array<int, 4> corners, std::array<int, 4> divisions,
                           std::array<int, 4> codes) {
    RegionSpec r;
    r.scheme = scheme;
    r.obj = obj;
    for (int k = 0; k < 4; ++k) {
        SegSpec s;
        s.lim2 = divisions[k] + 1;
        s.p1 = corners[k];
        s.p2 = corners[(k + 1) % 4];
        r.sides.push_back(SideSpec{k + 1, codes[k], {s}});
    }
    return r;
}

// The run meshed and gave the reference's mesh scaled by `factor`: the same
// elements on the same nodes at the scaled places.
void expectScaledMesh(const ToolRun& run, const ToolRun& reference, double factor, const std::string& name) {
    ASSERT_EQ(run.status, 0) << name << "\n" << run.log;
    ASSERT_EQ(run.mesh.elements.size(), reference.mesh.elements.size()) << name;
    ASSERT_EQ(run.mesh.xy.size(), reference.mesh.xy.size()) << name;
    for (std::size_t e = 0; e < run.mesh.elements.size(); ++e)
        ASSERT_EQ(run.mesh.elements[e].nodes, reference.mesh.elements[e].nodes) << name << ", element " << e + 1;
    for (std::size_t k = 0; k < run.mesh.xy.size(); ++k) {
        EXPECT_NEAR(run.mesh.xy[k].first, factor * reference.mesh.xy[k].first, 1e-7 * factor) << name;
        EXPECT_NEAR(run.mesh.xy[k].second, factor * reference.mesh.xy[k].second, 1e-7 * factor) << name;
    }
}

bool mentions(const std::vector<std::string>& problems, const std::string& part) {
    for (const std::string& p : problems)
        if (p.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(MeshValidity, CheckerRejectsFlatAndTurnedInCorners) {
    // A square is valid; a quadrilateral with a straight corner, one with a
    // corner turned inward and a bow-tie are not.
    EXPECT_TRUE(validateMesh(meshOf({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{1, 2, 3, 4}})).empty());
    EXPECT_TRUE(mentions(validateMesh(meshOf({{0, 0}, {1, 0}, {2, 0}, {1, 1}}, {{1, 2, 3, 4}})),
                         "corner 2 has an angle of 180.00"));
    EXPECT_TRUE(mentions(validateMesh(meshOf({{0, 0}, {2, 0}, {0.5, 0.5}, {0, 2}}, {{1, 2, 3, 4}})),
                         "corner 3 has an angle of 233.13"));
    EXPECT_FALSE(validateMesh(meshOf({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{1, 2, 3, 4}})).empty());
}

TEST(MeshValidity, FinalCheckNamesTheElementAndItsCorner) {
    using tessaro::FemNode;
    using tessaro::MeshElement;
    struct Case {
        const char* name;
        std::vector<FemNode> nodes;
        std::array<int, 4> corners;
        const char* errorPart;  // empty: accepted
    };
    const std::vector<FemNode> square = {{1, 0, 0}, {2, 1, 0}, {3, 1, 1}, {4, 0, 1}};
    const Case cases[] = {
        {"square", square, {1, 2, 3, 4}, ""},
        {"inverted", square, {1, 4, 3, 2}, "invalid element 1: area not positive"},
        {"repeated corner", square, {1, 2, 3, 1}, "invalid element 1: repeated corner node"},
        {"self-intersecting",
         {{1, 0, 0}, {2, 4, 0}, {3, 4, 4}, {4, 3, -0.5}},
         {1, 2, 3, 4},
         "invalid element 1: sides cross"},
        {"straight corner",
         {{1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {4, 1, 1}},
         {1, 2, 3, 4},
         "invalid element 1: corner 2 (node 2 at 1, 0) has an angle of 180.00 degrees"},
        {"above 177 degrees",
         {{1, 0, 0}, {2, 1, 0}, {3, 2, 0.05}, {4, 1, 1}},
         {1, 2, 3, 4},
         "invalid element 1: corner 2 (node 2 at 1, 0) has an angle of 177.14 degrees"},
        {"below 177 degrees", {{1, 0, 0}, {2, 1, 0}, {3, 2, 0.06}, {4, 1, 1}}, {1, 2, 3, 4}, ""},
        {"reflex corner",
         {{1, 0, 0}, {2, 2, 0}, {3, 0.5, 0.5}, {4, 0, 2}},
         {1, 2, 3, 4},
         "corner 3 (node 3 at 0.5, 0.5) has an angle of 233.13 degrees"},
    };
    for (const Case& c : cases) {
        MeshElement el;
        for (int k = 0; k < 4; ++k) el.w[1 + k] = c.corners[k];
        std::string error;
        const bool ok = tessaro::validateFinishedMesh(c.nodes, {el}, 4, error);
        if (!*c.errorPart) {
            EXPECT_TRUE(ok) << c.name << ": " << error;
            continue;
        }
        EXPECT_FALSE(ok) << c.name;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.name << ": " << error;
    }
}

TEST(MeshValidity, SmallestFailingRegionsGiveValidMeshes) {
    struct Case {
        const char* name;
        Polygon corners;
        std::vector<int> divisions;
        const char* refusal = "";  // the log line of a refused input
    };
    const Case cases[] = {
        {"L-slab 4 x 5", {{4, 0}, {4, 5}, {2, 5}, {2, 2.5}, {0, 2.5}, {0, 0}}, {4, 2, 2, 2, 2, 4}},
        {"L-slab 6 x 4", {{6, 0}, {6, 4}, {3, 4}, {3, 2}, {0, 2}, {0, 0}}, {4, 2, 2, 2, 2, 2}},
        {"L-slab 5 x 8", {{5, 0}, {5, 4}, {2.5, 4}, {2.5, 8}, {0, 8}, {0, 0}}, {4, 2, 4, 2, 6, 4}},
        {"rectangle 30 x 67", {{0, 0}, {30, 0}, {30, 67}, {0, 67}}, {4, 6, 4, 6}},
        {"hexagon",
         {{-9.4, 6.8}, {-9.3, -5.7}, {4.1, -6.4}, {6.5, -5.5}, {9.3, -3.6}, {9.5, 7.0}},
         {14, 16, 2, 4, 12, 22}},
        {"chamfer triangle", {{0, 0}, {5, 0}, {0, 5}}, {2, 4, 2}},
        {"nearly straight corner", {{0, 0}, {5, -0.02}, {10, 0}, {10, 10}, {0, 10}}, {4, 4, 8, 8, 8}},
        // The halved boundary of a side of an odd count cuts a corner of the
        // region; the element there kept a straight corner until its
        // elements were cut anew.
        {"odd side counts", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {3, 5, 4, 4}},
        // Very unequal side counts left a node of a straight side, or of a
        // nearly straight row inside, as the flat corner of one element.
        {"graded rectangle",
         {{0, 0}, {1.2719855947171201, 0}, {1.2719855947171201, 1.5079710413656235}, {0, 1.5079710413656235}},
         {32, 12, 42, 30}},
        {"graded U-slab",
         {{0, 0},
          {1.5707591082601537, 0},
          {1.5707591082601537, 2.0525079703663787},
          {1.2386905239911572, 2.0525079703663787},
          {1.2386905239911572, 0.74363657207630385},
          {0.33206858426899649, 0.74363657207630385},
          {0.33206858426899649, 2.0525079703663787},
          {0, 2.0525079703663787}},
         {14, 18, 2, 12, 8, 12, 2, 18}},
        {"graded triangle",
         {{2.703593610392975, 2.5920683854889077},
          {0.83461493401972597, 3.6512538719075729},
          {3.3219818370287544, -1.7299345651381894}},
         {12, 34, 26}},
        // Refusals that say what to change.
        {"sliver triangle",
         {{17.166119956267135, 80.235678831608567},
          {15.429882510411044, 80.587583148006757},
          {-61.40964196696892, 54.417788501653398}},
         {2, 12, 12},
         "; the region's corner between sides 2 and 3 is 0.62 degrees: make it wider"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool("validity", quadRegionText(c.corners, c.divisions));
        if (*c.refusal) {
            EXPECT_EQ(run.status, 1) << c.name;
            EXPECT_FALSE(run.meshWritten) << c.name;
            EXPECT_NE(run.log.find(c.refusal), std::string::npos) << c.name << "\n" << run.log;
            continue;
        }
        ASSERT_EQ(run.status, 0) << c.name << "\n" << run.log;
        const std::vector<std::string> problems = validateMesh(run.mesh);
        EXPECT_TRUE(problems.empty()) << c.name << ": " << (problems.empty() ? "" : problems.front());
    }
}

// Two free regions whose shared side is divided differently would leave
// hanging nodes: refused, naming both regions.
TEST(MeshValidity, SharedSideDividedDifferentlyIsRefused) {
    GeometrySpec g;
    g.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 0}, {20, 10}};
    g.regions.push_back(fourSidedRegion(-31, 101, {1, 2, 3, 4}, {4, 4, 4, 4}, {-2, 2, -2, -2}));
    g.regions.push_back(fourSidedRegion(-31, 102, {2, 5, 6, 3}, {4, 4, 4, 6}, {-2, -2, -2, 2}));
    const ToolRun run = runTool("unequal", geometryText(g));
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.meshWritten);
    EXPECT_NE(run.log.find("Error: regions 1 and 2 share the side from (10, 0) to (10, 10) but divide it into 4 and "
                           "6 segments; give both the same division count"),
              std::string::npos)
        << run.log;
    // Divided alike, the two regions join into one valid mesh.
    g.regions[1].sides[3].segs[0].lim2 = 5;
    const ToolRun joined = runTool("equal", geometryText(g));
    ASSERT_EQ(joined.status, 0) << joined.log;
    ValidationOptions options;
    options.expectedArea = 200.0;
    EXPECT_EQ(validateMesh(joined.mesh, options), std::vector<std::string>{});
}

// A beam from the top side of region A up the seam of regions B and C
// (coded as beam faces), triangles: the vertex repair gives the same valid
// mesh in every order of the three regions.
TEST(MeshValidity, BeamVertexRepairInEveryRegionOrder) {
    auto geometry = [](const std::string& order) {
        GeometrySpec g;
        g.shape = 0;
        g.points = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {0, 10}, {10, 20}, {0, 20}, {20, 20}};
        auto region = [](int obj, std::vector<std::array<int, 4>> sides) {  // from, to, divisions, code
            RegionSpec r;
            r.scheme = -21;
            r.obj = obj;
            for (std::size_t k = 0; k < sides.size(); ++k) {
                SegSpec s;
                s.p1 = sides[k][0];
                s.p2 = sides[k][1];
                s.lim2 = sides[k][2] + 1;
                r.sides.push_back(SideSpec{static_cast<int>(k) + 1, sides[k][3], {s}});
            }
            return r;
        };
        const RegionSpec a = region(101, {{1, 2, 8, -2}, {2, 3, 4, -2}, {3, 4, 4, 2}, {4, 5, 4, 2}, {5, 1, 4, -2}});
        const RegionSpec b = region(102, {{5, 4, 4, 2}, {4, 6, 4, -6}, {6, 7, 4, -2}, {7, 5, 4, -2}});
        const RegionSpec c = region(103, {{4, 3, 4, 2}, {3, 8, 4, -2}, {8, 6, 4, -2}, {6, 4, 4, -6}});
        for (const char name : order) g.regions.push_back(name == 'A' ? a : name == 'B' ? b : c);
        StructSpec beam;
        beam.seg.lim2 = 5;
        beam.seg.p1 = 4;
        beam.seg.p2 = 6;
        g.structs.push_back(beam);
        return geometryText(g);
    };
    const ToolRun first = runTool("beam-order-abc", geometry("ABC"));
    ASSERT_EQ(first.status, 0) << first.log;
    ValidationOptions options;
    options.allowDoubledNodes = true;  // the beam faces keep both rows
    options.expectedArea = 400.0;
    EXPECT_EQ(validateMesh(first.mesh, options), std::vector<std::string>{});
    const int beamSides = sidesCoded(first.mesh, -6);
    EXPECT_GT(beamSides, 0);
    for (const std::string order : {"ACB", "BAC", "BCA", "CAB", "CBA"}) {
        const ToolRun run = runTool("beam-order", geometry(order));
        ASSERT_EQ(run.status, 0) << order << "\n" << run.log;
        EXPECT_EQ(validateMesh(run.mesh, options), std::vector<std::string>{}) << order;
        EXPECT_EQ(run.mesh.elements.size(), first.mesh.elements.size()) << order;
        EXPECT_EQ(run.mesh.xy.size(), first.mesh.xy.size()) << order;
        EXPECT_EQ(sidesCoded(run.mesh, -6), beamSides) << order;
    }
}

// The inputs that were refused although valid, or meshed only at some
// scales: a square with a tiny cut corner, thin strips with coarse long
// sides, a sharp thin wedge, graded side counts and a star. Each gives a valid mesh of the region's area in
// quadrilateral and triangle mode.
TEST(MeshValidity, FormerlyRefusedRegionsGiveValidMeshes) {
    struct Case {
        const char* name;
        Polygon corners;
        std::vector<int> divisions;
        bool quadrilateral;
    };
    const Polygon strip = {{0, 0}, {100, 0}, {100, 1}, {0, 1}};
    const Polygon square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Polygon wedge = {{0, 0}, {0.383, 0}, {0.383, 0.018}};  // tip 2.69 degrees
    Polygon star;
    for (int k = 0; k < 12; ++k) {
        const double a = std::acos(-1.0) * k / 6.0, r = k % 2 == 0 ? 0.39 : 0.15;
        star.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    // A 10 m square whose corner is cut by a side of 1.4e-5 m or 1.4e-6 m:
    // its three nodes were once left out of the triangulation.
    const Polygon cut5 = {{0, 0}, {10, 0}, {10, 10}, {1e-5, 10}, {0, 10 - 1e-5}};
    const Polygon cut6 = {{0, 0}, {10, 0}, {10, 10}, {1e-6, 10}, {0, 10 - 1e-6}};
    const Case cases[] = {
        {"square cut by a side of 1.4e-5 m, triangles", cut5, {20, 20, 20, 2, 20}, false},
        {"square cut by a side of 1.4e-5 m, finer beside it, triangles", cut5, {20, 20, 40, 2, 40}, false},
        {"square cut by a side of 1.4e-6 m, triangles", cut6, {20, 20, 20, 2, 20}, false},
        {"square cut by a side of 1.4e-5 m, quadrilaterals", cut5, {20, 20, 20, 2, 20}, true},
        {"strip 100 x 1, 8/2/2/2, triangles", strip, {8, 2, 2, 2}, false},
        {"strip 100 x 1, 40/2/4/2, quadrilaterals", strip, {40, 2, 4, 2}, true},
        {"wedge, quadrilaterals", wedge, {424, 20, 426}, true},
        {"wedge, triangles", wedge, {424, 20, 426}, false},
        {"square 2/200/200/2, quadrilaterals", square, {2, 200, 200, 2}, true},
        {"square 2/200/200/2, triangles", square, {2, 200, 200, 2}, false},
        {"square 2/60/2/60, quadrilaterals", square, {2, 60, 2, 60}, true},
        {"12-corner star of 30 divisions, quadrilaterals", star, std::vector<int>(12, 30), true},
        {"12-corner star of 30 divisions, triangles", star, std::vector<int>(12, 30), false},
        // Thin strips: triangles fanning out from one node of a side of 2
        // segments facing one of 38, and three nodes of a short side left
        // in a row as the straight corner of an element. (Campaign strips
        // of millimetres, here in metres: the checker's coincidence
        // distance is absolute.)
        {"strip 3.1 x 0.16 m, 2/2/38/2, quadrilaterals",
         {{0, 0},
          {0.57908675958996745, -3.0256139162156332},
          {0.73532789437240245, -2.9957101760289188},
          {0.15624113478243502, 2.9903740186714365e-02}},
         {2, 2, 38, 2},
         true},
        {"strip 2.0 x 0.19 m, 2/4/4/4, quadrilaterals",
         {{0, 0},
          {-1.4318697596746258, -1.4257532200474851},
          {-1.3003490166571727, -1.5578381924316658},
          {0.13152074301745319, -0.1320849723841808}},
         {2, 4, 4, 4},
         true},
        {"strip 22 x 1.6 mm, 4/4/22/4, quadrilaterals",
         {{0, 0},
          {-0.0011140150997388598, 0.022078593930820185},
          {-0.0027166044989886222, 0.021997732405170514},
          {-0.0016025893992497621, -8.0861525649669934e-05}},
         {4, 4, 22, 4},
         true},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool("formerly-refused", freeRegionText(c.corners, c.divisions, c.quadrilateral));
        ASSERT_EQ(run.status, 0) << c.name << "\n" << run.log;
        ValidationOptions options;
        // Corners in either turning sense; the tolerance a millionth of
        // the area, also for regions of a few square millimetres.
        options.expectedArea = std::fabs(polygonArea(c.corners));
        options.areaTolerance = 1e-6 * std::min(1.0, options.expectedArea);
        const std::vector<std::string> problems = validateMesh(run.mesh, options);
        EXPECT_TRUE(problems.empty()) << c.name << ": " << (problems.empty() ? "" : problems.front());
    }
}

// A rectangle w x h turned by `angle` radians about its first corner.
Polygon turnedRectangle(double w, double h, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    Polygon p;
    for (const auto& [x, y] : Polygon{{0, 0}, {w, 0}, {w, h}, {0, h}}) p.emplace_back(c * x - s * y, s * x + c * y);
    return p;
}

// The sine of the sharpest or bluntest corner of the mesh's elements.
double smallestCornerSine(const FemMesh& mesh) {
    const double kPi = std::acos(-1.0);
    double smallest = 1.0;
    for (const FemElement& el : mesh.elements)
        for (const double angle : cornerAngles(mesh, el)) smallest = std::min(smallest, std::sin(angle * kPi / 180.0));
    return smallest;
}

// The least corner sine the strip tests ask beside a largest corner angle:
// a scaled Jacobian of 0.2 with the 160-degree limit, else 0.1.
double leastSineBeside(double largestCorner) { return largestCorner <= 160.0 ? 0.2 : 0.1; }

// The test name of a strip case: its name's letters and digits, the rest
// underscores. Each strip is a test of its own, so that none runs long; a
// case prints as its name (PrintTo).
template <class Case>
std::string stripCaseName(const testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char ch : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

// Thin strips in quadrilateral mode whose segments are several times longer
// than the strip is wide. Where the long sides have the same count the mesh
// is the grid of rectangles: long count times short count elements, every
// corner straight. Where the counts differ (but not so much that the short
// segments under one long one, less the middle one, span more than about
// five widths of the strip) every corner keeps below 160 degrees and a
// scaled Jacobian (the sine of the corner) of at least 0.2. (The 9.8 m and
// 40.5 m strips, which kept a side 18.5 and 508 times shorter than their
// longest, now mesh with corners up to 170 degrees and no such side; the
// test ThinStripsOnceRefusedForACollapsedSideMeshAtOnce holds them.)
struct GoodCornerStrip {
    const char* name;
    Polygon corners;
    std::vector<int> divisions;
    bool grid;
};

void PrintTo(const GoodCornerStrip& c, std::ostream* os) { *os << c.name; }

class ThinStripsKeepGoodCorners : public testing::TestWithParam<GoodCornerStrip> {};

std::vector<GoodCornerStrip> goodCornerStrips() {
    return {
        {"strip 58 x 8 mm, 8/4/8/4, turned", turnedRectangle(0.058, 0.008, 0.6247), {8, 4, 8, 4}, true},
        {"strip 21 x 1 m, 2/4/2/4, turned", turnedRectangle(21.0, 1.0, 2.2), {2, 4, 2, 4}, true},
        {"strip 100 x 1 m, 100/4/100/4", turnedRectangle(100.0, 1.0, 0.0), {100, 4, 100, 4}, false},
        {"strip 20 x 1 m, 20/4/16/4", turnedRectangle(20.0, 1.0, 0.0), {20, 4, 16, 4}, false},
        {"strip 20 x 1 mm, 20/2/16/2, turned", turnedRectangle(0.020, 0.001, 4.0), {20, 2, 16, 2}, false},
        // A strip of a campaign: the diagonals of the rectangles between its
        // rows fell so that a row node had four triangles.
        {"strip 1.77 x 0.089 m, 4/4/4/4, turned",
         {{0, 0},
          {0.57962089261229299, 1.6758372262573558},
          {0.4958897410307736, 1.7047972732468373},
          {-0.083731151581519406, 0.028960046989481573}},
         {4, 4, 4, 4},
         true},
        {"strip 115 x 1.3 m, 46/2/38/2, turned", turnedRectangle(114.976, 1.3248, 3.22), {46, 2, 38, 2}, false},
        // One whose good mesh has a node more than its first one: coarse
        // segments six times the strip's width facing segments of about one.
        {"strip 154 x 13 m, 8/2/2/2",
         turnedRectangle(153.84239071660755, 13.145290360344292, 0.019923992637694822),
         {8, 2, 2, 2},
         false},
        // Campaign strips whose count changes across the strip's width:
        // coarse segments of 3.9 to 6.8 widths over fine ones of 0.28 to
        // 3.4 widths.
        {"strip 23.3 x 1 m, 6/2/84/2, turned", turnedRectangle(23.3, 1.0, 0.7), {6, 2, 84, 2}, false},
        {"strip 44 x 1 m, 130/4/10/4, turned", turnedRectangle(44.0, 1.0, 2.1), {130, 4, 10, 4}, false},
        {"strip 38 x 1 m, 8/4/102/4, turned", turnedRectangle(38.0, 1.0, 4.0), {8, 4, 102, 4}, false},
        {"strip 10.3 x 1 m, 18/2/2/2, turned", turnedRectangle(10.3, 1.0, 1.2), {18, 2, 2, 2}, false},
    };
}

TEST_P(ThinStripsKeepGoodCorners, Meshes) {
    const GoodCornerStrip& c = GetParam();
    const double kPi = std::acos(-1.0);
    const double leastSine = 0.2, largestCorner = 160.0;
    const GeometrySpec input = freeRegionSpec(c.corners, c.divisions, true);
    const ToolRun run = runTool("thin-strip", geometryText(input));
    ASSERT_EQ(run.status, 0) << c.name << "\n" << run.log;
    ValidationOptions options;
    options.expectedArea = std::fabs(polygonArea(c.corners));
    options.areaTolerance = 1e-6 * std::min(1.0, options.expectedArea);
    options.largestCornerAngle = largestCorner;
    const std::vector<std::string> problems = validateMesh(run.mesh, options);
    EXPECT_TRUE(problems.empty()) << c.name << ": " << (problems.empty() ? "" : problems.front());
    if (c.grid) {
        EXPECT_EQ(run.mesh.elements.size(), static_cast<std::size_t>(c.divisions[0] * c.divisions[1])) << c.name;
    }
    double smallestSine = 1.0, worstRightAngleError = 0.0;
    for (const FemElement& el : run.mesh.elements)
        for (const double angle : cornerAngles(run.mesh, el)) {
            smallestSine = std::min(smallestSine, std::sin(angle * kPi / 180.0));
            worstRightAngleError = std::max(worstRightAngleError, std::fabs(angle - 90.0));
        }
    EXPECT_GE(smallestSine, leastSine) << c.name;
    if (c.grid) {
        EXPECT_LT(worstRightAngleError, 0.01) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(MeshValidity, ThinStripsKeepGoodCorners, testing::ValuesIn(goodCornerStrips()),
                         stripCaseName<GoodCornerStrip>);

// The counts of the sides of a one-region input, in order: each segment
// line holds its number, then LIM1 and LIM2.
std::vector<int> sideCountsOf(const std::string& text) {
    std::vector<int> counts;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("*       SEG.", 0) != 0 || !std::getline(in, line)) continue;
        std::istringstream row(line);
        int number = 0, lim1 = 0, lim2 = 0;
        row >> number >> lim1 >> lim2;
        counts.push_back(lim2 - lim1);
    }
    return counts;
}

// A run of a one-region input and the side counts it ran with. Where the
// input does not force its side ratio and the mesher refuses it, the
// refusal names the collapsed element, and its remedy is followed once:
// `refusal` holds it then.
struct RemediedRun {
    ToolRun run;
    std::vector<int> counts;
    std::string refusal;
};

RemediedRun meshedOrRemediedOnce(const std::string& name, const std::string& text, const std::vector<int>& divisions,
                                 bool forced) {
    RemediedRun r{runTool(name, text), divisions, {}};
    if (r.run.status == 0 || forced) return r;
    r.refusal = lastError(r.run.log);
    EXPECT_TRUE(std::regex_search(r.refusal, std::regex("^Error: region 1: element \\d+ has a side [0-9.]+ "
                                                        "times shorter than its longest .* at \\(")))
        << r.refusal;
    const std::string remedied = followed(text, r.refusal);
    if (remedied.empty()) {
        ADD_FAILURE() << "no remedy to follow: " << r.refusal;
        return r;
    }
    r.counts = sideCountsOf(remedied);
    r.run = runTool(name + "-remedied", remedied);
    return r;
}

// Strips whose meshes held an element with one side tens to hundreds of
// times shorter than its longest, where the input's segments force at most
// a few times less (384 to 800 in the first three; the two strips of
// ThinStripsKeepGoodCorners that kept such a side at 508 and 18.5 now mesh
// at once, see ThinStripsOnceRefusedForACollapsedSideMeshAtOnce): each is
// now either meshed with no such side or refused by the final check, naming
// the element and its ratio, with counts that mesh when given once, with
// corners below 160 degrees and a sine of at least 0.2 (170 and 0.1 where
// the count changes over coarse segments many widths long, as the strip
// layout allows there), and no side ratio that the input does not force.
// Strips whose own segments force elements 30 and 40 times longer than wide
// (one segment across a strip 30 of them long) are still meshed, in both
// modes. Judged by the tests' own rule of what the input forces.
struct CollapsedSideStrip {
    const char* name;
    Polygon corners;
    std::vector<int> divisions;
    bool quadrilateral = true;
    bool forced = false;  // the input forces the ratio: meshed as it is
    double largestCorner = 160.0;
};

void PrintTo(const CollapsedSideStrip& c, std::ostream* os) { *os << c.name; }

class CollapsedSideIsMeshedAwayOrRefusedWithCountsThatMesh : public testing::TestWithParam<CollapsedSideStrip> {};

std::vector<CollapsedSideStrip> collapsedSideStrips() {
    return {
        {"strip 30 x 1 m, 4/4/40/4", turnedRectangle(30.0, 1.0, 0.0), {4, 4, 40, 4}, true, false, 170.0},
        {"strip 16 x 1.1 m, 12/4/2/4", turnedRectangle(16.0, 1.1, 0.0), {12, 4, 2, 4}, true, false, 170.0},
        {"strip 25 x 0.7 m, 6/2/60/2", turnedRectangle(25.0, 0.7, 0.0), {6, 2, 60, 2}},
        {"strip 60 x 1 m, 2/1/2/1, turned", turnedRectangle(60.0, 1.0, 0.7), {2, 1, 2, 1}, true, true},
        {"strip 60 x 1 m, 2/1/2/1, turned, triangles", turnedRectangle(60.0, 1.0, 0.7), {2, 1, 2, 1}, false, true},
        {"strip 40 x 0.5 m, 4/2/4/2", turnedRectangle(40.0, 0.5, 0.0), {4, 2, 4, 2}, true, true},
        {"strip 40 x 0.5 m, 4/2/4/2, triangles", turnedRectangle(40.0, 0.5, 0.0), {4, 2, 4, 2}, false, true},
    };
}

// How one side of a free region runs between its corners: on a circular
// arc bulging out by `sagitta` (0: straight), graded by `cpar` with WN 1.
struct SideShape {
    int side = 0;  // from 0
    double sagitta = 0.0;
    double cpar = 0.0;
};

// The free region of freeRegionSpec with one side shaped: an arc of five
// points through the side's two corners (entity 2), or a grading.
GeometrySpec shapedRegionSpec(const Polygon& corners, const std::vector<int>& divisions, bool quadrilateral,
                              const SideShape& shape) {
    GeometrySpec g = freeRegionSpec(corners, divisions, quadrilateral);
    SegSpec& seg = g.regions[0].sides[static_cast<std::size_t>(shape.side)].segs[0];
    seg.cpar = shape.cpar;
    if (shape.sagitta == 0.0) return g;
    const auto [ax, ay] = corners[static_cast<std::size_t>(shape.side)];
    const auto [bx, by] = corners[(static_cast<std::size_t>(shape.side) + 1) % corners.size()];
    const double chord = std::hypot(bx - ax, by - ay), h = shape.sagitta;
    const double radius = (h * h + 0.25 * chord * chord) / (2.0 * h);
    // The outward normal of an anticlockwise outline, and the centre inside.
    const double nx = (by - ay) / chord, ny = -(bx - ax) / chord;
    ArcSpec arc;
    arc.cx = 0.5 * (ax + bx) - nx * (radius - h);
    arc.cy = 0.5 * (ay + by) - ny * (radius - h);
    arc.rx = arc.ry = radius;
    const double kDegrees = 180.0 / std::acos(-1.0);
    arc.start = std::atan2(ay - arc.cy, ax - arc.cx) * kDegrees;
    arc.sweep = 2.0 * std::asin(0.5 * chord / radius) * kDegrees;
    arc.n = 5;
    g.arcs.push_back(arc);
    seg.e1 = seg.e2 = 2, seg.p1 = 1, seg.p2 = arc.n;
    return g;
}

// Thin strips with a long side on a shallow arc or graded, which meshed
// with an element far more collapsed than the pieces their nodes make
// force (unforced 118, 117 and 23.2 before, by the tests' own rule):
// each is now meshed without one or refused by the final check with counts
// that mesh when given once (a graded side keeping its grading). Strips
// whose own pieces force ratios of 30 and more are still meshed in both
// modes.
TEST(MeshValidity, CollapsedSideBesideAnArcOrAGradedSideIsRefusedWithCountsThatMesh) {
    struct Case {
        const char* name;
        Polygon corners;
        std::vector<int> divisions;
        SideShape shape;
        bool quadrilateral = true;
        bool forced = false;  // the input forces the ratio: meshed as it is
    };
    const Polygon strip = turnedRectangle(40.5, 1.0, 0.3);
    const Case cases[] = {
        {"strip 40.5 x 1 m, 6/4/12/4, its top on an arc", strip, {6, 4, 12, 4}, {2, 0.05, 0.0}},
        {"strip 40.5 x 1 m, 6/4/12/4, its bottom on an arc", strip, {6, 4, 12, 4}, {0, 0.05, 0.0}},
        {"strip 20 x 1 m, 4/2/10/2, its bottom graded by 0.15",
         turnedRectangle(20.0, 1.0, 0.2),
         {4, 2, 10, 2},
         {0, 0.0, 0.15}},
        {"strip 60 x 1 m, 2/1/2/1, its bottom on an arc",
         turnedRectangle(60.0, 1.0, 0.7),
         {2, 1, 2, 1},
         {0, 0.05, 0.0},
         true,
         true},
        {"strip 60 x 1 m, 2/1/2/1, its bottom on an arc, triangles",
         turnedRectangle(60.0, 1.0, 0.7),
         {2, 1, 2, 1},
         {0, 0.05, 0.0},
         false,
         true},
        {"strip 40 x 0.5 m, 4/2/4/2, its top graded",
         turnedRectangle(40.0, 0.5, 0.0),
         {4, 2, 4, 2},
         {2, 0.0, 0.1},
         true,
         true},
        {"strip 40 x 0.5 m, 4/2/4/2, its top graded, triangles",
         turnedRectangle(40.0, 0.5, 0.0),
         {4, 2, 4, 2},
         {2, 0.0, 0.1},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = geometryText(shapedRegionSpec(c.corners, c.divisions, c.quadrilateral, c.shape));
        const auto [run, counts, refusal] = meshedOrRemediedOnce("collapsed-side-shaped", text, c.divisions, c.forced);
        if (!refusal.empty())
            EXPECT_EQ(refusal.find("keeping its CPAR and WN") != std::string::npos, c.shape.cpar != 0.0) << refusal;
        ASSERT_EQ(run.status, 0) << run.log;
        EXPECT_EQ(validateMesh(run.mesh), std::vector<std::string>{});
        EXPECT_EQ(largestUnforcedSideRatio(run.mesh, shapedRegionSpec(c.corners, counts, c.quadrilateral, c.shape)),
                  0.0);
        if (c.forced) EXPECT_GT(largestSideRatio(run.mesh), 10.0);
    }
}

TEST_P(CollapsedSideIsMeshedAwayOrRefusedWithCountsThatMesh, Strip) {
    const CollapsedSideStrip& c = GetParam();
    SCOPED_TRACE(c.name);
    const auto [run, counts, refusal] = meshedOrRemediedOnce(
        "collapsed-side", freeRegionText(c.corners, c.divisions, c.quadrilateral), c.divisions, c.forced);
    ASSERT_EQ(run.status, 0) << run.log;
    ValidationOptions options;
    options.expectedArea = std::fabs(polygonArea(c.corners));
    options.areaTolerance = 1e-6 * options.expectedArea;
    if (!c.forced) options.largestCornerAngle = c.largestCorner;
    EXPECT_EQ(validateMesh(run.mesh, options), std::vector<std::string>{});
    EXPECT_EQ(largestUnforcedSideRatio(run.mesh, freeRegionSpec(c.corners, counts, c.quadrilateral)), 0.0);
    if (c.forced) {
        EXPECT_GT(largestSideRatio(run.mesh), 10.0);
        return;
    }
    EXPECT_GE(smallestCornerSine(run.mesh), leastSineBeside(c.largestCorner));
}

INSTANTIATE_TEST_SUITE_P(MeshValidity, CollapsedSideIsMeshedAwayOrRefusedWithCountsThatMesh,
                         testing::ValuesIn(collapsedSideStrips()), stripCaseName<CollapsedSideStrip>);

// Thin strips whose long sides' counts differ several times over are laid
// out on their own boundary with rows pressed against the fine side; the
// pressed rows left sides hundreds of times shorter than the elements'
// longest (970, 1,081, 2,317 and 947 in the first four). A strip one
// element wide (a region of a thin ring) kept the general mesh, whose
// corners were within the limits but which had a side 224 times shorter
// than its longest. No element's longest side is now more than three times
// as many of its shortest as the input's own segments force: the longest
// segment over the shortest, or over the strip's width. The last six kept
// a collapsed side where the nodes were placed for their corners alone
// (300, 3,530, 368, 664, 60 and 281); but for the wider fifth, coarse
// segments many widths long force corners past 160 degrees there, so only
// validity is asked of those corners.
struct LaidOutStrip {
    const char* name;
    Polygon corners;
    std::vector<int> divisions;  // long, short, long, short
    double width;
    const char* fixture = nullptr;  // the input, where not made here
    double largestCorner = 160.0;
};

void PrintTo(const LaidOutStrip& c, std::ostream* os) { *os << c.name; }

class ThinStripLayoutLeavesNoCollapsedSide : public testing::TestWithParam<LaidOutStrip> {};

std::vector<LaidOutStrip> laidOutStrips() {
    return {
        {"strip 23.3 x 1 m, 6/2/84/2, turned", turnedRectangle(23.3, 1.0, 0.7), {6, 2, 84, 2}, 1.0},
        {"strip 10.3 x 1 m, 18/2/2/2, turned", turnedRectangle(10.3, 1.0, 1.2), {18, 2, 2, 2}, 1.0},
        {"strip 20 x 1 m, 4/2/50/2, turned", turnedRectangle(20.0, 1.0, 1.4), {4, 2, 50, 2}, 1.0},
        {"strip 35 x 1 m, 120/2/8/2, turned", turnedRectangle(35.0, 1.0, 2.0), {120, 2, 8, 2}, 1.0},
        {"ring's strip 14.8 x 0.125 mm, 25/1/25/1",
         {{-0.056855715905219671, -0.05014362967295579},
          {-0.04206308527632948, -0.05014362967295579},
          {-0.042111379015265807, -0.050018817787215605},
          {-0.05681414447964183, -0.050018817787215605}},
         {25, 1, 25, 1},
         0.05014362967295579 - 0.050018817787215605,
         "thin_ring_strip_25_1_25_1.i"},
        {"strip 100 x 1 m, 40/2/4/2", turnedRectangle(100.0, 1.0, 0.0), {40, 2, 4, 2}, 1.0, nullptr, 177.0},
        {"strip 100 x 1 m, 40/2/4/2, turned", turnedRectangle(100.0, 1.0, 0.9), {40, 2, 4, 2}, 1.0, nullptr, 177.0},
        {"strip 50 x 1 m, 6/4/90/4", turnedRectangle(50.0, 1.0, 0.0), {6, 4, 90, 4}, 1.0, nullptr, 177.0},
        {"strip 45 x 1 m, 60/2/6/2, turned", turnedRectangle(45.0, 1.0, 3.3), {60, 2, 6, 2}, 1.0, nullptr, 177.0},
        {"strip 80 x 2 m, 10/4/100/4, turned", turnedRectangle(80.0, 2.0, 5.0), {10, 4, 100, 4}, 2.0},
        {"strip 14 x 1 m, 24/2/2/2", turnedRectangle(14.0, 1.0, 0.0), {24, 2, 2, 2}, 1.0, nullptr, 177.0},
    };
}

TEST_P(ThinStripLayoutLeavesNoCollapsedSide, Strip) {
    const LaidOutStrip& c = GetParam();
    SCOPED_TRACE(c.name);
    const std::string text = c.fixture ? readFile(fs::path(BRENNIX_TEST_DATA) / "mesher/remedies" / c.fixture)
                                       : freeRegionText(c.corners, c.divisions, true);
    const ToolRun run = runTool("strip-ratio", text);
    ASSERT_EQ(run.status, 0) << run.log;
    ValidationOptions options;
    options.largestCornerAngle = c.largestCorner;
    EXPECT_EQ(validateMesh(run.mesh, options), std::vector<std::string>{});
    double longestSegment = 0.0, shortestSegment = 1e300;
    for (std::size_t k = 0; k < 4; ++k) {
        const auto& [ax, ay] = c.corners[k];
        const auto& [bx, by] = c.corners[(k + 1) % 4];
        const double segment = std::hypot(bx - ax, by - ay) / c.divisions[k];
        longestSegment = std::max(longestSegment, segment);
        shortestSegment = std::min(shortestSegment, segment);
    }
    const double forced = std::max(longestSegment / shortestSegment, longestSegment / c.width);
    const double worst = largestSideRatio(run.mesh);
    EXPECT_LE(worst, 3.0 * forced);
}

INSTANTIATE_TEST_SUITE_P(MeshValidity, ThinStripLayoutLeavesNoCollapsedSide, testing::ValuesIn(laidOutStrips()),
                         stripCaseName<LaidOutStrip>);

// Thin strips whose long sides' counts differ, in quadrilateral mode: the
// rows under the row where the count changes were pressed against the fine
// side, leaving sides hundreds of times shorter than their elements'
// longest (384, 800, 173, 40, 721 and 386 unforced). Where pressed rows
// keep a side collapsed, the rows are spread over the strip's width: no
// element keeps a side ratio above 10 that the input does not force. Those
// whose count changes over coarse segments of many widths keep their
// corners between 5.7 and 170 degrees rather than 11.5 and 160.
struct UnequalCountStrip {
    const char* name;
    Polygon corners;
    std::vector<int> divisions;  // long, short, long, short
    double largestCorner;
};

void PrintTo(const UnequalCountStrip& c, std::ostream* os) { *os << c.name; }

// Meshed with corners below the case's largest, a sine of at least
// leastSineBeside that, and no side ratio the input does not force.
void expectNoCollapsedSide(const UnequalCountStrip& c) {
    SCOPED_TRACE(c.name);
    const GeometrySpec input = freeRegionSpec(c.corners, c.divisions, true);
    const ToolRun run = runTool("strip-unequal", geometryText(input));
    ASSERT_EQ(run.status, 0) << lastError(run.log);
    ValidationOptions options;
    options.expectedArea = std::fabs(polygonArea(c.corners));
    options.areaTolerance = 1e-6 * options.expectedArea;
    options.largestCornerAngle = c.largestCorner;
    EXPECT_EQ(validateMesh(run.mesh, options), std::vector<std::string>{});
    EXPECT_GE(smallestCornerSine(run.mesh), leastSineBeside(c.largestCorner));
    EXPECT_EQ(largestUnforcedSideRatio(run.mesh, input), 0.0);
}

class ThinStripsWithUnequalCountsKeepNoCollapsedSide : public testing::TestWithParam<UnequalCountStrip> {};

std::vector<UnequalCountStrip> unequalCountStrips() {
    return {
        {"strip 30 x 1 m, 4/4/40/4", turnedRectangle(30.0, 1.0, 0.0), {4, 4, 40, 4}, 170.0},
        {"strip 16 x 1.1 m, 12/4/2/4", turnedRectangle(16.0, 1.1, 0.0), {12, 4, 2, 4}, 170.0},
        {"strip 25 x 0.7 m, 6/2/60/2", turnedRectangle(25.0, 0.7, 0.0), {6, 2, 60, 2}, 160.0},
        {"strip 12 x 0.9 m, 2/4/12/4", turnedRectangle(12.0, 0.9, 0.0), {2, 4, 12, 4}, 160.0},
        {"strip 50 x 1 m, 6/4/90/4, turned", turnedRectangle(50.0, 1.0, 1.0), {6, 4, 90, 4}, 170.0},
        {"strip 16 x 1.2 m, 2/2/14/2, turned", turnedRectangle(16.0, 1.2, 3.0), {2, 2, 14, 2}, 160.0},
    };
}

TEST_P(ThinStripsWithUnequalCountsKeepNoCollapsedSide, Strip) { expectNoCollapsedSide(GetParam()); }

INSTANTIATE_TEST_SUITE_P(MeshValidity, ThinStripsWithUnequalCountsKeepNoCollapsedSide,
                         testing::ValuesIn(unequalCountStrips()), stripCaseName<UnequalCountStrip>);

// Thin strips whose long sides' counts differ, with coarse segments 3.8 to
// 7.3 widths long: laid out with every corner below 160 degrees, the rows
// under the row where the count changes kept a side more than three times
// as many times shorter than its longest as the input forces, and the run
// was refused for it (a side 21.8, 22.8, 143, 11.8 and 25.1 times shorter).
// They now mesh at once, with no such side: corners below 170 degrees and a
// sine of at least 0.1 where the count changes over segments that long,
// below 160 and at least 0.2 where that holds too.
class ThinStripsOnceRefusedForACollapsedSideMeshAtOnce : public testing::TestWithParam<UnequalCountStrip> {};

std::vector<UnequalCountStrip> onceRefusedStrips() {
    return {
        {"strip 40.5 x 1 m, 6/4/12/4, turned", turnedRectangle(40.5, 1.0, 0.3), {6, 4, 12, 4}, 170.0},
        {"strip 9.8 x 0.8 m, 2/4/10/4, turned",
         turnedRectangle(9.844537432794738, 0.7992945946132736, 3.608786643690605),
         {2, 4, 10, 4},
         170.0},
        {"strip 16.7 x 1.15 m, 12/1/2/1, turned", turnedRectangle(16.727, 1.149, 3.6754), {12, 1, 2, 1}, 170.0},
        {"strip 91.7 x 1.74 m, 14/4/28/4, turned", turnedRectangle(91.659, 1.741, 4.1639), {14, 4, 28, 4}, 160.0},
        {"strip 51.9 x 0.87 m, 73/1/9/1, turned", turnedRectangle(51.87, 0.865, 5.701), {73, 1, 9, 1}, 170.0},
    };
}

TEST_P(ThinStripsOnceRefusedForACollapsedSideMeshAtOnce, Strip) { expectNoCollapsedSide(GetParam()); }

INSTANTIATE_TEST_SUITE_P(MeshValidity, ThinStripsOnceRefusedForACollapsedSideMeshAtOnce,
                         testing::ValuesIn(onceRefusedStrips()), stripCaseName<UnequalCountStrip>);

// A thin strip turned by any angle gives the same mesh, turned: once the
// strip's layout searched along the input's axes and its nodes came on a
// grid of the region's extent, and the 16 x 1.1 m strip 12/4/2/4 had a
// largest side ratio of 800, 447 or 182 by its angle.
TEST(MeshValidity, TurnedThinStripGivesTheTurnedMesh) {
    const double w = 16.0, h = 1.1;
    const std::vector<int> divisions = {12, 4, 2, 4};
    // Element centres turned back to the strip's own axes.
    auto centres = [&](double angle) {
        const ToolRun run = runTool("strip-turned", freeRegionText(turnedRectangle(w, h, angle), divisions, true));
        EXPECT_EQ(run.status, 0) << run.log;
        std::vector<std::pair<double, double>> list;
        const double c = std::cos(angle), s = std::sin(angle);
        for (const FemElement& el : run.mesh.elements) {
            double x = 0.0, y = 0.0;
            for (int k = 0; k < 4; ++k) {
                x += 0.25 * run.mesh.xy[el.nodes[k] - 1].first;
                y += 0.25 * run.mesh.xy[el.nodes[k] - 1].second;
            }
            list.emplace_back(c * x + s * y, c * y - s * x);
        }
        return list;
    };
    const std::vector<std::pair<double, double>> plain = centres(0.0);
    ASSERT_FALSE(plain.empty());
    for (const double angle : {1e-9, 1.0, 4.0}) {
        SCOPED_TRACE(angle);
        const std::vector<std::pair<double, double>> turned = centres(angle);
        ASSERT_EQ(turned.size(), plain.size());
        // Each centre's distance to the nearest of the other mesh's.
        double apart = 0.0;
        for (const auto& [x, y] : plain) {
            double nearest = 1e300;
            for (const auto& [u, v] : turned) nearest = std::min(nearest, std::hypot(u - x, v - y));
            apart = std::max(apart, nearest);
        }
        EXPECT_LT(apart, 1e-6 * w);
    }
}

// A needle triangle on a rectangle, in quadrilateral mode: smoothing and
// recutting near the tip pulled an interior node next to a boundary node,
// leaving sides 554 and 685 times shorter than the elements' longest where
// the input's segments force at most 13 and 8. No element now has a side
// ratio above 10 that the input does not force.
TEST(MeshValidity, NeedleTipKeepsNoCollapsedSide) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        int base, side, tip;  // the rectangle's and the needle's counts
    };
    const Case cases[] = {
        {"needle of 4.3 degrees, 22 m",
         {{-0.36982340751641307, 7.777361078043468},
          {-1.0100723457546663, 9.25709496691276},
          {-2.489806234623958, 8.616846028674507},
          {-21.920180363351744, -0.6686356726203693},
          {-1.8495572963857048, 7.137112139805215}},
         19,
         258,
         259},
        {"needle of 6.9 degrees, 9 mm",
         {{0.0025640361611945096, 0.0004252086592710562},
          {0.0020967880494005484, -0.0005835637456066364},
          {0.0031055604542782407, -0.001050811857400598},
          {0.01165557543723715, -0.00439845207719646},
          {0.0035728085660722024, -4.203945252290547e-05}},
         11,
         90,
         91},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GeometrySpec g =
            freeRegions(c.points,
                        {{{1, 2, c.base, -2}, {2, 3, c.base, -2}, {3, 5, c.base, 2}, {5, 1, c.base, -2}},
                         {{5, 3, c.base, 2}, {3, 4, c.side, -2}, {4, 5, c.tip, -2}}},
                        {}, true);
        const ToolRun run = runTool("needle-tip", geometryText(g));
        ASSERT_EQ(run.status, 0) << run.log;
        EXPECT_EQ(validateMesh(run.mesh), std::vector<std::string>{});
        EXPECT_EQ(largestUnforcedSideRatio(run.mesh, g), 0.0);
    }
}

// A region and its copy scaled by any factor from 1e-3 to 1e3 give the same
// mesh, scaled: the same elements on the same nodes at the scaled places.
TEST(MeshValidity, ScaledRegionGivesTheScaledMesh) {
    struct Case {
        const char* name;
        Polygon corners;
        std::vector<int> divisions;
    };
    const Case cases[] = {
        // 16 corners on a grid of 18.4 mm; once meshed differently at 0.1,
        // 0.5 and 3 times its size and refused at 1e-3.
        {"rectilinear",
         {{0.0, 0.0736},
          {0.0552, 0.0736},
          {0.0552, 0.0184},
          {0.1472, 0.0184},
          {0.1472, 0.0368},
          {0.2024, 0.0368},
          {0.2024, 0.0184},
          {0.3312, 0.0184},
          {0.3312, 0.1472},
          {0.2024, 0.1472},
          {0.2024, 0.2392},
          {0.1472, 0.2392},
          {0.1472, 0.2208},
          {0.0552, 0.2208},
          {0.0552, 0.2392},
          {0.0, 0.2392}},
         {4, 4, 4, 2, 4, 2, 8, 8, 8, 4, 4, 2, 4, 2, 4, 8}},
        // A thin strip whose count changes across its width (laid out anew
        // in quadrilateral mode, its nodes relaxed).
        {"strip", turnedRectangle(0.233, 0.01, 0.7), {6, 2, 84, 2}},
        // A graded quadrilateral of a campaign, whose triangles' nodes once
        // moved by 1 % of its size between scales.
        {"graded",
         {{0, 0}, {1, 0}, {1.0049403641386241, 0.54835524354053855}, {0.0049403641386239986, 0.54835524354053855}},
         {2, 20, 24, 30}},
    };
    for (const Case& c : cases)
        for (const bool quadrilateral : {true, false}) {
            const ToolRun reference = runTool("scale-1", freeRegionText(c.corners, c.divisions, quadrilateral));
            ASSERT_EQ(reference.status, 0) << c.name << "\n" << reference.log;
            for (const double factor : {1e-3, 0.1, 0.5, 2.0, 3.0, 10.0, 1e3}) {
                const std::string name =
                    c.name + (" " + std::to_string(factor)) + (quadrilateral ? " quadrilaterals" : " triangles");
                expectScaledMesh(runTool("scaled", freeRegionText(c.corners, c.divisions, quadrilateral, factor)),
                                 reference, factor, name);
            }
        }
}

// A 1 m wide strip whose long sides have segments of 12.5 or 2.5 m and of 50
// m leaves a nearly straight corner in quadrilateral mode (no element on a
// 50 m segment reaches a short one across 1 m with a corner below 177
// degrees): the refusal names the region, the element's place and the
// change, which is to the long sides facing each other across the strip
// (not to a short side, whose segments are short only because the strip is
// thin). The change it names meshes the strip.
TEST(MeshValidity, RefusalNamesRegionPlaceAndRemedy) {
    struct Case {
        std::vector<int> divisions;
        const char* remedy;
        std::vector<int> remedied;
    };
    const Case cases[] = {
        {{8, 2, 2, 2},
         "side 3 has 2 segments of 50 m and side 1 8 of 12.5 m, 1 m across: give side 3 8 segments",
         {8, 2, 8, 2}},
        {{40, 2, 2, 2},
         "side 3 has 2 segments of 50 m and side 1 40 of 2.5 m, 1 m across: give side 3 40 segments",
         {40, 2, 40, 2}},
    };
    const Polygon strip = {{0, 0}, {100, 0}, {100, 1}, {0, 1}};
    for (const Case& c : cases) {
        const ToolRun run = runTool("refusal", freeRegionText(strip, c.divisions, true));
        ASSERT_EQ(run.status, 1) << c.remedy;
        EXPECT_FALSE(run.meshWritten);
        EXPECT_NE(run.log.find("Error: region 1: element "), std::string::npos) << run.log;
        EXPECT_NE(run.log.find(" degrees at ("), std::string::npos) << run.log;
        EXPECT_NE(run.log.find(c.remedy), std::string::npos) << run.log;
        const ToolRun remedied = runTool("remedied", freeRegionText(strip, c.remedied, true));
        ASSERT_EQ(remedied.status, 0) << c.remedy << "\n" << remedied.log;
        ValidationOptions options;
        options.expectedArea = 100.0;
        EXPECT_EQ(validateMesh(remedied.mesh, options), std::vector<std::string>{}) << c.remedy;
    }
}

// Regions joined into one mesh scale alike: two free regions sharing a side
// (quadrilaterals and triangles), scaled by 1e-3 to 1e3, give the mesh of
// the unscaled pair, scaled: the seam's nodes are shared at every scale.
TEST(MeshValidity, JoinedRegionsGiveTheScaledMesh) {
    auto pair = [](double factor, bool quadrilateral) {
        GeometrySpec g;
        g.shape = quadrilateral ? 1 : 0;
        for (const auto& [x, y] : Polygon{{0, 0}, {0.3, 0}, {0.3, 0.2}, {0, 0.2}, {0.7, 0}, {0.7, 0.2}})
            g.points.emplace_back(factor * x, factor * y);
        const int scheme = quadrilateral ? -31 : -21;
        g.regions.push_back(fourSidedRegion(scheme, 101, {1, 2, 3, 4}, {6, 4, 6, 4}, {-2, 2, -2, -2}));
        g.regions.push_back(fourSidedRegion(scheme, 102, {2, 5, 6, 3}, {8, 4, 8, 4}, {-2, -2, -2, 2}));
        return geometryText(g);
    };
    for (const bool quadrilateral : {true, false}) {
        const ToolRun reference = runTool("joined-1", pair(1.0, quadrilateral));
        ASSERT_EQ(reference.status, 0) << reference.log;
        ValidationOptions options;
        options.expectedArea = 0.14;
        EXPECT_EQ(validateMesh(reference.mesh, options), std::vector<std::string>{});
        for (const double factor : {1e-3, 0.01, 0.5, 3.0, 100.0, 1e3}) {
            const std::string name = std::to_string(factor) + (quadrilateral ? " quadrilaterals" : " triangles");
            expectScaledMesh(runTool("joined", pair(factor, quadrilateral)), reference, factor, name);
        }
    }
}

// Rings cut along their radii into free quadrilateral regions, each with an
// inner and an outer arc: the arcs' polylines turn by a few degrees at each
// node, so an element holding two arc segments beside each other would keep
// a corner of 180 degrees less that turn (168.75 for segments of 11.25
// degrees). Every corner stays below 160 degrees with a scaled Jacobian of
// at least 0.2 (the regions' own corners are right angles), and the mesh
// covers the polylines' area.
TEST(MeshValidity, RingRegionsKeepCornersWithinTheLimits) {
    struct Case {
        const char* name;
        int regions;  // the ring cut into this many equal regions
        double sweep, r1, r2;
        int inner, outer, radial;  // segments of each arc and radial side
    };
    const Case cases[] = {
        {"four quarters, outer segments of 11.25 degrees", 4, 360.0, 0.362, 0.558, 4, 8, 2},
        {"three thirds, outer segments of 15 degrees", 3, 360.0, 0.450, 0.772, 4, 8, 2},
        {"two halves, outer segments of 7.5 degrees", 2, 360.0, 11.16, 16.34, 18, 24, 2},
        {"four quarters of 0.12 m, outer segments of 9 degrees", 4, 360.0, 0.0801, 0.119, 6, 10, 2},
        {"a sector of 120 degrees, outer segments of 10 degrees", 1, 120.0, 2.87, 3.93, 8, 12, 2},
    };
    const double pi = std::acos(-1.0);
    for (const Case& c : cases) {
        GeometrySpec g;
        const double first = 20.0;
        const int cuts = c.regions == 1 ? 2 : c.regions;
        for (int k = 0; k < cuts; ++k) {
            const double a = (first + c.sweep * k / c.regions) * pi / 180.0;
            g.points.emplace_back(c.r1 * std::cos(a), c.r1 * std::sin(a));
            g.points.emplace_back(c.r2 * std::cos(a), c.r2 * std::sin(a));
        }
        double area = 0.0;
        for (int k = 0; k < c.regions; ++k) {
            const double start = first + c.sweep * k / c.regions, sweep = c.sweep / c.regions;
            g.arcs.push_back(ArcSpec{0, 0, c.r1, c.r1, start, sweep, c.inner + 1});
            g.arcs.push_back(ArcSpec{0, 0, c.r2, c.r2, start, sweep, c.outer + 1});
            const int innerArc = 2 + 2 * k, outerArc = 3 + 2 * k;
            const int a1 = 2 * k + 1, a2 = a1 + 1, b1 = (2 * k + 2) % (2 * cuts) + 1, b2 = b1 + 1;
            const int shared = c.regions == 1 ? -2 : 2;
            RegionSpec r;
            r.scheme = -31;
            r.obj = 101 + k;
            r.sides = {SideSpec{1, k == 0 ? shared : 2, {segmentOf(c.radial, 1, a1, 1, a2)}},
                       SideSpec{2, -2, {segmentOf(c.outer, outerArc, 1, outerArc, c.outer + 1)}},
                       SideSpec{3, k == c.regions - 1 ? shared : 2, {segmentOf(c.radial, 1, b2, 1, b1)}},
                       SideSpec{4, -2, {segmentOf(c.inner, innerArc, c.inner + 1, innerArc, 1)}}};
            g.regions.push_back(r);
            // Between the two polylines: n triangles of the arc's segment angle each.
            const double t1 = sweep / c.inner * pi / 180.0, t2 = sweep / c.outer * pi / 180.0;
            area += 0.5 * (c.r2 * c.r2 * c.outer * std::sin(t2) - c.r1 * c.r1 * c.inner * std::sin(t1));
        }
        const ToolRun run = runTool("ring", geometryText(g));
        ASSERT_EQ(run.status, 0) << c.name << "\n" << run.log;
        ValidationOptions options;
        options.expectedArea = area;
        options.areaTolerance = 1e-7;  // the arcs' points are computed apart from the test's
        EXPECT_EQ(validateMesh(run.mesh, options), std::vector<std::string>{}) << c.name;
        double largest = 0.0, smallestSine = 1.0;
        for (const FemElement& el : run.mesh.elements)
            for (const double angle : cornerAngles(run.mesh, el)) {
                largest = std::max(largest, angle);
                smallestSine = std::min(smallestSine, std::sin(angle * pi / 180.0));
            }
        EXPECT_LT(largest, 160.0) << c.name;
        EXPECT_GE(smallestSine, 0.2) << c.name;
    }
}

// Squares whose opposite sides are divided very differently, in
// quadrilateral mode: the halved boundary leaves one long segment on a side
// beside many short ones, and the elements on the long segment must still
// keep every corner below 160 degrees with a scaled Jacobian (the sine of
// the corner) of at least 0.2. So must a leaning quadrilateral whose side
// of two segments meets a side of sixty or two hundred at a corner, and a
// square whose two sides of two segments meet two sides of two hundred.
TEST(MeshValidity, GradedSquaresKeepCornersWithinTheLimits) {
    const Polygon square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const Polygon leaning{{0, 0}, {1, 0}, {1.05, 0.8}, {0.05, 0.8}};
    struct Case {
        const Polygon& corners;
        std::vector<int> divisions;
    };
    const Case cases[] = {
        {square, {2, 60, 2, 60}},   {square, {40, 2, 40, 2}},   {square, {2, 30, 2, 30}},    {square, {4, 80, 4, 80}},
        {square, {10, 60, 10, 60}}, {square, {2, 100, 2, 100}}, {square, {2, 200, 200, 2}},  {leaning, {2, 6, 6, 60}},
        {leaning, {2, 20, 6, 60}},  {leaning, {2, 2, 6, 60}},   {leaning, {6, 60, 20, 200}}, {leaning, {2, 2, 20, 200}},
    };
    const double pi = std::acos(-1.0);
    for (const Case& c : cases) {
        std::string name = &c.corners == &square ? "square " : "leaning ";
        for (std::size_t k = 0; k < c.divisions.size(); ++k) name += (k ? "/" : "") + std::to_string(c.divisions[k]);
        const ToolRun run = runTool("graded", freeRegionText(c.corners, c.divisions, true));
        ASSERT_EQ(run.status, 0) << name << "\n" << run.log;
        ValidationOptions options;
        options.expectedArea = std::fabs(polygonArea(c.corners));
        EXPECT_EQ(validateMesh(run.mesh, options), std::vector<std::string>{}) << name;
        double largest = 0.0, smallestSine = 1.0;
        for (const FemElement& el : run.mesh.elements)
            for (const double angle : cornerAngles(run.mesh, el)) {
                largest = std::max(largest, angle);
                smallestSine = std::min(smallestSine, std::sin(angle * pi / 180.0));
            }
        EXPECT_LT(largest, 160.0) << name;
        EXPECT_GE(smallestSine, 0.2) << name;
    }
}

namespace {

// A free region over the polygon with the given divisions and side codes.
std::string codedRegionText(const Polygon& corners, const std::vector<int>& divisions, const std::vector<int>& codes,
                            bool quadrilateral) {
    GeometrySpec g;
    g.shape = quadrilateral ? 1 : 0;
    RegionSpec r = polygonRegion(g, corners, 1);
    r.scheme = quadrilateral ? -31 : -21;
    for (std::size_t k = 0; k < divisions.size(); ++k) {
        r.sides[k].segs[0].lim2 = divisions[k] + 1;
        r.sides[k].code = codes[k];
    }
    g.regions.push_back(r);
    return geometryText(g);
}

struct Boundary {
    Polygon corners;
    std::vector<int> divisions, codes;
};

// Follows the remedy at the end of a refusal line, as a user would: "give
// side N M segments" (and more such, "and side K L segments") or "list them
// the other way round". False when the line names none.
bool applyRemedy(const std::string& log, Boundary& b) {
    if (log.find("list them the other way round") != std::string::npos) {
        // Side k ran from corner k to k + 1; reversed, from k + 1 to k.
        std::reverse(b.corners.begin() + 1, b.corners.end());
        std::reverse(b.divisions.begin(), b.divisions.end());
        std::reverse(b.codes.begin(), b.codes.end());
        return true;
    }
    const std::size_t give = log.rfind(": give side ");
    if (give == std::string::npos) return false;
    const std::string line = log.substr(give, log.find('\n', give) - give);
    const std::regex clause("side (\\d+) (\\d+) segments");
    bool given = false;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), clause); it != std::sregex_iterator(); ++it) {
        b.divisions.at(std::stoi((*it)[1]) - 1) = std::stoi((*it)[2]);
        given = true;
    }
    return given;
}

}  // namespace

// A region that cannot be meshed is refused with what is wrong and, where
// a change of the input helps, that change; following it meshes the region
// (a valid mesh). Where no change of counts helps (sides that cross, a
// side without length or segments) the line names the fault and the place,
// and no remedy.
TEST(MeshValidity, RefusalNamesTheFaultAndARemedyThatMeshes) {
    struct Case {
        const char* name;
        Boundary boundary;
        bool quadrilateral;
        const char* refusal;
        bool remedy;  // the refusal names a change that meshes the region
    };
    const Polygon square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<int> plain(7, -2);
    const std::vector<int> slitCodes{-2, -2, -2, -2, -8, -9, -2};
    const Polygon slit{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5.1}, {6, 5}, {0, 4.9}};
    const Case cases[] = {
        {"clockwise square",
         {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {10, 10, 10, 10}, plain},
         true,
         "Error: region 1: the region's sides run clockwise: list them the other way round",
         true},
        {"clockwise square, triangles",
         {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {10, 10, 10, 10}, plain},
         false,
         "Error: region 1: the region's sides run clockwise: list them the other way round",
         true},
        {"bow-tie",
         {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, {3, 3, 3, 3}, plain},
         true,
         "Error: region 1: sides 1 and 3 cross or touch at (5, 5)",
         false},
        {"sides crossing at a node",
         {{{0, 0}, {10, 0}, {0, 10}, {10, 10}}, {10, 10, 10, 10}, plain},
         true,
         "Error: region 1: sides 2 and 4 cross or touch at (5, 5)",
         false},
        {"sides crossing between nodes",
         {{{0, 0}, {10, 0}, {0, 10}, {10, 10}}, {9, 9, 9, 9}, plain},
         false,
         "Error: region 1: sides 2 and 4 cross or touch at (5, 5)",
         false},
        {"side of no length",
         {{{0, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}}, {10, 10, 2, 10, 10}, plain},
         true,
         "Error: region 1: side 3 has no length",
         false},
        {"side of no segments",
         {square, {10, 0, 10, 10}, plain},
         true,
         "Error: region 1: side 2 has no segments",
         false},
        {"closed slit whose mouth points coincide",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}, {6, 5}, {0, 5}}, {10, 10, 10, 6, 12, 12, 6}, slitCodes},
         true,
         "Error: region 1: sides 4 and 6 cross or touch at (0, 5)",
         false},
        // Odd counts on the slit's mouth sides: the change is to them, not
        // to the sides the elements there stretch towards.
        {"closed slit, mouth sides of 5 segments",
         {slit, {10, 10, 10, 5, 12, 12, 5}, slitCodes},
         true,
         "side 4 has an odd number of segments (5): give side 4 6 segments and side 7 6 segments",
         true},
    };
    for (const Case& c : cases) {
        Boundary b = c.boundary;
        const ToolRun run = runTool("refusal", codedRegionText(b.corners, b.divisions, b.codes, c.quadrilateral));
        ASSERT_EQ(run.status, 1) << c.name << "\n" << run.log;
        EXPECT_FALSE(run.meshWritten) << c.name;
        EXPECT_NE(run.log.find(c.refusal), std::string::npos) << c.name << "\n" << run.log;
        // A remedy that does not apply is no remedy.
        EXPECT_EQ(run.log.find("lengthen"), std::string::npos) << c.name << "\n" << run.log;
        EXPECT_EQ(applyRemedy(run.log, b), c.remedy) << c.name << "\n" << run.log;
        if (!c.remedy) continue;
        const ToolRun remedied = runTool("remedied", codedRegionText(b.corners, b.divisions, b.codes, c.quadrilateral));
        ASSERT_EQ(remedied.status, 0) << c.name << "\n" << remedied.log;
        EXPECT_EQ(validateMesh(remedied.mesh), std::vector<std::string>{}) << c.name;
    }
}

namespace {

using SideRow = std::array<int, 4>;  // from point, to point, divisions, code

// The smallest scaled Jacobian of the mesh's corners: the sine of the
// corner, for triangles over the sine of 60 degrees.
double smallestScaledJacobian(const FemMesh& mesh) {
    const double pi = std::acos(-1.0);
    double least = 1.0;
    for (const FemElement& el : mesh.elements) {
        const bool triangle = el.npe == 3 || el.npe == 6;
        for (double angle : cornerAngles(mesh, el))
            least = std::min(least, std::sin(angle * pi / 180.0) / (triangle ? std::sin(pi / 3.0) : 1.0));
    }
    return least;
}

// A 6 x 4 m rectangle with a 2 m square hole `gap` above its bottom side,
// cut into a lower and an upper region along y = gap + 1 (spacing 0.5 m).
struct HoleNearSide {
    Polygon points;
    std::vector<std::vector<SideRow>> regions;
};

HoleNearSide holeNearSide(double gap) {
    return {{{0, 0},
             {6, 0},
             {6, gap + 1},
             {4, gap + 1},
             {4, gap},
             {2, gap},
             {2, gap + 1},
             {0, gap + 1},
             {2, gap + 2},
             {4, gap + 2},
             {6, 4},
             {0, 4}},
            {{{1, 2, 12, -2},
              {2, 3, 2, -2},
              {3, 4, 4, 2},
              {4, 5, 2, -2},
              {5, 6, 4, -2},
              {6, 7, 2, -2},
              {7, 8, 4, 2},
              {8, 1, 2, -2}},
             {{8, 7, 4, 2},
              {7, 9, 2, -2},
              {9, 10, 4, -2},
              {10, 4, 2, -2},
              {4, 3, 4, 2},
              {3, 11, 6, -2},
              {11, 12, 12, -2},
              {12, 8, 6, -2}}}};
}

// Follows "region R: ... give side S N segments[ and side T M segments]".
bool applySideCounts(const std::string& log, std::vector<std::vector<SideRow>>& regions) {
    const std::size_t at = log.rfind("Error: region ");
    const std::size_t give = log.rfind("; give side ");
    if (at == std::string::npos || give == std::string::npos || give < at) return false;
    int region = 0, side = 0, count = 0, side2 = 0, count2 = 0;
    if (std::sscanf(log.c_str() + at, "Error: region %d", &region) != 1) return false;
    const int read = std::sscanf(log.c_str() + give, "; give side %d %d segments and side %d %d segments", &side,
                                 &count, &side2, &count2);
    if (read < 2) return false;
    regions.at(region - 1).at(side - 1)[2] = count;
    if (read == 4) regions.at(region - 1).at(side2 - 1)[2] = count2;
    return true;
}

struct SliverCase {
    const char* name;
    HoleNearSide input;
    bool quadrilateral;
    const char* refusal;  // empty: meshed at once
};

// Each case gives a mesh at once or after the refusal's counts, and its
// corners' sines stay at 0.05 or above.
void expectNoSliver(const SliverCase& c) {
    HoleNearSide input = c.input;
    ToolRun run = runTool("sliver", geometryText(freeRegions(input.points, input.regions, {}, c.quadrilateral)));
    if (*c.refusal) {
        ASSERT_EQ(run.status, 1) << c.name << "\n" << run.log;
        EXPECT_FALSE(run.meshWritten) << c.name;
        EXPECT_NE(run.log.find(c.refusal), std::string::npos) << c.name << "\n" << run.log;
        ASSERT_TRUE(applySideCounts(run.log, input.regions)) << c.name << "\n" << run.log;
        run = runTool("remedied", geometryText(freeRegions(input.points, input.regions, {}, c.quadrilateral)));
    }
    ASSERT_EQ(run.status, 0) << c.name << "\n" << run.log;
    EXPECT_EQ(validateMesh(run.mesh), std::vector<std::string>{}) << c.name;
    EXPECT_EQ(conformityProblems(run.mesh), std::vector<std::string>{}) << c.name;
    EXPECT_GE(smallestScaledJacobian(run.mesh), 0.05) << c.name;
}

}  // namespace

// No corner of an accepted mesh has a scaled Jacobian below 0.05 where no
// corner of the input forces it. A boundary node close to a side of long
// segments (a hole near the outer side, a strip far narrower than its
// segments) leaves a triangle sliver across the gap; the run refuses it,
// naming the gap and the counts that leave segments a few gaps long, and
// those counts mesh the regions (checked here by the corners' sines).
TEST(MeshValidity, SliversAcrossAGapAreRefusedWithCountsThatMesh) {
    const SliverCase cases[] = {
        {"hole 0.01 m from the side, triangles", holeNearSide(0.01), false,
         "a node lies 0.01 m from side 5, whose segments are 0.5 m long; give side 5 25 segments and side 1 75 "
         "segments"},
        {"hole 0.01 m from the side, quadrilaterals", holeNearSide(0.01), true, ""},
    };
    for (const SliverCase& c : cases) expectNoSliver(c);
}

TEST(MeshValidity, SliversInARingAndAStripAreRefusedWithCountsThatMesh) {
    // A ring of four regions (a campaign's), its hole 2.5e-5 m from the
    // outer side of 0.95 mm segments.
    const HoleNearSide ring{{{0.00507677419, -0.000254488838},
                             {0.00253068224, 0.00445471112},
                             {-0.00193883345, 0.00483848866},
                             {-0.00553439622, 0.000966572071},
                             {-0.00289469372, -0.00486511688},
                             {0.00282207184, -0.00456653632},
                             {0.00167232339, -0.00357823668},
                             {0.00106638293, -0.00246841153},
                             {1.68962706e-05, -0.00241936431},
                             {-0.000886350639, -0.00328144448},
                             {-0.000228120855, -0.00465298708},
                             {0.00115978253, -0.00462874671}},
                            {{{7, 1, 6, 2}, {1, 2, 6, -2}, {2, 8, 8, 2}, {8, 7, 2, -2}},
                             {{8, 2, 8, 2}, {2, 3, 4, -2}, {3, 9, 8, 2}, {9, 8, 2, -2}},
                             {{9, 3, 8, 2}, {3, 4, 6, -2}, {4, 10, 6, 2}, {10, 9, 2, -2}},
                             {{10, 4, 6, 2},
                              {4, 5, 8, -2},
                              {5, 6, 6, -2},
                              {6, 1, 6, -2},
                              {1, 7, 6, 2},
                              {7, 12, 2, -2},
                              {12, 11, 2, -2},
                              {11, 10, 2, -2}}}};
    const SliverCase cases[] = {
        // Two nodes 25 m apart across a strip 1 m wide.
        {"strip 100 x 1, 40/2/4/2, triangles",
         {{{0, 0}, {100, 0}, {100, 1}, {0, 1}}, {{{1, 2, 40, -2}, {2, 3, 2, -2}, {3, 4, 4, -2}, {4, 1, 2, -2}}}},
         false,
         "Error: region 1: element 11 has a corner of 1.88 degrees at (50, 1): a node lies 1 m from side 3, whose "
         "segments are 25 m long; give side 3 13 segments"},
        {"ring with its hole near the outer side, triangles", ring, false,
         "Error: region 4: element 275 has a corner of 1.98 degrees at (0.00186928, -0.0046163): a node lies 2.46e-05 "
         "m from side 3, whose segments are 0.000954 m long; give side 3 30 segments and side 6 6 segments"},
    };
    for (const SliverCase& c : cases) expectNoSliver(c);
}

// A shared side that leaves the outline's corner of 44 degrees at point 1
// and splits it into 1.27 and 42.71 degrees gives region 1 a corner that no
// element can widen: the run refuses it, naming the region's corner, the
// outline's and the least angle that meshes; with the shared side moved to
// halve the corner both regions mesh with no corner's sine below 0.05.
TEST(MeshValidity, ACornerSplitIntoASliverByASharedSideIsRefused) {
    HoleNearSide input{{{14.2242787444331, 8.92886860141802},
                        {-17.775791392962, -10.1833477405384},
                        {-15.4516453276138, -15.7071288056929},
                        {-10.6218224654938, -16.2573544906977},
                        {-4.21066223045813, -20.1221810903432},
                        {6.33719359459898, -20.1529402148691},
                        {4.1421085651365, 2.60008565463373},
                        {-3.79710116905652, -2.17527314287774},
                        {-3.75342511362197, -3.81548569567689},
                        {-2.1993450535106, -3.36623327102673},
                        {-0.864408020282828, -4.13088815204815},
                        {1.75549133575531, -5.58264654678524}},
                       {{{7, 1, 4, 2},
                         {1, 2, 10, -2},
                         {2, 3, 2, -2},
                         {3, 4, 2, -2},
                         {4, 5, 2, -2},
                         {5, 11, 4, 2},
                         {11, 10, 2, -2},
                         {10, 9, 2, -2},
                         {9, 8, 2, -2},
                         {8, 7, 2, -2}},
                        {{11, 5, 4, 2}, {5, 6, 4, -2}, {6, 1, 8, -2}, {1, 7, 4, 2}, {7, 12, 2, -2}, {12, 11, 2, -2}}}};
    // The corners at point 1 from its sides' directions, in degrees.
    const double pi = std::acos(-1.0);
    const auto direction = [&](int from, int to) {
        const auto& p = input.points[from - 1];
        const auto& q = input.points[to - 1];
        return std::atan2(q.second - p.second, q.first - p.first) * 180.0 / pi;
    };
    const double toSide = direction(1, 2), toSeam = direction(1, 7), toOther = direction(1, 6);
    char expected[300];
    std::snprintf(expected, sizeof expected,
                  "has a corner of %.2f degrees at (14.2243, 8.92887): sides 1 and 2 of the "
                  "region meet there at %.2f degrees, where the outline's corner is %.2f degrees",
                  toSeam - toSide, toSeam - toSide, toOther - toSide);
    for (const bool quadrilateral : {true, false}) {
        ToolRun run = runTool("split", geometryText(freeRegions(input.points, input.regions, {}, quadrilateral)));
        if (quadrilateral) {
            ASSERT_EQ(run.status, 1) << run.log;
            EXPECT_FALSE(run.meshWritten);
            EXPECT_NE(run.log.find(expected), std::string::npos) << expected << "\n" << run.log;
            EXPECT_NE(run.log.find("meet it at 2.87 degrees or more"), std::string::npos) << run.log;
        } else if (run.status == 0) {
            EXPECT_GE(smallestScaledJacobian(run.mesh), 0.05) << "triangles";
        }
    }
    // The seam's end moved onto the bisector of the outline's corner.
    const double bisector = (toSide + toOther) / 2.0 * pi / 180.0;
    const auto& p1 = input.points[0];
    const auto& p7 = input.points[6];
    const double reach = std::hypot(p7.first - p1.first, p7.second - p1.second);
    input.points[6] = {p1.first + reach * std::cos(bisector), p1.second + reach * std::sin(bisector)};
    // Its quadrilaterals held a side 61 times shorter than their longest,
    // which the input's segments do not force: that is refused, naming the
    // element (counts that give the region comparable segments still leave
    // one 30 times shorter, so no remedy is asked of this input here).
    for (const bool quadrilateral : {true, false}) {
        const ToolRun run =
            runTool("halved", geometryText(freeRegions(input.points, input.regions, {}, quadrilateral)));
        if (quadrilateral && run.status != 0) {
            EXPECT_NE(lastError(run.log).find("times shorter than its longest"), std::string::npos) << run.log;
            EXPECT_FALSE(run.meshWritten);
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.log;
        EXPECT_EQ(validateMesh(run.mesh), std::vector<std::string>{});
        EXPECT_EQ(conformityProblems(run.mesh), std::vector<std::string>{});
        EXPECT_GE(smallestScaledJacobian(run.mesh), 0.05);
    }
}

namespace {

// Follows every count the refusal gives: "region R side S N segments",
// "region R side S and region Q side T N segments" and, after "Error:
// region R:", "side S N segments". False when it gives none.
bool applyEveryCount(const std::string& log, std::vector<std::vector<SideRow>>& regions) {
    const std::size_t at = log.rfind("Error: ");
    if (at == std::string::npos) return false;
    std::string line = log.substr(at, log.find('\n', at) - at);
    line = line.substr(0, line.find(" or "));  // the first of alternatives
    int current = 0;
    std::sscanf(line.c_str(), "Error: region %d:", &current);
    const std::regex count(R"((?:region (\d+) )?side (\d+)(?: and region (\d+) side (\d+))? (\d+) segments)");
    bool any = false;
    for (std::sregex_iterator m(line.begin(), line.end(), count), end; m != end; ++m) {
        const int n = std::stoi((*m)[5]);
        const int region = (*m)[1].matched ? std::stoi((*m)[1]) : current;
        if (region < 1) continue;
        regions.at(region - 1).at(std::stoi((*m)[2]) - 1)[2] = n;
        if ((*m)[3].matched) regions.at(std::stoi((*m)[3]) - 1).at(std::stoi((*m)[4]) - 1)[2] = n;
        any = true;
    }
    return any;
}

}  // namespace

// A refusal's counts account for every rule of the mesher, the even sides
// of a quadrilateral region included: a seam divided 8 and 7 (the faces made
// equal leave the second region an odd side), a region of an odd total, a
// side shared in part: following the counts mechanically gives a valid mesh
// within four rounds, and the first refusal names a count.
TEST(MeshValidity, RemediesKeepQuadrilateralTotalsEven) {
    struct Case {
        const char* name;
        HoleNearSide input;
        bool quadrilateral;
        const char* refusal;
        double area;
    };
    const Polygon twoSquares{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 0}, {20, 10}};
    const Case cases[] = {
        {"seam 8 and 7, quadrilaterals",
         {twoSquares,
          {{{1, 2, 8, -2}, {2, 3, 8, 2}, {3, 4, 8, -2}, {4, 1, 8, -2}},
           {{2, 5, 8, -2}, {5, 6, 7, -2}, {6, 3, 8, -2}, {3, 2, 7, 2}}}},
         true,
         "give both the same division count: region 1 side 2 and region 2 side 4 8 segments, and region 2 side 2 8 "
         "segments so that every side is even",
         200.0},
        {"seam 8 and 7, both totals odd with 8, quadrilaterals",
         {twoSquares,
          {{{1, 2, 8, -2}, {2, 3, 8, 2}, {3, 4, 8, -2}, {4, 1, 7, -2}},
           {{2, 5, 8, -2}, {5, 6, 7, -2}, {6, 3, 8, -2}, {3, 2, 7, 2}}}},
         true,
         "give both the same division count: region 1 side 2 and region 2 side 4 8 segments, and region 1 side 4 8 "
         "segments and region 2 side 2 8 segments so that every side is even",
         200.0},
        {"seam 8 and 7, triangles",
         {twoSquares,
          {{{1, 2, 8, -2}, {2, 3, 8, 2}, {3, 4, 8, -2}, {4, 1, 8, -2}},
           {{2, 5, 8, -2}, {5, 6, 7, -2}, {6, 3, 8, -2}, {3, 2, 7, 2}}}},
         false,
         "give both the same division count: region 1 side 2 and region 2 side 4 8 segments",
         200.0},
        {"pentagon of an odd total, quadrilaterals",
         {{{0, 0}, {10, 0}, {12, 6}, {5, 11}, {-2, 6}},
          {{{1, 2, 5, -2}, {2, 3, 6, -2}, {3, 4, 6, -2}, {4, 5, 6, -2}, {5, 1, 6, -2}}}},
         true,
         "region 1: the boundary has an odd number of segments (29), which quadrilateral meshing cannot halve; give "
         "side 1 6 segments",
         107.0},
        {"side shared in part, quadrilaterals",
         {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 0}, {20, 5}, {10, 5}},
          {{{1, 2, 8, -2}, {2, 3, 8, 2}, {3, 4, 8, -2}, {4, 1, 8, -2}},
           {{2, 5, 7, -2}, {5, 6, 4, -2}, {6, 7, 8, -2}, {7, 2, 3, 2}}}},
         true,
         "give region 2 side 4 4 segments and region 2 side 1 8 segments or region 1 side 2 6 segments",
         150.0},
    };
    for (const Case& c : cases) {
        HoleNearSide input = c.input;
        ToolRun run = runTool("remedy", geometryText(freeRegions(input.points, input.regions, {}, c.quadrilateral)));
        ASSERT_EQ(run.status, 1) << c.name << "\n" << run.log;
        EXPECT_NE(run.log.find(c.refusal), std::string::npos) << c.name << "\n" << run.log;
        for (int round = 0; round < 4 && run.status != 0; ++round) {
            ASSERT_TRUE(applyEveryCount(run.log, input.regions)) << c.name << " round " << round << "\n" << run.log;
            run = runTool("remedied", geometryText(freeRegions(input.points, input.regions, {}, c.quadrilateral)));
        }
        ASSERT_EQ(run.status, 0) << c.name << "\n" << run.log;
        ValidationOptions options;
        options.expectedArea = c.area;
        EXPECT_EQ(validateMesh(run.mesh, options), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(conformityProblems(run.mesh), std::vector<std::string>{}) << c.name;
    }
}

// An open slit whose mouth is 8.4e-5 of the region's size wide (a
// campaign's): at 1 mm the mouth's two nodes lie closer than 1e-7 m, and the
// run once took one for the other. Every scale gives the scaled mesh.
TEST(MeshValidity, OpenSlitGivesTheScaledMeshAtEveryScale) {
    const Polygon points{{0.0457002928121942, -0.5},
                         {0.440930746626189, 0.240142860486818},
                         {-0.0457002928121941, 0.5},
                         {-0.440930746626189, -0.240142860486818},
                         {-0.0676261834910412, -0.439484554874976},
                         {0.250198274335255, 0.155612053066681},
                         {-0.0675521692049924, -0.439524077920357}};
    const std::vector<std::vector<SideRow>> regions{
        {{1, 2, 5, -2}, {2, 3, 4, -2}, {3, 4, 5, -2}, {4, 5, 3, -2}, {5, 6, 4, -6}, {6, 7, 4, -7}, {7, 1, 1, -2}}};
    const auto scaled = [&](double factor) {
        Polygon p = points;
        for (auto& [x, y] : p) x *= factor, y *= factor;
        return p;
    };
    const ToolRun reference = runTool("slit-1", geometryText(freeRegions(points, regions, {}, false)));
    ASSERT_EQ(reference.status, 0) << reference.log;
    ValidationOptions options;
    options.allowDoubledNodes = true;  // the slit's faces keep their own nodes
    EXPECT_EQ(validateMesh(reference.mesh, options), std::vector<std::string>{});
    for (const double factor : {1e-3, 1e3, 1e4})
        expectScaledMesh(runTool("slit-scaled", geometryText(freeRegions(scaled(factor), regions, {}, false))),
                         reference, factor, "open slit at " + std::to_string(factor));
}

// Inputs a valid quadrilateral mesh exists for, once refused with no count:
// a beam seam between squares whose other sides have 7 segments, a quarter
// disc whose arc has 2 segments, two rectangles stretched 200:1. Each
// refusal names the region or the place and the counts; where it gives
// counts, following them meshes.
TEST(MeshValidity, RefusalsOfMeshableInputsGiveCountsThatMesh) {
    const Polygon twoSquares{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 0}, {20, 10}};
    HoleNearSide seam{twoSquares,
                      {{{1, 2, 7, -2}, {2, 3, 8, -6}, {3, 4, 7, -2}, {4, 1, 8, -2}},
                       {{2, 5, 7, -2}, {5, 6, 8, -2}, {6, 3, 7, -2}, {3, 2, 8, -6}}}};
    const std::vector<std::array<int, 4>> beam{{2, 3, 8, 0}};
    ToolRun run = runTool("beam-seam", geometryText(freeRegions(seam.points, seam.regions, beam, true)));
    ASSERT_EQ(run.status, 1) << run.log;
    EXPECT_NE(run.log.find("Error: Error in fixing beam vertex at (10, 0): number of elements (bd=-6) not equal to "
                           "2; give region 1 side 1 8 segments, region 1 side 3 8 segments, region 2 side 1 8 "
                           "segments and region 2 side 3 8 segments"),
              std::string::npos)
        << run.log;
    ASSERT_TRUE(applyEveryCount(run.log, seam.regions));
    run = runTool("beam-seam-even", geometryText(freeRegions(seam.points, seam.regions, beam, true)));
    ASSERT_EQ(run.status, 0) << run.log;
    ValidationOptions options;
    options.allowDoubledNodes = true;  // the beam's faces keep their own nodes
    options.expectedArea = 200.0;
    EXPECT_EQ(validateMesh(run.mesh, options), std::vector<std::string>{});

    // The arc of 2 segments: 4 segments in all halve into 2.
    std::string disc = readFile(fs::path(BRENNIX_TEST_DATA) / "mesher/quarter-disc-arc-2-q.i");
    run = runTool("quarter-disc", disc);
    ASSERT_EQ(run.status, 1) << run.log;
    EXPECT_NE(run.log.find("region 1: the halved boundary: the boundary is not one closed chain of segments; 4 "
                           "segments in all halve into fewer than 3: give side 2 4 segments"),
              std::string::npos)
        << run.log;
    EXPECT_EQ(run.log.find("lengthen"), std::string::npos) << run.log;
    const std::string arc = "1 1 3 0 1 2 1 2 3 0";  // the arc's segment line: limits 1 to 3
    ASSERT_NE(disc.find(arc), std::string::npos);
    disc.replace(disc.find(arc), arc.size(), "1 1 5 0 1 2 1 2 3 0");
    run = runTool("quarter-disc-4", disc);
    ASSERT_EQ(run.status, 0) << run.log;
    const double pi = std::acos(-1.0);
    // Its area: the polygon of the arc's chords.
    ValidationOptions discArea;
    std::vector<std::pair<double, double>> outline{{0, 0}, {10, 0}};
    for (int k = 1; k < 4; ++k) outline.emplace_back(10 * std::cos(k * pi / 8), 10 * std::sin(k * pi / 8));
    outline.emplace_back(0, 10);
    double twice = 0.0;
    for (std::size_t k = 0; k < outline.size(); ++k) {
        const auto& p = outline[k];
        const auto& q = outline[(k + 1) % outline.size()];
        twice += p.first * q.second - q.first * p.second;
    }
    discArea.expectedArea = twice / 2.0;
    EXPECT_EQ(validateMesh(run.mesh, discArea), std::vector<std::string>{});

    // Rectangles stretched 200:1: the refusal names the region.
    const Polygon thin{{0.402372303082116, -0.286755317811354}, {0.397203228363192, -0.297895678101336},
                       {0.394531416319979, -0.30365395214592},  {2.49902973431528, -1.2595944935585},
                       {2.49386065959636, -1.27073485384848},   {2.49118884755315, -1.27649312789306}};
    const std::vector<std::vector<SideRow>> grid{{{1, 2, 14, -2}, {2, 5, 12, 2}, {5, 4, 14, -2}, {4, 1, 12, -2}},
                                                 {{2, 3, 7, -2}, {3, 6, 12, -2}, {6, 5, 7, -2}, {5, 2, 12, 2}}};
    run = runTool("stretched", geometryText(freeRegions(thin, grid, {}, true)));
    if (run.status != 0) {
        EXPECT_NE(run.log.find("Error: region "), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("Error: invalid element"), std::string::npos) << run.log;
    }
}

// A ring 0.2 m across cut into four regions, its gap on one side 0.05 % of
// the ring wide (a campaign's): region 1, a strip 1e-4 m wide, has 8
// segments on one long side and 1, 4 and 3 of other lengths on the other,
// so that in triangles no node faces another closely enough and a corner
// of 177.82 degrees is left. The refusal names the region, the strip's
// sides and counts on every side along it (those shared with regions 3 and
// 4 too); following them gives a mesh whole against its input. Where the
// counts would run past all use, the refusal asks for a wider region.
TEST(MeshValidity, ThinStripRefusalGivesCountsThatMesh) {
    const Polygon ring{{0.157269608354115, -0.377435829933971},  {0.0104501498379299, -0.235346795042896},
                       {0.181844080035612, -0.352043225723769},  {0.181767372728961, -0.351968989874643},
                       {0.0368727339877841, -0.211742758367631}, {0.0350246215194266, -0.209954190832694},
                       {0.221628846273923, -0.310933946314702},  {0.221552138967272, -0.310859710465577},
                       {0.0766575002260951, -0.170633478958564}, {0.0748093877577376, -0.168844911423627},
                       {0.224161377586911, -0.308317102049884},  {0.0773419190707264, -0.166228067158809},
                       {0.157192901047464, -0.377361594084845},  {0.0122982623062874, -0.237135362577833},
                       {0.22408467028026, -0.308242866200758},   {0.0791900315390838, -0.168016634693746}};
    std::vector<std::vector<SideRow>> regions{
        {{1, 11, 8, -2}, {11, 15, 1, -2}, {15, 8, 1, 2}, {8, 4, 4, -2}, {4, 13, 3, 2}, {13, 1, 1, -2}},
        {{12, 2, 8, -2}, {2, 14, 1, -2}, {14, 5, 3, 2}, {5, 9, 4, -2}, {9, 16, 1, 2}, {16, 12, 1, -2}},
        {{13, 4, 3, 2}, {4, 5, 15, -2}, {5, 14, 3, 2}, {14, 13, 15, -2}},
        {{8, 15, 1, 2}, {15, 16, 15, -2}, {16, 9, 1, 2}, {9, 8, 15, -2}}};
    ToolRun run = runTool("thin-strip", geometryText(freeRegions(ring, regions, {}, false)));
    ASSERT_EQ(run.status, 1) << run.log;
    EXPECT_NE(run.log.find("Error: region 1: invalid element 2: corner 2 (node 6 at 0.199077, -0.334237) has an "
                           "angle of 177.82 degrees; region 1 is 0.000107 m wide between sides 1 and 3, whose "
                           "segments are up to 0.0143 m long: give side 1 113 segments, side 3 5 segments, side 4 "
                           "67 segments and side 5 42 segments, and region 3 side 1 42 segments and region 4 side 1 "
                           "5 segments"),
              std::string::npos)
        << run.log;
    ASSERT_TRUE(applyEveryCount(run.log, regions));
    const GeometrySpec remedied = freeRegions(ring, regions, {}, false);
    run = runTool("thin-strip-remedied", geometryText(remedied));
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(inputCheckProblems(remedied, run.mesh), std::vector<std::string>{});

    // A strip 10 m long divided 8 and 7: 1 mm wide, segments of 8 mm mend
    // it; 0.01 mm wide, the counts would be past all use.
    struct Case {
        double width;
        const char* refusal;
    };
    const Case strips[] = {
        {1e-3,
         "Error: region 1: invalid element 1: corner 2 (node 2 at 1.25, 0) has an angle of 179.63 degrees; region 1 "
         "is 0.001 m wide between sides 1 and 3, whose segments are up to 1.43 m long: give side 1 1250 segments "
         "and side 3 1250 segments"},
        {1e-5,
         "Error: region 1: invalid element 1: corner 2 (node 2 at 1.25, 0) has an angle of 180.00 degrees; region 1 "
         "is 1e-05 m wide between sides 1 and 3: segments short enough there would take 125000 on side 1; make the "
         "region wider there"},
    };
    for (const Case& c : strips) {
        const Polygon strip{{0, 0}, {10, 0}, {10, c.width}, {0, c.width}};
        std::vector<std::vector<SideRow>> sides{{{1, 2, 8, -2}, {2, 3, 1, -2}, {3, 4, 7, -2}, {4, 1, 1, -2}}};
        run = runTool("strip", geometryText(freeRegions(strip, sides, {}, false)));
        ASSERT_EQ(run.status, 1) << run.log;
        EXPECT_NE(run.log.find(c.refusal), std::string::npos) << run.log;
        if (!applyEveryCount(run.log, sides)) continue;
        const GeometrySpec mended = freeRegions(strip, sides, {}, false);
        run = runTool("strip-remedied", geometryText(mended));
        ASSERT_EQ(run.status, 0) << run.log;
        EXPECT_EQ(inputCheckProblems(mended, run.mesh), std::vector<std::string>{});
    }
}
