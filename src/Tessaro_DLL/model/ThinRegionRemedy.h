// Where a finished element has a corner too flat to use, because its free
// region is so thin there that nodes on its two sides cannot face each
// other: the side counts that leave segments short enough for the thin part.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "Tessaro_DLL/model/Records.h"

namespace tessaro {

// For element `element` of the free region `number` (from 1), whose
// corners are `corners`: the thin part of the region, where one of its
// sides runs within two of the element's heights of another side not next
// to it, and the counts that leave segments eight heights long on every
// such side, on the sides of other regions that share one of them and, for
// quadrilaterals, one more segment on an outer side where a region's total
// would be odd. As "; region R is W m wide between sides A and B, whose
// segments are up to L m long: give side S N segments, ..., and region Q
// side T M segments"; empty when the region is not thin there or is not
// free.
std::string thinRegionRemedy(const std::deque<RegionRecord>& regions, int number, const std::vector<FemNode>& corners);

// "; sides A and B of region R meet at X degrees ..." for the sharpest
// corner of region `number` below 2.87 degrees (a sine of 0.05), which no
// count of segments widens; empty when it has none.
std::string tooSharpCorner(const RegionRecord& region, int number);

}  // namespace tessaro
