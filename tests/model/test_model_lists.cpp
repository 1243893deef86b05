/*
 * Tests the three doubly linked lists that ModelData keeps (node paths, nonlinear springs,
 * nonlinear actions), the resolving of node paths into node numbers, and the expanding of node and
 * element sets. At each head, previous is null and last points to the tail; appends, removals and
 * Clear must keep those links. AddSet puts sets into the set tables that Reset creates.
 * SetNodeList then reads node sets and AssignMaterialToSet applies element sets. Both follow set
 * names found inside sets and stop when sets name each other or themselves.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "model/ModelData.h"

namespace {

// Walks next from the head and collects the names in list order.
std::vector<std::string> PathNames(const ModelData& m) {
    std::vector<std::string> names;
    for (const NodePath* p = m.FirstNodePath(); p; p = p->next) names.push_back(p->name);
    return names;
}

// Checks next, previous and the first node's last link against the names.
void ExpectLinked(const ModelData& m, const std::vector<std::string>& names) {
    EXPECT_EQ(PathNames(m), names);
    EXPECT_EQ(m.NodePathCount(), static_cast<int>(names.size()));
    const NodePath* first = m.FirstNodePath();
    if (names.empty()) {
        EXPECT_EQ(first, nullptr);
        return;
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->previous, nullptr);
    // The forward walk checks that each next points back through previous, and it ends on the
    // tail, which the head's last must name.
    const NodePath* final = first;
    while (final->next) {
        EXPECT_EQ(final->next->previous, final);
        final = final->next;
    }
    EXPECT_EQ(first->last, final);
}

// Each append gives a new path at the tail, whose name is then set.
void AddPaths(ModelData& m, const std::vector<std::string>& names) {
    for (const std::string& n : names) m.AppendNodePath()->name = n;
}

TEST(ModelLists, AppendToAnEmptyListMakesTheNodeItsOwnLast) {
    ModelData m;
    NodePath* p = m.AppendNodePath();
    EXPECT_EQ(m.FirstNodePath(), p);
    EXPECT_EQ(p->last, p);
    EXPECT_EQ(p->next, nullptr);
    EXPECT_EQ(p->previous, nullptr);
    EXPECT_TRUE(p->name.empty());
    EXPECT_TRUE(p->nodes.empty());
    NonlinearSpring* s = m.AppendNonlinearSpring();
    EXPECT_EQ(s->last, s);
    NonlinearAction* a = m.AppendNonlinearAction();
    EXPECT_EQ(a->last, a);
}

// One removal case: the names before, the index removed, and the names expected after.
struct RemoveCase {
    std::vector<std::string> names;
    int index;
    std::vector<std::string> expected;
};

class ListRemove : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(ListRemove, KeepsBothLinksAndTheLastLink) {
    const RemoveCase& c = GetParam();
    ModelData m;
    AddPaths(m, c.names);
    m.RemoveNodePath(c.index);
    ExpectLinked(m, c.expected);
    // The list stays usable for appends.
    m.AppendNodePath()->name = "new";
    // Appending after a removal checks that last was updated: the new path must follow the
    // surviving tail.
    std::vector<std::string> after = c.expected;
    after.push_back("new");
    ExpectLinked(m, after);
}

// The cases cover removing from the middle, the tail and the head, removing the only path, indexes
// 2 and -1 outside a two-path list, and an empty list. Out-of-range removals leave the list as it
// was.
INSTANTIATE_TEST_SUITE_P(Table, ListRemove,
                         ::testing::Values(RemoveCase{{"a", "b", "c"}, 1, {"a", "c"}},
                                           RemoveCase{{"a", "b", "c"}, 2, {"a", "b"}},
                                           RemoveCase{{"a", "b", "c"}, 0, {"b", "c"}}, RemoveCase{{"a"}, 0, {}},
                                           RemoveCase{{"a", "b"}, 2, {"a", "b"}},
                                           RemoveCase{{"a", "b"}, -1, {"a", "b"}}, RemoveCase{{}, 0, {}}));

TEST(ModelLists, SpringAndActionRemovalKeepLinks) {
    ModelData m;
    for (const char* n : {"s1", "s2", "s3"}) m.AppendNonlinearSpring()->name = n;
    // Removing the tail (index 2) has to move the head's last to the new tail, at index 1.
    m.RemoveNonlinearSpring(2);
    EXPECT_EQ(m.FirstNonlinearSpring()->last, m.NonlinearSpringAt(1));
    EXPECT_EQ(m.NonlinearSpringNames(), (std::vector<std::string>{"s1", "s2"}));

    for (const char* n : {"g1", "g2", "g3"}) m.AppendNonlinearAction()->groupName = n;
    // Removing the head makes g2 the head and sets its previous to null. Index 2 is then past the
    // two remaining actions and gives null.
    m.RemoveNonlinearAction(0);
    EXPECT_EQ(m.FirstNonlinearAction()->groupName, "g2");
    EXPECT_EQ(m.FirstNonlinearAction()->previous, nullptr);
    EXPECT_EQ(m.NonlinearActionCount(), 2);
    EXPECT_EQ(m.NonlinearActionAt(1)->groupName, "g3");
    EXPECT_EQ(m.NonlinearActionAt(2), nullptr);
}

TEST(ModelLists, AddAndCopyFillTheNamedFields) {
    ModelData m;
    NodePath path;
    path.mode = 2;
    path.name = "P";
    path.startNode = 1;
    path.endNode = 9;
    path.nodeListText = "1,5,9";
    path.nodes = {1, 5, 9};
    m.AddNodePath(path);
    NodePath other = path;
    other.name = "Q";
    other.nodes = {4};
    // CopyNodePath overwrites path 0 with every field of other, its nodes included.
    m.CopyNodePath(0, other);
    EXPECT_EQ(m.NodePathAt(0)->name, "Q");
    EXPECT_EQ(m.NodePathAt(0)->nodes, (std::vector<int>{4}));
    m.CopyNodePath(3, path);  // no such node: nothing
    EXPECT_EQ(m.NodePathCount(), 1);

    NonlinearAction action;
    action.groupName = "G";
    action.nodeText = "NS";
    action.springName = "S";
    action.reserved = 3;
    action.springNumber = 2;
    action.setSelector = 1;
    action.nodes = {1, 2};
    action.nodeY = {0.5, 0.6};
    // AddNonlinearAction copies the text and number fields but not nodes or nodeY, and
    // CopyNonlinearAction below does the same.
    NonlinearAction* added = m.AddNonlinearAction(action);
    EXPECT_EQ(added->groupName, "G");
    EXPECT_EQ(added->nodeText, "NS");
    EXPECT_EQ(added->springName, "S");
    EXPECT_EQ(added->reserved, 3);
    EXPECT_EQ(added->springNumber, 2);
    EXPECT_EQ(added->setSelector, 1);
    EXPECT_TRUE(added->nodes.empty()) << "resolved arrays are not copied";
    EXPECT_TRUE(added->nodeY.empty());
    action.groupName = "H";
    m.CopyNonlinearAction(0, action);
    EXPECT_EQ(m.NonlinearActionAt(0)->groupName, "H");
    EXPECT_TRUE(m.NonlinearActionAt(0)->nodes.empty());

    NonlinearSpring spring;
    spring.name = "S";
    spring.deformations = {0, 1};
    spring.forces = {0, 10};
    m.AddNonlinearSpring(spring);
    spring.forces = {0, 20};
    // Indexes -1 and 5 fall outside the one-spring list, so the stored force stays 10 until index
    // 0 is copied.
    m.CopyNonlinearSpring(-1, spring);
    m.CopyNonlinearSpring(5, spring);
    EXPECT_EQ(m.FirstNonlinearSpring()->forces[1], 10.0);
    m.CopyNonlinearSpring(0, spring);
    EXPECT_EQ(m.FirstNonlinearSpring()->forces[1], 20.0);
}

TEST(ModelLists, NameQueries) {
    ModelData m;
    for (const char* n : {"soft", "Stiff"}) m.AppendNonlinearSpring()->name = n;
    EXPECT_EQ(m.NonlinearSpringName(1), "Stiff");
    // Out-of-range indexes give an empty name. Name lookups are case-sensitive.
    EXPECT_EQ(m.NonlinearSpringName(2), "");
    EXPECT_EQ(m.NonlinearSpringName(-1), "");
    EXPECT_TRUE(m.IsSpringNameUsed("soft"));
    EXPECT_FALSE(m.IsSpringNameUsed("Soft"));
    EXPECT_EQ(m.FindNonlinearSpring("Stiff"), m.NonlinearSpringAt(1));
    EXPECT_EQ(m.FindNonlinearSpring("stiff"), nullptr);
    EXPECT_EQ(m.NonlinearSpringCount(), 2);

    for (const char* n : {"A", "B", "G"}) m.AppendNonlinearAction()->groupName = n;
    // The first argument is the index of the action being edited, and that action's own name does
    // not count. "G" is therefore free for action 2 but taken for action 1.
    EXPECT_FALSE(m.IsActionNameUsed(2, "G")) << "only the action being edited has the name";
    EXPECT_TRUE(m.IsActionNameUsed(1, "G"));
    EXPECT_TRUE(m.HasNonlinearActionName("A"));
    EXPECT_FALSE(m.HasNonlinearActionName("a"));

    m.AppendNodePath()->name = "Path";
    EXPECT_TRUE(m.HasNodePathName("Path"));
    EXPECT_FALSE(m.HasNodePathName("path"));
}

TEST(ModelLists, SpringCurveChangeUsesAnAbsoluteTolerance) {
    ModelData m;
    NonlinearSpring stored;
    stored.name = "S";
    stored.deformations = {0.0, 0.01, 0.02};
    stored.forces = {0.0, 5.0, 8.0};
    m.AddNonlinearSpring(stored);

    struct Case {
        const char* what;
        int index;
        void (*edit)(NonlinearSpring&);
        bool changed;
    };
    // A difference of 1e-11 counts as equal and 2e-10 as changed, so the tolerance lies between
    // those two. A point fewer or a shorter force array counts as changed. An index outside the
    // list gives false whatever the edit.
    const Case cases[] = {
        {"all off by 1e-11", 0,
         [](NonlinearSpring& s) {
             for (double& d : s.deformations) d += 1e-11;
             for (double& f : s.forces) f -= 1e-11;
         },
         false},
        {"one force off by 2e-10", 0, [](NonlinearSpring& s) { s.forces[2] += 2e-10; }, true},
        {"one deformation off by 2e-10", 0, [](NonlinearSpring& s) { s.deformations[0] -= 2e-10; }, true},
        {"name", 0, [](NonlinearSpring& s) { s.name = "s"; }, true},
        {"one point fewer", 0,
         [](NonlinearSpring& s) {
             s.deformations.pop_back();
             s.forces.pop_back();
         },
         true},
        {"force array shorter", 0, [](NonlinearSpring& s) { s.forces.pop_back(); }, true},
        {"index -1", -1, [](NonlinearSpring& s) { s.name = "x"; }, false},
        {"index beyond", 1, [](NonlinearSpring& s) { s.name = "x"; }, false},
    };
    for (const Case& c : cases) {
        // Each case edits its own copy of stored, so the cases do not affect one another.
        NonlinearSpring edited = stored;
        c.edit(edited);
        EXPECT_EQ(m.IsSpringCurveChanged(c.index, edited), c.changed) << c.what;
    }
}

TEST(ModelLists, NodePathChangeIgnoresNodeNumbers) {
    NodePath a;
    a.mode = 1;
    a.name = "P";
    a.startNode = 1;
    a.endNode = 5;
    a.nodeListText = "1,5";
    NodePath b = a;
    b.nodes = {1, 2, 3};
    // b differs from a only in its resolved nodes, which the comparison ignores. A null on either
    // side counts as changed.
    EXPECT_FALSE(ModelData::IsNodePathChanged(&a, &b));
    EXPECT_TRUE(ModelData::IsNodePathChanged(nullptr, &b));
    EXPECT_TRUE(ModelData::IsNodePathChanged(&a, nullptr));
    b.endNode = 6;
    EXPECT_TRUE(ModelData::IsNodePathChanged(&a, &b));
    b = a;
    // The list text is compared as text: "1, 5" differs from "1,5" although both name the same
    // nodes.
    b.nodeListText = "1, 5";
    EXPECT_TRUE(ModelData::IsNodePathChanged(&a, &b));
    b = a;
    b.mode = 2;
    EXPECT_TRUE(ModelData::IsNodePathChanged(&a, &b));
}

// Each entry is number, Y and Z, with X set to 0. The count and index rebuild follow the adds.
void AddNodes(ModelData& m, const std::vector<std::array<double, 3>>& idYZ) {
    for (const auto& n : idYZ) m.GetNodeTable()->AddNodeRow(static_cast<int>(n[0]), 0.0, n[1], n[2]);
    m.GetNodeTable()->CountNodeRows();
    m.GetNodeTable()->RebuildNodeTableIndex();
}

TEST(ModelLists, NodePathResolvesNodesOnTheSegmentInOrder) {
    ModelData m;
    m.Reset();
    // Nodes 1 to 6 lie on Z=0 at Y 0,3,1,2,4,5, and node 7 sits off that line at Z 0.5. From node
    // 1 (Y 0) to node 5 (Y 4), the nodes on the segment, ordered from the start, are 1,3,4,2,5.
    // Node 6 lies beyond the end and node 7 is off the line.
    AddNodes(m, {{1, 0, 0}, {2, 3, 0}, {3, 1, 0}, {4, 2, 0}, {5, 4, 0}, {6, 5, 0}, {7, 2, 0.5}});
    // nodes starts with 99 in it, to show that the call replaces the vector's contents and does
    // not append to them.
    std::vector<int> nodes{99};
    m.ResolveNodePath(nodes, "1", "5");
    EXPECT_EQ(nodes, (std::vector<int>{1, 3, 4, 2, 5}));

    m.ResolveNodePath(nodes, "5", "1");
    EXPECT_EQ(nodes, (std::vector<int>{5, 2, 4, 3, 1}));
}

TEST(ModelLists, NodePathFindsEndNodesByNumber) {
    ModelData m;
    m.Reset();
    // Numbers do not follow the row order.
    AddNodes(m, {{10, 0, 0}, {30, 2, 2}, {20, 1, 1}, {40, 3, 3}});
    std::vector<int> nodes;
    m.ResolveNodePath(nodes, "10", "40");
    // The nodes lie along Y=Z, so ordered from the start they are 10,20,30,40, although their rows
    // run 10,30,20,40.
    EXPECT_EQ(nodes, (std::vector<int>{10, 20, 30, 40}));

    // Neither 41 nor 0 is a node number, so each call leaves the vector empty. A model without
    // Reset, which has no node table, does the same.
    m.ResolveNodePath(nodes, "10", "41");
    EXPECT_TRUE(nodes.empty()) << "an absent end node gives no path";
    m.ResolveNodePath(nodes, "0", "40");
    EXPECT_TRUE(nodes.empty());

    ModelData empty;
    empty.ResolveNodePath(nodes, "1", "2");
    EXPECT_TRUE(nodes.empty());
}

TEST(ModelLists, JoinNumbers) {
    // Numbers are joined with commas and no spaces; an empty vector gives an empty string.
    EXPECT_EQ(ModelData::JoinNumbers({3, 7, 12}), "3,7,12");
    EXPECT_EQ(ModelData::JoinNumbers({}), "");
    EXPECT_EQ(ModelData::JoinNumbers({-1}), "-1");
}

// A model with the node set (or element set) `name` holding the members
// (first text, last, step).
struct Member {
    const char* first;
    int final;
    int increment;
};

// Kind 1 is used for node sets and kind 2 for element sets; ModelCode turns the int into a
// SetKind.
void AddSet(ModelData& m, int kind, const std::string& name, const std::vector<Member>& members) {
    SetMemberList list;
    for (const Member& mb : members) list.AddSetMemberRow(mb.first, mb.final, mb.increment, 1);
    list.CountSetMemberRows();
    list.RebuildSetMemberIndex();
    SetTable* sets = m.GetSetTable(*ModelCode<SetKind>(kind));
    sets->AddSetRow(name, &list);
    sets->CountConcentratedActionRows();
    sets->RebuildConcentratedActionIndex();
}

struct NodeListCase {
    const char* what;
    std::vector<Member> members;
    std::vector<int> expected;
};

// A new model with nodes numbered 1 to `count` (in reverse row order).
void NumberedNodes(ModelData& m, int count) {
    m.Reset();
    // Rows run from 20 down to 1, so table order and number order differ. Each node's Y equals its
    // number.
    for (int id = count; id >= 1; --id) m.GetNodeTable()->AddNodeRow(id, 0.0, 1.0 * id, 0.0);
    m.GetNodeTable()->CountNodeRows();
    m.GetNodeTable()->RebuildNodeTableIndex();
}

class NodeSetList : public ::testing::TestWithParam<NodeListCase> {};

TEST_P(NodeSetList, ExpandsEachMemberRange) {
    const NodeListCase& c = GetParam();
    ModelData m;
    NumberedNodes(m, 20);
    // Inner holds 12 and 13, and some of the cases below name it.
    AddSet(m, 1, "Inner", {{"12", 13, 1}});
    AddSet(m, 1, "NS", c.members);
    EXPECT_EQ(m.SetNodeList("NS", NodeListKind::SetName), c.expected) << c.what;
}

// Step 5 from 10 to 20 gives 10,15,20. A zero or negative step, or a last below the first, gives
// the first number only. A range past the largest node stops at 20.
INSTANTIATE_TEST_SUITE_P(
    Table, NodeSetList,
    ::testing::Values(NodeListCase{"step 5", {{"10", 20, 5}}, {10, 15, 20}},
                      NodeListCase{"two members", {{"1", 2, 1}, {"7", 9, 2}}, {1, 2, 7, 9}},
                      NodeListCase{"step 0", {{"4", 10, 0}}, {4}}, NodeListCase{"negative step", {{"4", 10, -2}}, {4}},
                      NodeListCase{"last below first", {{"8", 0, 1}}, {8}}, NodeListCase{"single", {{"3", 3, 1}}, {3}},
                      // Several items: each number stands alone, final and step unused.
                      NodeListCase{"comma list", {{"1,3,7,9", 0, 1}}, {1, 3, 7, 9}},
                      NodeListCase{"comma list beside a range", {{"2,5", 20, 1}, {"6", 8, 2}}, {2, 5, 6, 8}},
                      // Other names are node sets in their turn; "ALL" is every node.
                      NodeListCase{"nested set", {{"1", 0, 1}, {"Inner", 0, 1}}, {1, 12, 13}},
                      NodeListCase{"set name in a comma list", {{"Inner,4", 0, 1}}, {12, 13, 4}},
                      NodeListCase{"self-naming", {{"2", 0, 1}, {"NS", 0, 1}}, {2}},
                      NodeListCase{"missing set", {{"Nowhere", 0, 1}, {"5", 0, 1}}, {5}},
                      NodeListCase{"range beyond the last node", {{"18", 2000000000, 1}}, {18, 19, 20}}));

TEST(ModelLists, NodeListKinds) {
    ModelData m;
    NumberedNodes(m, 20);
    AddSet(m, 1, "NS", {{"2", 4, 1}});
    // In Numbers mode the text is a comma list in which a:b:c means first:last:step, so 3:9:2
    // gives 3,5,7,9.
    EXPECT_EQ(m.SetNodeList("1,3:9:2", NodeListKind::Numbers), (std::vector<int>{1, 3, 5, 7, 9}));
    EXPECT_EQ(m.SetNodeList("19:2000000000:1", NodeListKind::Numbers), (std::vector<int>{19, 20}))
        << "a list range stops at the largest node number";
    // Kind 3 is none of the list kinds and gives an empty list.
    EXPECT_TRUE(m.SetNodeList("NS", static_cast<NodeListKind>(3)).empty());
    EXPECT_TRUE(m.SetNodeList("ns", NodeListKind::SetName).empty()) << "set names are case-sensitive";
    std::vector<int> all;
    for (int id = 20; id >= 1; --id) all.push_back(id);
    EXPECT_EQ(m.SetNodeList("ALL", NodeListKind::SetName), all) << "ALL: every node in table order";
}

TEST(ModelLists, SetsNamingEachOtherExpandEachSetOnce) {
    ModelData m;
    NumberedNodes(m, 9);
    AddSet(m, 1, "A", {{"1", 0, 1}, {"B", 0, 1}});
    AddSet(m, 1, "B", {{"2", 0, 1}, {"A", 0, 1}, {"C", 0, 1}});
    AddSet(m, 1, "C", {{"3", 0, 1}, {"B", 0, 1}, {"A,9", 0, 1}});
    // A names B, B names A and C, and C names B and A. Each set expands once: from C, 3 comes
    // first, then B gives 2, A gives 1, and "A,9" adds only 9.
    EXPECT_EQ(m.SetNodeList("A", NodeListKind::SetName), (std::vector<int>{1, 2, 3, 9}));
    EXPECT_EQ(m.SetNodeList("C", NodeListKind::SetName), (std::vector<int>{3, 2, 1, 9}));
}

// Reads each element's material in row order by walking the element table from its head.
std::vector<int> Materials(const ModelData& m) {
    std::vector<int> out;
    for (const ElementRow* r = m.GetElementTable()->GetHead(); r; r = r->next) out.push_back(r->material);
    return out;
}

// Elements numbered 1 to count, in row order, all with material 0.
void AddElements(ModelData& m, int count) {
    m.Reset();
    const std::array<int, 8> nodes{};
    for (int id = 1; id <= count; ++id) m.GetElementTable()->AddElementRow(id, 0, nodes);
    m.GetElementTable()->CountRows();
    m.GetElementTable()->RebuildIndex();
}

TEST(AssignMaterialToSet, CommaListAssignsTheListedElementsOnly) {
    ModelData m;
    AddElements(m, 8);
    AddSet(m, 2, "ES", {{"3,7", 0, 1}});
    // "3,7" is a list, not a range, so only elements 3 and 7 take material 2 and elements 4 to 6
    // stay 0.
    m.AssignMaterialToSet("ES", 2);
    EXPECT_EQ(Materials(m), (std::vector<int>{0, 0, 2, 0, 0, 0, 2, 0}));
}

TEST(AssignMaterialToSet, RangesNestedSetsAndAll) {
    ModelData m;
    AddElements(m, 8);
    AddSet(m, 2, "Inner", {{"1", 2, 1}});
    AddSet(m, 2, "Outer", {{"5", 8, 3}, {"Inner", 0, 1}});
    // Outer's 5 to 8 with step 3 gives 5 and 8, and Inner adds 1 and 2.
    m.AssignMaterialToSet("Outer", 3);
    EXPECT_EQ(Materials(m), (std::vector<int>{3, 3, 0, 0, 3, 0, 0, 3}));

    // An unknown set name changes nothing. ALL then gives every element material 1.
    m.AssignMaterialToSet("Missing", 9);
    EXPECT_EQ(Materials(m), (std::vector<int>{3, 3, 0, 0, 3, 0, 0, 3}));

    m.AssignMaterialToSet("ALL", 1);
    EXPECT_EQ(Materials(m), (std::vector<int>(8, 1)));
}

TEST(AssignMaterialToSet, MemberRangesThatCannotAdvanceGiveTheirFirstNumber) {
    ModelData m;
    AddElements(m, 6);
    AddSet(m, 2, "ES", {{"2", 6, 0}, {"5", 1, 1}, {"9", 12, 1}});
    // Step 0 gives only 2, a last below the first gives only 5, and 9 to 12 lies past element 6,
    // so it assigns nothing.
    m.AssignMaterialToSet("ES", 4);
    EXPECT_EQ(Materials(m), (std::vector<int>{0, 4, 0, 0, 4, 0}));
}

TEST(AssignMaterialToSet, RangeBeyondTheLastElementStopsThere) {
    ModelData m;
    AddElements(m, 4);
    // 3 to 2000000000 stops at the last element, 4.
    AddSet(m, 2, "ES", {{"3", 2000000000, 1}});
    m.AssignMaterialToSet("ES", 5);
    EXPECT_EQ(Materials(m), (std::vector<int>{0, 0, 5, 5}));
}

TEST(AssignMaterialToSet, SelfNamingSetsEnd) {
    ModelData m;
    AddElements(m, 5);
    AddSet(m, 2, "Self", {{"1", 0, 1}, {"Self", 0, 1}});
    AddSet(m, 2, "A", {{"2", 0, 1}, {"B", 0, 1}});
    AddSet(m, 2, "B", {{"3", 0, 1}, {"A", 0, 1}, {"B", 0, 1}});
    m.AssignMaterialToSet("Self", 1);
    EXPECT_EQ(Materials(m), (std::vector<int>{1, 0, 0, 0, 0}));
    m.AssignMaterialToSet("A", 2);
    // A takes 2, then B takes 3; A and B, which B names again, are already expanded, so only
    // elements 2 and 3 get material 2.
    EXPECT_EQ(Materials(m), (std::vector<int>{1, 2, 2, 0, 0}));
    // A set named in a comma list together with numbers.
    AddSet(m, 2, "Mix", {{"Self,5", 0, 1}});
    m.AssignMaterialToSet("Mix", 7);
    // In Mix, Self expands to element 1 (its self-reference ends there) and 5 is added as a
    // number.
    EXPECT_EQ(Materials(m), (std::vector<int>{7, 2, 2, 0, 7}));
}

TEST(ModelLists, ClearReleasesLongLists) {
    ModelData m;
    for (int k = 0; k < 200; ++k) {
        m.AppendNodePath()->nodes = {k};
        m.AppendNonlinearSpring()->deformations = {1.0 * k};
        m.AppendNonlinearAction()->nodeY = {1.0};
    }
    EXPECT_EQ(m.NodePathCount(), 200);
    // After 200 appends the head's last is the 200th path, at index 199.
    EXPECT_EQ(m.FirstNodePath()->last, m.NodePathAt(199));
    m.Clear();
    EXPECT_EQ(m.NodePathCount(), 0);
    EXPECT_EQ(m.NonlinearSpringCount(), 0);
    EXPECT_EQ(m.NonlinearActionCount(), 0);
}

}  // namespace
