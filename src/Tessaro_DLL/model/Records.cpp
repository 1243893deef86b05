/*
 * Keeps the model lists of a run: the append functions add a default record to the end of a list
 * and the last-record functions return it, or null when that list is empty. The release functions
 * free a record's strings and vectors by swapping each with an empty one; releaseRegionMesh frees
 * only the mesh work lists, while releaseRegion frees those and the region's definition too.
 */
#include "Tessaro_DLL/model/Records.h"

namespace tessaro {

void appendRegion(ModelLists& lists) { lists.regions.emplace_back(); }
void appendStructureElement(ModelLists& lists) { lists.structureElements.emplace_back(); }
void appendGeometryEntity(ModelLists& lists) { lists.entities.emplace_back(); }

// The pointer points into a deque, so it stays valid while later regions are appended.
RegionRecord* lastRegion(ModelLists& lists) { return lists.regions.empty() ? nullptr : &lists.regions.back(); }

StructureElementRecord* lastStructureElement(ModelLists& lists)
{
    return lists.structureElements.empty() ? nullptr : &lists.structureElements.back();
}

GeometryEntityRecord* lastGeometryEntity(ModelLists& lists)
{
    return lists.entities.empty() ? nullptr : &lists.entities.back();
}

template <typename T>
static void freeVector(std::vector<T>& v)
{
    // Swapping with an empty vector gives its storage up, which clear() would keep.
    std::vector<T>().swap(v);
}

void releaseRegion(RegionRecord& region)
{
    std::string().swap(region.name);
    freeVector(region.sideCodes);
    // Each side's segments are freed before the list of sides itself.
    for (RegionSide& side : region.sides) freeVector(side.segments);
    freeVector(region.sides);
    releaseRegionMesh(region);
}

void releaseRegionMesh(RegionRecord& region)
{
    freeVector(region.elements);
    freeVector(region.neighbours);
    freeVector(region.triangles);
    freeVector(region.nodes);
    freeVector(region.adjacency);
    freeVector(region.boundarySides);
    freeVector(region.pendingMoves);
    freeVector(region.interfaceFaces1);
    freeVector(region.interfaceFaces2);
    freeVector(region.codedSides);
    freeVector(region.topoElements);
    freeVector(region.topoNodes);
}

void releaseStructureElement(StructureElementRecord& element)
{
    std::string().swap(element.name);
    freeVector(element.segments);
    freeVector(element.lines);
    freeVector(element.nodes);
    freeVector(element.regionValues);
}

void freeModelLists(ModelLists& lists)
{
    for (RegionRecord& r : lists.regions) releaseRegion(r);
    for (StructureElementRecord& s : lists.structureElements) releaseStructureElement(s);
    lists.regions.clear();
    lists.structureElements.clear();
    lists.entities.clear();
}

std::vector<int> nodesStandingAt(const std::vector<MeshNode>& nodes, const std::vector<MeshNode>& places)
{
    std::vector<int> found;
    if (places.empty()) return found;
    // Compares every node with every place, using exact equality of coordinates; the break numbers
    // a node once even when several places match it.
    for (std::size_t k = 0; k < nodes.size(); ++k)
        for (const MeshNode& p : places)
            if (nodes[k].x == p.x && nodes[k].y == p.y) {
                found.push_back(static_cast<int>(k) + 1);
                break;
            }
    return found;
}

}  // namespace tessaro
