/*
 * Prepares and applies the mesh changes at points where kind 1 beams end on a region's boundary.
 * placeBeamVerticesInRegion picks boundary vertices, adding one copy per beam that needs an
 * opening there, and negates the name of copies where more than two regions meet.
 * handleBeamVertexAtCorner (quadrilateral meshes) and splitBeamVertexOnEdge (triangle meshes) then
 * walk that selection, turning element sides into beam faces or splitting the vertex node in two.
 * The handlers edit the region's nodes, adjacency, neighbour table and boundary sides in place.
 * They rebuild its coded side list from the boundary sides only after a pass ends without
 * stopping.
 */
#include "Tessaro_DLL/structure/RegionBeamVertices.h"

#include <algorithm>
#include <cmath>

#include "Tessaro_DLL/topology/Topology.h"

namespace tessaro {

namespace {

// Absolute distance below which two points are the same; every point match in this file goes
// through coincide with this bound.
constexpr double kCoincide = 1e-8;
// Neighbour code written into each side opened for a beam, both in the neighbour table and in the
// boundary sides a split appends.
constexpr int kBeamFace = side_code::kInterfaceFirst;

bool coincide(double xa, double ya, double xb, double yb) { return std::hypot(xa - xb, ya - yb) < kCoincide; }

// Angle at (x, y) between the directions to (ax, ay) and (bx, by).
double angleAt(double x, double y, double ax, double ay, double bx, double by)
{
    const double ux = ax - x, uy = ay - y, vx = bx - x, vy = by - y;
    const double length = std::hypot(ux, uy) * std::hypot(vx, vy);
    // A zero-length direction (or a NaN product) yields angle 0 instead of a division by zero.
    if (!(length > 0.0)) return 0.0;
    // Clamping keeps rounding from pushing the cosine past ±1, where acos would give NaN; the
    // result lies in [0, π], e.g. at (0,0) towards (1,0) and (0,1) it is π/2.
    return std::acos(std::clamp((ux * vx + uy * vy) / length, -1.0, 1.0));
}

// Visits the segments of all sides in their stored order; isStraightBoundaryPoint takes that order
// as the walk around the boundary.
template <typename Visit>
void forEachBoundarySegment(const RegionRecord& region, Visit visit)
{
    for (const RegionSide& side : region.sides)
        for (const SideSegment& seg : side.segments) visit(seg);
}

// Both tests are directional: a segment from P to Q starts at P and ends at Q, not the reverse.
bool startsAt(const SideSegment& seg, double x, double y) { return coincide(seg.x1, seg.y1, x, y); }
bool endsAt(const SideSegment& seg, double x, double y) { return coincide(seg.x2, seg.y2, x, y); }

// A segment of the region runs from one point to the other, either way.
bool regionJoins(const RegionRecord& region, double x1, double y1, double x2, double y2)
{
    // Scans every segment without stopping early; only whether some segment matches matters.
    bool joins = false;
    forEachBoundarySegment(region, [&](const SideSegment& seg) {
        if ((startsAt(seg, x1, y1) && endsAt(seg, x2, y2)) || (startsAt(seg, x2, y2) && endsAt(seg, x1, y1)))
            joins = true;
    });
    return joins;
}

// Whether a side that keeps its nodes apart (an interface or slit face, or
// a side never joined) runs from one point to the other in some region. A
// beam along joined sides only leaves nothing open to carry on at its end.
bool openFaceJoins(const std::deque<RegionRecord>& regions, double x1, double y1, double x2, double y2)
{
    for (const RegionRecord& region : regions)
        for (const RegionSide& side : region.sides) {
            // Sides whose neighbour code is above side_code::kUnjoined are skipped; only codes at
            // or below it count.
            if (side.neighbourCode > side_code::kUnjoined) continue;
            for (const SideSegment& seg : side.segments)
                if ((startsAt(seg, x1, y1) && endsAt(seg, x2, y2)) || (startsAt(seg, x2, y2) && endsAt(seg, x1, y1)))
                    return true;
        }
    return false;
}

// Only the first segment of a structure element is taken as its beam; null when it has none, so
// callers skip such elements.
const SideSegment* beamSegment(const StructureElementRecord& se)
{
    return se.segments.empty() ? nullptr : &se.segments.front();
}

// Phase 2: one copy of q per kind 1 beam ending there that does not run
// along the region's boundary, and runs along a face that stays open: a
// beam on joined sides (an outer side, a seam declared shared) needs no
// opening in the region it ends at.
void selectForBeams(const RegionRecord& region, const MeshNode& q, const std::deque<StructureElementRecord>& structures,
                    const std::deque<RegionRecord>& regions, std::vector<MeshNode>& selection)
{
    // Ids of kind 1 beams touching q at either end, each id once, so a beam with both ends at q
    // adds one copy, not two.
    std::vector<int> names;
    for (const StructureElementRecord& se : structures) {
        const SideSegment* seg = beamSegment(se);
        if (se.kind != structure_kind::kOwnNodes || seg == nullptr) continue;
        if (startsAt(*seg, q.x, q.y) && std::find(names.begin(), names.end(), se.id) == names.end())
            names.push_back(se.id);
        if (endsAt(*seg, q.x, q.y) && std::find(names.begin(), names.end(), se.id) == names.end())
            names.push_back(se.id);
    }
    for (int name : names) {
        // When several records share an id, only the first one's segment is tested.
        const auto it = std::find_if(structures.begin(), structures.end(),
                                     [&](const StructureElementRecord& se) { return se.id == name; });
        if (it == structures.end()) continue;
        const SideSegment* seg = beamSegment(*it);
        // Example: beams 4 and 7 end at q; 4 lies along this region's boundary and is dropped, 7
        // lies on an open face elsewhere, so the selection gains one copy of q.
        if (seg != nullptr && regionJoins(region, seg->x1, seg->y1, seg->x2, seg->y2)) continue;
        if (seg != nullptr && !openFaceJoins(regions, seg->x1, seg->y1, seg->x2, seg->y2)) continue;
        // q is appended once per remaining beam, so the selection can hold the same point several
        // times.
        selection.push_back(q);
    }
}

// Phase 3: the number of regions meeting at q, the regions along the beam
// from q to its far end aside.
int regionsMeetingAt(const MeshNode& q, const std::deque<StructureElementRecord>& structures,
                     const std::deque<RegionRecord>& regions)
{
    // hasFar stays false when no kind 1 beam has exactly one end at q; then no region is set
    // aside.
    bool hasFar = false;
    double fx = 0.0, fy = 0.0;
    for (const StructureElementRecord& se : structures) {
        const SideSegment* seg = beamSegment(se);
        if (se.kind != structure_kind::kOwnNodes || seg == nullptr) continue;
        const bool s = startsAt(*seg, q.x, q.y), e = endsAt(*seg, q.x, q.y);
        // A beam with neither end at q, or with both ends coinciding there, has no far end to use.
        if (s == e) continue;
        hasFar = true;
        fx = s ? seg->x2 : seg->x1;
        fy = s ? seg->y2 : seg->y1;
        // Only the first such beam is used, even if others end at q too.
        break;
    }
    int count = 0;
    for (const RegionRecord& region : regions) {
        // Example: four regions touch q and two of them have a side from q to the beam's far end;
        // those two are skipped and the count is 2, so q stays unmarked.
        if (hasFar && regionJoins(region, q.x, q.y, fx, fy)) continue;
        bool touches = false;
        forEachBoundarySegment(region, [&](const SideSegment& seg) {
            if (startsAt(seg, q.x, q.y) || endsAt(seg, q.x, q.y)) touches = true;
        });
        if (touches) ++count;
    }
    return count;
}

// The vertex as the handlers see it: the boundary side starting there
// (element e, side s, far corner b), the side before it (element p, start
// corner pp, side sp) and the angles of the beam to both.
struct VertexSides {
    // Node and element numbers are 1-based indices into region.nodes and region.elements; side
    // numbers are 0-based corner positions.
    int a = 0, e = 0, s = 0, b = 0;
    int p = 0, pp = 0, sp = 0;
    double angle1 = 0.0, angle2 = 0.0;
};

// A zero fifth word marks a triangle; corners occupy words 1 to 3, or 1 to 4.
int cornerCountOf(const MeshElement& el) { return el.w[4] == 0 ? 3 : 4; }

// 0-based corner position of the node, which is also the side starting there (side k runs from
// corner k to corner k+1); -1 when absent.
int cornerIndex(const MeshElement& el, int node)
{
    for (int k = 0; k < cornerCountOf(el); ++k)
        if (el.w[1 + k] == node) return k;
    return -1;
}

bool findVertexSides(const RegionRecord& region, const MeshNode& q,
                     const std::deque<StructureElementRecord>& structures, bool triangles, VertexSides& v)
{
    const int count = static_cast<int>(region.codedSides.size());
    int at = -1;
    // The first coded side whose start corner coincides with q gives the vertex; the loop ends as
    // soon as one is found.
    for (int i = 0; i < count && at < 0; ++i) {
        const BoundarySide& side = region.codedSides[i];
        const MeshElement& el = region.elements[side.element - 1];
        const int a = el.w[1 + side.side];
        const MeshNode& n = region.nodes[a - 1];
        if (coincide(n.x, n.y, q.x, q.y)) at = i;
    }
    if (at < 0) return false;
    const BoundarySide& side = region.codedSides[at];
    // The previous entry of the coded side list, wrapping from the first to the last, is taken as
    // the side before.
    const BoundarySide& before = region.codedSides[at == 0 ? count - 1 : at - 1];
    const MeshElement& el = region.elements[side.element - 1];
    const int c = cornerCountOf(el);
    v.e = side.element;
    v.s = side.side;
    v.a = el.w[1 + side.side];
    v.b = el.w[1 + (side.side + 1) % c];
    v.p = before.element;
    const MeshElement& prev = region.elements[v.p - 1];
    const int pc = cornerCountOf(prev);
    // For triangles the side of prev that ends at a is taken, starting at the corner just before
    // a. Example: a at corner 0 gives sp = 2 and pp = the third corner.
    if (triangles) {
        const int ia = cornerIndex(prev, v.a);
        if (ia < 0) return false;
        v.sp = (ia - 1 + pc) % pc;
        v.pp = prev.w[1 + v.sp];
    } else {
        // For quadrilaterals the coded side before is used directly, and pp is its start corner.
        v.sp = before.side;
        v.pp = prev.w[1 + before.side];
    }

    const SideSegment* beam = nullptr;
    bool fromStart = false;
    // The first structure element of any kind whose first segment has an end at q serves as the
    // beam for the angles.
    for (const StructureElementRecord& se : structures) {
        const SideSegment* seg = beamSegment(se);
        if (seg == nullptr) continue;
        if (startsAt(*seg, q.x, q.y) || endsAt(*seg, q.x, q.y)) {
            beam = seg;
            fromStart = startsAt(*seg, q.x, q.y);
            break;
        }
    }
    if (beam == nullptr) return false;
    const double fx = fromStart ? beam->x2 : beam->x1, fy = fromStart ? beam->y2 : beam->y1;
    const MeshNode& nb = region.nodes[v.b - 1];
    const MeshNode& np = region.nodes[v.pp - 1];
    // angle1 lies between the beam and side s towards b, angle2 between the beam and the previous
    // side towards pp; setFaceAwayFromBeam compares them.
    v.angle1 = angleAt(q.x, q.y, fx, fy, nb.x, nb.y);
    v.angle2 = angleAt(q.x, q.y, fx, fy, np.x, np.y);
    return true;
}

// Word 1+side of the neighbour record holds what lies across that side.
void setFace(RegionRecord& region, int e, int side) { region.neighbours[e - 1].n[1 + side] = kBeamFace; }

// A new node at the place of node a, with a fresh adjacency record.
int appendNodeCopy(RegionRecord& region, int a, bool fixed)
{
    // The id is 1-based and equals the new size, keeping nodes and adjacency parallel; the record
    // starts empty, so callers must set its elements and rebuild neighbour lists.
    const int id = static_cast<int>(region.nodes.size()) + 1;
    MeshNode copy = region.nodes[a - 1];
    copy.name = id;
    region.nodes.push_back(copy);
    NodeAdjacency record;
    // A fixed copy gets a negative name in its adjacency record.
    record.name = fixed ? -id : id;
    region.adjacency.push_back(record);
    return id;
}

void setElements(NodeAdjacency& record, const std::vector<int>& elements)
{
    record.elementCount = static_cast<int>(elements.size());
    record.elements.assign(elements.begin(), elements.end());
}

void replaceCorner(MeshElement& el, int from, int to)
{
    // Every corner equal to from is replaced, not just the first.
    for (int k = 0; k < cornerCountOf(el); ++k)
        if (el.w[1 + k] == from) el.w[1 + k] = to;
}

// The neighbour-node lists of the nodes around a split, from their
// elements.
void rebuildNodeLists(RegionRecord& region, int a, int split)
{
    const NodeAdjacency& at = region.adjacency[a - 1];
    // Copied before the loop because a's own record is rewritten inside it; the nodes touched are
    // a's former neighbours plus a and the split copy.
    std::vector<int> nodes(at.neighbours.begin(), at.neighbours.begin() + at.neighbourCount);
    nodes.push_back(a);
    nodes.push_back(split);
    for (int x : nodes) {
        NodeAdjacency& record = region.adjacency[x - 1];
        // Element lists must already be updated by setElements, as each is read here to derive the
        // neighbours.
        const std::vector<int> elements(record.elements.begin(), record.elements.begin() + record.elementCount);
        std::vector<int> names = collectElementNodes(region, elements, kMeshElements);
        names.erase(std::remove(names.begin(), names.end(), x), names.end());
        record.neighbourCount = static_cast<int>(names.size());
        record.neighbours.assign(names.begin(), names.end());
    }
}

void refillCodedSides(RegionRecord& region)
{
    // Rebuilt from the boundary sides, so sides appended by a split appear here; only negative
    // codes that are not slit codes are kept.
    region.codedSides.clear();
    for (const BoundarySide& side : region.boundarySides)
        if (side.code < 0 && !isSlitCode(side.code)) region.codedSides.push_back(side);
}

// Quadrilateral split: the element before the corner's side keeps A, e
// takes the new node; the interior side between them becomes two faces.
bool splitQuadCorner(RegionRecord& region, const VertexSides& v, std::ostream& /*log*/)
{
    // The side of e ending at a: for s = 0 it is side 3, from corner 3 back to corner 0.
    const int inner = (v.s + 3) % 4;
    const int n = region.neighbours[v.e - 1].n[1 + inner];
    // With no element across that side, nothing changes and the vertex counts as handled.
    if (n < 1 || n > static_cast<int>(region.elements.size())) return true;
    const int split = appendNodeCopy(region, v.a, false);
    const int sideN = cornerIndex(region.elements[n - 1], v.a);
    // sideN is n's side starting at a; it is marked only when a is a corner of n.
    if (sideN >= 0) setFace(region, n, sideN);
    setFace(region, v.e, inner);
    replaceCorner(region.elements[v.e - 1], v.a, split);
    // These lists take a to have had exactly e and n, as the caller acts here only on two
    // elements.
    setElements(region.adjacency[v.a - 1], {n});
    setElements(region.adjacency[split - 1], {v.e});
    rebuildNodeLists(region, v.a, split);
    region.boundarySides.push_back(BoundarySide{n, sideN, kBeamFace});
    region.boundarySides.push_back(BoundarySide{v.e, inner, kBeamFace});
    return true;
}

// Triangle split at a corner of three or four triangles.
bool splitTriangleCorner(RegionRecord& region, const VertexSides& v, const std::vector<int>& around,
                         std::ostream& /*log*/)
{
    // The copy is fixed, unlike in the quadrilateral split.
    const int split = appendNodeCopy(region, v.a, true);
    const int i = cornerIndex(region.elements[v.e - 1], v.a);
    // t is the side of e ending at a: corner 0 gives side 2.
    const int t = i > 0 ? i - 1 : 2;
    if (around.size() == 3) {
        int m = 0;
        // With three triangles the one that is neither e nor p is cut from e; if none is found
        // nothing changes.
        for (int k = 0; k < 3; ++k)
            if (around[k] != v.e && around[k] != v.p) m = around[k];
        if (m == 0) return true;
        const int sideM = cornerIndex(region.elements[m - 1], v.a);
        setFace(region, m, sideM);
        setFace(region, v.e, t);
        replaceCorner(region.elements[v.e - 1], v.a, split);
        setElements(region.adjacency[v.a - 1], {v.p, m});
        setElements(region.adjacency[split - 1], {v.e});
        rebuildNodeLists(region, v.a, split);
        region.boundarySides.push_back(BoundarySide{m, sideM, kBeamFace});
        region.boundarySides.push_back(BoundarySide{v.e, t, kBeamFace});
        return true;
    }
    // With four triangles, m1 lies across e's side ending at a and m2 across p's side starting at
    // a; e and m1 take the copy, p and m2 keep a.
    const int m1 = region.neighbours[v.e - 1].n[1 + t];
    const int startP = cornerIndex(region.elements[v.p - 1], v.a);
    const int m2 = startP >= 0 ? region.neighbours[v.p - 1].n[1 + startP] : 0;
    if (m1 < 1 || m2 < 1) return true;
    MeshElement& first = region.elements[m1 - 1];
    const int ia = cornerIndex(first, v.a);
    // (ia + 2) % 3 is the corner before a, so sideM1 is m1's side ending at a. Example: a at
    // corner 1 gives c2 at corner 0 and side 0.
    const int c2 = ia >= 0 ? first.w[1 + (ia + 2) % 3] : 0;
    const int sideM1 = cornerIndex(first, c2);
    const int sideM2 = cornerIndex(region.elements[m2 - 1], v.a);
    if (sideM1 >= 0) setFace(region, m1, sideM1);
    if (sideM2 >= 0) setFace(region, m2, sideM2);
    replaceCorner(region.elements[v.e - 1], v.a, split);
    replaceCorner(first, v.a, split);
    setElements(region.adjacency[v.a - 1], {v.p, m2});
    setElements(region.adjacency[split - 1], {v.e, m1});
    rebuildNodeLists(region, v.a, split);
    return true;
}

}  // namespace

// True when the boundary bends little at the point, judged from the start points of the segments
// before and after it. found tells whether any segment starts there; when none does the result is
// false.
bool isStraightBoundaryPoint(const RegionRecord& region, double x, double y, bool& found)
{
    std::vector<std::pair<double, double>> starts;
    forEachBoundarySegment(region, [&](const SideSegment& seg) { starts.emplace_back(seg.x1, seg.y1); });
    const int n = static_cast<int>(starts.size());
    found = false;
    for (int i = 0; i < n; ++i) {
        if (!coincide(starts[i].first, starts[i].second, x, y)) continue;
        found = true;
        // Neighbours wrap around the list, so the first start's predecessor is the last.
        const auto& prev = starts[(i - 1 + n) % n];
        const auto& next = starts[(i + 1) % n];
        // atan(1) is π/4, so the limit is 150° in radians; a point mid-side gives π and passes, a
        // right-angled corner gives π/2 and fails.
        const double limit = std::atan(1.0) * 150.0 / 45.0;
        return angleAt(x, y, prev.first, prev.second, next.first, next.second) >= limit;
    }
    return false;
}

std::vector<MeshNode> placeBeamVerticesInRegion(const RegionRecord& region, const std::vector<MeshNode>& vertices,
                                                const std::deque<StructureElementRecord>& structures,
                                                const std::deque<RegionRecord>& regions)
{
    std::vector<MeshNode> onBoundary, selection;
    // A vertex is listed once per segment starting at it.
    for (const MeshNode& v : vertices)
        forEachBoundarySegment(region, [&](const SideSegment& seg) {
            if (startsAt(seg, v.x, v.y)) onBoundary.push_back(v);
        });
    for (const MeshNode& q : onBoundary) selectForBeams(region, q, structures, regions, selection);
    for (MeshNode& q : selection)
        if (regionsMeetingAt(q, structures, regions) > 2) q.name = -q.name;
    return selection;
}

namespace {

// The side of the vertex that lies further from the beam becomes a face.
void setFaceAwayFromBeam(RegionRecord& region, const VertexSides& v)
{
    // A tie goes to the previous side.
    if (v.angle1 > v.angle2)
        setFace(region, v.e, v.s);
    else
        setFace(region, v.p, v.sp);
}

// next goes on; stop ends the pass with regionFailed false; failRegion ends it with regionFailed
// true.
enum class VertexStep { next, stop, failRegion };

// Runs `step` on every unmarked vertex the region's sides can place, then
// refills the coded side list; false when a step stops the loop.
template <typename Step>
bool treatVertices(RegionRecord& region, const std::vector<MeshNode>& selection,
                   const std::deque<StructureElementRecord>& structures, bool triangles, bool& regionFailed, Step step)
{
    regionFailed = false;
    for (const MeshNode& q : selection) {
        // Copies marked negative by placeBeamVerticesInRegion are left alone.
        if (q.name < 0) continue;
        VertexSides v;
        bool found = false;
        // When findVertexSides cannot place the vertex (no coded side starts at q, or no beam ends
        // there), the copy is skipped.
        if (!findVertexSides(region, q, structures, triangles, v)) continue;
        const bool straight = isStraightBoundaryPoint(region, q.x, q.y, found);
        if (!found) continue;
        const VertexStep result = step(v, straight);
        if (result == VertexStep::next) continue;
        regionFailed = result == VertexStep::failRegion;
        return false;
    }
    // The coded list is rebuilt only after the whole selection is treated; an early stop leaves it
    // as before, and within one pass findVertexSides still sees the old list.
    refillCodedSides(region);
    return true;
}

}  // namespace

bool handleBeamVertexAtCorner(RegionRecord& region, const std::vector<MeshNode>& selection,
                              const std::deque<StructureElementRecord>& structures, std::ostream& log,
                              bool& regionFailed)
{
    // Quadrilateral meshes: nothing changes at a straight point; elsewhere the number of elements
    // at a chooses the step, and counts other than 1 to 3 leave the vertex as it is.
    return treatVertices(region, selection, structures, false, regionFailed, [&](const VertexSides& v, bool straight) {
        if (straight) return VertexStep::next;
        // Example: two elements at a means the node is split so that the side between them opens.
        const int count = region.adjacency[v.a - 1].elementCount;
        if (count == 1) setFaceAwayFromBeam(region, v);
        if (count == 2 && !splitQuadCorner(region, v, log)) return VertexStep::failRegion;
        if (count == 3) {
            log << "Error: beam vertex locates at region corner" << std::endl;
            return VertexStep::stop;
        }
        return VertexStep::next;
    });
}

bool splitBeamVertexOnEdge(RegionRecord& region, const std::vector<MeshNode>& selection,
                           const std::deque<StructureElementRecord>& structures, std::ostream& log, bool& regionFailed)
{
    // Triangle meshes: at a straight point one side opens; elsewhere a is split, which needs three
    // or four triangles around it.
    return treatVertices(region, selection, structures, true, regionFailed, [&](const VertexSides& v, bool straight) {
        if (straight) {
            setFaceAwayFromBeam(region, v);
            return VertexStep::next;
        }
        const NodeAdjacency& at = region.adjacency[v.a - 1];
        const std::vector<int> around(at.elements.begin(), at.elements.begin() + at.elementCount);
        if (around.size() == 2) {
            log << "Error: two triangle founded when split beam vertex on region edge" << std::endl;
            return VertexStep::stop;
        }
        if (around.size() != 3 && around.size() != 4) {
            log << "Error: Try to split node around firve triangle elements" << std::endl;
            return VertexStep::stop;
        }
        return splitTriangleCorner(region, v, around, log) ? VertexStep::next : VertexStep::failRegion;
    });
}

}  // namespace tessaro
