// The view's contour levels: the range of the field shown, and limits typed
// apart from the automatic ones.

#include <gtest/gtest.h>

#include "VizTestSupport.h"
#include "model/ModelData.h"
#include "viz/ContourLevels.h"

using viz::ContourLevels;

namespace {

// The range of a field over the nodes of the 3 x 3 nodes at y, z = 0, 1, 2,
// from its corners: a linear field has its extremes there.
TEST(ContourLevels, TheFieldRangeOverTheNodesInTenLevels) {
    struct Case {
        const char* name;
        double (*field)(double y, double z);
        double lo, hi;
    };
    const Case cases[] = {
        {"both signs", [](double y, double z) { return 3.0 * y - 2.0 * z + 1.0; }, -3.0, 7.0},
        {"all below zero", [](double y, double z) { return -1.0 - y - z; }, -5.0, -1.0},
        {"all above zero", [](double y, double z) { return 2.0 + 0.5 * y * z; }, 2.0, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelData model;
        ASSERT_TRUE(viztest::LoadFixture(model, "slab_2x2_q4.slb"));
        viztest::SetStepValues(model, 1, 12, c.field);
        ContourLevels levels;
        levels.TakeFieldRange(model, 1, 13);
        EXPECT_EQ(levels.limits, (ContourLimits{c.lo, c.hi, 10, (c.hi - c.lo) / 10.0}));
        EXPECT_EQ(levels.automatic, levels.limits);
        EXPECT_TRUE(levels.IsAutomatic());
    }
}

// Limits the user typed stay apart from the automatic ones of the shown
// field: a new run takes the field's range only while they are the same.
TEST(ContourLevels, TypedLimitsStandApartFromTheAutomaticOnes) {
    ModelData model;
    ContourLevels levels;
    levels.TakeFieldRange(model, -1, 0);  // no field shown: the range 0 to 0 in 10 levels
    const ContourLimits range{0.0, 0.0, 10, 0.0};
    EXPECT_EQ(levels.limits, range);
    EXPECT_TRUE(levels.IsAutomatic());

    const ContourLimits typed{-2.0, 3.0, 10, 0.5};
    levels.limits = typed;
    EXPECT_FALSE(levels.IsAutomatic());
    EXPECT_EQ(levels.automatic, range) << "the automatic limits stay";

    levels.limits = range;
    EXPECT_TRUE(levels.IsAutomatic()) << "typing the automatic limits again";
    levels.limits = typed;
    levels.TakeFieldRange(model, -1, 0);
    EXPECT_TRUE(levels.IsAutomatic()) << "a new range replaces the typed limits";
    EXPECT_EQ(levels.limits, range);
}

}  // namespace
