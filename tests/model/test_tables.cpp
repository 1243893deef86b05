/*
 * Tests the model's row tables. Each table links its rows through next from a head to a tail, and
 * also keeps a count and an index that appends leave stale until the count and the index rebuild
 * are called. The tests check that insert, remove, sort, clear and copy keep chain, index, count,
 * head and tail in step, including after appends that were not counted. They also check that sorts
 * are stable and put set names before numeric targets, how searches answer missing or empty input,
 * and that compare methods answer true on a single last-bit difference.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "model/DataTable.h"
#include "model/ModelData.h"

namespace {

// All-zero values and flags for rows whose contents do not matter to a test.
const std::array<double, 6> kZero6{};
const std::array<int, 6> kNoFlags{};

// Node ids of a node table in list order, walking the chain.
std::vector<int> ChainIds(const NodeTable& t) {
    // Walks from head through next, so it also sees rows appended without a recount, unlike
    // IndexIds.
    std::vector<int> ids;
    for (const NodeRow* r = t.GetHead(); r; r = r->next) ids.push_back(r->id);
    return ids;
}

// Node ids in index order.
std::vector<int> IndexIds(const NodeTable& t) {
    // Reads through the index, which reflects only the last rebuild; comparing the result with
    // ChainIds exposes a stale index.
    std::vector<int> ids;
    for (int i = 0; i < t.GetCount(); ++i) ids.push_back(t.GetNodeId(i));
    return ids;
}

// Builds a table that is ready to use: each node sits at y equal to its id, and the count and
// index are refreshed so that positional getters work.
NodeTable MakeNodes(const std::vector<int>& ids) {
    NodeTable t;
    for (int id : ids) t.AddNodeRow(id, 0.0, id * 1.0, 0.0);
    t.CountNodeRows();
    t.RebuildNodeTableIndex();
    return t;
}

// Checks that head, tail, index and count all describe the same chain.
void ExpectConsistent(const NodeTable& t) {
    // The index must list the chain's ids in the chain's order, and the count must equal the chain
    // length. An empty table must have null head and tail; otherwise head is row 0, and tail is
    // the last indexed row and ends the chain.
    const std::vector<int> chain = ChainIds(t);
    EXPECT_EQ(IndexIds(t), chain);
    EXPECT_EQ(t.GetCount(), static_cast<int>(chain.size()));
    if (chain.empty()) {
        EXPECT_EQ(t.GetHead(), nullptr);
        EXPECT_EQ(t.GetTail(), nullptr);
    } else {
        EXPECT_EQ(t.GetHead(), t.GetRow(0));
        EXPECT_EQ(t.GetTail(), t.GetRow(t.GetCount() - 1));
        EXPECT_EQ(t.GetTail()->next, nullptr);
    }
}

// Appends only link rows: until CountNodeRows runs, the count reads 0 and RowOrNull(0) is null.
// CountNodeRows returns the number it counted, here 3.
TEST(TableAppend, CountAndIndexStayStaleUntilRecounted) {
    NodeTable t;
    t.AddNodeRow(10, 0, 0, 0);
    t.AddNodeRow(20, 0, 0, 0);
    t.AddNodeRow(30, 0, 0, 0);
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_EQ(t.RowOrNull(0), nullptr);
    EXPECT_EQ(t.CountNodeRows(), 3);
    t.RebuildNodeTableIndex();
    EXPECT_EQ(t.GetNodeId(2), 30);
    ExpectConsistent(t);
}

// given is the coordinate passed in; storedByAdd and storedByInsert are the values the two
// insertion paths keep.
struct CleanCase {
    double given;
    double storedByAdd;
    double storedByInsert;
};

class NodeCoordinateCleaning : public ::testing::TestWithParam<CleanCase> {};

// Row 0 comes from AddNodeRow, and row 1 from InsertNodeRow at position 1, the end of a one-row
// table, so each getter index checks one path.
TEST_P(NodeCoordinateCleaning, AddCleansTinyValuesInsertKeepsThem) {
    const CleanCase& c = GetParam();
    NodeTable t;
    t.AddNodeRow(1, c.given, c.given, c.given);
    t.CountNodeRows();
    t.RebuildNodeTableIndex();
    t.InsertNodeRow(1, 2, c.given, c.given, c.given);
    for (int axis : {0, 1, 2}) {
        EXPECT_EQ(t.GetNodeCoordinate(0, axis), c.storedByAdd) << "axis " << axis;
        EXPECT_EQ(t.GetNodeCoordinate(1, axis), c.storedByInsert) << "axis " << axis;
    }
}

// AddNodeRow zeroes a magnitude of 5e-15 in either sign but keeps 1e-14 and 2.5, while
// InsertNodeRow keeps every given value.
INSTANTIATE_TEST_SUITE_P(Table, NodeCoordinateCleaning,
                         ::testing::Values(CleanCase{5e-15, 0.0, 5e-15}, CleanCase{-5e-15, 0.0, -5e-15},
                                           CleanCase{1e-14, 1e-14, 1e-14}, CleanCase{-1e-14, -1e-14, -1e-14},
                                           CleanCase{2.5, 2.5, 2.5}));

TEST(NodeTable, CoordinateByAxisCode) {
    NodeTable t;
    t.AddNodeRow(1, 1.0, 2.0, 3.0);
    t.CountNodeRows();
    t.RebuildNodeTableIndex();
    // Axis 1 gives y and axis 2 gives z; axis 0, and an unlisted code such as 7, both give x.
    EXPECT_EQ(t.GetNodeCoordinate(0, 1), 2.0);
    EXPECT_EQ(t.GetNodeCoordinate(0, 2), 3.0);
    EXPECT_EQ(t.GetNodeCoordinate(0, 0), 1.0);
    EXPECT_EQ(t.GetNodeCoordinate(0, 7), 1.0);
}

// ids build the table, position is the row to remove, and expected is the chain afterwards.
struct RemoveCase {
    std::vector<int> ids;
    int position;
    std::vector<int> expected;
};

class TableRemove : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(TableRemove, KeepsHeadTailIndexAndCount) {
    const RemoveCase& c = GetParam();
    NodeTable t = MakeNodes(c.ids);
    t.RemoveNodeRow(c.position);
    EXPECT_EQ(ChainIds(t), c.expected);
    ExpectConsistent(t);
    // A following append links after the tail.
    t.AddNodeRow(99, 0, 0, 0);
    t.CountNodeRows();
    t.RebuildNodeTableIndex();
    std::vector<int> after = c.expected;
    after.push_back(99);
    EXPECT_EQ(ChainIds(t), after);
}

// Positions outside 0 to count-1, here 3 and -1, leave the table unchanged.
INSTANTIATE_TEST_SUITE_P(Table, TableRemove,
                         ::testing::Values(RemoveCase{{1}, 0, {}},               // only row
                                           RemoveCase{{1, 2, 3}, 2, {1, 2}},     // tail
                                           RemoveCase{{1, 2, 3}, 0, {2, 3}},     // head
                                           RemoveCase{{1, 2, 3}, 1, {1, 3}},     // middle
                                           RemoveCase{{1, 2, 3}, 3, {1, 2, 3}},  // beyond: nothing
                                           RemoveCase{{1, 2, 3}, -1, {1, 2, 3}}));

struct InsertCase {
    std::vector<int> ids;
    int position;
    std::vector<int> expected;
};

class TableInsert : public ::testing::TestWithParam<InsertCase> {};

// InsertNodeRow places the new row before the row at position; a position equal to the count
// appends it as the new tail.
TEST_P(TableInsert, PlacesRowBeforePosition) {
    const InsertCase& c = GetParam();
    NodeTable t = MakeNodes(c.ids);
    t.InsertNodeRow(c.position, 50, 0, 0, 0);
    EXPECT_EQ(ChainIds(t), c.expected);
    ExpectConsistent(t);
    t.AddNodeRow(99, 0, 0, 0);
    t.CountNodeRows();
    t.RebuildNodeTableIndex();
    EXPECT_EQ(ChainIds(t).back(), 99);
}

// Position 0 on an empty table makes the row both head and tail. Position 3 on a two-row table,
// past the count, inserts nothing.
INSTANTIATE_TEST_SUITE_P(Table, TableInsert,
                         ::testing::Values(InsertCase{{}, 0, {50}},            // empty: head and tail
                                           InsertCase{{1, 2}, 2, {1, 2, 50}},  // at count: the tail
                                           InsertCase{{1, 2}, 0, {50, 1, 2}}, InsertCase{{1, 2}, 1, {1, 50, 2}},
                                           InsertCase{{1, 2}, 3, {1, 2}}));  // beyond count: nothing

// Insert works on the chain rather than the stale count: the uncounted 3 survives. Because
// ExpectConsistent passes right afterwards, the insert also recounts and reindexes, so position 3
// then removes that row.
TEST(TableInsert, AfterUncountedAppendsNoRowIsLost) {
    NodeTable t = MakeNodes({1, 2});
    t.AddNodeRow(3, 0, 0, 0);  // not counted
    t.InsertNodeRow(0, 50, 0, 0, 0);
    EXPECT_EQ(ChainIds(t), (std::vector<int>{50, 1, 2, 3}));
    ExpectConsistent(t);
    t.RemoveNodeRow(3);
    EXPECT_EQ(ChainIds(t), (std::vector<int>{50, 1, 2}));
    ExpectConsistent(t);
}

// ALL and EDGE come first, then numeric targets by value, so 3 sorts before 12 even though "12" is
// smaller as text. The first "3" is marked with 1.0 at index 2 before the sort; finding it still
// at index 2 shows that equal keys keep their order. NodalRowKey reads the numeric key, 12.
TEST(TableSort, NodalRowsByTargetNumberWithSetNamesFirst) {
    NodalActionTable t(NodalKind::Load);
    for (const char* target : {"12", "ALL", "3", "EDGE", "3"}) t.AddNodalActionRow(target, kZero6, kNoFlags);
    t.CountRows();
    t.RebuildIndex();
    t.SetValue(2, 0, 1.0);  // marks the first "3"
    t.SortNodalActionRows();
    std::vector<std::string> order;
    for (int i = 0; i < t.GetCount(); ++i) order.push_back(t.GetTarget(i));
    EXPECT_EQ(order, (std::vector<std::string>{"ALL", "EDGE", "3", "3", "12"}));
    EXPECT_EQ(t.GetValue(2, 0), 1.0) << "equal keys keep their order";
    EXPECT_EQ(t.GetHead(), t.GetRow(0));
    EXPECT_EQ(t.GetTail(), t.GetRow(4));
    EXPECT_EQ(t.GetTail()->next, nullptr);
    EXPECT_EQ(t.NodalRowKey(4), 12);
}

// The two id-5 rows differ only in y: the one appended first (1.0) must stay at index 1, and the
// later one (3.0) at index 2.
TEST(TableSort, EqualNodeNumbersKeepTheirOrder) {
    NodeTable t;
    t.AddNodeRow(5, 0, 1.0, 0);
    t.AddNodeRow(2, 0, 2.0, 0);
    t.AddNodeRow(5, 0, 3.0, 0);
    t.CountNodeRows();
    t.RebuildNodeTableIndex();
    t.SortNodeRows();
    EXPECT_EQ(IndexIds(t), (std::vector<int>{2, 5, 5}));
    EXPECT_EQ(t.GetY(1), 1.0);
    EXPECT_EQ(t.GetY(2), 3.0);
    ExpectConsistent(t);
}

// Sorting must handle zero rows and one row: an empty table keeps null head and tail, and a single
// row remains both head and tail.
TEST(TableSort, EmptyAndSingleRowTables) {
    NodeTable empty;
    empty.SortNodeRows();
    ExpectConsistent(empty);

    NodeTable one;
    one.AddNodeRow(7, 0, 0, 0);
    one.CountNodeRows();
    one.RebuildNodeTableIndex();
    one.SortNodeRows();
    EXPECT_EQ(one.GetHead(), one.GetRow(0));
    EXPECT_EQ(one.GetTail(), one.GetRow(0));
}

// The sort works from the chain, not the count, so the uncounted 1 is sorted in, and count and
// index are rebuilt, as ExpectConsistent confirms.
TEST(TableSort, RowsAppendedWithoutRecountAreSortedToo) {
    NodeTable t = MakeNodes({4, 2});
    t.AddNodeRow(1, 0, 0, 0);  // not counted
    t.SortNodeRows();
    EXPECT_EQ(ChainIds(t), (std::vector<int>{1, 2, 4}));
    ExpectConsistent(t);
}

// Clear drops counted and uncounted rows alike, and also resets the model pointer set by SetModel.
TEST(TableClear, EmptiesTheTableAndForgetsTheModel) {
    NodeTable t = MakeNodes({1, 2, 3});
    t.AddNodeRow(4, 0, 0, 0);  // not counted: cleared all the same
    ModelData model;
    t.SetModel(&model);
    EXPECT_EQ(t.GetModel(), &model);
    t.Clear();
    EXPECT_EQ(t.GetModel(), nullptr);
    ExpectConsistent(t);
}

// Elements sort by id, and FindRowById then gives the row index, or -1 for an absent id.
// Concentrated rows here differ only in x and come out as -1, 2, 3. Edge rows put the set name SET
// before the numbers 4 and 20.
TEST(TableSort, OtherKindsSortByTheirKeys) {
    ElementTable e(4);
    const std::array<int, 4> n{1, 2, 3, 4};
    for (int id : {9, 1, 5}) e.AddElementRow(id, 0, n);
    e.CountRows();
    e.RebuildIndex();
    e.SortById();
    EXPECT_EQ(e.GetId(0), 1);
    EXPECT_EQ(e.GetId(2), 9);
    EXPECT_EQ(e.FindRowById(5), 1);
    EXPECT_EQ(e.FindRowById(4), -1);

    ConcentratedActionTable c(PointKind::Load);
    for (double x : {3.0, -1.0, 2.0}) {
        const std::array<double, 3> xyz{x, 0, 0};
        c.AddConcentratedActionRow(kZero6, xyz);
    }
    c.CountConcentratedActionRows();
    c.RebuildConcentratedActionIndex();
    c.SortConcentratedActionRows();
    EXPECT_EQ(c.GetCoordinate(0, 0), -1.0);
    EXPECT_EQ(c.GetCoordinate(2, 0), 3.0);

    EdgeActionTable g(EdgeKind::Load);
    const std::array<double, 3> v{};
    for (const char* target : {"20", "4", "SET"}) g.AddEdgeActionRow(target, 1, 1, v);
    g.CountEdgeActionRows();
    g.RebuildEdgeActionIndex();
    g.SortEdgeActionRows();
    EXPECT_EQ(g.GetTarget(0), "SET");
    EXPECT_EQ(g.EdgeRowKey(1), 4);
    EXPECT_EQ(g.EdgeRowKey(2), 20);
}

// FindNodeRowById needs an exact id and gives -1 otherwise; FindNearestRow gives the row with the
// nearest id. With ids 1, 3, 5: 4 ties between 3 and 5 and gets row 1, 2 ties between 1 and 3 and
// gets row 0, ids below 1 get row 0 and ids above 5 get row 2. An empty table gives -1 from both.
TEST(NodeSearch, BinaryAndNearest) {
    NodeTable t = MakeNodes({1, 3, 5});
    EXPECT_EQ(t.FindNodeRowById(4), -1);
    EXPECT_EQ(t.FindNodeRowById(5), 2);
    EXPECT_EQ(t.FindNodeRowById(1), 0);

    struct Case {
        int wanted;
        int row;
    };
    for (const Case& c : {Case{4, 1}, Case{3, 1}, Case{0, 0}, Case{-100, 0}, Case{100, 2}, Case{6, 2}, Case{2, 0}})
        EXPECT_EQ(t.FindNearestRow(c.wanted), c.row) << "wanted " << c.wanted;

    NodeTable empty;
    EXPECT_EQ(empty.FindNodeRowById(1), -1);
    EXPECT_EQ(empty.FindNearestRow(1), -1);
}

// The largest id is 0 only for an empty table; with all-negative ids the result is the largest
// one, -2, not 0.
TEST(TableSearch, LargestIdIsZeroForEmptyTables) {
    EXPECT_EQ(NodeTable().MaxNodeId(), 0);
    EXPECT_EQ(ElementTable(4).MaxId(), 0);
    NodeTable t = MakeNodes({4, 17, 2});
    EXPECT_EQ(t.MaxNodeId(), 17);
    NodeTable negative = MakeNodes({-4, -2});
    EXPECT_EQ(negative.MaxNodeId(), -2);
}

// CopyCutLineTable copies the rows and both parameters. A fresh table starts with segment division
// code 2 and interpolation option 1.
TEST(CutLineTable, FullCopyCopiesRowsAndParameters) {
    CutLineTable src;
    src.AddCutLineRow(0, 0, 1, 1);
    src.AddCutLineRow(2, 2, 3, 3);
    src.CountCutLineRows();
    src.RebuildCutLineIndex();
    src.SetSegmentDivisionCode(4);
    src.SetInterpolationOption(2);

    CutLineTable copy;
    copy.CopyCutLineTable(src);
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetStartY(0), 0.0);
    EXPECT_EQ(copy.GetEndZ(1), 3.0);
    EXPECT_EQ(copy.GetSegmentDivisionCode(), 4);
    EXPECT_EQ(copy.GetInterpolationOption(), 2);

    CutLineTable fresh;
    EXPECT_EQ(fresh.GetSegmentDivisionCode(), 2);
    EXPECT_EQ(fresh.GetInterpolationOption(), 1);
}

// The rows are built with start y equal to k. After removing row 2, row 1 becomes the tail and
// keeps its start y of 1.0.
TEST(CutLineTable, RemoveKeepsChain) {
    CutLineTable t;
    for (int k = 0; k < 3; ++k) t.AddCutLineRow(k, 0, 0, 0);
    t.CountCutLineRows();
    t.RebuildCutLineIndex();
    t.RemoveCutLineRow(2);
    EXPECT_EQ(t.GetCount(), 2);
    EXPECT_EQ(t.GetTail(), t.GetRow(1));
    EXPECT_EQ(t.GetStartY(1), 1.0);
}

// The next representable double above v, one bit away from it; 1e300 only gives the direction.
double LastBit(double v) { return std::nextafter(v, 1e300); }

// Each change is undone before the next one, so each EXPECT_TRUE shows that one field alone makes
// tables differ: a value, a flag, the target's letter case and the kind for nodal rows; a
// coordinate and the column count for nodes; a coordinate for concentrated rows; a value and the
// side for edges; and a node number for elements, whose integration order 2 is ignored.
TEST(TableCompare, LastBitOfAValueMakesTablesDiffer) {
    const std::array<double, 6> values{1, 2, 3, 4, 5, 0.1};
    const std::array<int, 6> flags{1, 0, 1, 0, 1, 0};
    NodalActionTable a(NodalKind::Load), b(NodalKind::Load);
    for (NodalActionTable* t : {&a, &b}) {
        t->AddNodalActionRow("7", values, flags);
        t->AddNodalActionRow("SET", values, flags);
        t->CountRows();
        t->RebuildIndex();
    }
    EXPECT_FALSE(a.CompareWith(b));
    b.SetValue(1, 5, LastBit(0.1));
    EXPECT_TRUE(a.CompareWith(b));
    b.SetValue(1, 5, 0.1);
    b.SetFlag(0, 3, 1);
    EXPECT_TRUE(a.CompareWith(b));
    b.SetFlag(0, 3, 0);
    b.SetTarget(1, "set");
    EXPECT_TRUE(a.CompareWith(b)) << "targets compare case-sensitively";
    b.SetTarget(1, "SET");
    b.SetNodalKind(NodalKind::Stiffness);
    EXPECT_TRUE(a.CompareWith(b));

    NodeTable n1 = MakeNodes({1, 2}), n2 = MakeNodes({1, 2});
    EXPECT_FALSE(n1.CompareNodeTable(n2));
    n2.SetZ(1, LastBit(n2.GetZ(1)));
    EXPECT_TRUE(n1.CompareNodeTable(n2));
    NodeTable n3 = MakeNodes({1, 2});
    n3.SetColumns(3);
    EXPECT_TRUE(n1.CompareNodeTable(n3));

    ConcentratedActionTable c1(PointKind::Load), c2(PointKind::Load);
    const std::array<double, 3> xyz{1, 2, 3};
    for (ConcentratedActionTable* t : {&c1, &c2}) {
        t->AddConcentratedActionRow(values, xyz);
        t->CountConcentratedActionRows();
        t->RebuildConcentratedActionIndex();
    }
    EXPECT_FALSE(c1.CompareConcentratedActionTable(c2));
    c2.SetCoordinate(0, 2, LastBit(3.0));
    EXPECT_TRUE(c1.CompareConcentratedActionTable(c2));

    EdgeActionTable e1(EdgeKind::Load), e2(EdgeKind::Load);
    const std::array<double, 3> ev{1, 2, 3};
    for (EdgeActionTable* t : {&e1, &e2}) {
        t->AddEdgeActionRow("4", 2, 1, ev);
        t->CountEdgeActionRows();
        t->RebuildEdgeActionIndex();
    }
    EXPECT_FALSE(e1.CompareEdgeActionTable(e2));
    e2.SetValue(0, 2, LastBit(3.0));
    EXPECT_TRUE(e1.CompareEdgeActionTable(e2));
    e2.SetValue(0, 2, 3.0);
    e2.SetSide(0, 3);
    EXPECT_TRUE(e1.CompareEdgeActionTable(e2));

    ElementTable l1(4), l2(4);
    const std::array<int, 4> nodes{1, 2, 3, 4};
    for (ElementTable* t : {&l1, &l2}) {
        t->AddElementRow(1, 1, nodes);
        t->CountRows();
        t->RebuildIndex();
    }
    EXPECT_FALSE(l1.CompareElementTable(l2));
    l2.SetIntegrationOrder2(3);
    EXPECT_FALSE(l1.CompareElementTable(l2)) << "integration orders are not compared";
    l2.SetNodeNumber(0, 3, 5);
    EXPECT_TRUE(l1.CompareElementTable(l2));
}

// Differing counts are detected whichever table makes the call.
TEST(TableCompare, DifferentCountsDiffer) {
    NodeTable a = MakeNodes({1, 2}), b = MakeNodes({1});
    EXPECT_TRUE(a.CompareNodeTable(b));
    EXPECT_TRUE(b.CompareNodeTable(a));
}

// The copy takes the nodes per element and the integration orders and makes its own rows, so
// changing node 8 in the source afterwards leaves the copy's value at 8.
TEST(TableCopy, FullCopyTakesParametersAndNewRows) {
    ElementTable src(8);
    src.SetIntegrationOrder1(3);
    src.SetIntegrationOrder2(3);
    const std::array<int, 8> nodes{1, 2, 3, 4, 5, 6, 7, 8};
    src.AddElementRow(4, 2, nodes);
    src.AddElementRow(6, 1, nodes);
    src.CountRows();
    src.RebuildIndex();

    ElementTable copy;
    copy.CopyElementTable(src);
    EXPECT_FALSE(copy.CompareElementTable(src));
    EXPECT_EQ(copy.GetNodesPerElement(), 8);
    EXPECT_EQ(copy.GetIntegrationOrder2(), 3);
    EXPECT_NE(copy.GetRow(0), src.GetRow(0)) << "copies make new rows";
    src.SetNodeNumber(0, 7, 80);
    EXPECT_EQ(copy.GetNodeNumber(0, 7), 8);
    EXPECT_EQ(copy.GetRowField0At(1).size(), 8u);
}

// A full copy of a table onto itself leaves every kind as it was.
TEST(TableCopy, FullCopyOntoItselfKeepsTheRows) {
    // Copying a table onto itself must not empty the rows it reads from. The other tables below
    // are counted and indexed before their self-copies.
    NodeTable nodes = MakeNodes({3, 5});
    nodes.CopyNodeTable(nodes);
    EXPECT_EQ(ChainIds(nodes), (std::vector<int>{3, 5}));
    ExpectConsistent(nodes);

    NodalActionTable nodal(NodalKind::Load);
    nodal.AddNodalActionRow("7", kZero6, kNoFlags);
    ConcentratedActionTable concentrated(PointKind::Load);
    concentrated.AddConcentratedActionRow(kZero6, std::array<double, 3>{1, 2, 3});
    EdgeActionTable edges(EdgeKind::Load);
    edges.AddEdgeActionRow("4", 2, 1, std::array<double, 3>{});
    ElementTable elements(4);
    elements.AddElementRow(9, 1, std::array<int, 4>{1, 2, 3, 4});
    CutLineTable cuts;
    cuts.AddCutLineRow(0, 0, 1, 1);
    MaterialTable materials;
    materials.AddMaterialRow("ALL", 0, 1, 2, 0.3, 0.5);
    SetTable sets(SetKind::Node);
    sets.AddSetRow("S", nullptr);
    SetMemberList members;
    members.AddSetMemberRow("1", 4, 1, 1);
    // A generic lambda calls CountRows and RebuildIndex on each of the eight table types below.
    auto recount = [](auto& t) {
        t.CountRows();
        t.RebuildIndex();
    };
    recount(nodal);
    recount(concentrated);
    recount(edges);
    recount(elements);
    recount(cuts);
    recount(materials);
    recount(sets);
    recount(members);

    nodal.CopyFrom(nodal);
    concentrated.CopyConcentratedActionTable(concentrated);
    edges.CopyEdgeActionTable(edges);
    elements.CopyElementTable(elements);
    cuts.CopyCutLineTable(cuts);
    materials.CopyMaterialTable(materials);
    sets.CopySetTable(sets);
    // Unlike the other copy methods, CopySetMemberList takes its source by pointer.
    members.CopySetMemberList(&members);
    EXPECT_EQ(nodal.GetCount(), 1);
    EXPECT_EQ(nodal.GetTarget(0), "7");
    EXPECT_EQ(concentrated.GetCount(), 1);
    EXPECT_EQ(concentrated.GetCoordinate(0, 2), 3);
    EXPECT_EQ(edges.GetCount(), 1);
    EXPECT_EQ(edges.GetSide(0), 2);
    EXPECT_EQ(elements.GetCount(), 1);
    EXPECT_EQ(elements.GetNodeNumber(0, 3), 4);
    EXPECT_EQ(cuts.GetCount(), 1);
    EXPECT_EQ(cuts.GetEndZ(0), 1);
    EXPECT_EQ(materials.GetCount(), 1);
    EXPECT_EQ(materials.GetMaterialNu(0), 0.3);
    EXPECT_EQ(sets.GetCount(), 1);
    EXPECT_EQ(sets.GetRowName(0), "S");
    EXPECT_EQ(members.GetCount(), 1);
    EXPECT_EQ(members.GetFinal(0), 4);
}

// Row arrays are sized by the table's nodes per element, 9 here, not by the four nodes given.
// Missing nodes read 0, and index 9, outside the row, also reads 0.
TEST(TableCopy, ElementNodesAreSizedByNodesPerElement) {
    ElementTable t(9);
    const std::array<int, 4> four{1, 2, 3, 4};
    t.AddElementRow(1, 0, four);
    t.CountRows();
    t.RebuildIndex();
    ASSERT_EQ(t.GetRowField0At(0).size(), 9u);
    EXPECT_EQ(t.GetNodeNumber(0, 3), 4);
    EXPECT_EQ(t.GetNodeNumber(0, 8), 0);
    EXPECT_EQ(t.GetNodeNumber(0, 9), 0) << "outside the row reads 0";
}

TEST(TableCopy, ValueCopyOverwritesRowsInPlace) {
    const std::array<double, 6> v1{1, 1, 1, 1, 1, 1}, v2{2, 2, 2, 2, 2, 2};
    const std::array<int, 6> f1{}, f2{1, 1, 1, 1, 1, 1};
    NodalActionTable a(NodalKind::Constraint), b(NodalKind::Constraint);
    a.AddNodalActionRow("1", v1, f1);
    b.AddNodalActionRow("ALL", v2, f2);
    for (NodalActionTable* t : {&a, &b}) {
        t->CountRows();
        t->RebuildIndex();
    }
    // CopyNodalActionRowValues writes into the existing row object, so the pointer taken before
    // the copy is unchanged, and afterwards the tables compare equal, target ALL included.
    // CopyNodeRowValues likewise brings over the ids 5 and 6.
    NodalRow* row = a.GetRow(0);
    a.CopyNodalActionRowValues(b);
    EXPECT_EQ(a.GetRow(0), row);
    EXPECT_FALSE(a.CompareWith(b));

    NodeTable n1 = MakeNodes({1, 2}), n2 = MakeNodes({5, 6});
    n1.CopyNodeRowValues(n2);
    EXPECT_EQ(IndexIds(n1), (std::vector<int>{5, 6}));
}

TEST(TableCopy, NodalCopyIntoAFilledTableReplacesItsRows) {
    const std::array<double, 6> v{};
    NodalActionTable src(NodalKind::DistributedLoad), dst(NodalKind::Constraint);
    src.AddNodalActionRow("3", v, kNoFlags);
    src.CountRows();
    src.RebuildIndex();
    dst.AddNodalActionRow("9", v, kNoFlags);
    dst.AddNodalActionRow("8", v, kNoFlags);
    dst.CountRows();
    dst.RebuildIndex();
    // CopyFrom replaces both rows of dst with src's one row, and takes src's kind as well.
    dst.CopyFrom(src);
    EXPECT_EQ(dst.GetCount(), 1);
    EXPECT_EQ(dst.GetTarget(0), "3");
    EXPECT_EQ(dst.GetNodalKind(), NodalKind::DistributedLoad);
    EXPECT_FALSE(dst.CompareWith(src));
}

TEST(NodalTable, RowArraysHaveValuesPerRowEntries) {
    NodalActionTable t(NodalKind::Load);
    const std::array<double, 2> shortValues{7, 8};
    const std::array<int, 1> shortFlags{1};
    // Short value and flag arrays fill the front of six-entry rows, and the remaining entries read
    // 0. SetRowValues replaces only the values, and a default-constructed row's target is "0".
    t.AddNodalActionRow("1", shortValues, shortFlags);
    t.CountRows();
    t.RebuildIndex();
    EXPECT_EQ(t.GetRow(0)->values.size(), 6u);
    EXPECT_EQ(t.GetValue(0, 1), 8.0);
    EXPECT_EQ(t.GetValue(0, 5), 0.0);
    EXPECT_EQ(t.GetFlag(0, 0), 1);
    const std::array<double, 6> all{1, 2, 3, 4, 5, 6};
    t.SetRowValues(0, all);
    EXPECT_EQ(t.GetValue(0, 5), 6.0);
    EXPECT_EQ(t.GetRow(0)->target, "1");
    NodalRow fresh;
    EXPECT_EQ(fresh.target, "0");
}

}  // namespace
