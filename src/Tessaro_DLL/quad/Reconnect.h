// Local reconnection of a finished quadrilateral mesh. Smoothing moves
// nodes but keeps every node's elements; where an element keeps a corner
// of 160 degrees or more, or a scaled Jacobian below 0.2, the elements
// round one of its nodes are often the wrong ones: three elements share a
// region corner that one should span, or an interior node of three or
// four elements holds a fan that no position of it can open. Here the
// elements round such a node, or the two on either side of one of its
// sides, are made anew: the polygon they cover is cut into quadrilaterals
// in every way it can be, of its own corners alone (a boundary node stays
// one of its corners; an interior node is left out, so the polygon takes
// one element less) and round one node inside it (the interior node, or a
// new one, so that the polygon takes one element more), the free nodes are
// moved to their best place for each cut, and the best cut is kept when
// the worst corner near it is better than before.
//
// Cost: only the nodes of poor elements are tried, each with at most a few
// hundred cuts of either kind of a polygon of at most fourteen corners and
// a short pattern search per cut; a mesh within the limits is only
// scanned.
#pragma once

#include <vector>

#include "Tessaro_DLL/model/Records.h"

namespace tessaro {

// Reconnects the elements round the nodes of poor elements of a region of
// quadrilaterals (triangle elements leave it as it is), then drops the
// nodes and element slots that no element uses any more and renumbers the
// rest in order (nodes and elements a cut added come last). Rebuilt from the new elements: the element neighbours
// (boundary codes and entity records follow their side by its two nodes),
// the boundary and coded side lists (same order, same codes) and the node
// adjacency (a fixed node stays fixed). Returns the number of
// reconnections made; `touched` (when given) then marks, per node of the
// renumbered region, the nodes of the polygons cut anew.
int reconnectPoorElements(RegionRecord& region, std::vector<char>* touched = nullptr);

}  // namespace tessaro
