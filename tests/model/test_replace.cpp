// Handing working copies of tables back to the model: in place when the row
// counts agree, a new table otherwise, the modified flag only on a change.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/ModelChangeMark.h"
#include "test_solver_input_support.h"

using bridgetest::ReadModelText;

namespace {

// The model every replace test starts from: six nodes, two four-node elements that share nodes 2
// and 3, two material rows (the second, RIBS, with a rib section line), one nodal load row on node
// 3, one concentrated stiffness row, one edge load row and the node sets ALL and TOP. Each table
// therefore has one row to copy or edit. The stiffness nodal and edge tables and the concentrated
// load table start empty, which the kind test relies on.
const char* const kModel =
    "V4.1\nNODE_DATA\n*\t1\t0\t0\t0\n*\t2\t0\t1\t0\n*\t3\t0\t1\t1\n*\t4\t0\t0\t1\n*\t5\t0\t2\t0\n*\t6\t0\t2\t1\n"
    "END_NODE_DATA\nMATERIAL_DATA\n*\tALL\t0\t3e+07\t2e+08\t0.2\t0.5\n*\tRIBS\t2\t3e+07\t2e+08\t0.2\t0.25\n"
    "*\t0.6\t0.3\t1.2\t0.5\t0.25\t1\t0.8\n*\t1.2e+06\t900000\t45000\t80000\t6e+06\t5.5e+06\nEND_MATERIAL_DATA\n"
    "ELEMENT_DATA\n\tLINEAR4\tNORMAL_INTEGRATION\n*\t1\t1\t1\t2\t3\t4\n*\t2\t1\t2\t5\t6\t3\nEND_ELEMENT_DATA\n"
    "NODAL_LOAD_DATA\n*\t3\t 1  0  0  0  0  0 \t-10\t0\t0\t0\t0\t0\nEND_NODAL_LOAD_DATA\n"
    "CONCENTRATED_STIFFNESS_DATA\n*\t 0  0.5  0.5 \t800\t0\t0\t0\t0\t0\nEND_CONCENTRATED_STIFFNESS_DATA\n"
    "EDGE_LOAD_DATA\n*\t1\t1\t1\t\t-2\t-2\t0\nEND_EDGE_LOAD_DATA\n"
    "NODESET_DATA\n*\tALL\nEND_ALL\n*\tTOP\n*\t3\t4\t1\nEND_TOP\nEND_NODESET_DATA\n"
    "END_DATA\n";

// Replaces a copy of the model's table, changed by `edit`, and reports
// whether the table object was kept and whether the model was marked.
template <class Table, class Get, class Copy, class Edit, class Replace>
void Check(const std::string& what, Get get, Copy copyAll, Edit edit, Replace replace, bool kept, bool marked) {
    // A fresh model for each call, so an edit made in one case cannot reach the next.
    ModelData m;
    ASSERT_EQ(ReadModelText(m, kModel).Code(), 0) << what;
    ModelChangeMark mark;
    // The mark is taken after the read, so only what replace does afterwards can make Changed
    // true.
    mark.Take(m);
    // The table's address is kept so that identity, not content, decides whether replace wrote
    // into the existing object.
    Table* before = get(m);
    // copyAll is a member-function pointer, because each table type names its copy method
    // differently; it fills the empty copy from the model's table.
    Table copy;
    (copy.*copyAll)(*before);
    edit(copy);
    replace(m, copy);
    // kept true means the model still holds the same object; false means replace put a different
    // table in its place.
    EXPECT_EQ(get(m) == before, kept) << what;
    EXPECT_EQ(mark.Changed(m), marked) << what;
}

}  // namespace

