// Items of a list by the place of a point each, on a grid of square cells
// counted from the first point (so that cells much smaller than the
// points' distance from the origin still tell them apart): a look-up
// around a point reads the few items whose points may lie within a
// distance of it, and answers as a search through the list in its order
// would: the first item that passes a test. Items are removed as from the
// list they index, by moving the last one into the gap.
//
// Merging a region joins each of its coded sides with an open side of the
// regions before it; searched through the whole list of open sides, that
// grew with the square of the boundary over many regions. The boundary
// nodes of a free region that coincide are found the same way.
#pragma once

#include <unordered_map>
#include <vector>

namespace tessaro {

class PlaceGrid {
public:
    // Item k at (x[k], y[k]); cells `cell` wide. A cell that is not a
    // positive finite width gives a grid that finds nothing.
    PlaceGrid(const std::vector<double>& x, const std::vector<double>& y, double cell);

    // The lowest item whose point lies closer than `radius` to (x, y) and
    // that `passes`; -1 when none. With a radius no wider than the cells a
    // look-up reads at most four cells.
    template <class Test>
    int firstWithin(double x, double y, double radius, Test passes) const
    {
        if (!usable() || !(radius > 0.0)) return -1;
        int first = -1;
        const long long i0 = index(x - radius, x0_), i1 = index(x + radius, x0_);
        const long long j0 = index(y - radius, y0_), j1 = index(y + radius, y0_);
        for (long long i = i0; i <= i1; ++i)
            for (long long j = j0; j <= j1; ++j) {
                const auto it = cells_.find(keyOf(i, j));
                if (it == cells_.end()) continue;
                for (int k : it->second)
                    if ((first < 0 || k < first) && closer(k, x, y, radius) && passes(k)) first = k;
            }
        return first;
    }

    // Item k is gone and the last item takes its number.
    void removeMovingLast(int k);
    // A new last item at (x, y).
    void add(double x, double y);

    double cell() const { return cell_; }
    int size() const { return static_cast<int>(cellOf_.size()); }

private:
    bool usable() const;
    bool closer(int k, double x, double y, double radius) const;
    long long index(double v, double origin) const;
    static long long keyOf(long long i, long long j);

    double cell_;
    double x0_ = 0.0, y0_ = 0.0;  // where the cells are counted from
    std::unordered_map<long long, std::vector<int>> cells_;
    std::vector<long long> cellOf_;  // per item
    std::vector<double> x_, y_;      // per item
};

}  // namespace tessaro
