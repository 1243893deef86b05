// Expansion of actions into rows per node, element and element side; the
// nodes of nonlinear springs; material assignment; set questions.

#include <gtest/gtest.h>

#include <set>

#include "test_solver_input_support.h"

using bridgetest::ReadModelText;

namespace {

// An n x n mesh of 4-node elements of unit size, nodes numbered row by row
// from 1, elements likewise; `extra` holds further keyword blocks.
std::string GridModel(int n, const std::string& extra) {
    // Node rows are "*, number, x = 0, y = column, z = row", and numbers are laid out row by row.
    // For n = 4, the node at row 1, column 2 is 1 × 5 + 2 + 1 = 8.
    std::ostringstream s;
    s << "V4.1\nNODE_DATA\n";
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c) s << "*\t" << r * (n + 1) + c + 1 << "\t0\t" << c << '\t' << r << '\n';
    s << "END_NODE_DATA\n";
    // A model file holds one material block: the extra blocks may bring their own.
    if (extra.find("MATERIAL_DATA") == std::string::npos)
        s << "MATERIAL_DATA\n*\tALL\t0\t3e+07\t2e+08\t0.2\t0.5\nEND_MATERIAL_DATA\n";
    // Every element row names material 1, the only row of the default material block.
    s << "ELEMENT_DATA\n\tLINEAR4\tNORMAL_INTEGRATION\n";
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            // a is the element's lower-left node. The element takes a, a + 1, a + n + 2 and a + n
            // + 1 in turn. For n = 4, element 1 gets nodes 1, 2, 7 and 6.
            const int a = r * (n + 1) + c + 1;
            s << "*\t" << r * n + c + 1 << "\t1\t" << a << '\t' << a + 1 << '\t' << a + n + 2 << '\t' << a + n + 1
              << '\n';
        }
    s << "END_ELEMENT_DATA\n" << extra << "END_DATA\n";
    return s.str();
}

// Node (element) numbers of the touched rows of a working table.
std::set<int> Touched(const NodalActionTable& t) {
    // A working table row whose target is "0" has been left untouched by the expansion. Every
    // other target is read back as its node or element number.
    std::set<int> out;
    for (const NodalRow* r = t.GetHead(); r; r = r->next)
        if (r->target != "0") out.insert(std::stoi(r->target));
    return out;
}

NodalActionTable Rows(std::initializer_list<std::pair<std::string, std::vector<int>>> rows) {
    NodalActionTable t(NodalKind::Constraint);
    for (const auto& [target, flags] : rows) {
        std::vector<double> values(6);
        // Each flagged component j gets the value 10 (j + 1) + flag. Component 0 flagged 1 gives
        // 11, and component 1 flagged 2 gives 22, so a test can tell which row and which flag set
        // a value.
        for (std::size_t j = 0; j < 6; ++j) values[j] = flags[j] ? 10.0 * (j + 1) + flags[j] : 0.0;
        t.AddNodalActionRow(target, values, flags);
    }
    // The count and index are rebuilt once all rows are in, before the table is handed to an
    // expansion.
    t.CountRows();
    t.RebuildIndex();
    return t;
}

// Node set rows read "first, final, step", so SETA is 7 to 9 and RANGE is 10, 15, 20. LIST and
// NEST name their members by list or by set name. LOOP1 and LOOP2 name each other. MID holds
// elements 6 and 11. Each RIM row adds an element range and a side.
const std::string kSets =
    "NODESET_DATA\n*\tALL\nEND_ALL\n*\tSETA\n*\t7\t9\t1\nEND_SETA\n*\tRANGE\n*\t10\t20\t5\nEND_RANGE\n"
    "*\tLIST\n*\t10,12\t0\t1\nEND_LIST\n*\tNEST\n*\tLIST\t0\t1\n*\t3\t3\t1\nEND_NEST\n"
    "*\tLOOP1\n*\tLOOP2\t0\t1\n*\t1\t1\t1\nEND_LOOP1\n*\tLOOP2\n*\tLOOP1\t0\t1\n*\t2\t2\t1\nEND_LOOP2\n"
    "END_NODESET_DATA\n"
    "ELEMENTSET_DATA\n*\tALL\nEND_ALL\n*\tMID\n*\t6\t11\t5\nEND_MID\nEND_ELEMENTSET_DATA\n"
    "EDGESET_DATA\n*\tALL\nEND_ALL\n*\tRIM\n*\t1\t2\t1\t1\n*\t4\t4\t1\t4\nEND_RIM\nEND_EDGESET_DATA\n";

}  // namespace

