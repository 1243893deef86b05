// The view's commands of an open model: the message map over the command
// table, the update rules, and the handlers' own work on the display state.
#include <cstdio>

#include "app/KorbelCommands.h"
#include "app/KorbelDoc.h"
#include "app/KorbelView.h"
#include "app/run/AnalysisRun.h"
#include "dialogs/InputDialogOpeners.h"
#include "meshtools/ElementOrder.h"
#include "meshtools/ui/DlgRefine.h"
#include "model/ModelData.h"
#include "platform/ui/Services.h"

using namespace korbel;
using ui::CmdUI;

namespace {

// A missing table counts as zero rows, so the update rules can pass whatever a table getter
// returns, null included.
int RowsOf(const InputTable<NodalRow>* t) { return t ? t->GetCount() : 0; }
int RowsOf(const InputTable<ConcentratedRow>* t) { return t ? t->GetCount() : 0; }
int RowsOf(const InputTable<EdgeRow>* t) { return t ? t->GetCount() : 0; }
int RowsOf(const InputTable<SetRow>* t) { return t ? t->GetCount() : 0; }

// Nodes per element of the model's element table; 0 with no model or no element table, which the
// update rules read as no element type chosen yet.
int ElementTypeOf(const ModelData* m) {
    const ElementTable* t = m ? m->GetElementTable() : nullptr;
    return t ? t->GetNodesPerElement() : 0;
}

// The display flag a nodal-action dialog of the kind forces on.
DisplayFlag NodalFlag(NodalKind kind) {
    // Indexed by the kind's code number less one, so code 1 picks the constraints flag and code 5
    // the distributed-stiffness flag; the order matches the nodal commands registered in
    // RegisterActionCommands.
    static const DisplayFlag flags[] = {kShowConstraints, kShowNodalLoads, kShowNodalStiffness, kShowDistributedLoads,
                                        kShowDistributedStiffness};
    return flags[CodeNumber(kind) - 1];
}

// Every kind but stiffness maps to the edge-loads flag.
DisplayFlag EdgeFlag(EdgeKind kind) { return kind == EdgeKind::Stiffness ? kShowEdgeStiffness : kShowEdgeLoads; }

// The name put into the confirmation question of a type change; any count that is neither the
// 4-node nor the 8-node code is named as the 9-node type.
const char* ElementTypeName(int nodes) {
    return IsCode(nodes, ElementKind::Linear4) ? "Linear 4 noded"
           : IsCode(nodes, ElementKind::Quad8) ? "Quadratic 8 noded"
                                               : "Lagrangian 9 noded";
}

// What the update rules read of the view, its document and its model.
struct CommandState {
    // A reference, so the copies of this struct captured by the update lambdas read the view's
    // current document and model each time a rule runs, not those present at registration; the
    // view must outlive the rules it registers.
    const CKorbelView& view;
    ModelData* model() const { return view.GetModelData(); }
    CKorbelDoc* doc() const { return view.GetDocument(); }
    // With no model these report 0 nodes, 0 elements and Winkler soil, so rules testing counts
    // disable their command while soil tests for Winkler pass.
    int nodes() const { return model() ? model()->GetNodeCount() : 0; }
    int elements() const { return model() ? model()->GetElementCount() : 0; }
    SoilKind soil() const { return model() ? model()->GetSoilModel() : SoilKind::Winkler; }
    // The document's dialogs; none without a document.
    const DocDialogFactories& factories() const {
        // A default-made set returned when there is no document, so a reference can be handed back
        // in every case.
        static const DocDialogFactories none;
        return doc() ? doc()->Factories() : none;
    }
    // A mesh to change, and no set dialog holding its numbers.
    bool meshEditable() const { return elements() > 0 && doc() && !doc()->SetsDialogOpen(); }
    // The nodes span more than one y.
    bool spread() const {
        // Without a model there is nothing to cut.
        if (!model()) return false;
        const NodeBox box = model()->Bounds();
        // Exact comparison of the y extents: a model whose nodes all share one y, a single node
        // included, gives false and so disables section cut and node path.
        return box.maxY != box.minY;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// The message map

void CKorbelView::RegisterViewCommands() {
    // All ten menu groups register on the same view; each group builds its own CommandState copy.
    RegisterFileAndEditCommands();
    RegisterSettingCommands();
    RegisterElementCommands();
    RegisterActionCommands();
    RegisterSetCommands();
    RegisterComputationCommands();
    RegisterTransformCommands();
    RegisterResultCommands();
    RegisterDisplayToggles();
    RegisterSelectionAndHelpCommands();
}

void CKorbelView::RegisterFileAndEditCommands() {
    // Copied into each update lambda; it only holds a reference to this view.
    const CommandState s{*this};
    // File.
    OnCommand(ui::cmd::FileSaveAs, [this] { OnFileSaveAs(); });
    OnCommand(ID_FILE_SAVE_BITMAP, [this] { ExportBitmap(); });

    // Edit.
    OnCommand(ID_EDIT_REFINE_MESH, [this] { OnRefineMeshCommand(); });
    // Refining needs elements, a document, and no open set dialog holding mesh numbers.
    OnUpdateUI(ID_EDIT_REFINE_MESH, [s](CmdUI& ui) { ui.Enable(s.meshEditable()); });
    // Menu command and the element kind it converts to; the kind's code number is passed on as the
    // node count, the same value the element table reports per element.
    const std::pair<int, ElementKind> changes[] = {{ID_EDIT_TO_LINEAR4, ElementKind::Linear4},
                                                   {ID_EDIT_TO_QUAD8, ElementKind::Quad8},
                                                   {ID_EDIT_TO_LAGRANGE9, ElementKind::Quad9}};
    for (auto [id, target] : changes) {
        OnCommand(id, [this, target] { OnChangeElementType(CodeNumber(target)); });
        OnUpdateUI(id, [this, s, target](CmdUI& ui) {
            // The command for the type the mesh already has is disabled; the model is asked for
            // again at each update.
            ui.Enable(s.meshEditable() && !IsCode(ElementTypeOf(GetModelData()), target));
        });
    }
}

void CKorbelView::RegisterComputationCommands() {
    const CommandState s{*this};
    // Computations.
    OnCommand(ID_RUN_ANALYSIS, [this] { OnRunAnalysis(); });
    // Running needs only a model.
    OnUpdateUI(ID_RUN_ANALYSIS, [s](CmdUI& ui) { ui.Enable(s.model() != nullptr); });
    // An empty extension opens the model file itself.
    OnCommand(ID_VIEW_INPUT_FILE, [this] { OnViewFile(""); });
    OnUpdateUI(ID_VIEW_INPUT_FILE,
               [s](CmdUI& ui) { ui.Enable(s.model() && s.doc() && !s.doc()->GetPathName().empty()); });
    OnCommand(ID_VIEW_OUTPUT_FILE, [this] { OnViewFile(".sou"); });
    OnUpdateUI(ID_VIEW_OUTPUT_FILE, [s](CmdUI& ui) { ui.Enable(s.model() && s.doc() && s.doc()->HasOutputFile()); });
    OnCommand(ID_VIEW_MESSAGE_FILE, [this] { OnViewFile(".sms"); });
    OnUpdateUI(ID_VIEW_MESSAGE_FILE, [s](CmdUI& ui) {
        // The message file is looked for on disk beside the model, by the run's file-name rule, at
        // every menu update.
        ui.Enable(s.model() && s.doc() && ui::FileExists(RunFileName(s.doc()->GetPathName(), ".sms")));
    });
}

void CKorbelView::RegisterTransformCommands() {
    // Transform.
    const std::pair<int, int> modes[] = {{ID_PANNING, 0}, {ID_ROTATE, 1}, {ID_ZOOM, 2}, {ID_ZOOM_WINDOW, 3}};
    // Each navigation mode: 0 pan, 1 rotate, 2 zoom, 3 zoom window.
    for (auto [id, mode] : modes) {
        OnCommand(id, [this, mode] {
            // Picking a navigation mode also ends any selection mode and becomes the saved mode,
            // so a later selection toggle returns to it; only zoom window draws the rubber band.
            mouse.mouseMode = mode;
            mouse.savedMouseMode = mode;
            mouse.selectionMode = SelectionMode::None;
            mouse.rubberBand = mode == 3 ? 1 : 0;
        });
        // While a selection mode is on the mode is -1, so none of the four is checked.
        OnUpdateUI(id, [this, mode](CmdUI& ui) { ui.SetCheck(mouse.mouseMode == mode); });
    }
    OnCommand(ID_RESTART, [this] { OnRestart(); });
    // Rotations in degrees about x, y and z; a preset keeps the pan and zoom, as SetViewPreset
    // changes only the rotations.
    const struct {
        int id;
        float x, y, z;
    } presets[] = {{ID_VIEW_TOP, 0, 0, 0},
                   {ID_VIEW_BOTTOM, 0, 180, 0},
                   {ID_VIEW_FRONT, 0, 90, 0},
                   {ID_VIEW_SIDE, -90, 0, 90},
                   {ID_VIEW_3D, 60, 45, -45}};
    for (const auto& p : presets) OnCommand(p.id, [this, p] { SetViewPreset(p.x, p.y, p.z); });
}

void CKorbelView::RegisterResultCommands() {
    const CommandState s{*this};
    // The rotation dialog, the step, deformed-shape, contour and node-result
    // windows and the font and colour dialog; the result windows need results.
    OnCommand(ID_ROTATION_ANGLES, [this] { OnTransformRotationAngles(); });
    OnCommand(ID_FONT_COLOR, [this] { OnOptionsFontAndColor(); });
    OnCommand(ID_SELECT_STEP, [this] { OnResultsSelectStep(); });
    OnCommand(ID_DEFORMED_MESH, [this] { OnResultsDeformedMesh(); });
    OnCommand(ID_CONTOUR_PLOT, [this] { OnResultsContourPlot(); });
    OnCommand(ID_NODE_RESULTS, [this] { OnResultsNodeResults(); });
    // One rule for the four result commands: enabled only once the document has results, with
    // check marks for the deformed shape and the contour.
    for (int id : {ID_SELECT_STEP, ID_DEFORMED_MESH, ID_CONTOUR_PLOT, ID_NODE_RESULTS})
        OnUpdateUI(id, [this, s, id](CmdUI& ui) {
            ui.Enable(s.doc() && s.doc()->HasResults());
            if (id == ID_DEFORMED_MESH) ui.SetCheck(display.showDeformed != 0);
            // contourColumn holds the result column plus one, so 0 means no contour variable.
            if (id == ID_CONTOUR_PLOT) ui.SetCheck(display.contourColumn != 0);
        });

    // Results.
    OnCommand(ID_XY_PLOT, [this] {
        // Nothing happens without a document.
        if (CKorbelDoc* d = GetDocument()) d->ShowXYPlotDialog(*this);
    });
    OnUpdateUI(ID_XY_PLOT,
               [s](CmdUI& ui) { ui.Enable(s.doc() && s.doc()->HasResults() && s.doc()->Factories().xyPlot); });
}

void CKorbelView::RegisterSelectionAndHelpCommands() {
    const CommandState s{*this};
    // Selection.
    const std::pair<int, SelectionMode> selections[] = {{ID_SELECT_NODE, SelectionMode::Node},
                                                        {ID_SELECT_ELEMENT, SelectionMode::Element},
                                                        {ID_SELECT_EDGE, SelectionMode::Edge}};
    for (auto [id, mode] : selections) {
        OnCommand(id, [this, mode] { OnSelectionMode(mode); });
        OnUpdateUI(id, [this, s, mode](CmdUI& ui) {
            // Enabled only when the open dialog takes this kind of pick; with no dialog the
            // accepted kind is Nothing, which none of the three modes maps to, so all three are
            // off.
            ui.Enable(s.model() && mouse.acceptedPickKind == PickOf(mode));
            ui.SetCheck(mouse.selectionMode == mode);
        });
    }

    // Help: a file that is not installed is named in a box.
    auto help = [this](Failure (CKorbelDoc::*show)()) {
        if (CKorbelDoc* d = GetDocument())
            if (const Failure failed = (d->*show)())
                ui::MessageBox(failed.Why(), ui::Buttons::Ok, ui::Icon::Exclamation);
    };
    OnCommand(ui::cmd::HelpFinder, [help] { help(&CKorbelDoc::ShowHelpTopics); });
    OnCommand(ID_USERS_MANUAL, [help] { help(&CKorbelDoc::ShowUsersManual); });
    OnCommand(ID_TECHNICAL_MANUAL, [help] { help(&CKorbelDoc::ShowTechnicalManual); });
}

void CKorbelView::RegisterDisplayToggles() {
    const CommandState s{*this};
    OnCommand(ID_MARK_NODES, [this] { OnMarkNodes(); });
    // Node labels keep points in bit 1 and numbers in bit 2, so value 3 shows both and checks both
    // commands.
    OnUpdateUI(ID_MARK_NODES, [this, s](CmdUI& ui) {
        ui.Enable(s.model() != nullptr);
        ui.SetCheck(display.nodeLabels == 1 || display.nodeLabels == 3);
    });
    OnCommand(ID_NODE_NUMBERS, [this] { OnNodeNumbers(); });
    OnUpdateUI(ID_NODE_NUMBERS, [this, s](CmdUI& ui) {
        ui.Enable(s.model() != nullptr);
        ui.SetCheck(display.nodeLabels == 2 || display.nodeLabels == 3);
    });
    OnCommand(ID_ELEMENT_NUMBERS, [this] { OnElementNumbers(); });
    OnUpdateUI(ID_ELEMENT_NUMBERS, [this, s](CmdUI& ui) {
        ui.Enable(s.model() != nullptr);
        ui.SetCheck(display.elementNumbers != 0);
    });

    using Rows = int (*)(const ModelData&);
    const struct {
        int id;
        int ViewDisplayState::*field;  // a plain flag, or null for a display flag
        int flag;
        Rows enabled;  // null: enabled with a model; the global axes always
    } toggles[] = {
        {ID_BOUNDARY_ONLY, &ViewDisplayState::boundaryOnly, 0, nullptr},
        {ID_LOCAL_AXES, &ViewDisplayState::localAxes, 0, nullptr},
        {ID_GLOBAL_AXES, &ViewDisplayState::globalAxes, 0, nullptr},
        {ID_SOLID_FACE, &ViewDisplayState::solidFace, 0, nullptr},
        {ID_SHOW_THICKNESS, &ViewDisplayState::showThickness, 0, nullptr},
        {ID_SHOW_NODAL_CONSTRAINT, nullptr, kShowConstraints,
         [](const ModelData& m) { return RowsOf(m.GetNodalActionTable(NodalKind::Constraint)); }},
        {ID_SHOW_NODAL_LOADS, nullptr, kShowNodalLoads,
         [](const ModelData& m) { return RowsOf(m.GetNodalActionTable(NodalKind::Load)); }},
        {ID_SHOW_NODAL_STIFFNESS, nullptr, kShowNodalStiffness,
         [](const ModelData& m) { return RowsOf(m.GetNodalActionTable(NodalKind::Stiffness)); }},
        {ID_SHOW_NODAL_NONLINEAR, nullptr, kShowNonlinearNodalStiffness,
         [](const ModelData& m) { return m.FirstNonlinearAction() ? 1 : 0; }},
        {ID_SHOW_CONCENTRATED_LOADS, nullptr, kShowConcentratedLoads,
         [](const ModelData& m) { return RowsOf(m.GetConcentratedActionTable(PointKind::Load)); }},
        {ID_SHOW_EQUIVALENT_LOADS, nullptr, kShowEquivalentLoads,
         [](const ModelData& m) { return m.ring1Points > 0 && m.GetRing1Radius() != 0.0 ? 1 : 0; }},
        {ID_SHOW_CONCENTRATED_STIFFNESS, nullptr, kShowConcentratedStiffness,
         [](const ModelData& m) { return RowsOf(m.GetConcentratedActionTable(PointKind::Stiffness)); }},
        {ID_SHOW_TOTAL_STIFFNESS, nullptr, kShowTotalConcentratedStiffness,
         [](const ModelData& m) { return RowsOf(m.GetTotalConcentratedTable()); }},
        {ID_SHOW_DISTRIBUTED_LOADS, nullptr, kShowDistributedLoads,
         [](const ModelData& m) { return RowsOf(m.GetNodalActionTable(NodalKind::DistributedLoad)); }},
        {ID_SHOW_DISTRIBUTED_STIFFNESS, nullptr, kShowDistributedStiffness,
         [](const ModelData& m) { return RowsOf(m.GetNodalActionTable(NodalKind::DistributedStiffness)); }},
        {ID_SHOW_EDGE_LOADS, nullptr, kShowEdgeLoads,
         [](const ModelData& m) { return RowsOf(m.GetEdgeActionTable(EdgeKind::Load)); }},
        {ID_SHOW_EDGE_STIFFNESS, nullptr, kShowEdgeStiffness,
         [](const ModelData& m) { return RowsOf(m.GetEdgeActionTable(EdgeKind::Stiffness)); }},
    };
    for (const auto& t : toggles) {
        // Returns a reference to the live field at each call; the table entry is copied in because
        // the toggles array ends with this function.
        auto flag = [this, t]() -> int& { return t.field ? display.*t.field : display.displayFlags[t.flag]; };
        OnCommand(t.id, [this, flag] { ToggleDisplayFlag(flag()); });
        // The global axes can be switched even with no model.
        const bool always = t.id == ID_GLOBAL_AXES;
        OnUpdateUI(t.id, [this, flag, always, enabled = t.enabled](CmdUI& ui) {
            const ModelData* m = GetModelData();
            // A row count above zero enables the command; a null count function needs only a
            // model.
            ui.Enable(always || (m && (!enabled || enabled(*m) > 0)));
            ui.SetCheck(flag() != 0);
        });
    }
}

// Input Data: title, materials, nodes, time stepping, soil and springs.
void CKorbelView::RegisterSettingCommands() {
    const CommandState s{*this};

    OnCommand(ID_INPUT_TITLE, [this] {
        if (CKorbelDoc* d = GetDocument()) d->ShowTitleDialog(*this);
    });
    // The title dialog depends only on the document's factory, not on a model.
    OnUpdateUI(ID_INPUT_TITLE, [s](CmdUI& ui) { ui.Enable(s.factories().title != nullptr); });
    OnCommand(ID_INPUT_MATERIAL, [this] { OnMaterialProperties(); });
    OnUpdateUI(ID_INPUT_MATERIAL, [s](CmdUI& ui) { ui.Enable(s.factories().materialData != nullptr); });
    // New Material gets no update rule here.
    OnCommand(ID_NEW_MATERIAL, [this] { OnNewMaterial(); });
    OnCommand(ID_INPUT_NODES, [this] { OnNodeCoordinates(); });
    OnUpdateUI(ID_INPUT_NODES, [s](CmdUI& ui) { ui.Enable(s.factories().nodeData != nullptr); });
    OnCommand(ID_INPUT_TIME_STEPPING, [this] { OnTimeStepping(); });
    OnUpdateUI(ID_INPUT_TIME_STEPPING, [s](CmdUI& ui) { ui.Enable(s.model() != nullptr); });
    OnCommand(ID_INPUT_SOIL, [this] { OnSoilStiffness(); });
    OnUpdateUI(ID_INPUT_SOIL, [s](CmdUI& ui) {
        ui.Enable(s.model() != nullptr);
        // Checked when the soil model is Mindlin or Vlasov; Winkler, also the value with no model,
        // leaves it unchecked.
        ui.SetCheck(s.soil() == SoilKind::Mindlin || s.soil() == SoilKind::Vlasov);
    });
    OnCommand(ID_INPUT_NONLINEAR_SPRING, [this] { OnNonlinearSpring(); });
    OnUpdateUI(ID_INPUT_NONLINEAR_SPRING, [this, s](CmdUI& ui) {
        // Disabled while a nodal-action dialog is open, and checked while the model has a
        // nonlinear action.
        ui.Enable(s.nodes() > 0 && !actions.nodalOpen && s.factories().nonlinearSpring);
        ui.SetCheck(s.model() && s.model()->FirstNonlinearAction());
    });
}

void CKorbelView::RegisterElementCommands() {
    const CommandState s{*this};
    // Element type and integration.
    const std::pair<int, ElementKind> types[] = {{ID_ELEMENT_LINEAR4, ElementKind::Linear4},
                                                 {ID_ELEMENT_QUAD8, ElementKind::Quad8},
                                                 {ID_ELEMENT_LAGRANGE9, ElementKind::Quad9}};
    for (auto [id, kind] : types) {
        // The kind's code number is the node count OnElementType expects.
        OnCommand(id, [this, kind] { OnElementType(CodeNumber(kind)); });
        OnUpdateUI(id, [s, kind](CmdUI& ui) {
            const int type = ElementTypeOf(s.model());
            // The type can be picked freely until the mesh has elements; after that only the
            // current type stays enabled. Example: an 8-node table with 12 elements leaves 4 and 9
            // disabled and 8 enabled and checked.
            ui.Enable(s.model() && !(type != 0 && !IsCode(type, kind) && s.elements() > 0));
            ui.SetCheck(IsCode(type, kind));
        });
    }
    OnCommand(ID_INPUT_CONNECTIVITY, [this] { OnElementConnectivity(); });
    OnUpdateUI(ID_INPUT_CONNECTIVITY, [s](CmdUI& ui) {
        const ModelData* m = s.model();
        const int type = ElementTypeOf(m);
        const bool materials = m && m->GetMaterialTable() && m->GetMaterialTable()->GetCount() > 0;
        // Connectivity needs materials, a chosen type and at least as many nodes as one element
        // has, e.g. 8 nodes for the 8-node type.
        ui.Enable(materials && type > 0 && s.nodes() >= type && s.factories().elementConnectivity);
    });
    const struct { int id, points; } rules[] = {{ID_INTEGRATION_1, 1}, {ID_INTEGRATION_2, 2}, {ID_INTEGRATION_3, 3}};
    for (const auto& r : rules) {
        OnCommand(r.id, [this, points = r.points] { OnIntegration(points); });
        OnUpdateUI(r.id, [s, points = r.points](CmdUI& ui) {
            const ModelData* m = s.model();
            const int type = ElementTypeOf(m);
            // No element type: all three rules are off and unchecked.
            if (type == 0) {
                ui.Enable(false);
                ui.SetCheck(false);
                return;
            }
            // A nonzero type implies a model and an element table, so neither is null here; the
            // check follows the second integration order.
            ui.SetCheck(m->GetElementTable()->GetIntegrationOrder2() == points);
            const bool linear = IsCode(type, ElementKind::Linear4);
            // 1 x 1 only for 4-node elements; 2 x 2 for 4 and 8 nodes, named normal for 4 and
            // reduced for 8; 3 x 3 for 8 and 9 nodes. The labels are rewritten at every update
            // since they depend on the type.
            if (points == 1) {
                ui.Enable(linear);
                ui.SetText("&1 x 1 (reduced)");
            } else if (points == 2) {
                ui.Enable(linear || IsCode(type, ElementKind::Quad8));
                ui.SetText(linear ? "&2 x 2 (normal)" : "&2 x 2 (reduced)");
            } else {
                ui.Enable(IsCode(type, ElementKind::Quad8) || IsCode(type, ElementKind::Quad9));
                ui.SetText("&3 x 3 (normal)");
            }
        });
    }
}

void CKorbelView::RegisterActionCommands() {
    const CommandState s{*this};
    // Nodal and edge actions.
    const struct {
        int id;
        NodalKind kind;
    } nodal[] = {{ID_NODAL_CONSTRAINTS, NodalKind::Constraint},
                 {ID_NODAL_LOADS, NodalKind::Load},
                 {ID_NODAL_CONSTANT_STIFFNESS, NodalKind::Stiffness},
                 {ID_DISTRIBUTED_LOADS, NodalKind::DistributedLoad},
                 {ID_DISTRIBUTED_STIFFNESS, NodalKind::DistributedStiffness}};
    for (const auto& a : nodal) {
        OnCommand(a.id, [this, kind = a.kind] { OpenNodalActions(kind); });
        OnUpdateUI(a.id, [this, s, kind = a.kind](CmdUI& ui) {
            // Kinds that target nodes need nodes; the others need elements.
            const int items = TargetOf(kind) == SetKind::Node ? s.nodes() : s.elements();
            // Only one nodal-action dialog at a time; distributed stiffness only with Winkler
            // soil.
            ui.Enable(items > 0 && !actions.nodalOpen &&
                      (kind != NodalKind::DistributedStiffness || s.soil() == SoilKind::Winkler) &&
                      s.factories().nodalActions);
            // Checked while the model holds rows of this kind.
            ui.SetCheck(s.model() && RowsOf(s.model()->GetNodalActionTable(kind)) > 0);
        });
    }
    OnCommand(ID_NODAL_NONLINEAR_SPRING, [this] { OnNodalNonlinearSpring(); });
    OnUpdateUI(ID_NODAL_NONLINEAR_SPRING, [this, s](CmdUI& ui) {
        // Shares the nodal-open mark, so it is off while any nodal-action dialog is open.
        ui.Enable(s.nodes() > 0 && !actions.nodalOpen && s.factories().nodalNonlinear);
    });
    const struct {
        int id;
        EdgeKind kind;
    } edges[] = {{ID_EDGE_LOADS, EdgeKind::Load}, {ID_EDGE_STIFFNESS, EdgeKind::Stiffness}};
    for (const auto& a : edges) {
        OnCommand(a.id, [this, kind = a.kind] { OpenEdgeActions(kind); });
        OnUpdateUI(a.id, [this, s, kind = a.kind](CmdUI& ui) {
            // Edge actions need elements, no open edge dialog, and for stiffness Winkler soil.
            ui.Enable(s.elements() > 0 && !actions.edgeOpen &&
                      (kind != EdgeKind::Stiffness || s.soil() == SoilKind::Winkler) && s.factories().edgeActions);
            ui.SetCheck(s.model() && RowsOf(s.model()->GetEdgeActionTable(kind)) > 0);
        });
    }

    // Concentrated and equivalent loads.
    const struct {
        int id;
        PointKind kind;
    } concentrated[] = {{ID_CONCENTRATED_LOADS, PointKind::Load}, {ID_CONCENTRATED_STIFFNESS, PointKind::Stiffness}};
    for (const auto& c : concentrated) {
        OnCommand(c.id, [this, kind = c.kind] { OnConcentratedActions(kind); });
        OnUpdateUI(c.id, [s, kind = c.kind](CmdUI& ui) {
            // Concentrated stiffness, like the other stiffness commands, needs Winkler soil.
            ui.Enable(s.nodes() > 0 && (kind != PointKind::Stiffness || s.soil() == SoilKind::Winkler) &&
                      s.factories().concentratedActions);
            ui.SetCheck(s.model() && RowsOf(s.model()->GetConcentratedActionTable(kind)) > 0);
        });
    }
    OnCommand(ID_EQUIVALENT_LOADS, [this] { OnEquivalentLoads(); });
    OnUpdateUI(ID_EQUIVALENT_LOADS, [s](CmdUI& ui) {
        ui.Enable(s.nodes() > 0 && s.factories().equivalentLoads);
        // Checked when the first ring has points and a positive radius.
        ui.SetCheck(s.model() && s.model()->ring1Points > 0 && s.model()->GetRing1Radius() > 0.0);
    });
}

void CKorbelView::RegisterSetCommands() {
    const CommandState s{*this};
    // Sets, section cut and node path.
    const struct {
        int id;
        SetKind kind;
    } sets[] = {{ID_NODE_SETS, SetKind::Node}, {ID_ELEMENT_SETS, SetKind::Element}, {ID_EDGE_SETS, SetKind::Edge}};
    for (const auto& set : sets) {
        OnCommand(set.id, [this, kind = set.kind] { OnSetsCommand(kind); });
        OnUpdateUI(set.id, [this, s, kind = set.kind](CmdUI& ui) {
            const CKorbelDoc* d = GetDocument();
            // Node sets need nodes; element and edge sets need elements. Only one set dialog at a
            // time.
            const int items = kind == SetKind::Node ? s.nodes() : s.elements();
            ui.Enable(items > 0 && d && !d->SetsDialogOpen() && s.factories().sets);
            ui.SetCheck(s.model() && RowsOf(s.model()->GetSetTable(kind)) > 0);
        });
    }
    OnCommand(ID_SECTION_CUT, [this] {
        if (CKorbelDoc* d = GetDocument()) d->ShowSectionCutDialog(*this);
    });
    // Section cut and node path need nodes spread over more than one y.
    OnUpdateUI(ID_SECTION_CUT, [s](CmdUI& ui) { ui.Enable(s.spread() && s.factories().sectionCut); });
    OnCommand(ID_NODE_PATH, [this] {
        if (CKorbelDoc* d = GetDocument()) d->ShowNodePathDialog(*this);
    });
    OnUpdateUI(ID_NODE_PATH, [s](CmdUI& ui) { ui.Enable(s.spread() && s.factories().nodePath); });
}

// ---------------------------------------------------------------------------
// File

void CKorbelView::OnFileSaveAs() {
    CKorbelDoc* doc = GetDocument();
    // A cancelled or failed save changes nothing in the view.
    if (!doc || !doc->DoSave("")) return;
    // The saved copy carries no results, so the model, the document's results flag and the result
    // display all drop them.
    if (ModelData* model = doc->GetModelData()) model->ResetResultsState();
    doc->ResultsFlagChanged(false);
    DropResultDisplay();
    // OnRestart clears the rebuild request, so the request that follows must come after it.
    OnRestart();
    // The compiled picture still holds the old results.
    display.rebuildScene = 1;
}

void CKorbelView::DropResultDisplay() {
    CloseAllResultWindows();
    HideRefineDialog();
    ClearPickedItems();
    // Step 1 and no contour variable: group, index and column are cleared together; the
    // undeformed-mesh switch is left as it was.
    display.step = 1;
    contourGroup_ = 0;
    contourIndex_ = 0;
    display.contourColumn = 0;
    display.showDeformed = 0;
}

void CKorbelView::OnViewFile(const std::string& extension) {
    CKorbelDoc* doc = GetDocument();
    if (!doc) return;
    const std::string path = doc->GetPathName();
    // Empty extension: the model file; otherwise the run file of that extension beside it.
    const std::string file = extension.empty() ? path : RunFileName(path, extension);
    // When the editor cannot open it the reason is shown and the file is then handed to
    // ShowInProgram.
    if (const Failure failed = doc->OpenInTextEditor(file)) {
        ui::MessageBox(failed.Why(), ui::Buttons::Ok, ui::Icon::Exclamation);
        CKorbelDoc::ShowInProgram(file);
    }
}

// ---------------------------------------------------------------------------
// Transform and display options

void CKorbelView::OnRestart() {
    display.rotationX = display.rotationY = display.rotationZ = 0.0f;
    display.panX = display.panY = display.panZ = 0.0f;
    display.userZoom = 1.0f;
    // Only the transform changes, so the compiled list is replayed rather than rebuilt.
    display.rebuildScene = 0;
    Invalidate(false);
}

void CKorbelView::SetViewPreset(float x, float y, float z) {
    display.rotationX = x;
    display.rotationY = y;
    display.rotationZ = z;
    // As in OnRestart, rotations alone need no rebuild.
    display.rebuildScene = 0;
    Invalidate(false);
}

void CKorbelView::ToggleDisplayFlag(int& flag) {
    // Any nonzero value becomes 0, so a flag holding 2 is switched off, not on.
    flag = flag ? 0 : 1;
    Invalidate(false);
}

void CKorbelView::OnMarkNodes() {
    // Flips the points bit: 0 to 1, 1 to 0, 2 to 3, 3 to 2; the mask keeps the index in 0..3.
    static const int next[] = {1, 0, 3, 2};
    display.nodeLabels = next[display.nodeLabels & 3];
    Invalidate(false);
}

void CKorbelView::OnNodeNumbers() {
    // Flips the numbers bit: 0 to 2, 1 to 3, 2 to 0, 3 to 1.
    static const int next[] = {2, 3, 0, 1};
    display.nodeLabels = next[display.nodeLabels & 3];
    Invalidate(false);
}

void CKorbelView::OnElementNumbers() {
    // Only the plain switch: any other value stays.
    if (display.elementNumbers == 0 || display.elementNumbers == 1) ToggleDisplayFlag(display.elementNumbers);
}

void CKorbelView::OnSelectionMode(SelectionMode mode) {
    // The same mode again turns selection off and restores the mode saved when it was turned on.
    if (mouse.selectionMode == mode) {
        mouse.selectionMode = SelectionMode::None;
        mouse.mouseMode = mouse.savedMouseMode;
    } else {
        mouse.selectionMode = mode;
        // The navigation mode is saved and set to -1, so drags pick instead of moving the picture.
        mouse.savedMouseMode = mouse.mouseMode;
        mouse.mouseMode = -1;
        // Element picking needs solid faces, and node picking adds node points: 0 becomes 1 and 2
        // becomes 3.
        if (mode == SelectionMode::Element && display.solidFace == 0) display.solidFace = 1;
        if (mode == SelectionMode::Node && (display.nodeLabels == 0 || display.nodeLabels == 2)) ++display.nodeLabels;
    }
    // Either way the highlight of the current set kind restarts from the text "0".
    SetPickState(CurrentSetKind(), "0");
    Invalidate(false);
}

// ---------------------------------------------------------------------------
// Element type and integration

void CKorbelView::OnElementType(int nodes) {
    ModelData* model = GetModelData();
    ElementTable* table = model ? model->GetElementTable() : nullptr;
    if (!table) return;
    const int type = table->GetNodesPerElement();
    // A type already set can't be replaced once elements exist; choosing the current type does
    // nothing.
    if (type == nodes || (type != 0 && table->GetCount() > 0)) return;
    table->SetNodesPerElement(nodes);
    // The integration orders are fitted to the new type. Example: orders 3 and 3 become 2 and 2
    // for 4 nodes; orders 1 and 1 become 3 and 3 for 9 nodes; for 8 nodes only a first order of 1
    // is raised to 2.
    int first = table->GetIntegrationOrder1(), second = table->GetIntegrationOrder2();
    if (IsCode(nodes, ElementKind::Linear4)) {
        if (first == 3) first = 2;
        if (second == 3) second = 2;
    } else if (IsCode(nodes, ElementKind::Quad8)) {
        if (first == 1) first = 2;
    } else {
        if (first < 2) first = 3;
        if (second < 2) second = 3;
    }
    table->SetIntegrationOrder1(first);
    table->SetIntegrationOrder2(second);
    // The choice is part of the model: closing must not drop it unasked.
    model->NoteChange();
    if (CKorbelDoc* doc = GetDocument()) doc->SetModifiedFlag(true);
}

void CKorbelView::OnIntegration(int points) {
    ModelData* model = GetModelData();
    ElementTable* table = model ? model->GetElementTable() : nullptr;
    // Choosing the current rule changes nothing and leaves the document unmodified.
    if (!table || table->GetIntegrationOrder2() == points) return;
    // The first order is 3 only for 3 x 3 and 2 otherwise: 1 x 1 stores 2 and 1.
    table->SetIntegrationOrder1(points == 3 ? 3 : 2);
    table->SetIntegrationOrder2(points);
    model->NoteChange();
    if (CKorbelDoc* doc = GetDocument()) doc->SetModifiedFlag(true);
}

void CKorbelView::OnChangeElementType(int nodes) {
    ModelData* model = GetModelData();
    if (!model) return;
    const std::string question = std::string("Current Element Type will be change to ") + ElementTypeName(nodes) +
                                 ". Please check check model for consistency afterwards. Are you sure to change "
                                 "the element type?";
    // Any answer but Yes leaves the model untouched.
    if (ui::MessageBox(question, ui::Buttons::YesNo, ui::Icon::Question) != ui::IDYES) return;
    const TemplateKind kind = model->GetTemplateKind();
    // A free mesh is converted in place; on failure the reason is shown and labels, picks and
    // scene stay as they were.
    if (kind == TemplateKind::NoTemplate) {
        if (const Failure fault = ConvertElementOrder(*model, nodes)) {
            ui::MessageBox(fault.Why(), ui::Buttons::Ok, ui::Icon::Exclamation);
            return;
        }
        // Scene rebuild, picks cleared, then results dropped as for any mesh change.
        RebuildScene();
        ClearPickedItems();
        AfterMeshChange();
    } else if (kind == TemplateKind::Octagon || kind == TemplateKind::Circular) {
        RemeshAfterElementChange(kind,
                                 IsCode(nodes, ElementKind::Linear4) ? TemplateElement::Linear4
                                 : IsCode(nodes, ElementKind::Quad8) ? TemplateElement::Quad8
                                                                     : TemplateElement::Quad9,
                                 model->templateIntegration, model->typicalElementSize);
    }
    // After a confirmed change that did not fail, node points are shown alone, whatever labels
    // were on.
    display.nodeLabels = 1;
    Invalidate(false);
}

// ---------------------------------------------------------------------------
// Input dialogs

void CKorbelView::OnMaterialProperties() {
    if (CKorbelDoc* doc = GetDocument()) doc->ShowMaterialDataDialog(*this);
    // Repaints even without a document.
    Invalidate(false);
}

void CKorbelView::OnNewMaterial() {
    CKorbelDoc* doc = GetDocument();
    // Repaints only when the dialog runner returns true.
    if (doc && inputdialogs::RunNewMaterialDialog(*doc)) Invalidate(false);
}

void CKorbelView::OnNodeCoordinates() {
    CKorbelDoc* doc = GetDocument();
    if (!doc) return;
    const int labels = display.nodeLabels;
    // With no labels shown, node points are turned on for the dialog and the scene rebuilt so they
    // appear.
    if (labels == 0) {
        display.nodeLabels = 1;
        RebuildScene();
        Invalidate(false);
    }
    doc->ShowNodeDataDialog(*this);
    // Once the call returns, picks are cleared and the earlier labels put back, rebuilding only if
    // they had been changed.
    ClearPickedItems();
    display.nodeLabels = labels;
    if (labels == 0) {
        RebuildScene();
        Invalidate(false);
    }
}

void CKorbelView::OnElementConnectivity() {
    if (CKorbelDoc* doc = GetDocument()) doc->ShowElementConnectivityDialog(*this);
    // Picks left by the dialog are cleared after it.
    ClearPickedItems();
}

void CKorbelView::OnTimeStepping() {
    if (CKorbelDoc* doc = GetDocument()) inputdialogs::RunTimeSteppingDialog(*doc, *this);
}

void CKorbelView::OnSoilStiffness() {
    if (CKorbelDoc* doc = GetDocument()) inputdialogs::RunSoilStiffnessDialog(*doc);
}

void CKorbelView::OnNonlinearSpring() {
    // Repaints before the dialog opens.
    Invalidate(false);
    if (CKorbelDoc* doc = GetDocument()) doc->ShowNonlinearSpringDialog(*this);
}

void CKorbelView::OnNodalNonlinearSpring() {
    CKorbelDoc* doc = GetDocument();
    if (!doc) return;
    int& flag = display.displayFlags[kShowNonlinearNodalStiffness];
    // Saved in the nodal slot shared with the nodal-action dialogs; OnNodalNonlinearDialogClosed
    // puts it back.
    actions.nodalSaved = flag;
    flag = 1;
    Invalidate(false);
    doc->ShowNodalNonlinearDialog(*this);
}

void CKorbelView::OnConcentratedActions(PointKind kind) {
    CKorbelDoc* doc = GetDocument();
    if (!doc) return;
    int& flag =
        display.displayFlags[kind == PointKind::Stiffness ? kShowConcentratedStiffness : kShowConcentratedLoads];
    // Kept on the stack and restored as soon as the dialog call returns, with a repaint before and
    // after.
    const int saved = flag;
    flag = 1;
    Invalidate(false);
    doc->ShowConcentratedActionsDialog(*this, kind);
    flag = saved;
    Invalidate(false);
}

void CKorbelView::OnEquivalentLoads() {
    CKorbelDoc* doc = GetDocument();
    if (!doc) return;
    int& flag = display.displayFlags[kShowEquivalentLoads];
    const int saved = flag;
    // Forced on with no repaint before the dialog; the saved value returns afterwards.
    flag = 1;
    doc->ShowEquivalentLoadsDialog(*this);
    flag = saved;
    Invalidate(false);
}

void CKorbelView::OnSetsCommand(SetKind kind) {
    CKorbelDoc* doc = GetDocument();
    if (!doc) return;
    // Node and element sets switch on window picking that lists every item, with the rubber band
    // drawn; edge sets leave both as they are. Neither is switched off here.
    if (kind != SetKind::Edge) {
        mouse.multiPick = 1;
        mouse.rubberBand = 1;
    }
    doc->ShowSetsDialog(kind, *this);
    Invalidate(false);
}

// The display flag of the kind is forced on while the dialog is open; a
// dialog that could not be made gives everything back.
void CKorbelView::OpenActionDialog(int& flag, int& open, int& saved, const std::function<void()>& show, int slot) {
    // Both callers have checked that the document is not null.
    CKorbelDoc* doc = GetDocument();
    saved = flag;
    flag = 1;
    Invalidate(false);
    // Marked open before the dialog is shown, so the update rules already disable the command
    // while it is up.
    open = 1;
    show();
    // When the document's slot holds no dialog afterwards, the flag and the open mark are given
    // back.
    if (!doc->SlotDialog(static_cast<CKorbelDoc::Slot>(slot))) {
        flag = saved;
        open = 0;
    }
}

void CKorbelView::OpenNodalActions(NodalKind kind) {
    CKorbelDoc* doc = GetDocument();
    if (!doc) return;
    actions.nodalKind = kind;
    // The lambda captures by reference and runs inside OpenActionDialog, while doc and kind are
    // still alive.
    OpenActionDialog(
        display.displayFlags[NodalFlag(kind)], actions.nodalOpen, actions.nodalSaved,
        [&] { doc->ShowNodalActionsDialog(*this, kind); }, CKorbelDoc::NodalActionsSlot);
}

void CKorbelView::OpenEdgeActions(EdgeKind kind) {
    CKorbelDoc* doc = GetDocument();
    if (!doc) return;
    actions.edgeKind = kind;
    OpenActionDialog(
        display.displayFlags[EdgeFlag(kind)], actions.edgeOpen, actions.edgeSaved,
        [&] { doc->ShowEdgeActionsDialog(*this, kind); }, CKorbelDoc::EdgeActionsSlot);
}

// ---------------------------------------------------------------------------
// Closing steps of the dialogs

void CKorbelView::OnNodalActionsClosed() {
    // The kind recorded at opening picks the flag to restore, so the flag forced on is the one
    // given back.
    display.displayFlags[NodalFlag(actions.nodalKind)] = actions.nodalSaved;
    actions.nodalOpen = 0;
    display.rebuildScene = 1;
    // Node labels end switched off whatever they were before the dialog.
    display.nodeLabels = 0;
    Invalidate(false);
}

void CKorbelView::OnNodalNonlinearDialogClosed() {
    display.displayFlags[kShowNonlinearNodalStiffness] = actions.nodalSaved;
    // The model resolves its nonlinear actions after the dialog, before the rebuild.
    if (ModelData* model = GetModelData()) model->ResolveNonlinearActions();
    actions.nodalOpen = 0;
    display.rebuildScene = 1;
    display.nodeLabels = 0;
    Invalidate(false);
}

void CKorbelView::OnEdgeActionsClosed() {
    display.displayFlags[EdgeFlag(actions.edgeKind)] = actions.edgeSaved;
    actions.edgeOpen = 0;
    display.rebuildScene = 1;
    Invalidate(false);
}

// Both result windows end through the same step.
void CKorbelView::OnNodeResultsDialogClosed() { EndResultPicking(); }

void CKorbelView::OnResultValuesDialogClosed() { EndResultPicking(); }

// Picking goes on while the other result window is still open; after the
// last one the node labels and the mouse mode are given back.
void CKorbelView::EndResultPicking() {
    // True while either result window is still shown. Example: with both open, closing one keeps
    // node picking and the labels; closing the second restores the saved labels and leaves a node
    // selection mode.
    const bool picking = ResultWindowShown();
    if (!picking && mouse.nodeResultsPick) {
        display.nodeLabels = actions.savedNodeLabels;
        if (mouse.selectionMode == SelectionMode::Node) {
            mouse.selectionMode = SelectionMode::None;
            mouse.mouseMode = mouse.savedMouseMode;
        }
    }
    // The accepted pick kind and the picking mark follow whether a window remains.
    mouse.acceptedPickKind = picking ? PickKind::Node : PickKind::Nothing;
    mouse.nodeResultsPick = picking ? 1 : 0;
    SetPickState(PickKind::Node, "0");
    Invalidate(false);
}

void CKorbelView::ShowSetSelection() {
    // The view is repainted before the document shows the set selection.
    Invalidate(false);
    if (CKorbelDoc* doc = GetDocument()) doc->ShowSetSelection(*this);
}

void CKorbelView::ShowCutLines(const std::shared_ptr<const CutLineTable>& working) {
    // A null table turns the cut-line flag off. The view keeps only a weak reference, so the lines
    // are drawn while the dialog owns them; no repaint is asked for here.
    display.displayFlags[kShowCutLines] = working ? 1 : 0;
    display.workingCutLines = working;
    display.rebuildScene = 1;
}

void CKorbelView::StoreCutLines(const CutLineTable& working) {
    // The working lines are stored in the model when there is one, and the picture is repainted
    // either way.
    if (ModelData* model = GetModelData()) model->StoreCutLines(working);
    Invalidate(false);
}
