// The icon a message box is shown with.
#pragma once

namespace ui {

enum class Icon { None, Question, Exclamation, Stop, Information };

}  // namespace ui
