#pragma once
// A number's text shown in a cell too narrow for it: its leading digits with
// its sign and exponent, rounded to what fits, as a spreadsheet shows it.
// What is stored stays as it was written; only the shown text changes.

#include <functional>
#include <string>

namespace ui {

// `text` as shown in a cell where `fits` tells whether a text fits: the text
// itself where it fits or is no plain decimal number ("ALL", "1,5", "nan"),
// else the number rounded to the most significant digits that fit, in the
// shorter of fixed and exponent form that %g gives ("6.23996", "-1.2e+11");
// where not even one digit fits, the one-digit form.
std::string NumberTextToFit(const std::string& text, const std::function<bool(const std::string&)>& fits);

}  // namespace ui
