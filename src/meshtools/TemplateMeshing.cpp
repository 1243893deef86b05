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

// The meshing step reports its own failure; a mesh that was made but cannot
// be imported, or no meshing step at all, is reported here.
bool MeshInFolder(ModelData& model, const ScratchFolder& folder, const TemplateMesher& mesher, MesherHost& host) {
    if (!folder.Made()) {
        host.Message("Can not create a temporary folder for the mesh", MesherIcon::Stop);
        return false;
    }
    const std::string input = folder.File("temp.i");
    TemplateLists lists;
    if (mesher && !mesher(model, input, lists)) return false;
    const std::string refused =
        !mesher ? "no mesher for this template"
                : model.ImportMeshFile(MesherOutputName(input, ".fem"), MeshFileFormat::Binary, lists.regionNames,
                                       lists.regionIds, lists.setNames, lists.setRegions, lists.setHeights);
    if (!refused.empty()) {
        host.Message("Error reading file temp.fem \n" + refused, MesherIcon::Exclamation);
        return false;
    }
    TimeStepping stepping = model.GetTimeSteppingParameters();
    if (stepping.iterations < kTemplateIterations) {
        stepping.iterations = kTemplateIterations;
        model.SetTimeSteppingParameters(stepping);
    }
    return true;
}

}  // namespace

TemplateMesher LibraryTemplateMesher(const std::string& programFolder, MesherHost& host) {
    return [programFolder, &host](const ModelData& model, const std::string& geometry, TemplateLists& lists) {
        switch (model.GetTemplateKind()) {
            case TemplateKind::Octagon: return MeshOctagonTemplate(model, geometry, lists, programFolder, host);
            case TemplateKind::Circular: return MeshCircularTemplate(model, geometry, lists, programFolder, host);
            default: return false;
        }
    };
}

bool MeshAndImportTemplate(ModelData& model, const std::string& programFolder, MesherHost& host) {
    return MeshAndImportTemplate(model, LibraryTemplateMesher(programFolder, host), host);
}

bool MeshAndImportTemplate(ModelData& model, const TemplateMesher& mesher, MesherHost& host) {
    const ScratchFolder folder;
    return MeshInFolder(model, folder, mesher, host);
}
