// Widgets of the program's windows found by their labels and clicked
// through the X server, for the desktop tests. Include after
// "../fltk/XInput.h" (whose X headers come after the program's).
#pragma once

#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <string>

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

}  // namespace desktoptest
