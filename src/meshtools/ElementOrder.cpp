/*
 * Converts every element to another node count by rebuilding the mesh as one sub-element per
 * element and installing it with integration orders adjusted; the three wrappers fix the count.
 */
#include "meshtools/ElementOrder.h"

#include "meshtools/LocalGrid.h"
#include "meshtools/MeshRewrite.h"
#include "model/ModelData.h"

Failure ConvertElementOrder(ModelData& model, int nodesPerElement) {
    const ElementTable* elements = model.GetElementTable();
    if (!elements || elements->GetCount() == 0 || !model.GetNodeTable()) return {};
    if (elements->GetNodesPerElement() == nodesPerElement) return {};
    // RebuildLocalGrids finds nodes through the number map, so the map must match the current node
    // table first.
    model.RebuildNodeIndex();
    const LocalGridMesh mesh = RebuildLocalGrids(model, 1, 1, nodesPerElement);
    if (!mesh.error.empty()) return Failure::Because(mesh.error);
    MeshRewritePlan plan;
    plan.adjustIntegration = true;
    InstallRebuiltMesh(model, mesh, plan);
    return {};
}

Failure ConvertToQuad9(ModelData& model) { return ConvertElementOrder(model, 9); }
Failure ConvertToLinear4(ModelData& model) { return ConvertElementOrder(model, 4); }
Failure ConvertToQuad8(ModelData& model) { return ConvertElementOrder(model, 8); }
