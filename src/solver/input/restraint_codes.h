// The restraint codes of the numeric input, six per restraint record (one per
// degree of freedom), named once with the number the input gives them. Every
// stage reads a code through restraint_code, so the frontal solution, check2,
// the reaction listing and the soil iteration agree on what a code means.
//
//   code   number  meaning
//   free   0       the variable is solved (so is every number not listed here)
//   held   1       the variable is prescribed to the record's given value
//   report 2       the variable is solved like a free one and its support
//                  force is reported as the given value x the solved value
#pragma once

namespace parvane {

enum class RestraintCode : int { free = 0, held = 1, report = 2 };

// The code of a number read from the input; free for any number not listed.
constexpr RestraintCode restraint_code(int number) {
    if (number == static_cast<int>(RestraintCode::held)) return RestraintCode::held;
    if (number == static_cast<int>(RestraintCode::report)) return RestraintCode::report;
    return RestraintCode::free;
}

// True for a code that makes its node a support: held or reported. These
// nodes are the restrained ones of check2 and of the reaction listing.
constexpr bool restrains(int number) { return restraint_code(number) != RestraintCode::free; }

// True for a code that holds the variable at its given value.
constexpr bool holds(int number) { return restraint_code(number) == RestraintCode::held; }

// True for a code whose support force is the given value x the solved value.
constexpr bool reports(int number) { return restraint_code(number) == RestraintCode::report; }

}  // namespace parvane
