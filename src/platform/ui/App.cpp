/*
 * App is the single application object. Its constructor records it as the global that Get returns
 * and registers the handlers for new, open, exit and the recent-file range. Run calls
 * InitInstance, runs the back end's main loop, then ExitInstance. The app holds at most one
 * document: New and Open first ask it to save, close it, then make a document and view through the
 * docType_ factories and hand the view to the main frame. A closed document moves into closed_ and
 * is destroyed only at the next OnIdle or in the destructor, so it outlives the call that closed
 * it.
 */
#include "platform/ui/App.h"

#include <algorithm>

#include "platform/ui/Backend.h"
#include "platform/ui/Services.h"

namespace ui {

namespace {
App* g_app = nullptr;
}

App* App::Get() { return g_app; }

App::App() {
    g_app = this;
    OnCommand(cmd::FileNew, [this] { OnFileNew(); });
    OnCommand(cmd::FileOpen, [this] { OnFileOpen(); });
    OnCommand(cmd::AppExit, [this] { OnAppExit(); });
    OnCommandRange(cmd::FileMruFirst, cmd::FileMruLast, [this](int id) { OnOpenRecentFile(id - cmd::FileMruFirst); });
    // An item is enabled only when the recent list has an entry at that offset: with 2 files,
    // 57616 and 57617 are enabled and 57618 onwards are disabled.
    OnUpdateUIRange(cmd::FileMruFirst, cmd::FileMruLast,
                    [this](CmdUI& ui) { ui.Enable(ui.Id() - cmd::FileMruFirst < recent_.Count()); });
}

// The view is taken out of the frame first, then the open and the deferred closed documents are
// destroyed, and only then the frame's window. g_app is cleared only while it still points here.
App::~App() {
    if (mainFrame_) mainFrame_->TakeView();
    doc_.reset();
    closed_.clear();
    if (mainFrame_ && mainFrame_->IsWindow()) mainFrame_->DestroyWindow();
    mainFrame_.reset();
    if (g_app == this) g_app = nullptr;
    // A program started to show a file that fails after the end must not
    // open a window of an application that is gone.
    ForgetStartedPrograms();
}

// Its result becomes Run's exit code (0 here), while a failed InitInstance makes Run return 1.
int App::ExitInstance() {
    SaveSettings();
    return 0;
}

int App::Run(const std::vector<std::string>& args) {
    args_ = args;
    if (!InitInstance()) {
        ExitInstance();
        return 1;
    }
    GetBackend().RunMainLoop(*this);
    return ExitInstance();
}

void App::SetMainFrame(std::unique_ptr<Frame> frame) { mainFrame_ = std::move(frame); }

void App::LoadStdProfileSettings(int recentFiles) {
    // Without a path set beforehand, the path is ConfigFolder of appName_ (or "app" when the name
    // is empty) plus "/settings". The recent list is then rebuilt with recentFiles as its size and
    // loaded from the settings.
    if (settings_.Path().empty()) settings_.SetPath(ConfigFolder(appName_.empty() ? "app" : appName_) + "/settings");
    settings_.Load();
    recent_ = RecentFileList(recentFiles);
    recent_.Load(settings_);
}

bool App::SaveSettings() {
    // With no path nothing is written and false is returned.
    if (settings_.Path().empty()) return false;
    // The file as it is now (another program's recent files, a line the
    // user added) is merged with this program's list and settings.
    return settings_.Save([this](Settings& s) {
        recent_.Merge(s);
        recent_.Save(s);
    });
}

void App::AddToRecentFileList(const std::string& path) { recent_.Add(path); }

// Returns null when there is no document factory, the factory yields null, or the frame refuses
// the view; in that last case the new document is dropped. The previous doc_ is replaced without
// being closed, so callers close it first.
Document* App::CreateNewDocument() {
    if (!docType_.createDocument) return nullptr;
    std::unique_ptr<Document> doc = docType_.createDocument();
    if (!doc) return nullptr;
    std::unique_ptr<View> view = docType_.createView ? docType_.createView() : nullptr;
    doc_ = std::move(doc);
    if (view) {
        view->SetDocument(doc_.get());
        if (mainFrame_ && !mainFrame_->SetView(std::move(view))) {
            doc_.reset();
            return nullptr;
        }
    }
    return doc_.get();
}

void App::OnFileNew() {
    if (!SaveAllModified()) return;
    CloseAllDocuments();
    Document* doc = CreateNewDocument();
    if (!doc) return;
    // If initialisation fails, the view is taken back from the frame before the document is
    // dropped.
    if (!doc->OnNewDocument()) {
        if (mainFrame_) mainFrame_->TakeView();
        doc_.reset();
        return;
    }
    const std::string base = docType_.newName.empty() ? docType_.docName : docType_.newName;
    // The counter is raised before use: with docName "Sheet", the first new document is "Sheet1"
    // and the next "Sheet2".
    doc->SetTitle((base.empty() ? std::string("Untitled") : base) + std::to_string(++untitledCount_));
    if (mainFrame_) mainFrame_->UpdateTitle();
    if (mainFrame_ && mainFrame_->GetActiveView()) mainFrame_->GetActiveView()->OnInitialUpdate();
}

void App::OnFileOpen() {
    // The type's filters are followed by an all-files entry, and "||" ends the list. A leading dot
    // of the extension is stripped, so ".txt" gives "txt".
    std::string filter = docType_.Filter() + "All Files (*.*)|*.*||";
    std::string ext = docType_.extension;
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    FileDialog dlg(true, ext, "", ofn::HideReadOnly | ofn::FileMustExist, filter);
    if (dlg.DoModal() != IDOK) return;
    OpenDocumentFile(dlg.GetPathName());
}

Document* App::OpenDocumentFile(const std::string& path) {
    // When the user cancels saving, the current document stays open and is returned, so the result
    // is non-null although nothing new was opened.
    if (!SaveAllModified()) return doc_.get();
    CloseAllDocuments();
    Document* doc = CreateNewDocument();
    if (!doc) return nullptr;
    const bool opened = doc->OnOpenDocument(path);
    // ShowTold runs whether or not the open succeeded.
    doc->ShowTold();
    if (!opened) {
        if (mainFrame_) mainFrame_->TakeView();
        doc_.reset();
        if (mainFrame_) mainFrame_->UpdateTitle();
        return nullptr;
    }
    doc->SetPathName(path, true);
    if (mainFrame_ && mainFrame_->GetActiveView()) mainFrame_->GetActiveView()->OnInitialUpdate();
    return doc;
}

void App::OnOpenRecentFile(int index) {
    // Out-of-range indices are ignored. After a failed open, the entry is looked up again by its
    // path rather than by index, so the removal hits that file; if it is no longer listed, nothing
    // is removed.
    if (index < 0 || index >= recent_.Count()) return;
    const std::string path = recent_.At(index);
    if (OpenDocumentFile(path)) return;
    const auto& files = recent_.Files();
    auto it = std::find(files.begin(), files.end(), path);
    if (it != files.end()) recent_.Remove(static_cast<int>(it - files.begin()));
}

void App::OnAppExit() {
    // With a frame, exit goes through the frame's close handling; only without one does the app
    // save, close and quit itself.
    if (mainFrame_) {
        mainFrame_->OnClose();
        return;
    }
    if (!SaveAllModified()) return;
    CloseAllDocuments();
    Quit();
}

bool App::SaveAllModified() { return doc_ ? doc_->SaveModified() : true; }

// The single document is the only one to close; the flag is ignored.
void App::CloseAllDocuments(bool) {
    if (doc_) doc_->OnCloseDocument();
}

bool App::ProcessShellCommand(const std::vector<std::string>& args) {
    // With no arguments, success means a new document exists; otherwise only the first argument is
    // opened and any others are ignored.
    if (args.empty()) {
        OnFileNew();
        return doc_ != nullptr;
    }
    return OpenDocumentFile(args.front()) != nullptr;
}

void App::OnIdle() {
    // Deferred closed documents are freed here, at a point where no call from inside them is still
    // running.
    closed_.clear();
    PollStartedPrograms();
    if (mainFrame_ && mainFrame_->IsWindow()) mainFrame_->OnIdle();
}

void App::UserDropFiles(const std::vector<std::string>& paths) {
    // Only the first dropped path is opened.
    if (!paths.empty()) OpenDocumentFile(paths.front());
}

void App::OnDocumentClosed(Document* doc) {
    // Documents other than the current one are ignored. The loop walks a copy of the view list,
    // since detaching views can change the document's list.
    if (!doc || doc != doc_.get()) return;
    if (mainFrame_ && mainFrame_->GetActiveDocument() == doc) mainFrame_->TakeView();
    for (View* v : std::vector<View*>(doc->Views())) v->SetDocument(nullptr);
    closed_.push_back(std::move(doc_));
    if (mainFrame_) mainFrame_->UpdateTitle();
}

}  // namespace ui
