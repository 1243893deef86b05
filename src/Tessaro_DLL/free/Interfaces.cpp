/*
 * Joins the paired faces of a free region after it is triangulated: slit faces have each node of
 * one face merged into its partner on the other face, and interface faces have their nodes given
 * the coordinates of the facing nodes. collectInterfaceSegments fills interfaceFaces1 and
 * interfaceFaces2 from the boundary nodes, and connectInterfaceFaces reads them.
 * connectInterfaceFaces works through FaceModel on either the triangle adjacency or the topology
 * model: it records each boundary segment's element side, pairs and merges the slit nodes, then
 * renumbers the nodes, every list that names them and the segments. pairInterfaceBoundaryNodes and
 * matchRecoveredNodes queue coordinate copies in pendingMoves, one from side end points and one
 * from the coded element sides.
 */
#include "Tessaro_DLL/free/Interfaces.h"

#include <algorithm>
#include <cmath>

#include "Tessaro_DLL/free/Adjacency.h"
#include "Tessaro_DLL/model/GeometryReader.h"
#include "Tessaro_DLL/topology/Topology.h"

namespace tessaro {

namespace {

// Linear search that keeps the order of first appearance, so a node shared by two consecutive
// sides or segments is listed once.
void appendDistinct(std::vector<int>& list, int value)
{
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// The distinct nodes of a run of sides with `code`, walking from triple
// `from` forward (step 1) or backward (step -1), wrapping around the list.
// Each side is read in the walking direction (backward: second node
// first), so that both runs start at the node where the faces meet.
std::vector<int> nodesOfRun(const RegionRecord& region, int from, int step, int code, int corners)
{
    const int count = static_cast<int>(region.codedSides.size());
    std::vector<int> nodes;
    // The walk stops at the first side with another code or after count sides, so a list made only
    // of `code` does not cycle; a start side of another code gives an empty list. Adding count
    // before the modulo keeps the index non-negative when stepping back from 0.
    for (int k = 0, i = from; k < count && region.codedSides[i].code == code; ++k, i = (i + step + count) % count) {
        int first = 0, second = 0;
        sideEndNodes(region, region.codedSides[i], corners, first, second);
        // Example: forward over sides (1,2),(2,3) gives 1,2,3; backward over (5,6) then (4,5)
        // reads 6,5 then 5,4 and gives 6,5,4.
        appendDistinct(nodes, step > 0 ? first : second);
        appendDistinct(nodes, step > 0 ? second : first);
    }
    return nodes;
}

}  // namespace

void collectFaceJunctionNodes(std::vector<MeshNode>& junctions, const std::vector<BoundarySegment>& segments,
                              const std::vector<MeshNode>& nodes)
{
    auto append = [&](int node) {
        // Names outside 1..nodes.size() are skipped; the copy keeps the node's name and
        // coordinates with a zero last field.
        if (node < 1 || node > static_cast<int>(nodes.size())) return;
        const MeshNode& n = nodes[node - 1];
        junctions.push_back(MeshNode{node, n.x, n.y, 0.0});
    };
    // Only neighbouring pairs in list order are tested; for the pair across the end of the list,
    // only a last segment with kSlitSecond adds its end node.
    for (std::size_t k = 0; k + 1 < segments.size(); ++k) {
        const int c1 = segments[k].code, c2 = segments[k + 1].code;
        // Slit faces may meet in either order, interface faces only with the first code followed
        // by the second.
        if ((c1 == side_code::kSlitFirst && c2 == side_code::kSlitSecond) ||
            (c1 == side_code::kSlitSecond && c2 == side_code::kSlitFirst) ||
            (c1 == side_code::kInterfaceFirst && c2 == side_code::kInterfaceSecond))
            append(segments[k].end);
    }
    if (!segments.empty() && segments.back().code == side_code::kSlitSecond) append(segments.back().end);
}

namespace {

// Mode 0: the first live triangle at the segment's start node (lowest name)
// with the segment as a side in its direction.
bool findTriangleSide(const RegionRecord& region, const BoundarySegment& seg, BoundarySide& found)
{
    // A start name with no adjacency record finds nothing.
    if (seg.start < 1 || seg.start > static_cast<int>(region.adjacency.size())) return false;
    const NodeAdjacency& at = region.adjacency[seg.start - 1];
    found.element = 0;
    for (int m = 0; m < at.elementCount; ++m) {
        const int t = at.elements[m];
        // Non-positive entries and triangles whose name is not positive count as removed.
        if (t <= 0 || region.triangles[t - 1].name <= 0) continue;
        const int j = sideWithCorners(region.triangles[t - 1], seg.start, seg.end);
        // Of several matches the lowest triangle number wins, whatever the adjacency order.
        if (j >= 0 && (found.element == 0 || t < found.element)) {
            found.element = t;
            found.side = j;
        }
    }
    return found.element > 0;
}

// Mode 1: the same among the topology elements at the start node.
bool findTopologySide(const RegionRecord& region, const BoundarySegment& seg, BoundarySide& found)
{
    // A start name with no topology node finds nothing.
    if (seg.start < 1 || seg.start > static_cast<int>(region.topoNodes.size())) return false;
    const TopoNode& at = region.topoNodes[seg.start - 1];
    found.element = 0;
    auto consider = [&](int e) {
        const TopoElement& el = region.topoElements[e - 1];
        const int j = directedSideIndex(el, seg.start, seg.end);
        // Triangles and quadrilaterals share one numbering here, so the lowest number over both
        // lists wins; elements with a non-positive name are skipped.
        if (el.name <= 0 || j < 0 || (found.element != 0 && e > found.element)) return;
        found.element = e;
        found.side = j;
    };
    for (int m = 0; m < at.triangleCount; ++m) consider(at.triangles[m]);
    for (int m = 0; m < at.quadCount; ++m) consider(at.quads[m]);
    return found.element > 0;
}

}  // namespace

namespace {

// Boundary node index (0-based) nearest a point, within 1e-7 of the
// nodes' extent; -1 when none.
int boundaryNodeIndexAt(const std::vector<MeshNode>& nodes, const MeshNode& p)
{
    // Within 1e-7 of the nodes' extent, the nearest: the two nodes of a
    // slit's mouth lie closer together than that at any scale.
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    for (const MeshNode& n : nodes)
        xmin = std::min(xmin, n.x), xmax = std::max(xmax, n.x), ymin = std::min(ymin, n.y), ymax = std::max(ymax, n.y);
    // Example: nodes spanning 2.0 by 0.5 give a tolerance of 2e-7. When all nodes coincide the
    // tolerance is zero, and the second test below still accepts an exact hit.
    double nearest = 1e-7 * std::max(xmax - xmin, ymax - ymin);
    int found = -1;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const double d = std::hypot(nodes[k].x - p.x, nodes[k].y - p.y);
        if (d < nearest || (found < 0 && d == 0.0)) nearest = d, found = static_cast<int>(k);
    }
    return found;
}

// Boundary node indices of the two end points of a region side.
void sideEndIndices(const RegionRecord& region, int side, const std::vector<PointRecord>& points,
                    const std::vector<MeshNode>& nodes, int& first, int& second)
{
    MeshNode p, q;
    // -1 marks an end whose point is missing from the geometry input or near no boundary node;
    // callers add 1 to get a node name, so it becomes 0.
    first = sideEndPointCoordinates(1, side, region, points, p) ? boundaryNodeIndexAt(nodes, p) : -1;
    second = sideEndPointCoordinates(2, side, region, points, q) ? boundaryNodeIndexAt(nodes, q) : -1;
}

// First segment starting (ending) at a node name, -1 when none.
int firstSegmentFrom(const std::vector<BoundarySegment>& segments, int node)
{
    // Only the first match in list order counts.
    for (std::size_t k = 0; k < segments.size(); ++k)
        if (segments[k].start == node) return static_cast<int>(k);
    return -1;
}

int firstSegmentTo(const std::vector<BoundarySegment>& segments, int node)
{
    for (std::size_t k = 0; k < segments.size(); ++k)
        if (segments[k].end == node) return static_cast<int>(k);
    return -1;
}

bool contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The adjacency of either model seen the same way: the elements and the
// neighbour nodes at a node, the corners of an element.
struct FaceModel {
    // A reference: every setter writes into the record passed in, even through a const FaceModel.
    RegionRecord& region;
    // 1 selects the topology model, any other value the triangle adjacency.
    int mode;

