/*
 * Maps each layer window to a Peer that holds the FLTK widgets showing it, and creates, updates
 * and destroys those widgets as the layer reports changes through WindowChanged. FLTK callbacks
 * and the installed dispatch hook reach the backend through one global instance. That instance
 * finds the layer window of a widget by walking its parents through owners_, then turns clicks,
 * typing, keys, menu picks and timer ticks into the layer's User calls. A syncing_ counter marks
 * changes the backend makes itself, so ControlEvent ignores the callbacks they set off, and
 * inputSource_ keeps a field's text from being rewritten while the dialog handles typing in it.
 * Install makes the object the current backend and print service, and the destructor restores both
 * and removes pending timeouts.
 */
#include "platform/fltk/FltkBackend.h"
#include "platform/fltk/FltkPainter.h"
#include "platform/fltk/FltkPrint.h"
#include "platform/fltk/FltkWidgets.h"

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <FL/Fl_Color_Chooser.H>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

namespace brennix::fltk {

namespace {

// The backend Install made current; it is null before Install and after that backend's destructor.
// Every FLTK callback and the dispatch hook reach the backend only through this pointer, so a
// callback that fires with no backend installed does nothing.
FltkBackend* g_instance = nullptr;

// Set with Fl::event_dispatch, so every FLTK event passes through DispatchEvent, which lets
// dialogs take keys before FLTK does. With no backend the event goes straight to FLTK's own
// handling.
int DispatchHook(int event, Fl_Window* window) {
    if (g_instance) return g_instance->DispatchEvent(event, window);
    return Fl::handle_(event, window);
}

}  // namespace

// One running layer timer, owned by timers_ under its (window, id) key. Its address is the user
// data that FLTK's timeout carries, so the timeout must be removed before the data is freed;
// KillTimer, Destroy and the destructor do so.
struct TimerData {
    FltkBackend* backend;
    ui::Window* window;
    int id;
    double period;
    // When FLTK's loop would fire it next; PumpMessages fires what is due.
    std::chrono::steady_clock::time_point due;
};

namespace {

// The steady-clock time that lies the given number of seconds from now, converted to the clock's
// own tick; for example, 0.25 gives now plus 250 ms.
std::chrono::steady_clock::time_point DueAfter(double seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// The callback rearms itself before it fires. repeat_timeout counts the next period from when this
// tick was scheduled, so ticks do not drift with handler time. The layer's OnTimer runs last, so a
// handler that kills the timer removes the timeout just added together with the data.
void TimerCallback(void* data) {
    auto* t = static_cast<TimerData*>(data);
    Fl::repeat_timeout(t->period, TimerCallback, data);
    t->due = DueAfter(t->period);
    t->backend->FireTimer(t->window, t->id);
}

// The callback of the control widgets and of a list view's inner browser. It passes 0 as the kind
// of event, which ControlEvent treats as a plain click or change.
void ControlCallback(Fl_Widget* widget, void*) {
    if (g_instance) g_instance->ControlEvent(widget, 0);
}

// An entry picked from the list of an editable combo. FLTK reports a pick
// only when it differs from the entry the menu button held last, and a list
// just filled holds its first entry: so every pick comes here, writes the
// entry into the field and reaches the dialog as a selection.
void ComboListPicked(Fl_Widget* button, void* data) {
    auto* menu = static_cast<Fl_Menu_Button*>(button);
    auto* combo = static_cast<Fl_Input_Choice*>(data);
    const Fl_Menu_Item* item = menu->mvalue();
    // An item without a label is ignored, and so is the case of no item at all.
    if (!item || !item->label()) return;
    combo->value(item->label());
    // Marking the menu button changed is how ControlEvent tells a pick from typing: it reads
    // changed() and clears it once the pick is reported.
    menu->set_changed();
    if (g_instance) g_instance->ControlEvent(combo, 0);
}

// Menu entries of a choice or combo, to be copied into the widget; their
// texts are kept in the given store, which the widget's menu points into.
std::vector<Fl_Menu_Item> MenuItemsOf(const std::vector<std::string>& texts, std::deque<std::string>& store) {
    store.clear();
    // The extra item stays all zero and ends the array, as FLTK menu arrays need.
    std::vector<Fl_Menu_Item> items(texts.size() + 1);
    // Zeroing every field leaves no flags, shortcut or callback set on the entries, so only their
    // text and label type are filled in below.
    for (auto& it : items) std::memset(static_cast<void*>(&it), 0, sizeof(it));
    for (size_t i = 0; i < texts.size(); ++i) {
        // The store is a deque, so push_back never moves earlier strings, and the text pointers
        // taken from them stay valid until the next clear.
        store.push_back(ToUtf8(texts[i]));
        items[i].text = store.back().c_str();
        items[i].labeltype_ = PlainLabel();
    }
    return items;
}

// The label alignment of a static control: inside its box, wrapped, from the top, with the
// horizontal side taken from its styles. CenterText wins over RightText, and a control with
// neither is aligned left.
int Align(const ui::Control& c) {
    int a = FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_TOP;
    if (c.HasStyle(ui::cs::CenterText))
        a |= FL_ALIGN_CENTER;
    else if (c.HasStyle(ui::cs::RightText))
        a |= FL_ALIGN_RIGHT;
    else
        a |= FL_ALIGN_LEFT;
    return a;
}

// The window's own font and text colour, where it has them.
void ApplyLook(Fl_Widget& widget, const ui::Window& w) {
    // Either value may be unset, which leaves FLTK's defaults. Only the label font and colour
    // change, so the text typed into an input keeps its own font.
    if (const auto& f = w.GetFont()) {
        widget.labelfont(FlFontOf(*f));
        widget.labelsize(FlSizeOf(*f));
    }
    if (const auto& tc = w.TextColor()) widget.labelcolor(FlColorOf(*tc));
}

// Takes a widget out of its group and deletes it once FLTK is done with it.
void DeleteChild(Fl_Group* group, Fl_Widget* child) {
    // Taking the child out first means the group no longer draws or handles it while its deferred
    // deletion is pending.
    group->remove(child);
    Fl::delete_widget(child);
}

// The dialog a control belongs to. It is null for a null window and for any window that is not a
// control.
ui::Dialog* OwnerDialog(ui::Window* w) {
    if (!w) return nullptr;
    if (auto* c = dynamic_cast<ui::Control*>(w)) return c->Owner();
    return nullptr;
}

}  // namespace

// The print support is built with this backend but becomes the print service only when Install
// runs.
FltkBackend::FltkBackend() : print_(std::make_unique<PrintSupport>(*this)) {}

FltkBackend::~FltkBackend() {
    // Each pending timeout carries a TimerData owned by this object. Removing the timeouts keeps
    // FLTK from calling back into freed data.
    for (auto& [key, data] : timers_) {
        (void)key;
        Fl::remove_timeout(TimerCallback, data.get());
    }
    // Only an installed backend puts back the backend and print service it replaced and takes the
    // dispatch hook away.
    if (installed_) {
        ui::SetBackend(previous_);
        brennix::gl::SetPrintService(previousPrint_);
        Fl::event_dispatch(nullptr);
    }
    // g_instance may belong to another backend installed later, so it is cleared only when it
    // points here.
    if (g_instance == this) g_instance = nullptr;
}

// Repeated calls do nothing. The current backend and print service are saved for the destructor,
// and this object takes both roles. Install also points g_instance and FLTK's event dispatch here,
// then sets FLTK's visual, scheme, default font size and tooltips, which hold for the whole
// program.
void FltkBackend::Install() {
    if (installed_) return;
    previous_ = &ui::GetBackend();
    previousPrint_ = brennix::gl::GetPrintService();
    ui::SetBackend(this);
    brennix::gl::SetPrintService(print_.get());
    g_instance = this;
    Fl::event_dispatch(DispatchHook);
    Fl::visual(FL_DOUBLE | FL_RGB);
    Fl::scheme("gtk+");
    FL_NORMAL_SIZE = 12;
    Fl_Tooltip::enable(1);
    installed_ = true;
}

// The installed backend, or null.
FltkBackend* FltkBackend::Instance() { return g_instance; }

// Null for a window that has no FLTK side yet, whose creation was put off because its dialog had
// no window, or that Destroy has removed.
Peer* FltkBackend::PeerOf(const ui::Window& w) const {
    auto it = peers_.find(&w);
    return it == peers_.end() ? nullptr : it->second.get();
}

Fl_Widget* FltkBackend::WidgetOf(const ui::Window& w) const {
    Peer* p = PeerOf(w);
    return p ? p->widget : nullptr;
}

Fl_Window* FltkBackend::TopWindowOf(const ui::Window& w) const {
    Peer* p = PeerOf(w);
    return p ? p->top : nullptr;
}

// Walks from the widget up through its parents to the first one registered in owners_. A click
// inside a group, or on a list view's inner browser, therefore resolves to the layer window that
// owns it. The result is null when no ancestor is registered.
ui::Window* FltkBackend::LayerWindowOf(const Fl_Widget* widget) const {
    for (const Fl_Widget* w = widget; w; w = w->parent()) {
        auto it = owners_.find(w);
        if (it != owners_.end()) return it->second;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Window changes

void FltkBackend::WindowChanged(ui::Window& w, ui::Change what) {
    NoCurrentGroup noGroup;
    // The counter stays raised for the whole change, so callbacks FLTK fires while widgets are
    // built or given values do not reach the dialog as user actions.
    ++syncing_;
    switch (what) {
        case ui::Change::Created:
            Create(w);
            // A maximised frame was built at its full height with the menu bar inside it.
            // Reporting the top window's size tells the layer that its client is the top height
            // minus the menu height.
            if (Peer* p = PeerOf(w); p && w.Kind() == ui::WindowKind::Frame && (w.GetStyle() & ui::style::Maximized)) {
                // The layer learns the client left below the menu bar.
                --syncing_;
                TopResized(w, p->top->w(), p->top->h());
                ++syncing_;
            }
            break;
        case ui::Change::Destroyed: Destroy(w); break;
        default: Sync(w, what); break;
    }
    --syncing_;
}

// A frame: its top window with the menu bar.
void FltkBackend::CreateFrame(ui::Window& w, const ui::Rect& r, Peer& peer) {
    // The menu bar's height in pixels. It is also kept as peer.menuHeight, by which views,
    // toolbars and the client size are offset.
    const int menuH = 25;
    // A maximised frame fills the screen with its menu bar; others
    // put the menu bar above the client rectangle they were given.
    const bool maximised = (w.GetStyle() & ui::style::Maximized) != 0;
    // For example, a frame whose client rectangle is 640x480 gets a 640x505 top window. A
    // maximised frame keeps its height, but never less than 26. Widths and heights are kept at 1
    // or more.
    auto* top = new TopWindow(*this, w, r.x, r.y, std::max(r.w, 1),
                              maximised ? std::max(r.h, menuH + 1) : std::max(r.h, 1) + menuH);
    // Between begin and end, the new menu bar becomes a child of the top window.
    top->begin();
    peer.menu = new FrameMenuBar(*this, w, 0, 0, top->w(), menuH);
    peer.menu->box(FL_FLAT_BOX);
    top->end();
    top->copy_label(LabelToUtf8(w.GetWindowText()).c_str());
    top->size_range(200, 150);
    // Making the top window resizable lets FLTK scale every child with it. This is why the bars
    // are laid out again after each resize.
    top->resizable(top);
    peer.menuHeight = menuH;
    peer.top = top;
    peer.widget = top;
}

// A dialog: a top window whose controls keep their places.
void FltkBackend::CreateDialog(ui::Window& w, const ui::Rect& r, Peer& peer) {
    auto* top = new TopWindow(*this, w, r.x, r.y, std::max(r.w, 1), std::max(r.h, 1));
    top->copy_label(LabelToUtf8(w.GetWindowText()).c_str());
    // Controls keep their places when the window changes size: FLTK
    // never scales them, the dialog's OnSize moves what it moves. A
    // dialog with the sizing border may take any size.
    top->resizable(nullptr);
    if (w.GetStyle() & ui::style::Resizable) top->size_range(1, 1);
    peer.top = top;
    peer.widget = top;
}

// A view inside its frame's window, or a popup in a window of its own.
void FltkBackend::CreatePaintWindow(ui::Window& w, const ui::Rect& r, Peer& peer) {
    ui::Window* parent = w.GetParent();
    Peer* pp = parent ? PeerOf(*parent) : nullptr;
    // A view with a parent that has a top window goes into that window, below the menu bar. Any
    // other view, and every popup, gets a window of its own whose child 0 is a paint widget
    // filling it; SyncGeometry and Invalidate rely on that child.
    if (w.Kind() == ui::WindowKind::View && pp && pp->top) {
        pp->top->begin();
        auto* pw = new PaintWidget(*this, w, r.x, r.y + pp->menuHeight, std::max(r.w, 1), std::max(r.h, 1));
        pp->top->end();
        pp->top->resizable(pp->top);
        peer.widget = pw;
    } else {
        auto* top = new TopWindow(*this, w, r.x, r.y, std::max(r.w, 1), std::max(r.h, 1));
        top->begin();
        new PaintWidget(*this, w, 0, 0, top->w(), top->h());
        top->end();
        top->copy_label(LabelToUtf8(w.GetWindowText()).c_str());
        // Without the Caption style the window gets no border.
        if (!(w.GetStyle() & ui::style::Caption)) top->border(0);
        // Owned and topmost popups stay above the program's windows.
        if ((pp && pp->top) || (w.GetStyle() & ui::style::Topmost)) top->set_non_modal();
        peer.top = top;
        peer.widget = top;
    }
}

// The widget of a control's kind and styles, in its dialog's window; its text
// and state come from SyncControl.  False when the dialog has no window.
bool FltkBackend::CreateControl(ui::Window& w, const ui::Rect& r, Peer& peer) {
    auto& c = static_cast<ui::Control&>(w);
    ui::Dialog* dlg = c.Owner();
    Peer* dp = dlg ? PeerOf(*dlg) : nullptr;
    // A control whose dialog has no top window gets no widget. Create then stores no peer for it.
    if (!dp || !dp->top) return false;
    // Between begin and end, each new widget becomes a child of the dialog's window, at its
    // rectangle in the dialog's coordinates.
    dp->top->begin();
    Fl_Widget* wd = nullptr;
    switch (c.ControlType()) {
        case ui::ControlKind::Static: {
            Fl_Box* box =
                c.HasStyle(ui::cs::Notify) ? new ClickBox(*this, r.x, r.y, r.w, r.h) : new Fl_Box(r.x, r.y, r.w, r.h);
            box->box(c.HasStyle(ui::cs::Border) ? FL_THIN_DOWN_FRAME : FL_NO_BOX);
            box->align(static_cast<Fl_Align>(Align(c)));
            wd = box;
            break;
        }
        case ui::ControlKind::Group: wd = new GroupFrame(r.x, r.y, r.w, r.h); break;
        case ui::ControlKind::Picture: {
            auto* box = new Fl_Box(r.x, r.y, r.w, r.h);
            box->box(c.HasStyle(ui::cs::Border) ? FL_THIN_DOWN_FRAME : FL_NO_BOX);
            wd = box;
            break;
        }
        case ui::ControlKind::PushButton: {
            Fl_Button* b = c.HasStyle(ui::cs::Default) ? new Fl_Return_Button(r.x, r.y, r.w, r.h)
                                                       : new Fl_Button(r.x, r.y, r.w, r.h);
            // Enter is the dialog's: the layer clicks the default button.
            b->shortcut(0);
            wd = b;
            break;
        }
        case ui::ControlKind::CheckBox: wd = new Fl_Check_Button(r.x, r.y, r.w, r.h); break;
        case ui::ControlKind::RadioButton: {
            auto* b = new Fl_Round_Button(r.x, r.y, r.w, r.h);
            // The button is FLTK's toggle type, not its radio type, so FLTK never clears the
            // button's siblings. Every check state comes from the layer, through the SyncControl
            // that follows each click.
            b->type(FL_TOGGLE_BUTTON);
            wd = b;
            break;
        }
        case ui::ControlKind::Edit: {
            // A read-only text of many lines is for reading: it scrolls.
            if (c.HasStyle(ui::cs::MultiLine) && c.HasStyle(ui::cs::ReadOnly)) {
                wd = new TextView(r.x, r.y, r.w, r.h);
                break;
            }
            Fl_Input* in = nullptr;
            if (c.HasStyle(ui::cs::MultiLine))
                in = new Fl_Multiline_Input(r.x, r.y, r.w, r.h);
            else if (c.HasStyle(ui::cs::RightText)) {
                in = new RightAlignedInput(r.x, r.y, r.w, r.h);
                // A right-aligned number field keeps the right-aligned class and takes FLTK's
                // integer input type.
                if (c.HasStyle(ui::cs::Number)) in->type(FL_INT_INPUT);
            } else if (c.HasStyle(ui::cs::Number))
                in = new Fl_Int_Input(r.x, r.y, r.w, r.h);
            else
                in = new Fl_Input(r.x, r.y, r.w, r.h);
            // With FL_WHEN_CHANGED the callback runs on every edit, so the dialog sees each
            // keystroke as it is typed.
            in->when(FL_WHEN_CHANGED);
            wd = in;
            break;
        }
        case ui::ControlKind::ComboBox: {
            // The template gives the height with the list dropped down.
            const int h = std::min(r.h, 24);
            if (c.HasStyle(ui::cs::DropList)) {
                auto* ch = new Fl_Choice(r.x, r.y, r.w, h);
                ch->down_box(FL_BORDER_BOX);
                wd = ch;
            } else {
                auto* ic = new Fl_Input_Choice(r.x, r.y, r.w, h);
                ic->when(FL_WHEN_CHANGED);
                // FL_WHEN_NOT_CHANGED makes a pick of the same entry as before call back too.
                // ComboListPicked takes the place of the combo's own handling of the menu button.
                ic->menubutton()->when(FL_WHEN_RELEASE | FL_WHEN_NOT_CHANGED);
                ic->menubutton()->callback(ComboListPicked, ic);
                wd = ic;
            }
            break;
        }
        case ui::ControlKind::ListBox: {
            auto* b = new Fl_Hold_Browser(r.x, r.y, r.w, r.h);
            // Setting the format character to 0 turns off FLTK's formatting codes at the start of
            // lines, so item texts show as they are.
            b->format_char(0);
            wd = b;
            break;
        }
        case ui::ControlKind::ListView: {
            // The list view is a group with two parts: a 20-pixel strip at the top for the column
            // title boxes that SyncListView adds, and a browser below it whose lines hold
            // tab-separated columns.
            auto* g = new Fl_Group(r.x, r.y, r.w, r.h);
            const int headH = 20;
            Fl_Browser* b =
                c.HasStyle(ui::cs::MultiSelect)
                    ? static_cast<Fl_Browser*>(new Fl_Multi_Browser(r.x, r.y + headH, r.w, std::max(r.h - headH, 1)))
                    : static_cast<Fl_Browser*>(new Fl_Hold_Browser(r.x, r.y + headH, r.w, std::max(r.h - headH, 1)));
            b->format_char(0);
            b->column_char('\t');
            // The browser, not the group, gets the callback and is registered in owners_, so
            // LayerWindowOf finds the list view from it. The general callback below therefore
            // skips list views.
            b->callback(ControlCallback);
            g->end();
            g->resizable(b);
            peer.browser = b;
            owners_[b] = &w;
            wd = g;
            break;
        }
        case ui::ControlKind::ScrollBar: {
            auto* sb = new Fl_Scrollbar(r.x, r.y, r.w, r.h);
            sb->type(FL_VERTICAL);
            // The bar is vertical and moves one unit per arrow step, so ControlEvent can read a
            // change of exactly 1 as a line step.
            sb->linesize(1);
            wd = sb;
            break;
        }
        case ui::ControlKind::Spin: wd = new SpinWidget(*this, r.x, r.y, r.w, r.h); break;
        case ui::ControlKind::ColorButton: {
            auto* b = new Fl_Button(r.x, r.y, r.w, r.h);
            b->box(FL_DOWN_BOX);
            wd = b;
            break;
        }
        case ui::ControlKind::Custom: wd = new PaintWidget(*this, w, r.x, r.y, r.w, r.h); break;
    }
    dp->top->end();
    // A kind the switch does not handle leaves wd null, and no peer is made.
    if (!wd) return false;
    if (c.ControlType() != ui::ControlKind::ListView) wd->callback(ControlCallback);
    wd->labeltype(PlainLabel());
    ApplyLook(*wd, w);
    peer.widget = wd;
    return true;
}

void FltkBackend::Create(ui::Window& w) {
    // A window that already has a peer is not created twice.
    if (PeerOf(w)) return;
    auto peer = std::make_unique<Peer>();
    peer->window = &w;
    const ui::Rect r = w.GetWindowRect();
    switch (w.Kind()) {
        case ui::WindowKind::Frame: CreateFrame(w, r, *peer); break;
        case ui::WindowKind::Dialog: CreateDialog(w, r, *peer); break;
        case ui::WindowKind::Popup:
        case ui::WindowKind::View: CreatePaintWindow(w, r, *peer); break;
        case ui::WindowKind::Control:
            // When the control cannot be made yet because its dialog has no window, no peer is
            // stored, and a later Created change can try again.
            if (!CreateControl(w, r, *peer)) return;
            break;
    }
    // owners_ maps the outer widget back to its layer window for LayerWindowOf.
    if (peer->widget) owners_[peer->widget] = &w;
    Peer* raw = peer.get();
    // The peer is stored before any syncing, so SyncControl and the bar builders can find it
    // through PeerOf.
    peers_[&w] = std::move(peer);
    // A new control gets its text and state first, then its visibility and enabled flag, because
    // FLTK widgets start out shown and active.
    if (w.Kind() == ui::WindowKind::Control) {
        SyncControl(w);
        if (!w.IsShown()) raw->widget->hide();
        if (!w.IsWindowEnabled()) raw->widget->deactivate();
    }
    // A view that shares its frame's window has no top window, so only its widget is hidden.
    if (w.Kind() == ui::WindowKind::View && !w.IsShown()) raw->widget->hide();
    if (w.Kind() == ui::WindowKind::Frame) {
        BuildMenu(w);
        BuildToolBars(w);
        BuildStatusBar(w);
    }
    // A top window is shown last, once its contents exist. A hidden one stays unmapped until a
    // Visibility change arrives.
    if (raw->top && w.IsShown()) SyncVisibility(w);
}

void FltkBackend::Destroy(ui::Window& w) {
    auto it = peers_.find(&w);
    if (it == peers_.end()) return;
    // The peer leaves the map first, so from here on PeerOf fails for this window, including in
    // callbacks that run while its widgets go away.
    std::unique_ptr<Peer> peer = std::move(it->second);
    peers_.erase(it);
    for (auto t = timers_.begin(); t != timers_.end();) {
        if (t->first.first == &w) {
            Fl::remove_timeout(TimerCallback, t->second.get());
            t = timers_.erase(t);
        } else {
            ++t;
        }
    }
    if (peer->browser) owners_.erase(peer->browser);
    // The menu array points into the peer's labels, which go with it.
    if (peer->menu) peer->menu->clear();
    Fl_Widget* widget = peer->widget;
    if (!widget) return;
    // Widgets of other layer windows inside this one are theirs to delete.
    if (auto* group = widget->as_group()) {
        for (int i = group->children() - 1; i >= 0; --i) {
            Fl_Widget* child = group->child(i);
            auto o = owners_.find(child);
            if (o != owners_.end() && o->second != &w) group->remove(child);
        }
    }
    owners_.erase(widget);
    // Any other widgets registered for this window, such as a list view's browser or tool buttons,
    // are dropped, so LayerWindowOf never returns a destroyed window.
    for (auto o = owners_.begin(); o != owners_.end();) {
        if (o->second == &w)
            o = owners_.erase(o);
        else
            ++o;
    }
    if (peer->top) peer->top->hide();
    if (Fl_Group* parent = widget->parent()) {
        parent->remove(widget);
        parent->redraw();
    }
    // The deletion is deferred, so a widget destroyed from inside its own callback is not freed
    // while that callback still runs.
    Fl::delete_widget(widget);
}

// A top window's modality is set only when it is first shown, and only for a dialog, from IsModal.
// A non-modal window is tied above the main frame. A focus request made while the window was
// hidden, kept in pendingFocus, is carried out once the window is shown.
void FltkBackend::SyncVisibility(ui::Window& w) {
    Peer* p = PeerOf(w);
    if (!p || !p->widget) return;
    if (p->top) {
        if (w.IsShown()) {
            if (!p->top->shown()) {
                if (auto* d = dynamic_cast<ui::Dialog*>(&w)) {
                    if (d->IsModal())
                        p->top->set_modal();
                    else
                        p->top->set_non_modal();
                }
                p->top->show();
                if (p->top->non_modal()) KeepAboveMainWindow(*p->top);
            }
            if (p->pendingFocus) {
                if (Peer* fp = PeerOf(*p->pendingFocus); fp && fp->widget) fp->FocusWidget()->take_focus();
                p->pendingFocus = nullptr;
            }
        } else {
            p->top->hide();
        }
        return;
    }
    // A child widget is shown or hidden inside its parent. The parent is redrawn to clear the
    // space a hidden widget left.
    if (w.IsShown())
        p->widget->show();
    else
        p->widget->hide();
    if (p->widget->parent()) p->widget->parent()->redraw();
}

// Acts only when both windows are shown and are different windows, since fl_xid has an X window
// only for a shown FLTK window. The X calls tie this backend to X11.
void FltkBackend::KeepAboveMainWindow(Fl_Window& top) {
    ui::App* app = ui::App::Get();
    Peer* main = app && app->MainFrame() ? PeerOf(*app->MainFrame()) : nullptr;
    if (!main || !main->top || main->top == &top || !main->top->shown() || !top.shown()) return;
    // A window manager keeps it above the main window; without one the
    // frame raises it again when clicked (RaiseOwnedWindows).
    XSetTransientForHint(fl_display, fl_xid(&top), fl_xid(main->top));
}

// Raises every shown non-modal top window other than the frame's own. Modal windows are left where
// they are.
void FltkBackend::RaiseOwnedWindows(ui::Window& frame) {
    Peer* fp = PeerOf(frame);
    if (!fp || !fp->top) return;
    for (const auto& [layer, peer] : peers_) {
        (void)layer;
        if (!peer->top || peer->top == fp->top || !peer->top->shown() || !peer->top->non_modal()) continue;
        XRaiseWindow(fl_display, fl_xid(peer->top));
    }
}

void FltkBackend::SyncGeometry(ui::Window& w) {
    Peer* p = PeerOf(w);
    if (!p || !p->widget) return;
    const ui::Rect r = w.GetWindowRect();
    if (w.Kind() == ui::WindowKind::Frame) {
        // The layer's rectangle is the frame's client area, so the menu height is added to it; for
        // example, an 800x600 client gives an 800x625 window.
        p->top->resize(r.x, r.y, std::max(r.w, 1), std::max(r.h, 1) + p->menuHeight);
        if (p->menu) p->menu->resize(0, 0, p->top->w(), p->menuHeight);
        // FLTK scaled the bars with the window: lay them out again.
        p->toolLayout = {};
        BuildToolBars(w);
        BuildStatusBar(w);
        return;
    }
    if (p->top) {
        p->top->resize(r.x, r.y, std::max(r.w, 1), std::max(r.h, 1));
        // A popup, or a view in its own window, has its paint widget (child 0) made to fill the
        // window again.
        if (p->top->children() > 0 && (w.Kind() == ui::WindowKind::Popup || w.Kind() == ui::WindowKind::View))
            p->top->child(0)->resize(0, 0, p->top->w(), p->top->h());
        return;
    }
    // A view inside a frame's window is moved below the menu bar. A control's rectangle is already
    // in its dialog's coordinates.
    int yOffset = 0;
    if (w.Kind() == ui::WindowKind::View) {
        if (Peer* fp = w.GetParent() ? PeerOf(*w.GetParent()) : nullptr) yOffset = fp->menuHeight;
    }
    int h = r.h;
    if (auto* c = dynamic_cast<ui::Control*>(&w); c && c->ControlType() == ui::ControlKind::ComboBox)
        h = std::min(h, 24);
    p->widget->resize(r.x, r.y + yOffset, std::max(r.w, 1), std::max(h, 1));
    if (p->widget->parent()) p->widget->parent()->redraw();
}

// Sends one change to its handler. Only the Enabled and Look changes act on the widget directly.
void FltkBackend::Sync(ui::Window& w, ui::Change what) {
    Peer* p = PeerOf(w);
    if (!p || !p->widget) return;
    switch (what) {
        case ui::Change::Visibility: SyncVisibility(w); break;
        case ui::Change::Geometry: SyncGeometry(w); break;
        case ui::Change::Text:
            // A top window shows its text as its title. A control's text goes through SyncControl,
            // which knows each widget's kind.
            if (p->top)
                p->top->copy_label(LabelToUtf8(w.GetWindowText()).c_str());
            else
                SyncControl(w);
            break;
        case ui::Change::Enabled:
            if (w.IsWindowEnabled())
                p->widget->activate();
            else
                p->widget->deactivate();
            break;
        case ui::Change::State: SyncControl(w); break;
        case ui::Change::Focus: {
            auto* d = dynamic_cast<ui::Dialog*>(&w);
            ui::Control* f = d ? d->GetFocus() : nullptr;
            Peer* fp = f ? PeerOf(*f) : nullptr;
            if (!fp || !fp->widget) break;
            // Focus is taken at once only in a shown window. Otherwise it is stored for
            // SyncVisibility to apply when the window appears.
            if (p->top && p->top->shown())
                fp->FocusWidget()->take_focus();
            else
                p->pendingFocus = f;
            break;
        }
        case ui::Change::Look:
            ApplyLook(*p->widget, w);
            p->widget->redraw();
            break;
        case ui::Change::Menu: BuildMenu(w); break;
        case ui::Change::ToolBars: BuildToolBars(w); break;
        case ui::Change::StatusBar: BuildStatusBar(w); break;
        default: break;
    }
}

// A list view: its column titles, then its lines, kept where the user
// scrolled them.
void FltkBackend::SyncListView(const ui::ListView& list, Peer& p) {
    const ui::ListView* lv = &list;
    Fl_Browser* b = p.browser;
    auto* g = static_cast<Fl_Group*>(p.widget);
    // Column titles.
    for (Fl_Box* h : p.headers) {
        DeleteChild(g, h);
    }
    p.headers.clear();
    std::vector<int> widths;
    int x = g->x();
    g->begin();
    for (const auto& col : lv->Columns()) {
        // A column with a width of zero or less is shown 80 pixels wide.
        const int cw = col.width > 0 ? col.width : 80;
        auto* h = new Fl_Box(x, g->y(), cw, 20);
        h->box(FL_THIN_UP_BOX);
        h->copy_label(ToUtf8(col.text).c_str());
        h->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
        h->labeltype(PlainLabel());
        p.headers.push_back(h);
        widths.push_back(cw);
        x += cw;
    }
    g->end();
    // FLTK's column-width array ends with a 0. The browser keeps the pointer to it, so the array
    // lives in the peer.
    widths.push_back(0);
    p.columnWidths = std::move(widths);
    b->column_widths(p.columnWidths.data());
    // The list stays where the user scrolled it; an item that has
    // just become selected is brought into view.
    const int top = b->position();
    // Which lines were selected is recorded before the lines are cleared, so that an item that has
    // just become selected can be found.
    std::vector<bool> wasSelected(static_cast<size_t>(b->size()));
    for (int i = 0; i < b->size(); ++i) wasSelected[static_cast<size_t>(i)] = b->selected(i + 1) != 0;
    b->clear();
    for (const auto& item : lv->Items()) {
        std::string line;
        for (size_t i = 0; i < item.texts.size(); ++i) {
            if (i) line += '\t';
            line += item.texts[i];
        }
        b->add(ToUtf8(line).c_str());
    }
    b->position(top);
    int newlySelected = -1;
    for (int i = 0; i < lv->GetItemCount(); ++i) {
        if (!lv->IsSelected(i)) continue;
        b->select(i + 1, 1);
        const bool was = static_cast<size_t>(i) < wasSelected.size() && wasSelected[static_cast<size_t>(i)];
        if (!was && newlySelected < 0) newlySelected = i;
    }
    if (newlySelected >= 0) b->make_visible(newlySelected + 1);
    g->redraw();
}

// Copies the layer's text and state into the control's widget, converting texts with ToUtf8. It
// does nothing for a window that is not a control or has no widget.
void FltkBackend::SyncControl(ui::Window& w) {
    auto* c = dynamic_cast<ui::Control*>(&w);
    Peer* p = PeerOf(w);
    if (!c || !p || !p->widget) return;
    Fl_Widget* wd = p->widget;
    const std::string text = w.GetWindowText();
    switch (c->ControlType()) {
        case ui::ControlKind::Static:
        case ui::ControlKind::Group: wd->copy_label(ToUtf8(StripAccessMarks(text)).c_str()); break;
        case ui::ControlKind::PushButton: wd->copy_label(ToUtf8(text).c_str()); break;
        case ui::ControlKind::CheckBox:
        case ui::ControlKind::RadioButton: {
            wd->copy_label(ToUtf8(text).c_str());
            static_cast<Fl_Button*>(wd)->value(static_cast<ui::Button*>(c)->GetCheck() ? 1 : 0);
            break;
        }
        case ui::ControlKind::Picture: {
            const ui::Image& img = static_cast<ui::Picture*>(c)->GetImage();
            auto* box = static_cast<Fl_Box*>(wd);
            // The old image is taken off the box before it is freed. The pixels are kept in the
            // peer because Fl_RGB_Image does not copy them by default. A depth of 0 leaves the box
            // without an image.
            box->image(nullptr);
            p->image.reset();
            if (const int depth = ImagePixels(img, 0, 0, img.width, img.height, p->pixels)) {
                p->image = std::make_unique<Fl_RGB_Image>(p->pixels.data(), img.width, img.height, depth);
                box->image(p->image.get());
            }
            break;
        }
        case ui::ControlKind::Edit: {
            if (auto* view = dynamic_cast<TextView*>(wd)) {
                if (const std::string shown = ToUtf8(text); shown != view->Text()) view->SetText(shown);
                break;
            }
            auto* in = static_cast<Fl_Input*>(wd);
            // The field the user is typing in is left alone while the dialog handles that typing
            // (see TypedIn), so its caret and edit are not disturbed.
            if (wd == inputSource_) break;
            const std::string shown = ToUtf8(text);
            if (shown != in->value()) in->value(shown.c_str());
            auto* e = static_cast<ui::Edit*>(c);
            in->readonly(e->IsReadOnly() ? 1 : 0);
            // A read-only edit is drawn on the dialog's grey, as a disabled
            // one, so that it does not look as if it took typing.
            in->color(e->IsReadOnly() ? FL_BACKGROUND_COLOR : FL_BACKGROUND2_COLOR);
            // The selection in bytes of the shown text.
            const int len = static_cast<int>(text.size());
            // Selection offsets are in the program's text. Converting the prefix before an offset
            // gives the matching byte offset in the shown UTF-8.
            const auto shownAt = [&](int at) {
                return static_cast<int>(ToUtf8(text.substr(0, static_cast<size_t>(at))).size());
            };
            // A negative offset, or one past the end, means the end of the text. For example, with
            // "abc", SelStart 0 and SelEnd -1 put the caret at 3 and the mark at 0, which selects
            // everything.
            const int s = e->SelStart() < 0 ? len : std::min(e->SelStart(), len);
            const int en = e->SelEnd() < 0 ? len : std::min(e->SelEnd(), len);
            in->position(shownAt(en), shownAt(s));
            break;
        }
        case ui::ControlKind::ComboBox: {
            auto* cb = static_cast<ui::ComboBox*>(c);
            std::vector<Fl_Menu_Item> items = MenuItemsOf(cb->Items(), p->itemTexts);
            if (auto* ch = dynamic_cast<Fl_Choice*>(wd)) {
                ch->copy(items.data());
                // A selection out of range first sets -1. A negative selection then clears the
                // choice with a null item, so no entry shows.
                ch->value(cb->GetCurSel() >= 0 && cb->GetCurSel() < cb->GetCount() ? cb->GetCurSel() : -1);
                if (cb->GetCurSel() < 0) ch->value(static_cast<const Fl_Menu_Item*>(nullptr));
            } else if (auto* ic = dynamic_cast<Fl_Input_Choice*>(wd)) {
                ic->menubutton()->copy(items.data());
                // The field's text is replaced only when it differs and the user is not typing in
                // this widget.
                if (ToUtf8(text) != ic->value() && wd != inputSource_) ic->value(ToUtf8(text).c_str());
            }
            wd->redraw();
            break;
        }
        case ui::ControlKind::ListBox: {
            auto* lb = static_cast<ui::ListBox*>(c);
            auto* b = static_cast<Fl_Browser*>(wd);
            // The list stays where the user scrolled it; selecting brings
            // the selection into view.
            const int top = b->position();
            b->clear();
            for (const std::string& s : lb->Items()) b->add(ToUtf8(s).c_str());
            b->position(top);
            // Browser lines count from 1, so the layer's selection index is moved up by one.
            if (lb->GetCurSel() >= 0) b->select(lb->GetCurSel() + 1);
            break;
        }
        case ui::ControlKind::ListView: SyncListView(*static_cast<ui::ListView*>(c), *p); break;
        case ui::ControlKind::ScrollBar: {
            auto* sb = static_cast<ui::ScrollBar*>(c);
            auto* s = static_cast<Fl_Scrollbar*>(wd);
            // The range is kept at 1 or more. The thumb size is 8/(range+8), but never below 0.08;
            // for example, a range of 8 gives 0.5 and a range of 92 gives 0.08.
            const int range = std::max(1, sb->GetMax() - sb->GetMin());
            s->slider_size(std::max(0.08, std::min(1.0, 8.0 / (range + 8))));
            s->bounds(sb->GetMin(), sb->GetMax());
            s->value(sb->GetScrollPos());
            break;
        }
        case ui::ControlKind::ColorButton: {
            auto* cb = static_cast<ui::ColorButton*>(c);
            wd->color(FlColorOf(cb->GetColor()));
            wd->redraw();
            break;
        }
        case ui::ControlKind::Spin:
        case ui::ControlKind::Custom: wd->redraw(); break;
    }
}

// ---------------------------------------------------------------------------
// Frames: menu bar, toolbars, status bar

void FltkBackend::BuildMenu(ui::Window& w) {
    auto* frame = dynamic_cast<ui::Frame*>(&w);
    Peer* p = PeerOf(w);
    if (!frame || !p || !p->menu) return;
    // Flat item list with submenus, as FLTK's menu arrays take them.
    std::vector<Fl_Menu_Item> items;
    // FLTK keeps pointers to the label texts: they live in the peer until
    // the next build.
    std::deque<std::string> newLabels;
    auto blank = [] {
        Fl_Menu_Item it;
        std::memset(static_cast<void*>(&it), 0, sizeof(it));
        return it;
    };
    // Works recursively. A popup adds an item flagged as a submenu, then its children, then a zero
    // item that ends the submenu, since FLTK menu arrays nest this way. A separator sets a divider
    // on the item before it, and a separator with nothing before it is dropped.
    std::function<void(const ui::MenuItem&)> add = [&](const ui::MenuItem& popup) {
        for (size_t i = 0; i < popup.items.size(); ++i) {
            const ui::MenuItem& m = popup.items[i];
            if (m.type == ui::MenuItem::Type::Separator) {
                if (!items.empty()) items.back().flags |= FL_MENU_DIVIDER;
                continue;
            }
            Fl_Menu_Item it = blank();
            std::string label = m.text;
            // The accelerator is read from the full text, while the label keeps only the part
            // before the first tab.
            const std::string accel = ui::AcceleratorOf(m.text);
            const size_t tab = label.find('\t');
            if (tab != std::string::npos) label = label.substr(0, tab);
            newLabels.push_back(LabelToUtf8(label));
            it.text = newLabels.back().c_str();
            it.labeltype_ = PlainLabel();
            if (!m.enabled) it.flags |= FL_MENU_INACTIVE;
            if (m.type == ui::MenuItem::Type::Popup) {
                it.flags |= FL_SUBMENU;
                items.push_back(it);
                add(m);
                items.push_back(blank());
            } else {
                it.shortcut_ = ShortcutOf(accel);
                // The command id travels as the item's user data. The callback finds the frame by
                // walking up from the menu bar through LayerWindowOf.
                it.user_data_ = reinterpret_cast<void*>(static_cast<intptr_t>(m.id));
                it.callback_ = [](Fl_Widget* wdg, void* data) {
                    if (!g_instance) return;
                    if (ui::Window* fw = g_instance->LayerWindowOf(wdg))
                        g_instance->MenuChosen(*fw, static_cast<int>(reinterpret_cast<intptr_t>(data)));
                };
                // A checked item is shown as a toggle that is switched on.
                if (m.checked) it.flags |= FL_MENU_TOGGLE | FL_MENU_VALUE;
                items.push_back(it);
            }
        }
    };
    add(frame->GetMenuBar());
    items.push_back(blank());
    // The menu's copy keeps pointers into newLabels. Moving a deque keeps its elements where they
    // are, so those pointers stay valid in menuLabels, and the old labels are freed only after the
    // menu stops using them.
    p->menu->copy(items.data());
    p->menuLabels = std::move(newLabels);
    p->menu->redraw();
}

// Lets the frame update each top-level popup, then rebuilds the menu with syncing_ raised.
void FltkBackend::RefreshMenu(ui::Window& w) {
    auto* frame = dynamic_cast<ui::Frame*>(&w);
    if (!frame) return;
    for (ui::MenuItem& top : frame->GetMenuBar().items)
        if (top.type == ui::MenuItem::Type::Popup) frame->UpdateMenuPopup(top);
    NoCurrentGroup noGroup;
    ++syncing_;
    BuildMenu(w);
    --syncing_;
}

void FltkBackend::MenuChosen(ui::Window& w, int id) {
    if (auto* frame = dynamic_cast<ui::Frame*>(&w)) frame->UserChooseMenuItem(id);
}

void FltkBackend::ToolClicked(ui::Window& w, int id) {
    if (auto* frame = dynamic_cast<ui::Frame*>(&w)) frame->UserClickToolButton(id);
}

void FltkBackend::BuildToolBars(ui::Window& w) {
    auto* frame = dynamic_cast<ui::Frame*>(&w);
    Peer* p = PeerOf(w);
    if (!frame || !p || !p->top) return;
    const ui::ToolBarLayout layout = frame->LayoutToolBars(p->top->w());
    // The same buttons in the same places: only their states change.
    if (layout == p->toolLayout && !p->toolWidgets.empty()) {
        size_t next = 0;
        for (const ui::ToolButtonPlace& place : layout.buttons) {
            while (next < p->toolWidgets.size() && !dynamic_cast<ToolButton*>(p->toolWidgets[next])) ++next;
            if (next >= p->toolWidgets.size()) break;
            auto* tb = static_cast<ToolButton*>(p->toolWidgets[next++]);
            const ui::ToolBar* bar = frame->GetToolBar(place.bar);
            if (bar && static_cast<size_t>(place.button) < bar->state.size())
                tb->SetState(bar->state[place.button].Enabled(), bar->state[place.button].Checked());
            tb->redraw();
        }
        return;
    }
    // Otherwise everything is rebuilt: the old tool widgets are unregistered and deleted.
    p->toolLayout = layout;
    for (Fl_Widget* t : p->toolWidgets) {
        owners_.erase(t);
        DeleteChild(p->top, t);
    }
    p->toolWidgets.clear();
    // Layout coordinates are relative to the client area, so every y is moved below the menu bar.
    const int top = p->menuHeight;
    p->top->begin();
    for (const ui::Rect& r : layout.separators) {
        auto* sep = new Fl_Box(r.x, top + r.y, r.w, r.h);
        sep->box(FL_THIN_DOWN_BOX);
        p->toolWidgets.push_back(sep);
    }
    for (const ui::ToolButtonPlace& place : layout.buttons) {
        ui::ToolBar* bar = frame->GetToolBar(place.bar);
        auto* tb = new ToolButton(place.rect.x, top + place.rect.y, place.rect.w, place.rect.h, place.id);
        const ui::CommandInfo* info = ui::FindCommand(place.id);
        if (info) tb->copy_tooltip(ToUtf8(ui::TooltipOf(info->prompt)).c_str());
        tb->SetPicture(bar->images.Empty() ? nullptr : &bar->images, place.image, bar->imageCount);
        if (static_cast<size_t>(place.button) < bar->state.size())
            tb->SetState(bar->state[place.button].Enabled(), bar->state[place.button].Checked());
        tb->callback([](Fl_Widget* wdg, void*) {
            if (!g_instance) return;
            auto* t = static_cast<ToolButton*>(wdg);
            // The callback finds the frame from the button's parent, the frame's top window, and
            // sends the button's command id.
            if (ui::Window* fw = g_instance->LayerWindowOf(t->parent())) g_instance->ToolClicked(*fw, t->CommandId());
        });
        p->toolWidgets.push_back(tb);
    }
    p->top->end();
    p->top->redraw();
}

void FltkBackend::RefreshFrameBars(ui::Window& w) {
    NoCurrentGroup noGroup;
    ++syncing_;
    BuildToolBars(w);
    BuildStatusBar(w);
    --syncing_;
}

void FltkBackend::BuildStatusBar(ui::Window& w) {
    auto* frame = dynamic_cast<ui::Frame*>(&w);
    Peer* p = PeerOf(w);
    if (!frame || !p || !p->top) return;
    const ui::StatusBar& sb = frame->GetStatusBar();
    // A status bar that was not created, or is hidden, has its group removed.
    if (!sb.created || !sb.visible) {
        if (p->status) {
            DeleteChild(p->top, p->status);
            p->status = nullptr;
            p->statusPanes.clear();
        }
        return;
    }
    const int h = ui::kStatusBarHeight;
    const int y = p->top->h() - h;
    const int width = p->top->w();
    // The widgets are rebuilt only when none exist or the number of panes differs from the
    // indicator count plus one. Otherwise the existing panes are moved and relabelled.
    if (!p->status || static_cast<int>(p->statusPanes.size()) != static_cast<int>(sb.indicators.size()) + 1) {
        if (p->status) DeleteChild(p->top, p->status);
        p->statusPanes.clear();
        p->top->begin();
        p->status = new Fl_Group(0, y, width, h);
        p->status->box(FL_FLAT_BOX);
        auto* msg = new Fl_Box(0, y, width, h);
        msg->box(FL_THIN_DOWN_BOX);
        msg->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
        msg->labeltype(PlainLabel());
        p->statusPanes.push_back(msg);
        for (size_t i = 0; i < sb.indicators.size(); ++i) {
            auto* ind = new Fl_Box(0, y, 48, h);
            ind->box(FL_THIN_DOWN_BOX);
            p->statusPanes.push_back(ind);
        }
        p->status->end();
        p->top->end();
    }
    const int indW = 48;
    const int n = static_cast<int>(sb.indicators.size());
    p->status->resize(0, y, width, h);
    // Indicators take 48 pixels each at the right, and the message takes the rest. For example, a
    // width of 800 with 3 indicators gives a 656-pixel message and indicators at 656, 704 and 752.
    p->statusPanes[0]->resize(0, y, std::max(width - n * indW, 1), h);
    p->statusPanes[0]->copy_label(ToUtf8(sb.message).c_str());
    for (int i = 0; i < n; ++i) {
        Fl_Box* ind = p->statusPanes[static_cast<size_t>(i) + 1];
        ind->resize(width - (n - i) * indW, y, indW, h);
        const bool lit = static_cast<size_t>(i) < sb.lit.size() && sb.lit[static_cast<size_t>(i)];
        // An indicator that is not lit shows an empty label.
        ind->copy_label(lit ? ToUtf8(sb.indicators[static_cast<size_t>(i)]).c_str() : "");
    }
    p->status->redraw();
}

// ---------------------------------------------------------------------------
// Input

std::vector<std::string> DroppedFilePaths(const std::string& text) {
    // Splits dropped text into one item per line and keeps only absolute local paths.
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < text.size()) {
        // A line may end with CR or LF. A CRLF pair leaves an empty line, which is skipped.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.rfind("file:", 0) == 0) {
            line.erase(0, 5);
            if (line.rfind("//", 0) == 0) {
                const std::size_t slash = line.find('/', 2);
                const std::string host = line.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
                if (slash == std::string::npos || (!host.empty() && host != "localhost")) continue;
                line.erase(0, slash);
            }
            std::string decoded;
            for (std::size_t i = 0; i < line.size(); ++i) {
                // A percent sign is decoded only when two hex digits follow it; otherwise it stays
                // as it is.
                if (line[i] == '%' && i + 2 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i + 1])) &&
                    std::isxdigit(static_cast<unsigned char>(line[i + 2]))) {
                    decoded += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else {
                    decoded += line[i];
                }
            }
            line = decoded;
        }
        // Lines that are not URIs pass through unchanged when they start with a slash.
        if (!line.empty() && line[0] == '/') paths.push_back(line);
    }
    return paths;
}

