// The first steps of New from template in the desktop tests, for the step
// lists that a timer runs inside the modal loops. Include after
// "../fltk/XInput.h".
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "meshtools/ui/DlgSlabType.h"

namespace {

// Once the slab type dialog is shown its octagon is clicked; once the
// octagon is chosen, Enter ("Next"). `shown` gives the dialog of a template
// id when it is on the screen and drawn, else null.
inline std::vector<std::pair<std::string, std::function<bool()>>> OctagonChoiceSteps(
    brennix::fltk::FltkBackend& backend, std::function<ui::Dialog*(int, Fl_Window*&)> shown) {
    return {
        {"slab type shown",
         [&backend, shown] {
             Fl_Window* w = nullptr;
             ui::Dialog* d = shown(CDlgSlabType::kTemplateId, w);
             if (!d) return false;
             Fl_Widget* octagon = backend.WidgetOf(*d->GetDlgItem(CDlgSlabType::IDC_OCTAGON));
             SendClick(w, octagon->x() + 8, octagon->y() + octagon->h() / 2);
             return true;
         }},
        {"octagon chosen",
         [shown] {
             Fl_Window* w = nullptr;
             ui::Dialog* d = shown(CDlgSlabType::kTemplateId, w);
             if (!d || d->IsDlgButtonChecked(CDlgSlabType::IDC_OCTAGON) != 1) return false;
             SendKey(w, XK_Return);  // "Next"
             return true;
         }},
    };
}

}  // namespace
