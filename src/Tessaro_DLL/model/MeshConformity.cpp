#include "Tessaro_DLL/model/MeshConformity.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "Tessaro_DLL/model/CornerAngle.h"
#include "Tessaro_DLL/model/ForcedRatio.h"
#include "Tessaro_DLL/model/GeometryReader.h"
#include "Tessaro_DLL/model/SharedSides.h"

namespace tessaro {

namespace {

struct XY {
    double x = 0.0, y = 0.0;
};

double cross(const XY& o, const XY& a, const XY& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
double length(const XY& a, const XY& b) { return std::hypot(b.x - a.x, b.y - a.y); }
// The same without hypot's guard against overflow, which coordinates below
// 1e10 never need.
double squared(const XY& a, const XY& b) { return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y); }
double span(const XY& a, const XY& b) { return std::sqrt(squared(a, b)); }

// An array of `count` zeros that the check fills once and drops. Nearly all
// of the check's memory is touched for the first time, and a fault per 4 KB
// page can cost as much as the work done on the page (tens of microseconds
// on a virtual machine): an array of 256 KB or more is mapped fresh (zero
// without being cleared), aligned to 2 MB and marked for transparent huge
// pages, a fault per 2 MB where the system grants them. Smaller ones come
// from the heap, as all do under AddressSanitizer, which sees past their
// ends only there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapLargeArrays = false;
#else
constexpr bool kMapLargeArrays = true;
#endif

template <class T>
class FreshArray {
public:
    FreshArray() = default;
    explicit FreshArray(std::size_t count)
    {
        constexpr std::size_t kHuge = std::size_t(2) << 20;
        const std::size_t bytes = std::max<std::size_t>(count, 1) * sizeof(T);
        if (kMapLargeArrays && bytes >= kHuge / 8) {
            const std::size_t size = (bytes + kHuge - 1) / kHuge * kHuge + kHuge;
            void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p != MAP_FAILED) {
                mapped_ = static_cast<char*>(p), size_ = size;
                char* data = mapped_ + (kHuge - reinterpret_cast<std::uintptr_t>(mapped_) % kHuge) % kHuge;
#ifdef MADV_HUGEPAGE
                ::madvise(data, size - kHuge, MADV_HUGEPAGE);
#endif
                data_ = reinterpret_cast<T*>(data);
                return;
            }
        }
        data_ = static_cast<T*>(std::calloc(std::max<std::size_t>(count, 1), sizeof(T)));
        if (data_ == nullptr) throw std::bad_alloc();
    }
    FreshArray(FreshArray&& o) noexcept
        : mapped_(std::exchange(o.mapped_, nullptr)), size_(std::exchange(o.size_, 0)),
          data_(std::exchange(o.data_, nullptr))
    {}
    FreshArray& operator=(FreshArray&& o) noexcept
    {
        std::swap(mapped_, o.mapped_), std::swap(size_, o.size_), std::swap(data_, o.data_);
        return *this;
    }
    FreshArray(const FreshArray&) = delete;
    FreshArray& operator=(const FreshArray&) = delete;
    ~FreshArray()
    {
        if (mapped_ != nullptr)
            ::munmap(mapped_, size_);
        else
            std::free(data_);
    }
    T* data() const { return data_; }
    T& operator[](std::size_t k) const { return data_[k]; }

private:
    char* mapped_ = nullptr;  // the mapping, when the array is one of its own
    std::size_t size_ = 0;
    T* data_ = nullptr;
};

// Items by the cells of a square grid over a fixed extent, held flat: the
// items of all cells in one array, cell by cell (each cell's items in
// ascending order), and where each cell's run starts. Filled with lines or
// with points, in two passes over the same cells: a count per cell, then the
// items placed from each cell's end backwards.
class CellGrid {
public:
    struct Box {
        double x0, y0, x1, y1;
    };
    struct Run {
        const int* first;
        const int* last;
        const int* begin() const { return first; }
        const int* end() const { return last; }
        bool empty() const { return first == last; }
    };

    // A grid of cells about `cell` long over x0..x1, y0..y1, coarser where
    // that many cells would far outnumber the items.
    CellGrid(double x0, double y0, double x1, double y1, double cell, std::size_t items) : x0_(x0), y0_(y0)
    {
        const double w = std::max(x1 - x0, 0.0), h = std::max(y1 - y0, 0.0);
        const double most = 4.0 * static_cast<double>(items) + 4096.0;
        const double wanted = (std::floor(w / cell) + 1.0) * (std::floor(h / cell) + 1.0);
        if (wanted > most) cell *= std::sqrt(wanted / most) * 1.01;
        perCell_ = 1.0 / cell;
        nx_ = static_cast<long long>(std::floor(w * perCell_)) + 1;
        ny_ = static_cast<long long>(std::floor(h * perCell_)) + 1;
        lastX_ = static_cast<double>(nx_ - 1), lastY_ = static_cast<double>(ny_ - 1);
        start_ = FreshArray<unsigned>(static_cast<std::size_t>(nx_ * ny_) + 1);
    }

    // Adds lines 0..count-1, each from corner (x0, y0) to corner (x1, y1)
    // of the box `box(i)` gives, to every cell the box covers, or where that
    // is very many cells, to those within a cell of its course.
    template <class BoxOf>
    void fillLines(std::size_t count, BoxOf box)
    {
        std::vector<long long> cells;
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) items_ = FreshArray<int>(endRuns());
            for (std::size_t n = 0; n < count; ++n) {
                const std::size_t i = pass == 0 ? n : count - 1 - n;
                const Box b = box(i);
                auto add = [&](long long c) {
                    if (pass == 0)
                        ++start_[static_cast<std::size_t>(c)];
                    else
                        items_[--start_[static_cast<std::size_t>(c)]] = static_cast<int>(i);
                };
                if (compact(b)) {
                    eachCell(b, add);
                    continue;
                }
                cells.clear();
                along(b.x0, b.y0, b.x1, b.y1, cells);
                std::sort(cells.begin(), cells.end());
                cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
                for (long long c : cells) add(c);
            }
        }
    }

    // Adds points among 0..count-1, each to the cell it lies in, with its
    // place held beside it: `placeOf(i, p)` sets point i's place, or tells
    // that it is left out. Each place is found once, the first pass noting
    // every point's cell and place for the second.
    template <class PlaceOf>
    void fillPoints(std::size_t count, PlaceOf placeOf)
    {
        FreshArray<unsigned> cellOf(count);  // the cell plus one; 0: left out
        FreshArray<XY> placeAt(count);
        for (std::size_t i = 0; i < count; ++i) {
            XY p;
            if (!placeOf(i, p)) continue;
            const long long c = cellAt(p.x, p.y);
            cellOf[i] = static_cast<unsigned>(c) + 1, placeAt[i] = p;
            ++start_[static_cast<std::size_t>(c)];
        }
        const unsigned total = endRuns();
        items_ = FreshArray<int>(total);
        places_ = FreshArray<XY>(total);
        for (std::size_t i = count; i-- > 0;) {
            if (cellOf[i] == 0) continue;
            const unsigned slot = --start_[cellOf[i] - 1];
            items_[slot] = static_cast<int>(i), places_[slot] = placeAt[i];
        }
    }

    long long cellAt(double x, double y) const { return iy(y) * nx_ + ix(x); }
    Run items(long long c) const
    {
        const int* base = items_.data();
        return Run{base + start_[static_cast<std::size_t>(c)], base + start_[static_cast<std::size_t>(c) + 1]};
    }
    Run at(double x, double y) const { return items(cellAt(x, y)); }
    // The places of cell c's items, in the order of its items (for points).
    const XY* places(long long c) const { return places_.data() + start_[static_cast<std::size_t>(c)]; }
    long long cells() const { return nx_ * ny_; }
    // Whether `fillLines` adds a line with this box to every cell the box
    // covers (else along its course).
    bool compact(const Box& b) const { return (ix(b.x1) - ix(b.x0) + 1) * (iy(b.y1) - iy(b.y0) + 1) <= kLineCells; }
    // Calls visit(c) for each cell a box covers.
    template <class Visit>
    void eachCell(const Box& b, Visit visit) const
    {
        const long long i0 = ix(b.x0), i1 = ix(b.x1), j0 = iy(b.y0), j1 = iy(b.y1);
        for (long long j = j0; j <= j1; ++j)
            for (long long k = i0; k <= i1; ++k) visit(j * nx_ + k);
    }