void FltkBackend::FilesDropped(const std::string& text) {
    const std::vector<std::string> paths = DroppedFilePaths(text);
    // Nothing is sent when no path was found.
    if (ui::App* app = ui::App::Get(); app && !paths.empty()) app->UserDropFiles(paths);
}

// A window's close request goes to the frame's or the dialog's UserClose, or to a popup's
// OnPopupClose. Other windows ignore it.
void FltkBackend::TopClosed(ui::Window& w) {
    if (auto* frame = dynamic_cast<ui::Frame*>(&w)) {
        frame->UserClose();
    } else if (auto* d = dynamic_cast<ui::Dialog*>(&w)) {
        d->UserClose();
    } else if (w.Kind() == ui::WindowKind::Popup) {
        w.OnPopupClose();
    }
}

void FltkBackend::TopResized(ui::Window& w, int width, int height) {
    Peer* p = PeerOf(w);
    if (!p) return;
    if (auto* frame = dynamic_cast<ui::Frame*>(&w)) {
        if (p->menu) p->menu->resize(0, 0, width, p->menuHeight);
        // The frame's client height leaves out the menu bar and is at least 1; for example, an
        // 800x625 window gives UserResize(800, 600).
        frame->UserResize(width, std::max(height - p->menuHeight, 1));
        // FLTK scaled the bars with the window: lay them out again.
        p->toolLayout = {};
        RefreshFrameBars(w);
    } else if (auto* view = dynamic_cast<ui::View*>(&w)) {
        view->UserResize(width, height);
    } else if (auto* dialog = dynamic_cast<ui::Dialog*>(&w)) {
        dialog->UserResize(width, height);
    }
}

