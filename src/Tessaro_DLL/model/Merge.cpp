#include "Tessaro_DLL/model/Merge.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "Tessaro_DLL/model/Extent.h"
#include "Tessaro_DLL/model/LargeLists.h"
#include "Tessaro_DLL/model/PlaceGrid.h"

namespace tessaro {

namespace {

// Room for `more` records at the end of `list`, grown at least twofold so
// that a run of regions still costs one copy of the list on average, and a
// single large region none.
template <class T>
void makeRoom(std::vector<T>& list, std::size_t more)
{
    const std::size_t needed = list.size() + more;
    if (needed > list.capacity()) reserveLarge(list, std::max(needed, 2 * list.capacity()));
}

// Points of a region closer than this share of its extent are one point, so
// that a region and its scaled copy join alike.
constexpr double kCoincideShare = 1e-9;

double distance(double xa, double ya, double xb, double yb) { return std::hypot(xa - xb, ya - yb); }

double coincideDistance(const RegionRecord& region) { return kCoincideShare * extentOf(region.nodes); }

// Sides that are not declared shared join only where their nodes are one
// point to round-off: within the same share of the model's size, plus the
// last bits of coordinates far from the origin. Two slabs a joint apart
// thus stay two slabs.
constexpr double kCoordinateBits = 1e-13;

double roundOffDistance(const RegionRecord& region, double modelExtent)
{
    double magnitude = 0.0;
    for (const MeshNode& p : region.nodes) magnitude = std::max({magnitude, std::fabs(p.x), std::fabs(p.y)});
    return std::max(coincideDistance(region), kCoincideShare * modelExtent) + kCoordinateBits * magnitude;
}

// The segment of a side the region declares shared (a positive code) on
// which the points p and q both lie, or null; the side codes of the mesh no
// longer tell such sides from outer ones.
const SideSegment* declaredSegmentOf(const RegionRecord& region, const MeshNode& p, const MeshNode& q)
{
    auto onSegment = [](const SideSegment& seg, const MeshNode& n) {
        const double dx = seg.x2 - seg.x1, dy = seg.y2 - seg.y1, L = std::hypot(dx, dy);
        if (!(L > 0.0)) return false;
        const double tol = 1e-6 * L;
        const double along = ((n.x - seg.x1) * dx + (n.y - seg.y1) * dy) / L;
        return std::fabs((n.x - seg.x1) * dy - (n.y - seg.y1) * dx) / L <= tol && along >= -tol && along <= L + tol;
    };
    for (const RegionSide& side : region.sides) {
        if (side.neighbourCode <= 0) continue;
        for (const SideSegment& seg : side.segments)
            if (onSegment(seg, p) && onSegment(seg, q)) return &seg;
    }
    return nullptr;
}

// Whether the part of course b beside course a (between the normals at a's
// ends) stays within `reach` of a's line.
bool besideWithin(const DeclaredCourse& a, const DeclaredCourse& b, double reach)
{
    const double dx = a.x2 - a.x1, dy = a.y2 - a.y1, L = std::hypot(dx, dy);
    if (!(L > 0.0)) return false;
    auto along = [&](double x, double y) { return ((x - a.x1) * dx + (y - a.y1) * dy) / L; };
    auto off = [&](double x, double y) { return ((x - a.x1) * dy - (y - a.y1) * dx) / L; };
    const double t1 = along(b.x1, b.y1), t2 = along(b.x2, b.y2);
    const double d1 = off(b.x1, b.y1), d2 = off(b.x2, b.y2);
    if (t1 == t2) return std::fabs(d1) <= reach && std::fabs(d2) <= reach;
    const double lo = std::max(0.0, std::min(t1, t2)), hi = std::min(L, std::max(t1, t2));
    if (hi < lo) return true;
    auto offAt = [&](double t) { return d1 + (d2 - d1) * (t - t1) / (t2 - t1); };
    return std::fabs(offAt(lo)) <= reach && std::fabs(offAt(hi)) <= reach;
}

// Whether two straight courses run along each other within `reach`: two
// sides declared shared that meet at a sharp corner of the outline do not,
// though their first element sides lie within reach of each other there.
bool runAlong(const DeclaredCourse& a, const DeclaredCourse& b, double reach)
{
    return besideWithin(a, b, reach) && besideWithin(b, a, reach);
}

DeclaredCourse courseOf(const SideSegment& seg) { return DeclaredCourse{seg.x1, seg.y1, seg.x2, seg.y2}; }

// Element sides joined across more than round-off must run (against each
// other) within this sine of parallel: a gap closed that way is a shift,
// not a corner between two sides.
constexpr double kJoinedSidesSine = 0.05;

long long openSideKey(const BoundarySide& side) { return 4LL * side.element + side.side; }

int globalCorners(const MeshElement& el) { return el.w[4] == 0 ? 3 : 4; }

// Sides that are joined to an open side of an earlier region: ordinary ones
// (-1, -2) with each other, and the two faces of a slit (-8 with -9), which
// close like an ordinary seam. Interfaces (-6, -7) and -3 stay open.
bool ordinaryJoin(int code) { return code > side_code::kUnjoined; }
bool joinable(int code, int openCode)
{
    if (ordinaryJoin(code)) return ordinaryJoin(openCode);
    return (code == side_code::kSlitFirst && openCode == side_code::kSlitSecond) ||
           (code == side_code::kSlitSecond && openCode == side_code::kSlitFirst);
}

// A coded side looks for an open side when its element's entry and its code
// agree on a joinable kind. An ordinary side that the region made a beam
// face itself (beside the end of a beam on its boundary) joins a region
// meshed before it as it would be joined by one meshed after it.
bool seeksPartner(int entry, int code)
{
    return ((ordinaryJoin(entry) || entry == side_code::kInterfaceFirst) && ordinaryJoin(code)) ||
           (entry == code && isSlitCode(code));
}

// Nodes of these faces are never fused with coinciding nodes.
bool keepsOwnNodes(int code)
{
    return code == side_code::kUnjoined || code == side_code::kInterfaceFirst || code == side_code::kInterfaceSecond;
}

// End nodes (global names) of an open side.
void openSideEnds(const GlobalMesh& mesh, const BoundarySide& side, int& first, int& second)
{
    const MeshElement& el = mesh.elements[side.element - 1];
    const int c = globalCorners(el);
    first = el.w[1 + side.side];
    second = el.w[1 + (side.side + 1) % c];
}

// The open sides by the place of their first end node, in cells `cell` wide.
PlaceGrid openSidesByPlace(const GlobalMesh& mesh, double cell);

// The grid of open sides kept in the mesh, built anew when it no longer
// indexes the open sides as they are, or when its cells are more than four
// times wider or narrower than `reach`. Regions of like size thus share
// one grid, and a merge costs no pass over all open sides.
PlaceGrid& keptOpenSideGrid(GlobalMesh& mesh, double reach)
{
    const bool current = mesh.openGrid && mesh.openGridOf == &mesh.openSides &&
                         mesh.openGrid->size() == static_cast<int>(mesh.openSides.size());
    const double cell = current ? mesh.openGrid->cell() : 0.0;
    if (!current || !(reach <= 4.0 * cell && reach >= 0.25 * cell)) {
        mesh.openGrid = std::make_shared<PlaceGrid>(openSidesByPlace(mesh, reach));
        mesh.openGridOf = &mesh.openSides;
    }
    return *mesh.openGrid;
}

PlaceGrid openSidesByPlace(const GlobalMesh& mesh, double cell)
{
    std::vector<double> x, y;
    x.reserve(mesh.openSides.size());
    y.reserve(mesh.openSides.size());
    for (const BoundarySide& side : mesh.openSides) {
        int first = 0, second = 0;
        openSideEnds(mesh, side, first, second);
        x.push_back(mesh.nodes[first - 1].x);
        y.push_back(mesh.nodes[first - 1].y);
    }
    return PlaceGrid(x, y, cell);
}

// Each pair of global nodes becomes one node (the lower number); the nodes
// after a removed one move down, and element corners follow.
void joinGlobalNodes(GlobalMesh& mesh, const std::vector<std::pair<int, int>>& pairs)
{
    if (pairs.empty()) return;
    const int n = static_cast<int>(mesh.nodes.size());
    std::vector<int> root(static_cast<std::size_t>(n) + 1);
    for (int v = 0; v <= n; ++v) root[v] = v;
    auto find = [&](int v) {
        while (root[v] != v) v = root[v] = root[root[v]];
        return v;
    };
    for (const auto& [a, b] : pairs) {
        if (a < 1 || a > n || b < 1 || b > n) continue;
        const int ra = find(a), rb = find(b);
        if (ra != rb) root[std::max(ra, rb)] = std::min(ra, rb);
    }
    std::vector<int> renamed(static_cast<std::size_t>(n) + 1, 0);
    std::vector<FemNode> kept;
    kept.reserve(mesh.nodes.size());
    for (int v = 1; v <= n; ++v) {
        if (find(v) != v) continue;
        const FemNode& p = mesh.nodes[v - 1];
        kept.push_back(FemNode{static_cast<int>(kept.size()) + 1, p.x, p.y});
        renamed[v] = static_cast<int>(kept.size());
    }
    for (int v = 1; v <= n; ++v) renamed[v] = renamed[find(v)];
    for (MeshElement& el : mesh.elements)
        for (int k = 1; k <= 4; ++k)
            if (el.w[k] >= 1 && el.w[k] <= n) el.w[k] = renamed[el.w[k]];
    mesh.nodes.swap(kept);
}

}  // namespace

void collectBoundarySides(RegionRecord& region, int corners)
{
    region.boundarySides.clear();
    for (std::size_t e = 0; e < region.neighbours.size(); ++e)
        for (int k = 0; k < corners; ++k)
            if (region.neighbours[e].n[1 + k] < 0)
                region.boundarySides.push_back(BoundarySide{region.elements[e].w[0], k, region.neighbours[e].n[1 + k]});
}

void collectTriangleBoundarySides(RegionRecord& region, const std::vector<BoundarySegment>& segments)
{
    region.boundarySides.clear();
    for (std::size_t e = 0; e < region.neighbours.size() && e < region.triangles.size(); ++e) {
        for (int k = 0; k < 3; ++k) {
            if (region.neighbours[e].n[1 + k] >= 0) continue;
            const int a = region.triangles[e].corners[k];
            const int b = region.triangles[e].corners[(k + 1) % 3];
            int code = side_code::kNoNeighbour;
            for (const BoundarySegment& seg : segments) {
                if (seg.start == a && seg.end == b) {
                    code = seg.code;
                    break;
                }
            }
            region.boundarySides.push_back(BoundarySide{static_cast<int>(e) + 1, k, code});
        }
    }
}

int structureElementOfInterfaceRun(const RegionRecord& region, int corners,
                                   const std::deque<StructureElementRecord>& structureElements)
{
    std::map<int, int> endCount;
    for (const BoundarySide& side : region.boundarySides) {
        if (side.code != side_code::kSlitFirst) continue;
        if (side.element < 1 || side.element > static_cast<int>(region.elements.size())) continue;
        const MeshElement& el = region.elements[side.element - 1];
        ++endCount[el.w[1 + side.side]];
        ++endCount[el.w[1 + (side.side + 1) % corners]];
    }
    std::vector<int> ends;
    for (const auto& [node, count] : endCount)
        if (count == 1) ends.push_back(node);
    if (ends.size() != 2) return 0;
    for (int node : ends)
        if (node < 1 || node > static_cast<int>(region.nodes.size())) return 0;
    const MeshNode& p = region.nodes[ends[0] - 1];
    const MeshNode& q = region.nodes[ends[1] - 1];
    const double coincide = coincideDistance(region);
    for (const StructureElementRecord& se : structureElements) {
        if (se.segments.empty()) continue;
        const SideSegment& seg = se.segments.front();
        const bool forward =
            distance(seg.x1, seg.y1, p.x, p.y) < coincide && distance(seg.x2, seg.y2, q.x, q.y) < coincide;
        const bool backward =
            distance(seg.x1, seg.y1, q.x, q.y) < coincide && distance(seg.x2, seg.y2, p.x, p.y) < coincide;
        if (forward || backward) return se.value5;
    }
    return 0;
}

namespace {

// One region merged into the global mesh, in the numbered steps below; the
// state they share is the region, the mesh and what earlier steps found.
class RegionMerge {
public:
    RegionMerge(RegionRecord& region, GlobalMesh& mesh, const std::deque<StructureElementRecord>& structureElements)
        : region_(region), mesh_(mesh), structureElements_(structureElements),
          M_(static_cast<int>(mesh.elements.size())), c_(cornerCount(region.elementShape)),
          nodeCount_(static_cast<int>(region.nodes.size())), coincide_(coincideDistance(region)),
          roundOff_(roundOffDistance(region, mesh.modelExtent)), fusedTo_(static_cast<std::size_t>(nodeCount_) + 1, 0),
          coded_(region.codedSides)
    {}

