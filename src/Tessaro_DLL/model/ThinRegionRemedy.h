// Where a finished element has a corner too flat to use, because its free
// region is so thin there that nodes on its two sides cannot face each
// other: the side counts that leave segments short enough for the thin part.
#pragma once

#include <deque>
#include <map>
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

// Adds to `counts` (region, side, count: the counts a remedy gives) the
// counts that a thin free quadrilateral region among them needs: where a
// side's segments are longer than the region is wide between that side and
// a side not next to it, the side gets segments as short as those of the
// coarser of the two sides it meets (an even count, no fewer than it has).
// Without them a thin ring whose odd sides were evened is refused next for
// its long thin segments, one region after another. Returns whether a count
// was added; the caller evens and shares the counts anew.
bool addThinSideCounts(const std::deque<RegionRecord>& regions, std::map<int, std::map<int, int>>& counts);

// "; sides A and B of region R meet at X degrees ..." for the sharpest
// corner of region `number` below 2.87 degrees (a sine of 0.05), which no
// count of segments widens; empty when it has none.
std::string tooSharpCorner(const RegionRecord& region, int number);

}  // namespace tessaro
