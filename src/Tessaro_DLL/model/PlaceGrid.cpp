#include "Tessaro_DLL/model/PlaceGrid.h"

#include <algorithm>
#include <cmath>

namespace tessaro {

namespace {

// Cell indices stay far inside a key's range; points beyond it share the
// outermost cells, which only lengthens their lists.
constexpr double kFarthestCell = 1e9;
constexpr long long kKeyStride = 4000000001LL;  // more than the indices' span

}  // namespace

PlaceGrid::PlaceGrid(const std::vector<double>& x, const std::vector<double>& y, double cell)
    : cell_(cell), x_(x), y_(y)
{
    const std::size_t count = std::min(x.size(), y.size());
    x_.resize(count);
    y_.resize(count);
    if (count > 0 && std::isfinite(x[0]) && std::isfinite(y[0])) x0_ = x[0], y0_ = y[0];
    cellOf_.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const long long key = usable() ? keyOf(index(x[k], x0_), index(y[k], y0_)) : 0;
        cellOf_.push_back(key);
        cells_[key].push_back(static_cast<int>(k));
    }
}

void PlaceGrid::removeMovingLast(int k)
{
    const int last = size() - 1;
    if (k < 0 || k > last) return;
    std::vector<int>& list = cells_[cellOf_[k]];
    list.erase(std::find(list.begin(), list.end(), k));
    if (k != last) {
        std::vector<int>& moved = cells_[cellOf_[last]];
        std::replace(moved.begin(), moved.end(), last, k);
        cellOf_[k] = cellOf_[last];
        x_[k] = x_[last];
        y_[k] = y_[last];
    }
    cellOf_.pop_back();
    x_.pop_back();
    y_.pop_back();
}

void PlaceGrid::add(double x, double y)
{
    // An empty grid counts its cells from its first item, as when built.
    if (x_.empty() && std::isfinite(x) && std::isfinite(y)) x0_ = x, y0_ = y;
    const long long key = usable() ? keyOf(index(x, x0_), index(y, y0_)) : 0;
    cells_[key].push_back(size());
    cellOf_.push_back(key);
    x_.push_back(x);
    y_.push_back(y);
}

bool PlaceGrid::usable() const { return cell_ > 0.0 && std::isfinite(cell_); }

bool PlaceGrid::closer(int k, double x, double y, double radius) const
{
    return std::hypot(x - x_[k], y - y_[k]) < radius;
}

long long PlaceGrid::index(double v, double origin) const
{
    const double i = std::floor((v - origin) / cell_);
    // NaN sorts to the middle cell: no distance to it passes a test anyway.
    return static_cast<long long>(std::isnan(i) ? 0.0 : std::clamp(i, -kFarthestCell, kFarthestCell));
}

long long PlaceGrid::keyOf(long long i, long long j) { return i * kKeyStride + j; }

}  // namespace tessaro
