#include "app/KorbelDoc.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>
#include <system_error>

#include <sys/stat.h>

#include "app/KorbelApp.h"
#include "app/KorbelCommands.h"
#include "app/SplashWindow.h"
#include "app/TextFileWindow.h"
#include "app/run/RunLock.h"
#include "meshtools/ui/NewProject.h"
#include "model/MaterialTable.h"
#include "model/ModelFile.h"
#include "model/ModelData.h"
#include "platform/ui/App.h"
#include "platform/ui/Services.h"
#include "uibase/TDialog.h"
#include "viz/ui/DlgEquivLoad.h"

namespace {

// What to tell the user when the text editor cannot be started: the editor's
// command and where it is set.
std::string EditorCommandText() {
    std::string editor;
    for (const std::string& word : ui::TextEditorCommand()) {
        if (!editor.empty()) editor += ' ';
        editor += word.find_first_of(" \t") == std::string::npos ? word : '"' + word + '"';
    }
    return editor;
}

std::string WhereToChooseTheEditor() {
    std::string settings = "~/.config/Brennix/settings";
    if (ui::App* app = ui::App::Get(); app && !app->GetSettings().Path().empty()) settings = app->GetSettings().Path();
    return "To choose the editor, put a line with Tools, TextEditor and its command"
           "\n(for example gedit), separated by tabs, in\n" +
           settings;
}

std::string EditorFailureMessage(const std::string& path) {
    return "The text editor \"" + EditorCommandText() + "\" could not be started to show\n" + path + "\n\n" +
           WhereToChooseTheEditor();
}

// The editor started but ended without showing the file (the desktop's
// opener found no program for it, say).
std::string EditorEndedMessage(const std::string& editor, const std::string& path, const std::string& why) {
    return "The text editor \"" + editor + "\" did not show\n" + path + "\n(" + why +
           ").\nThe file is shown in the program instead.\n\n" + WhereToChooseTheEditor();
}

const char* const kShownHere = "The text editor could not show this file; it is shown here.";

// The note of a file shown here at once, the editor having failed before.
std::string EditorFailedBeforeNote(const std::string& editor) {
    return "The text editor \"" + editor + "\" failed earlier in this session: the file is shown here.\n" +
           WhereToChooseTheEditor();
}

// The desktop's opener could not show a file of the program's folder.
void ReportOpenerFailure(const std::string& path, const std::string& why) {
    ui::MessageBox("The desktop could not open\n" + path + "\n(" + why + ").", ui::Buttons::Ok, ui::Icon::Exclamation);
}

// Help files are not installed everywhere: a missing one fails, named. The
// desktop's opener tells later, from the main loop, when it cannot show one.
Failure OpenHelpFile(const std::string& name) {
    const std::string path = ui::ProgramFolder() + name;
    if (!ui::FileExists(path)) return Failure::Because(path + "\nis not installed with the program.");
    ui::ShellOpen(path, [path](const std::string& why) { ReportOpenerFailure(path, why); });
    return Failure();
}

// The early layouts: the model file's first line before the current version.
bool IsEarlyLayout(const std::string& version) { return version == "V3.1" || version == "V3.0" || version.empty(); }

}  // namespace

const char* const CKorbelDoc::kCurrentVersion = "V4.1";

DocDialogFactories& InputDialogFactories() {
    static DocDialogFactories factories = [] {
        DocDialogFactories f;
        return f;
    }();
    return factories;
}

CKorbelDoc::CKorbelDoc() : factories_(InputDialogFactories()) {
    for (int id : korbel::kResultCommands) OnUpdateUI(id, [this](ui::CmdUI& ui) { ui.Enable(resultsFlag_ != 0); });
    OnUpdateUI(ui::cmd::FileSave, [this](ui::CmdUI& ui) { ui.Enable(model_ && HasUnsavedChanges()); });
    OnUpdateUI(ui::cmd::FileSaveAs, [this](ui::CmdUI& ui) { ui.Enable(model_ != nullptr); });
}