TEST(Expansion, NodalTargetsReachEachNodeOnceWhateverNamesThem) {
    struct Case {
        std::string target;
        std::set<int> nodes;
    };
    const Case cases[] = {
        {"1,5,SETA", {1, 5, 7, 8, 9}},
        {"1,1,SETA,SETA,8", {1, 7, 8, 9}},
        {"RANGE", {10, 15, 20}},
        {"LIST", {10, 12}},
        {"NEST", {3, 10, 12}},
        {"LOOP1", {1, 2}},  // sets naming each other are followed once
        {"NOSUCHSET", {}},
        {"ALL", {}},      // filled below: every node
        {"0,26,99", {}},  // no such nodes; "0" is a name
    };
    for (const Case& c : cases) {
        ModelData m;
        ASSERT_EQ(ReadModelText(m, GridModel(4, kSets)).Code(), 0);
        // The per-node working table is prepared again before each expansion, which leaves every
        // row untouched.
        m.PrepareExpandedTable(SetKind::Node);
        const NodalActionTable t = Rows({{c.target, {1, 0, 0, 0, 0, 0}}});
        std::set<int> expected = c.nodes;
        if (c.target == "ALL")
            for (int n = 1; n <= 25; ++n) expected.insert(n);
        // The returned count equals the number of distinct nodes touched, not the number of names
        // given.
        EXPECT_EQ(m.ExpandNodalTable(SetKind::Node, &t, false), static_cast<int>(expected.size())) << c.target;
        EXPECT_EQ(Touched(*m.perNodeTable), expected) << c.target;
        // Touched rows sit at the row of their node.
        for (int i = 0; i < m.perNodeTable->GetCount(); ++i) {
            if (m.perNodeTable->GetTarget(i) != "0") {
                EXPECT_EQ(std::stoi(m.perNodeTable->GetTarget(i)), m.nodeTable->GetNodeId(i));
            }
        }
    }
}

TEST(Expansion, LaterRowsOverwriteOnlyTheComponentsTheyFlag) {
    ModelData m;
    ASSERT_EQ(ReadModelText(m, GridModel(2, "")).Code(), 0);
    m.PrepareExpandedTable(SetKind::Node);
    const NodalActionTable t =
        Rows({{"4", {1, 0, 0, 0, 0, 0}}, {"4", {0, 2, 0, 0, 0, 0}}, {"4,5", {0, 0, 0, 0, 0, 1}}});
    EXPECT_EQ(m.ExpandNodalTable(SetKind::Node, &t, false), 2);
    const int row = m.NodeRowOfNumber(4);
    EXPECT_EQ(m.perNodeTable->GetFlag(row, 0), 1);
    EXPECT_EQ(m.perNodeTable->GetFlag(row, 1), 1);  // a flag that acts acts as on
    EXPECT_EQ(m.perNodeTable->GetFlag(row, 2), 0);
    // Row 2 does not flag component 0, so row 1's value 11 survives.
    EXPECT_EQ(m.perNodeTable->GetValue(row, 0), 11.0);
    EXPECT_EQ(m.perNodeTable->GetValue(row, 1), 22.0);
    EXPECT_EQ(m.perNodeTable->GetValue(row, 5), 61.0);

    // With the reset flag the count is kept but the table is left clean.
    m.PrepareExpandedTable(SetKind::Node);
    // The returned count is still the number of nodes reached, even though the table ends clean.
    EXPECT_EQ(m.ExpandNodalTable(SetKind::Node, &t, true), 2);
    EXPECT_TRUE(Touched(*m.perNodeTable).empty());
    EXPECT_EQ(m.perNodeTouched, 0);
}

TEST(Expansion, DistributedTargetsReachElements) {
    struct Case {
        std::string target;
        int touched;
    };
    // ALL reaches all 16 elements, and MID reaches {6, 11}. "3,MID" adds element 3 for 3 in total.
    // Element 17 and the set NONE reach nothing.
    const Case cases[] = {{"ALL", 16}, {"MID", 2}, {"3,MID", 3}, {"17", 0}, {"NONE", 0}};
    for (const Case& c : cases) {
        ModelData m;
        ASSERT_EQ(ReadModelText(m, GridModel(4, kSets)).Code(), 0);
        m.PrepareExpandedTable(SetKind::Element);
        const NodalActionTable t = Rows({{c.target, {1, 0, 0, 0, 0, 0}}});
        EXPECT_EQ(m.ExpandNodalTable(SetKind::Element, &t, true), c.touched) << c.target;
    }
}

