/*
 * Rebuilds a finished quadrilateral region's node, element, neighbour, boundary and adjacency
 * lists from a QuadRemake of corner lists. openSidesOf records the old unshared sides by their
 * node pairs. Rebuild renumbers the kept nodes and places the elements in slot order. It links
 * shared sides through their reversed node pairs and restores open sides and boundary side lists
 * through their old node pairs. Last, it swaps all the new lists into the region at once.
 */
#include "Tessaro_DLL/quad/QuadRebuild.h"

#include <algorithm>
#include <cmath>

#include "Tessaro_DLL/free/Adjacency.h"

namespace tessaro {

double meanSideLength(const std::vector<MeshNode>& nodes, const std::vector<QuadCorners>& quads,
                      const std::vector<int>& slots, int name)
{
    const MeshNode& n = nodes[name - 1];
    double sum = 0.0;
    int sides = 0;
    for (int slot : slots) {
        const QuadCorners& q = quads[slot];
        // Each quad in `slots` must contain `name`; k is that corner. k + 1 and k + 3 are the far
        // ends of its two sides, which skips the diagonal k + 2.
        const int k = static_cast<int>(std::find(q.begin(), q.end(), name) - q.begin());
        for (int m : {q[(k + 1) % 4], q[(k + 3) % 4]}) {
            sum += std::hypot(nodes[m - 1].x - n.x, nodes[m - 1].y - n.y);
            ++sides;
        }
    }
    return sides > 0 ? sum / sides : 0.0;
}

std::map<DirectedSide, OpenSideRecord> openSidesOf(const RegionRecord& region)
{
    std::map<DirectedSide, OpenSideRecord> sides;
    for (std::size_t e = 0; e < region.elements.size(); ++e) {
        const MeshElement& el = region.elements[e];
        const ElementNeighbours& nb = region.neighbours[e];
        // n[1 + k] <= 0 marks a side with no element across it. n[5 + k] and n[9 + k] hold its
        // entity and library entries, which are kept with the code.
        for (int k = 0; k < 4; ++k)
            if (nb.n[1 + k] <= 0)
                sides[{el.w[1 + k], el.w[1 + (k + 1) % 4]}] = OpenSideRecord{nb.n[1 + k], nb.n[5 + k], nb.n[9 + k]};
    }
    return sides;
}

namespace {

// The region's lists rebuilt in steps: the nodes still used, renumbered in
// order; the elements in the order of their slots; their neighbours; the
// boundary and coded side lists; the node adjacency.
class Rebuild {
public:
    Rebuild(RegionRecord& region, const QuadRemake& remake) : region_(region), w_(remake) {}

    void run(const std::map<DirectedSide, OpenSideRecord>& open, std::vector<char>* touched)
    {
        // Runs first, because every later step maps old names through newName_.
        renumberNodes(touched);
        // Taken while region_.elements still holds the elements that these lists refer to.
        const std::vector<DirectedSide> boundaryKeys = keysOf(region_.boundarySides);
        const std::vector<DirectedSide> codedKeys = keysOf(region_.codedSides);
        // Fills sideAt_, which makeNeighbours and both remaps look up.
        makeElements();
        makeNeighbours(open);
        remap(region_.boundarySides, boundaryKeys);
        remap(region_.codedSides, codedKeys);
        makeAdjacency();
        // Swapped only now, because makeElements and keysOf read the old lists; the old contents
        // are destroyed with this object.
        region_.nodes.swap(nodes_);
        region_.elements.swap(elements_);
        region_.neighbours.swap(neighbours_);
        region_.adjacency.swap(adjacency_);
    }

private:
    void renumberNodes(std::vector<char>* touched)
    {
        // Indexed by old 1-based name, and a gone node keeps 0. E.g. gone = {0, 1, 0} maps 1 to 1
        // and 3 to 2.
        newName_.assign(w_.nodes.size() + 1, 0);
        if (touched) touched->clear();
        for (std::size_t k = 0; k < w_.nodes.size(); ++k) {
            if (w_.gone[k]) continue;
            nodes_.push_back(w_.nodes[k]);
            newName_[k + 1] = static_cast<int>(nodes_.size());
            nodes_.back().name = static_cast<int>(nodes_.size());
            // A kept node gets 0 when no marks were given.
            if (touched) touched->push_back(w_.touched ? (*w_.touched)[k] : 0);
        }
    }