TEST(TableReplace, UnchangedChangedAndResizedCopies) {
    auto nodal = [](ModelData& m) { return m.GetNodalActionTable(NodalKind::Load); };
    auto nodalReplace = [](ModelData& m, const NodalActionTable& t) { m.ReplaceNodalTable(t); };
    // Six values and six flags per row, matching the six flags and six values of the nodal load
    // line in kModel.
    const std::vector<double> v(6, 1.0);
    const std::vector<int> f(6, 1);
    // An untouched copy equals the model's table, so replace keeps the object and does not mark
    // the model: equal content is no change.
    Check<NodalActionTable>(
        "nodal same", nodal, &NodalActionTable::CopyFrom, [](NodalActionTable&) {}, nodalReplace, true, false);
    // Overwriting the -10 load with -20 keeps the row count at 1, so the table is kept and the
    // model is marked.
    Check<NodalActionTable>(
        "nodal value", nodal, &NodalActionTable::CopyFrom, [](NodalActionTable& t) { t.SetValue(0, 0, -20); },
        nodalReplace, true, true);
    // A second row makes the counts 2 against 1, so the model receives a new table.
    Check<NodalActionTable>(
        "nodal row more", nodal, &NodalActionTable::CopyFrom,
        [&](NodalActionTable& t) {
            t.AddNodalActionRow("4", v, f);
            // As in the other tests that add rows, the count and the index are refreshed before
            // the copy is handed over.
            t.CountRows();
            t.RebuildIndex();
        },
        nodalReplace, false, true);

    auto conc = [](ModelData& m) { return m.GetConcentratedActionTable(PointKind::Stiffness); };
    auto concReplace = [](ModelData& m, const ConcentratedActionTable& t) { m.ReplaceConcentratedTable(t); };
    Check<ConcentratedActionTable>(
        "concentrated same", conc, &ConcentratedActionTable::CopyConcentratedActionTable,
        [](ConcentratedActionTable&) {}, concReplace, true, false);
    // The coordinate moves from 0.5 to 0.75 while the count stays at 1: kept, marked.
    Check<ConcentratedActionTable>(
        "concentrated value", conc, &ConcentratedActionTable::CopyConcentratedActionTable,
        [](ConcentratedActionTable& t) { t.SetCoordinate(0, 1, 0.75); }, concReplace, true, true);

    auto edge = [](ModelData& m) { return m.GetEdgeActionTable(EdgeKind::Load); };
    auto edgeReplace = [](ModelData& m, const EdgeActionTable& t) { m.ReplaceEdgeTable(t); };
    Check<EdgeActionTable>(
        "edge same", edge, &EdgeActionTable::CopyEdgeActionTable, [](EdgeActionTable&) {}, edgeReplace, true, false);
    // Removing the only edge row leaves 0 rows against 1, so a new table is put in place even
    // though rows were only removed.
    Check<EdgeActionTable>(
        "edge row removed", edge, &EdgeActionTable::CopyEdgeActionTable,
        [](EdgeActionTable& t) { t.RemoveEdgeActionRow(0); }, edgeReplace, false, true);

    auto material = [](ModelData& m) { return m.GetMaterialTable(); };
    auto materialReplace = [](ModelData& m, const MaterialTable& t) { m.ReplaceMaterialTable(t); };
    Check<MaterialTable>(
        "material same", material, &MaterialTable::CopyMaterialTable, [](MaterialTable&) {}, materialReplace, true,
        false);
    // The second row, RIBS, is edited through its rib section.
    Check<MaterialTable>(
        "stiffener web height", material, &MaterialTable::CopyMaterialTable,
        [](MaterialTable& t) {
            RibSection rib = t.GetRibValues(1);
            rib.h1 = 0.7;
            // The moduli and the other values are written back with the values kModel already
            // holds, so h1 is the only difference.
            t.SetRibValues(1, 3e7, 2e8, 0.2, 0.25, rib);
        },
        materialReplace, true, true);

    auto sets = [](ModelData& m) { return m.GetSetTable(SetKind::Node); };
    auto setReplace = [](ModelData& m, const SetTable& t) { m.ReplaceSetTable(t); };
    Check<SetTable>(
        "sets same", sets, &SetTable::CopySetTable, [](SetTable&) {}, setReplace, true, false);
    // Row 1 is TOP; the new name changes no count, so the table is kept and the model marked.
    Check<SetTable>(
        "set renamed", sets, &SetTable::CopySetTable, [](SetTable& t) { t.SetSetRowName(1, "UP"); }, setReplace, true,
        true);
}

