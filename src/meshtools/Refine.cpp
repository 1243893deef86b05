/*
 * Refines a model's mesh in place after turning away no-op, empty and oversized requests; the size
 * check runs before anything in the model changes.
 */
#include "meshtools/Refine.h"

#include "meshtools/LocalGrid.h"
#include "meshtools/MeshRewrite.h"
#include "model/ModelData.h"

namespace {

constexpr const char* kTooLarge = "The refined mesh would have more than 100,000,000 nodes";

}  // namespace

bool RefinementTooLarge(const ModelData& model, int a, int b) {
    const ElementTable* elements = model.GetElementTable();
    if (!elements) return false;
    return RefinedNodeBound(elements->GetCount(), a, b, elements->GetNodesPerElement()) > kMaxRefinedNodes;
}

Failure RefineMesh(ModelData& model, int a, int b) {
    // A 1 x 1 refinement or a count below 1 returns an empty Failure, the same result as success.
    if (a < 1 || b < 1 || (a == 1 && b == 1)) return {};
    const ElementTable* elements = model.GetElementTable();
    if (!elements || elements->GetCount() == 0 || !model.GetNodeTable()) return {};
    if (RefinementTooLarge(model, a, b)) return Failure::Because(kTooLarge);
    model.RebuildNodeIndex();
    const LocalGridMesh mesh = RebuildLocalGrids(model, a, b, elements->GetNodesPerElement());
    // Returning here, before InstallRebuiltMesh, leaves the model's tables as they were.
    if (!mesh.error.empty()) return Failure::Because(mesh.error);
    MeshRewritePlan plan;
    plan.elementsRenumbered = true;
    InstallRebuiltMesh(model, mesh, plan);
    return {};
}
