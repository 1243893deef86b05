// Sides that two regions share must be divided so that their nodes meet:
// checked on the geometry definition before any region is meshed.
#pragma once

#include <deque>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Tessaro_DLL/model/Records.h"

namespace tessaro {

// False, with an "Error:" line naming both regions, the side and the counts
// to give, when two regions share a side (whole or over part of its length)
// whose nodes would not meet: the side whole divided into different counts,
// or, along straight sides, nodes of one that fall between nodes of the
// other. Sides coded -3 are kept apart on purpose, and the slit faces -8 and
// -9 lie within one region; they are not compared. The sides are found by a
// grid of cells about one side long, so the check costs a pass over them.
bool sharedSidesMatch(const std::deque<RegionRecord>& regions, const std::vector<PointRecord>& points,
                      std::ostream& log);

// Quadrilateral meshing halves a free region's boundary, so its segments
// must add up to an even number. With the side counts `changes` (side
// number, new count) made to region `number` (from 1), empty when its total
// stays even or the region is not meshed in quadrilaterals; else
// "side S N segments": its longest side on the outline (a side no other
// region shares) not among the changes, one segment more. Empty too when
// there is no such side.
std::string evenTotalSide(const std::deque<RegionRecord>& regions, int number,
                          const std::vector<std::pair<int, int>>& changes);

}  // namespace tessaro
