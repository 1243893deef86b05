/*
 * Describes dialog controls through chainable adders, each appending one control with the style
 * bits its kind needs, and keeps a process-wide map from template id to a builder function.
 * RegisterDialogTemplate stores a builder; FindDialogTemplate runs it on every lookup and stamps
 * the id, or returns an empty template carrying the id when none is registered.
 */
#include "platform/ui/DialogTemplate.h"

#include <map>

namespace ui {

namespace {
// The map is a function-local static, built on first call, so registrations made while other
// statics are initialized still find it constructed.
std::map<int, std::function<DialogTemplate()>>& Registry() {
    static std::map<int, std::function<DialogTemplate()>> registry;
    return registry;
}
}  // namespace

// Returns *this so that additions chain, as in t.Label(...).EditBox(...).
DialogTemplate& DialogTemplate::Add(ControlKind kind, int id, const std::string& text, Rect r, unsigned s) {
    controls.push_back(ControlTemplate{id, kind, text, r, s});
    return *this;
}

DialogTemplate& DialogTemplate::Label(int id, const std::string& text, Rect r, unsigned s) {
    return Add(ControlKind::Static, id, text, r, s);
}

DialogTemplate& DialogTemplate::Group(int id, const std::string& text, Rect r, unsigned s) {
    return Add(ControlKind::Group, id, text, r, s);
}

DialogTemplate& DialogTemplate::PictureBox(int id, Rect r, unsigned s) {
    return Add(ControlKind::Picture, id, "", r, s);
}

DialogTemplate& DialogTemplate::PushButton(int id, const std::string& text, Rect r, unsigned s) {
    // TabStop is always added here and cannot be removed through s; labels, groups, pictures,
    // scroll bars, spins and custom boxes get it only from the caller.
    return Add(ControlKind::PushButton, id, text, r, s | cs::TabStop);
}

DialogTemplate& DialogTemplate::DefPushButton(int id, const std::string& text, Rect r, unsigned s) {
    return Add(ControlKind::PushButton, id, text, r, s | cs::TabStop | cs::Default);
}

DialogTemplate& DialogTemplate::CheckBox(int id, const std::string& text, Rect r, unsigned s) {
    return Add(ControlKind::CheckBox, id, text, r, s | cs::TabStop | cs::AutoCheck);
}

DialogTemplate& DialogTemplate::Radio(int id, const std::string& text, Rect r, unsigned s) {
    // Only a radio that starts a group gets TabStop automatically, so the later radios of that
    // group are Tab stops only when the caller passes it.
    if (s & cs::Group) s |= cs::TabStop;
    return Add(ControlKind::RadioButton, id, text, r, s | cs::AutoRadio);
}

DialogTemplate& DialogTemplate::EditBox(int id, Rect r, unsigned s) {
    return Add(ControlKind::Edit, id, "", r, s | cs::TabStop | cs::AutoHScroll);
}

DialogTemplate& DialogTemplate::Combo(int id, Rect r, unsigned s) {
    return Add(ControlKind::ComboBox, id, "", r, s | cs::TabStop);
}

DialogTemplate& DialogTemplate::List(int id, Rect r, unsigned s) {
    return Add(ControlKind::ListBox, id, "", r, s | cs::TabStop);
}

DialogTemplate& DialogTemplate::Report(int id, Rect r, unsigned s) {
    return Add(ControlKind::ListView, id, "", r, s | cs::TabStop);
}

DialogTemplate& DialogTemplate::VScrollBar(int id, Rect r, unsigned s) {
    return Add(ControlKind::ScrollBar, id, "", r, s);
}

DialogTemplate& DialogTemplate::SpinBox(int id, Rect r, unsigned s) { return Add(ControlKind::Spin, id, "", r, s); }

DialogTemplate& DialogTemplate::ColorPicker(int id, Rect r, unsigned s) {
    return Add(ControlKind::ColorButton, id, "", r, s | cs::TabStop);
}

DialogTemplate& DialogTemplate::CustomBox(int id, Rect r, unsigned s) { return Add(ControlKind::Custom, id, "", r, s); }

// operator[] replaces any builder registered earlier under the same id.
void RegisterDialogTemplate(int id, std::function<DialogTemplate()> build) { Registry()[id] = std::move(build); }

DialogTemplate FindDialogTemplate(int id) {
    auto it = Registry().find(id);
    if (it == Registry().end()) {
        DialogTemplate t;
        t.id = id;
        return t;
    }
    // The builder runs on every lookup, so each caller gets its own copy; the id is then
    // overwritten to match the lookup key whatever the builder set.
    DialogTemplate t = it->second();
    t.id = id;
    return t;
}

}  // namespace ui
