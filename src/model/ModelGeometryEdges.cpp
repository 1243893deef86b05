// The box of the nodes and the side flags of the elements.

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/ModelData.h"

NodeBox BoxOfNodes(const NodeTable* nodes, int rows) {
    NodeBox box;
    rows = nodes ? std::min(rows, nodes->GetCount()) : 0;
    if (rows <= 0) return box;
    const NodeRow* first = nodes->GetRow(0);
    box.maxX = box.minX = first->x;
    box.maxY = box.minY = first->y;
    box.maxZ = box.minZ = first->z;
    for (int i = 1; i < rows; ++i) {
        const NodeRow* r = nodes->GetRow(i);
        box.maxX = std::max(box.maxX, r->x);
        box.minX = std::min(box.minX, r->x);
        box.maxY = std::max(box.maxY, r->y);
        box.minY = std::min(box.minY, r->y);
        box.maxZ = std::max(box.maxZ, r->z);
        box.minZ = std::min(box.minZ, r->z);
    }
    return box;
}

NodeBox ModelData::Bounds() const { return BoxOfNodes(nodeTable.get(), nodeCount); }

namespace {

std::uint64_t SideKey(int a, int b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

int Corner(const ElementRow* e, int k) {
    return k < static_cast<int>(e->nodes.size()) ? e->nodes[static_cast<std::size_t>(k)] : 0;
}

}  // namespace

void ModelData::RefreshEdgeFlags() {
    const std::size_t flagCount = static_cast<std::size_t>(GetElementCount()) * 4;
    if (edgeFlags.size() == flagCount) return;
    edgeFlags.assign(flagCount, 0);
    BuildEdgeFlags();
}

// Side k of an element runs from corner k to corner k + 1 (corner 4 back to
// corner 1). A side whose reverse is found on another element is shared: the
// first in row order gets 1, its partner 2 (other material) or 3 (same
// material); a side that stays unmatched is a boundary side (0). Partners are
// taken in row order among the sides still flagged 0, through a map of the
// directed sides instead of a search over all elements.
void ModelData::BuildEdgeFlags() {
    const ElementTable* t = elementTable.get();
    const int count = t ? t->GetCount() : 0;
    const std::size_t needed = static_cast<std::size_t>(count) * 4;
    // One flag per element side: a table that lost elements loses their flags.
    edgeFlags.assign(needed, 0);

    std::vector<const ElementRow*> rows(static_cast<std::size_t>(count));
    std::unordered_map<std::uint64_t, std::vector<int>> sides;  // directed side -> 4 * row + side
    sides.reserve(needed);
    for (int j = 0; j < count; ++j) {
        rows[static_cast<std::size_t>(j)] = t->GetRow(j);
        for (int k = 0; k < 4; ++k)
            sides[SideKey(Corner(rows[static_cast<std::size_t>(j)], k),
                          Corner(rows[static_cast<std::size_t>(j)], (k + 1) % 4))]
                .push_back(4 * j + k);
    }

    for (int j = 0; j < count; ++j) {
        const ElementRow* e = rows[static_cast<std::size_t>(j)];
        for (int k = 0; k < 4; ++k) {
            if (edgeFlags[static_cast<std::size_t>(4 * j + k)] != 0) continue;
            const int a = Corner(e, k);
            const int b = Corner(e, (k + 1) % 4);
            auto found = sides.find(SideKey(b, a));
            if (found == sides.end()) continue;
            for (int other : found->second) {
                const int l = other / 4;
                if (l == j || edgeFlags[static_cast<std::size_t>(other)] != 0) continue;
                edgeFlags[static_cast<std::size_t>(4 * j + k)] = 1;
                edgeFlags[static_cast<std::size_t>(other)] =
                    rows[static_cast<std::size_t>(l)]->material == e->material ? 3 : 2;
                break;
            }
        }
    }
    vlasovEdgeCount =
        static_cast<int>(std::count(edgeFlags.begin(), edgeFlags.begin() + static_cast<std::ptrdiff_t>(needed), 0));
}

int ModelData::CountDistinctEdges() const {
    const int count = elementTable ? elementTable->GetCount() : 0;
    const std::size_t n = std::min(edgeFlags.size(), static_cast<std::size_t>(count) * 4);
    int distinct = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (edgeFlags[i] == 0 || edgeFlags[i] == 1) ++distinct;
    return distinct;
}