CKorbelDoc::~CKorbelDoc() { DeleteAllDialogs(); }

// ---- Life cycle ----

// A model made afresh has no results.
void CKorbelDoc::NewModel() {
    model_ = std::make_unique<ModelData>();
    resultsFlag_ = 0;
}

bool CKorbelDoc::OnNewDocument() {
    if (!ui::Document::OnNewDocument()) return false;
    NewModel();
    model_->Reset();
    MarkModelUnchanged();
    SetModifiedFlag(false);
    return true;
}

bool CKorbelDoc::OnOpenDocument(const std::string& path) {
    Failure failed;
    // Only a regular, readable file is opened: a folder, pipe or device is
    // never read (a pipe would block the program).
    if (const std::string why = WhyNotReadableFile(path); !why.empty()) {
        failed = Failure::Because("Can not open \"" + path + "\": " + why);
    } else {
        try {
            failed = OpenModelFile(path);
        } catch (const std::bad_alloc&) {
            NewModel();
            failed = Failure::Because("The model file " + NeedsMoreMemoryText(path) + ".", ui::Icon::Stop);
        } catch (const std::exception& e) {
            NewModel();
            failed = Failure::Because("Error reading file \"" + path + "\": " + e.what());
        }
    }
    // Told for the caller to show, once; a failure without words (the
    // conversion of an early version declined) is not.
    if (failed && !failed.Why().empty()) Tell(failed);
    return !failed;
}

Failure CKorbelDoc::OpenModelFile(const std::string& path) {
    if (!ui::Document::OnOpenDocument(path)) return Failure::Because(std::string());
    // Taken before the reading: a write during it shows as a change later.
    const FileState state = StateOf(path);
    const std::string sds = RunFileName(path, ".sds");
    const std::string cut = RunFileName(path, ".cut");
    NewModel();
    solidFace_ = 1;
    displayPending_ = 1;
    const FirstWord first = model_->ReadFirstLine(path);
    // A file without a first word is no model of any version: its reason is
    // told, not a conversion offered.
    if (first.failed) return Failure::Because("Error reading file \"" + path + "\"\n" + first.failed.Why());
    fileVersion_ = first.word;

    Failure read;
    if (fileVersion_ != kCurrentVersion) {
        if (ui::MessageBox("You are reading a file in early version. Convert to current version?", ui::Buttons::YesNo,
                           ui::Icon::Question) != ui::IDYES)
            return Failure::Because(std::string());
        read = model_->ReadModelFile(path, IsEarlyLayout(fileVersion_));
        MarkModelUnchanged();
        // The conversion is a change of its own: the model differs from its file.
        model_->SetVersion(kCurrentVersion);
        model_->NoteChange();
        SetModifiedFlag(true);
    } else {
        read = model_->ReadModelFile(path, true);
        model_->ResolveNonlinearActions();
        MarkModelUnchanged();
        SetModifiedFlag(false);
    }
    if (read) return Failure::Because("Error reading file \"" + path + "\"\n" + read.Why());
    solidFace_ = SolidFaceFor(model_->GetElementCount());
    // A lock that no run holds was left by a run whose process ended before
    // the run was over: whatever results it wrote are partial.
    // The model opens all the same; what is wrong with its results is told.
    if (RunLockIsStale(path)) {
        Tell(Failure::Because("The last analysis of \"" + path +
                                  "\" did not finish: its partial results are not loaded.\nRun the analysis again.",
                              ui::Icon::Exclamation));
    } else if (ui::FileExists(sds)) {
        if (const Failure unread = ReadResultsOfFile(sds, cut))
            Tell(Failure::Because(
                "The results of \"" + path + "\" could not be read: " + unread.Why() + ".\nRun the analysis again.",
                ui::Icon::Exclamation));
        if (const Failure earlier = ResultsOfAnEarlierModel(path)) Tell(earlier.ShownWith(ui::Icon::Exclamation));
    }
    fileState_ = state;
    return Failure();
}