    void run()
    {
        // 1. Structure element that an interface run of the region lies on.
        const int s = structureElementOfInterfaceRun(region_, c_, structureElements_);
        findNodesNeverJoined();
        collectVertexElements();
        appendNeighbours();
        PlaceGrid& openGrid = keptOpenSideGrid(mesh_, sideReach());
        joinCodedSides(openGrid);
        fuseCoincidingNodes(openGrid);
        // 7. Sides left open wait for later regions.
        const std::size_t firstNewOpen = mesh_.openSides.size();
        for (const BoundarySide& side : coded_)
            if (side.element > 0) mesh_.openSides.push_back(side);
        for (const auto& [k, course] : declared_)
            if (coded_[k].element > 0) mesh_.declaredOpenSides.emplace(openSideKey(coded_[k]), course);
        appendNodesAndElements();
        joinGlobalNodes(mesh_, sameNodes_);
        // Earlier nodes made one may move the ends of open sides: the grid
        // is built anew for the next region.
        if (!sameNodes_.empty()) mesh_.openGrid.reset();
        for (std::size_t k = firstNewOpen; mesh_.openGrid && k < mesh_.openSides.size(); ++k) {
            int first = 0, second = 0;
            openSideEnds(mesh_, mesh_.openSides[k], first, second);
            openGrid.add(mesh_.nodes[first - 1].x, mesh_.nodes[first - 1].y);
        }
        // 10. Interface sides along the structure element of the -8 run.
        if (s > 0) {
            for (const BoundarySide& side : region_.boundarySides)
                if (side.code == side_code::kSlitFirst)
                    mesh_.interfaceSides.push_back(BoundarySide{side.element + M_, side.side, s});
        }
    }

private:
    int corner(int element, int k) const { return region_.elements[element - 1].w[1 + (k % c_)]; }
    const FemNode& globalXY(int name) const { return mesh_.nodes[name - 1]; }

