/*
 * Implements the window object on top of a replaceable back end. GetBackend returns the one
 * installed with SetBackend, or else a static headless one. A Window keeps its own rectangle,
 * style, text, visibility, timers and paint flags, and tells the back end about a change only once
 * MarkCreated has set created_. CreatePopup marks the window created, runs OnCreate and OnSize and
 * may show it. DestroyWindow undoes this and ends with PostNcDestroy. Invalidate sets the paint
 * flags that Paint consumes.
 */
#include "platform/ui/Window.h"

#include <vector>

#include "platform/ui/Backend.h"
#include "platform/ui/Headless.h"

namespace ui {

namespace {
// Not owned here; SetBackend(nullptr) returns to the headless fallback.
Backend* g_backend = nullptr;
}

Backend& GetBackend() {
    if (g_backend) return *g_backend;
    // Without a back end the program still runs: questions are answered
    // "cancel" and recorded as failures of the headless driver.
    static Headless fallback;
    return fallback;
}

void SetBackend(Backend* backend) { g_backend = backend; }

Window::Window(WindowKind kind) : kind_(kind) {}

// A window deleted without DestroyWindow still has its timers killed and the back end told, but
// OnDestroy and PostNcDestroy are not called.
Window::~Window() {
    if (created_) {
        for (const auto& [id, ms] : timers_) GetBackend().KillTimer(*this, id);
        timers_.clear();
        GetBackend().WindowChanged(*this, Change::Destroyed);
        created_ = false;
    }
}

void Window::MarkCreated() {
    created_ = true;
    NotifyChange(Change::Created);
}

void Window::NotifyChange(Change c) {
    if (created_) GetBackend().WindowChanged(*this, c);
}

bool Window::CreatePopup(const Rect& rect, unsigned styleBits, Window* parent, const std::string& title) {
    if (created_) return false;
    parent_ = parent;
    style_ = styleBits;
    rect_ = rect;
    text_ = title;
    shown_ = false;
    // Marked before OnCreate so that OnCreate can set timers (SetTimer ignores an uncreated
    // window). A result of -1 destroys the window again.
    MarkCreated();
    if (OnCreate() == -1) {
        DestroyWindow();
        return false;
    }
    OnSize(rect_.w, rect_.h);
    if (style_ & style::Visible) ShowWindow(true);
    return true;
}

bool Window::CreateChild(Window* parent, const Rect& rect) { return CreatePopup(rect, style::Visible, parent, ""); }

bool Window::DestroyWindow() {
    if (!created_) return false;
    OnDestroy();
    DestroyChildWindows();
    for (const auto& [id, ms] : timers_) GetBackend().KillTimer(*this, id);
    timers_.clear();
    GetBackend().WindowChanged(*this, Change::Destroyed);
    peer_.reset();
    created_ = false;
    shown_ = false;
    needsPaint_ = false;
    // No member may be touched after this call; the return uses none.
    PostNcDestroy();  // may delete this
    return true;
}

void Window::ModifyStyle(unsigned remove, unsigned add) {
    style_ = (style_ & ~remove) | add;
    NotifyChange(Change::Look);
}

void Window::SetWindowText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    NotifyChange(Change::Text);
}

void Window::EnableWindow(bool enable) {
    if (enable == enabled_) return;
    enabled_ = enable;
    NotifyChange(Change::Enabled);
}

bool Window::IsWindowVisible() const {
    if (!created_ || !shown_) return false;
    // Controls and views are visible only while every parent up the chain is; other windows depend
    // only on their own flag.
    if ((kind_ == WindowKind::Control || kind_ == WindowKind::View) && parent_) return parent_->IsWindowVisible();
    return true;
}

void Window::ShowWindow(bool show) {
    if (show == shown_) return;
    shown_ = show;
    NotifyChange(Change::Visibility);
}

void Window::MoveWindow(const Rect& rect, bool repaint) {
    const bool resized = rect.w != rect_.w || rect.h != rect_.h;
    rect_ = rect;
    NotifyChange(Change::Geometry);
    // OnSize runs only when width or height changed; a pure move skips it.
    if (resized && created_) OnSize(rect_.w, rect_.h);
    if (repaint) Invalidate(true);
}

void Window::SetWindowSize(int w, int h) {
    Rect r = rect_;
    r.w = w;
    r.h = h;
    MoveWindow(r, true);
}

void Window::CenterWindow() {
    Rect outer = GetBackend().DesktopRect();
    // Example: a 400 by 300 window centred on a 1920 by 1080 desktop at 0,0 gets x 760 and y 390.
    if (parent_ && parent_->IsWindow() && kind_ != WindowKind::Control) outer = parent_->GetWindowRect();
    Rect r = rect_;
    r.x = outer.x + outer.w / 2 - r.w / 2;
    r.y = outer.y + outer.h / 2 - r.h / 2;
    MoveWindow(r, false);
}

void Window::Invalidate(bool erase) {
    needsPaint_ = true;
    // Erase requests add up until the next Paint.
    eraseRequested_ = eraseRequested_ || erase;
    if (created_) GetBackend().Invalidate(*this, erase);
}

void Window::UpdateWindow() {
    if (created_ && needsPaint_) GetBackend().UpdateNow(*this);
}

void Window::Paint(Painter& painter) {
    const bool erase = eraseRequested_;
    // The flags are cleared before OnPaint, so an Invalidate from inside OnPaint asks for another
    // paint.
    needsPaint_ = false;
    eraseRequested_ = false;
    if (erase) OnEraseBackground(painter);
    OnPaint(painter);
}

void Window::SetTimer(int id, int ms) {
    if (!created_) return;
    // Setting the same id again overwrites its interval.
    timers_[id] = ms;
    GetBackend().SetTimer(*this, id, ms);
}

void Window::KillTimer(int id) {
    // Only timers this window set are passed to the back end.
    if (timers_.erase(id) && created_) GetBackend().KillTimer(*this, id);
}

void Window::SetTextColor(std::optional<Color> c) {
    textColor_ = c;
    NotifyChange(Change::Look);
}

void Window::SetFont(std::optional<Font> f) {
    font_ = std::move(f);
    NotifyChange(Change::Look);
}

WaitCursor::WaitCursor() { GetBackend().BeginWaitCursor(); }
WaitCursor::~WaitCursor() { GetBackend().EndWaitCursor(); }

}  // namespace ui