private:
    static constexpr long long kLineCells = 64;

    // The counts per cell turned into where each cell's run ends; the
    // number of items.
    unsigned endRuns()
    {
        unsigned total = 0;
        const std::size_t cellCount = static_cast<std::size_t>(nx_ * ny_);
        for (std::size_t c = 0; c < cellCount; ++c) start_[c] = total += start_[c];
        start_[cellCount] = total;
        return total;
    }

    // The cell's column and row: truncation of a product clamped into the
    // grid, monotonic in x and y as the boxes need.
    long long ix(double x) const { return static_cast<long long>(std::clamp((x - x0_) * perCell_, 0.0, lastX_)); }
    long long iy(double y) const { return static_cast<long long>(std::clamp((y - y0_) * perCell_, 0.0, lastY_)); }
    // The cells within one cell of the straight line from a to b.
    void along(double ax, double ay, double bx, double by, std::vector<long long>& cells) const
    {
        const double span = std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
        const int steps = static_cast<int>(std::min(1e7, std::ceil(2.0 * span * perCell_))) + 1;
        for (int s = 0; s <= steps; ++s) {
            const double t = static_cast<double>(s) / steps;
            const long long ci = ix(ax + t * (bx - ax)), cj = iy(ay + t * (by - ay));
            for (long long j = std::max(cj - 1, 0LL); j <= std::min(cj + 1, ny_ - 1); ++j)
                for (long long i = std::max(ci - 1, 0LL); i <= std::min(ci + 1, nx_ - 1); ++i)
                    cells.push_back(j * nx_ + i);
        }
    }

    double x0_, y0_, perCell_ = 1.0, lastX_ = 0.0, lastY_ = 0.0;
    long long nx_ = 1, ny_ = 1;
    // Where each cell's items start. The cells are at least as long as the
    // mean side, so a side is added to a few dozen cells on average at most
    // and 2^32 items are never reached.
    FreshArray<unsigned> start_;
    FreshArray<int> items_;
    FreshArray<XY> places_;
};

class ConformityCheck {
public:
    explicit ConformityCheck(const ConformityInput& in) : in_(in) {}

    std::string run()
    {
        if (in_.elements.empty() || in_.nodes.empty()) return {};
        if (!measure()) return {};
        std::string problem = hangingOrCrossing();
        if (problem.empty()) problem = overlapping();
        return problem;
    }

private:
    struct Side {
        int element, k, a, b;  // element index from 0, side index, end nodes (1-based)
    };
    struct Edge {
        int lo, hi;        // the nodes it joins, lo < hi
        int first, count;  // its sides: sides_[first .. first + count)
    };
    struct EdgeEnds {
        int lo, hi;
    };

    int elementCount() const { return static_cast<int>(in_.elements.size()); }
    int corners(int e) const { return in_.elements[static_cast<std::size_t>(e)].w[4] == 0 ? 3 : 4; }
    int cornerNode(int e, int k) const
    {
        return in_.elements[static_cast<std::size_t>(e)].w[static_cast<std::size_t>(1 + k)];
    }
    XY at(int node) const
    {
        const FemNode& n = in_.nodes[static_cast<std::size_t>(node - 1)];
        return XY{n.x, n.y};
    }
    bool validNode(int node) const { return node >= 1 && node <= static_cast<int>(in_.nodes.size()); }

    int regionOf(int element) const
    {
        const auto& first = in_.firstElementOfRegion;
        return static_cast<int>(std::upper_bound(first.begin(), first.end(), element + 1) - first.begin());
    }

    // Sides, extent, tolerance and the grids, in one pass over the elements
    // and their corners (none read before all of an element's are found
    // valid) and a pass each over sides, edges and probes.
    bool measure()
    {
        const std::size_t count = in_.elements.size();
        double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300, total = 0.0;
        std::size_t sideCount = 0;
        cornerNode_ = FreshArray<char>(in_.nodes.size() + 1);
        for (std::size_t e = 0; e < count; ++e) {
            const MeshElement& el = in_.elements[e];
            const int c = el.w[4] == 0 ? 3 : 4;
            for (int k = 0; k < c; ++k) {
                if (!validNode(el.w[1 + k])) return false;
                cornerNode_[static_cast<std::size_t>(el.w[1 + k])] = 1;
            }
            for (int k = 0; k < c; ++k) {
                const XY &p = at(cornerNode(static_cast<int>(e), k)),
                         &q = at(cornerNode(static_cast<int>(e), (k + 1) % c));
                xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
                ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
                total += span(p, q);
            }
            sideCount += static_cast<std::size_t>(c);
        }
        const double extent = std::max(xmax - xmin, ymax - ymin);
        if (!(extent > 0.0) || !std::isfinite(extent)) return false;
        tolerance_ = 1e-9 * extent;
        const double cell = std::max(total / static_cast<double>(sideCount), 1e-6 * extent);
        const double margin = 2.0 * tolerance_;
        groupSides(sideCount);
        sideCells_ =
            std::make_unique<CellGrid>(xmin - margin, ymin - margin, xmax + margin, ymax + margin, cell, edgeCount_);
        sideCells_->fillLines(edgeCount_, [&](std::size_t k) { return edgeBox(static_cast<int>(k)); });
        // The same cells as the side grid's.
        probeCells_ =
            std::make_unique<CellGrid>(xmin - margin, ymin - margin, xmax + margin, ymax + margin, cell, edgeCount_);
        probeCells_->fillPoints(count + in_.nodes.size(), [&](std::size_t k, XY& p) {
            if (k >= count && !cornerNode_[k - count + 1]) return false;
            p = probe(static_cast<int>(k));
            return true;
        });
        return true;
    }

    CellGrid::Box elementBox(int e) const
    {
        CellGrid::Box box{1e300, 1e300, -1e300, -1e300};
        for (int k = 0; k < corners(e); ++k) {
            const XY& p = at(cornerNode(e, k));
            box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
        }
        return box;
    }

    // The sides by the pair of nodes they join (an edge), each edge with
    // the sides that run along it, and the first side held twice in one
    // direction by two elements. Each side is held under its lower node as
    // its higher node, its id (4 times the element index plus the side's
    // index in it) and whether it starts at the lower node, in one word that
    // sorts by the higher node, then by id.
    void groupSides(std::size_t count)
    {
        const std::size_t n = in_.nodes.size() + 2;
        FreshArray<int> start(n);
        const auto eachSide = [&](auto visit) {
            for (std::size_t e = 0; e < in_.elements.size(); ++e) {
                const int c = corners(static_cast<int>(e));
                for (int k = 0; k < c; ++k) {
                    const int a = cornerNode(static_cast<int>(e), k), b = cornerNode(static_cast<int>(e), (k + 1) % c);
                    visit(static_cast<int>(4 * e) + k, a, b);
                }
            }
        };
        eachSide([&](int, int a, int b) { ++start[static_cast<std::size_t>(std::min(a, b))]; });
        int total = 0;
        for (std::size_t k = 0; k + 1 < n; ++k) start[k] = total += start[k];
        start[n - 1] = total;
        sides_ = FreshArray<unsigned long long>(count);
        eachSide([&](int id, int a, int b) {
            const int lo = std::min(a, b), hi = std::max(a, b);
            sides_[static_cast<std::size_t>(--start[static_cast<std::size_t>(lo)])] =
                (static_cast<unsigned long long>(hi) << 32) | (static_cast<unsigned long long>(id) << 1) |
                (a == lo ? 1ULL : 0ULL);
        });
        // start[lo] is now where node lo's run begins.
        const auto idOf = [](unsigned long long w) { return static_cast<int>((w >> 1) & 0x7fffffffULL); };
        const auto hiOf = [](unsigned long long w) { return static_cast<int>(w >> 32); };
        // As many edges as sides at most; the pages past the last edge are
        // never touched.
        edgeFirst_ = FreshArray<int>(count + 1);
        edgeEnds_ = FreshArray<EdgeEnds>(count);
        unsigned long long* const all = sides_.data();
        for (std::size_t lo = 1; lo + 1 < n; ++lo) {
            unsigned long long* first = all + start[lo];
            unsigned long long* last = all + start[lo + 1];
            // A run holds a handful: an insertion sort.
            for (unsigned long long* u = first + 1; u < last; ++u)
                for (unsigned long long* v = u; v > first && v[0] < v[-1]; --v) std::swap(v[0], v[-1]);
            for (unsigned long long* g = first; g != last;) {
                unsigned long long* h = g + 1;
                while (h != last && hiOf(*h) == hiOf(*g)) ++h;
                edgeFirst_[edgeCount_] = static_cast<int>(g - all);
                edgeEnds_[edgeCount_] = EdgeEnds{static_cast<int>(lo), hiOf(*g)};
                ++edgeCount_;
                for (unsigned long long* u = g + 1; u < h; ++u)
                    for (unsigned long long* v = g; v < u && doubled_ < 0; ++v)
                        if ((*u & 1ULL) == (*v & 1ULL) && (idOf(*u) >> 2) != (idOf(*v) >> 2))
                            doubled_ = idOf(*v), doubledWith_ = idOf(*u);
                g = h;
            }
        }
        edgeFirst_[edgeCount_] = static_cast<int>(count);
    }