// The step results and the section-cut results beside a model: why the
// first that exists could not be read (a missing cut file is no fault: not
// every run writes one). The step results kept from a file that ends early
// stay with the results flag off.
Failure CKorbelDoc::ReadResultsOfFile(const std::string& sds, const std::string& cut) {
    const ResultsReadFailure steps = model_->ReadResultsFile(sds);
    ResultsFlagChanged(!steps);
    const ResultsReadFailure cuts = model_->ReadCutLineResults(cut);
    if (steps) return Failure::Because("the step results " + sds + ": " + steps.Why());
    if (cuts && ui::FileExists(cut)) return Failure::Because("the cut line results " + cut + ": " + cuts.Why());
    return Failure();
}

// A run saves the model and then writes its solver input: a model file
// written after that input was written by another program or a later save
// is not the model the results were computed for.
Failure CKorbelDoc::ResultsOfAnEarlierModel(const std::string& path) const {
    const FileState model = StateOf(path);
    const FileState input = StateOf(RunFileName(path, ".sin"));
    if (!HasResults() || !model.exists || !input.exists || model.mtimeNs <= input.mtimeNs) return Failure();
    return Failure::Because("The results of \"" + path +
                            "\" were computed for an earlier state of the model: the model file was changed after "
                            "the analysis.\nRun the analysis again for results of the model shown.");
}

CKorbelDoc::FileState CKorbelDoc::StateOf(const std::string& path) {
    FileState state;
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return state;
    state.exists = true;
    state.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    state.size = static_cast<long long>(st.st_size);
    state.inode = static_cast<unsigned long long>(st.st_ino);
    return state;
}

bool CKorbelDoc::ConfirmWriteOverChangedFile(const std::string& path) {
    if (path.empty() || path != GetPathName() || !fileState_.exists) return true;
    const FileState now = StateOf(path);
    if (!now.exists || now == fileState_) return true;
    const std::string question = "The model file\n" + path +
                                 "\nwas changed on disk since it was read or saved here (by another program or "
                                 "run).\n\nYes: save the model shown here over it.\nNo: reload the file from "
                                 "disk; the changes made here are dropped.\nCancel: do neither.";
    switch (ui::MessageBox(question, ui::Buttons::YesNoCancel, ui::Icon::Question)) {
        case ui::IDYES: return true;
        case ui::IDNO: ReloadFromDisk(path); return false;
        default: return false;
    }
}

void CKorbelDoc::ReloadFromDisk(const std::string& path) {
    DeleteAllDialogs();
    if (OnOpenDocument(path)) SetPathName(path, false);
    UpdateAllViews(nullptr);
}

bool CKorbelDoc::OnSaveDocument(const std::string& path) {
    // A new name is refused before anything is created under it when the
    // analysis could not name its files with it.
    if (path != GetPathName()) {
        if (const Failure refusal = ControlCharacterRefusal(path)) {
            Tell(refusal.ShownWith(ui::Icon::Stop));
            return false;
        }
    }
    if (!ConfirmWriteOverChangedFile(path)) return false;
    const bool wasModified = IsModified();
    if (!ui::Document::OnSaveDocument(path)) return false;
    // The base only checked that the file can be written; the model file is
    // all that the path holds. A failed write keeps both flags.
    // The words are those of a save by the run: with the system's reason.
    if (const Failure written = model_ ? model_->WriteModelFile(path) : Failure::Because(std::string())) {
        Tell(SaveFailure(path, written, model_ ? model_->UnwritableText() : std::string()).ShownWith(ui::Icon::Stop));
        SetModifiedFlag(wasModified);
        return false;
    }
    MarkModelUnchanged();
    SetModifiedFlag(false);
    fileState_ = StateOf(path);
    return true;
}

bool CKorbelDoc::HasUnsavedChanges() const { return IsModified() || ModelChanged(); }

