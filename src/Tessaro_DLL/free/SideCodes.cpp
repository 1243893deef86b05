/*
 * Moves boundary data between a region's node and segment lists and its meshed records. It halves
 * a boundary for quadrilateral meshing and later puts the dropped nodes back. It copies segment
 * codes onto element sides, collects boundary-side nodes, applies pending node moves and fills
 * side end records. Segments and sides are matched by end coordinates within 1e-7, not by node
 * names. Node and element numbers in the records are 1-based, so each lookup subtracts one.
 */
#include "Tessaro_DLL/free/SideCodes.h"

#include <algorithm>
#include <cmath>

#include "Tessaro_DLL/free/Adjacency.h"
#include "Tessaro_DLL/mapped/MappedMesh.h"

namespace tessaro {

namespace {

// Strict comparison: a distance equal to the tolerance does not count as near.
bool near(const MeshNode& a, const MeshNode& b, double tolerance)
{
    return std::hypot(a.x - b.x, a.y - b.y) < tolerance;
}

}  // namespace

void coarsenBoundaryForQuads(const std::vector<MeshNode>& nodes, const std::vector<BoundarySegment>& segments,
                             std::vector<MeshNode>& coarseNodes, std::vector<BoundarySegment>& coarseSegments)
{
    const int n = static_cast<int>(nodes.size());
    for (int i = 0; i < n; i += 2) {
        coarseNodes.push_back(nodes[i]);
        // Index i gets name i/2+1: indices 0, 2, 4 become names 1, 2, 3, so an odd fine name k
        // becomes k/2+1 in integer division.
        coarseNodes.back().name = i / 2 + 1;
    }
    if (n % 2 == 1 && n > 1) {
        coarseNodes.push_back(nodes[n - 1]);
        coarseNodes.back().name = static_cast<int>(coarseNodes.size());
    }
    const int m = static_cast<int>(segments.size());
    // Fine segments 2j and 2j+1 become coarse segment j+1, from the first one's start to the
    // second one's end. For example, fine nodes 3→4→5 map to coarse 2→3, since 3/2+1 = 2 and 5/2+1
    // = 3.
    for (int j = 0; j < m / 2; ++j)
        coarseSegments.push_back(BoundarySegment{j + 1, segments[2 * j].start / 2 + 1, segments[2 * j + 1].end / 2 + 1,
                                                 segments[2 * j].code});
}

void assignSideCodesFromSegments(RegionRecord& region, int mode, const std::vector<BoundarySegment>& segments)
{
    for (const BoundarySide& side : region.boundarySides) {
        int first = 0, second = 0;
        // In mode 1 a side runs from topology corner `side` to the next corner, wrapping at
        // cornerCount.
        if (mode == 1) {
            const TopoElement& el = region.topoElements[side.element - 1];
            first = el.c[side.side];
            second = el.c[(side.side + 1) % el.cornerCount];
        } else {
            sideEndNodes(region, side, 3, first, second);
        }
        const MeshNode& a = region.nodes[first - 1];
        const MeshNode& b = region.nodes[second - 1];
        // Direction matters: the segment's start must match a and its end b. Every matching
        // segment writes its code, so the last match decides.
        for (const BoundarySegment& seg : segments) {
            if (!near(region.nodes[seg.start - 1], a, 1e-7) || !near(region.nodes[seg.end - 1], b, 1e-7)) continue;
            if (seg.code > 0 || mode != 1) {
                // Neighbour slots are offset by one (n[side+1]), and elements beyond the neighbour
                // list are skipped. A zero code goes to the topology element in mode 1 but to the
                // neighbour record otherwise.
                if (side.element <= static_cast<int>(region.neighbours.size()))
                    region.neighbours[side.element - 1].n[side.side + 1] =
                        seg.code > 0 ? side_code::kTowardsRegion : seg.code;
            } else {
                region.topoElements[side.element - 1].nb[side.side] = seg.code;
            }
        }
    }
}

bool restoreFineBoundaryNodes(RegionRecord& region, const std::vector<BoundarySegment>& segments,
                              std::vector<MeshNode> nodes)
{
    const int nb = static_cast<int>(region.codedSides.size());
    std::vector<int> first(nb), second(nb);
    for (int i = 0; i < nb; ++i) sideEndNodes(region, region.codedSides[i], 4, first[i], second[i]);
    // Consecutive fine segments k and k+1 span one halved segment. Their outer ends A and B are
    // sought as the start of coded side i and the end of side i+1. The node those sides share is
    // then moved onto the fine node between A and B, the end of segment k.
    for (std::size_t k = 0; k + 1 < segments.size(); ++k) {
        const MeshNode& A = nodes[segments[k].start - 1];
        const MeshNode& B = nodes[segments[k + 1].end - 1];
        for (int i = 0; i + 1 < nb; ++i) {
            if (!near(region.nodes[first[i] - 1], A, 1e-7) || !near(region.nodes[second[i + 1] - 1], B, 1e-7)) continue;
            const MeshNode& fine = nodes[segments[k].end - 1];
            region.nodes[first[i + 1] - 1].x = fine.x;
            region.nodes[first[i + 1] - 1].y = fine.y;
            // Only the first matching side pair is moved for each segment pair.
            break;
        }
    }
    // The result tells only whether coded sides exist, not whether any node moved.
    return nb > 0;
}

void collectSideNodes(const RegionRecord& region, std::vector<int>& nodes, bool quadrilateral)
{
    const int corners = quadrilateral ? 4 : 3;
    nodes.clear();
    // Indexed by 1-based node name, hence the extra slot. Names outside 1..size are skipped.
    std::vector<char> listed(region.nodes.size() + 1, 0);
    for (const BoundarySide& side : region.boundarySides) {
        if (side.code == side_code::kSlitSecond) continue;
        int first = 0, second = 0;
        sideEndNodes(region, side, corners, first, second);
        for (int node : {first, second}) {
            if (node < 1 || node > static_cast<int>(region.nodes.size()) || listed[node]) continue;
            listed[node] = 1;
            nodes.push_back(node);
        }
    }
}

void copyBackNodeCoordinates(RegionRecord& region, bool quadrilateral)
{
    const int nodeCount = static_cast<int>(region.nodes.size());
    for (const MeshNode& move : region.pendingMoves) {
        // Moves naming a node outside 1..nodeCount are ignored.
        if (move.name < 1 || move.name > nodeCount) continue;
        region.nodes[move.name - 1].x = move.x;
        region.nodes[move.name - 1].y = move.y;
    }
    if (!quadrilateral) return;
    const int count = static_cast<int>(region.codedSides.size());
    for (int i = 0; i < count; ++i) {
        // The previous side wraps, so side 0 looks at the last side. With a single side, that side
        // is its own predecessor and never qualifies.
        const int p = i == 0 ? count - 1 : i - 1;
        if (region.codedSides[p].code != side_code::kInterfaceSecond ||
            region.codedSides[i].code == side_code::kInterfaceSecond)
            continue;
        int x = 0, y = 0, unused = 0, z = 0;
        sideEndNodes(region, region.codedSides[i], 4, x, y);
        sideEndNodes(region, region.codedSides[(i + 1) % count], 4, unused, z);
        // Where a run of kInterfaceSecond sides ends, the end y of the first side after it goes
        // midway between that side's start x and the next side's end z.
        MeshNode& mid = region.nodes[y - 1];
        mid.x = (region.nodes[x - 1].x + region.nodes[z - 1].x) * 0.5;
        mid.y = (region.nodes[x - 1].y + region.nodes[z - 1].y) * 0.5;
    }
}

bool setSideEndRecords(RegionRecord& region, BoundaryPointIndex& generatedBoundaryPoints, bool quadrilateral)
{
    const int corners = quadrilateral ? 4 : 3;
    for (std::size_t e = 0; e < region.neighbours.size(); ++e) {
        ElementNeighbours& nb = region.neighbours[e];
        // Slots from index 5 on are cleared first. Sides that get no lookup, whose n[1+j] is not
        // negative, then hold 0 rather than earlier values.
        std::fill(nb.n.begin() + 5, nb.n.end(), 0);
        if (e >= region.elements.size()) continue;
        const MeshElement& el = region.elements[e];
        for (int j = 0; j < corners; ++j) {
            // Only sides coded negative in n[1+j] are looked up. The two results go into n[5+j]
            // and n[9+j], and the corners w are 1-based too.
            if (nb.n[1 + j] >= 0) continue;
            const MeshNode& a = region.nodes[el.w[1 + j] - 1];
            const MeshNode& b = region.nodes[el.w[1 + (j + 1) % corners] - 1];
            findRecordsAtPoints(region.objIndex, generatedBoundaryPoints, a.x, a.y, b.x, b.y, nb.n[5 + j], nb.n[9 + j]);
        }
    }
    // Always true.
    return true;
}

}  // namespace tessaro
