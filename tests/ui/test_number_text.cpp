// A number's text in a cell narrower than the text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/ui/NumberText.h"

namespace {

// A cell of `width` characters.
std::string Shown(const std::string& text, std::size_t width) {
    return ui::NumberTextToFit(text, [width](const std::string& s) { return s.size() <= width; });
}

TEST(NumberTextToFit, ShowsTheLeadingDigitsRoundedWithSignAndExponent) {
    struct Case {
        const char* text;
        std::size_t width;
        const char* shown;
    } cases[] = {
        {"6.239964956472617", 8, "6.239965"},   // the octagon template's load: not "56472632"
        {"-6.239964956472617", 8, "-6.23996"},  // the sign stays
        {"19.99999999", 5, "20"},               // rounding carries into the units
        {"123456789012", 8, "1.23e+11"},        // too many integer digits: exponent form
        {"-1.234567e-12", 9, "-1.23e-12"},      // the exponent stays
        {"0.000012345678", 8, "1.23e-05"},      // small: exponent, never "0.000012"
        {"1e+300", 6, "1e+300"},                // fits as written
        {"  42.000001  ", 5, "42"},             // blanks around a number
        {"3.14159", 1, "3"},                    // the narrowest cell still shows a digit
        {"123456", 2, "1e+05"},                 // not even one digit fits: the one-digit form
        {"ALL", 2, "ALL"},                      // a name is no number
        {"1,5", 2, "1,5"},                      // nor a decimal comma
        {"nan", 1, "nan"},                      // nor what strtod would take beyond digits
        {"1.2.3", 3, "1.2.3"},                  // nor a text strtod reads only the start of
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        const std::string shown = Shown(c.text, c.width);
        EXPECT_EQ(shown, c.shown) << c.text << " in " << c.width;
    }
}

TEST(NumberTextToFit, ShownValueIsTheClosestThatFits) {
    // Against the value: the shown text is within half a unit of its last
    // digit of the value written, for widths from that of its one-digit
    // form ("-0.007") to 16 characters.
    const std::string text = "-0.0072399649564726171";
    const double value = std::strtod(text.c_str(), nullptr);
    for (std::size_t width = 6; width <= 16; ++width) {
        const std::string shown = Shown(text, width);
        ASSERT_LE(shown.size(), width);
        const double back = std::strtod(shown.c_str(), nullptr);
        const std::size_t mantissa = shown.find('e') == std::string::npos ? shown.size() : shown.find('e');
        const std::size_t point = shown.find('.');
        const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa - point - 1);
        const int exponent = mantissa < shown.size() ? std::atoi(shown.c_str() + mantissa + 1) : 0;
        EXPECT_LE(std::abs(back - value), 0.5 * std::pow(10.0, exponent - decimals) * (1 + 1e-12))
            << shown << " in " << width;
    }
}

}  // namespace
