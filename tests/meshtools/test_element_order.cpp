// Element-order conversion on structured grids and small hand-built meshes:
// node counts, numbering, geometry, integration orders and the tables that
// name nodes.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "model/ModelChangeMark.h"
#include "GridMeshSupport.h"
#include "meshtools/ElementOrder.h"

using gridmesh::AddNodalRow;
using gridmesh::BuildGrid;
using gridmesh::GridOptions;
using gridmesh::NodeAt;
using gridmesh::PointOf;

namespace {

// Checks that the node count matches first, so indexing expected cannot run past its end. Then
// node j + 1 must lie at expected[j] within 1e-12.
void ExpectNumbering(const ModelData& model, const std::vector<std::pair<double, double>>& expected) {
    ASSERT_EQ(model.GetNodeCount(), static_cast<int>(expected.size()));
    for (int j = 0; j < model.GetNodeCount(); ++j) {
        const auto [y, z] = PointOf(model, j + 1);
        EXPECT_NEAR(y, expected[static_cast<std::size_t>(j)].first, 1e-12) << "node " << j + 1;
        EXPECT_NEAR(z, expected[static_cast<std::size_t>(j)].second, 1e-12) << "node " << j + 1;
    }
}

// Any n other than 4 or 8 goes to the 9-node conversion.
Failure ConvertTo(ModelData& model, int n) {
    switch (n) {
        case 4: return ConvertToLinear4(model);
        case 8: return ConvertToQuad8(model);
        default: return ConvertToQuad9(model);
    }
}

}  // namespace

TEST(ElementOrder, StructuredGridsGainAndLoseNodesAndStaySound) {
    struct Case {
        int from, to;
        // Expected node count after conversion. For nx = 3, ny = 2: a 9-node grid has full = 7 * 5
        // = 35 nodes, an 8-node grid drops the 6 centres and has 29, and a 4-node grid has 4 * 3 =
        // 12.
        int nodes(int nx, int ny) const {
            const int full = (2 * nx + 1) * (2 * ny + 1);
            if (to == 4) return (nx + 1) * (ny + 1);
            return to == 9 ? full : full - nx * ny;
        }
    };
    const Case cases[] = {{4, 9}, {4, 8}, {9, 8}, {8, 9}, {8, 4}, {9, 4}};
    const std::pair<int, int> grids[] = {{1, 1}, {2, 1}, {3, 2}, {4, 4}};
    for (const Case& c : cases)
        for (const auto& [nx, ny] : grids) {
            const std::string where = std::to_string(c.from) + " to " + std::to_string(c.to) + ", " +
                                      std::to_string(nx) + " x " + std::to_string(ny);
            SCOPED_TRACE(where);
            ModelData model;
            BuildGrid(model, {.nx = nx, .ny = ny, .nodesPerElement = c.from, .h = 0.5});
            // The expected numbering is taken from the unconverted grid, so the check does not
            // rest on the conversion under test.
            const auto expected = gridmesh::FirstMeetingOrder(model, 1, 1, c.to);
            // The mark is taken before converting, so Changed shows that the conversion altered
            // the model.
            ModelChangeMark mark;
            mark.Take(model);
            ASSERT_FALSE(ConvertTo(model, c.to).Failed());
            EXPECT_TRUE(mark.Changed(model));
            EXPECT_EQ(model.GetElementTable()->GetNodesPerElement(), c.to);
            EXPECT_EQ(model.GetNodeCount(), c.nodes(nx, ny));
            ASSERT_EQ(model.GetElementCount(), nx * ny);
            for (int j = 0; j < nx * ny; ++j) {
                EXPECT_EQ(model.GetElementTable()->GetId(j), j + 1);
                EXPECT_EQ(model.GetElementTable()->GetElementMaterial(j), 1);
            }
            ExpectNumbering(model, expected);
            // nx * ny * 0.25 is the grid's area with side h = 0.5; for example, 3 x 2 gives 1.5.
            gridmesh::ExpectSoundMesh(model, nx * ny * 0.25, where);
            gridmesh::ExpectSavesAndReadsBack(model, where);
        }
}