bool CKorbelDoc::OfferUnappliedEdits() {
    for (DocDialog& d : slots_) {
        auto* grid = dynamic_cast<TDialog*>(d.window.get());
        if (!grid || !grid->HasUnappliedEdits()) continue;
        const std::string question = "The changes in " + grid->GetWindowText() + " are not applied.\nApply them?";
        switch (ui::MessageBox(question, ui::Buttons::YesNoCancel, ui::Icon::Question)) {
            case ui::IDYES:
                if (!grid->ApplyEdits()) return false;
                break;
            case ui::IDNO: break;
            default: return false;
        }
    }
    return true;
}

bool CKorbelDoc::SaveModified() {
    if (!OfferUnappliedEdits()) return false;
    if (HasUnsavedChanges()) SetModifiedFlag(true);
    return ui::Document::SaveModified();
}

void CKorbelDoc::OnCloseDocument() {
    model_.reset();
    ui::Document::OnCloseDocument();
}

bool CKorbelDoc::HasOutputFile() const { return ui::FileExists(RunFileName(ui::Document::GetPathName(), ".sou")); }

int CKorbelDoc::ReadResults() {
    if (!model_) return 1;
    const std::string sds = RunFileName(ui::Document::GetPathName(), ".sds");
    // The command has no menu entry and is never enabled: the results flag
    // tells whether they were read whole.
    ResultsFlagChanged(ui::FileExists(sds) && !model_->ReadResultsFile(sds));
    return 1;
}

// ---- Dialog slots ----

void CKorbelDoc::DeleteSlot(Slot slot) {
    DocDialog& d = slots_[slot];
    if (d.window && d.window->IsWindow()) d.window->DestroyWindow();
    d = DocDialog{};
}

void CKorbelDoc::DeleteAllDialogs() {
    for (int s = 0; s < SlotCount; ++s) DeleteSlot(static_cast<Slot>(s));
}

bool CKorbelDoc::Place(DocDialog& d) {
    const bool made = d.create ? d.create() : d.window->Create();
    if (!made || !d.window->IsWindow()) return false;
    ui::Rect r = d.window->GetWindowRect();
    r.x += kModelessOffset;
    r.y += kModelessOffset;
    d.window->MoveWindow(r);
    d.window->ShowWindow(true);
    return true;
}

bool CKorbelDoc::Recreate(Slot slot, const ModelessFactory& factory, const DocDialogRequest& request) {
    DeleteSlot(slot);
    if (!factory) return false;
    DocDialog made = factory(request);
    if (!made.window) return false;
    slots_[slot] = std::move(made);
    if (!Place(slots_[slot])) {
        DeleteSlot(slot);
        return false;
    }
    return true;
}

bool CKorbelDoc::CreateOrRetarget(Slot slot, const ModelessFactory& factory, const DocDialogRequest& request) {
    DocDialog& d = slots_[slot];
    if (d.window && d.window->IsWindow()) {
        if (d.retarget) d.retarget(request);
        d.window->ShowWindow(true);
        return true;
    }
    return Recreate(slot, factory, request);
}

// ---- Openers ----

void CKorbelDoc::RunModal(const ModalRunner& runner, ViewHost& view, DocDialogKind kind, bool resetHighlight) {
    if (!runner) return;
    view_ = &view;
    runner(DocDialogRequest{*this, view, kind});
    if (ModelChanged()) SetModifiedFlag(true);
    // The grid highlighted its current row in the view: cleared however it
    // closed.
    if (resetHighlight) ResetViewHighlight(view);
}

void CKorbelDoc::ShowNodeDataDialog(ViewHost& view) { RunModal(factories_.nodeData, view, {}, true); }

void CKorbelDoc::ShowConcentratedActionsDialog(ViewHost& view, PointKind kind) {
    RunModal(factories_.concentratedActions, view, kind, true);
}

void CKorbelDoc::ShowElementConnectivityDialog(ViewHost& view) {
    RunModal(factories_.elementConnectivity, view, {}, true);
}