    // The sides a list names, by the old elements' nodes.
    std::vector<DirectedSide> keysOf(const std::vector<BoundarySide>& list) const
    {
        std::vector<DirectedSide> keys;
        for (const BoundarySide& s : list) {
            const MeshElement& el = region_.elements[s.element - 1];
            keys.push_back({el.w[1 + s.side], el.w[1 + (s.side + 1) % 4]});
        }
        return keys;
    }

    void makeElements()
    {
        for (std::size_t slot = 0; slot < w_.quads.size(); ++slot) {
            const QuadCorners& q = w_.quads[slot];
            // Empty slots are skipped, so element names stay compact in slot order.
            if (q[0] == 0) continue;
            // Its group and object index; a slot a cut added takes those of
            // the region's first element (a region's elements share them).
            MeshElement el;
            if (slot < region_.elements.size()) {
                // Copies every word of the old element; only the name and the corners are
                // overwritten below.
                el = region_.elements[slot];
            } else {
                el.w[10] = region_.elements.front().w[10];
                el.w[11] = region_.elements.front().w[11];
            }
            const int name = static_cast<int>(elements_.size()) + 1;
            el.w[0] = name;
            for (int k = 0; k < 4; ++k) {
                el.w[1 + k] = newName_[q[k]];
                // Keyed by old node names in the element's direction, holding the new element name
                // and the side index.
                sideAt_[{q[k], q[(k + 1) % 4]}] = {name, k};
            }
            elements_.push_back(el);
            quads_.push_back(q);
        }
    }

    // The element across each side, or the entries the old side of the
    // boundary had.
    void makeNeighbours(const std::map<DirectedSide, OpenSideRecord>& open)
    {
        neighbours_.assign(elements_.size(), ElementNeighbours{});
        for (std::size_t e = 0; e < quads_.size(); ++e) {
            const QuadCorners& q = quads_[e];
            ElementNeighbours& nb = neighbours_[e];
            nb.n[0] = static_cast<int>(e) + 1;
            for (int k = 0; k < 4; ++k) {
                // An element that shares this side runs it the other way round.
                const auto twin = sideAt_.find({q[(k + 1) % 4], q[k]});
                if (twin != sideAt_.end()) {
                    nb.n[1 + k] = twin->second.first;
                    continue;
                }
                const auto old = open.find({q[k], q[(k + 1) % 4]});
                // A side found in neither map keeps its default entries.
                if (old == open.end()) continue;
                nb.n[1 + k] = old->second.code;
                nb.n[5 + k] = old->second.entity;
                nb.n[9 + k] = old->second.libCode;
            }
        }
    }

    void remap(std::vector<BoundarySide>& list, const std::vector<DirectedSide>& keys) const
    {
        for (std::size_t k = 0; k < list.size(); ++k) {
            const auto at = sideAt_.find(keys[k]);
            // A listed side that no new element has keeps its old entry.
            if (at == sideAt_.end()) continue;
            list[k].element = at->second.first;
            list[k].side = at->second.second;
        }
    }

    // Each node's elements and the other corners of those, as the final
    // split lists them; a fixed node stays fixed.
    void makeAdjacency()
    {
        adjacency_.assign(nodes_.size(), NodeAdjacency{});
        for (std::size_t k = 0; k < w_.nodes.size(); ++k)
            if (!w_.gone[k]) adjacency_[newName_[k + 1] - 1].name = w_.fixed[k] ? -newName_[k + 1] : newName_[k + 1];
        listQuadrilateralsAtNodes(adjacency_, elements_);
    }

    // These refer to the caller's region and remake, so both must outlive run.
    RegionRecord& region_;
    const QuadRemake& w_;
    std::vector<int> newName_;                            // by old name
    std::map<DirectedSide, std::pair<int, int>> sideAt_;  // old nodes -> (element, side)
    std::vector<QuadCorners> quads_;                      // the elements' old nodes
    std::vector<MeshNode> nodes_;
    std::vector<MeshElement> elements_;
    std::vector<ElementNeighbours> neighbours_;
    std::vector<NodeAdjacency> adjacency_;
};

}  // namespace

void rebuildRegionFromQuads(RegionRecord& region, const QuadRemake& remake,
                            const std::map<DirectedSide, OpenSideRecord>& open, std::vector<char>* touched)
{
    // Each call uses a fresh Rebuild, so no member state carries over between regions.
    Rebuild(region, remake).run(open, touched);
}

}  // namespace tessaro