// Going 4 to 8 to 4 nodes leaves only the corners: 4 * 3 = 12 nodes at the positions and numbers
// that FirstMeetingOrder gave before.
TEST(ElementOrder, FourToEightToFourRestoresTheCornersNumberedElementByElement) {
    ModelData model;
    BuildGrid(model, {.nx = 3, .ny = 2, .nodesPerElement = 4});
    const auto corners = gridmesh::FirstMeetingOrder(model, 1, 1, 4);
    ASSERT_FALSE(ConvertToQuad8(model).Failed());
    ASSERT_FALSE(ConvertToLinear4(model).Failed());
    EXPECT_EQ(model.GetNodeCount(), 12);
    ExpectNumbering(model, corners);
    // Element 2 (the second of the bottom row) takes nodes 2 and 4 of element
    // 1 and adds 5 and 6.
    const ElementTable& e = *model.GetElementTable();
    // Element index 1 is the second element, read through its four corner node numbers.
    EXPECT_EQ((std::array{e.GetNodeNumber(1, 0), e.GetNodeNumber(1, 1), e.GetNodeNumber(1, 2), e.GetNodeNumber(1, 3)}),
              (std::array{2, 5, 6, 4}));
}

TEST(ElementOrder, LoneElementGetsItsNineNodesInGridOrder) {
    ModelData model;
    // With h = 2 the nine nodes fall on a grid of spacing 1, numbered row by row from the bottom.
    BuildGrid(model, {.nx = 1, .ny = 1, .nodesPerElement = 4, .h = 2.0});
    ASSERT_FALSE(ConvertToQuad9(model).Failed());
    const std::pair<double, double> grid[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(PointOf(model, k + 1), grid[k]) << "node " << k + 1;
    const std::vector<int> row = model.GetElementTable()->GetRowField0At(0);
    // The row lists corners 1, 3, 9, 7 going round the element, then the mid-side nodes 2, 6, 8,
    // 4, then the centre 5.
    EXPECT_EQ(row, (std::vector<int>{1, 3, 9, 7, 2, 6, 8, 4, 5}));
}

TEST(ElementOrder, IntegrationOrdersFollowTheNewOrder) {
    struct Case {
        int from, to;
        std::pair<int, int> before, after;
    };
    // The integration orders follow the target node count. Going 4 to 8 gives 2,2 from 2,1, going
    // 4 to 9 gives 3,3, and going 9 to 8 keeps 3,3, while going 8 to 9 raises 2,2 to 3,3.
    const Case cases[] = {
        {4, 8, {2, 1}, {2, 2}}, {4, 9, {2, 1}, {3, 3}}, {8, 4, {3, 3}, {2, 2}},
        {9, 4, {3, 3}, {2, 2}}, {8, 9, {2, 2}, {3, 3}}, {9, 8, {3, 3}, {3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        ModelData model;
        BuildGrid(model, {.nx = 2, .ny = 1, .nodesPerElement = c.from});
        model.GetElementTable()->SetIntegrationOrder1(c.before.first);
        model.GetElementTable()->SetIntegrationOrder2(c.before.second);
        ASSERT_FALSE(ConvertTo(model, c.to).Failed());
        EXPECT_EQ(model.GetElementTable()->GetIntegrationOrder1(), c.after.first);
        EXPECT_EQ(model.GetElementTable()->GetIntegrationOrder2(), c.after.second);
    }
}

TEST(ElementOrder, SameOrderChangesNothing) {
    ModelData model;
    // A 2 x 2 grid of 8-node elements has 5 * 5 - 4 = 21 nodes. Converting to the order it already
    // has succeeds and leaves the mark unchanged.
    BuildGrid(model, {.nx = 2, .ny = 2, .nodesPerElement = 8});
    ModelChangeMark mark;
    mark.Take(model);
    EXPECT_FALSE(ConvertToQuad8(model).Failed());
    EXPECT_FALSE(mark.Changed(model));
    EXPECT_EQ(model.GetNodeCount(), 21);
}

// A lone 8-node element whose top-left corner is node 5 and whose side 3-4
// mid-side node is node 7: 4 nodes give the corner the number 3.
TEST(ElementOrder, MembersKeepTheirSurvivingNodesAndSetNames) {
    ModelData model;
    model.Reset();
    NodeTable nodes;
    // The corners 1, 2, 3 and 5 lie at (0,0), (2,0), (2,2) and (0,2), and the rest are mid-side
    // nodes. Corners renumber in that order, so 5 becomes 3 and 3 becomes 4.
    const std::array<std::array<double, 2>, 8> at = {{{0, 0}, {2, 0}, {2, 2}, {1, 0}, {0, 2}, {2, 1}, {1, 2}, {0, 1}}};
    for (int k = 0; k < 8; ++k) nodes.AddNodeRow(k + 1, 0.0, at[k][0], at[k][1]);
    nodes.CountRows();
    nodes.RebuildIndex();
    model.ReplaceNodeTable(nodes);
    ElementTable elements(8);
    elements.AddElementRow(1, 1, std::array{1, 2, 3, 5, 4, 6, 7, 8});
    elements.CountRows();
    elements.RebuildIndex();
    model.ReplaceElementTable(elements);
    gridmesh::AddSetMember(model, 1, "setB", "5,setA,7", 0, 0, 1);
    gridmesh::AddSetMember(model, 1, "setB", "6", 0, 1, 1);     // mid-side only: goes
    // Final 3 and step 1 cover nodes 1, 2 and 3, which become 1, 2 and 4 after renumbering.
    gridmesh::AddSetMember(model, 1, "setB", "1", 3, 1, 1);     // corners 1, 2, 3
    gridmesh::AddSetMember(model, 1, "setB", "setA", 9, 2, 1);  // a name: final and step 0
    // Kind 1 rows land in the constraint table and kind 2 rows in the load table, as the checks
    // below read them.
    AddNodalRow(model, 1, "7", 0.0);                            // goes with node 7
    AddNodalRow(model, 2, "5", 10.0);

    ASSERT_FALSE(ConvertToLinear4(model).Failed());
    const SetMemberList* m = model.FindSetTable(SetKind::Node, "setB");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetCount(), 3);
    // Node 5 becomes 3, the name setA stays, and mid-side node 7 is dropped. The member naming
    // only node 6 disappears, which leaves 3 members.
    EXPECT_EQ(m->GetText(0), "3,setA");
    EXPECT_EQ(m->GetText(1), "1,2,4");
    EXPECT_EQ(m->GetText(2), "setA");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m->GetFinal(i), 0);
        EXPECT_EQ(m->GetIncrement(i), 0);
    }
    // The constraint on the dropped node 7 is removed, and the load on node 5 now targets node 3
    // with its value kept.
    EXPECT_EQ(model.GetNodalActionTable(NodalKind::Constraint)->GetCount(), 0);
    ASSERT_EQ(model.GetNodalActionTable(NodalKind::Load)->GetCount(), 1);
    EXPECT_EQ(model.GetNodalActionTable(NodalKind::Load)->GetTarget(0), "3");
    EXPECT_EQ(model.GetNodalActionTable(NodalKind::Load)->GetValue(0, 0), 10.0);
}