void CKorbelDoc::ShowEquivalentLoadsDialog(ViewHost& view) { RunModal(factories_.equivalentLoads, view, {}, true); }

void CKorbelDoc::ShowTitleDialog(ViewHost& view) { RunModal(factories_.title, view, {}, false); }

void CKorbelDoc::ShowNodalActionsDialog(ViewHost& view, NodalKind kind) {
    view_ = &view;
    if (!CreateOrRetarget(NodalActionsSlot, factories_.nodalActions, DocDialogRequest{*this, view, kind})) return;
    nodalKind_ = kind;
    view.SetPickTarget(PickOf(TargetOf(kind)));
    pickMode_ = DocPickMode::NodalActions;
}

void CKorbelDoc::ShowEdgeActionsDialog(ViewHost& view, EdgeKind kind) {
    view_ = &view;
    if (!CreateOrRetarget(EdgeActionsSlot, factories_.edgeActions, DocDialogRequest{*this, view, kind})) return;
    view.SetPickTarget(PickKind::Side);
    pickMode_ = DocPickMode::EdgeActions;
}

void CKorbelDoc::ShowMaterialDataDialog(ViewHost& view) {
    view_ = &view;
    if (!CreateOrRetarget(MaterialSlot, factories_.materialData, DocDialogRequest{*this, view})) return;
    view.SetPickTarget(PickKind::Element);
    pickMode_ = DocPickMode::MaterialData;
}

void CKorbelDoc::ShowSetsDialog(SetKind kind, ViewHost& view) {
    view_ = &view;
    const Slot slot = static_cast<Slot>(NodeSetsSlot + CodeNumber(kind) - 1);
    if (Recreate(slot, factories_.sets, DocDialogRequest{*this, view, kind})) setsDialogOpen_ = 1;
}

void CKorbelDoc::ShowSetDialog(SetKind kind, const std::string& setName, ui::Dialog* returnDialog, ViewHost& view) {
    view_ = &view;
    const DocDialogRequest request{*this, view, kind, setName, returnDialog};
    if (!CreateOrRetarget(SetMembersSlot, factories_.setMembers, request)) return;
    setKind_ = kind;
    setName_ = setName;
    const PickKind pick = PickOf(kind);
    view.SetPickTarget(pick);
    view.SetHighlightState(pick, setName);
    view.RebuildScene();
    view.RepaintView();
    pickMode_ = DocPickMode::SetMembers;
}

void CKorbelDoc::ShowSetSelection(ViewHost& view) {
    view_ = &view;
    if (!Recreate(SetPickerSlot, factories_.setSelection, DocDialogRequest{*this, view, SetKind::Node})) return;
    if (ui::Dialog* nonlinear = SlotDialog(NodalNonlinearSlot)) nonlinear->ShowWindow(false);
}

void CKorbelDoc::ShowNonlinearSpringDialog(ViewHost& view) {
    view_ = &view;
    Recreate(NonlinearSpringSlot, factories_.nonlinearSpring, DocDialogRequest{*this, view});
}

void CKorbelDoc::ShowNodalNonlinearDialog(ViewHost& view) {
    view_ = &view;
    Recreate(NodalNonlinearSlot, factories_.nodalNonlinear, DocDialogRequest{*this, view});
}

void CKorbelDoc::ShowNodePathDialog(ViewHost& view) {
    view_ = &view;
    Recreate(NodePathSlot, factories_.nodePath, DocDialogRequest{*this, view});
}

void CKorbelDoc::ShowSectionCutDialog(ViewHost& view) {
    view_ = &view;
    Recreate(SectionCutSlot, factories_.sectionCut, DocDialogRequest{*this, view});
}

void CKorbelDoc::ShowXYPlotDialog(ViewHost& view) {
    view_ = &view;
    Recreate(XYPlotSlot, factories_.xyPlot, DocDialogRequest{*this, view});
}

// ---- Closing steps ----

