/*
 * Runs File > New from template on an open document. RunNewFromSlabType asks for the slab type; a
 * conventional slab goes on to RunNewFromTemplate, and a foundation template goes to the caller's
 * callback with its kind. RunNewFromTemplate runs the template dialog on the document's model,
 * then builds the structured mesh and sets the Winkler soil model. UiMesherHost and
 * ShowTemplateMeshFailure show the mesh tools' messages and questions as message boxes.
 */
#include "meshtools/ui/NewProject.h"

#include "meshtools/StructuredMesh.h"
#include "meshtools/TemplateMeshing.h"
#include "meshtools/ui/DlgNewTemplate.h"
#include "meshtools/ui/DlgSlabType.h"
#include "meshtools/ui/DlgTemplateOctagon.h"
#include "model/ModelData.h"
#include "platform/ui/Services.h"

bool RunNewFromSlabType(DocHost& doc, const std::function<void(TemplateKind kind)>& newOctagonFoundation,
                        ui::Window* parent) {
    doc.UpdateAllViews();
    TemplateKind kind = TemplateKind::NoTemplate;
    {
        CDlgSlabType dialog(parent);
        // Cancel or the close box returns before anything is marked modified.
        if (dialog.DoModal() != ui::IDOK) return false;
        kind = dialog.Template();
    }
    // The slab-type dialog has gone before the next one opens.
    if (kind == TemplateKind::NoTemplate)
        RunNewFromTemplate(doc, parent);
    else if (newOctagonFoundation)
        newOctagonFoundation(kind);
    // The flag is set after either branch, whatever RunNewFromTemplate returned.
    doc.SetModifiedFlag(true);
    return true;
}

bool RunNewFromTemplate(DocHost& doc, ui::Window* parent) {
    doc.UpdateAllViews();
    ModelData* model = doc.GetModelData();
    // With no model the dialog never opens.
    if (!model) return false;
    DlgNewTemplate dialog(model, parent);
    if (dialog.DoModal() != ui::IDOK) return false;
    // The dialog has checked the parameters; a mesh that cannot be made
    // leaves the model as it was.
    if (!GenerateStructuredMesh(*model)) return false;
    // The soil model changes only after the mesh has been made.
    model->SetSoilModel(SoilKind::Winkler);
    doc.UpdateAllViews();
    doc.SetModifiedFlag(true);
    return true;
}

void UiMesherHost::Message(const std::string& text, ui::Icon icon) { ui::MessageBox(text, ui::Buttons::Ok, icon); }

void ShowTemplateMeshFailure(const Failure& failed) {
    // A box opens only for a failure that tests true and carries text.
    if (failed && !failed.Why().empty()) UiMesherHost().Message(failed.Why(), failed.Icon());
}

bool UiMesherHost::Ask(const std::string& question) {
    // Only Yes gives true; No or closing the box gives false.
    return ui::MessageBox(question, ui::Buttons::YesNo, ui::Icon::Question) == ui::IDYES;
}