    // Side `id` (4 times the element index plus the side's index in it).
    Side side(int id) const
    {
        const int e = id >> 2, k = id & 3;
        return Side{e, k, cornerNode(e, k), cornerNode(e, (k + 1) % corners(e))};
    }
    Edge edge(int k) const
    {
        const EdgeEnds& ends = edgeEnds_[static_cast<std::size_t>(k)];
        const int first = edgeFirst_[static_cast<std::size_t>(k)];
        return Edge{ends.lo, ends.hi, first, edgeFirst_[static_cast<std::size_t>(k) + 1] - first};
    }
    // The id of the side held at `k` in the edges' lists.
    int sideAt(int k) const { return static_cast<int>((sides_[static_cast<std::size_t>(k)] >> 1) & 0x7fffffffULL); }
    CellGrid::Box edgeBox(int k) const
    {
        const EdgeEnds& ends = edgeEnds_[static_cast<std::size_t>(k)];
        return box(at(ends.lo), at(ends.hi));
    }

    static bool holds(const CellGrid::Box& b, const XY& p)
    {
        return p.x >= b.x0 && p.x <= b.x1 && p.y >= b.y0 && p.y <= b.y1;
    }
    CellGrid::Box box(const XY& p, const XY& q) const
    {
        return {std::min(p.x, q.x) - tolerance_, std::min(p.y, q.y) - tolerance_, std::max(p.x, q.x) + tolerance_,
                std::max(p.y, q.y) + tolerance_};
    }
    static bool meet(const CellGrid::Box& a, const CellGrid::Box& b)
    {
        return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
    }

    // Sides coded -3 are kept apart on purpose; the faces of a beam keep
    // their own nodes and are matched before meshing.
    bool keptApart(const Side& s) const
    {
        if (in_.neighbours.size() <= static_cast<std::size_t>(s.element)) return false;
        const int entry = in_.neighbours[s.element].n[1 + s.k];
        return entry == side_code::kUnjoined || entry == side_code::kInterfaceFirst ||
               entry == side_code::kInterfaceSecond || entry > static_cast<int>(in_.elements.size());
    }

    bool ownNode(const Side& s, int node) const
    {
        const MeshElement& el = in_.elements[s.element];
        for (int k = 1; k <= 8; ++k)
            if (el.w[k] == node) return true;
        return false;
    }

    std::string place(const XY& p) const
    {
        char text[80];
        std::snprintf(text, sizeof text, "(%.6g, %.6g)", p.x, p.y);
        return text;
    }

    std::string betweenRegions(int elementA, int elementB, const std::string& what, const XY& p) const
    {
        const int ra = regionOf(elementA), rb = regionOf(elementB);
        if (ra != rb)
            return "regions " + std::to_string(std::min(ra, rb)) + " and " + std::to_string(std::max(ra, rb)) + " " +
                   what + " at " + place(p);
        return "region " + std::to_string(ra) + ": its mesh " + what + " at " + place(p);
    }

    // An edge held in a cell of the side grid, with its ends and box.
    struct Held {
        CellGrid::Box box;
        XY a, b;
        int k, lo, hi;
        bool compact;
    };

    // The edges held in cell c.
    void heldIn(long long c, std::vector<Held>& held) const
    {
        held.clear();
        for (int k : sideCells_->items(c)) {
            const EdgeEnds& ends = edgeEnds_[static_cast<std::size_t>(k)];
            const XY &a = at(ends.lo), &b = at(ends.hi);
            const CellGrid::Box cover = box(a, b);
            held.push_back({cover, a, b, k, ends.lo, ends.hi, sideCells_->compact(cover)});
        }
    }

    // Whether p lies inside edge h (on it within the tolerance, away from
    // its ends).
    bool inside(const Held& h, const XY& p) const
    {
        const XY &a = h.a, &b = h.b;
        if (!holds(h.box, p)) return false;
        const double L2 = squared(a, b);
        const double tolerance2 = tolerance_ * tolerance_;
        if (squared(p, a) <= tolerance2 || squared(p, b) <= tolerance2 || !(L2 > 0.0)) return false;
        const double t = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / L2;
        if (t <= 0.0 || t >= 1.0) return false;
        const double L = std::sqrt(L2);
        return std::fabs(cross(a, b, p)) / L <= std::min(tolerance_, 1e-6 * L);
    }

    // The corner nodes probed in cell c against its edges: the lowest node
    // below `hanging` (0: none yet) that lies inside an edge with a side
    // that does not hold it becomes `hanging`, that side `open`.
    void hangingIn(long long c, const std::vector<Held>& held, int& hanging, Side& open) const
    {
        const int elements = elementCount();
        const CellGrid::Run probes = probeCells_->items(c);
        const XY* place = probeCells_->places(c);
        for (const int* q = probes.first; q != probes.last; ++q, ++place) {
            if (*q < elements) continue;
            const int n = *q - elements + 1;
            if (hanging > 0 && n >= hanging) continue;
            const XY p = *place;
            for (const Held& h : held) {
                if (!inside(h, p)) continue;
                const Side s = openSide(h.k, n);
                if (s.element < 0) continue;
                hanging = n, open = s;
                break;
            }
        }
    }

    // The first two edges of cell c that cross, as crossing() names them;
    // each pair is tried only in the first cell the boxes share (in every
    // shared cell where one was added along its course).
    std::string crossingIn(long long c, const std::vector<Held>& held) const
    {
        for (std::size_t i = 0; i < held.size(); ++i)
            for (std::size_t j = i + 1; j < held.size(); ++j) {
                const Held &hi = held[i], &hj = held[j];
                // Edges with an end in common never cross.
                if (hi.lo == hj.lo || hi.lo == hj.hi || hi.hi == hj.lo || hi.hi == hj.hi) continue;
                const CellGrid::Box &bi = hi.box, &bj = hj.box;
                if (!meet(bi, bj)) continue;
                if (hi.compact && hj.compact && sideCells_->cellAt(std::max(bi.x0, bj.x0), std::max(bi.y0, bj.y0)) != c)
                    continue;
                std::string crossed = crossing(hi, hj);
                if (!crossed.empty()) return crossed;
            }
        return {};
    }

    // A corner inside a side of another element, or two sides that cross,
    // cell by cell: the corner nodes in a cell against the edges held there
    // (the first such node in ascending order is named), and the pairs of
    // edges of each cell.
    std::string hangingOrCrossing() const
    {
        std::vector<Held> held;
        int hanging = 0;
        Side open{-1, 0, 0, 0};
        std::string crossed;
        for (long long c = 0; c < sideCells_->cells(); ++c) {
            if (sideCells_->items(c).empty()) continue;
            heldIn(c, held);
            hangingIn(c, held, hanging, open);
            if (crossed.empty()) crossed = crossingIn(c, held);
        }
        if (hanging > 0) {
            const int other = owner(hanging);
            return betweenRegions(open.element, other < 0 ? open.element : other,
                                  "do not join: a node lies on an element side of the other and is none of its "
                                  "nodes, a crack in the mesh,",
                                  at(hanging));
        }
        if (doubled_ >= 0)
            return betweenRegions(side(doubled_).element, side(doubledWith_).element,
                                  "overlap: two elements hold the same side", at(side(doubled_).a));
        return crossed;
    }

