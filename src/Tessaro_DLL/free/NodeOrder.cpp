#include "Tessaro_DLL/free/NodeOrder.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "Tessaro_DLL/free/Adjacency.h"
#include "Tessaro_DLL/model/LargeLists.h"

namespace tessaro {

namespace {

// Records asked for ahead of a gather in a new order.
constexpr std::size_t kAhead = 8;

// Position of the cell (x, y) of a 2^16 x 2^16 grid along the Hilbert curve.
std::uint64_t hilbertIndex(std::uint32_t x, std::uint32_t y)
{
    // Each step keeps the lower bits and turns the quadrant: mirrored
    // (s - 1 - v is v with its low bits flipped) in the lower right one,
    // x and y swapped in both lower ones. Masks instead of branches: the
    // quadrants of consecutive points follow no pattern a branch predictor
    // could learn.
    std::uint64_t d = 0;
    for (std::uint32_t s = 1u << 15; s > 0; s >>= 1) {
        const std::uint32_t rx = (x & s) ? 1 : 0;
        const std::uint32_t ry = (y & s) ? 1 : 0;
        d += static_cast<std::uint64_t>(s) * s * ((3 * rx) ^ ry);
        const std::uint32_t low = s - 1;
        x &= low;
        y &= low;
        const std::uint32_t lower = ry - 1;  // all ones when ry is 0
        const std::uint32_t flip = low & lower & (0u - rx);
        x ^= flip;
        y ^= flip;
        const std::uint32_t swap = (x ^ y) & lower;
        x ^= swap;
        y ^= swap;
    }
    return d;
}

struct Box {
    double left = 0.0, bottom = 0.0, scale = 1.0;
    std::uint64_t key(double x, double y) const
    {
        auto cell = [&](double v) {
            const double q = v * scale;
            return static_cast<std::uint32_t>(std::clamp(q, 0.0, 65535.0));
        };
        return hilbertIndex(cell(x - left), cell(y - bottom));
    }
};

// Node lists of a triangulation begin with the four frame nodes.
constexpr int kFrame = 4;

// The numbering by place of one triangulation, written into the region:
// node k + 1 is the work list's node after the frame (the first fixedNodes
// kept in place); triangle t is the work list's triangle live[t], and
// rank[u] is t + 1 for work-list triangle u - 1 (0 for one left out).
void placeAlongCurve(RegionRecord& region, const Triangulation& tri, int fixedNodes, const std::vector<int>& live,
                     const std::vector<int>& rank)
{
    const MeshNode* nodes = tri.nodes.data() + kFrame;
    const int nodeCount = static_cast<int>(tri.nodes.size()) - kFrame;
    const int triangleCount = static_cast<int>(live.size());
    Box box;
    double right = nodes[0].x, top = nodes[0].y;
    box.left = right;
    box.bottom = top;
    for (int k = 0; k < nodeCount; ++k) {
        box.left = std::min(box.left, nodes[k].x);
        box.bottom = std::min(box.bottom, nodes[k].y);
        right = std::max(right, nodes[k].x);
        top = std::max(top, nodes[k].y);
    }
    const double span = std::max(right - box.left, top - box.bottom);
    box.scale = span > 0.0 ? 65535.0 / span : 1.0;

    // New number of each node (1-based by old position).
    std::vector<std::pair<std::uint64_t, int>> order;
    order.reserve(static_cast<std::size_t>(nodeCount - fixedNodes));
    for (int k = fixedNodes; k < nodeCount; ++k) order.emplace_back(box.key(nodes[k].x, nodes[k].y), k);
    std::sort(order.begin(), order.end());
    std::vector<int> nodeNumber(static_cast<std::size_t>(nodeCount) + 1);
    std::iota(nodeNumber.begin(), nodeNumber.end(), 0);
    std::vector<MeshNode> placed(nodes, nodes + fixedNodes);
    reserveLarge(placed, static_cast<std::size_t>(nodeCount));
    // The gathers below read the old lists in the new order, all over them:
    // the records a few steps ahead are asked for before they are needed.
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i + kAhead < order.size()) __builtin_prefetch(&nodes[order[i + kAhead].second]);
        const int k = order[i].second;
        nodeNumber[k + 1] = static_cast<int>(placed.size()) + 1;
        MeshNode n = nodes[k];
        if (n.name == k + 1) n.name = static_cast<int>(placed.size()) + 1;
        placed.push_back(n);
    }

    // Triangles by the place of their centroid; the corners are read in the
    // old node list, where they lie near each other.
    std::vector<std::pair<std::uint64_t, int>> triangles;
    triangles.reserve(static_cast<std::size_t>(triangleCount));
    for (int t = 0; t < triangleCount; ++t) {
        double x = 0.0, y = 0.0;
        for (int c : tri.triangles[live[t]].corners) {
            x += nodes[c - 1].x;
            y += nodes[c - 1].y;
        }
        triangles.emplace_back(box.key(x / 3.0, y / 3.0), t);
    }
    std::sort(triangles.begin(), triangles.end());
    std::vector<int> triangleNumber(static_cast<std::size_t>(triangleCount) + 1, 0);
    for (int k = 0; k < triangleCount; ++k) triangleNumber[triangles[k].second + 1] = k + 1;
    std::vector<DelaunayTriangle> sortedTriangles;
    std::vector<ElementNeighbours> sortedNeighbours;
    reserveLarge(sortedTriangles, static_cast<std::size_t>(triangleCount));
    reserveLarge(sortedNeighbours, static_cast<std::size_t>(triangleCount));
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        if (i + kAhead < triangles.size()) {
            __builtin_prefetch(&tri.triangles[live[triangles[i + kAhead].second]]);
            __builtin_prefetch(&tri.neighbours[live[triangles[i + kAhead].second]]);
        }
        const int t = triangles[i].second;
        DelaunayTriangle triangle = tri.triangles[live[t]];
        triangle.name = triangleNumber[t + 1];
        for (int& c : triangle.corners) c = nodeNumber[c];
        sortedTriangles.push_back(triangle);
        const TriangleLinks& links = tri.neighbours[live[t]];
        ElementNeighbours nb;
        nb.n[0] = triangle.name;
        for (int j = 1; j <= 3; ++j) {
            const int u = links.n[j] > 0 ? rank[links.n[j]] : links.n[j];
            nb.n[j] = u > 0 ? triangleNumber[u] : u;
        }
        sortedNeighbours.push_back(nb);
    }
    region.nodes = std::move(placed);
    region.triangles = std::move(sortedTriangles);
    region.neighbours = std::move(sortedNeighbours);
}

}  // namespace

void storeTriangulationByPlace(RegionRecord& region, const Triangulation& tri, const std::vector<int>& deleted,
                               int fixedNodes)
{
    const int nodeCount = static_cast<int>(tri.nodes.size()) - kFrame;
    // The live triangles in list order, and each one's number among them.
    std::vector<int> live, rank(tri.triangles.size() + 1, 0);
    live.reserve(tri.triangles.size());
    for (std::size_t t = 0; t < tri.triangles.size(); ++t)
        if (deleted[t] == 0) {
            live.push_back(static_cast<int>(t));
            rank[t + 1] = static_cast<int>(live.size());
        }
    if (nodeCount <= 0 || live.empty()) {
        storeTriangulation(region, tri, deleted);
        return;
    }
    placeAlongCurve(region, tri, std::clamp(fixedNodes, 0, nodeCount), live, rank);
}

}  // namespace tessaro
