// Node smoothing for quadrilateral regions. `smoothNodes` runs on the
// topology model between the passes of the conversion chain; `laplaceSmooth`
// on the final quadrilateral mesh. Both move only free nodes, in place, in
// three sweeps whose moves take effect at once; neither reports failure.
#pragma once

#include <cmath>
#include <vector>

#include "Tessaro_DLL/model/CornerAngle.h"
#include "Tessaro_DLL/model/Records.h"

namespace tessaro {

struct CentroidArea {
    double x = 0.0, y = 0.0, area = 0.0;
};

// Centroid and (Heron) area of a triangle or a quadrilateral of the model;
// the quadrilateral split along its diagonal from corner 2 to corner 4.
CentroidArea triangleCentroidArea(const TopoElement& element, const RegionRecord& region);
CentroidArea quadCentroidArea(const TopoElement& element, const RegionRecord& region);

// Smallest corner scaled Jacobian (sine of the corner angle, negative for a
// reflex or inverted corner) of the counter-clockwise polygon of `count`
// corners (3 or 4).
double worstCornerJacobian(const MeshNode* const* corners, int count);

// True when every corner of the counter-clockwise polygon turns left and
// stays below the largest corner angle the final check accepts (four left
// turns also mean that no two sides of a quadrilateral cross).
bool cornersValid(const MeshNode* const* corners, int count);

// How well the corner at `corner` of a counter-clockwise polygon, between
// its sides to `previous` and `next`, keeps the limits the finished mesh
// aims at: its sine over that of 11.5 degrees (a scaled Jacobian of 0.2) for
// a sharp corner, over that of 160 degrees for a blunt one, so that 1 or more
// is within them; -1 for a corner that is not valid (see cornersValid).
double cornerLimitScore(const MeshNode& previous, const MeshNode& corner, const MeshNode& next);

// How well the worst corner of the counter-clockwise polygon of `count`
// corners (3 or 4) keeps the limits the finished mesh aims at: a corner's
// sine over that of 11.5 degrees (a scaled Jacobian of 0.2) for a sharp
// corner, over that of 160 degrees for a blunt one, so that 1 or more is
// within them; -1 for a polygon that is not valid (see cornersValid).
double elementLimitScore(const MeshNode* const* corners, int count);

// Pattern search for the place of a node: eight directions, steps from
// `reach` over `first` down to over `last`, never more than half of `reach`
// from where the node started. At each place tried, `allowed()` says
// whether the node may stand there and `betterHere()` rates it, saying
// whether it is better than the best so far (and taking it as the best
// when it is); the node ends at the best place. Returns whether it moved.
template <typename Allowed, typename BetterHere>
bool patternSearchFrom(MeshNode& n, double reach, double first, double last, Allowed allowed, BetterHere betterHere)
{
    static const double kDiagonal = std::sqrt(0.5);
    static const double kDirections[8][2] = {{1, 0},
                                             {0, 1},
                                             {-1, 0},
                                             {0, -1},
                                             {kDiagonal, kDiagonal},
                                             {-kDiagonal, kDiagonal},
                                             {-kDiagonal, -kDiagonal},
                                             {kDiagonal, -kDiagonal}};
    const double x0 = n.x, y0 = n.y;
    bool moved = false;
    for (double step = reach / first; step > reach / last; step *= 0.5) {
        bool better = true;
        while (better) {
            better = false;
            const double bx = n.x, by = n.y;
            double bestX = bx, bestY = by;
            for (const auto& d : kDirections) {
                n.x = bx + step * d[0];
                n.y = by + step * d[1];
                const double dx = n.x - x0, dy = n.y - y0;
                if (dx * dx + dy * dy > 0.25 * reach * reach || !allowed()) continue;
                if (betterHere()) {
                    bestX = n.x;
                    bestY = n.y;
                    better = true;
                }
            }
            n.x = bestX;
            n.y = bestY;
            moved = moved || better;
        }
    }
    return moved;
}

// Interior nodes of fewer than five elements go to the mean of their
// neighbours, the others to the area-weighted mean of their elements'
// centroids. With `noWorse` a move is kept only when the worst corner of
// the elements around the node does not get worse, trying half and quarter
// steps before it leaves the node where it is.
void smoothNodes(RegionRecord& region, bool noWorse = false);

// Every move of both smoothers is kept only when the elements around the
// node stay valid (see cornersValid); the final smoothing also keeps a move
// only when the worst corner around the node does not get worse, trying a
// half and a quarter step before it leaves the node where it is.
//
// Three sweeps moving free nodes (positive adjacency name) none of whose
// neighbours is held to the mean of their neighbours; then each neighbour
// of a free node with five or more elements that is itself free and not
// held goes to the weighted centroid of its elements.
void laplaceSmooth(std::vector<MeshNode>& nodes, const std::vector<MeshElement>& elements,
                   const std::vector<NodeAdjacency>& adjacency, const std::vector<int>& held);

// Moves the free corners of elements that are not valid (see cornersValid)
// towards the mean of their neighbours while that improves the worst corner
// around them, e.g. after boundary nodes were put back onto the input's
// boundary.
void repairInvalidElements(std::vector<MeshNode>& nodes, const std::vector<MeshElement>& elements,
                           const std::vector<NodeAdjacency>& adjacency);

// Moves the free corners of elements with a corner of 160 degrees or more,
// or of a scaled Jacobian below 0.2, and their free neighbours, to where the
// worst corner around each is best (pattern search); every element stays
// valid, and no move takes the largest side ratio round a node above
// kMaxSideRatio or above where it was. Near an input corner sharper than
// that it does what it can. Then raisePoorestCorners lifts the poorest
// corners further. With `near` (a mark per node) both work only on
// elements with a corner marked there.
void improvePoorCorners(std::vector<MeshNode>& nodes, const std::vector<MeshElement>& elements,
                        const std::vector<NodeAdjacency>& adjacency, const std::vector<char>* near = nullptr);

// Moves the free corners of elements still outside the limits, and their
// free neighbours, each to where the worst element round it keeps the
// limits best (see elementLimitScore; pattern search). Unlike the sums
// improvePoorCorners works to, this never lowers the worst element of the
// mesh; it is the last move of the nodes of a finished region. With
// `keepSides` a move never takes the largest side ratio round a node above
// kMaxSideRatio, or above where it was.
void raiseWorstElements(std::vector<MeshNode>& nodes, const std::vector<MeshElement>& elements,
                        const std::vector<NodeAdjacency>& adjacency, bool keepSides = false);

// Moves the free corners of quadrilaterals with a corner sharper than 53
// or blunter than 127 degrees (a sine below 0.8), and of triangles with a
// corner sharper than 30 degrees, to where the smallest sine of the corners
// each changes is largest (pattern search), never further from the limits
// improvePoorCorners works to nor making an element invalid.
// improvePoorCorners ends with it.
void raisePoorestCorners(std::vector<MeshNode>& nodes, const std::vector<MeshElement>& elements,
                         const std::vector<NodeAdjacency>& adjacency, const std::vector<char>* near = nullptr);

// An element's longest side over its shortest (see kMaxSideRatio).
double sideRatio(const MeshNode* const* corners, int count);

// Moves the free corners of elements whose side ratio is above
// kMaxSideRatio to where the largest ratio round each is smallest, the
// smallest corner scaled Jacobian round it falling no lower than 0.5, or
// than it was (pattern search); then, round the sides still collapsed, no
// lower than `lowestJacobian`.
void spreadCollapsedSides(std::vector<MeshNode>& nodes, const std::vector<MeshElement>& elements,
                          const std::vector<NodeAdjacency>& adjacency, double lowestJacobian = 0.3);

// Area-weighted mean of the vertex means of the (four-cornered) elements
// listed in the node's adjacency record.
void moveToWeightedCentroid(int node, std::vector<MeshNode>& nodes, const std::vector<MeshElement>& elements,
                            const std::vector<NodeAdjacency>& adjacency);

}  // namespace tessaro