TEST(ElementOrder, CentreNodesGoWithTheirMembersAndLoads) {
    ModelData model;
    // A 2 x 1 grid of 9-node elements has 5 * 3 = 15 nodes, and dropping the two centres leaves
    // 13.
    BuildGrid(model, {.nx = 2, .ny = 1, .nodesPerElement = 9});
    const int centre1 = NodeAt(model, 0.5, 0.5), centre2 = NodeAt(model, 1.5, 0.5);
    const int corner = NodeAt(model, 1.0, 1.0);
    gridmesh::AddSetMember(model, 1, "centres", std::to_string(centre1) + "," + std::to_string(centre2), 0, 0, 1);
    gridmesh::AddSetMember(model, 1, "mixed", std::to_string(centre1), 0, 0, 1);
    gridmesh::AddSetMember(model, 1, "mixed", std::to_string(corner), 0, 0, 1);
    AddNodalRow(model, 2, std::to_string(centre2), 5.0);
    AddNodalRow(model, 2, std::to_string(corner), 7.0);

    ASSERT_FALSE(ConvertToQuad8(model).Failed());
    EXPECT_EQ(model.GetNodeCount(), 13);
    ASSERT_NE(model.FindSetTable(SetKind::Node, "centres"), nullptr);
    // A set made only of centres stays defined but has no members left.
    EXPECT_EQ(model.FindSetTable(SetKind::Node, "centres")->GetCount(), 0);
    const SetMemberList* mixed = model.FindSetTable(SetKind::Node, "mixed");
    ASSERT_EQ(mixed->GetCount(), 1);
    // In "mixed" only the corner's member survives, and it is renumbered by its position.
    EXPECT_EQ(mixed->GetText(0), std::to_string(NodeAt(model, 1.0, 1.0)));
    const NodalActionTable& loads = *model.GetNodalActionTable(NodalKind::Load);
    ASSERT_EQ(loads.GetCount(), 1);
    // The load on a centre goes with it, and the load on the corner keeps its value of 7.0 under
    // the corner's new number.
    EXPECT_EQ(loads.GetTarget(0), std::to_string(NodeAt(model, 1.0, 1.0)));
    EXPECT_EQ(loads.GetValue(0, 0), 7.0);
}

