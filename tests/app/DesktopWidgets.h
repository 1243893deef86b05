// Widgets of the program's windows found by their labels and clicked
// through the X server, the boxes of a run answered, and files read, for
// the desktop tests. Include after
// "../fltk/XInput.h" (whose X headers come after the program's).
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace desktoptest {

// The visible widget of the group (or of its groups) whose label is the
// text, or with `prefix`, whose label begins with it.
inline Fl_Widget* WidgetLabelled(Fl_Group* group, const std::string& label, bool prefix = false) {
    for (int i = 0; i < group->children(); ++i) {
        Fl_Widget* w = group->child(i);
        if (w->visible() && w->label()) {
            const std::string text = w->label();
            if (prefix ? text.rfind(label, 0) == 0 : text == label) return w;
        }
        if (Fl_Group* g = w->as_group())
            if (Fl_Widget* found = WidgetLabelled(g, label, prefix)) return found;
    }
    return nullptr;
}

// The click of the X server in the middle of a widget of the window (or of
// one of its sub-windows).
inline void ClickCentre(Fl_Window* win, Fl_Widget* w) {
    int x = w->x() + w->w() / 2, y = w->y() + w->h() / 2;
    if (w->window() != win) {
        x += w->window()->x();
        y += w->window()->y();
    }
    SendClick(win, x, y);
}

// Clicks the widget labelled `label`; false where there is none.
inline bool ClickWidget(Fl_Window* win, const std::string& label) {
    Fl_Widget* w = WidgetLabelled(win, label);
    if (!w) return false;
    ClickCentre(win, w);
    return true;
}

// The text of a message box: the longest label of its widgets.
inline std::string BoxText(Fl_Group* box) {
    std::string text;
    for (int i = 0; i < box->children(); ++i) {
        Fl_Widget* w = box->child(i);
        if (w->label() && std::string(w->label()).size() > text.size()) text = w->label();
        if (Fl_Group* g = w->as_group()) {
            const std::string inner = BoxText(g);
            if (inner.size() > text.size()) text = inner;
        }
    }
    return text;
}

// The whole text of a file ("" when it cannot be read).
inline std::string Text(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The shown modal window of this title, or null.
inline Fl_Window* ModalTitled(const std::string& title) {
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->label() && title == w->label() && w->visible() && w->modal()) return w;
    return nullptr;
}

// Message boxes of a run, in their own loop: each is photographed (as
// `shotPrefix` + its number + ".bmp"), its text kept, and answered with
// Enter through the X server.
struct BoxAnswerer {
    std::vector<std::string> texts;
    std::string shotPrefix;
    static void Tick(void* data) {
        auto* a = static_cast<BoxAnswerer*>(data);
        if (Fl_Window* box = ModalTitled("Brennix"); box && Settle(5.0)) {
            a->texts.push_back(BoxText(box));
            SaveShot(Screenshot(box->x(), box->y(), box->w(), box->h()),
                     a->shotPrefix + std::to_string(a->texts.size()) + ".bmp");
            SendKey(box, XK_Return);
            Fl::repeat_timeout(0.5, Tick, data);
            return;
        }
        Fl::repeat_timeout(0.05, Tick, data);
    }
    explicit BoxAnswerer(std::string prefix) : shotPrefix(std::move(prefix)) { Fl::add_timeout(0.05, Tick, this); }
    ~BoxAnswerer() { Fl::remove_timeout(Tick, this); }
};

// Runs the analysis of `view` (any view with OnRunAnalysis) with its boxes
// answered by a BoxAnswerer of `shotPrefix`: the texts of the boxes it
// showed, in order.
template <class View>
std::vector<std::string> RunAnswering(View& view, const std::string& shotPrefix) {
    BoxAnswerer boxes(shotPrefix);
    view.OnRunAnalysis();
    return boxes.texts;
}

}  // namespace desktoptest