void FltkBackend::ControlEvent(Fl_Widget* widget, int what) {
    // Callbacks fired while the backend itself changes widgets are not user actions.
    if (syncing_) return;
    // Under a modal window (a message box a check put up while the button
    // was held) the release of the button reaches it all the same: it does
    // nothing, as the press would not have.
    if (Fl::modal() && widget->top_window() != Fl::modal()) return;
    ui::Window* lw = LayerWindowOf(widget);
    auto* c = dynamic_cast<ui::Control*>(lw);
    ui::Dialog* d = OwnerDialog(lw);
    // Only controls that belong to a dialog report anything.
    if (!c || !d) return;
    const int id = c->GetDlgCtrlID();
    switch (c->ControlType()) {
        case ui::ControlKind::Static:
            // A kind of 2 reports a double click, and any other value a click.
            if (what == 2)
                d->UserDoubleClick(id);
            else
                d->UserClick(id);
            break;
        case ui::ControlKind::PushButton: d->UserClick(id); break;
        case ui::ControlKind::CheckBox:
        case ui::ControlKind::RadioButton:
            d->UserClick(id);
            // The widget is synced again after the click, so it shows the layer's check state
            // rather than FLTK's own toggle.
            if (PeerOf(*c)) SyncControl(*c);
            break;
        case ui::ControlKind::Edit: {
            auto* input = dynamic_cast<Fl_Input*>(widget);
            if (!input) break;  // a text view takes no typing
            // The text is converted back with FromUtf8 and sent through TypedIn, which shields
            // this widget from being rewritten during the call.
            TypedIn(*d, id, widget, FromUtf8(input->value()));
            // A handler that rewrote the text, or a character that the
            // program's texts cannot hold, shows what the program has.
            if (PeerOf(*c) && ToUtf8(c->GetWindowText()) != input->value()) SyncControl(*c);
            break;
        }
        case ui::ControlKind::ComboBox: {
            if (auto* ch = dynamic_cast<Fl_Choice*>(widget)) {
                d->UserSelect(id, ch->value());
            } else if (auto* ic = dynamic_cast<Fl_Input_Choice*>(widget)) {
                const std::string text = FromUtf8(ic->value());
                auto* cb = static_cast<ui::ComboBox*>(c);
                // A pick counts only when the menu button was marked changed and the field now
                // holds that entry's text. The flag is then cleared, so later typing is reported
                // as typing.
                const int index = ic->menubutton()->changed() ? ic->menubutton()->value() : -1;
                if (index >= 0 && index < cb->GetCount() && cb->GetLBText(index) == text) {
                    ic->menubutton()->clear_changed();
                    d->UserSelect(id, index);
                } else {
                    TypedIn(*d, id, widget, text);
                }
            }
            break;
        }
        case ui::ControlKind::ListBox: {
            auto* b = static_cast<Fl_Browser*>(widget);
            const int line = b->value();
            // A browser value of 0 means no line is selected. event_clicks above 0 marks a double
            // click.
            if (line <= 0) break;
            if (Fl::event_clicks() > 0)
                d->UserDoubleClick(id, line - 1);
            else
                d->UserSelect(id, line - 1);
            break;
        }
        case ui::ControlKind::ListView: {
            auto* lv = static_cast<ui::ListView*>(c);
            Peer* p = PeerOf(*c);
            Fl_Browser* b = p ? p->browser : nullptr;
            if (!b) break;
            // The item whose selection differs between the browser and the layer is the one the
            // user acted on. If there is none, the browser's current line is used.
            int item = -1;
            for (int i = 0; i < lv->GetItemCount() && i < b->size(); ++i)
                if ((b->selected(i + 1) != 0) != lv->IsSelected(i)) {
                    item = i;
                    break;
                }
            if (item < 0) item = b->value() - 1;
            if (item < 0) break;
            // Ctrl or Shift held down extends the selection instead of replacing it.
            const bool extend = (Fl::event_state() & (FL_CTRL | FL_SHIFT)) != 0;
            if (Fl::event_clicks() > 0 && Fl::event() == FL_PUSH)
                d->UserDoubleClick(id, item);
            else
                d->UserSelectItem(id, item, extend);
            // The browser is synced again so it shows the selection the layer kept.
            if (PeerOf(*c)) SyncControl(*c);
            break;
        }
        case ui::ControlKind::ScrollBar: {
            auto* sb = static_cast<ui::ScrollBar*>(c);
            auto* s = static_cast<Fl_Scrollbar*>(widget);
            const int v = s->value();
            // The difference between the bar's value and the layer's position picks the kind of
            // scroll. A drag tracks the thumb. A release that jumped more than 1 sets the position
            // and ends the scroll. A step of 1 is a line, and any other step is a page. For
            // example, position 10 and value 9 give LineUp.
            const int delta = v - sb->GetScrollPos();
            if (Fl::event() == FL_DRAG) {
                d->UserScroll(id, ui::sb::ThumbTrack, v);
            } else if (Fl::event() == FL_RELEASE && delta != 0 && std::abs(delta) > 1) {
                d->UserScroll(id, ui::sb::ThumbPosition, v);
                d->UserScroll(id, ui::sb::EndScroll, v);
            } else if (delta == -1) {
                d->UserScroll(id, ui::sb::LineUp, v);
            } else if (delta == 1) {
                d->UserScroll(id, ui::sb::LineDown, v);
            } else if (delta < 0) {
                d->UserScroll(id, ui::sb::PageUp, v);
            } else if (delta > 0) {
                d->UserScroll(id, ui::sb::PageDown, v);
            }
            // The bar shows only what the dialog sets.
            if (PeerOf(*c)) SyncControl(*c);
            break;
        }
        case ui::ControlKind::Spin:
            // Kinds 3 and 4 are the two spin directions; 3 passes true to UserSpin.
            if (what == 3 || what == 4) d->UserSpin(id, what == 3);
            break;
        case ui::ControlKind::ColorButton: {
            auto* cb = static_cast<ui::ColorButton*>(c);
            uchar r = static_cast<uchar>(ui::RedOf(cb->GetColor()));
            uchar g = static_cast<uchar>(ui::GreenOf(cb->GetColor()));
            uchar b = static_cast<uchar>(ui::BlueOf(cb->GetColor()));
            // The chooser starts with the current colour. Only a confirmed choice, signalled by a
            // nonzero return, reaches the dialog.
            if (fl_color_chooser("Colour", r, g, b, 1)) d->UserPickColor(id, ui::Rgb(r, g, b));
            break;
        }
        default: break;
    }
}