    // 2. Nodes of sides that are never joined (-3), globally and in the
    // region, and of the faces that keep their own nodes.
    void findNodesNeverJoined()
    {
        for (const BoundarySide& side : mesh_.openSides) {
            if (side.code != side_code::kUnjoined) continue;
            int a = 0, b = 0;
            openSideEnds(mesh_, side, a, b);
            minus3Global_.insert(a);
            minus3Global_.insert(b);
        }
        for (std::size_t e = 0; e < region_.neighbours.size(); ++e) {
            for (int k = 0; k < c_; ++k) {
                if (region_.neighbours[e].n[1 + k] != side_code::kUnjoined) continue;
                minus3Region_.insert(corner(static_cast<int>(e) + 1, k));
                minus3Region_.insert(corner(static_cast<int>(e) + 1, k + 1));
            }
        }
        for (const BoundarySide& side : region_.codedSides) {
            if (!keepsOwnNodes(side.code)) continue;
            onMinus3or6_.insert(corner(side.element, side.side));
            onMinus3or6_.insert(corner(side.element, side.side + 1));
        }
    }

    // 3. Elements at structure-element vertices.
    void collectVertexElements()
    {
        for (const MeshNode& vertex : mesh_.vertexList) {
            for (const BoundarySide& side : region_.codedSides) {
                const int a = corner(side.element, side.side);
                if (a < 1 || a > nodeCount_) continue;
                const MeshNode& p = region_.nodes[a - 1];
                if (distance(p.x, p.y, vertex.x, vertex.y) >= coincide_) continue;
                if (a > static_cast<int>(region_.adjacency.size())) continue;
                const NodeAdjacency& adj = region_.adjacency[a - 1];
                for (int q = 0; q < adj.elementCount; ++q) mesh_.vertexElements.push_back(adj.elements[q] + M_);
            }
        }
    }