    int nodeCount() const { return static_cast<int>(mode == 1 ? region.topoNodes.size() : region.adjacency.size()); }
    // Returns a copy, so callers can change corners and the node's lists while looping over it.
    std::vector<int> elementsAt(int node) const
    {
        std::vector<int> list;
        if (node < 1 || node > nodeCount()) return list;
        if (mode == 1) {
            const TopoNode& n = region.topoNodes[node - 1];
            list.assign(n.triangles.begin(), n.triangles.begin() + n.triangleCount);
            list.insert(list.end(), n.quads.begin(), n.quads.begin() + n.quadCount);
        } else {
            const NodeAdjacency& a = region.adjacency[node - 1];
            list.assign(a.elements.begin(), a.elements.begin() + a.elementCount);
        }
        return list;
    }
    // Gives the node's neighbour array and, through count, a pointer to its live count so callers
    // can rewrite entries in place; the node must lie in 1..nodeCount(), which is not checked
    // here.
    int* neighbourSlots(int node, int*& count) const
    {
        if (mode == 1) {
            count = &region.topoNodes[node - 1].neighbourCount;
            return region.topoNodes[node - 1].neighbours.data();
        }
        count = &region.adjacency[node - 1].neighbourCount;
        return region.adjacency[node - 1].neighbours.data();
    }
    int corners(int e) const
    {
        if (mode == 1) return region.topoElements[e - 1].isTriangle ? 3 : 4;
        // The triangle adjacency holds triangles only.
        return 3;
    }
    // A reference, so renaming writes the corner in place; k runs from 0 to corners(e)-1.
    int& corner(int e, int k) const
    {
        if (mode == 1) return region.topoElements[e - 1].c[k];
        return region.triangles[e - 1].corners[k];
    }
    bool live(int e) const
    {
        // An element counts as live when it exists and its name is positive.
        if (mode == 1)
            return e >= 1 && e <= static_cast<int>(region.topoElements.size()) && region.topoElements[e - 1].name > 0;
        return e >= 1 && e <= static_cast<int>(region.triangles.size()) && region.triangles[e - 1].name > 0;
    }
    // Side index of element e running from a to b, -1 when none.
    int directedSide(int e, int a, int b) const
    {
        const int c = corners(e);
        // Example: corners (4,7,9) give side 1 for 7 to 9 and side 2 for 9 to 4 by the wrap; 7 to
        // 4 gives -1, as only the element's own direction counts.
        for (int j = 0; j < c; ++j)
            if (corner(e, j) == a && corner(e, (j + 1) % c) == b) return j;
        return -1;
    }
    // The element at `node` with the directed side (a, b); 0 when none.
    int elementWithSide(int node, int a, int b, int& side) const
    {
        // Takes the first live element in the node's list order, not the lowest number.
        for (int e : elementsAt(node)) {
            if (!live(e)) continue;
            side = directedSide(e, a, b);
            if (side >= 0) return e;
        }
        return 0;
    }
    // In the triangle model side j of element e is stored at slot j+1 of its neighbour record.
    void makeNeighbours(int e, int j, int other) const
    {
        // The topology model is compacted by now: neighbours are plain
        // element names.
        if (mode == 1)
            region.topoElements[e - 1].nb[j] = other;
        else
            region.neighbours[e - 1].n[j + 1] = other;
    }
    // Appends an element of another node to the lists of `node`.
    void takeElement(int node, int e) const
    {
        // The element goes to the triangle or quadrilateral list by its own kind; duplicates are
        // not checked here, the caller filters them.
        if (mode == 1) {
            TopoNode& n = region.topoNodes[node - 1];
            if (region.topoElements[e - 1].isTriangle)
                n.triangles[n.triangleCount++] = e;
            else
                n.quads[n.quadCount++] = e;
            return;
        }
        NodeAdjacency& a = region.adjacency[node - 1];
        a.elements[a.elementCount++] = e;
    }
    // Appends node v to the neighbour list of `node` unless it is there.
    void takeNeighbour(int node, int v) const
    {
        if (mode == 1) {
            TopoNode& n = region.topoNodes[node - 1];
            if (!listContains(n.neighbours.data(), n.neighbourCount, v)) n.neighbours[n.neighbourCount++] = v;
            return;
        }
        NodeAdjacency& a = region.adjacency[node - 1];
        if (!listContains(a.neighbours.data(), a.neighbourCount, v)) a.neighbours[a.neighbourCount++] = v;
    }
};

// The partner lists of step 3: each node of the first (-9) face that does not
// lie on the second face, with the node of the second face it is merged into.
void slitPartners(const RegionRecord& region, std::vector<int>& p9, std::vector<int>& p8)
{
    // f8 holds every node of interfaceFaces2, the face whose nodes survive the merge, so the node
    // both faces share is never merged.
    std::vector<int> f8;
    for (const BoundarySegment& seg : region.interfaceFaces2) {
        appendDistinct(f8, seg.start);
        appendDistinct(f8, seg.end);
    }
    // Needs interfaceFaces2 to be at least as long as interfaceFaces1 (connectInterfaceFaces
    // checks equal sizes). Example: faces2 (3,4),(4,5) and faces1 collected reversed as
    // (6,7),(5,6) give p9 = {6,7} and p8 = {4,3}; node 5 lies on both faces and stays.
    for (std::size_t k = 0; k < region.interfaceFaces1.size(); ++k) {
        const BoundarySegment& nine = region.interfaceFaces1[k];
        const BoundarySegment& eight = region.interfaceFaces2[k];
        if (!contains(f8, nine.start) && !contains(p9, nine.start)) {
            p9.push_back(nine.start);
            p8.push_back(eight.end);
        }
        if (!contains(f8, nine.end) && !contains(p9, nine.end)) {
            p9.push_back(nine.end);
            p8.push_back(eight.start);
        }
    }
}

// The elements on the two faces name each other; each node of the
// second face takes over the elements and neighbours of its partner.
void joinFaceElements(const FaceModel& model, const std::vector<int>& p9)
{
    RegionRecord& region = model.region;
    for (std::size_t k = 0; k < region.interfaceFaces1.size(); ++k) {
        const BoundarySegment& nine = region.interfaceFaces1[k];
        const BoundarySegment& eight = region.interfaceFaces2[k];
        // Pairs naming nodes outside the model's records are skipped.
        if (eight.start < 1 || eight.start > model.nodeCount() || nine.end < 1 || nine.end > model.nodeCount())
            continue;
        int j8 = -1, j9 = -1;
        // Each face's element is looked up at the node that pair merges into or away from, with
        // the face side in its own direction; the two elements found face each other across the
        // slit and become neighbours.
        const int e8 = model.elementWithSide(eight.start, eight.start, eight.end, j8);
        const int e9 = model.elementWithSide(nine.end, nine.start, nine.end, j9);
        if (e8 > 0 && e9 > 0) {
            model.makeNeighbours(e8, j8, e9);
            model.makeNeighbours(e9, j9, e8);
        }
        // The node's own list is copied first, so the check is against its original elements.
        const std::vector<int> own = model.elementsAt(eight.start);
        for (int e : model.elementsAt(nine.end))
            if (!contains(own, e)) model.takeElement(eight.start, e);
        int* otherCount = nullptr;
        const int* other = model.neighbourSlots(nine.end, otherCount);
        const std::vector<int> theirs(other, other + *otherCount);
        // Merged nodes are left out, since they disappear; repeats of names that will be renamed
        // are dropped later in renameNeighbours.
        for (int v : theirs)
            if (v > 0 && !contains(p9, v)) model.takeNeighbour(eight.start, v);
    }
}

// Corners and neighbour lists name the partner instead of the
// merged node.
void replaceMergedNodes(const FaceModel& model, const std::vector<int>& p9, const std::vector<int>& p8)
{
    for (std::size_t i = 0; i < p9.size(); ++i) {
        const int from = p9[i], to = p8[i];
        if (from < 1 || from > model.nodeCount()) continue;
        // Only elements listed at the merged node are touched; joinFaceElements has already copied
        // those into the partner's list.
        for (int e : model.elementsAt(from)) {
            if (e < 1 || !model.live(e)) continue;
            for (int k = 0; k < model.corners(e); ++k)
                if (model.corner(e, k) == from) model.corner(e, k) = to;
        }
        int* count = nullptr;
        const int* around = model.neighbourSlots(from, count);
        const std::vector<int> neighbours(around, around + *count);
        for (int v : neighbours) {
            if (v < 1 || v > model.nodeCount()) continue;
            int* vCount = nullptr;
            int* slots = model.neighbourSlots(v, vCount);
            // When v already names the partner, the merged name is left in place instead of adding
            // a duplicate; renameNeighbours later maps it to the partner's new name and drops the
            // repeat.
            if (listContains(slots, *vCount, to)) continue;
            for (int m = 0; m < *vCount; ++m)
                if (slots[m] == from) slots[m] = to;
        }
    }
}

// Old node name -> new name once the merged nodes are gone: survivors count
// from 1 in their old order, a merged node takes its partner's number.
struct NodeRenumbering {
    std::vector<int> partner, renumbered;

