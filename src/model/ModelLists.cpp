// The model's three named lists (node paths, nonlinear springs, nonlinear
// nodal actions) and the resolution of node paths, node lists and sets.

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "model/ModelCodes.h"
#include "model/ModelData.h"
#include "model/SetWalk.h"

namespace {

// ---- doubly linked list operations shared by the three node types ----------

template <class Node>
Node* AppendTo(Node*& head) {
    // Every node carries `last`, a pointer to the list's final node, so an append walks the whole
    // list to repoint each one. Building a list of n nodes therefore costs about n²/2 steps. In an
    // empty list the new node becomes the head, and its `last` points to itself.
    auto* node = new Node;
    if (!head) {
        head = node;
        node->last = node;
        return node;
    }
    // The head's `last` gives the current tail without a walk.
    Node* final = head->last;
    node->previous = final;
    final->next = node;
    // The new node is already linked as final->next, so this walk reaches it too and sets its own
    // `last` to itself.
    for (Node* n = head; n; n = n->next) n->last = node;
    return node;
}

template <class Node>
Node* NodeAt(Node* head, int i) {
    // A negative index gives null. An index at or past the count also gives null, because the walk
    // stops at the first null: in a list of 3, i = 3 and i = 5 both give null.
    if (i < 0) return nullptr;
    Node* n = head;
    for (int k = 0; n && k < i; ++k) n = n->next;
    return n;
}

template <class Node>
void RemoveFrom(Node*& head, int i) {
    // An index out of range leaves the list unchanged.
    Node* node = NodeAt(head, i);
    if (!node) return;
    if (node->previous)
        node->previous->next = node->next;
    else
        head = node->next;
    // When the removed node was the tail, the head's `last` now names its predecessor. When it was
    // the only node, head is null and there is nothing to update.
    if (node->next)
        node->next->previous = node->previous;
    else if (head)
        head->last = node->previous;
    // The list owns its nodes and frees this one here. Any pointer returned for it earlier by
    // Append, Add or the At lookups must not be used afterwards.
    delete node;
}

template <class Node>
int CountNodes(const Node* head) {
    int n = 0;
    for (const Node* p = head; p; p = p->next) ++n;
    return n;
}

// Only the data fields are copied. The next, previous and last links are left alone, so the target
// keeps its place in its own list.
void FillNodePath(NodePath& target, const NodePath& record) {
    target.mode = record.mode;
    target.name = record.name;
    target.startNode = record.startNode;
    target.endNode = record.endNode;
    target.nodeListText = record.nodeListText;
    target.nodes.clear();
    target.nodes = record.nodes;
}

void FillSpring(NonlinearSpring& target, const NonlinearSpring& record) {
    target.name = record.name;
    target.deformations = record.deformations;
    target.forces = record.forces;
}

void FillAction(NonlinearAction& target, const NonlinearAction& record) {
    target.groupName = record.groupName;
    target.springName = record.springName;
    target.nodeText = record.nodeText;
    target.springNumber = record.springNumber;
    target.reserved = record.reserved;
    target.setSelector = record.setSelector;
}

// True the first time a set name is met in one expansion; a set met again
// (one that names itself, directly or through others) contributes nothing.
bool FirstVisit(std::vector<std::string>& met, const std::string& name) {
    for (const std::string& n : met)
        if (n == name) return false;
    // The name is recorded before its members are walked. If A holds B and B holds A, the walk
    // from A visits A and B once each and stops at the second A.
    met.push_back(name);
    return true;
}

// Appends the node numbers of the node set `name` ("ALL": every node); a
// set met before in the walk (`met`) contributes nothing.
void CollectNodeSet(const ModelData& model, const setwalk::SetLookup& sets, const std::string& name, int limit,
                    setwalk::SetNames& met, std::vector<int>& out) {
    // ALL is tested before any set lookup. It therefore always means every row of the node table,
    // in table order, even if the set table holds a set of that name.
    const NodeTable* nodes = model.GetNodeTable();
    if (name == "ALL") {
        for (const NodeRow* r = nodes ? nodes->GetHead() : nullptr; r; r = r->next) out.push_back(r->id);
        return;
    }
    // An unknown name adds nothing and raises no error. insert's second value is false for a name
    // already met, so the set is recorded before its members are walked and a cycle stops there.
    const SetRow* set = sets.Find(name);
    if (!set || !met.insert(name).second) return;
    // Number members go to the first callback. Each nested set name recurses with the same `met`,
    // so a set reached on two branches adds its members only once. A node held by two different
    // sets is still appended twice.
    setwalk::WalkSetMembers(
        set->members.get(), limit, [&](int n, int) { out.push_back(n); },
        [&](const std::string& inner) { CollectNodeSet(model, sets, inner, limit, met, out); });
}

}  // namespace