// While the dialog handles the typed text, inputSource_ keeps SyncControl from writing into this
// widget. It is cleared once the call returns.
void FltkBackend::TypedIn(ui::Dialog& dialog, int id, Fl_Widget* widget, const std::string& text) {
    inputSource_ = widget;
    dialog.UserType(id, text);
    inputSource_ = nullptr;
}

// Returns -1 to let FLTK handle the key, or 1 when the dialog took it.
int FltkBackend::HandleDialogKey(ui::Dialog& dialog, int event) {
    const int key = LayerKeyOfEvent();
    // A key the layer has no code for goes to FLTK.
    if (key == 0) return -1;
    ui::Control* focus = dialog.GetFocus();
    auto* edit = dynamic_cast<ui::Edit*>(focus);
    auto* combo = dynamic_cast<ui::ComboBox*>(focus);
    const bool editFocus = (edit && !edit->IsReadOnly()) || (combo && combo->HasEdit());
    const bool multiline = edit && edit->HasStyle(ui::cs::MultiLine);
    // A text view scrolls with the caret keys (Ctrl+End too).
    const bool scrolls = key == ui::key::Up || key == ui::key::Down || key == ui::key::PageUp ||
                         key == ui::key::PageDown || key == ui::key::Home || key == ui::key::End ||
                         key == ui::key::Left || key == ui::key::Right;
    // When a text view has the focus, its caret keys stay with FLTK so that it scrolls.
    if (event == FL_KEYBOARD && scrolls && edit && dynamic_cast<TextView*>(Fl::focus()) &&
        LayerWindowOf(Fl::focus()) == edit)
        return -1;
    if (event == FL_KEYUP) {
        // Key-ups of Shift and Control always reach the dialog. Other key-ups reach it only when
        // the focus is not in a field taking text.
        if (key == ui::key::Shift || key == ui::key::Control || !editFocus) dialog.UserKeyUp(key);
        return -1;
    }
    // Modifier presses are reported to the dialog and still passed on to FLTK.
    if (key == ui::key::Shift || key == ui::key::Control || key == ui::key::Alt) {
        dialog.UserKeyDown(key);
        return -1;
    }
    const bool nav = key == ui::key::Tab || key == ui::key::Enter || key == ui::key::Escape || key == ui::key::Up ||
                     key == ui::key::Down || key == ui::key::PageUp || key == ui::key::PageDown ||
                     key == ui::key::Home || key == ui::key::End;
    // Typing, caret keys and shortcuts of an edit stay with the edit.
    if (editFocus && !nav) return -1;
    // Chords with Ctrl or Alt that are not navigation keys go to FLTK, where menu shortcuts are
    // matched.
    if (Fl::event_state() & (FL_CTRL | FL_ALT)) {
        if (!nav) return -1;
    }
    // Home and End in a field, caret keys in a multiline edit, and Enter in a multiline edit with
    // WantReturn are first offered to PreTranslateMessage. If the dialog declines, FLTK moves the
    // caret.
    if (editFocus && (key == ui::key::Home || key == ui::key::End ||
                      (multiline && (key == ui::key::Up || key == ui::key::Down || key == ui::key::PageUp ||
                                     key == ui::key::PageDown)) ||
                      (multiline && key == ui::key::Enter && edit->HasStyle(ui::cs::WantReturn)))) {
        ui::Message m;
        m.type = ui::Message::KeyDown;
        m.key = key;
        m.target = focus;
        if (dialog.PreTranslateMessage(m)) return 1;
        return -1;
    }
    // Everything else meets the dialog's pre-translation first, then its
    // default processing; FLTK's own focus movement does not run.
    dialog.UserKeyDown(key);
    return 1;
}

