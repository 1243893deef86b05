/*
 * Measures the side ratio that the divided input sides near an element force on it, from the
 * lengths of those pieces and the narrowest gap between them. pieceLength and distanceToPiece
 * supply the measures that leastWidth and forcedSideRatio combine.
 */
#include "Tessaro_DLL/model/ForcedRatio.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tessaro {

namespace {

double pieceLength(const SidePiece& s) { return std::hypot(s.bx - s.ax, s.by - s.ay); }

double distanceToPiece(double x, double y, const SidePiece& s)
{
    const double dx = s.bx - s.ax, dy = s.by - s.ay, l2 = dx * dx + dy * dy;
    // The point is projected onto the piece and clamped to its ends; a zero-length piece measures
    // to its single point.
    const double t = l2 > 0.0 ? std::clamp(((x - s.ax) * dx + (y - s.ay) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(s.ax + t * dx - x, s.ay + t * dy - y);
}

// The least distance from an end of one of `near` to another that does not
// end there (farther than `apart`); infinite where there is none.
double leastWidth(const std::vector<const SidePiece*>& near, double apart)
{
    double width = HUGE_VAL;
    for (const SidePiece* s : near)
        for (const auto& [x, y] : {std::pair{s->ax, s->ay}, std::pair{s->bx, s->by}})
            for (const SidePiece* t : near) {
                const double d = distanceToPiece(x, y, *t);
                if (d > apart && std::hypot(x - t->ax, y - t->ay) > apart && std::hypot(x - t->bx, y - t->by) > apart)
                    width = std::min(width, d);
            }
    return width;
}

}  // namespace

double forcedSideRatio(const std::vector<SidePiece>& pieces, double x, double y, double longest)
{
    std::vector<const SidePiece*> near;
    double longestPiece = 0.0, shortestPiece = HUGE_VAL;
    for (const SidePiece& s : pieces) {
        const double l = pieceLength(s);
        // The negation leaves out a piece at NaN distance. For example, with longest 1, a piece of
        // length 5 counts when within 5 of the centre.
        if (!(distanceToPiece(x, y, s) <= std::max(2.0 * longest, l))) continue;
        near.push_back(&s);
        longestPiece = std::max(longestPiece, l), shortestPiece = std::min(shortestPiece, l);
    }
    if (near.empty()) return 1.0;
    double forced = shortestPiece > 0.0 ? longestPiece / shortestPiece : 1.0;
    // A billionth of the element's longest side is the tolerance that keeps pieces meeting at a
    // shared node from counting as a gap.
    const double width = leastWidth(near, 1e-9 * longest);
    if (width < HUGE_VAL) forced = std::max(forced, longestPiece / width);
    return std::max(forced, 1.0);
}

}  // namespace tessaro
