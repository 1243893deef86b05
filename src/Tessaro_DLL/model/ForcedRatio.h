// What an input's own division forces on the sides of the elements near
// it: the rule that the strip layout and the final side-ratio check share.
#pragma once

#include <vector>

namespace tessaro {

// A step between two neighbouring nodes placed along an input side.
struct SidePiece {
    double ax = 0.0, ay = 0.0, bx = 0.0, by = 0.0;
};

// An element whose side ratio is more than this many times the one its
// input forces near it has a side that the input did not ask for.
inline constexpr double kForcedRatioAllowance = 3.0;

// The side ratio that `pieces` force on an element whose centre is (x, y)
// and whose longest side is `longest`; at least 1. Near the element are
// the pieces within two such sides of the centre, or within their own
// length of it. They force the larger of
//   - their longest over their shortest: a short piece beside long ones
//     (a short outline side next to a long one, a side of many segments
//     meeting one of few) leaves an element with sides of both lengths;
//   - their longest over the least distance from an end of one to another
//     that does not end there: a strip (or a tip) that narrow leaves no
//     room for elements wider than it along pieces that long.
double forcedSideRatio(const std::vector<SidePiece>& pieces, double x, double y, double longest);

}  // namespace tessaro
