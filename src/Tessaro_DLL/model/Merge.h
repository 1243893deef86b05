// Joining a meshed region into the global mesh of a run.
#pragma once

#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Tessaro_DLL/model/PlaceGrid.h"
#include "Tessaro_DLL/model/Records.h"

namespace tessaro {

// A declared shared side joined to an earlier region's side whose nodes lay
// apart by more than round-off: the widest gap closed, where, and the
// earlier element it was closed against.
struct ClosedGap {
    int earlierElement = 0;
    double gap = 0.0;
    double x = 0.0, y = 0.0;
};

// The course of a straight segment of a side a region declares shared.
struct DeclaredCourse {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

// The mesh of a run as regions are merged into it.
struct GlobalMesh {
    std::vector<FemNode> nodes;
    std::vector<MeshElement> elements;
    std::vector<ElementNeighbours> neighbours;
    std::vector<BoundarySide> openSides;
    std::vector<MeshNode> vertexList;  // structure-element vertices
    std::vector<int> vertexElements;   // global elements at those vertices
    std::vector<BoundarySide> interfaceSides;
    // The open sides by the place of their first end, kept from region to
    // region while it indexes this list (`openGridOf`) as it is.
    std::shared_ptr<PlaceGrid> openGrid;
    const std::vector<BoundarySide>* openGridOf = nullptr;
    // The size of the whole model (the extent of its points): nodes of
    // sides not declared shared join only within round-off of it.
    double modelExtent = 0.0;
    // Open sides (global element * 4 + side) that lie on a side their
    // region declares shared, with that side's course: only these join
    // across more than round-off, and only sides that run along them.
    std::unordered_map<long long, DeclaredCourse> declaredOpenSides;
    // Gaps the last merged region closed along declared shared sides, one
    // per earlier element joined; the caller reports and clears them.
    std::vector<ClosedGap> closedGaps;
};

// Every element side with a negative neighbour entry as (element, side, code).
void collectBoundarySides(RegionRecord& region, int corners);
// The same for the triangles of a free region, the code taken from the
// boundary segment that runs along the side (-1 when none does).
void collectTriangleBoundarySides(RegionRecord& region, const std::vector<BoundarySegment>& segments);
// The fifth value of the structure element that the -8 run of the region
// lies on, 0 when there is none.
int structureElementOfInterfaceRun(const RegionRecord& region, int corners,
                                   const std::deque<StructureElementRecord>& structureElements);
void mergeRegionIntoMesh(RegionRecord& region, GlobalMesh& mesh,
                         const std::deque<StructureElementRecord>& structureElements);

}  // namespace tessaro