TEST(Expansion, EdgeRowsCountAsTheyExpand) {
    struct Case {
        std::string target;
        int side;
        std::vector<std::pair<int, int>> edges;  // element, side
    };
    const Case cases[] = {
        {"RIM", 3, {{1, 1}, {2, 1}, {4, 4}}},  // sides from the member rows
        {"5", 2, {{5, 2}}},
        {"5,5", 2, {{5, 2}, {5, 2}}},  // never merged
        {"99,NONE", 1, {}},
    };
    for (const Case& c : cases) {
        ModelData m;
        ASSERT_EQ(ReadModelText(m, GridModel(4, kSets)).Code(), 0);
        EdgeActionTable source(EdgeKind::Load);
        const std::array<double, 3> values{1, 2, 3};
        source.AddEdgeActionRow(c.target, c.side, 1, values);
        source.CountRows();
        source.RebuildIndex();
        // The expanded rows go to a separate, default-constructed table; the source table is left
        // as it is.
        EdgeActionTable out;
        m.ExpandEdgeTable(out, &source);
        // The count-only walk must agree with the number of rows the expansion actually produced.
        EXPECT_EQ(m.CountEdgeExpansion(&source), static_cast<int>(c.edges.size())) << c.target;
        std::vector<std::pair<int, int>> got;
        for (const EdgeRow* r = out.GetHead(); r; r = r->next) {
            got.push_back({std::stoi(r->target), r->side});
            // Each produced row carries the source row's three values unchanged.
            EXPECT_EQ(r->values, values);
        }
        EXPECT_EQ(got, c.edges) << c.target;
    }

    // A set holds a side once however it lists it (a row twice, ranges
    // that overlap, a list, two nested sets), as node and element sets hold
    // a number once; a row naming the set twice still gives it twice.
    const std::string nested = "*\tA\n*\t1\t0\t1\t1\nEND_A\n*\tB\n*\t1\t0\t1\t1\nEND_B\n";
    // Here target holds the rows of set S, which read "first, final, step, side". The side 3 given
    // in the action row is ignored, because the members carry their own sides. Case 2 covers 1 to
    // 3 and 2 to 3, which give elements 1, 2 and 3 once each.
    const Case sets[] = {
        {"*\t1\t2\t1\t1\n*\t1\t2\t1\t1\n", 3, {{1, 1}, {2, 1}}},
        {"*\t1\t3\t1\t1\n*\t2\t3\t1\t1\n", 3, {{1, 1}, {2, 1}, {3, 1}}},
        {"*\t1,1,2\t0\t1\t1\n", 3, {{1, 1}, {2, 1}}},
        {"*\tA\t0\t1\t1\n*\tB\t0\t1\t1\n", 3, {{1, 1}}},
        {"*\t1\t0\t1\t1\n*\t1\t0\t1\t2\n", 3, {{1, 1}, {1, 2}}},
    };
    for (const Case& c : sets) {
        ModelData m;
        ASSERT_EQ(ReadModelText(m, GridModel(4, "EDGESET_DATA\n*\tALL\nEND_ALL\n" + nested + "*\tS\n" + c.target +
                                                    "END_S\nEND_EDGESET_DATA\n"))
                      .Why(),
                  "");
        // "S" expands the set once and "S,S" twice. Repeats are merged inside a set but not across
        // the names of one action row.
        for (const auto& [target, times] : {std::pair<const char*, std::size_t>{"S", 1}, {"S,S", 2}}) {
            EdgeActionTable source(EdgeKind::Load);
            source.AddEdgeActionRow(target, c.side, 1, std::array<double, 3>{1, 2, 3});
            EdgeActionTable out;
            m.ExpandEdgeTable(out, &source);
            std::vector<std::pair<int, int>> got;
            for (const EdgeRow* r = out.GetHead(); r; r = r->next) got.push_back({std::stoi(r->target), r->side});
            std::vector<std::pair<int, int>> expected;
            for (std::size_t k = 0; k < times; ++k) expected.insert(expected.end(), c.edges.begin(), c.edges.end());
            EXPECT_EQ(got, expected) << c.target << " as " << target;
            EXPECT_EQ(m.CountEdgeExpansion(&source), static_cast<int>(expected.size())) << c.target;
        }
        // Counting the set by name gives its distinct sides once, whatever the action row says.
        EXPECT_EQ(m.CountEdgeSetExpansion("S"), static_cast<int>(c.edges.size())) << c.target;
    }

    // "ALL": every distinct side of a 2 x 2 mesh once.
    ModelData m;
    ASSERT_EQ(ReadModelText(m, GridModel(2, "")).Code(), 0);
    // A 2 × 2 mesh has 3 × 3 nodes and 6 + 6 = 12 distinct sides. A side shared by two elements
    // counts once.
    EXPECT_EQ(m.CountEdgeSetExpansion("ALL"), 12);
    EdgeActionTable out;
    m.ExpandEdgeSet(out, "ALL", {5, 5, 0}, 1, 1);
    std::set<std::pair<int, int>> corners;
    for (const EdgeRow* r = out.GetHead(); r; r = r->next) {
        const ElementRow* e = m.elementTable->GetRow(m.ElementRowOfNumber(std::stoi(r->target)));
        // Side s runs from node s − 1 to node s mod 4 of the element, so side 4 wraps back to the
        // first node.
        const int a = e->nodes[static_cast<std::size_t>(r->side - 1)],
                  b = e->nodes[static_cast<std::size_t>(r->side % 4)];
        // Each side is keyed by its sorted corner pair, so a shared side listed from both elements
        // would collapse. Twelve pairs from twelve rows shows that no side appears twice.
        corners.insert({std::min(a, b), std::max(a, b)});
    }
    EXPECT_EQ(corners.size(), 12u);
    EXPECT_EQ(out.CountRows(), 12);
}