void CKorbelDoc::ResetViewHighlight(ViewHost& view) {
    view.SetHighlightState(PickKind::Nothing, "0");
    view.RebuildScene();
    view.RepaintView();
}

void CKorbelDoc::CloseRouted(bool setsDialog) {
    if (ModelChanged()) SetModifiedFlag(true);
    if (setsDialog)
        setsDialogOpen_ = 0;
    else
        pickMode_ = DocPickMode::NoDialog;
    if (!view_) return;
    ResetViewHighlight(*view_);
    if (!setsDialog) view_->SetPickTarget(PickKind::Nothing);
}

void CKorbelDoc::OnNodalActionsDialogClosed() {
    CloseRouted(false);
    if (view_) view_->OnNodalActionsClosed();
}

void CKorbelDoc::OnEdgeActionsDialogClosed() {
    CloseRouted(false);
    if (view_) view_->OnEdgeActionsClosed();
}

void CKorbelDoc::OnMaterialDataDialogClosed() {
    CloseRouted(false);
    if (!view_) return;
    view_->RebuildScene();
    view_->RepaintView();
}

void CKorbelDoc::OnSetsDialogClosed() { CloseRouted(true); }

void CKorbelDoc::OnSetSelected() {
    DocDialog& picker = slots_[SetPickerSlot];
    const std::string name = picker.chosenSetName ? picker.chosenSetName() : std::string();
    if (picker.window) picker.window->ShowWindow(false);
    DocDialog& nonlinear = slots_[NodalNonlinearSlot];
    if (!nonlinear.window) return;
    nonlinear.window->ShowWindow(true);
    if (nonlinear.takeNodeSet) nonlinear.takeNodeSet("UserSet \"" + name + "\"", name);
    if (!model_ || !view_) return;
    std::string text;
    for (int node : model_->SetNodeList(name, NodeListKind::SetName)) {
        if (!text.empty()) text += ',';
        text += std::to_string(node);
    }
    view_->SetHighlightedItems(PickKind::Node, text);
}

void CKorbelDoc::OnSetSelectionCancelled() {
    DocDialog& picker = slots_[SetPickerSlot];
    if (picker.window) picker.window->ShowWindow(false);
    if (ui::Dialog* nonlinear = SlotDialog(NodalNonlinearSlot)) nonlinear->ShowWindow(true);
}

void CKorbelDoc::ShowSetDialog(SetKind kind, const std::string& setName, ui::Dialog* returnDialog) {
    if (ViewHost* view = FirstView()) ShowSetDialog(kind, setName, returnDialog, *view);
}

// ---- Picks ----

void CKorbelDoc::DispatchPick(const std::string& text) {
    Slot slot;
    switch (pickMode_) {
        case DocPickMode::SetMembers: slot = SetMembersSlot; break;
        case DocPickMode::NodalActions: slot = NodalActionsSlot; break;
        case DocPickMode::MaterialData: slot = MaterialSlot; break;
        case DocPickMode::EdgeActions: slot = EdgeActionsSlot; break;
        default: return;
    }
    DocDialog& d = slots_[slot];
    if (d.window && d.window->IsWindow() && d.insertPickedName) d.insertPickedName(text);
}

std::string CKorbelDoc::FormatPickLabel(int item) const {
    if (!model_) return "0";
    auto open = [this](Slot s) { return slots_[s].window && slots_[s].window->IsWindow(); };
    switch (pickMode_) {
        case DocPickMode::SetMembers:
            if (!open(SetMembersSlot)) return "0";
            // Another set holding the item: the edited set itself is left out.
            return model_->FindNextSetContaining(item, setKind_, setName_, setName_);
        case DocPickMode::NodalActions:
            if (!open(NodalActionsSlot)) return "0";
            return model_->FindNextSetContaining(item, TargetOf(nodalKind_), "", "");
        case DocPickMode::MaterialData:
            if (!open(MaterialSlot)) return "0";
            return model_->FindNextSetContaining(item, SetKind::Element, "", "");
        case DocPickMode::EdgeActions:
            if (!open(EdgeActionsSlot)) return "0";
            return model_->FindNextSetContaining(item, SetKind::Edge, "", "");
        default: return "0";
    }
}