// An in-place replacement keeps the row objects themselves, so pointers to rows taken earlier stay
// valid and show the new values.
TEST(TableReplace, ChangedRowsArriveInTheKeptTable) {
    ModelData m;
    ASSERT_EQ(ReadModelText(m, kModel).Code(), 0);
    MaterialTable copy;
    copy.CopyMaterialTable(*m.GetMaterialTable());
    RibSection rib = copy.GetRibValues(1);
    rib.h1 = 0.7;
    copy.SetRibValues(1, 3e7, 2e8, 0.2, 0.25, rib);
    // The row pointer is taken from the model's table, not from the copy, before the replace.
    const MaterialRow* row = m.GetMaterialTable()->GetRow(1);
    m.ReplaceMaterialTable(copy);
    EXPECT_EQ(m.GetMaterialTable()->GetRow(1), row);
    EXPECT_EQ(m.GetMaterialTable()->GetRibValues(1).h1, 0.7);
    // The kept table still refers back to the model after taking on the copy's contents.
    EXPECT_EQ(m.GetMaterialTable()->GetModel(), &m);
}

TEST(TableReplace, ElementsRebuildTheSideFlags) {
    ModelData m;
    ASSERT_EQ(ReadModelText(m, kModel).Code(), 0);
    // While the two elements' sides 2-3 and 3-2 meet, the read model has 6.
    ASSERT_EQ(m.vlasovEdgeCount, 6);

    // Same count, element 2 turned the other way round: its side 3-2 no
    // longer meets side 2-3 of element 1, and the flags are rebuilt.
    ElementTable copy;
    copy.CopyElementTable(*m.GetElementTable());
    copy.SetNodeNumber(1, 0, 2);
    copy.SetNodeNumber(1, 1, 3);
    copy.SetNodeNumber(1, 2, 6);
    // Element 2 now runs 2, 3, 6, 5; the count grows from 6 to 8 once the shared side no longer
    // matches.
    copy.SetNodeNumber(1, 3, 5);
    ElementTable* before = m.GetElementTable();
    ModelChangeMark mark;
    mark.Take(m);
    m.ReplaceElementTable(copy);
    EXPECT_EQ(m.GetElementTable(), before);
    EXPECT_TRUE(mark.Changed(m));
    EXPECT_EQ(m.vlasovEdgeCount, 8);

    // Another number of nodes per element: a new table and new flags.
    ElementTable nine(9);
    const std::vector<int> nodes{1, 2, 3, 4, 5, 6, 5, 6, 2};
    // Both rows reuse the same nine node numbers; only the element numbers 7 and 8 differ.
    nine.AddElementRow(7, 1, nodes);
    nine.AddElementRow(8, 1, nodes);
    nine.CountRows();
    nine.RebuildIndex();
    // The copy's nodes per element differ from the model's 4, so the model receives a new table.
    m.ReplaceElementTable(nine);
    EXPECT_NE(m.GetElementTable(), before);
    EXPECT_EQ(m.GetElementTable()->GetNodesPerElement(), 9);
    EXPECT_EQ(m.edgeFlags.size(), 8u);
    EXPECT_EQ(m.ElementRowOfNumber(8), 1);  // number maps follow the new table
    // Element 1 exists only in the old table, so its lookup gives -1.
    EXPECT_EQ(m.ElementRowOfNumber(1), -1);
}

