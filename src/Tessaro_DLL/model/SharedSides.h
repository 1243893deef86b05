// Sides that two regions share must be divided so that their nodes meet:
// checked on the geometry definition before any region is meshed.
#pragma once

#include <deque>
#include <map>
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

// "side S N segments, side T M segments and side U K segments".
std::string sideCountsText(const std::map<int, int>& counts);

// Every side of the quadrilateral region `number` (from 1) even, after the
// side counts `changes` (side number, count) are made: one segment more on
// each other odd side, the same count on the sides of other regions that
// share a side so changed, and so on through every quadrilateral region
// reached; a thin region reached also gets the counts its long thin sides
// need (addThinSideCounts), evened and shared in turn; and every other
// quadrilateral region whose total would still be odd is evened the same
// way, so that one round of counts leaves no region refused for its total.
// As "side S N segments, ..., and region R side T N segments"; empty when
// nothing is to change.
std::string evenSidesRemedy(const std::deque<RegionRecord>& regions, int number,
                            const std::vector<std::pair<int, int>>& changes = {});

// The counts of evenSidesRemedy by region and side, and their text (the
// sides of region `number` first).
std::map<int, std::map<int, int>> evenSideCounts(const std::deque<RegionRecord>& regions, int number,
                                                 const std::vector<std::pair<int, int>>& changes);
// The same from counts (region, side, count) made to several regions: every
// quadrilateral region reached keeps every side even, and every side shared
// with a side given a count takes that count.
std::map<int, std::map<int, int>> evenSideCounts(const std::deque<RegionRecord>& regions,
                                                 std::map<int, std::map<int, int>> counts);
std::string regionCountsText(const std::map<int, std::map<int, int>>& counts, int number);

}  // namespace tessaro
