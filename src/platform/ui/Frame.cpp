/*
 * Implements the main frame: a tree of menu items, toolbars and a status bar held as plain data,
 * with NotifyChange telling the window which part changed. Every menu choice, toolbar click and
 * accelerator goes through ExecuteCommand. It runs the update pass along RoutingChain (view,
 * active document, frame, application) and calls the handler only if that pass leaves the command
 * enabled. Recent-file entries are rebuilt where the placeholder item stands each time a popup
 * opens or a menu item is chosen. OnIdle refreshes toolbar button states and lock-key lamps, and
 * LayoutToolBars fixes the toolbar rows whose height ViewRect takes from the view.
 */
#include "platform/ui/Frame.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/App.h"
#include "platform/ui/Backend.h"
#include "platform/ui/DocView.h"

namespace ui {

namespace {

// Upper-cases the text and removes spaces, so "ctrl + s" and "Ctrl+S" both become "CTRL+S"; the
// cast to unsigned char keeps toupper defined for negative chars.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

bool IsRecentId(int id) { return id >= cmd::FileMruFirst && id <= cmd::FileMruLast; }

}  // namespace

MenuItem& MenuItem::AddCommand(int cmdId, const std::string& label) {
    MenuItem item;
    item.type = Type::Command;
    item.id = cmdId;
    item.text = label;
    items.push_back(std::move(item));
    // The returned reference points into items, so a later push_back on the same vector may
    // invalidate it; use the returned item before adding a sibling.
    return items.back();
}

MenuItem& MenuItem::AddCommand(int cmdId) {
    const CommandInfo* info = FindCommand(cmdId);
    // An id missing from the command table gets empty text.
    return AddCommand(cmdId, info ? info->menuText : std::string());
}

MenuItem& MenuItem::AddSeparator() {
    MenuItem item;
    item.type = Type::Separator;
    items.push_back(std::move(item));
    return items.back();
}

MenuItem& MenuItem::AddPopup(const std::string& label) {
    MenuItem item;
    item.type = Type::Popup;
    item.text = label;
    items.push_back(std::move(item));
    return items.back();
}

MenuItem* MenuItem::Find(int cmdId) {
    for (MenuItem& m : items) {
        // The search is depth-first and the first match wins; separators are never matched.
        if (m.type == Type::Command && m.id == cmdId) return &m;
        if (m.type == Type::Popup)
            if (MenuItem* f = m.Find(cmdId)) return f;
    }
    return nullptr;
}

Frame::Frame() : Window(WindowKind::Frame) {
    // The bar is a popup so that Find and the update pass descend into it.
    menuBar_.type = MenuItem::Type::Popup;
    OnCommand(cmd::ViewToolBar, [this] { ShowToolBar(0, !IsToolBarVisible(0)); });
    OnUpdateUI(cmd::ViewToolBar, [this](CmdUI& ui) {
        // The toolbar command acts on bar 0 only and is disabled while no bar exists.
        ui.Enable(ToolBarCount() > 0);
        ui.SetCheck(IsToolBarVisible(0));
    });
    OnCommand(cmd::ViewStatusBar, [this] { ShowStatusBar(!statusBar_.visible); });
    OnUpdateUI(cmd::ViewStatusBar, [this](CmdUI& ui) {
        ui.Enable(statusBar_.created);
        ui.SetCheck(statusBar_.created && statusBar_.visible);
    });
}

Frame::~Frame() {
    // The view's window is destroyed before the view object is released.
    if (view_ && view_->IsWindow()) view_->DestroyWindow();
    view_.reset();
}

bool Frame::LoadFrame(const std::string& title, unsigned styleBits) {
    // A frame whose window already exists cannot be loaded again.
    if (IsWindow()) return false;
    appTitle_ = title;
    ModifyStyle(~0u, styleBits);
    SetTextSilently(title);
    SetRectSilently(GetBackend().DesktopRect());
    MarkCreated();
    // A -1 from OnCreate destroys the new window and fails the load.
    if (OnCreate() == -1) {
        DestroyWindow();
        return false;
    }
    // The first layout uses the desktop-sized rectangle set above.
    OnSize(GetWindowRect().w, GetWindowRect().h);
    UpdateTitle();
    return true;
}

void Frame::SetMenuBar(MenuItem bar) {
    menuBar_ = std::move(bar);
    // The type is forced to Popup whatever the caller built.
    menuBar_.type = MenuItem::Type::Popup;
    NotifyChange(Change::Menu);
}

int Frame::AddToolBar(ToolBar bar) {
    if (ToolBarCount() >= kMaxToolBars) return -1;
    bar.state.clear();
    // State holds one entry per button, separators included, so OnIdle can use the same index for
    // both.
    for (int id : bar.buttons) bar.state.emplace_back(id);
    toolBars_.push_back(std::move(bar));
    NotifyChange(Change::ToolBars);
    RecalcLayout();
    return ToolBarCount() - 1;
}

ToolBar* Frame::GetToolBar(int index) { return (index >= 0 && index < ToolBarCount()) ? &toolBars_[index] : nullptr; }

void Frame::ShowToolBar(int index, bool show) {
    ToolBar* bar = GetToolBar(index);
    // A missing bar, or no change in visibility, triggers no notification and no relayout.
    if (!bar || bar->visible == show) return;
    bar->visible = show;
    NotifyChange(Change::ToolBars);
    RecalcLayout();
}

bool Frame::IsToolBarVisible(int index) const {
    return index >= 0 && index < ToolBarCount() && toolBars_[index].visible;
}

bool Frame::CreateStatusBar(const std::vector<std::string>& indicators) {
    statusBar_.created = true;
    statusBar_.visible = true;
    statusBar_.indicators = indicators;
    // One lamp per indicator, all off, so OnIdle can index lit by indicator.
    statusBar_.lit.assign(indicators.size(), false);
    statusBar_.message = kIdleMessage;
    NotifyChange(Change::StatusBar);
    RecalcLayout();
    return true;
}

void Frame::SetMessageText(const std::string& text) {
    if (statusBar_.message == text) return;
    statusBar_.message = text;
    NotifyChange(Change::StatusBar);
}

void Frame::SetIdleMessage(const std::string& text) {
    idleMessage_ = text;
    SetMessageText(text);
}

void Frame::ShowStatusBar(bool show) {
    // Before CreateStatusBar, showing or hiding the bar does nothing.
    if (!statusBar_.created || statusBar_.visible == show) return;
    statusBar_.visible = show;
    NotifyChange(Change::StatusBar);
    RecalcLayout();
}

bool Frame::SetView(std::unique_ptr<View> view) {
    if (view_) {
        if (view_->IsWindow()) view_->DestroyWindow();
        view_.reset();
    }
    if (!view) {
        UpdateTitle();
        return true;
    }
    view_ = std::move(view);
    // The view is created as a child at ViewRect; if that fails it is dropped and the frame is
    // left with no view.
    if (!view_->CreateChild(this, ViewRect())) {
        view_.reset();
        UpdateTitle();
        return false;
    }
    UpdateTitle();
    return true;
}

std::unique_ptr<View> Frame::TakeView() {
    if (view_ && view_->IsWindow()) view_->DestroyWindow();
    std::unique_ptr<View> v = std::move(view_);
    UpdateTitle();
    return v;
}

Document* Frame::GetActiveDocument() const { return view_ ? view_->GetDocument() : nullptr; }

void Frame::UpdateTitle() {
    std::string title = appTitle_;
    // "App" with a document titled "a.slb" gives "App - a.slb"; an empty document title leaves
    // just "App".
    if (Document* doc = GetActiveDocument(); doc && !doc->GetTitle().empty()) title += " - " + doc->GetTitle();
    SetWindowText(title);
}

std::vector<CommandTarget*> Frame::RoutingChain() {
    std::vector<CommandTarget*> chain;
    // The targets are offered the command in this order.
    if (view_) chain.push_back(view_.get());
    if (Document* doc = GetActiveDocument()) chain.push_back(doc);
    chain.push_back(this);
    if (App* app = App::Get()) chain.push_back(app);
    return chain;
}

CmdUI Frame::UpdateCommand(int id) { return RouteUpdate(RoutingChain(), id); }

bool Frame::ExecuteCommand(int id) {
    // A disabled command is not run and reports false.
    if (!UpdateCommand(id).Enabled()) return false;
    // A message the last command left is dropped when the next one runs, and the pane goes back to
    // "Ready" only if it still shows that message, so a hover text in the pane is kept.
    if (idleMessage_ != kIdleMessage) {
        if (statusBar_.message == idleMessage_) SetMessageText(kIdleMessage);
        idleMessage_ = kIdleMessage;
    }
    return RouteCommand(RoutingChain(), id);
}

void Frame::FillRecentFiles(MenuItem& popup) {
    // The first recent-file item marks where the entries go, and its text is kept as the
    // placeholder.
    auto first = std::find_if(popup.items.begin(), popup.items.end(),
                              [](const MenuItem& m) { return m.type == MenuItem::Type::Command && IsRecentId(m.id); });
    if (first == popup.items.end()) return;
    const auto pos = first - popup.items.begin();
    std::string placeholder = first->text;
    // Every recent-file item is removed, including entries from an earlier fill, so refilling
    // never duplicates them.
    popup.items.erase(
        std::remove_if(popup.items.begin(), popup.items.end(),
                       [](const MenuItem& m) { return m.type == MenuItem::Type::Command && IsRecentId(m.id); }),
        popup.items.end());
    std::vector<MenuItem> entries;
    App* app = App::Get();
    const int count = app ? app->RecentFiles().Count() : 0;
    for (int i = 0; i < count; ++i) {
        MenuItem m;
        // Entries take consecutive ids from FileMruFirst; three recent files get FileMruFirst to
        // FileMruFirst+2.
        m.id = cmd::FileMruFirst + i;
        m.text = app->RecentFiles().MenuText(i);
        entries.push_back(std::move(m));
    }
    if (entries.empty()) {
        MenuItem m;
        m.id = cmd::FileMruFirst;
        // With no recent files, one disabled entry stands in. It keeps the placeholder's text
        // unless that text is empty or starts with '&'.
        m.text = placeholder.empty() || placeholder[0] == '&' ? "Recent File" : placeholder;
        m.enabled = false;
        entries.push_back(std::move(m));
    }
    // pos is still valid after the removal because no recent-file item came before it.
    popup.items.insert(popup.items.begin() + pos, entries.begin(), entries.end());
}

void Frame::UpdateMenuPopup(MenuItem& popup) {
    // Recent files are refreshed first, so their new entries go through the update pass too.
    FillRecentFiles(popup);
    for (MenuItem& m : popup.items) {
        if (m.type == MenuItem::Type::Popup) {
            UpdateMenuPopup(m);
            continue;
        }
        if (m.type != MenuItem::Type::Command) continue;
        CmdUI ui = UpdateCommand(m.id);
        m.enabled = ui.Enabled();
        m.checked = ui.Checked();
        // The text is replaced only when the update pass supplied one.
        if (ui.Text()) m.text = *ui.Text();
    }
    NotifyChange(Change::Menu);
}

void Frame::OnIdle() {
    bool changed = false;
    for (ToolBar& bar : toolBars_) {
        if (!bar.visible) continue;
        for (size_t i = 0; i < bar.buttons.size(); ++i) {
            // Separators are skipped, and their state entries stay untouched.
            if (bar.buttons[i] == 0) continue;
            CmdUI ui = UpdateCommand(bar.buttons[i]);
            CmdUI& old = bar.state[i];
            // Only a change in enabled or checked state triggers a notification, but the stored
            // state is always replaced.
            if (old.Enabled() != ui.Enabled() || old.Checked() != ui.Checked()) changed = true;
            old = ui;
        }
    }
    if (changed) NotifyChange(Change::ToolBars);
    bool lamps = false;
    for (size_t i = 0; i < statusBar_.indicators.size(); ++i) {
        const std::string& name = statusBar_.indicators[i];
        // Indicator names other than these three map to 0 and are never lit.
        const int k = name == "CAP"    ? key::CapsLock
                      : name == "NUM"  ? key::NumLock
                      : name == "SCRL" ? key::ScrollLock
                                       : 0;
        const bool on = k != 0 && GetBackend().KeyLockState(k);
        if (statusBar_.lit[i] != on) {
            statusBar_.lit[i] = on;
            lamps = true;
        }
    }
    if (lamps) NotifyChange(Change::StatusBar);
}

ToolBarLayout Frame::LayoutToolBars(int width) const {
    ToolBarLayout layout;
    constexpr int kMargin = 2;
    // The right edge is never closer than one button from the margin, so a narrow client still
    // fits one button per row; width 20 gives right = 34.
    const int right = std::max(width - kMargin, kMargin + kToolButtonSize);
    int x = kMargin;
    int row = 0;
    bool rowUsed = false;
    auto newRow = [&] {
        ++row;
        x = kMargin;
        rowUsed = false;
    };
    // Row 0 starts at y 3 and row 1 at y 41.
    auto top = [&] { return row * kToolBarRowHeight + 3; };
    for (int b = 0; b < ToolBarCount(); ++b) {
        const ToolBar& bar = toolBars_[b];
        if (!bar.visible) continue;
        int barWidth = 0;
        // The whole bar's width decides whether it fits the rest of the row; buttons {1, 0, 2}
        // take 33 + 6 + 33 = 72.
        for (int id : bar.buttons) barWidth += id == 0 ? kToolGapWidth : kToolButtonStep;
        // A bar moves to a new row only when the current row already holds buttons.
        if (rowUsed && x + kToolBarSeparatorWidth + barWidth > right) newRow();
        if (rowUsed) {
            layout.separators.push_back(Rect{x + 3, top() + 1, 2, kToolBarRowHeight - 8});
            x += kToolBarSeparatorWidth;
        }
        int image = 0;
        for (size_t i = 0; i < bar.buttons.size(); ++i) {
            const int id = bar.buttons[i];
            if (id == 0) {
                // A gap at the start of a row is dropped, so no row begins with empty space.
                if (x > kMargin) x += kToolGapWidth;
                continue;
            }
            // This wraps inside a bar wider than the client; a button at the start of a row is
            // always placed.
            if (x > kMargin && x + kToolButtonSize > right) newRow();
            layout.buttons.push_back(
                ToolButtonPlace{b, static_cast<int>(i), id, image++, Rect{x, top(), kToolButtonSize, kToolButtonSize}});
            x += kToolButtonStep;
            rowUsed = true;
        }
    }
    // No placed buttons means zero rows and zero height; two rows give a height of 76.
    layout.rows = layout.buttons.empty() ? 0 : row + 1;
    return layout;
}

Rect Frame::ViewRect() const {
    const Size client = GetClientSize();
    const int top = LayoutToolBars(client.cx).Height();
    const int bottom = (statusBar_.created && statusBar_.visible) ? kStatusBarHeight : 0;
    // The height is clamped at 0 when the toolbars and status bar take the whole client.
    return Rect{0, top, client.cx, std::max(0, client.cy - top - bottom)};
}

void Frame::RecalcLayout() {
    if (view_ && view_->IsWindow()) {
        const Rect r = ViewRect();
        // The view is moved only when its rectangle actually changed.
        if (!(r == view_->GetWindowRect())) view_->MoveWindow(r, true);
    }
}

void Frame::OnSize(int, int) { RecalcLayout(); }

void Frame::OnClose() {
    App* app = App::Get();
    if (!app) return;
    // A Cancel in save-or-discard stops the close and the program keeps running.
    if (!app->SaveAllModified()) return;
    app->CloseAllDocuments();
    app->Quit();
}

bool Frame::UserOpenMenu(int topIndex) {
    if (topIndex < 0 || topIndex >= static_cast<int>(menuBar_.items.size())) return false;
    MenuItem& popup = menuBar_.items[topIndex];
    if (popup.type != MenuItem::Type::Popup) return false;
    UpdateMenuPopup(popup);
    return true;
}

bool Frame::UserChooseMenuItem(int id) {
    // Recent-file entries are rebuilt in every top-level popup before the search, so a recent-file
    // id matches the current list even if its menu was not opened since the list changed.
    for (MenuItem& top : menuBar_.items)
        if (top.type == MenuItem::Type::Popup) FillRecentFiles(top);
    // Ids that are not in the menu are rejected.
    if (!menuBar_.Find(id)) return false;
    return ExecuteCommand(id);
}

bool Frame::UserClickToolButton(int id) {
    // Only buttons on visible bars can run their command.
    for (const ToolBar& bar : toolBars_)
        if (bar.visible && std::find(bar.buttons.begin(), bar.buttons.end(), id) != bar.buttons.end())
            return ExecuteCommand(id);
    return false;
}

bool Frame::UserAccelerator(const std::string& chord) {
    const std::string want = Upper(chord);
    if (want.empty()) return false;
    // Popups go on a stack and are searched after the current level, last pushed first, so the
    // first match in that order wins.
    std::vector<const MenuItem*> stack{&menuBar_};
    while (!stack.empty()) {
        const MenuItem* m = stack.back();
        stack.pop_back();
        for (const MenuItem& item : m->items) {
            if (item.type == MenuItem::Type::Popup) stack.push_back(&item);
            // Both the chord and the item's AcceleratorOf text go through Upper before they are
            // compared.
            if (item.type == MenuItem::Type::Command && Upper(AcceleratorOf(item.text)) == want)
                return ExecuteCommand(item.id);
        }
    }
    return false;
}

void Frame::UserHover(int id) {
    // All recent-file ids share one prompt.
    if (IsRecentId(id)) {
        SetMessageText("Open this document");
        return;
    }
    const CommandInfo* info = FindCommand(id);
    // An unknown id clears the message pane.
    SetMessageText(info ? StatusTextOf(info->prompt) : std::string());
}

// This restores the idle message, which may be one a command set.
void Frame::UserHoverEnd() { SetMessageText(idleMessage_); }

void Frame::UserClose() { OnClose(); }

void Frame::UserResize(int w, int h) { SetWindowSize(w, h); }

}  // namespace ui