    // The first side along edge k that does not hold `node` and is not kept
    // apart, or none (element -1).
    Side openSide(int k, int node) const
    {
        const Edge edge = this->edge(k);
        for (int c = 0; c < edge.count; ++c) {
            const Side s = side(sideAt(edge.first + c));
            if (!ownNode(s, node) && !keptApart(s)) return s;
        }
        return Side{-1, 0, 0, 0};
    }

    // The element with corner `node`, or -1.
    int owner(int node) const
    {
        for (std::size_t e = 0; e < in_.elements.size(); ++e)
            for (int k = 0; k < corners(static_cast<int>(e)); ++k)
                if (cornerNode(static_cast<int>(e), k) == node) return static_cast<int>(e);
        return -1;
    }

    // Edges i and j of a cell crossing, as sides of two elements.
    std::string crossing(const Held& i, const Held& j) const
    {
        if (i.lo == j.lo || i.lo == j.hi || i.hi == j.lo || i.hi == j.hi) return {};
        const XY &a = i.a, &b = i.b, &c = j.a, &d = j.b;
        // Both pairs of ends on opposite sides of the other's line, by more
        // than the tolerance times its length.
        const double ca = cross(c, d, a), cb = cross(c, d, b);
        if ((ca > 0.0) == (cb > 0.0)) return {};
        const double cc = cross(a, b, c), cd = cross(a, b, d);
        if ((cc > 0.0) == (cd > 0.0)) return {};
        const double L = span(a, b), M = span(c, d);
        if (!(L > 0.0) || !(M > 0.0)) return {};
        const double margin = tolerance_;
        const double na = ca / M, nb = cb / M, nc = cc / L, nd = cd / L;
        const bool apartAB = (na > margin && nb < -margin) || (na < -margin && nb > margin);
        const bool apartCD = (nc > margin && nd < -margin) || (nc < -margin && nd > margin);
        if (!apartAB || !apartCD) return {};
        const double t = na / (na - nb);
        const Edge e = edge(i.k), f = edge(j.k);
        for (int u = 0; u < e.count; ++u)
            for (int v = 0; v < f.count; ++v) {
                const Side s = side(sideAt(e.first + u));
                const Side r = side(sideAt(f.first + v));
                if (s.element != r.element)
                    return betweenRegions(s.element, r.element, "overlap: element sides cross",
                                          XY{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
            }
        return {};
    }

    // Whether element e runs anticlockwise (1) or clockwise (-1).
    double turn(int e) const
    {
        const int c = corners(e);
        double area = 0.0;
        for (int k = 0; k < c; ++k) area += cross(XY{}, at(cornerNode(e, k)), at(cornerNode(e, (k + 1) % c)));
        return area >= 0.0 ? 1.0 : -1.0;
    }

    // Whether p lies inside element e, whose turn is `sign`, by more than
    // the tolerance.
    bool inside(int e, double sign, const XY& p) const
    {
        const int c = corners(e);
        for (int k = 0; k < c; ++k) {
            const XY &a = at(cornerNode(e, k)), &b = at(cornerNode(e, (k + 1) % c));
            // Its distance from the side's line above the tolerance,
            // compared squared.
            const double side = sign * cross(a, b, p);
            if (side <= 0.0) return false;
            const double L2 = squared(a, b);
            if (!(L2 > 0.0) || side * side <= tolerance_ * tolerance_ * L2) return false;
        }
        return true;
    }

    XY centre(int e) const
    {
        const int c = corners(e);
        XY centre;
        for (int k = 0; k < c; ++k) {
            centre.x += at(cornerNode(e, k)).x / c;
            centre.y += at(cornerNode(e, k)).y / c;
        }
        return centre;
    }

    // Probe k: the centre of element k, then the nodes in ascending order
    // (those that are corners of an element are probed).
    XY probe(int k) const
    {
        const int elements = elementCount();
        return k < elements ? centre(k) : at(k - elements + 1);
    }

    // The element centres, then the corners: a corner lies on the outline
    // of every element it is a corner of, so each corner node is probed
    // once against every element near it. Each element is tried on the
    // probes in the cells its box covers; of the probes inside elements,
    // the first, and of its elements the first, is named.
    std::string overlapping() const
    {
        const int elements = elementCount();
        int first = -1, by = -1;
        for (int e = 0; e < elements; ++e) {
            const CellGrid::Box box = elementBox(e);
            double sign = 0.0;
            // Its own corners lie on its outline, never inside.
            const MeshElement& el = in_.elements[static_cast<std::size_t>(e)];
            const int c0 = elements + el.w[1] - 1, c1 = elements + el.w[2] - 1, c2 = elements + el.w[3] - 1,
                      c3 = corners(e) == 4 ? elements + el.w[4] - 1 : c0;
            probeCells_->eachCell(box, [&](long long c) {
                const CellGrid::Run run = probeCells_->items(c);
                const XY* place = probeCells_->places(c);
                for (const int* k = run.first; k != run.last; ++k, ++place) {
                    if (*k == e || (first >= 0 && *k >= first)) continue;
                    if (*k == c0 || *k == c1 || *k == c2 || *k == c3) continue;
                    const XY p = *place;
                    if (!holds(box, p)) continue;
                    if (sign == 0.0) sign = turn(e);
                    if (inside(e, sign, p)) first = *k, by = e;
                }
            });
        }
        if (first < 0) return {};
        const XY p = probe(first);
        if (first < elements) return betweenRegions(first, by, "overlap", p);
        const int e = owner(first - elements + 1);
        return betweenRegions(e < 0 ? by : e, by, "overlap", p);
    }

    const ConformityInput& in_;
    // The sides edge by edge, each as its higher node, id and direction
    // (see groupSides); edge k's sides are sides_[edgeFirst_[k] ..
    // edgeFirst_[k + 1]), its nodes edgeEnds_[k].
    FreshArray<unsigned long long> sides_;
    FreshArray<int> edgeFirst_;
    FreshArray<EdgeEnds> edgeEnds_;
    std::size_t edgeCount_ = 0;
    int doubled_ = -1, doubledWith_ = -1;
    FreshArray<char> cornerNode_;  // whether node n is a corner of an element
    double tolerance_ = 0.0;
    std::unique_ptr<CellGrid> sideCells_, probeCells_;
};

}  // namespace

std::string meshConformityProblem(const ConformityInput& input) { return ConformityCheck(input).run(); }

}  // namespace tessaro

