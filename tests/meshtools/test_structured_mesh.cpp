// The structured slab mesh: node positions and element numbering of the
// three slab kinds with 4, 8 and 9 nodes, checked against the layout the
// elements must have (shared sides, mid-side nodes half-way between their
// corners) and against hand-made answers.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/ModelChangeMark.h"
#include "GridLineTables.h"
#include "meshtools/StructuredMesh.h"
#include "model/ModelData.h"

namespace {

using meshtest::FillGrid;
using SpanRow = meshtest::Span;

// Node numbers of the element in table row row, in stored order: the four corners first, then
// mid-side and centre nodes when present.
std::vector<int> ElementNodes(const ModelData& m, int row) {
    const ElementTable* t = m.GetElementTable();
    std::vector<int> n;
    for (int j = 0; j < t->GetNodesPerElement(); ++j) n.push_back(t->GetNodeNumber(row, j));
    return n;
}

// Finds the node's y and z through its number; an unknown number fails the test and gives the
// origin so the caller can go on.
std::pair<double, double> NodeYZ(const ModelData& m, int number) {
    const int row = m.NodeRowOfNumber(number);
    EXPECT_GE(row, 0) << "node " << number;
    if (row < 0) return {0.0, 0.0};
    return {m.GetNodeTable()->GetY(row), m.GetNodeTable()->GetZ(row)};
}

// Rounds to 1e-9 and keeps distinct values, so node layouts are compared by their sets of
// coordinates without float noise or repeats.
std::set<double> Rounded(const std::vector<double>& v) {
    std::set<double> s;
    for (double x : v) s.insert(std::round(x * 1e9) / 1e9);
    return s;
}

// What every generated mesh must satisfy: numbers 1..n found through the
// maps, x = 0, every element's nodes present, all elements turning the same
// way, a side on two elements flagged 1 and 3 and a side on one flagged 0,
// and (for the straight kinds) mid-side nodes half-way between their
// corners and the centre node at the corners' mean.
void CheckMeshInvariants(const ModelData& m, bool straight) {
    const NodeTable* nodes = m.GetNodeTable();
    const ElementTable* elements = m.GetElementTable();
    ASSERT_TRUE(nodes && elements);
    EXPECT_EQ(m.GetNodeCount(), nodes->GetCount());
    // The nodeCount field must match the table as well.
    EXPECT_EQ(m.nodeCount, nodes->GetCount());
    for (int i = 0; i < nodes->GetCount(); ++i) {
        EXPECT_EQ(nodes->GetNodeId(i), i + 1);
        EXPECT_EQ(m.NodeRowOfNumber(i + 1), i);
        EXPECT_EQ(nodes->GetX(i), 0.0);
    }
    const int npe = elements->GetNodesPerElement();
    std::map<std::pair<int, int>, int> sideUse;
    int orientation = 0;
    for (int e = 0; e < elements->GetCount(); ++e) {
        SCOPED_TRACE("element " + std::to_string(e + 1));
        EXPECT_EQ(elements->GetId(e), e + 1);
        EXPECT_EQ(m.ElementRowOfNumber(e + 1), e);
        EXPECT_EQ(elements->GetElementMaterial(e), 1);
        const std::vector<int> n = ElementNodes(m, e);
        std::vector<std::pair<double, double>> p;
        for (int id : n) p.push_back(NodeYZ(m, id));
        double area = 0.0;
        // Shoelace sum over the four corners, twice the signed area; its sign tells whether the
        // corners turn clockwise or anticlockwise.
        for (int k = 0; k < 4; ++k) area += p[k].first * p[(k + 1) % 4].second - p[(k + 1) % 4].first * p[k].second;
        // An area within 1e-12 of zero counts as degenerate and fails.
        const int sign = area > 1e-12 ? 1 : area < -1e-12 ? -1 : 0;
        EXPECT_NE(sign, 0);
        if (orientation == 0) orientation = sign;
        EXPECT_EQ(sign, orientation);
        // Sides are keyed by their sorted corner numbers, so two elements meeting along a side,
        // which run it in opposite directions, count the same key twice.
        for (int k = 0; k < 4; ++k) ++sideUse[std::minmax(n[k], n[(k + 1) % 4])];
        if (straight && npe > 4)
            for (int k = 0; k < 4; ++k) {
                // Mid-side node 4 + k lies between corners k and k + 1, the last one closing back
                // to corner 0.
                EXPECT_NEAR(p[4 + k].first, (p[k].first + p[(k + 1) % 4].first) / 2, 1e-12);
                EXPECT_NEAR(p[4 + k].second, (p[k].second + p[(k + 1) % 4].second) / 2, 1e-12);
            }
        if (straight && npe == 9) {
            EXPECT_NEAR(p[8].first, (p[0].first + p[1].first + p[2].first + p[3].first) / 4, 1e-12);
            EXPECT_NEAR(p[8].second, (p[0].second + p[1].second + p[2].second + p[3].second) / 4, 1e-12);
        }
    }
    // Flags are stored four per element, side k of element e at 4e + k.
    ASSERT_EQ(m.edgeFlags.size(), static_cast<size_t>(elements->GetCount()) * 4);
    for (int e = 0; e < elements->GetCount(); ++e) {
        const std::vector<int> n = ElementNodes(m, e);
        for (int k = 0; k < 4; ++k) {
            const int flag = m.edgeFlags[static_cast<size_t>(4 * e + k)];
            // A side used by one element lies on the boundary.
            if (sideUse[std::minmax(n[k], n[(k + 1) % 4])] == 1)
                EXPECT_EQ(flag, 0) << "element " << e + 1 << " side " << k + 1;
            else
                EXPECT_TRUE(flag == 1 || flag == 3) << "element " << e + 1 << " side " << k + 1 << ": " << flag;
        }
    }
}

// One mesh to generate and what it must give: lx, ly and nx, ny drive the rectangle, grid1 and
// grid2 the grid-line spans, each a division count and a length.
struct MeshCase {
    const char* what;
    GridOption kind;
    int npe;
    double lx, ly;
    int nx, ny;
    std::vector<SpanRow> grid1;
    std::vector<SpanRow> grid2;
    int wantNodes;
    int wantElements;
    std::vector<std::vector<int>> wantFirstElements;  // element 1, 2, ... as far as given
    std::vector<double> wantY;                        // the distinct node y values, when given
    std::vector<double> wantZ;
};

// Nodes are numbered row by row from the top-left; for 8 nodes on 5 x 5, rows alternate between 11
// nodes and 6 mid-side nodes, so 6 x 11 + 5 x 6 = 96, and element 1 has corners 1, 3, 20, 18 and
// mid-sides 2, 13, 19, 12.
TEST(StructuredMesh, GeneratesTheLayoutOfEveryKindAndElementType) {
    const std::vector<MeshCase> cases = {
        {"rectangle, 4 nodes, 2 x 1",
         GridOption::Equal,
         4,
         2.0,
         1.0,
         2,
         1,
         {},
         {},
         6,
         2,
         {{1, 2, 5, 4}, {2, 3, 6, 5}},
         {-1.0, 0.0, 1.0},
         {0.5, -0.5}},
        {"rectangle, 8 nodes, 1 x 1",
         GridOption::Equal,
         8,
         1.0,
         1.0,
         1,
         1,
         {},
         {},
         8,
         1,
         {{1, 3, 8, 6, 2, 5, 7, 4}},
         {},
         {}},
        {"rectangle, 8 nodes, 2 x 2", GridOption::Equal, 8, 1.0, 1.0, 2, 2, {}, {}, 21, 4, {}, {}, {}},
        {"rectangle, 9 nodes, 1 x 1",
         GridOption::Equal,
         9,
         1.0,
         1.0,
         1,
         1,
         {},
         {},
         9,
         1,
         {{1, 3, 9, 7, 2, 6, 8, 4, 5}},
         {},
         {}},
        {"rectangle, 9 nodes, 2 x 2", GridOption::Equal, 9, 1.0, 1.0, 2, 2, {}, {}, 25, 4, {}, {}, {}},
        {"rectangle, 8 nodes, 5 x 5",
         GridOption::Equal,
         8,
         1.0,
         1.0,
         5,
         5,
         {},
         {},
         96,
         25,
         {{1, 3, 20, 18, 2, 13, 19, 12}},
         {},
         {}},
        {"rectangle, 4 nodes, 3 x 2, unequal sides",
         GridOption::Equal,
         4,
         3.0,
         8.0,
         3,
         2,
         {},
         {},
         12,
         6,
         {},
         {-1.5, -0.5, 0.5, 1.5},
         {4.0, 0.0, -4.0}},
        {"grid lines, 4 nodes, direction 2 from direction 1",
         GridOption::GridLines,
         4,
         0,
         0,
         0,
         0,
         {{2, 2.0}, {1, 4.0}},
         {},
         16,
         9,
         {},
         {-3.0, -2.0, -1.0, 3.0},
         {3.0, 2.0, 1.0, -3.0}},
        {"grid lines, 8 nodes", GridOption::GridLines, 8, 0, 0, 0, 0, {{2, 2.0}, {1, 4.0}}, {}, 40, 9, {}, {}, {}},
        {"grid lines, 9 nodes", GridOption::GridLines, 9, 0, 0, 0, 0, {{2, 2.0}, {1, 4.0}}, {}, 49, 9, {}, {}, {}},
        {"grid lines in both directions",
         GridOption::GridLines,
         4,
         0,
         0,
         0,
         0,
         {{1, 1.0}, {2, 1.0}},
         {{1, 4.0}},
         8,
         3,
         {},
         {-1.0, 0.0, 0.5, 1.0},
         {2.0, -2.0}},
        {"grid lines: spans without divisions or length are passed over",
         GridOption::GridLines,
         4,
         0,
         0,
         0,
         0,
         {{0, 5.0}, {2, 2.0}, {3, 0.0}, {1, -1.0}, {1, 4.0}},
         {{2, 0.0}},
         16,
         9,
         {},
         {-3.0, -2.0, -1.0, 3.0},
         {3.0, 2.0, 1.0, -3.0}},
        {"rectangle: width and second count 0 take the first",
         GridOption::Equal,
         4,
         2.0,
         0.0,
         2,
         0,
         {},
         {},
         9,
         4,
         {},
         {-1.0, 0.0, 1.0},
         {1.0, 0.0, -1.0}},
    };
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.what);
        ModelData m;
        m.Reset();
        m.SetMeshParameters(c.kind, c.lx, c.ly, c.nx, c.ny, c.npe);
        // Spans of 2 and 1 divisions over lengths 2 and 4 give y at -3, -2, -1 and 3, six units
        // centred on zero; spans with 0 divisions, length 0 or a negative length are dropped,
        // leaving the same layout.
        FillGrid(m, 1, c.grid1);
        // An empty list here leaves direction 2 to follow direction 1, which mirrors the y values
        // into z.
        FillGrid(m, 2, c.grid2);
        ASSERT_TRUE(GenerateStructuredMesh(m));
        ASSERT_EQ(m.GetNodeCount(), c.wantNodes);
        ASSERT_EQ(m.GetElementCount(), c.wantElements);
        EXPECT_EQ(m.GetElementTable()->GetNodesPerElement(), c.npe);
        for (size_t e = 0; e < c.wantFirstElements.size(); ++e)
            EXPECT_EQ(ElementNodes(m, static_cast<int>(e)), c.wantFirstElements[e]) << "element " << e + 1;
        std::vector<double> ys, zs;
        for (int i = 0; i < m.GetNodeCount(); ++i) {
            ys.push_back(m.GetNodeTable()->GetY(i));
            zs.push_back(m.GetNodeTable()->GetZ(i));
        }
        if (!c.wantY.empty()) {
            EXPECT_EQ(Rounded(ys), Rounded(c.wantY));
        }
        if (!c.wantZ.empty()) {
            EXPECT_EQ(Rounded(zs), Rounded(c.wantZ));
        }
        // The top-left node first, the bottom-right one last.
        EXPECT_NEAR(ys.front(), m.Bounds().minY, 1e-12);
        EXPECT_NEAR(zs.front(), m.Bounds().maxZ, 1e-12);
        EXPECT_NEAR(ys.back(), m.Bounds().maxY, 1e-12);
        EXPECT_NEAR(zs.back(), m.Bounds().minZ, 1e-12);
        // Two integration points per direction for 4 and 8 nodes, three for 9.
        const int order = c.npe == 9 ? 3 : 2;
        EXPECT_EQ(m.GetElementTable()->GetIntegrationOrder1(), order);
        EXPECT_EQ(m.GetElementTable()->GetIntegrationOrder2(), order);
        // Every case here has straight sides, so the mid-side and centre checks apply.
        CheckMeshInvariants(m, true);
    }
}