TEST(Expansion, NonlinearNodesKeepTheSpringOfTheFirstAction) {
    ModelData m;
    const std::string lists =
        "NONLINEAR_SPRING_DATA\n2\nSoft\n2\n0 0\n1 1\nStiff\n2\n0 0\n1 10\nEND_NONLINEAR_SPRING_DATA\n"
        "NONLINEAR_NODAL_STIFFNESS_DATA\n3\nG1\n3,7\n0\n0\nStiff\n0\nG2\nSETA\n0\n0\nSoft\n1\n"
        "G3\n9,77\n0\n0\nMissing\n0\nEND_NONLINEAR_NODAL_STIFFNESS_DATA\n";
    ASSERT_EQ(ReadModelText(m, GridModel(4, kSets + lists)).Code(), 0);
    // Both vectors start with a 99, which shows that the call replaces their contents rather than
    // appending.
    std::vector<int> nodes{99}, springs{99};
    m.CollectNonlinearNodes(nodes, springs);
    // G1 gives nodes 3 and 7 the spring Stiff. G2's SETA adds 8 and 9 with Soft, while node 7
    // keeps Stiff. G3 adds no node: 9 already has a spring, and 77 is no node.
    EXPECT_EQ(nodes, (std::vector<int>{3, 7, 8, 9}));
    // Spring positions count from 1 in list order, so Soft is 1 and Stiff is 2.
    EXPECT_EQ(springs, (std::vector<int>{2, 2, 1, 1}));  // spring positions in the list, by name
    EXPECT_TRUE(ModelData::NodeInActionList(8, nodes));
    EXPECT_FALSE(ModelData::NodeInActionList(77, nodes));
}