TEST(ElementOrder, ListTargetsNameTheNewNumbersAndKeepSetNames) {
    ModelData model;
    BuildGrid(model, {.nx = 2, .ny = 2, .nodesPerElement = 4});
    const auto p1 = PointOf(model, 1), p5 = PointOf(model, 5);
    AddNodalRow(model, 2, "1,5,SETA", 3.0);
    ASSERT_FALSE(ConvertToQuad9(model).Failed());
    const NodalActionTable& loads = *model.GetNodalActionTable(NodalKind::Load);
    ASSERT_EQ(loads.GetCount(), 1);
    // Each number in a list target is mapped by its point to the node's new number, while the set
    // name keeps its place and spelling.
    const std::string expected = std::to_string(NodeAt(model, p1.first, p1.second)) + "," +
                                 std::to_string(NodeAt(model, p5.first, p5.second)) + ",SETA";
    EXPECT_EQ(loads.GetTarget(0), expected);
}

TEST(ElementOrder, MeshNumberedFromTheTopStaysConnected) {
    ModelData model;
    // Numbering from the top must still give a connected 7 * 5 = 35-node mesh with an area of 3 *
    // 2 = 6.
    BuildGrid(model, {.nx = 3, .ny = 2, .nodesPerElement = 4, .fromTop = true});
    ASSERT_FALSE(ConvertToQuad9(model).Failed());
    EXPECT_EQ(model.GetNodeCount(), 35);
    gridmesh::ExpectSoundMesh(model, 6.0, "from the top");
}

TEST(ElementOrder, ElementNamingAnUndefinedNodeLeavesTheModelUnchanged) {
    ModelData model;
    BuildGrid(model, {.nx = 2, .ny = 1, .nodesPerElement = 4});
    // Element index 1 (id 2) is given node 40, which does not exist.
    model.GetElementTable()->SetNodeNumber(1, 2, 40);
    ModelChangeMark mark;
    mark.Take(model);
    // The failure names the element by id and the missing node. The model keeps its 3 * 2 = 6
    // nodes and stays a 4-node mesh.
    EXPECT_EQ(ConvertToQuad8(model).Why(), "Element 2 names node 40, which is not defined");
    EXPECT_FALSE(mark.Changed(model));
    EXPECT_EQ(model.GetNodeCount(), 6);
    EXPECT_EQ(model.GetElementTable()->GetNodesPerElement(), 4);
}