// Four divisions give 4 x 4 elements; 8 nodes drop the 16 centres of a 9 x 9 grid, leaving 5 rows
// of 9 plus 4 rows of 5 = 65 nodes.
TEST(StructuredMesh, CircularSlabPutsTheOuterRingOnTheCircle) {
    for (int npe : {4, 8, 9}) {
        SCOPED_TRACE(npe);
        ModelData m;
        m.Reset();
        m.SetMeshParameters(GridOption::Circle, 10.0, 3.0, 4, 7, npe);  // width and second count are not used
        ASSERT_TRUE(GenerateStructuredMesh(m));
        const int side = npe == 4 ? 5 : 9;
        ASSERT_EQ(m.GetNodeCount(), npe == 8 ? 9 * 5 + 4 * 5 : side * side);
        EXPECT_EQ(m.GetElementCount(), 16);
        int onCircle = 0;
        for (int i = 0; i < m.GetNodeCount(); ++i) {
            const double r = std::hypot(m.GetNodeTable()->GetY(i), m.GetNodeTable()->GetZ(i));
            EXPECT_LE(r, 5.0 + 1e-12);
            if (std::fabs(r - 5.0) < 1e-12) ++onCircle;
        }
        // The boundary of a 5 x 5 grid has 16 nodes and that of a 9 x 9 grid 32, all at radius 5.
        EXPECT_EQ(onCircle, npe == 4 ? 16 : 32);
        // Mapped sides curve, so mid-side nodes need not sit at their corners' mean and only the
        // shared checks are run.
        CheckMeshInvariants(m, false);
    }
    // 4 nodes: the centre node 13 stays at the centre.
    ModelData m;
    m.Reset();
    m.SetMeshParameters(GridOption::Circle, 10.0, 10.0, 4, 4, 4);
    ASSERT_TRUE(GenerateStructuredMesh(m));
    // Node 13 is the middle of the 5 x 5 grid, in its third row and column.
    EXPECT_EQ(NodeYZ(m, 13), std::make_pair(0.0, 0.0));
}

