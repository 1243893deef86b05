#include "platform/ui/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ui {

namespace {

// The value of a text that holds a plain decimal number and nothing else
// (blanks around it allowed): digits, one point, a sign, an exponent.
bool PlainNumber(const std::string& text, double& value) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    for (std::size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        if (!digit && c != '.' && c != '+' && c != '-' && c != 'e' && c != 'E' && c != ' ') return false;
    }
    const char* begin = text.c_str() + first;
    char* end = nullptr;
    value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value)) return false;
    while (*end == ' ') ++end;
    return *end == '\0';
}

// The value with `digits` significant digits in %g's form.
std::string WithDigits(double value, int digits) {
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.*g", digits, value);
    return shown;
}

}  // namespace

std::string NumberTextToFit(const std::string& text, const std::function<bool(const std::string&)>& fits) {
    double value = 0;
    if (fits(text) || !PlainNumber(text, value)) return text;
    // 17 significant digits tell every double apart: more never show more.
    for (int digits = 17; digits > 1; --digits)
        if (const std::string shown = WithDigits(value, digits); fits(shown)) return shown;
    return WithDigits(value, 1);
}

}  // namespace ui