// ---------------------------------------------------------------------------
// Append, add, copy, remove

NodePath* ModelData::AppendNodePath() { return AppendTo(nodePaths); }
NonlinearSpring* ModelData::AppendNonlinearSpring() { return AppendTo(nonlinearSprings); }
NonlinearAction* ModelData::AppendNonlinearAction() { return AppendTo(nonlinearActions); }

// A default node is appended and then filled. The record's links are ignored, so a node from
// another list may be passed as the record.
NodePath* ModelData::AddNodePath(const NodePath& record) {
    NodePath* node = AppendNodePath();
    FillNodePath(*node, record);
    return node;
}

NonlinearSpring* ModelData::AddNonlinearSpring(const NonlinearSpring& record) {
    NonlinearSpring* node = AppendNonlinearSpring();
    FillSpring(*node, record);
    return node;
}

NonlinearAction* ModelData::AddNonlinearAction(const NonlinearAction& record) {
    NonlinearAction* node = AppendNonlinearAction();
    FillAction(*node, record);
    return node;
}

void ModelData::CopyNodePath(int i, const NodePath& record) {
    // An index out of range is ignored. Copying a node onto itself is skipped: FillNodePath clears
    // target.nodes before assigning record.nodes, so for the same object it would empty the list
    // it is about to copy.
    if (NodePath* node = NodeAt(nodePaths, i); node && node != &record) FillNodePath(*node, record);
}

void ModelData::CopyNonlinearSpring(int i, const NonlinearSpring& record) {
    if (NonlinearSpring* node = NodeAt(nonlinearSprings, i); node && node != &record) FillSpring(*node, record);
}

void ModelData::CopyNonlinearAction(int i, const NonlinearAction& record) {
    if (NonlinearAction* node = NodeAt(nonlinearActions, i); node && node != &record) FillAction(*node, record);
}

// Removing shifts every later index down by one: after removing index 1 of five nodes, the old
// index 4 becomes index 3.
void ModelData::RemoveNodePath(int i) { RemoveFrom(nodePaths, i); }
void ModelData::RemoveNonlinearSpring(int i) { RemoveFrom(nonlinearSprings, i); }
void ModelData::RemoveNonlinearAction(int i) { RemoveFrom(nonlinearActions, i); }

// Each lookup walks from the head, so looping over all indexes costs about n²/2 steps. The
// returned pointer allows edits even through a const model.
NodePath* ModelData::NodePathAt(int i) const { return NodeAt(nodePaths, i); }
NonlinearSpring* ModelData::NonlinearSpringAt(int i) const { return NodeAt(nonlinearSprings, i); }
NonlinearAction* ModelData::NonlinearActionAt(int i) const { return NodeAt(nonlinearActions, i); }

int ModelData::NodePathCount() const { return CountNodes(nodePaths); }
int ModelData::NonlinearSpringCount() const { return CountNodes(nonlinearSprings); }
int ModelData::NonlinearActionCount() const { return CountNodes(nonlinearActions); }

// ---------------------------------------------------------------------------
// Names

NonlinearSpring* ModelData::FindNonlinearSpring(const std::string& name) const {
    // The first spring with the name, in list order, wins; a later spring with the same name is
    // never found here.
    for (NonlinearSpring* s = nonlinearSprings; s; s = s->next)
        if (s->name == name) return s;
    return nullptr;
}