TEST(StructuredMesh, MapSquareToRoundBlendsEachRingTowardsItsCircle) {
    struct Case {
        double y, z;
        GridOption option;
        double wantY, wantZ;
    };
    // A corner at 5, 5 lands on the circle of radius 5 at this value in both y and z.
    const double h = std::sqrt(0.5) * 5.0;
    // A point on the ring at half the radius is weighted one half: its square position 2.5 is
    // blended equally with its circle point at 2.5 times the root of one half.
    const Case cases[] = {
        {5.0, 5.0, GridOption::Circle, h, h},           // a corner of the outer ring on the circle
        {-5.0, 5.0, GridOption::Circle, -h, h},         //
        {5.0, -5.0, GridOption::Circle, h, -h},         //
        {-5.0, -5.0, GridOption::Circle, -h, -h},       //
        {5.0, 0.0, GridOption::Circle, 5.0, 0.0},       // mid-sides stay
        {0.0, -5.0, GridOption::Circle, 0.0, -5.0},     //
        {0.0, 0.0, GridOption::Circle, 0.0, 0.0},       // the centre
        {1e-17, -1e-17, GridOption::Circle, 0.0, 0.0},  //
        {2.5, 2.5, GridOption::Circle, 2.5 * 0.5 + 0.5 * 2.5 * std::sqrt(0.5),
         2.5 * 0.5 + 0.5 * 2.5 * std::sqrt(0.5)},  // half-blended
        {3.0, 4.0, GridOption::Equal, 3.0, 4.0},   // other options: unchanged
        {3.0, 4.0, GridOption::GridLines, 3.0, 4.0},
    };
    for (const Case& c : cases) {
        // Outputs start at -99, so a call that writes nothing fails.
        double y = -99, z = -99;
        MapSquareToRound(c.y, c.z, y, z, 10.0, 10.0, c.option);
        EXPECT_NEAR(y, c.wantY, 1e-12) << c.y << ", " << c.z;
        EXPECT_NEAR(z, c.wantZ, 1e-12) << c.y << ", " << c.z;
    }
}

