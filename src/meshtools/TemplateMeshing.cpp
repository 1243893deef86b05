/*
 * Meshes the model's foundation template inside a scratch folder and imports the result.
 * MeshAndImportTemplate creates the folder. MeshInFolder then runs the meshing step on "temp.i" in
 * that folder and imports the ".fem" file written beside it, using the lists the step filled.
 * Finally it raises the time-stepping iterations to the template minimum. The library step chooses
 * the octagonal or circular mesher from the model's template kind.
 */
#include "meshtools/TemplateMeshing.h"

#include <stdlib.h>

#include <filesystem>

#include "meshtools/MesherBinding.h"
#include "meshtools/TemplateGeometry.h"
#include "model/ModelData.h"
#include "model/ScratchFolder.h"

namespace {

// Steps of the soil iteration a template's model allows: a foundation on the
// half-space soil whose moment lifts one side settles in about 90.
constexpr int kTemplateIterations = 150;

// The lists must be filled by the mesher before the import reads them. The iteration floor is set
// only after a successful import, so a failed mesh or import leaves the model's time stepping
// unchanged.
Failure MeshInFolder(ModelData& model, const ScratchFolder& folder, const TemplateMesher& mesher) {
    if (!folder.Made()) return Failure::Because("Can not create a temporary folder for the mesh", ui::Icon::Stop);
    const std::string input = folder.File("temp.i");
    TemplateLists lists;
    if (mesher) {
        if (Failure failed = mesher(model, input, lists)) return failed.ShownWith(ui::Icon::Stop);
    }
    const Failure refused =
        !mesher ? Failure::Because("no mesher for this template")
                : model.ImportMeshFile(MesherOutputName(input, ".fem"), MeshFileFormat::Binary, lists.regionNames,
                                       lists.regionIds, lists.setNames, lists.setRegions, lists.setHeights);
    if (refused) return Failure::Because("Error reading file temp.fem \n" + refused.Why(), ui::Icon::Exclamation);
    TimeStepping stepping = model.GetTimeSteppingParameters();
    // The count is only ever raised: a model set to 200 keeps 200, and one at 100 becomes 150.
    if (stepping.iterations < kTemplateIterations) {
        stepping.iterations = kTemplateIterations;
        model.SetTimeSteppingParameters(stepping);
    }
    return Failure();
}

}  // namespace

// programFolder is captured by value, so the returned step stays usable after the caller's string
// is gone.
TemplateMesher LibraryTemplateMesher(const std::string& programFolder) {
    return [programFolder](const ModelData& model, const std::string& geometry, TemplateLists& lists) {
        switch (model.GetTemplateKind()) {
            case TemplateKind::Octagon: return MeshOctagonTemplate(model, geometry, lists, programFolder);
            case TemplateKind::Circular: return MeshCircularTemplate(model, geometry, lists, programFolder);
            // Any other kind fails with an empty message: the call fails, but the user is shown
            // nothing.
            default: return Failure::Because(std::string());
        }
    };
}

Failure MeshAndImportTemplate(ModelData& model, const std::string& programFolder) {
    return MeshAndImportTemplate(model, LibraryTemplateMesher(programFolder));
}

Failure MeshAndImportTemplate(ModelData& model, const TemplateMesher& mesher) {
    // The folder lives only for this call, so temp.i and temp.fem exist just during meshing and
    // import.
    const ScratchFolder folder;
    return MeshInFolder(model, folder, mesher);
}
