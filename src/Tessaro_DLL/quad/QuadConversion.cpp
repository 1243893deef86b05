/*
 * Turns a region's triangulation into a quadrilateral mesh. buildTopologyModel copies the
 * triangles and node adjacency into the topo lists, shifting boundary codes past codeOffset so
 * they cannot be mistaken for element names. pairTriangles then merges neighbouring triangles
 * greedily in four sweeps of falling quality threshold, each merge done by mergePair.
 * optimizeQuadMesh runs all of that, then the 48 passes of chainEntries in their fixed order,
 * smoothing nodes before the chain, after the flagged passes and at the end; it then tallies the
 * figures and compacts the model. quadChainCalls exposes the same table's names and smoothing
 * flags.
 */
#include "Tessaro_DLL/quad/QuadConversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "Tessaro_DLL/quad/FinalElements.h"
#include "Tessaro_DLL/quad/Smoothing.h"
#include "Tessaro_DLL/topology/Passes.h"
#include "Tessaro_DLL/topology/Topology.h"

namespace tessaro {

namespace {

// Twice the signed area of (a, b, c) over the sum of its squared sides.
double shape(const MeshNode& a, const MeshNode& b, const MeshNode& c)
{
    const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    auto sq = [](const MeshNode& p, const MeshNode& q) {
        return (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
    };
    // Worked value: an equilateral triangle of side 1 gives 0.866 / 3 = 0.289, and a right
    // isosceles one with legs 1 gives 1 / 4 = 0.25.
    return area / (sq(a, b) + sq(b, c) + sq(c, a));
}

// Quality of the counter-clockwise quadrilateral A, B, C, D.
double quadQuality(const MeshNode& A, const MeshNode& B, const MeshNode& C, const MeshNode& D)
{
    // These are the four triangles of the two diagonal splits: AC (ABC, CDA) and BD (ABD, BCD).
    // For the unit square each is 1 / 4, so the product of the two smallest over the two largest
    // is 1; a thin or skewed quadrilateral drives the small ones down.
    std::array<double, 4> t = {shape(A, B, C), shape(C, D, A), shape(A, B, D), shape(B, C, D)};
    std::sort(t.begin(), t.end());
    const double q = (t[1] * t[0]) / t[2] / t[3];
    // Two negative parts make a positive product: an inverted or
    // self-intersecting shape must still rate below every valid one.
    return t[0] < 0.0 ? -std::abs(q) : q;
}

// Direction of (dx, dy) in radians, 0 to 2 pi.
double direction(double dx, double dy)
{
    const double pi = 4.0 * std::atan(1.0);
    // atan covers -pi/2 to pi/2. Adding 2 pi for dy < 0 lifts the fourth quadrant, so (1, -1)
    // gives 7 pi / 4. For dx < 0, adding pi gives the second and third quadrants, so (-1, -1)
    // gives 5 pi / 4.
    if (dx > 1e-7) return std::atan(dy / dx) + (dy < 0.0 ? 2.0 * pi : 0.0);
    if (dx < -1e-7) return std::atan(dy / dx) + pi;
    // Near-vertical vectors avoid dividing by a tiny dx; a zero vector falls to 3 pi / 2.
    return dy > 0.0 ? pi / 2.0 : 3.0 * pi / 2.0;
}

// Element neighbours are stored as +name for a triangle or -name for a quadrilateral, with
// magnitude at most codeOffset. buildTopologyModel shifted boundary codes below -codeOffset, and 0
// means no entry.
bool isElementReference(int entry, int codeOffset) { return entry != 0 && std::abs(entry) <= codeOffset; }

// Element e and its partner p across side b become quadrilateral e.
bool mergePair(RegionRecord& region, int e, int p, int b, int codeOffset)
{
    TopoElement& E = topoElement(region, e);
    TopoElement& P = topoElement(region, p);
    // Side b runs from c[b] to c[b + 1]. The partner holds that side reversed, and its third
    // corner is the apex.
    const std::array<int, 3> c = {E.c[0], E.c[1], E.c[2]};
    int apex = 0;
    for (int k = 0; k < 3; ++k)
        if (P.c[k] != c[b] && P.c[k] != c[(b + 1) % 3]) apex = P.c[k];
    // The result is counter-clockwise, because E's corner order is kept and the apex sits outside
    // side b, between c[b] and c[b + 1]. E.g. b = 0 with corners 1, 2, 3 and apex 4 gives 4, 2, 3,
    // 1.
    const std::array<int, 4> quad = {apex, c[(b + 1) % 3], c[(b + 2) % 3], c[b]};

    // Collects the elements around the pair, leaving out the pair itself and all boundary code
    // entries.
    std::vector<int> around;
    for (int k = 0; k < 3; ++k)
        if (isElementReference(E.nb[k], codeOffset) && std::abs(E.nb[k]) != p) around.push_back(std::abs(E.nb[k]));
    for (int k = 0; k < 3; ++k)
        if (isElementReference(P.nb[k], codeOffset) && std::abs(P.nb[k]) != e) around.push_back(std::abs(P.nb[k]));

    E.isTriangle = false;
    E.cornerCount = 4;
    E.c = quad;
    for (int j = 0; j < 4; ++j) {
        // A side that no element in `around` shares keeps this value, which is the form
        // buildTopologyModel gives to boundary code -1.
        E.nb[j] = -(codeOffset + 1);
        for (int name : around) {
            TopoElement& other = topoElement(region, name);
            // The neighbour runs a shared side the other way, hence the reversed corners. A
            // negative index means `other` does not have that side.
            const int k = directedSideIndex(other, quad[(j + 1) % 4], quad[j]);
            if (k < 0) continue;
            // The sign tells the neighbour's kind. The neighbour's own entry becomes -e, so later
            // sweeps no longer offer e as a partner.
            E.nb[j] = other.isTriangle ? name : -name;
            other.nb[k] = -e;
            break;
        }
    }

    for (int j = 0; j < 4; ++j) {
        TopoNode& n = topoNode(region, quad[j]);
        removeTopoSlot(n.triangles.data(), n.triangleCount, p);
        removeTopoSlot(n.triangles.data(), n.triangleCount, e);
        n.quads[n.quadCount++] = e;
        // Only the apex and c[b + 2] gain a neighbour here, since for them the opposite corner
        // lies across the new quadrilateral. c[b] and c[b + 1] already share the old side.
        const int opposite = quad[(j + 2) % 4];
        if (std::find(n.neighbours.begin(), n.neighbours.begin() + n.neighbourCount, opposite) !=
            n.neighbours.begin() + n.neighbourCount)
            continue;
        n.neighbours[n.neighbourCount++] = opposite;
    }

    // The partner's record stays in the list. Its negative name points to e and makes pairingSweep
    // and tallyChainFigures skip it.
    P.name = -e;
    P.isTriangle = false;
    P.c = quad;
    P.nb = {0, 0, 0, 0};
    return true;
}

// One sweep at `threshold`.
bool pairingSweep(RegionRecord& region, double threshold, int codeOffset, std::ostream& /*log*/)
{
    const int count = static_cast<int>(region.topoElements.size());
    // The sweep is greedy in element order: each live triangle takes its best partner at once, so
    // an earlier triangle can take a neighbour that a later one would have rated higher.
    for (int e = 1; e <= count; ++e) {
        const TopoElement& el = topoElement(region, e);
        if (el.name < 0 || !el.isTriangle) continue;
        int best = -1;
        double bestQuality = -1e30;
        for (int i = 0; i < 3; ++i) {
            double quality = 0.0;
            const int n = el.nb[i];
            // A side is a candidate only if its entry is positive, within codeOffset and still a
            // triangle. Any other side keeps quality 0, which never reaches a sweep's threshold.
            if (n > 0 && n <= codeOffset && topoElement(region, n).isTriangle) {
                const TopoElement& other = topoElement(region, n);
                int apex = 0;
                for (int k = 0; k < 3; ++k)
                    if (other.c[k] != el.c[i] && other.c[k] != el.c[(i + 1) % 3]) apex = other.c[k];
                // quadMergeQuality evaluates c[i], apex, c[i + 1], c[i + 2], which is the same
                // quadrilateral mergePair builds, only rotated.
                quality = quadMergeQuality(el.c[i], el.c[(i + 1) % 3], el.c[(i + 2) % 3], apex, region);
            }
            // Because of >=, a later side wins a tie.
            if (quality >= bestQuality) {
                bestQuality = quality;
                best = i;
            }
        }
        // Written as !(>=) so that a NaN quality is rejected too.
        if (best < 0 || !(bestQuality >= threshold)) continue;
        const int partner = el.nb[best];
        if (partner <= 0 || partner > codeOffset) continue;
        if (!mergePair(region, e, partner, best, codeOffset)) return false;
    }
    return true;
}

// Holds every argument any chain pass needs, so each pass fits the single ChainStep signature.
// `history` is the string optimizeQuadMesh sets, and it is handed to each pass that takes one.
struct ChainInputs {
    RegionRecord& region;
    const std::vector<BoundaryNodeAngle>& table;
    int nb;
    int offset;
    const std::vector<BoundarySegment>& segments;
    std::ostream& log;
    std::string history;
};

using ChainStep = bool (*)(ChainInputs&);

// Ties a listed call to the adapter that runs it, so listing and running share one table.
struct ChainEntry {
    ChainCall call;
    ChainStep run;
};

// The calls in chain order: one adapter per pass, handing it its inputs.
const std::vector<ChainEntry>& chainEntries()
{
    using I = ChainInputs;
    // Captureless lambdas convert to plain function pointers, and each static is built once.
    static const ChainStep check = [](I& in) {
        return checkTriangleNeighbours(in.region, in.offset, in.history, in.log);
    };
    static const ChainStep valence2 = [](I& in) {
        return removeValence2Nodes(in.region, in.offset, in.history, in.log);
    };
    static const ChainStep collapse = [](I& in) {
        return collapseBoundaryTriangle(in.region, in.table, in.nb, in.offset, in.log, in.history);
    };
    static const ChainStep shift = [](I& in) {
        return shiftBoundaryTriangleInward(in.region, in.table, in.offset, in.segments, in.history, in.log);
    };
    static const ChainStep relieve = [](I& in) {
        return relieveSixElementNodes(in.region, in.nb, in.offset, in.history, in.log);
    };
    static const ChainStep valence6 = [](I& in) { return fixValence6Nodes(in.region, in.nb, in.history, in.log); };
    static const ChainStep ringed = [](I& in) {
        return convertTriangleRingedQuads(in.region, in.offset, in.history, in.log);
    };
    static const ChainStep qqt = [](I& in) {
        return fixQuadQuadTriangleNodes(in.region, in.offset, in.history, in.log);
    };
    static const ChainStep between = [](I& in) {
        return resolveTrianglePairsBetweenQuads(in.region, in.nb, in.offset, in.history, in.log);
    };
    static const ChainStep atBoundary = [](I& in) {
        return resolveTrianglePairsAtBoundary(in.region, in.table, in.offset, in.history, in.log);
    };
    static const ChainStep pairs = [](I& in) {
        return resolveTrianglePairs(in.region, in.nb, in.offset, in.history, in.log);
    };
    static const ChainStep opposite = [](I& in) {
        return mergeQuadWithOppositeTriangles(in.region, in.nb, in.offset, in.history, in.log);
    };
    static const ChainStep adjacent3 = [](I& in) {
        return fixAdjacentValence3Nodes(in.region, in.nb, in.offset, in.history, in.log);
    };
    static const ChainStep adjacent3Boundary = [](I& in) {
        return fixAdjacentValence3NodesNearBoundary(in.region, in.table, in.offset, in.history, in.log);
    };
    static const ChainStep collapse3 = [](I& in) {
        return collapseValence3Pairs(in.region, in.nb, in.history, in.log);
    };
    static const ChainStep flat3 = [](I& in) {
        return reduceFlatBoundaryValence3(in.region, in.table, in.history, in.log);
    };
    // This order is the algorithm: several passes repeat at different points. Only entries 9 and
    // 27 ask for smoothing afterwards.
    static const std::vector<ChainEntry> entries = {
        {{"checkTriangleNeighbours", false}, check},                           // 1
        {{"removeValence2Nodes", false}, valence2},                            // 2
        {{"collapseBoundaryTriangle", false}, collapse},                       // 3
        {{"checkTriangleNeighbours", false}, check},                           // 4
        {{"shiftBoundaryTriangleInward", false}, shift},                       // 5
        {{"checkTriangleNeighbours", false}, check},                           // 6
        {{"relieveSixElementNodes", false}, relieve},                          // 7
        {{"fixValence6Nodes", false}, valence6},                               // 8
        {{"convertTriangleRingedQuads", true}, ringed},                        // 9
        {{"fixQuadQuadTriangleNodes", false}, qqt},                            // 10
        {{"checkTriangleNeighbours", false}, check},                           // 11
        {{"removeValence2Nodes", false}, valence2},                            // 12
        {{"resolveTrianglePairsBetweenQuads", false}, between},                // 13
        {{"resolveTrianglePairsAtBoundary", false}, atBoundary},               // 14
        {{"mergeQuadWithOppositeTriangles", false}, opposite},                 // 15
        {{"fixQuadQuadTriangleNodes", false}, qqt},                            // 16
        {{"checkTriangleNeighbours", false}, check},                           // 17
        {{"fixAdjacentValence3Nodes", false}, adjacent3},                      // 18
        {{"fixAdjacentValence3NodesNearBoundary", false}, adjacent3Boundary},  // 19
        {{"collapseValence3Pairs", false}, collapse3},                         // 20
        {{"relieveSixElementNodes", false}, relieve},                          // 21
        {{"fixValence6Nodes", false}, valence6},                               // 22
        {{"collapseBoundaryTriangle", false}, collapse},                       // 23
        {{"checkTriangleNeighbours", false}, check},                           // 24
        {{"shiftBoundaryTriangleInward", false}, shift},                       // 25
        {{"checkTriangleNeighbours", false}, check},                           // 26
        {{"reduceFlatBoundaryValence3", true}, flat3},                         // 27
        {{"fixValence6Nodes", false}, valence6},                               // 28
        {{"fixQuadQuadTriangleNodes", false}, qqt},                            // 29
        {{"removeValence2Nodes", false}, valence2},                            // 30
        {{"collapseValence3Pairs", false}, collapse3},                         // 31
        {{"checkTriangleNeighbours", false}, check},                           // 32
        {{"relieveSixElementNodes", false}, relieve},                          // 33
        {{"resolveTrianglePairs", false}, pairs},                              // 34
        {{"mergeQuadWithOppositeTriangles", false}, opposite},                 // 35
        {{"collapseValence3Pairs", false}, collapse3},                         // 36
        {{"checkTriangleNeighbours", false}, check},                           // 37
        {{"fixAdjacentValence3Nodes", false}, adjacent3},                      // 38
        {{"fixQuadQuadTriangleNodes", false}, qqt},                            // 39
        {{"removeValence2Nodes", false}, valence2},                            // 40
        {{"checkTriangleNeighbours", false}, check},                           // 41
        {{"relieveSixElementNodes", false}, relieve},                          // 42
        {{"fixValence6Nodes", false}, valence6},                               // 43
        {{"resolveTrianglePairs", false}, pairs},                              // 44
        {{"relieveSixElementNodes", false}, relieve},                          // 45
        {{"fixValence6Nodes", false}, valence6},                               // 46
        {{"mergeQuadWithOppositeTriangles", false}, opposite},                 // 47
        {{"removeValence2Nodes", false}, valence2},                            // 48
    };
    return entries;
}

}  // namespace

double quadMergeQuality(int p, int q, int r, int s, const RegionRecord& region)
{
    // Node names are 1-based, so name n is nodes[n - 1].
    auto at = [&](int n) -> const MeshNode& { return region.nodes[n - 1]; };
    // The corners are passed as p, s, q, r. s is the apex beyond side p-q, so this is the
    // quadrilateral in counter-clockwise order.
    return quadQuality(at(p), at(s), at(q), at(r));
}

// Takes the element by value and reads corners c[0..3] in their stored order.
double quadElementQuality(const RegionRecord& region, TopoElement element)
{
    auto at = [&](int k) -> const MeshNode& { return region.nodes[element.c[k] - 1]; };
    return quadQuality(at(0), at(1), at(2), at(3));
}

void buildTopologyModel(RegionRecord& region, int nb, int codeOffset)
{
    region.topoElements.clear();
    for (std::size_t t = 0; t < region.triangles.size(); ++t) {
        TopoElement el;
        el.name = region.triangles[t].name;
        for (int k = 0; k < 3; ++k) {
            const int entry = region.neighbours[t].n[1 + k];
            // A negative entry is a boundary code. Shifting it by codeOffset keeps it apart from
            // -name, which later marks a quadrilateral neighbour; with 1000000, code -2 becomes
            // -1000002.
            el.nb[k] = entry < 0 ? entry - codeOffset : entry;
            el.c[k] = region.triangles[t].corners[k];
        }
        region.topoElements.push_back(el);
    }
    region.topoNodes.clear();
    for (std::size_t k = 0; k < region.nodes.size(); ++k) {
        const NodeAdjacency& a = region.adjacency[k];
        TopoNode n;
        // Nodes named up to nb get a non-positive status, and tallyChainFigures counts only
        // positive ones as interior.
        n.status = a.name <= nb ? -std::abs(a.name) : a.name;
        n.neighbourCount = a.neighbourCount;
        n.triangleCount = a.elementCount;
        // Only the first neighbourCount and elementCount entries of the adjacency are copied.
        n.neighbours.assign(a.neighbours.begin(), a.neighbours.begin() + a.neighbourCount);
        n.triangles.assign(a.elements.begin(), a.elements.begin() + a.elementCount);
        region.topoNodes.push_back(n);
    }
}

std::vector<BoundaryNodeAngle> buildBoundaryAngles(const RegionRecord& region,
                                                   const std::vector<BoundarySegment>& segments, int nb)
{
    std::vector<BoundaryNodeAngle> table(nb);
    // Only the first nb segments are searched.
    const std::size_t used = std::min<std::size_t>(segments.size(), nb);
    const double pi = 4.0 * std::atan(1.0);
    for (int k = 1; k <= nb; ++k) {
        BoundaryNodeAngle& entry = table[k - 1];
        // The first segment starting at k gives next, and the first one ending at k gives
        // previous.
        for (std::size_t s = 0; s < used && entry.next == 0; ++s)
            if (segments[s].start == k) entry.next = segments[s].end;
        for (std::size_t s = 0; s < used && entry.previous == 0; ++s)
            if (segments[s].end == k) entry.previous = segments[s].start;
        // A node missing either link keeps angle 0.
        if (entry.next == 0 || entry.previous == 0) continue;
        const MeshNode& at = region.nodes[k - 1];
        const MeshNode& next = region.nodes[entry.next - 1];
        const MeshNode& previous = region.nodes[entry.previous - 1];
        // This is the turn from the next node's direction to the previous one's, wrapped into 0 to
        // 2 pi. Worked: at the origin with next at (1, 0) and previous at (0, 1), pi/2 - 0 gives
        // 90 degrees; with previous at (-1, 0) it gives 180.
        double angle = direction(previous.x - at.x, previous.y - at.y) - direction(next.x - at.x, next.y - at.y);
        if (angle < 0.0) angle += 2.0 * pi;
        // Converts radians to degrees (pi / 4 is 45), truncating toward zero.
        entry.angle = static_cast<int>(angle / (pi / 4.0) * 45.0);
    }
    return table;
}

bool pairTriangles(RegionRecord& region, int codeOffset, std::ostream& log)
{
    // The thresholds are 0.5, 0.35 and 0.2. The fourth sweep uses 0.001 in place of 0.05,
    // admitting any merge rated at least that.
    double threshold = 0.5;
    for (int sweep = 0; sweep < 4; ++sweep) {
        if (!pairingSweep(region, sweep == 3 ? 0.001 : threshold, codeOffset, log)) return false;
        threshold -= 0.15;
    }
    return true;
}

const std::vector<ChainCall>& quadChainCalls()
{
    // Built once from chainEntries, so the names and smoothing flags cannot drift from what
    // actually runs.
    static const std::vector<ChainCall> calls = [] {
        std::vector<ChainCall> list;
        for (const ChainEntry& entry : chainEntries()) list.push_back(entry.call);
        return list;
    }();
    return calls;
}

namespace {

void tallyChainFigures(const RegionRecord& region, QuadChainFigures& figures)
{
    // Adds to the totals the caller already holds. Retired partners have negative names and are
    // left out.
    for (const TopoElement& el : region.topoElements)
        if (el.name > 0 && el.cornerCount == 3) ++figures.triangles;
    for (const TopoNode& node : region.topoNodes) {
        // Skips nodes with non-positive status, which includes those buildTopologyModel marked
        // because their name is at most nb.
        if (node.status <= 0) continue;
        ++figures.interiorNodes;
        if (node.triangleCount + node.quadCount == 4) ++figures.fourElementNodes;
    }
}

}  // namespace

bool optimizeQuadMesh(RegionRecord& region, std::vector<BoundarySegment>& segments, int codeOffset,
                      QuadChainFigures& figures, std::ostream& log)
{
    // nb, the count of boundary sides, also bounds the boundary node names and sizes the angle
    // table.
    const int nb = static_cast<int>(region.boundarySides.size());
    buildTopologyModel(region, nb, codeOffset);
    // Angles are taken from node positions as they stand before pairing and any smoothing.
    const std::vector<BoundaryNodeAngle> table = buildBoundaryAngles(region, segments, nb);
    if (!pairTriangles(region, codeOffset, log)) return false;

    // The passes share these inputs in place, so each one sees the region as the previous pass
    // left it.
    ChainInputs inputs{region, table, nb, codeOffset, segments, log, "optimization_history.dat"};
    smoothNodes(region);
    for (const ChainEntry& entry : chainEntries()) {
        // A failing pass ends the conversion at once, leaving the region as far as it got.
        if (!entry.run(inputs)) return false;
        if (entry.call.smoothAfter) smoothNodes(region);
    }
    // Counted before the final smoothing and compaction.
    tallyChainFigures(region, figures);
    smoothNodes(region);
    compactAndRenumber(region, nb, codeOffset);
    return true;
}

}  // namespace tessaro