std::string ModelData::NonlinearSpringName(int i) const {
    const NonlinearSpring* s = NodeAt(nonlinearSprings, i);
    return s ? s->name : std::string();
}

std::vector<std::string> ModelData::NonlinearSpringNames() const {
    std::vector<std::string> names;
    for (const NonlinearSpring* s = nonlinearSprings; s; s = s->next) names.push_back(s->name);
    return names;
}

bool ModelData::IsSpringNameUsed(const std::string& name) const { return FindNonlinearSpring(name) != nullptr; }

bool ModelData::HasNonlinearActionName(const std::string& name) const {
    for (const NonlinearAction* a = nonlinearActions; a; a = a->next)
        if (a->groupName == name) return true;
    return false;
}

// Row i is left out, so a row being edited does not clash with its own name. With i = -1 or any
// index out of range, every row is checked. For names A, B, A and i = 0, the name A is still used
// by row 2.
bool ModelData::IsActionNameUsed(int i, const std::string& name) const {
    int k = 0;
    for (const NonlinearAction* a = nonlinearActions; a; a = a->next, ++k)
        if (k != i && a->groupName == name) return true;
    return false;
}

bool ModelData::HasNodePathName(const std::string& name) const {
    for (const NodePath* p = nodePaths; p; p = p->next)
        if (p->name == name) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Edit checks

bool ModelData::IsSpringCurveChanged(int i, const NonlinearSpring& record) const {
    // Both i == -1 and an index out of range report no change, since there is no stored spring to
    // compare with.
    if (i == -1) return false;
    const NonlinearSpring* s = NodeAt(nonlinearSprings, i);
    if (!s) return false;
    if (s->name != record.name) return true;
    if (s->deformations.size() != record.deformations.size()) return true;
    if (s->forces.size() != record.forces.size()) return true;
    for (size_t j = 0; j < s->deformations.size(); ++j) {
        // Values are compared with an absolute tolerance of 1e-10: 2.0 against 2.00000000005
        // counts as unchanged, while 2.0 against 2.000000001 counts as changed.
        if (std::fabs(s->deformations[j] - record.deformations[j]) > 1e-10) return true;
        if (std::fabs(s->forces[j] - record.forces[j]) > 1e-10) return true;
    }
    return false;
}

bool ModelData::IsNodePathChanged(const NodePath* edited, const NodePath* stored) {
    // A missing path on either side counts as a change. The resolved `nodes` are not compared,
    // only the fields they are built from.
    if (!edited || !stored) return true;
    return edited->mode != stored->mode || edited->startNode != stored->startNode ||
           edited->endNode != stored->endNode || edited->name != stored->name ||
           edited->nodeListText != stored->nodeListText;
}

// ---------------------------------------------------------------------------
// Resolution to node numbers

void ModelData::ResolveNodePath(std::vector<int>& nodes, const std::string& start, const std::string& end) const {
    nodes.clear();
    if (!nodeTable) return;
    const int s = ParseInt(start);
    const int e = ParseInt(end);

    // The end points are looked up by their node numbers.
    const NodeRow* startRow = nullptr;
    const NodeRow* endRow = nullptr;
    // One pass finds both end rows. If a node number appears on two rows, its first row is used.
    for (const NodeRow* r = nodeTable->GetHead(); r; r = r->next) {
        if (!startRow && r->id == s) startRow = r;
        if (!endRow && r->id == e) endRow = r;
    }
    // If either end node is missing, the result is empty, without even the start node.
    if (!startRow || !endRow) return;

    // Only the y and z coordinates take part; x is ignored.
    const double tol = 1e-8;
    const double ys = startRow->y, zs = startRow->z;
    const double ye = endRow->y, ze = endRow->z;

    std::vector<int> list{s};
    std::vector<double> distance{0.0};
    // A node is on the path when the unit vectors from the start and from the end point opposite
    // ways, giving a dot product of -1. With start (0,0) and end (4,0), node (1,0) gives (1,0) and
    // (-1,0), dot -1, so it is kept at distance 1. Node (5,0) gives (1,0) and (1,0), dot 1, so it
    // is dropped.
    for (const NodeRow* r = nodeTable->GetHead(); r; r = r->next) {
        if (r->id == s || r->id == e) continue;
        double ay = r->y - ys, az = r->z - zs;
        const double la = std::sqrt(ay * ay + az * az);
        // A node lying on top of the start keeps a near-zero vector, so its dot product is near 0
        // and it is not taken.
        if (la > tol) {
            ay /= la;
            az /= la;
        }
        double by = r->y - ye, bz = r->z - ze;
        const double lb = std::sqrt(by * by + bz * bz);
        if (lb > tol) {
            by /= lb;
            bz /= lb;
        }
        // The test is 1 + cos φ < 1e-8, where φ is the angle between the two vectors. This admits
        // a bend of up to about 1.4e-4 radians at the node.
        if (std::fabs(-1.0 - (ay * by + az * bz)) < tol) {
            list.push_back(r->id);
            distance.push_back(la);
        }
    }

    // Exchange sort by distance; equal distances keep their order.
    for (size_t q = 0; q < list.size(); ++q) {
        for (size_t r = q + 1; r < list.size(); ++r) {
            if (distance[q] > distance[r]) {
                std::swap(distance[q], distance[r]);
                std::swap(list[q], list[r]);
            }
        }
    }
    // The start has distance 0 and every other kept node has a larger distance, so the start stays
    // first. The end is appended after the sort.
    nodes = list;
    // If start and end are the same node, no other node gives a dot product of -1, so the result
    // is that number twice.
    nodes.push_back(e);
}

// Numbers are joined by commas without spaces, so {3, 7, 12} gives "3,7,12". An empty vector gives
// an empty string.
std::string ModelData::JoinNumbers(const std::vector<int>& numbers) {
    std::string text;
    for (size_t k = 0; k < numbers.size(); ++k) {
        if (k) text += ',';
        text += std::to_string(numbers[k]);
    }
    return text;
}

std::vector<int> ModelData::SetNodeList(const std::string& text, NodeListKind kind) const {
    // Numbers beyond the largest node number name no node: ranges stop there.
    const int limit = nodeTable ? nodeTable->MaxNodeId() : 0;
    // Without a node table the limit is 0. A kind other than Numbers or SetName gives an empty
    // list.
    if (kind == NodeListKind::Numbers) return ParseIdList(text, limit);
    std::vector<int> out;
    if (kind != NodeListKind::SetName) return out;
    setwalk::SetNames met;
    // Each call starts with an empty `met`. The result is in walk order and is neither sorted nor
    // cleared of duplicates.
    CollectNodeSet(*this, setwalk::SetLookup(GetSetTable(SetKind::Node)), text, limit, met, out);
    return out;
}

void ModelData::AssignMaterialToSet(const std::string& text, int material) {
    std::vector<std::string> met;
    AssignMaterialToSetImpl(text, material, met);
}

void ModelData::AssignMaterialToSetImpl(const std::string& text, int material, std::vector<std::string>& met) {
    if (!elementTable) return;
    if (text == "ALL") {
        for (ElementRow* r = elementTable->GetHead(); r; r = r->next) r->material = material;
        return;
    }
    const SetRow* set = setwalk::FindSetRow(GetSetTable(SetKind::Element), text);
    // An unknown set, a set already met in this call, or a set without members changes nothing.
    // The name is recorded as met even when the set has no members.
    if (!set || !FirstVisit(met, text) || !set->members) return;

    // Element rows by number (the first row of a number wins).
    std::unordered_map<int, ElementRow*> rows;
    // The map is rebuilt for each set walked, including nested ones.
    for (ElementRow* r = elementTable->GetHead(); r; r = r->next) rows.emplace(r->id, r);

    setwalk::WalkSetMembers(
        set->members.get(), elementTable->MaxId(),
        [&](int n, int) {
            // Numbers with no element row are ignored.
            if (auto it = rows.find(n); it != rows.end()) it->second->material = material;
        },
        [&](const std::string& inner) { AssignMaterialToSetImpl(inner, material, met); });
}