// ---- New from template ----

ViewHost* CKorbelDoc::FirstView() {
    if (view_) return view_;
    for (ui::View* v : Views())
        if (auto* host = dynamic_cast<ViewHost*>(v)) return view_ = host;
    return nullptr;
}

void CKorbelDoc::NewFromSlabType() {
    UpdateAllViews();
    ViewHost* view = FirstView();
    if (!factories_.slabType || !view) return;
    if (factories_.slabType(DocDialogRequest{*this, *view}) == ui::IDOK) SetModifiedFlag(true);
}

void CKorbelDoc::NewFromTemplate() {
    UpdateAllViews();
    ViewHost* view = FirstView();
    if (!factories_.newTemplate || !view || !model_) return;
    if (factories_.newTemplate(DocDialogRequest{*this, *view}) != ui::IDOK) return;
    if (factories_.generateStructuredMesh) factories_.generateStructuredMesh(*model_);
    model_->SetSoilModel(SoilKind::Winkler);
    UpdateAllViews();
    SetModifiedFlag(true);
}

void CKorbelDoc::NewOctagonFoundation(TemplateKind kind) {
    UpdateAllViews();
    ViewHost* view = FirstView();
    if (!factories_.octagonTemplate || !view || !model_) return;
    // The dialog stored the template in the model; the mesh is made apart.
    // A meshing that fails brings the dialog back with the values typed.
    for (;;) {
        if (factories_.octagonTemplate(DocDialogRequest{*this, *view, kind}) != ui::IDOK) return;
        const ModelData& chosen = *model_;
        const Failure failed = RegenerateTemplate(
            TemplateModel(chosen, chosen.templateElementOption, chosen.templateIntegration, chosen.typicalElementSize));
        if (!failed) break;
        ShowTemplateMeshFailure(failed);
        UpdateAllViews();
    }
    if (model_->GetNodeCount() > kHugeModelNodes &&
        ui::MessageBox("This model has huge number of nodes. It may cause memory allocation error or very slow "
                       "analysis. Continue?",
                       ui::Buttons::YesNo, ui::Icon::Question) != ui::IDYES)
        return;
    model_->SetSoilModel(SoilKind::Vlasov);
    UpdateAllViews();
    SetModifiedFlag(true);
}

std::unique_ptr<ModelData> CKorbelDoc::TemplateModel(const ModelData& from, TemplateElement elementCode,
                                                     int integration, double elementSize) {
    TemplateParameters copy = from.GetTemplateParameters();
    copy.elementOption = elementCode;
    copy.integrationRule = integration;
    copy.elementSize = elementSize;
    auto fresh = std::make_unique<ModelData>();
    fresh->Reset();
    fresh->SetTemplateParameters(copy);
    return fresh;
}

Failure CKorbelDoc::RegenerateTemplate(std::unique_ptr<ModelData> fresh) {
    {
        // Meshing takes a second or so on a large template.
        ui::WaitCursor wait;
        if (Failure failed = MeshAndImportTemplate(*fresh, factories_.meshTemplate)) return failed;
    }
    model_ = std::move(fresh);
    ResultsFlagChanged(false);  // the fresh model holds no results
    SetModifiedFlag(true);
    return Failure();
}


// ---- Help ----

Failure CKorbelDoc::ShowHelpTopics() { return OpenHelpFile("Brennix_Help.chm"); }
Failure CKorbelDoc::ShowUsersManual() { return OpenHelpFile("Brennix2025UsersManual.pdf"); }
Failure CKorbelDoc::ShowTechnicalManual() { return OpenHelpFile("Brennix2025TechnicalManual.pdf"); }

// ---- Analysis run ----

std::string CKorbelDoc::ProgramFolderForRun() const {
    return programFolder_.empty() ? ui::ProgramFolder() : programFolder_;
}

