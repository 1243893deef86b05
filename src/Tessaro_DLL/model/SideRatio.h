// The final check of element side ratios: an element whose longest side is
// more than ten times its shortest has a side all but collapsed, though its
// corners may look ordinary. Such an element is kept only where the input's
// own segments force it.
#pragma once

#include <string>
#include <vector>

#include "Tessaro_DLL/model/Records.h"

namespace tessaro {

// Above this side ratio (longest over shortest side) an element is refused
// unless the input forces it.
inline constexpr double kLargestSideRatio = 10.0;

// The side ratio the input forces near an element, from the segments of its
// region's boundary (the region's elements' sides that no other element of
// the region shares: the input's own divisions) near its centroid: within
// two of the element's longest sides, or within a segment's own length of
// it, as far as a segment sets the size of the elements beside it:
// - the longest of those segments over the shortest (divisions far apart
//   in length, which the elements between them must bridge), and
// - the longest of them over the region's narrowest width there: the least
//   distance from an end node of one of them to another of them that does
//   not end at it (a thin strip, or the tip of a sharp corner, where no
//   element can be wider than the region).
// The larger of the two; 1 where no segment is that near.
// An element's ratio counts as forced up to three times that figure: the
// quadrilaterals split from a triangle have sides from a third of the
// triangle's shortest side to half its longest, and a strip whose count
// changes across its width bends the elements between its sides further.
inline constexpr double kForcedRatioSlack = 3.0;

// Empty when every element's side ratio is at most kLargestSideRatio or
// forced by the input as above (the run driver writes it as a warning). Else names the region, the element, where
// its shortest side lies, both sides' lengths, the ratio and the ratio the
// input forces there.
std::string sideRatioProblem(const std::vector<FemNode>& nodes, const std::vector<MeshElement>& elements,
                             const std::vector<int>& firstElementOfRegion, bool quadrilateral);

}  // namespace tessaro