    // 4. Neighbour records with global element names.
    void appendNeighbours()
    {
        makeRoom(mesh_.neighbours, region_.neighbours.size());
        for (const ElementNeighbours& local : region_.neighbours) {
            ElementNeighbours nb = local;
            nb.n[0] += M_;
            for (int k = 1; k <= 4; ++k)
                if (nb.n[k] > 0) nb.n[k] += M_;
            if (c_ == 3) nb.n[4] = 0;
            mesh_.neighbours.push_back(nb);
        }
    }

    // The cells of the grid of open sides: as wide as the widest reach of a
    // coded side's ends (a fifth of its length), so that a look-up reads a
    // few cells.
    double sideReach() const
    {
        double reach = coincide_;
        for (const BoundarySide& side : coded_) {
            const MeshNode& pa = region_.nodes[corner(side.element, side.side) - 1];
            const MeshNode& pb = region_.nodes[corner(side.element, side.side + 1) - 1];
            reach = std::max(reach, 0.2 * distance(pa.x, pa.y, pb.x, pb.y));
        }
        return reach;
    }

    // A node that joins two earlier regions whose nodes there were kept
    // apart (at the end of a beam face between them) makes those nodes
    // one, as they are when this region is meshed first.
    void fuse(int local, int global)
    {
        if (fusedTo_[local] > 0 && fusedTo_[local] != global) sameNodes_.emplace_back(fusedTo_[local], global);
        fusedTo_[local] = global;
    }

