// A foundation template from its parameters to the model's mesh: the
// geometry is written into a private temporary folder, meshed by the mesh
// generator and imported with the template's sets, materials and loads; the
// folder and every file in it are removed afterwards.
#pragma once

#include <functional>
#include <string>

#include "meshtools/MesherBinding.h"
#include "platform/ui/Failure.h"

class ModelData;
struct TemplateLists;

// The meshing step of a template: writes the geometry of the model's
// template to `geometryFile`, runs the mesh generator on it, which writes its
// mesh beside the geometry (".fem"), and fills the lists. Fails when no mesh
// was made, with the message for the user (a stop; a failure without words
// is not shown).
using TemplateMesher =
    std::function<Failure(const ModelData& model, const std::string& geometryFile, TemplateLists& lists)>;

// The meshing step with the mesher library of `programFolder`.
TemplateMesher LibraryTemplateMesher(const std::string& programFolder);

// Nodes above which a new foundation asks before going on.
constexpr int kHugeModelNodes = 15000;

// Meshes the model's template (kind 1 octagonal, 2 circular) with the mesher
// library of `programFolder` and imports the mesh (import flag 1). Fails
// with one reason: the size or dimension that does not suit, the file not
// written or the mesher's failure (a stop; one without words is not shown),
// or "Error reading file temp.fem " (an exclamation) when the mesh was made
// but the import refused it; the model keeps its tables.
Failure MeshAndImportTemplate(ModelData& model, const std::string& programFolder);
// The same with another meshing step ("temp.i" of the temporary folder is
// its file).
Failure MeshAndImportTemplate(ModelData& model, const TemplateMesher& mesher);