bool FltkBackend::ForwardShortcutToMainFrame(Fl_Window* window) {
    // A modeless dialog beside the frame: its chords that nothing in it took
    // are the menu bar's shortcuts (Ctrl+S while a grid has the focus). FLTK
    // offers them to the window with the focus only.
    ui::App* app = ui::App::Get();
    ui::Frame* frame = app ? app->MainFrame() : nullptr;
    // Only dialogs forward shortcuts, and only when there is a main frame.
    if (!frame || !dynamic_cast<ui::Dialog*>(LayerWindowOf(window))) return false;
    Peer* p = PeerOf(*frame);
    // handle(FL_SHORTCUT) tests the current chord against the menu items' shortcuts and runs a
    // matching item.
    return p && p->menu && p->top && p->top->shown() && p->menu->handle(FL_SHORTCUT) != 0;
}

int FltkBackend::DispatchEvent(int event, Fl_Window* window) {
    // Dialog keys are handled first unless a grab is active. Then FLTK handles the event,
    // unhandled Ctrl or Alt chords are forwarded, and after that come the triple-click check and
    // the focus sync for clicks.
    if ((event == FL_KEYBOARD || event == FL_KEYUP) && window && !Fl::grab()) {
        // Keys belong to the modal window whichever window the server
        // reported them for; an open menu (a grab) takes them all.
        ui::Window* lw = LayerWindowOf(Fl::modal() ? Fl::modal() : window);
        if (auto* d = dynamic_cast<ui::Dialog*>(lw); d && d->IsWindow()) {
            const int r = HandleDialogKey(*d, event);
            if (r >= 0) return r;
        }
    }
    // The focus is recorded before FLTK runs, so that a click that moved it can be noticed.
    Fl_Widget* focusBefore = Fl::focus();
    const int handled = Fl::handle_(event, window);
    if (!handled && event == FL_KEYBOARD && window && !Fl::modal() && !Fl::grab() &&
        (Fl::event_state() & (FL_CTRL | FL_ALT)) && ForwardShortcutToMainFrame(window))
        return 1;
    if (event == FL_PUSH) SelectAllOnTripleClick();
    if (event == FL_PUSH && Fl::focus() != focusBefore && Fl::focus()) {
        // A click moved FLTK's focus: the dialog learns it.
        ui::Window* lw = LayerWindowOf(Fl::focus());
        if (auto* c = dynamic_cast<ui::Control*>(lw)) {
            ui::Dialog* d = c->Owner();
            // The dialog is told only when its focus differs, so UserFocus does not repeat what
            // the dialog already set.
            if (d && d->IsWindow() && PeerOf(*d) && d->GetFocus() != c) d->UserFocus(c->GetDlgCtrlID());
        }
    }
    return handled;
}

