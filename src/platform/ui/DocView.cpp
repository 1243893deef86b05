/*
 * Implements how the one document type is parsed, the document's open, save and close flow, and
 * how a view turns user input into its overridable handlers. The constructor registers the
 * document's handlers for File Save, Save As and Close. DoFileSave chooses between saving in place
 * and asking for a name. DoSave runs OnSaveDocument and then shows whatever was passed to Tell, so
 * each failure reaches the user once, after the call returns. View::SetDocument keeps the
 * document's view list and the view's link in step, and both destructors detach. Button presses
 * are recorded before the handlers run, so every handler gets flags that match the buttons held.
 */
#include "platform/ui/DocView.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/ui/App.h"
#include "platform/ui/Services.h"

namespace ui {

DocumentType DocumentType::Parse(const std::string& typeString) {
    std::vector<std::string> f = SplitAt(typeString, '\n');
    // Padding to seven fields fills missing trailing fields with empty strings, and fields past
    // the seventh are dropped; "App\nDoc" gives windowTitle "App", docName "Doc" and empty strings
    // for the rest.
    f.resize(7);
    DocumentType t;
    t.windowTitle = f[0];
    t.docName = f[1];
    t.newName = f[2];
    t.filterName = f[3];
    t.extension = f[4];
    t.fileTypeId = f[5];
    t.fileTypeName = f[6];
    return t;
}

std::string DocumentType::Filter() const {
    // Either part empty yields "", which means no filter entry; "Files (*.slb)" with ".slb" gives
    // "Files (*.slb)|*.slb|".
    if (filterName.empty() || extension.empty()) return "";
    return filterName + "|*" + extension + "|";
}

// ---------------------------------------------------------------------------

Document::Document() {
    // The lambdas capture this, so they may only run while the document lives; Save As passes an
    // empty path so DoSave asks for a name.
    OnCommand(cmd::FileSave, [this] { DoFileSave(); });
    OnCommand(cmd::FileSaveAs, [this] { DoSave(""); });
    OnCommand(cmd::FileClose, [this] {
        // The close goes ahead only if the save-or-discard question did not end in Cancel or in a
        // failed save.
        if (SaveModified()) OnCloseDocument();
    });
}

Document::~Document() {
    // The loop walks a copy because SetDocument(nullptr) calls RemoveView, which erases from
    // views_.
    for (View* v : std::vector<View*>(views_)) v->SetDocument(nullptr);
}

bool Document::OnNewDocument() {
    DeleteContents();
    SetModifiedFlag(false);
    return true;
}

bool Document::OnOpenDocument(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The base only checks that the file can be opened and reads nothing; the contents are cleared
    // only after that check succeeds.
    if (!in) {
        Tell(Failure::Because("Unable to open the file\n" + path, Icon::Exclamation));
        return false;
    }
    DeleteContents();
    SetModifiedFlag(false);
    return true;
}

bool Document::OnSaveDocument(const std::string& path) {
    // Opening for appending checks that the file can be written and creates
    // it when missing, without touching what is there.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    // On failure the modified flag stays set, so the document still asks to be saved later.
    if (!out) {
        Tell(Failure::Because("Unable to save the file\n" + path, Icon::Exclamation));
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

void Document::Tell(Failure told) { told_.push_back(std::move(told)); }

// Swapping in an empty list hands back what was told and clears it in one step, so nothing is
// shown twice.
std::vector<Failure> Document::TakeTold() { return std::exchange(told_, {}); }

void Document::ShowTold() {
    for (const Failure& told : TakeTold()) MessageBox(told.Why(), Buttons::Ok, told.Icon());
}

void Document::OnCloseDocument() {
    // A second close, for example the Close command followed by the application closing all
    // documents, does nothing.
    if (closed_) return;
    closed_ = true;
    if (App* app = App::Get()) {
        app->OnDocumentClosed(this);
    } else {
        // Without an application object, the document detaches its views itself.
        for (View* v : std::vector<View*>(views_)) v->SetDocument(nullptr);
    }
}

void Document::SetPathName(const std::string& path, bool addToRecent) {
    std::string full = path;
    if (!full.empty()) {
        std::error_code ec;
        // The error_code overload keeps the path as given when it cannot be made absolute, instead
        // of throwing; normalizing turns "a/./b/../c.slb" into "a/c.slb".
        auto abs = std::filesystem::absolute(path, ec);
        if (!ec) full = abs.lexically_normal().string();
    }
    path_ = full;
    title_ = std::filesystem::path(full).filename().string();
    App* app = App::Get();
    if (addToRecent && app && !full.empty()) app->AddToRecentFileList(full);
    if (app && app->MainFrame()) app->MainFrame()->UpdateTitle();
}

void Document::SetTitle(const std::string& title) {
    title_ = title;
    if (App* app = App::Get(); app && app->MainFrame()) app->MainFrame()->UpdateTitle();
}

bool Document::DoSave(const std::string& path, bool replace, const std::string& chooserTitle) {
    std::string target = path;
    if (target.empty()) {
        const DocumentType* type = Type();
        std::string ext = type ? type->extension : "";
        std::string name = path_.empty() ? title_ : path_;
        // The extension is added only for a never-saved document whose title has no dot: title
        // "Brnx1" with ".slb" proposes "Brnx1.slb".
        if (path_.empty() && !ext.empty() && name.find('.') == std::string::npos) name += ext;
        // The dialog's default extension is passed without its leading dot, so ".slb" becomes
        // "slb".
        FileDialog dlg(false, ext.empty() ? "" : ext.substr(ext[0] == '.' ? 1 : 0), name,
                       ofn::HideReadOnly | ofn::OverwritePrompt, type ? type->Filter() : "");
        dlg.title = chooserTitle;
        if (dlg.DoModal() != IDOK) return false;
        target = dlg.GetPathName();
    }
    bool saved;
    {
        // The wait cursor is scoped to the save alone, so it is gone before ShowTold opens its
        // message boxes.
        WaitCursor wait;
        saved = OnSaveDocument(target);
    }
    ShowTold();
    if (!saved) return false;
    // With replace false (saving a copy), the path and title stay as they were.
    if (replace) SetPathName(target);
    return true;
}

bool Document::DoFileSave() {
    if (path_.empty()) return DoSave("");
    std::error_code ec;
    // A file that exists but lacks owner write permission goes to Save As instead of failing; if
    // status or exists reports an error, the save goes to the current path.
    const auto perms = std::filesystem::status(path_, ec).permissions();
    if (!ec && std::filesystem::exists(path_, ec) &&
        (perms & std::filesystem::perms::owner_write) == std::filesystem::perms::none)
        return DoSave("");
    return DoSave(path_);
}

bool Document::SaveModified() {
    if (!IsModified()) return true;
    const std::string name = path_.empty() ? title_ : path_;
    switch (MessageBox("Save changes to " + name + "?", Buttons::YesNoCancel, Icon::Question)) {
        case IDCANCEL: return false;
        case IDNO: return true;
        // Yes, and any answer other than Cancel or No, saves.
        default: return DoFileSave();
    }
}

void Document::AddView(View* v) {
    // Duplicates are ignored, so a view attached twice still gets one OnUpdate per call.
    if (std::find(views_.begin(), views_.end(), v) == views_.end()) views_.push_back(v);
}

void Document::RemoveView(View* v) { views_.erase(std::remove(views_.begin(), views_.end(), v), views_.end()); }

void Document::UpdateAllViews(View* sender, long hint) {
    // The loop walks a copy so handlers may attach or detach views. A null sender updates every
    // view.
    for (View* v : std::vector<View*>(views_))
        if (v != sender) v->OnUpdate(sender, hint);
}

const DocumentType* Document::Type() const {
    App* app = App::Get();
    // Without an application this returns null, and DoSave then proposes no extension and no
    // filter.
    return app ? &app->GetDocumentType() : nullptr;
}

// ---------------------------------------------------------------------------

View::View() : Window(WindowKind::View) {}

View::~View() {
    // Detaching here keeps the document from holding a pointer to a destroyed view.
    if (doc_) doc_->RemoveView(this);
}

void View::SetDocument(Document* doc) {
    // The view is removed from its old document before it is added to the new one; passing the
    // same document changes nothing.
    if (doc_ == doc) return;
    if (doc_) doc_->RemoveView(this);
    doc_ = doc;
    if (doc_) doc_->AddView(this);
}

void View::OnInitialUpdate() { OnUpdate(nullptr, 0); }

void View::OnUpdate(View*, long) { Invalidate(true); }

int View::ButtonFlags(int modifiers) const {
    // Only Shift, Control and Alt are taken from the caller; button bits come from the view's own
    // pressed state.
    int flags = modifiers & (mod::Shift | mod::Control | mod::Alt);
    if (left_) flags |= mod::LeftButton;
    if (right_) flags |= mod::RightButton;
    if (middle_) flags |= mod::MiddleButton;
    return flags;
}

void View::ButtonEvent(MouseButton b, bool down, Point p, int modifiers, void (View::*onLeft)(int, Point),
                       void (View::*onRight)(int, Point)) {
    if (!IsWindow()) return;
    bool& pressed = b == MouseButton::Left ? left_ : b == MouseButton::Right ? right_ : middle_;
    // The state changes before the handler runs, so a left-button down reports LeftButton and the
    // matching up does not. The middle button only updates state and calls no handler.
    pressed = down;
    if (b == MouseButton::Left) (this->*onLeft)(ButtonFlags(modifiers), p);
    if (b == MouseButton::Right) (this->*onRight)(ButtonFlags(modifiers), p);
}

void View::UserMouseDown(MouseButton b, int x, int y, int modifiers) {
    ButtonEvent(b, true, Point{x, y}, modifiers, &View::OnLButtonDown, &View::OnRButtonDown);
}

void View::UserMouseUp(MouseButton b, int x, int y, int modifiers) {
    ButtonEvent(b, false, Point{x, y}, modifiers, &View::OnLButtonUp, &View::OnRButtonUp);
}

void View::UserDoubleClick(MouseButton b, int x, int y, int modifiers) {
    // A double click counts as a press, so the up that follows it in the down, up, double-click,
    // up sequence releases the button.
    ButtonEvent(b, true, Point{x, y}, modifiers, &View::OnLButtonDblClk, &View::OnRButtonDblClk);
}

void View::UserMouseMove(int x, int y, int modifiers) {
    if (IsWindow()) OnMouseMove(ButtonFlags(modifiers), Point{x, y});
}

void View::UserWheel(int delta, int x, int y, int modifiers) {
    if (IsWindow()) OnMouseWheel(ButtonFlags(modifiers), delta, Point{x, y});
}

void View::UserKeyDown(int key, int repeat) {
    // Key handlers get 0 as their third argument, and a key up always reports a repeat of 1.
    if (IsWindow()) OnKeyDown(key, repeat, 0);
}

void View::UserKeyUp(int key) {
    if (IsWindow()) OnKeyUp(key, 1, 0);
}

void View::UserResize(int w, int h) { SetWindowSize(w, h); }

}  // namespace ui
