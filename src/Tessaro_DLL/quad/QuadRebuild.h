// A finished quadrilateral region's lists made anew from a new set of
// elements on its nodes (and nodes added after them): the passes that cut
// elements anew work on plain lists of corner names and hand the result
// back through here.
#pragma once

#include <array>
#include <map>
#include <utility>
#include <vector>

#include "Tessaro_DLL/model/Records.h"

namespace tessaro {

using QuadCorners = std::array<int, 4>;  // node names, counter-clockwise; {0, 0, 0, 0} for an empty slot
using DirectedSide = std::pair<int, int>;

// The mean length of the sides at node `name` of the quadrilaterals in
// `slots` (two sides each); 0 when there are none.
double meanSideLength(const std::vector<MeshNode>& nodes, const std::vector<QuadCorners>& quads,
                      const std::vector<int>& slots, int name);

// The neighbour entries of a side of the boundary (or of a coded side).
struct OpenSideRecord {
    int code = 0, entity = 0, libCode = 0;
};

// The sides of the region's elements that no other element shares, by their
// two nodes in the element's turning sense, with their neighbour entries.
std::map<DirectedSide, OpenSideRecord> openSidesOf(const RegionRecord& region);

// The new elements on the region's node list. `nodes` holds the region's
// nodes by name and then any added ones; `gone` drops a node no element
// uses any more, `fixed` holds a node in place, `touched` (when given) is a
// mark per node to carry over. Slot k below the region's element count takes
// the words of element k + 1 (group, object index); a later slot those of
// the first element.
struct QuadRemake {
    const std::vector<MeshNode>& nodes;
    const std::vector<QuadCorners>& quads;
    const std::vector<char>& fixed;
    const std::vector<char>& gone;
    const std::vector<char>* touched = nullptr;
};

// Replaces the region's lists by those of `remake`: the nodes still used,
// renumbered in order (their marks in `touched`, when given); the elements
// in the order of their slots; the element neighbours, where a side that no
// element shares takes the entries `open` had for it (boundary codes and
// entity records follow their side by its two nodes); the boundary and
// coded side lists (same order, same codes); the node adjacency (a fixed
// node stays fixed).
void rebuildRegionFromQuads(RegionRecord& region, const QuadRemake& remake,
                            const std::map<DirectedSide, OpenSideRecord>& open, std::vector<char>* touched);

}  // namespace tessaro
