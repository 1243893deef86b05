// A direct layout for thin four-sided quadrilateral regions whose long
// sides have different segment counts.
//
// The general path halves the boundary, pairs triangles and splits every
// quadrilateral in four. In a strip whose segments are several times longer
// than the strip is wide that leaves elements whose sides run along the
// strip with corners near 180 degrees, which no smoothing can open: the
// count must change from one long side to the other within the strip's
// width, and the halving leaves too little room for it.
//
// Here the strip is meshed on its own boundary. Each segment of the coarse
// long side (fewer segments) is matched with an odd number of consecutive
// segments of the fine one, so that the column between them has an even
// boundary; the column borders are chosen, among the fine nodes near each
// coarse node, by how well the elements they bring keep the limits. The rows
// that the short sides' nodes start run along the fine side with a node over
// each fine node, pressed against it away from the strip's ends, so that
// the row next to the coarse side has nearly the strip's whole width. There
// each column of k segments (k = 2p + 1) of the row under it becomes a
// tent: a node over each inner node of the row, falling by equal steps from
// the coarse segment's ends towards the column's middle, one element on each
// segment under the tent, and p nested caps, each joining two tent nodes to
// the two below them. Every cap's sides then turn by the tent's slope, about
// 20 degrees while the k - 1 segments beside the middle one span up to about
// five widths of the strip.
//
// The nodes are then relaxed towards the limits of the finished mesh (every
// corner below 160 degrees with a scaled Jacobian of at least 0.2), the
// poorest corners first, and the layout replaces the region's mesh when its
// worst element is better. Cost: a few elements per fine segment and some
// forty sweeps of pattern searches over the nodes of elements near the
// limits; only thin strips whose mesh is below the limits, or has a side
// all but collapsed, are laid out. Sides still collapsed after the
// relaxation are spread (spreadCollapsedSides).
//
// Where the count changes under coarse segments many widths long, the rows
// that keep every corner below 160 degrees can still leave an element with
// a side ratio above kMaxSideRatio and more than three times what the
// strip's boundary segments force near it, which the finished mesh's check
// refuses. The layout is then relaxed once more weighing side ratios more
// heavily (three more relaxations), and corners up to 170 degrees (a sine
// of 0.1) are taken for sides the strip's own segments account for.
#pragma once

#include "Tessaro_DLL/model/Records.h"

namespace tessaro {

// Replaces the mesh of a finished quadrilateral region by the strip layout
// when the region is a thin four-sided strip (its boundary turns at four
// corners and runs straight between them, two opposite sides are at most a
// quarter as long as each of the other two and have the same count), its
// mesh has an element outside the limits or one that is not valid and the
// layout's worst element is better, or its mesh has a side all but
// collapsed (a side ratio above kMaxSideRatio) and the layout keeps the
// limits as well with a smaller largest side ratio, or its mesh has a side
// ratio that the strip's segments do not force and the layout has none
// with every corner below 170 degrees. Boundary nodes,
// boundary codes and side lists stay as they are. Returns whether the mesh
// was replaced.
bool layOutThinStrip(RegionRecord& region);

}  // namespace tessaro