TEST(ElementOrder, NumbersWithGapsAreFoundThroughTheMaps) {
    ModelData model;
    // With nodeOffset 100 the node numbers start above 100, so lookups must go through the id maps
    // rather than by position.
    BuildGrid(model, {.nx = 2, .ny = 2, .nodesPerElement = 4, .nodeOffset = 100});
    // Element numbers with gaps as well: 1, 2, 3, 4 become 10, 20, 30, 40.
    for (int j = 0; j < 4; ++j) model.GetElementTable()->SetId(j, 10 * (j + 1));
    // The index is rebuilt before converting, after the element ids have been renumbered.
    model.RebuildNodeIndex();
    AddNodalRow(model, 1, "105", 0.0);  // the centre node
    ASSERT_FALSE(ConvertToQuad8(model).Failed());
    EXPECT_EQ(model.GetNodeCount(), 21);
    // Element ids survive conversion, so index 3 still holds id 40.
    EXPECT_EQ(model.GetElementTable()->GetId(3), 40);
    EXPECT_EQ(model.GetNodalActionTable(NodalKind::Constraint)->GetTarget(0), std::to_string(NodeAt(model, 1.0, 1.0)));
    gridmesh::ExpectSoundMesh(model, 4.0, "gaps");
}

TEST(ElementOrder, MaterialsStayWithTheirElements) {
    ModelData model;
    // The materials alternate 1, 2 by element. The conversion must keep them, and reassigning them
    // from the material texts must give the same list.
    BuildGrid(model, {.nx = 3, .ny = 2, .nodesPerElement = 8, .twoMaterials = true});
    const std::vector<int> before = gridmesh::ElementMaterials(model);
    EXPECT_EQ(before, (std::vector<int>{1, 2, 1, 2, 1, 2}));
    ASSERT_FALSE(ConvertToQuad9(model).Failed());
    EXPECT_EQ(gridmesh::ElementMaterials(model), before);
    // The material texts still give every element its material.
    model.AssignMaterialsToElements();
    EXPECT_EQ(gridmesh::ElementMaterials(model), before);
}

TEST(ElementOrder, NodePathsNameNodesAtTheSamePoints) {
    ModelData model;
    BuildGrid(model, {.nx = 3, .ny = 3, .nodesPerElement = 4});
    // Nodes 1, 5, 9 and 13 form the x = 0 column of the 4 x 4 node grid.
    const NodePath listed = gridmesh::NodeListPath("column", {1, 5, 9, 13});
    model.AddNodePath(listed);
    NodePath between;
    between.mode = 1;
    between.name = "bottom";
    between.startNode = 1;
    between.endNode = 4;
    model.ResolveNodePath(between.nodes, "1", "4");
    model.AddNodePath(between);
    // A copy of the column under another name, later narrowed to a centre node so that it empties.
    NodePath lost = listed;
    lost.name = "lost";
    model.AddNodePath(lost);

    // Going 4 to 8 to 9 nodes keeps the paths at their points and adds centres, so the third path
    // can then be pointed at one.
    ASSERT_FALSE(ConvertToQuad8(model).Failed());
    ASSERT_FALSE(ConvertToQuad9(model).Failed());
    // Drop the centre of element 1 from the third path by hand: convert a
    // path naming a centre node to 8 nodes.
    model.NodePathAt(2)->nodes = {NodeAt(model, 0.5, 0.5)};
    model.NodePathAt(2)->nodeListText = std::to_string(NodeAt(model, 0.5, 0.5));
    // Converting 9 to 8 drops the centres, which empties the third path.
    ASSERT_FALSE(ConvertToQuad8(model).Failed());

    const NodePath* column = model.NodePathAt(0);
    std::vector<int> expected;
    // The column's nodes are renumbered by point, at (0,0) up to (0,3), and its list text is
    // rebuilt from them.
    for (int k = 0; k < 4; ++k) expected.push_back(NodeAt(model, 0.0, k));
    EXPECT_EQ(column->nodes, expected);
    EXPECT_EQ(column->nodeListText, ModelData::JoinNumbers(expected));
    const NodePath* bottom = model.NodePathAt(1);
    EXPECT_EQ(bottom->startNode, NodeAt(model, 0.0, 0.0));
    EXPECT_EQ(bottom->endNode, NodeAt(model, 3.0, 0.0));
    // Three elements along the bottom give 4 corners and 3 mid-side nodes, which makes 7.
    EXPECT_EQ(bottom->nodes.size(), 7u);  // corners and mid-side nodes along the side
    const NodePath* gone = model.NodePathAt(2);
    EXPECT_EQ(gone->name, "lost");
    EXPECT_TRUE(gone->nodes.empty());
    EXPECT_EQ(gone->nodeListText, "");
}