// FLTK selects a word at a double click but counts the third press as a
// new click: a third press in the same single-line field soon after a
// double click selects its whole text, so that typing replaces it.
void FltkBackend::SelectAllOnTripleClick() {
    auto* input = dynamic_cast<Fl_Input*>(Fl::focus());
    const auto now = std::chrono::steady_clock::now();
    // A press counts as the third one when it lands in the same single-line input within 600 ms of
    // a double click there.
    const bool third = input && input == doubleClicked_ && now - doubleClickedAt_ < std::chrono::milliseconds(600) &&
                       input->input_type() != FL_MULTILINE_INPUT;
    // The input is remembered only on a double click, when event_clicks is 1.
    doubleClicked_ = input && Fl::event_clicks() == 1 ? input : nullptr;
    doubleClickedAt_ = now;
    if (!third) return;
    // The caret goes to the end and the mark to 0, which selects the whole text.
    input->position(input->size(), 0);
    // The layer edit gets the same selection. Its -1 end means the end of the text, as SyncControl
    // reads negative offsets.
    if (auto* edit = dynamic_cast<ui::Edit*>(LayerWindowOf(input))) edit->SetSel(0, -1);
}

// ---------------------------------------------------------------------------
// Modal loops, painting, timers

void FltkBackend::RunModal(ui::Dialog& dialog) {
    Peer* p = PeerOf(dialog);
    if (!p || !p->top) return;
    // A dialog that is not shown yet is made modal and shown here.
    if (!p->top->shown()) {
        p->top->set_modal();
        p->top->show();
    }
    // The loop waits up to 50 ms at a time until the dialog ends or is destroyed. It stops early
    // when Destroy has removed the dialog's peer.
    while (dialog.IsWindow() && !dialog.IsEnded()) {
        Fl::wait(0.05);
        if (!PeerOf(dialog)) break;
    }
    // The dialog is hidden only when it still has a window.
    if (Peer* q = PeerOf(dialog); q && q->top) q->top->hide();
}