    // Example: n = 8, p9 = {6,7}, p8 = {4,3} give 1..5 unchanged, 8 to 6, 6 to 4 and 7 to 3.
    NodeRenumbering(int n, const std::vector<int>& p9, const std::vector<int>& p8)
        : partner(static_cast<std::size_t>(n) + 1, 0), renumbered(static_cast<std::size_t>(n) + 1, 0)
    {
        for (std::size_t i = 0; i < p9.size(); ++i)
            if (p9[i] >= 1 && p9[i] <= n) partner[p9[i]] = p8[i];
        int next = 0;
        for (int v = 1; v <= n; ++v)
            if (partner[v] == 0) renumbered[v] = ++next;
    }
    int count() const { return static_cast<int>(partner.size()) - 1; }
    bool merged(int v) const { return partner[v] != 0; }
    int operator()(int v) const
    {
        // Names outside 1..n, such as 0 or negatives, pass unchanged.
        if (v < 1 || v > count()) return v;
        const int kept = partner[v] >= 1 && partner[v] <= count() ? partner[v] : v;
        return renumbered[kept];
    }
    // A neighbour-node list in new names, each once, without the node itself,
    // gathered in `list` (kept by the caller to spare an allocation a node).
    template <int Held>
    void renameNeighbours(int self, const int* from, int count, std::vector<int>& list, NodeNames<Held>& to,
                          int& toCount) const
    {
        list.clear();
        for (int m = 0; m < count; ++m) {
            // Non-positive entries are copied as they are.
            const int v = from[m] > 0 ? (*this)(from[m]) : from[m];
            if (v != self && !contains(list, v)) list.push_back(v);
        }
        toCount = static_cast<int>(list.size());
        to.assign(list.begin(), list.end());
    }
};

// The adjacency records of the surviving nodes in the new order, moved
// down in place over the merged ones (the topology model's as from a clean
// record, its status the new number).
void renumberAdjacency(const FaceModel& model, const NodeRenumbering& names)
{
    RegionRecord& region = model.region;
    const int n = names.count();
    std::vector<int> list;
    if (model.mode == 1) {
        std::vector<TopoNode>& records = region.topoNodes;
        const int last = std::min(n, static_cast<int>(records.size()));
        int kept = 0;
        // Compaction in place: kept never exceeds v-1, so each record moves down onto one already
        // read or merged, never onto one still to be read.
        for (int v = 1; v <= last; ++v) {
            if (names.merged(v)) continue;
            TopoNode& old = records[v - 1];
            TopoNode& fresh = records[kept++];
            fresh.status = names(v);
            if (&fresh != &old) {
                fresh.triangleCount = old.triangleCount;
                fresh.quadCount = old.quadCount;
                fresh.triangles = std::move(old.triangles);
                fresh.quads = std::move(old.quads);
            }
            // A separate buffer, because when fresh and old are the same record the source list
            // would be overwritten while it is read.
            NodeNames<TopoNode::kMaxNeighbours> neighbours;
            names.renameNeighbours(names(v), old.neighbours.data(), old.neighbourCount, list, neighbours,
                                   fresh.neighbourCount);
            fresh.neighbours = std::move(neighbours);
        }
        records.resize(static_cast<std::size_t>(kept));
        return;
    }
    std::vector<NodeAdjacency>& records = region.adjacency;
    const int last = std::min(n, static_cast<int>(records.size()));
    int kept = 0;
    std::vector<int> from;
    for (int v = 1; v <= last; ++v) {
        if (names.merged(v)) continue;
        NodeAdjacency& old = records[v - 1];
        const int oldName = old.name;
        // The neighbour names are copied before the move, which may leave old's lists empty.
        from.assign(old.neighbours.data(), old.neighbours.data() + old.neighbourCount);
        NodeAdjacency& fresh = records[kept++];
        if (&fresh != &old) fresh = std::move(old);
        // The sign of the old name is kept; only its magnitude is renumbered.
        fresh.name = oldName < 0 ? -names(v) : names(v);
        names.renameNeighbours(names(v), from.data(), static_cast<int>(from.size()), list, fresh.neighbours,
                               fresh.neighbourCount);
    }
    records.resize(static_cast<std::size_t>(kept));
}

// The surviving nodes are numbered from 1 in their old order; every
// list that names nodes follows, and the segments lose the slit faces.
void renumberAfterMerge(const FaceModel& model, std::vector<BoundarySegment>& segments, const std::vector<int>& p9,
                        const std::vector<int>& p8)
{
    RegionRecord& region = model.region;
    const NodeRenumbering names(static_cast<int>(region.nodes.size()), p9, p8);
    const int elements = static_cast<int>(model.mode == 1 ? region.topoElements.size() : region.triangles.size());
    // Every element's corners are renamed, live or not. Elements themselves keep their numbers, so
    // element numbers in boundarySides stay valid.
    for (int e = 1; e <= elements; ++e)
        for (int k = 0; k < model.corners(e); ++k) model.corner(e, k) = names(model.corner(e, k));
    renumberAdjacency(model, names);

    std::vector<MeshNode> nodes;
    nodes.reserve(region.nodes.size());
    for (int v = 1; v <= names.count(); ++v) {
        if (names.merged(v)) continue;
        nodes.push_back(region.nodes[v - 1]);
        nodes.back().name = names(v);
    }
    region.nodes.swap(nodes);
    // Queued coordinate copies are named by old node names and follow the renumbering.
    for (MeshNode& move : region.pendingMoves) move.name = names(move.name);

    std::vector<BoundarySegment> kept;
    for (const BoundarySegment& seg : segments) {
        if (isSlitCode(seg.code)) continue;
        // Surviving segments are numbered again from 1 in list order.
        kept.push_back(BoundarySegment{static_cast<int>(kept.size()) + 1, names(seg.start), names(seg.end), seg.code});
    }
    segments.swap(kept);
}

// The node both faces of a closed slit end at, by place: the merge
// renumbers the nodes but moves none.
void keepSlitTips(RegionRecord& region)
{
    std::vector<int> second;
    for (const BoundarySegment& seg : region.interfaceFaces1) {
        appendDistinct(second, seg.start);
        appendDistinct(second, seg.end);
    }
    region.slitTips.clear();
    // Must run before renumberAfterMerge, since it indexes region.nodes by the names before the
    // merge; the stored copy keeps the tip's coordinates. In the slitPartners example node 5 is
    // the tip.
    const int count = static_cast<int>(region.nodes.size());
    for (const BoundarySegment& seg : region.interfaceFaces2)
        for (const int node : {seg.start, seg.end})
            if (node >= 1 && node <= count && contains(second, node)) region.slitTips.push_back(region.nodes[node - 1]);
}

}  // namespace

// Resets every field to its default value.
void clearTopoNode(TopoNode& node) { node = TopoNode{}; }

bool sideEndPointCoordinates(int end, int side, const RegionRecord& region, const std::vector<PointRecord>& points,
                             MeshNode& out)
{
    // Both ends are read from the side's first segment and looked up in the geometry input by
    // entity and point number; false when the side is out of range, has no segments or no point
    // matches.
    if (side < 0 || side >= static_cast<int>(region.sides.size()) || region.sides[side].segments.empty()) return false;
    const SideSegment& seg = region.sides[side].segments.front();
    const int entity = end == 1 ? seg.startEntity : seg.endEntity;
    const int number = end == 1 ? seg.startPoint : seg.endPoint;
    for (const PointRecord& p : points) {
        if (p.entity == entity && p.pointNumber == number) {
            out.x = p.x;
            out.y = p.y;
            return true;
        }
    }
    return false;
}

void collectInterfaceSegments(RegionRecord& region, const std::vector<PointRecord>& points,
                              const std::vector<MeshNode>& nodes, const std::vector<BoundarySegment>& segments)
{
    // Mapped schemes record no faces.
    if (isMappedScheme(region.scheme)) return;
    const int sides = static_cast<int>(region.sides.size());
    for (int s = 0; s < sides; ++s) {
        if (region.sides[s].neighbourCode != side_code::kSlitFirst) continue;
        int i1 = -1, i2 = -1;
        sideEndIndices(region, s, points, nodes, i1, i2);
        // Adding 1 turns the 0-based indices into node names; a missing end becomes 0.
        const int k1 = firstSegmentFrom(segments, i1 + 1), k2 = firstSegmentTo(segments, i2 + 1);
        // Only a run with k1 <= k2 is copied, so a face that passes the start of the segment list
        // is not recorded.
        if (k1 >= 0 && k2 >= 0 && k1 <= k2)
            region.interfaceFaces2.insert(region.interfaceFaces2.end(), segments.begin() + k1,
                                          segments.begin() + k2 + 1);
        for (int t = 0; t < sides; ++t) {
            if (region.sides[t].neighbourCode != side_code::kSlitSecond) continue;
            int j1 = -1, j2 = -1;
            sideEndIndices(region, t, points, nodes, j1, j2);
            // The two sides meet when either end of one is an end of the other.
            const bool meets = (i1 >= 0 && j2 >= 0 && i1 == j2) || (i2 >= 0 && j1 >= 0 && i2 == j1);
            if (!meets) continue;
            const int m1 = firstSegmentFrom(segments, j1 + 1), m2 = firstSegmentTo(segments, j2 + 1);
            if (m1 >= 0 && m2 >= 0 && m1 <= m2)
                for (int m = m2; m >= m1; --m) region.interfaceFaces1.push_back(segments[m]);
            // Only the first meeting side is used.
            break;
        }
    }
}

void pairInterfaceBoundaryNodes(RegionRecord& region, const std::vector<PointRecord>& points,
                                const std::vector<MeshNode>& nodes, std::ostream& log)
{
    if (isMappedScheme(region.scheme)) return;
    const int n = static_cast<int>(nodes.size());
    const int sides = static_cast<int>(region.sides.size());
    for (int s = 0; s < sides; ++s) {
        if (region.sides[s].neighbourCode != side_code::kInterfaceFirst) continue;
        int i1 = -1, i2 = -1;
        sideEndIndices(region, s, points, nodes, i1, i2);
        for (int t = 0; t < sides; ++t) {
            if (region.sides[t].neighbourCode != side_code::kInterfaceSecond) continue;
            int j1 = -1, j2 = -1;
            sideEndIndices(region, t, points, nodes, j1, j2);
            if (i1 < 0 || i2 < 0 || j1 < 0 || j2 < 0 || j1 != i2) continue;
            // Steps along the second side with wrap: n = 10, j1 = 8, j2 = 1 give (-7 % 10 + 10) %
            // 10 = 3.
            const int d7 = ((j2 - j1) % n + n) % n;
            // The first side's length is taken without wrap.
            if (i2 - i1 != d7) {
                log << "Error: No matched boundary nodes on zero thickness interface" << std::endl;
                // A mismatch ends the whole scan; moves already queued for earlier sides remain.
                return;
            }
            for (int m = 0; m <= i2 - i1; ++m) {
                // The second side is walked forward from the shared node while the first is walked
                // back from it. Example: n = 10, i1 = 2, i2 = j1 = 5, j2 = 8 give names 6, 7, 8, 9
                // the coordinates of indices 5, 4, 3, 2.
                const int name = j1 + 1 + m > n ? j1 + 1 + m - n : j1 + 1 + m;
                const MeshNode& from = nodes[i2 - m];
                region.pendingMoves.push_back(MeshNode{name, from.x, from.y, 0.0});
            }
            break;
        }
    }
}

bool connectInterfaceFaces(RegionRecord& region, std::vector<BoundarySegment>& segments, int mode)
{
    // Faces are merged pairwise, so unequal lists are refused before anything changes.
    if (region.interfaceFaces1.size() != region.interfaceFaces2.size()) return false;

    // Boundary-side triples: the element with the segment as a side in its
    // direction.
    region.boundarySides.clear();
    // Segments with no matching element are left out of boundarySides.
    for (const BoundarySegment& seg : segments) {
        BoundarySide side{0, -1, seg.code};
        const bool found = mode == 1 ? findTopologySide(region, seg, side) : findTriangleSide(region, seg, side);
        if (found) region.boundarySides.push_back(side);
    }

    // Order matters: the tips and partners are read by the names before the merge, the elements
    // are joined and corners replaced before renumberAfterMerge removes the merged nodes.
    const FaceModel model{region, mode};
    std::vector<int> p9, p8;
    slitPartners(region, p9, p8);
    keepSlitTips(region);
    joinFaceElements(model, p9);
    replaceMergedNodes(model, p9, p8);
    renumberAfterMerge(model, segments, p9, p8);

    // Added to codedSides are only sides with a negative code that is not a slit code.
    for (const BoundarySide& side : region.boundarySides)
        if (side.code < 0 && !isSlitCode(side.code)) region.codedSides.push_back(side);
    return true;
}

bool matchRecoveredNodes(RegionRecord& region, bool quadrilateral, std::ostream& log)
{
    // The corner count is passed on to sideEndNodes.
    const int corners = quadrilateral ? 4 : 3;
    // Moves left over from earlier steps are discarded.
    region.pendingMoves.clear();
    const int count = static_cast<int>(region.codedSides.size());
    std::vector<int> a, b;
    for (int i = 0; i < count; ++i) {
        // The predecessor wraps, so a junction between the last and first coded sides is found.
        const int p = i == 0 ? count - 1 : i - 1;
        if (region.codedSides[p].code == side_code::kInterfaceFirst &&
            region.codedSides[i].code == side_code::kInterfaceSecond) {
            a.push_back(p);
            b.push_back(i);
        }
    }
    // a and b always grow together.
    if (a.size() != b.size()) return false;
    for (std::size_t j = 0; j < a.size(); ++j) {
        // Both runs start at the junction node, so c[0] and d[0] name the same node and the
        // pairing moves outward from there.
        const std::vector<int> c = nodesOfRun(region, b[j], 1, side_code::kInterfaceSecond, corners);
        const std::vector<int> d = nodesOfRun(region, a[j], -1, side_code::kInterfaceFirst, corners);
        if (c.size() != d.size()) {
            log << "Error: error to match recover nodes" << std::endl;
            return false;
        }
        for (std::size_t i = 0; i < c.size(); ++i) {
            const MeshNode& from = region.nodes[d[i] - 1];
            // Each node of the second run takes the coordinates of the node at the same distance
            // from the junction on the first run; d holds node names, so 1 is subtracted to index
            // region.nodes.
            region.pendingMoves.push_back(MeshNode{c[i], from.x, from.y, 0.0});
        }
    }
    return true;
}

}  // namespace tessaro