    // A node joined to an earlier one further away than round-off closes a
    // gap: the widest per earlier element is kept for the log.
    void noteGap(int earlierElement, const MeshNode& p, const FemNode& q)
    {
        const double gap = distance(p.x, p.y, q.x, q.y);
        if (!(gap > roundOff_)) return;
        for (ClosedGap& known : mesh_.closedGaps)
            if (known.earlierElement == earlierElement) {
                if (gap > known.gap) known = ClosedGap{earlierElement, gap, 0.5 * (p.x + q.x), 0.5 * (p.y + q.y)};
                return;
            }
        mesh_.closedGaps.push_back(ClosedGap{earlierElement, gap, 0.5 * (p.x + q.x), 0.5 * (p.y + q.y)});
    }

    // 5. Join coded sides with the open sides of earlier regions.
    void joinCodedSides(PlaceGrid& openGrid)
    {
        for (BoundarySide& side : coded_) {
            const int e = side.element, k = side.side;
            const int a = corner(e, k), b = corner(e, k + 1);
            const MeshNode& pa = region_.nodes[a - 1];
            const MeshNode& pb = region_.nodes[b - 1];
            const double L = distance(pa.x, pa.y, pb.x, pb.y);
            bool joined = false;
            const int entry = region_.neighbours[e - 1].n[1 + k];
            const SideSegment* declared = declaredSegmentOf(region_, pa, pb);
            if (declared != nullptr) declared_.emplace_back(&side - coded_.data(), courseOf(*declared));
            if (seeksPartner(entry, side.code)) {
                auto matches = [&](int o) {
                    const BoundarySide& open = mesh_.openSides[o];
                    if (!joinable(side.code, open.code)) return false;
                    int A = 0, B = 0;
                    openSideEnds(mesh_, open, A, B);
                    const FemNode& gA = globalXY(A);
                    const FemNode& gB = globalXY(B);
                    const double da = distance(pa.x, pa.y, gB.x, gB.y), db = distance(pb.x, pb.y, gA.x, gA.y);
                    if (da < roundOff_ && db < roundOff_) return true;
                    if (!(da < 0.2 * L && db < 0.2 * L)) return false;
                    const auto theirs = mesh_.declaredOpenSides.find(openSideKey(open));
                    const bool theyDeclare = theirs != mesh_.declaredOpenSides.end();
                    if (declared == nullptr && !theyDeclare) return false;
                    const double cross = (pb.x - pa.x) * (gB.y - gA.y) - (pb.y - pa.y) * (gB.x - gA.x);
                    if (std::fabs(cross) > kJoinedSidesSine * L * distance(gA.x, gA.y, gB.x, gB.y)) return false;
                    return declared == nullptr || !theyDeclare ||
                           runAlong(courseOf(*declared), theirs->second, 0.2 * L);
                };
                const int o = openGrid.firstWithin(pb.x, pb.y, 0.2 * L, matches);
                if (o >= 0) {
                    const BoundarySide open = mesh_.openSides[o];
                    int A = 0, B = 0;
                    openSideEnds(mesh_, open, A, B);
                    noteGap(open.element, pa, globalXY(B));
                    noteGap(open.element, pb, globalXY(A));
                    mesh_.neighbours[e + M_ - 1].n[1 + k] = open.element;
                    mesh_.neighbours[open.element - 1].n[1 + open.side] = e + M_;
                    fuse(a, B);
                    fuse(b, A);
                    mesh_.declaredOpenSides.erase(openSideKey(open));
                    mesh_.openSides[o] = mesh_.openSides.back();
                    mesh_.openSides.pop_back();
                    openGrid.removeMovingLast(o);
                    joined = true;
                }
            }
            side.element = joined ? -1 : e + M_;
        }
    }