namespace tessaro {

namespace {

// The mesh nodes sorted by x, to find the nodes at a place.
class NodesByPlace {
public:
    explicit NodesByPlace(const std::vector<FemNode>& nodes) : nodes_(nodes)
    {
        double extent = 0.0, largest = 0.0, xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
        for (const FemNode& n : nodes) {
            xmin = std::min(xmin, n.x), xmax = std::max(xmax, n.x);
            ymin = std::min(ymin, n.y), ymax = std::max(ymax, n.y);
            largest = std::max({largest, std::fabs(n.x), std::fabs(n.y)});
        }
        if (!nodes.empty()) extent = std::max(xmax - xmin, ymax - ymin);
        tolerance_ = 1e-7 * extent + 1e-12 * largest;
        order_.resize(nodes.size());
        for (std::size_t k = 0; k < nodes.size(); ++k) order_[k] = static_cast<int>(k);
        std::sort(order_.begin(), order_.end(), [&](int a, int b) { return nodes_[a].x < nodes_[b].x; });
    }
    double tolerance() const { return tolerance_; }
    bool nodeAt(double x, double y) const
    {
        auto it = std::lower_bound(order_.begin(), order_.end(), x - tolerance_,
                                   [&](int k, double v) { return nodes_[k].x < v; });
        for (; it != order_.end() && nodes_[*it].x <= x + tolerance_; ++it)
            if (std::fabs(nodes_[*it].y - y) <= tolerance_) return true;
        return false;
    }
    // Parameters (0 to 1) of the distinct nodes on the straight segment a-b.
    std::vector<double> onSegment(const XY& a, const XY& b) const
    {
        std::vector<double> t;
        const double len = length(a, b);
        if (!(len > tolerance_)) return t;
        for (const FemNode& n : nodes_) {
            const XY p{n.x, n.y};
            const double along = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / (len * len);
            if (along < -1e-9 || along > 1.0 + 1e-9 || std::fabs(cross(a, b, p)) / len > tolerance_) continue;
            t.push_back(along);
        }
        std::sort(t.begin(), t.end());
        t.erase(std::unique(t.begin(), t.end(), [&](double u, double v) { return (v - u) * len <= tolerance_; }),
                t.end());
        return t;
    }

private:
    const std::vector<FemNode>& nodes_;
    std::vector<int> order_;
    double tolerance_ = 0.0;
};

std::string placeText(double x, double y)
{
    char text[80];
    std::snprintf(text, sizeof text, "(%.6g, %.6g)", x, y);
    return text;
}

// The division count at which a straight element from a to b meets the
// evenly spaced mesh nodes along it, or 0.
int meetingDivisions(const NodesByPlace& mesh, const XY& a, const XY& b)
{
    const std::vector<double> t = mesh.onSegment(a, b);
    const int n = static_cast<int>(t.size()) - 1;
    if (n < 1 || t.front() > 1e-9 || t.back() < 1.0 - 1e-9) return 0;
    for (int k = 0; k <= n; ++k)
        if (std::fabs(t[k] - static_cast<double>(k) / n) * length(a, b) > mesh.tolerance()) return 0;
    return n;
}

}  // namespace

std::string structureAttachmentProblem(const std::vector<FemNode>& nodes,
                                       const std::deque<StructureElementRecord>& structureElements)
{
    if (structureElements.empty()) return {};
    const NodesByPlace mesh(nodes);
    int number = 0;
    for (const StructureElementRecord& se : structureElements) {
        ++number;
        if (se.nodes.empty()) continue;
        std::vector<char> at(se.nodes.size());
        for (std::size_t k = 0; k < se.nodes.size(); ++k) at[k] = mesh.nodeAt(se.nodes[k].x, se.nodes[k].y);
        const std::size_t attached = static_cast<std::size_t>(std::count(at.begin(), at.end(), 1));
        const bool onSides = se.kind == structure_kind::kAlongSides || !se.regionValues.empty();
        if (attached == se.nodes.size() || (attached == 0 && !onSides)) continue;
        // Where it leaves the mesh nodes: the first loose node after an
        // attached one, else the first loose node.
        std::size_t firstLoose = static_cast<std::size_t>(std::find(at.begin(), at.end(), 0) - at.begin());
        for (std::size_t k = 1; k < at.size(); ++k)
            if (at[k - 1] && !at[k]) {
                firstLoose = k;
                break;
            }
        const FemNode& loose = se.nodes[firstLoose];
        std::string text = "structure element " + std::to_string(number) + " (" + std::to_string(se.id) +
                           ") leaves the region sides at " + placeText(loose.x, loose.y) +
                           ": its nodes meet nodes of the regions' mesh at " + std::to_string(attached) + " of " +
                           std::to_string(se.nodes.size()) + " places";
        const XY a{se.nodes.front().x, se.nodes.front().y}, b{se.nodes.back().x, se.nodes.back().y};
        const bool straight = se.lines.empty() || se.lines.front().w[8] != entity_code::kArc;
        const int divisions = straight && attached > 0 ? meetingDivisions(mesh, a, b) : 0;
        if (divisions > 0)
            text += "; divide it into " + std::to_string(divisions) + " segments, as the region sides along it are";
        else if (se.kind == structure_kind::kAlongSides)
            text += "; lay it along region sides divided as it is";
        else
            text +=
                "; lay it along region sides divided as it is, or keep it clear of the regions' nodes as a line "
                "of its own";
        return text;
    }
    return {};
}

}  // namespace tessaro

