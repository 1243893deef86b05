// Numbering of a refined triangulation by place: refinement adds nodes and
// triangles in the order of its queue, which scatters neighbours over the
// whole list; the later steps visit each node's triangles and neighbours,
// and on large regions that order costs a memory miss at almost every step.
#pragma once

#include <cstddef>
#include <vector>

#include "Tessaro_DLL/free/Delaunay.h"
#include "Tessaro_DLL/model/Records.h"

namespace tessaro {

// Node count from which a triangulation is numbered by place: smaller
// ones fit the processor's caches in any order, and keep the numbering the
// refinement gave them.
constexpr std::size_t kNumberByPlaceFrom = 20000;

// The live triangles (deletion flag 0) and the nodes after the frame of
// the work lists stored into the region (as storeTriangulation does) in
// the order of a Hilbert curve over the nodes' box, so that nodes and
// triangles near each other in the plane are near each other in the lists;
// the first `fixedNodes` nodes keep their numbers. Triangle corners, names
// and neighbour entries follow (an entry naming a triangle left out
// becomes 0). The lists are written, and their memory first touched, once.
void storeTriangulationByPlace(RegionRecord& region, const Triangulation& tri, const std::vector<int>& deleted,
                               int fixedNodes);

}  // namespace tessaro