TEST(TableReplace, NodesGridLinesAndSetMembers) {
    ModelData m;
    ASSERT_EQ(ReadModelText(m, kModel).Code(), 0);
    NodeTable copy;
    copy.CopyNodeTable(*m.GetNodeTable());
    // Row 5 is node 6; its z rises to 4.0 while the row count stays at 6.
    copy.SetZ(5, 4.0);
    NodeTable* before = m.GetNodeTable();
    ModelChangeMark mark;
    mark.Take(m);
    m.ReplaceNodeTable(copy);
    EXPECT_EQ(m.GetNodeTable(), before);
    EXPECT_TRUE(mark.Changed(m));
    EXPECT_EQ(m.Bounds().maxZ, 4.0);  // the box follows the nodes

    // The same copy, still holding z = 4.0, gets a seventh node, so the counts differ (7 against
    // 6) and a new table replaces the kept one.
    copy.AddNodeRow(7, 0, 3, 3);
    copy.CountRows();
    copy.RebuildIndex();
    m.ReplaceNodeTable(copy);
    EXPECT_NE(m.GetNodeTable(), before);
    EXPECT_EQ(m.nodeCount, 7);
    // Rows are zero-based, so the appended seventh node sits at row 6.
    EXPECT_EQ(m.NodeRowOfNumber(7), 6);
    // Node 7 carries 3 in the same place, so the box is recomputed for the new table as well.
    EXPECT_EQ(m.Bounds().maxY, 3.0);

    // Grid lines never mark the model and leave the node count alone.
    NodeTable grid;
    // Two grid rows numbered 4 and 3 with values 2.5 and 1.5, for the sums checked below.
    grid.AddNodeRow(4, 2.5, 0, 0);
    grid.AddNodeRow(3, 1.5, 0, 0);
    grid.CountRows();
    grid.RebuildIndex();
    // The mark is retaken so the node replacements above do not count.
    mark.Take(m);
    m.ReplaceGridLineTable(GridDirection::X, grid);
    EXPECT_FALSE(mark.Changed(m));
    EXPECT_EQ(m.nodeCount, 7);
    // The column sum is 2.5 + 1.5 = 4.0 and the count sum is 4 + 3 = 7.
    EXPECT_EQ(m.SumTableColumn(GridDirection::X), 4.0);
    EXPECT_EQ(m.SumTableCounts(GridDirection::X), 7);
    // Only the X grid was replaced; the Y sum stays 0.0.
    EXPECT_EQ(m.SumTableColumn(GridDirection::Y), 0.0);

    // Set members: same count in place, another count replaced, a missing
    // set untouched.
    SetMemberList members;
    // TOP holds one member row in kModel, so this single row has the same count and is written in
    // place.
    members.AddSetMemberRow("4", 6, 2, 1);
    members.CountRows();
    members.RebuildIndex();
    const SetMemberList* list = m.FindSetTable(SetKind::Node, "TOP");
    mark.Take(m);
    m.ReplaceSetMembers(SetKind::Node, "TOP", members);
    EXPECT_EQ(m.FindSetTable(SetKind::Node, "TOP"), list);
    EXPECT_TRUE(mark.Changed(m));
    EXPECT_EQ(m.IsInSet(6, "TOP", SetKind::Node), 1);
    // Node 3 belonged to TOP in kModel's row and is gone after the replacement.
    EXPECT_EQ(m.IsInSet(3, "TOP", SetKind::Node), 0);
    mark.Take(m);
    // Replacing with the same members again finds nothing to change and leaves the model unmarked.
    m.ReplaceSetMembers(SetKind::Node, "TOP", members);
    EXPECT_FALSE(mark.Changed(m));
    // A second row makes the counts 2 against 1, so the set's list is replaced and the model is
    // marked.
    members.AddSetMemberRow("1", 1, 1, 1);
    members.CountRows();
    members.RebuildIndex();
    m.ReplaceSetMembers(SetKind::Node, "TOP", members);
    EXPECT_TRUE(mark.Changed(m));
    EXPECT_EQ(m.FindSetTable(SetKind::Node, "TOP")->GetCount(), 2);
    mark.Take(m);
    // Neither an unknown set name nor the kind cast from 5 changes the model or marks it.
    m.ReplaceSetMembers(SetKind::Node, "NOSUCH", members);
    m.ReplaceSetMembers(static_cast<SetKind>(5), "TOP", members);
    EXPECT_FALSE(mark.Changed(m));
    // The unknown name does not create a set.
    EXPECT_EQ(m.FindSetIndex(SetKind::Node, "NOSUCH"), -1);
}