namespace {
std::string& SolverProcessProgramSet() {
    static std::string program;
    return program;
}
}  // namespace

void CKorbelDoc::SetSolverProcessProgram(const std::string& program) { SolverProcessProgramSet() = program; }

// Under an address-space limit the program's windows and drawing hold most
// of the room before any run: the solver is called in a process of its own,
// which opens no window and draws nothing.
std::string CKorbelDoc::SolverProcessProgram() const {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return {};
    return SolverProcessProgramSet();
}

int CKorbelDoc::RunAnalysis() {
    if (!model_) return 0;
    // The run saves the model first: not over a newer file without asking.
    if (!ConfirmWriteOverChangedFile(ui::Document::GetPathName())) {
        lastRun_ = RunOutcome{};
        lastRun_.end = RunEnd::Declined;
        return 0;
    }
    return ::RunAnalysis(*model_, ui::Document::GetPathName(), resultsFlag_ != 0, ProgramFolderForRun(), *this,
                         &lastRun_);
}

bool CKorbelDoc::Ask(const std::string& question) {
    return ui::MessageBox(question, ui::Buttons::YesNo, ui::Icon::Question) == ui::IDYES;
}

void CKorbelDoc::Progress(const std::string& title, const std::string& subtitle, int closeAfterMs) {
    CSplashWindow::ShowProgress(nullptr, &title, &subtitle, closeAfterMs);
}

void CKorbelDoc::OfferCancel(bool offered) { CSplashWindow::OfferCancel(offered); }

// The progress window is the one window served while the solver runs: its
// Cancel button (or close box) is the request.
bool CKorbelDoc::PollCancel() {
    if (CSplashWindow* w = CSplashWindow::Current()) ui::PumpWindowMessages(*w);
    return CSplashWindow::CancelAsked();
}

void CKorbelDoc::Message(const std::string& text, ui::Icon icon) { ui::MessageBox(text, ui::Buttons::Ok, icon); }

// The editor either cannot start (the failure returned), or starts and
// ends with a failure later, from the main loop, where the user is told and
// the file is shown in the program. Once the editor has failed in this
// session, the files go to the program's window at once: no box, and no
// wait for the editor to fail again.
Failure CKorbelDoc::OpenInTextEditor(const std::string& path) {
    const std::string editor = EditorCommandText();
    auto* app = dynamic_cast<CKorbelApp*>(ui::App::Get());
    if (app && !app->FailedEditor().empty() && app->FailedEditor() == editor) {
        ShowFileInProgram(path, EditorFailedBeforeNote(editor));
        return Failure();
    }
    const bool started = ui::OpenInTextEditor(path, [path, editor](const std::string& why) {
        if (auto* a = dynamic_cast<CKorbelApp*>(ui::App::Get())) a->NoteEditorFailed(editor);
        ui::MessageBox(EditorEndedMessage(editor, path, why), ui::Buttons::Ok, ui::Icon::Exclamation);
        ShowFileInProgram(path, kShownHere);
    });
    if (started) return Failure();
    if (app) app->NoteEditorFailed(editor);
    return Failure::Because(EditorFailureMessage(path));
}

void CKorbelDoc::ShowInProgram(const std::string& path) { ShowFileInProgram(path, kShownHere); }

void CKorbelDoc::OpenTextFile(const std::string& path) {
    if (const Failure failed = OpenInTextEditor(path)) {
        Message(failed.Why(), ui::Icon::Exclamation);
        ShowInProgram(path);
    }
}

void CKorbelDoc::Sleep(int ms) { ui::Sleep(ms); }

void CKorbelDoc::ModelSaved() {
    MarkModelUnchanged();
    SetModifiedFlag(false);
    fileState_ = StateOf(ui::Document::GetPathName());
}

void CKorbelDoc::ResultsFlagChanged(bool hasResults) { resultsFlag_ = hasResults ? 1 : 0; }