TEST(Expansion, SetQuestions) {
    ModelData m;
    ASSERT_EQ(ReadModelText(m, GridModel(4, kSets)).Code(), 0);
    struct Case {
        int id;
        std::string set;
        // Kind 1 is node, 2 is element and 3 is edge. An edge is identified as 4 × (element − 1) +
        // side.
        int kind;
        int in;
    };
    const Case cases[] = {
        {15, "RANGE", 1, 1}, {16, "RANGE", 1, 0}, {12, "NEST", 1, 1},  {11, "NEST", 1, 0},
        {20, "RANGE", 1, 1}, {12, "RANGE", 1, 0}, {25, "RANGE", 1, 0},  // last of the range, between steps, past it
        {2, "LOOP1", 1, 1},  {5, "LOOP1", 1, 0},  {123, "ALL", 2, 1},  {11, "MID", 2, 1},
        {1, "RIM", 3, 1},   // element 1 side 1: 4 * 0 + 1
        {5, "RIM", 3, 1},   // element 2 side 1
        {16, "RIM", 3, 1},  // element 4 side 4
        {2, "RIM", 3, 0},   // element 1 side 2
        {1, "NOSUCH", 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.IsInSet(c.id, c.set, *ModelCode<SetKind>(c.kind)), c.in) << c.id << " " << c.set;

    EXPECT_EQ(m.FindSetIndex(SetKind::Node, "ALL"), 0);
    // The index is the set's position in its list: ALL 0, SETA 1, RANGE 2. Names are matched
    // case-sensitively.
    EXPECT_EQ(m.FindSetIndex(SetKind::Node, "RANGE"), 2);
    EXPECT_EQ(m.FindSetIndex(SetKind::Node, "range"), -1);
    // Kind 4 names no set list, so the search gives −1.
    EXPECT_EQ(m.FindSetIndex(static_cast<SetKind>(4), "ALL"), -1);

    // Node 10 lies in ALL, RANGE, LIST and NEST.
    EXPECT_EQ(m.FindNextSetContaining(10, SetKind::Node, "RANGE", "ALL"), "LIST");
    // The search starts after the given set, wraps around the list, skips the second name, and
    // returns the first set holding the id. Sets after NEST are LOOP1, LOOP2, then ALL (skipped)
    // and SETA, none holding 10, so RANGE comes next.
    EXPECT_EQ(m.FindNextSetContaining(10, SetKind::Node, "NEST", "ALL"), "RANGE");
    EXPECT_EQ(m.FindNextSetContaining(10, SetKind::Node, "NEST", "RANGE"), "ALL");
    // Node 4 lies only in ALL, which is skipped, so "0" is returned.
    EXPECT_EQ(m.FindNextSetContaining(4, SetKind::Node, "SETA", "ALL"), "0");

    // Node 7 is a corner of elements 1, 2, 5 and 6, and the lowest number is returned. Node 26 is
    // in no element and gives 0.
    EXPECT_EQ(m.ElementOfNode(7), 1);
    EXPECT_EQ(m.ElementOfNode(25), 16);
    EXPECT_EQ(m.ElementOfNode(26), 0);
    EXPECT_EQ(m.GetTotalConcentratedTable(), m.totalConcentratedStiffness.get());
}

TEST(Expansion, MaterialRowsAssignInOrderLaterRowsWin) {
    const std::string materials =
        "MATERIAL_DATA\n*\tALL\t0\t1\t1\t0.2\t0.5\n*\tMID\t0\t2\t2\t0.2\t0.5\n*\t11,3,99\t0\t3\t3\t0.2\t0.5\n"
        "END_MATERIAL_DATA\n";
    ModelData m;
    ASSERT_EQ(ReadModelText(m, GridModel(4, kSets + materials)).Code(), 0);
    m.AssignMaterialsToElements();
    for (int e = 1; e <= 16; ++e) {
        // Later rows win. MID sets element 6 to material 2, and the third row then sets 11 and 3
        // to material 3. The element named 99 does not exist and is passed over.
        const int expected = e == 6 ? 2 : (e == 11 || e == 3) ? 3 : 1;
        EXPECT_EQ(m.GetElementMaterial(m.ElementRowOfNumber(e)), expected) << e;
    }
}

TEST(Expansion, PreparedTablesFollowTheMeshSize) {
    ModelData m;
    ASSERT_EQ(ReadModelText(m, GridModel(2, "")).Code(), 0);
    m.PrepareExpandedTable(SetKind::Node);
    NodalActionTable* before = m.perNodeTable.get();
    m.PrepareExpandedTable(SetKind::Node);
    // When the node count is unchanged, the existing table object is reused.
    EXPECT_EQ(m.perNodeTable.get(), before);  // same size: kept and reset
    m.nodeTable->AddNodeRow(100, 0, 5, 5);
    m.RebuildNodeIndex();
    m.PrepareExpandedTable(SetKind::Node);
    // Adding node 100 and rebuilding the index raises the node count to 10, and the next
    // preparation sizes the table to match.
    EXPECT_EQ(m.perNodeTable->GetCount(), 10);
    m.PrepareExpandedTable(SetKind::Element);
    EXPECT_EQ(m.perElementTable->GetCount(), 4);
}