TEST(StructuredMesh, DefaultSlabHasItsMaterialCutLinesAndFlags) {
    ModelData m;
    m.Reset();
    ModelChangeMark mark;
    mark.Take(m);
    ASSERT_TRUE(GenerateStructuredMesh(m));  // a new model: 1 x 1, 5 x 5, 8 nodes
    EXPECT_EQ(m.GetNodeCount(), 96);
    // Element 25 is the bottom-right one, its corners 77, 79, 96, 94 taken from its top-left
    // corner round.
    EXPECT_EQ(ElementNodes(m, 24), (std::vector<int>{77, 79, 96, 94, 78, 85, 95, 84}));
    EXPECT_NEAR(NodeYZ(m, 1).first, -0.5, 1e-12);
    EXPECT_NEAR(NodeYZ(m, 1).second, 0.5, 1e-12);
    EXPECT_NEAR(NodeYZ(m, 96).first, 0.5, 1e-12);
    EXPECT_NEAR(NodeYZ(m, 96).second, -0.5, 1e-12);
    const MaterialTable* mat = m.GetMaterialTable();
    ASSERT_EQ(mat->GetCount(), 1);
    const MaterialRow* row = mat->GetRow(0);
    EXPECT_EQ(row->element, "ALL");
    EXPECT_EQ(row->type, 0);
    EXPECT_EQ(row->E, 2000.0);
    EXPECT_EQ(row->Es, 2000.0);
    EXPECT_EQ(row->nu, 0.3);
    EXPECT_EQ(row->thickness, 1.0);
    const CutLineTable* cuts = m.GetStoredCutLines();
    ASSERT_EQ(cuts->GetCount(), 2);
    // The two cut lines cross at the centre of the 1 x 1 slab and reach 0.1 beyond each of its
    // edges at 0.5.
    EXPECT_NEAR(cuts->GetStartY(0), -0.6, 1e-12);
    EXPECT_EQ(cuts->GetStartZ(0), 0.0);
    EXPECT_NEAR(cuts->GetEndY(0), 0.6, 1e-12);
    EXPECT_EQ(cuts->GetEndZ(0), 0.0);
    EXPECT_EQ(cuts->GetStartY(1), 0.0);
    EXPECT_NEAR(cuts->GetStartZ(1), -0.6, 1e-12);
    EXPECT_EQ(cuts->GetEndY(1), 0.0);
    EXPECT_NEAR(cuts->GetEndZ(1), 0.6, 1e-12);
    EXPECT_EQ(cuts->GetInterpolationOption(), 1);
    EXPECT_EQ(cuts->GetSegmentDivisionCode(), 2);
    // Generating the default mesh counts as a change to the model.
    EXPECT_TRUE(mark.Changed(m));
}

