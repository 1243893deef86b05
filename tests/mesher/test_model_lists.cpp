// The model lists of a run: append, last record and release; room for the
// long lists of a large region; items by place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "Tessaro_DLL/model/LargeLists.h"
#include "Tessaro_DLL/model/PlaceGrid.h"
#include "Tessaro_DLL/model/Records.h"

using namespace tessaro;

TEST(ModelLists, LastIsTheMostRecentlyAppendedRecord) {
    ModelLists lists;
    EXPECT_EQ(lastRegion(lists), nullptr);
    EXPECT_EQ(lastStructureElement(lists), nullptr);
    EXPECT_EQ(lastGeometryEntity(lists), nullptr);
    for (int k = 1; k <= 3; ++k) {
        appendRegion(lists);
        lastRegion(lists)->objIndex = 100 + k;
        appendGeometryEntity(lists);
        lastGeometryEntity(lists)->index = k;
    }
    // Records appended earlier stay where they are.
    RegionRecord* first = &lists.regions.front();
    appendRegion(lists);
    EXPECT_EQ(first->objIndex, 101);
    EXPECT_EQ(lastRegion(lists), &lists.regions.back());
    EXPECT_EQ(lists.regions.size(), 4u);
    EXPECT_EQ(lastGeometryEntity(lists)->index, 3);
    appendStructureElement(lists);
    EXPECT_TRUE(lastStructureElement(lists)->name.empty());
}

TEST(ModelLists, FreeEmptiesEverything) {
    ModelLists lists;
    freeModelLists(lists);
    EXPECT_TRUE(lists.regions.empty());
    appendRegion(lists);
    RegionRecord& r = *lastRegion(lists);
    r.sides.resize(2);
    r.sides[0].segments.resize(3);
    r.nodes.resize(10);
    appendStructureElement(lists);
    lastStructureElement(lists)->segments.resize(1);
    appendGeometryEntity(lists);
    lastGeometryEntity(lists)->xs = {1, 2};
    releaseRegion(r);
    EXPECT_TRUE(r.sides.empty());
    EXPECT_TRUE(r.nodes.empty());
    freeModelLists(lists);
    EXPECT_TRUE(lists.regions.empty());
    EXPECT_TRUE(lists.structureElements.empty());
    EXPECT_TRUE(lists.entities.empty());
}

// A reserve with the large-page hint is an ordinary reserve: the records
// already in the list stay, and the whole room can be written and read
// back, whether the list is empty, small, or many large pages long (only
// the last is advised).
TEST(LargeLists, ReserveKeepsTheRecordsAndGivesTheRoom) {
    const struct {
        const char* name;
        std::size_t held, room;
    } cases[] = {
        {"empty list, no room", 0, 0},
        {"small list", 3, 10},
        {"room already there", 10, 4},
        {"many large pages", 5, 3'000'000},
    };
    for (const auto& c : cases) {
        std::vector<std::int64_t> list(c.held);
        std::iota(list.begin(), list.end(), 1);
        reserveLarge(list, c.room);
        EXPECT_GE(list.capacity(), c.room) << c.name;
        ASSERT_EQ(list.size(), c.held) << c.name;
        for (std::size_t k = 0; k < c.held; ++k) EXPECT_EQ(list[k], static_cast<std::int64_t>(k) + 1) << c.name;
        list.resize(std::max(c.held, c.room));
        std::iota(list.begin(), list.end(), 1);
        const std::int64_t n = static_cast<std::int64_t>(list.size());
        EXPECT_EQ(std::accumulate(list.begin(), list.end(), std::int64_t{0}), n * (n + 1) / 2) << c.name;
    }
    // The hint alone, on no list, an odd address and a short range.
    adviseLargePages(nullptr, 1 << 24);
    std::vector<char> bytes(100);
    adviseLargePages(bytes.data() + 1, bytes.size() - 1);
}

// The look-up by place answers as a search through the list would: the
// lowest item closer than the radius that passes the test, while items are
// removed by moving the last into the gap. Points on cell borders, repeated
// points, points far outside the cells' range, a radius of nothing and a
// grid without cells.
TEST(PlaceGrid, AnswersAsASearchThroughTheList) {
    const struct {
        const char* name;
        double cell, spread;
    } cases[] = {
        {"cells as wide as the radius", 0.5, 10.0},
        {"points on the cell borders", 0.25, 4.0},
        {"far beyond the cells' range", 1e-9, 1e3},
        {"no cells", 0.0, 10.0},
    };
    for (const auto& c : cases) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> place(-c.spread, c.spread);
        std::vector<double> x, y;
        for (int k = 0; k < 400; ++k) {
            // Every fourth point on a corner of the cells, every fifth on
            // the point before it.
            double px = place(rng), py = place(rng);
            if (k % 4 == 0 && c.cell > 0.0)
                px = std::round(px / c.cell) * c.cell, py = std::round(py / c.cell) * c.cell;
            if (k % 5 == 0 && k > 0) px = x.back(), py = y.back();
            x.push_back(px);
            y.push_back(py);
        }
        PlaceGrid grid(x, y, c.cell);
        std::vector<int> id(x.size());  // the item now numbered k was item id[k]
        std::iota(id.begin(), id.end(), 0);
        auto passes = [&](int k) { return id[k] % 3 != 1; };
        for (int round = 0; round < 600; ++round) {
            const double qx = round % 7 == 0 ? x[id[round % id.size()]] : place(rng);
            const double qy = round % 7 == 0 ? y[id[round % id.size()]] : place(rng);
            const double radius = round % 11 == 0 ? 0.0 : std::max(c.cell, 1e-12) * (round % 3 + 1) / 3.0;
            int expected = -1;
            for (int k = 0; k < static_cast<int>(id.size()) && expected < 0; ++k)
                if (std::hypot(x[id[k]] - qx, y[id[k]] - qy) < radius && passes(k)) expected = k;
            if (!(c.cell > 0.0)) expected = -1;
            ASSERT_EQ(grid.firstWithin(qx, qy, radius, passes), expected) << c.name << ", round " << round;
            if (round % 2 == 0 && !id.empty()) {
                const int gone = static_cast<int>(rng() % id.size());
                id[gone] = id.back();
                id.pop_back();
                grid.removeMovingLast(gone);
                ASSERT_EQ(grid.size(), static_cast<int>(id.size())) << c.name;
            }
        }
    }
}