namespace tessaro {

namespace {

constexpr double kSliverJacobian = 0.05;
constexpr double kSharpJacobian = 0.2;
constexpr double kGradedRatio = 20.0;
constexpr double kGapRatio = 10.0;  // segments this many gaps long leave a sliver

// Scaled Jacobian of the corner at p between the directions to q and r.
double scaledJacobian(const XY& p, const XY& q, const XY& r, bool triangle)
{
    const double lu = length(p, q), lv = length(p, r);
    if (!(lu > 0.0) || !(lv > 0.0)) return 0.0;
    const double sine = cross(p, q, r) / (lu * lv);
    return triangle ? sine / std::sin(std::acos(-1.0) / 3.0) : sine;
}

double distanceToLine(const XY& a, const XY& b, const XY& p) { return std::fabs(cross(a, b, p)) / length(a, b); }

// Whether p lies on the straight segment a-b, within `tolerance`.
bool onChord(const XY& a, const XY& b, const XY& p, double tolerance)
{
    const double len = length(a, b);
    if (!(len > 0.0)) return false;
    const double along = ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / len;
    return along > -tolerance && along < len + tolerance && distanceToLine(a, b, p) <= tolerance;
}

// A corner of a region: where it is, its region (from 1), the sides
// meeting there, its angle inside the region (degrees) and the angle of the
// outline there: the sum over every region with a corner at that place
// (360 inside the union).
struct RegionCorner {
    XY at;
    int region = 0, sideBefore = 0, sideAfter = 0;
    double angle = 0.0, outline = 0.0;
    bool graded = false;  // divisions far apart in length on its two sides
    XY bisector{};        // unit direction halving the region's corner (a sharp one)
};

XY bisectorOf(const XY& p, const XY& a, const XY& b)
{
    const double la = length(p, a), lb = length(p, b);
    if (!(la > 0.0) || !(lb > 0.0)) return {};
    const XY sum{(a.x - p.x) / la + (b.x - p.x) / lb, (a.y - p.y) / la + (b.y - p.y) / lb};
    const double l = std::hypot(sum.x, sum.y);
    return l > 0.0 ? XY{sum.x / l, sum.y / l} : XY{};
}

std::vector<RegionCorner> regionCorners(const std::deque<RegionRecord>& regions)
{
    std::vector<RegionCorner> corners;
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    int number = 0;
    for (const RegionRecord& region : regions) {
        ++number;
        struct Piece {
            XY from, to;
            double division;
            int side;
        };
        std::vector<Piece> chain;
        double twiceArea = 0.0;
        for (const RegionSide& side : region.sides)
            for (const SideSegment& seg : side.segments) {
                const XY from{seg.x1, seg.y1}, to{seg.x2, seg.y2};
                chain.push_back({from, to, length(from, to) / std::max(seg.lim2 - seg.lim1, 1), side.sideNumber});
                twiceArea += from.x * to.y - to.x * from.y;
                xmin = std::min(xmin, from.x), xmax = std::max(xmax, from.x);
                ymin = std::min(ymin, from.y), ymax = std::max(ymax, from.y);
            }
        const double turn = twiceArea < 0.0 ? -1.0 : 1.0;
        for (std::size_t k = 0; k < chain.size(); ++k) {
            const Piece &next = chain[k], &before = chain[(k + chain.size() - 1) % chain.size()];
            const XY& p = next.from;
            const double dot = (next.to.x - p.x) * (before.from.x - p.x) + (next.to.y - p.y) * (before.from.y - p.y);
            double angle = std::atan2(turn * cross(p, next.to, before.from), dot) * 180.0 / std::acos(-1.0);
            if (angle < 0.0) angle += 360.0;
            const bool graded =
                std::max(next.division, before.division) > kGradedRatio * std::min(next.division, before.division);
            corners.push_back(
                {p, number, before.side, next.side, angle, 0.0, graded, bisectorOf(p, next.to, before.from)});
        }
    }
    // The outline's angle at each place, from the corners there.
    const double tolerance = 1e-9 * std::max(xmax - xmin, ymax - ymin);
    std::vector<std::size_t> order(corners.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(),
              [&](std::size_t u, std::size_t v) { return corners[u].at.x < corners[v].at.x; });
    for (std::size_t i = 0; i < order.size(); ++i) {
        RegionCorner& c = corners[order[i]];
        c.outline = c.angle;
        for (std::size_t j = i + 1; j < order.size() && corners[order[j]].at.x <= c.at.x + tolerance; ++j)
            if (std::fabs(corners[order[j]].at.y - c.at.y) <= tolerance) c.outline += corners[order[j]].angle;
        for (std::size_t j = i; j-- > 0 && corners[order[j]].at.x >= c.at.x - tolerance;)
            if (std::fabs(corners[order[j]].at.y - c.at.y) <= tolerance) c.outline += corners[order[j]].angle;
    }
    return corners;
}

// Whether an angle (degrees) is below the sharp limit: a small sine on the
// near side of a right angle.
bool sharpAngle(double degrees, bool triangle)
{
    const double radians = degrees * std::acos(-1.0) / 180.0;
    const double j = std::sin(radians) / (triangle ? std::sin(std::acos(-1.0) / 3.0) : 1.0);
    return std::fabs(j) < kSharpJacobian && std::cos(radians) > 0.0;
}

// The corners of the input that force thin elements near them: a corner of
// the outline below the sharp limit (a region's own corner counts only
// where the outline's is sharp too: a corner that a shared side splits
// off a wider one is the input's choice of sides, not of shape), or
// divisions far apart in length on either side of a region corner.
std::vector<RegionCorner> sharpCorners(const std::vector<RegionCorner>& corners, bool triangle)
{
    std::vector<RegionCorner> sharp;
    for (const RegionCorner& c : corners) {
        const bool inside = std::fabs(c.outline - 360.0) < 1e-6;
        if (c.graded || (!inside && sharpAngle(c.outline, triangle))) sharp.push_back(c);
    }
    return sharp;
}

// Whether a thin corner at `at`, of an element whose longest side is
// `longest`, is the input's: within three such sides of a sharp corner, or
// inside the wedge of a sharp corner of the outline where the wedge is no
// wider than two of them. No count of segments makes the elements there
// wider than the wedge is.
bool withinNarrowWedge(const RegionCorner& c, double degrees, const XY& at, double longest)
{
    const double distance = length(c.at, at);
    if (distance <= 3.0 * longest) return true;
    const double width = distance * std::sin(degrees * std::acos(-1.0) / 180.0);
    if (!(degrees < 90.0) || width > 2.0 * longest) return false;
    const double dx = at.x - c.at.x, dy = at.y - c.at.y;
    const double along = dx * c.bisector.x + dy * c.bisector.y;
    const double off = std::fabs(dx * c.bisector.y - dy * c.bisector.x);
    return along > 0.0 && off <= width + longest;
}

bool forcedBySharpCorner(const RegionCorner& c, const XY& at, double longest)
{
    return c.graded ? length(c.at, at) <= 3.0 * longest : withinNarrowWedge(c, c.outline, at, longest);
}

struct SideOfRegion {
    int number = 0, segments = 0;
    double length = 0.0;
};

// The region side whose straight segment holds both a and b, if any; a
// side shared with another region (a positive code) is left out, as a
// count given to it alone would part the two.
SideOfRegion sideHolding(const RegionRecord& region, const XY& a, const XY& b, double tolerance)
{
    for (const RegionSide& side : region.sides) {
        if (side.neighbourCode > 0) continue;
        SideOfRegion found{side.sideNumber, 0, 0.0};
        bool holds = false;
        for (const SideSegment& seg : side.segments) {
            const XY p{seg.x1, seg.y1}, q{seg.x2, seg.y2};
            found.segments += seg.lim2 - seg.lim1;
            found.length += length(p, q);
            holds = holds || (onChord(p, q, a, tolerance) && onChord(p, q, b, tolerance));
        }
        if (holds) return found;
    }
    return {};
}

// A count that leaves segments of at most `longest` on the side, more than
// it has, even for quadrilaterals.
int finerCount(const SideOfRegion& side, double longest, bool quadrilateral)
{
    int n = std::max(side.segments + 1, static_cast<int>(std::ceil(side.length / longest)));
    if (quadrilateral && n % 2 != 0) ++n;
    return n;
}

// What leaves a thin corner (`worst` of the element's corners `points`)
// in `region`, and the side counts that mend it: the element side on a side
// of the region that stands farthest above the distance of the nearest
// other corner from it, else the region side holding the thin corner
// against the element side across from it.
std::string sliverRemedy(const RegionRecord& region, const std::vector<XY>& points, int worst, bool quadrilateral)
{
    const int c = static_cast<int>(points.size());
    double longest = 0.0;
    for (int k = 0; k < c; ++k) longest = std::max(longest, length(points[k], points[(k + 1) % c]));
    const double tolerance = 1e-6 * longest;
    SideOfRegion side;
    XY pa, pb, across;
    double gap = 0.0, ratio = 0.0;
    for (int k = 0; k < c; ++k) {
        const XY a = points[k], b = points[(k + 1) % c];
        const SideOfRegion holding = sideHolding(region, a, b, tolerance);
        if (holding.number == 0) continue;
        for (int m = 2; m < c; ++m) {
            const XY o = points[(k + m) % c];
            const double d = distanceToLine(a, b, o);
            if (d > 0.0 && length(a, b) / d > ratio)
                ratio = length(a, b) / d, gap = d, side = holding, pa = a, pb = b, across = o;
        }
    }
    if (ratio < kGapRatio) {
        const XY corner = points[worst], a = points[(worst + 1) % c], b = points[(worst + c - 1) % c];
        const double d = distanceToLine(a, b, corner);
        const SideOfRegion holding = sideHolding(region, corner, corner, tolerance);
        const double piece = holding.length / std::max(holding.segments, 1);
        if (holding.number != 0 && d > 0.0 && piece / d > ratio)
            ratio = piece / d, gap = d, side = holding, pa = a, pb = b, across = corner;
    }
    if (side.number == 0 || ratio < kGapRatio)
        return ": the nodes the region's sides fix there leave no better element";
    char detail[200];
    std::snprintf(detail, sizeof detail, ": a node lies %.3g m from side %d, whose segments are %.3g m long", gap,
                  side.number, side.length / std::max(side.segments, 1));
    const double target = 8.0 * gap;
    std::string text = std::string(detail) + "; give side " + std::to_string(side.number) + " " +
                       std::to_string(finerCount(side, target, quadrilateral)) + " segments";
    // The side the node across lies on, when it runs beside the first.
    for (const RegionSide& other : region.sides) {
        if (other.sideNumber == side.number || other.segments.empty() || other.neighbourCode > 0) continue;
        const SideSegment& seg = other.segments.front();
        const XY p{seg.x1, seg.y1}, s{seg.x2, seg.y2};
        if (!onChord(p, s, across, tolerance)) continue;
        if (distanceToLine(pa, pb, p) > 2.0 * length(pa, pb) && distanceToLine(pa, pb, s) > 2.0 * length(pa, pb))
            continue;
        SideOfRegion beside{other.sideNumber, 0, 0.0};
        for (const SideSegment& g : other.segments) {
            beside.segments += g.lim2 - g.lim1;
            beside.length += length(XY{g.x1, g.y1}, XY{g.x2, g.y2});
        }
        if (beside.length / std::max(beside.segments, 1) <= target) continue;
        text += " and side " + std::to_string(beside.number) + " " +
                std::to_string(finerCount(beside, target, quadrilateral)) + " segments";
        break;
    }
    return text;
}

// Where a thin corner lies at a corner of its region thinner than the
// sliver limit, which a shared side splits off a wider corner of the
// outline: what the sides make of the corner and what to change.
std::string splitCornerText(const std::vector<RegionCorner>& corners, int region, const XY& at, double size)
{
    const double least = std::asin(kSliverJacobian) * 180.0 / std::acos(-1.0);
    for (const RegionCorner& c : corners) {
        if (c.region != region || c.angle >= least || !withinNarrowWedge(c, c.angle, at, size)) continue;
        char text[400];
        std::snprintf(text, sizeof text,
                      ": sides %d and %d of the region meet there at %.2f degrees, where the outline's corner is "
                      "%.2f degrees, and no element can be wider than its region's corner; let the side that "
                      "splits the corner meet it at %.2f degrees or more from either side, or leave it out",
                      c.sideBefore, c.sideAfter, c.angle, c.outline, least);
        return text;
    }
    return {};
}

}  // namespace

std::string sliverProblem(const std::vector<FemNode>& nodes, const std::vector<MeshElement>& elements,
                          const std::vector<int>& firstElementOfRegion, const std::deque<RegionRecord>& regions,
                          bool quadrilateral)
{
    std::vector<RegionCorner> sharp[2];
    bool sharpFound[2] = {false, false};
    std::vector<RegionCorner> inputCorners;
    auto at = [&](int node) { return XY{nodes[node - 1].x, nodes[node - 1].y}; };
    const int count = static_cast<int>(nodes.size());
    for (std::size_t e = 0; e < elements.size(); ++e) {
        const MeshElement& el = elements[e];
        // With mid-side nodes a triangle's fourth word holds one of them.
        const bool triangle = !quadrilateral || el.w[4] == 0;
        const int c = triangle ? 3 : 4;
        bool valid = true;
        for (int k = 0; k < c; ++k) valid = valid && el.w[1 + k] >= 1 && el.w[1 + k] <= count;
        if (!valid) continue;
        // Elements may run either way round; the corners are rated as if
        // they ran anticlockwise.
        double twiceArea = 0.0;
        for (int k = 0; k < c; ++k) {
            const XY p = at(el.w[1 + k]), q = at(el.w[1 + (k + 1) % c]);
            twiceArea += p.x * q.y - q.x * p.y;
        }
        const double turn = twiceArea < 0.0 ? -1.0 : 1.0;
        int worst = 0;
        double least = 1.0, longest = 0.0;
        for (int k = 0; k < c; ++k) {
            const XY p = at(el.w[1 + k]);
            const double j =
                turn * scaledJacobian(p, at(el.w[1 + (k + 1) % c]), at(el.w[1 + (k + c - 1) % c]), triangle);
            if (j < least) least = j, worst = k;
            longest = std::max(longest, length(p, at(el.w[1 + (k + 1) % c])));
        }
        if (!(least < kSliverJacobian)) continue;
        if (!sharpFound[0] && !sharpFound[1]) inputCorners = regionCorners(regions);
        if (!sharpFound[triangle]) sharp[triangle] = sharpCorners(inputCorners, triangle), sharpFound[triangle] = true;
        const XY corner = at(el.w[1 + worst]);
        bool nearSharp = false;
        for (const RegionCorner& s : sharp[triangle]) nearSharp = nearSharp || forcedBySharpCorner(s, corner, longest);
        if (nearSharp) continue;

        const int region = static_cast<int>(
            std::upper_bound(firstElementOfRegion.begin(), firstElementOfRegion.end(), static_cast<int>(e) + 1) -
            firstElementOfRegion.begin());
        const XY q = at(el.w[1 + (worst + 1) % c]), r = at(el.w[1 + (worst + c - 1) % c]);
        const double angle = std::atan2(turn * cross(corner, q, r),
                                        (q.x - corner.x) * (r.x - corner.x) + (q.y - corner.y) * (r.y - corner.y)) *
                             180.0 / std::acos(-1.0);
        char head[160];
        std::snprintf(head, sizeof head, "region %d: element %zu has a corner of %.2f degrees at (%.6g, %.6g)", region,
                      e + 1, angle, corner.x, corner.y);
        std::string text = head;
        const RegionRecord* record = region >= 1 && region <= static_cast<int>(regions.size())
                                         ? &regions[static_cast<std::size_t>(region - 1)]
                                         : nullptr;
        const std::string split = splitCornerText(inputCorners, region, corner, longest);
        if (!split.empty()) return text + split;
        std::vector<XY> points;
        for (int k = 0; k < c; ++k) points.push_back(at(el.w[1 + k]));
        return text + (record ? sliverRemedy(*record, points, worst, quadrilateral)
                              : ": the nodes the region's sides fix there leave no better element");
    }
    return {};
}

namespace {

// Sides whose segments are more than this many times the region's finest
// get segments of at most this many times the finest.
constexpr double kComparableSpacing = 2.0;
// Beyond this count on a side the remedy asks for other sides instead.
constexpr int kMostRemedySegments = 20000;

// The pieces of one side of a region: their count, and their finest and
// coarsest length.
struct SideDivision {
    int count = 0;
    double finest = 1e300, coarsest = 0.0;
};

// The input's sides as the side discretisation divided them: every piece,
// and the pieces of each side by region (from 1) and side index (from 0).
struct InputDivision {
    std::vector<SidePiece> pieces;
    std::map<std::pair<int, int>, SideDivision> sides;

