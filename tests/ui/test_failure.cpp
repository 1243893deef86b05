// What the user is told of a failure: the words, the icon of the box and the
// reader's code travel together, from where the failure arose to the caller
// that shows it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/Failure.h"

namespace {

// One row of the table: a label used in failure messages, the Failure under test, and what Failed,
// Why, Icon and Code must return for it.
struct Told {
    const char* what;
    Failure failure;
    bool failed;
    std::string why;
    ui::Icon icon;
    int code;
};

// Each row builds a Failure by chaining Because, OfSystem, WithCode and ShownWith, and checks that
// a later call keeps what earlier calls set. A default Failure is not failed, with empty words,
// Icon::None and code 0. A failure given no icon shows an exclamation. OfSystem(0) still counts as
// failed, but it has no words.
TEST(Failure, CarriesItsWordsIconAndCodeTogether) {
    const std::vector<Told> cases = {
        {"nothing failed", Failure(), false, "", ui::Icon::None, 0},
        {"a failure is an exclamation unless said otherwise", Failure::Because("Mesh generation failed"), true,
         "Mesh generation failed", ui::Icon::Exclamation, 0},
        {"a stop with the reader's code", Failure::Because("the file ends inside", ui::Icon::Stop).WithCode(4), true,
         "the file ends inside", ui::Icon::Stop, 4},
        {"the code keeps the icon", Failure::Because("no step", ui::Icon::Information).WithCode(2), true, "no step",
         ui::Icon::Information, 2},
        {"the icon keeps the words and the code", Failure::Because("cut short").WithCode(3).ShownWith(ui::Icon::Stop),
         true, "cut short", ui::Icon::Stop, 3},
        {"the system's words", Failure::OfSystem(ENOSPC).ShownWith(ui::Icon::Stop), true, std::strerror(ENOSPC),
         ui::Icon::Stop, 0},
        {"a system failure without an error number has no words", Failure::OfSystem(0), true, "", ui::Icon::Exclamation,
         0},
    };
    for (const Told& c : cases) {
        // Failed() and the bool conversion must agree for every row.
        EXPECT_EQ(c.failure.Failed(), c.failed) << c.what;
        EXPECT_EQ(static_cast<bool>(c.failure), c.failed) << c.what;
        EXPECT_EQ(c.failure.Why(), c.why) << c.what;
        EXPECT_EQ(c.failure.Icon(), c.icon) << c.what;
        EXPECT_EQ(c.failure.Code(), c.code) << c.what;
    }
}

}  // namespace
