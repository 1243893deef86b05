// The model lists of a run: append, last record and release; room for the
// long lists of a large region.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "Tessaro_DLL/model/LargeLists.h"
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