// The copy's own kind decides which of the model's tables it replaces; a
// working table of no kind replaces none and leaves the model unmarked.
TEST(TableReplace, TheCopysKindChoosesTheTable) {
    const struct {
        const char* name;
        std::function<void(ModelData&)> replace;
        std::function<int(const ModelData&)> rowsOfTarget;
        // The case table pairs each replacement with a reader of the table it should reach.
        int rowsAfter;  // of the target table; -1: nothing replaced
    } cases[] = {
        {"nodal load rows as stiffness",
         [](ModelData& m) {
             NodalActionTable copy;
             copy.CopyFrom(*m.GetNodalActionTable(NodalKind::Load));
             // Changing the copy's kind redirects the replacement to the stiffness table, which
             // starts with 0 rows and afterwards holds the copied load row.
             copy.SetNodalKind(NodalKind::Stiffness);
             m.ReplaceNodalTable(copy);
         },
         [](const ModelData& m) { return m.GetNodalActionTable(NodalKind::Stiffness)->GetCount(); }, 1},
        {"nodal rows of no kind",
         [](ModelData& m) {
             NodalActionTable copy;
             copy.CopyFrom(*m.GetNodalActionTable(NodalKind::Load));
             // With no kind, ReplaceNodalTable finds no target, and the load table keeps its
             // single row.
             copy.SetNodalKind(std::nullopt);
             m.ReplaceNodalTable(copy);
         },
         [](const ModelData& m) { return m.GetNodalActionTable(NodalKind::Load)->GetCount(); }, -1},
        {"concentrated stiffness rows as loads",
         [](ModelData& m) {
             ConcentratedActionTable copy;
             copy.CopyConcentratedActionTable(*m.GetConcentratedActionTable(PointKind::Stiffness));
             // The stiffness row copied and relabelled as a load lands in the concentrated load
             // table, which starts empty.
             copy.SetPointKind(PointKind::Load);
             m.ReplaceConcentratedTable(copy);
         },
         [](const ModelData& m) { return m.GetConcentratedActionTable(PointKind::Load)->GetCount(); }, 1},
        {"concentrated rows of no kind",
         [](ModelData& m) {
             ConcentratedActionTable copy;
             copy.CopyConcentratedActionTable(*m.GetConcentratedActionTable(PointKind::Stiffness));
             // A concentrated copy with no kind reaches neither table.
             copy.SetPointKind(std::nullopt);
             m.ReplaceConcentratedTable(copy);
         },
         [](const ModelData& m) { return m.GetConcentratedActionTable(PointKind::Load)->GetCount(); }, -1},
        {"edge load rows as stiffness",
         [](ModelData& m) {
             EdgeActionTable copy;
             copy.CopyEdgeActionTable(*m.GetEdgeActionTable(EdgeKind::Load));
             // The edge load row arrives in the empty edge stiffness table.
             copy.SetEdgeKind(EdgeKind::Stiffness);
             m.ReplaceEdgeTable(copy);
         },
         [](const ModelData& m) { return m.GetEdgeActionTable(EdgeKind::Stiffness)->GetCount(); }, 1},
        {"edge rows of no kind",
         [](ModelData& m) {
             EdgeActionTable copy;
             copy.CopyEdgeActionTable(*m.GetEdgeActionTable(EdgeKind::Load));
             // With no kind, the edge stiffness table stays empty and nothing is marked.
             copy.SetEdgeKind(std::nullopt);
             m.ReplaceEdgeTable(copy);
         },
         [](const ModelData& m) { return m.GetEdgeActionTable(EdgeKind::Stiffness)->GetCount(); }, -1},
    };
    for (const auto& c : cases) {
        ModelData m;
        ASSERT_EQ(ReadModelText(m, kModel).Code(), 0) << c.name;
        ModelChangeMark mark;
        mark.Take(m);
        // The target's row count is read before the replacement, so the comparison can show
        // whether any row arrived.
        const int before = c.rowsOfTarget(m);
        std::string was;
        // The whole model text is kept so that a case which replaces nothing can also show that no
        // other table changed.
        ASSERT_TRUE(m.ModelFileText(was)) << c.name;
        c.replace(m);
        if (c.rowsAfter < 0) {
            EXPECT_EQ(c.rowsOfTarget(m), before) << c.name;
            EXPECT_FALSE(mark.Changed(m)) << c.name;
            std::string now;
            ASSERT_TRUE(m.ModelFileText(now)) << c.name;
            EXPECT_EQ(now, was) << c.name;
        } else {
            // Every real target starts empty, so rowsAfter 1 means exactly the one copied row
            // arrived.
            EXPECT_EQ(before, 0) << c.name;
            EXPECT_EQ(c.rowsOfTarget(m), c.rowsAfter) << c.name;
            EXPECT_TRUE(mark.Changed(m)) << c.name;
        }
    }
}
