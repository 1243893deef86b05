// The view's part of the analysis run: Computations > Run Analysis.
#include "app/KorbelDoc.h"
#include "app/KorbelView.h"
#include "model/ModelData.h"
#include "platform/ui/App.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Services.h"

namespace {
// Visible to other programs while a run is in progress.
const char* const kRunMarker = "Brennix";
const char* const kNameBeforeRun = "Save As - the model is named and saved before its analysis";
}  // namespace

std::string RunStatusText(const RunOutcome& run) {
    switch (run.end) {
        case RunEnd::Declined: return "Analysis not run: the previous results are kept";
        case RunEnd::NameRefused: return "Analysis not run: the model's file name holds a control character";
        case RunEnd::LockRefused: return "Analysis not run: the model is being analysed by another run";
        case RunEnd::FolderBusy: return "Analysis not run: another model in the same folder is being analysed";
        case RunEnd::OutOfMemory: return "Analysis failed: the model needs more memory than there is";
        case RunEnd::ModelErrors: return "Analysis not run: the model has errors (see the message file)";
        case RunEnd::SaveFailed: return "Analysis failed: the model could not be saved";
        case RunEnd::FolderFailed:
            return "Analysis failed: the folder of the model could not be made the current folder";
        case RunEnd::ListFailed: return "Analysis failed: the file list could not be written";
        case RunEnd::InputFailed: return "Analysis failed: the solver input could not be written";
        case RunEnd::ProgramNotStarted: return "Analysis failed: the analysis program could not be started";
        case RunEnd::LibraryNotLoaded: return "Analysis failed: the solver library could not be loaded";
        case RunEnd::ExportMissing: return "Analysis failed: the solver library has no entry point";
        case RunEnd::Cancelled: return "Analysis cancelled: not a finished run (see the message file)";
        case RunEnd::Halted: return "Analysis terminated with errors (see the message file)";
        case RunEnd::NoResults: return "Analysis ended without results (see the message file)";
        // No box says why the step results could not be read: the status line does.
        case RunEnd::ResultsUnreadable:
            return "Analysis ended: the results could not be read: " + run.resultsRead.Why();
        case RunEnd::CutUnreadable: return "Analysis ended: the cut line results could not be read";
        case RunEnd::Completed: break;
    }
    return run.soilNote.empty() ? "Analysis completed" : "Analysis completed; " + run.soilNote;
}

CKorbelDoc* CKorbelView::GetDocument() const { return dynamic_cast<CKorbelDoc*>(ui::View::GetDocument()); }

void CKorbelView::OnRunAnalysis() {
    CKorbelDoc* doc = GetDocument();
    if (!doc || !doc->GetModelData()) return;
    if (doc->GetPathName().empty()) {
        // The chooser says why it comes.
        if (!doc->DoSave("", true, kNameBeforeRun)) return;
        doc->ResultsFlagChanged(false);
        ResetResultDisplayForRun();
    }
    // Limits the user typed stay; the automatic ones follow the new results.
    const bool automaticLimits = contourLevels_.IsAutomatic();
    {
        ui::ScopedGlobalMarker marker(kRunMarker);
        ui::WaitCursor wait;
        doc->RunAnalysis();
    }
    // The model file read again in place of a run that was not to write
    // over it: what its opening told.
    doc->ShowTold();
    // The run's last word: the section-cut results that could not be read,
    // and why.
    if (const Failure& cut = doc->LastRunOutcome().cutRead)
        ui::MessageBox("Error in reading cut line results." + (cut.Why().empty() ? "" : "\n" + cut.Why()),
                       ui::Buttons::Ok, ui::Icon::Stop);
    if (automaticLimits && doc->GetModelData() && doc->HasResults()) SetContourRange();
    if (ui::App* app = ui::App::Get())
        if (ui::Frame* frame = app->MainFrame()) frame->SetIdleMessage(RunStatusText(doc->LastRunOutcome()));
    Invalidate(false);
}