    const SideDivision* side(int region, std::size_t index) const
    {
        const auto found = sides.find({region, static_cast<int>(index)});
        return found == sides.end() ? nullptr : &found->second;
    }
};

InputDivision divisionOf(const std::vector<PlacedSegment>& placed)
{
    InputDivision division;
    for (const PlacedSegment& seg : placed) {
        SideDivision& side = division.sides[{seg.region, seg.side}];
        for (std::size_t k = 1; k < seg.nodes.size(); ++k) {
            const SidePiece piece{seg.nodes[k - 1].first, seg.nodes[k - 1].second, seg.nodes[k].first,
                                  seg.nodes[k].second};
            const double l = std::hypot(piece.bx - piece.ax, piece.by - piece.ay);
            division.pieces.push_back(piece);
            ++side.count;
            side.finest = std::min(side.finest, l), side.coarsest = std::max(side.coarsest, l);
        }
    }
    return division;
}

// Whether the input forces a side ratio `ratio` on an element whose centre
// is `centre` and whose longest side is `longest`: the pieces of the input
// (the steps between the nodes placed along its sides, on arcs and graded
// sides as on straight even ones) near the element force the ratio up to
// kForcedRatioAllowance times what they force (see forcedSideRatio); an
// element above that has a side that the counts did not ask for.
bool forcedByInput(const std::vector<SidePiece>& pieces, const XY& centre, double longest, double ratio)
{
    return !(ratio > kForcedRatioAllowance * forcedSideRatio(pieces, centre.x, centre.y, longest));
}

// The finest and the coarsest piece of a side with the counts given so far
// (side number, count): a count scales the side's pieces, and a graded
// side keeps its grading. Nothing for a side without pieces.
std::optional<std::pair<double, double>> pieceRange(const InputDivision& division, int number, std::size_t index,
                                                    const RegionSide& side, const std::map<int, int>& own)
{
    const SideDivision* pieces = division.side(number, index);
    if (!pieces || pieces->count == 0) return std::nullopt;
    const auto given = own.find(side.sideNumber);
    const double scale = given == own.end() ? 1.0 : static_cast<double>(pieces->count) / std::max(given->second, 1);
    return std::make_pair(pieces->finest * scale, pieces->coarsest * scale);
}

// Adds to `own` (side number, count: the counts given so far) the counts
// that give every side of the free region `number` pieces no longer than
// twice the finest piece of its sides, with the counts given. False when a
// side would need more than kMostRemedySegments.
bool addComparableCounts(const std::deque<RegionRecord>& regions, const InputDivision& division, int number,
                         std::map<int, int>& own)
{
    const RegionRecord& region = regions[static_cast<std::size_t>(number - 1)];
    double finest = 1e300;
    for (std::size_t k = 0; k < region.sides.size(); ++k) {
        const auto range = pieceRange(division, number, k, region.sides[k], own);
        if (!range) return true;
        finest = std::min(finest, range->first);
    }
    if (!isFreeScheme(region.scheme) || !(finest > 0.0)) return true;
    const double target = kComparableSpacing * finest;
    for (std::size_t k = 0; k < region.sides.size(); ++k) {
        const RegionSide& side = region.sides[k];
        const double coarsest = pieceRange(division, number, k, side, own)->second;
        if (!(coarsest > target)) continue;
        const auto given = own.find(side.sideNumber);
        const int count = given == own.end() ? division.side(number, k)->count : given->second;
        // A whole count of targets is not rounded up by the division's error.
        const double wanted = std::ceil(count * coarsest / target * (1.0 - 1e-9));
        if (wanted > kMostRemedySegments) return false;
        own[side.sideNumber] = static_cast<int>(wanted);
    }
    return true;
}

// Counts that give every side of the free regions `numbers` (from 1, each
// holding a collapsed element) pieces no longer than twice the finest of
// its sides: each coarser side of a collapsed element then faces pieces of
// like length. The sides of other regions that share a side so changed
// take its count, and those regions' other sides in turn pieces no longer
// than twice their finest (a fine shared side facing coarse ones would
// leave the same fault next door); regions meshed in quadrilaterals keep
// every side even. Empty when no side of those regions is coarser than
// that or a side would need more than kMostRemedySegments.
std::map<int, std::map<int, int>> comparableCounts(const std::deque<RegionRecord>& regions,
                                                   const InputDivision& division, const std::vector<int>& numbers)
{
    std::map<int, std::map<int, int>> counts;
    for (const int number : numbers) {
        std::map<int, int> own;
        if (!addComparableCounts(regions, division, number, own)) return {};
        if (!own.empty()) counts[number] = own;
    }
    if (counts.empty()) return {};
    counts = evenSideCounts(regions, std::move(counts));
    bool added = false;
    for (auto& [other, own] : counts) {
        if (other < 1 || other > static_cast<int>(regions.size()) ||
            std::find(numbers.begin(), numbers.end(), other) != numbers.end())
            continue;
        const std::map<int, int> before = own;
        if (!addComparableCounts(regions, division, other, own)) return {};
        added = added || own != before;
    }
    return added ? evenSideCounts(regions, std::move(counts)) : counts;
}

// The finest and the coarsest piece of the region `number`'s sides.
std::pair<double, double> pieceRange(const InputDivision& division, int number)
{
    double finest = 1e300, coarsest = 0.0;
    for (auto it = division.sides.lower_bound({number, 0}); it != division.sides.end() && it->first.first == number;
         ++it)
        if (it->second.count > 0)
            finest = std::min(finest, it->second.finest), coarsest = std::max(coarsest, it->second.coarsest);
    return {finest, coarsest};
}

// Said of a remedy that gives a graded side a count: its pieces scale with
// the count and keep their grading.
constexpr const char* kKeepGrading = ", each graded side keeping its CPAR and WN";

// Whether `counts` (region, side, count) give a count to a side graded by a
// CPAR with a WN.
bool givesGradedSide(const std::deque<RegionRecord>& regions, const std::map<int, std::map<int, int>>& counts)
{
    for (const auto& [number, sides] : counts) {
        if (number < 1 || number > static_cast<int>(regions.size())) continue;
        for (const RegionSide& side : regions[static_cast<std::size_t>(number - 1)].sides)
            for (const SideSegment& seg : side.segments)
                if (sides.count(side.sideNumber) && seg.cpar != 0.0 && seg.wn != 0.0) return true;
    }
    return false;
}

// The remedy for collapsed elements in the regions `numbers`, the first
// of them the one the refusal names.
std::string collapsedSideRemedy(const std::deque<RegionRecord>& regions, const InputDivision& division,
                                const std::vector<int>& numbers)
{
    const std::string none = "; the counts of the region's sides leave no better element there";
    if (numbers.empty()) return none;
    for (const int number : numbers)
        if (number < 1 || number > static_cast<int>(regions.size())) return none;
    const int number = numbers.front();
    const std::map<int, std::map<int, int>> counts = comparableCounts(regions, division, numbers);
    if (counts.empty()) return none;
    const auto [finest, coarsest] = pieceRange(division, number);
    char text[200];
    std::snprintf(text, sizeof text, "; the region's sides have segments from %.3g to %.3g m long: give ", finest,
                  coarsest);
    return text + regionCountsText(counts, number) + (givesGradedSide(regions, counts) ? kKeepGrading : "");
}

// How far the region `number`'s pieces grade: its longest piece over its
// shortest; 1 for a region without pieces. A mesh that runs from pieces h
// long to pieces H long passes through elements about (hH)^0.5 in size
// between them, whose sides may meet sides of either end: a ratio of
// (H/h)^0.5 is the grading's own, wherever in the region the element lies.
double gradingOf(const InputDivision& division, int number)
{
    const auto [finest, coarsest] = pieceRange(division, number);
    return finest > 0.0 && coarsest >= finest ? coarsest / finest : 1.0;
}

// The side ratio that the division of region `number` allows any of its
// elements. A free mesh grades between its sides: three times the square
// root of the region's grading. A mapped grid carries each piece of a side
// straight across to the opposite side, so a cell anywhere in it may pair
// the region's longest piece with its shortest: three times its grading.
double regionAllowance(const std::deque<RegionRecord>& regions, const InputDivision& division, int number)
{
    const double grading = gradingOf(division, number);
    const bool mapped = isMappedScheme(regions[static_cast<std::size_t>(number - 1)].scheme);
    return kForcedRatioAllowance * (mapped ? grading : std::sqrt(grading));
}

// An element's corners and its side ratio.
struct ElementSides {
    std::vector<XY> corners;
    double longest = 0.0, shortest = 1e300;
    int shortSide = 0;
    double ratio() const { return shortest > 0.0 ? longest / shortest : 1e300; }
};

ElementSides sidesOf(const std::vector<FemNode>& nodes, const MeshElement& el, int c)
{
    ElementSides sides;
    for (int k = 0; k < c; ++k) sides.corners.push_back(XY{nodes[el.w[1 + k] - 1].x, nodes[el.w[1 + k] - 1].y});
    for (int k = 0; k < c; ++k) {
        const double l = length(sides.corners[k], sides.corners[(k + 1) % c]);
        sides.longest = std::max(sides.longest, l);
        if (l < sides.shortest) sides.shortest = l, sides.shortSide = k;
    }
    return sides;
}

// "region R: element E has a side ... at (x, y), ..." for element `e`
// (from 0) of region `region`.
std::string collapseText(int region, std::size_t e, const ElementSides& sides)
{
    const int c = static_cast<int>(sides.corners.size());
    const XY& a = sides.corners[static_cast<std::size_t>(sides.shortSide)];
    const XY& b = sides.corners[static_cast<std::size_t>((sides.shortSide + 1) % c)];
    char head[240];
    std::snprintf(head, sizeof head,
                  "region %d: element %zu has a side %.1f times shorter than its longest (%.3g m against %.3g m) at "
                  "(%.6g, %.6g), which the counts of the input's sides do not ask for",
                  region, e + 1, sides.ratio(), sides.shortest, sides.longest, 0.5 * (a.x + b.x), 0.5 * (a.y + b.y));
    return head;
}

}  // namespace

std::string collapsedSideProblem(const std::vector<FemNode>& nodes, const std::vector<MeshElement>& elements,
                                 const std::vector<int>& firstElementOfRegion, const std::deque<RegionRecord>& regions,
                                 const std::vector<PlacedSegment>& placed, bool quadrilateral)
{
    std::optional<InputDivision> division;
    std::string head;
    std::vector<int> collapsed;  // the regions holding such an element, the one named first
    const int count = static_cast<int>(nodes.size());
    for (std::size_t e = 0; e < elements.size(); ++e) {
        const MeshElement& el = elements[e];
        // With mid-side nodes a triangle's fourth word holds one of them.
        const int c = !quadrilateral || el.w[4] == 0 ? 3 : 4;
        bool valid = true;
        for (int k = 0; k < c; ++k) valid = valid && el.w[1 + k] >= 1 && el.w[1 + k] <= count;
        if (!valid) continue;
        const ElementSides sides = sidesOf(nodes, el, c);
        if (!(sides.ratio() > kMaxSideRatio)) continue;
        if (!division) division = divisionOf(placed);
        const int region = static_cast<int>(
            std::upper_bound(firstElementOfRegion.begin(), firstElementOfRegion.end(), static_cast<int>(e) + 1) -
            firstElementOfRegion.begin());
        const bool named = region >= 1 && region <= static_cast<int>(regions.size());
        if (named && std::find(collapsed.begin(), collapsed.end(), region) != collapsed.end()) continue;
        if (named && !(sides.ratio() > regionAllowance(regions, *division, region))) continue;
        XY centre;
        for (const XY& p : sides.corners) centre.x += p.x / c, centre.y += p.y / c;
        if (forcedByInput(division->pieces, centre, sides.longest, sides.ratio())) continue;
        if (named) collapsed.push_back(region);
        if (head.empty()) head = collapseText(region, e, sides);
    }
    return head.empty() ? head : head + collapsedSideRemedy(regions, *division, collapsed);
}

}  // namespace tessaro