void FltkBackend::RunMainLoop(ui::App& app) {
    // Each wait lasts at most 0.1 s, so OnIdle runs about ten times a second even with no events.
    // The loop ends on a quit request, or when no window is open and there is no main frame.
    while (!app.QuitRequested()) {
        Fl::wait(0.1);
        app.OnIdle();
        if (!Fl::first_window() && !app.MainFrame()) break;
    }
}

void FltkBackend::Invalidate(ui::Window& w, bool) {
    Peer* p = PeerOf(w);
    if (!p || !p->widget) return;
    p->widget->redraw();
    // A window of its own is also redrawn through child 0, its paint widget. The second argument
    // is not used.
    if (p->top && p->top->children() > 0) p->top->child(0)->redraw();
}

void FltkBackend::UpdateNow(ui::Window& w) {
    Invalidate(w, false);
    // Flushing draws the pending redraws at once instead of at the next wait.
    Fl::flush();
}

void FltkBackend::SetTimer(ui::Window& w, int id, int ms) {
    // Setting a timer that already exists for this window and id replaces it.
    KillTimer(w, id);
    // The milliseconds become seconds, kept at 1 ms or more; for example, 250 gives 0.25 and 0
    // gives 0.001.
    auto data = std::make_unique<TimerData>(TimerData{this, &w, id, std::max(ms, 1) / 1000.0, {}});
    data->due = DueAfter(data->period);
    Fl::add_timeout(data->period, TimerCallback, data.get());
    timers_[{&w, id}] = std::move(data);
}