TEST(StructuredMesh, ParametersThatGiveNoMeshLeaveTheModelAlone) {
    struct Case {
        const char* what;
        GridOption kind;
        int npe;
        double lx;
        int nx, ny;
        std::vector<SpanRow> grid1;
    };
    const Case cases[] = {
        {"no divisions", GridOption::Equal, 8, 1.0, 0, 5, {}},
        {"no length", GridOption::Equal, 8, 0.0, 5, 5, {}},
        {"negative diameter", GridOption::Circle, 4, -2.0, 5, 5, {}},
        {"6 nodes per element", GridOption::Equal, 6, 1.0, 5, 5, {}},
        {"unknown kind", static_cast<GridOption>(3), 4, 1.0, 5, 5, {}},
        {"grid lines without a usable span", GridOption::GridLines, 4, 1.0, 5, 5, {{0, 1.0}, {2, 0.0}}},
        {"more than 100,000,000 nodes", GridOption::Equal, 4, 1.0, 20000, 20000, {}},
        {"node count beyond 32 bits", GridOption::Equal, 9, 1.0, 2000000000, 2000000000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelData m;
        m.Reset();
        ModelChangeMark mark;
        mark.Take(m);
        // The second length is 1.0 in every case; only lx carries the case's length.
        m.SetMeshParameters(c.kind, c.lx, 1.0, c.nx, c.ny, c.npe);
        FillGrid(m, 1, c.grid1);
        EXPECT_FALSE(GenerateStructuredMesh(m));
        // A refusal leaves no nodes, elements or materials, and no change from the freshly reset
        // model.
        EXPECT_EQ(m.GetNodeCount(), 0);
        EXPECT_EQ(m.GetElementCount(), 0);
        EXPECT_EQ(m.GetMaterialTable()->GetCount(), 0);
        EXPECT_FALSE(mark.Changed(m));
    }
    // 20001 squared, computed in 64 bits, which puts the 20000 x 20000 case over 100,000,000
    // nodes; 5 nodes per element is not a supported type and gives -1.
    EXPECT_EQ(StructuredNodeCount(20000, 20000, 4), 400040001LL);
    EXPECT_EQ(StructuredNodeCount(1, 1, 5), -1);
}

}  // namespace
