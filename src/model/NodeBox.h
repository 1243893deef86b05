#pragma once
// The box of a model's nodes: their smallest and largest x, y and z, with
// the extents and the centre the view and the checks take from it.

#include <algorithm>

class NodeTable;

struct NodeBox {
    double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0, minZ = 0.0, maxZ = 0.0;

    double ExtentY() const { return maxY - minY; }
    double ExtentZ() const { return maxZ - minZ; }
    double CentreY() const { return (maxY + minY) / 2.0; }
    double CentreZ() const { return (maxZ + minZ) / 2.0; }
    // The size of the slab in its plane: the larger of the y and z extents.
    double PlanSize() const { return std::max(ExtentY(), ExtentZ()); }
    // The largest of the x, y and z extents.
    double LargestExtent() const { return std::max(maxX - minX, PlanSize()); }
};

// The box of the first `rows` rows of the node table (of every row it has
// when it has fewer); all zero without a table or rows.
NodeBox BoxOfNodes(const NodeTable* nodes, int rows);
