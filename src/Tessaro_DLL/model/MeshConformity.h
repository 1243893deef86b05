// The last check of a run before the mesh file is written: the regions'
// meshes join into one conforming mesh.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "Tessaro_DLL/model/Records.h"

namespace tessaro {

// What the check reads: the finished mesh and the first global element of
// each region in input order (to name regions).
struct ConformityInput {
    const std::vector<FemNode>& nodes;
    const std::vector<MeshElement>& elements;
    const std::vector<ElementNeighbours>& neighbours;
    const std::vector<int>& firstElementOfRegion;  // 1-based element names; one entry per region
};

// Empty for a conforming mesh, else the first fault found, naming the
// regions (or the structure element) and a place:
// - no element corner lies inside an element side of another element, other
//   than at its ends (a node hanging on a side: a crack), except along sides
//   coded -3, which are kept apart on purpose, and beam faces, whose nodes
//   are matched before meshing;
// - no two elements cover the same place: no element side runs twice in one
//   direction, no two sides cross, and no corner or element centre lies
//   inside another element.
// Costs a pass over the sides and nodes with a grid of cells about one side
// long.
std::string meshConformityProblem(const ConformityInput& input);

// Empty when every structure element either is attached to the mesh (each of
// its nodes is a node of the mesh) or, as a line of its own (kind 1) that
// runs along no region side, meets no node of the mesh at all. Else names
// the first element that is attached in part, or that runs along region
// sides or mesh sides (kind 2) without meeting their nodes, the place where
// it leaves them and, for a straight element whose ends meet evenly spaced
// nodes, the division count that meets them.
// Empty when no element corner has a scaled Jacobian (the sine of the
// corner, for triangles over the sine of 60 degrees) below 0.05, other than
// within three element sizes of an input corner that forces thin elements
// (a scaled Jacobian below 0.2, or divisions 20 times apart in length on
// its two sides). Else names the region, the element and the corner and,
// where a side of the region holds an element side ten times longer than
// the distance of the element's node across (a boundary node close to a
// side of long segments), the counts of that side and of the side beside it
// that leave segments eight such distances long.
std::string sliverProblem(const std::vector<FemNode>& nodes, const std::vector<MeshElement>& elements,
                          const std::vector<int>& firstElementOfRegion, const std::deque<RegionRecord>& regions,
                          bool quadrilateral);

// The nodes that the side discretisation placed along one segment of a
// region side, in order from its first end: the input's own division of
// that segment, straight or on its arc, even or graded.
struct PlacedSegment {
    int region = 0;  // from 1, in input order
    int side = 0;    // index into the region's sides, from 0
    std::vector<std::pair<double, double>> nodes;
};

// Empty when no element has a side more than 10 times shorter than its
// longest (triangles and quadrilaterals alike) that the input does not
// force: where the ratio is no more than three times the one that the
// input's pieces (the steps between the nodes placed along its sides,
// `placed`) force near the element (their longest over their shortest, or
// over the least width between them; see forcedByInput), nor three times
// the square root of the grading of the element's region (its longest
// piece over its shortest; see gradingOf), or three times the grading
// itself for a mapped region, whose grid carries each side's pieces across
// it. Else names the region, the
// element, its ratio and the middle of its short side of the first such
// element and, where every region holding one is free, the counts that
// give every side of those regions pieces of at most twice their finest
// (a graded side keeps its CPAR and WN, its pieces scaled by the count), with
// the sides of other regions that share them (whose other sides then get
// pieces of at most twice their finest too) and even sides for
// quadrilateral regions. Costs a pass over the elements; the input's
// pieces are gathered only once an element is above 10.
std::string collapsedSideProblem(const std::vector<FemNode>& nodes, const std::vector<MeshElement>& elements,
                                 const std::vector<int>& firstElementOfRegion, const std::deque<RegionRecord>& regions,
                                 const std::vector<PlacedSegment>& placed, bool quadrilateral);

std::string structureAttachmentProblem(const std::vector<FemNode>& nodes,
                                       const std::deque<StructureElementRecord>& structureElements);

}  // namespace tessaro