void FltkBackend::KillTimer(ui::Window& w, int id) {
    auto it = timers_.find({&w, id});
    if (it == timers_.end()) return;
    Fl::remove_timeout(TimerCallback, it->second.get());
    timers_.erase(it);
}

void FltkBackend::FireTimer(ui::Window* w, int id) {
    // A tick for a timer that is no longer in timers_ is dropped, so OnTimer never runs for a
    // killed timer.
    if (timers_.count({w, id}) == 0) return;
    w->OnTimer(id);
}

void FltkBackend::PumpMessages(ui::Window& w) {
    // Only this window's messages: its due timers, then the X events
    // addressed to it (mapping, exposure, mouse buttons, the window
    // manager's close request), then its drawing. Input for other windows
    // stays queued for the main loop.
    std::vector<int> due;
    const auto now = std::chrono::steady_clock::now();
    // The due ids are collected first, because OnTimer may add or kill timers and so change
    // timers_.
    for (const auto& [key, timer] : timers_)
        if (key.first == &w && timer->due <= now) due.push_back(key.second);
    for (int id : due) {
        auto it = timers_.find({&w, id});
        if (it == timers_.end()) continue;
        TimerData* t = it->second.get();
        // The timer is rearmed from now before it fires, so FLTK's loop does not fire it a second
        // time right away.
        Fl::remove_timeout(TimerCallback, t);
        Fl::add_timeout(t->period, TimerCallback, t);
        t->due = DueAfter(t->period);
        FireTimer(&w, id);
        // The timer may have destroyed the window (and deleted it).
        if (!PeerOf(w)) return;
    }
    Peer* p = PeerOf(w);
    if (!p || !p->top || !p->top->shown()) return;
    // XSync sends pending requests to the server and queues the events it answers with, so the
    // checks below can see them.
    XSync(fl_display, False);
    XEvent ev;
    const ::Window xid = fl_xid(p->top);
    // The mask picks only these kinds of events. Client messages, such as the close request,
    // cannot be selected by mask, so they are fetched separately.
    const long mask = ExposureMask | StructureNotifyMask | VisibilityChangeMask | ButtonPressMask | ButtonReleaseMask;
    // A handled event may destroy the window (a close request): stop then.
    while (PeerOf(w) && (XCheckWindowEvent(fl_display, xid, mask, &ev) ||
                         XCheckTypedWindowEvent(fl_display, xid, ClientMessage, &ev)))
        fl_handle(ev);
    Fl::flush();
}

void FltkBackend::Sleep(int ms) {
    // A time of zero or less returns at once.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void FltkBackend::BeginWaitCursor() {
    // The counter nests calls, so only the outermost Begin sets the wait cursor, on every open
    // window. The flush shows it at once.
    if (waitDepth_++ == 0)
        for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) w->cursor(FL_CURSOR_WAIT);
    Fl::flush();
}

void FltkBackend::EndWaitCursor() {
    // Only the End that matches the outermost Begin restores the cursors, and extra Ends at zero
    // are ignored. Windows opened in between are not changed.
    if (waitDepth_ > 0 && --waitDepth_ == 0)
        for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) w->cursor(FL_CURSOR_DEFAULT);
}

ui::BaseUnits FltkBackend::DialogBaseUnits() const {
    // Controls show their texts in the normal sans font: template units
    // follow its letters' average width and its line height, so that a
    // text that fitted its place in the template fits it on the screen.
    static const ui::BaseUnits units = [] {
        fl_open_display();
        fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
        const double letters = fl_width("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        return ui::BaseUnits{letters / 52, static_cast<double>(fl_height())};
    }();
    return units;
}

ui::Rect FltkBackend::DesktopRect() const {
    // 1024x768 is the fallback. It is replaced by screen 0's rectangle, and the display is opened
    // first when nothing has opened it yet.
    int x = 0, y = 0, w = 1024, h = 768;
    if (fl_display || Fl::first_window())
        Fl::screen_xywh(x, y, w, h, 0);
    else {
        fl_open_display();
        Fl::screen_xywh(x, y, w, h, 0);
    }
    return ui::Rect{x, y, w, h};
}

bool FltkBackend::KeyLockState(int lockKey) const {
    // The state comes from the last event FLTK saw. Any other key gives false.
    const int s = Fl::event_state();
    if (lockKey == ui::key::CapsLock) return (s & FL_CAPS_LOCK) != 0;
    if (lockKey == ui::key::NumLock) return (s & FL_NUM_LOCK) != 0;
    if (lockKey == ui::key::ScrollLock) return (s & FL_SCROLL_LOCK) != 0;
    return false;
}

bool FltkBackend::ShellOpen(const std::string& path, ui::OpenerFailed failed) {
    // Passes the request and its failure callback on to the layer's launcher.
    return ui::LaunchShellOpen(path, std::move(failed));
}

bool FltkBackend::OpenInTextEditor(const std::string& path, ui::OpenerFailed failed) {
    return ui::LaunchTextEditor(path, std::move(failed));
}

}  // namespace brennix::fltk