    // 6. Fuse further boundary nodes that coincide with open-side nodes.
    void fuseCoincidingNodes(const PlaceGrid& openGrid)
    {
        std::vector<std::pair<int, int>> pairs;
        for (const BoundarySide& side : coded_) {
            if (side.element <= 0) continue;
            if (keepsOwnNodes(side.code) || side.code == side_code::kTowardsRegion) continue;
            const int e = side.element - M_;
            for (int end = 0; end < 2; ++end) {
                const int p = corner(e, side.side + end);
                if (onMinus3or6_.count(p)) continue;
                const MeshNode& pn = region_.nodes[p - 1];
                auto firstEndAt = [&](int o) {
                    int A = 0, B = 0;
                    openSideEnds(mesh_, mesh_.openSides[o], A, B);
                    const FemNode& gA = globalXY(A);
                    return distance(pn.x, pn.y, gA.x, gA.y) < coincide_;
                };
                const int o = openGrid.firstWithin(pn.x, pn.y, coincide_, firstEndAt);
                if (o >= 0) {
                    int A = 0, B = 0;
                    openSideEnds(mesh_, mesh_.openSides[o], A, B);
                    pairs.emplace_back(p, A);
                }
            }
        }
        for (const auto& [p, g] : pairs)
            if (!minus3Region_.count(p) && !minus3Global_.count(g)) fusedTo_[p] = g;
    }

    // 8. Nodes: fused ones map to their global node, the others are new.
    // 9. Elements with global names; mid-side words start empty.
    void appendNodesAndElements()
    {
        std::vector<int> map(static_cast<std::size_t>(nodeCount_) + 1, 0);
        makeRoom(mesh_.nodes, static_cast<std::size_t>(nodeCount_));
        for (int k = 1; k <= nodeCount_; ++k) {
            if (fusedTo_[k] > 0) {
                region_.nodes[k - 1].name = -fusedTo_[k];
                map[k] = fusedTo_[k];
            } else {
                const int id = static_cast<int>(mesh_.nodes.size()) + 1;
                mesh_.nodes.push_back(FemNode{id, region_.nodes[k - 1].x, region_.nodes[k - 1].y});
                map[k] = id;
            }
        }
        makeRoom(mesh_.elements, region_.elements.size());
        for (std::size_t i = 0; i < region_.elements.size(); ++i) {
            const MeshElement& local = region_.elements[i];
            MeshElement el;
            el.w[0] = M_ + static_cast<int>(i) + 1;
            for (int k = 1; k <= c_; ++k) el.w[k] = (local.w[k] >= 1 && local.w[k] <= nodeCount_) ? map[local.w[k]] : 0;
            el.w[10] = local.w[10];
            el.w[11] = local.w[11];
            mesh_.elements.push_back(el);
        }
    }

    RegionRecord& region_;
    GlobalMesh& mesh_;
    const std::deque<StructureElementRecord>& structureElements_;
    const int M_;  // elements of the mesh before this region
    const int c_;
    const int nodeCount_;
    const double coincide_;
    const double roundOff_;  // reach of a join between sides not declared shared
    std::set<int> minus3Global_, minus3Region_, onMinus3or6_;
    std::vector<int> fusedTo_;                    // by region node: the global node it becomes one with
    std::vector<std::pair<int, int>> sameNodes_;  // earlier global nodes that become one
    std::vector<BoundarySide> coded_;             // element -1 once joined, else its global name
    // Coded sides on a side declared shared, with its course.
    std::vector<std::pair<std::ptrdiff_t, DeclaredCourse>> declared_;
};

}  // namespace

void mergeRegionIntoMesh(RegionRecord& region, GlobalMesh& mesh,
                         const std::deque<StructureElementRecord>& structureElements)
{
    RegionMerge(region, mesh, structureElements).run();
}

}  // namespace tessaro
