// Equivalent concentrated load spread over one or two rings of points.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "model/ModelData.h"

namespace {

// Collects Fx of every equivalent load point in point order, so a case can compare the whole axial
// distribution at once. With no points it returns an empty vector.
std::vector<double> Axial(const ModelData& m) {
    std::vector<double> v;
    for (int i = 0; i < m.GetEquivLoadPointCount(); ++i) v.push_back(m.GetEquivLoadFx(i));
    return v;
}

// Four points at 0, 90, 180 and 270 degrees; the tiny cosines and sines of
// 90 and 270 degrees, and any result at most 1e-14, are stored as exactly 0.
TEST(EquivalentLoad, FourPointRingWithForceAndMoments) {
    // Each case gives the two moments and the Fx expected at the four points in order. The force
    // fx 4 is the same for every case.
    struct Case {
        const char* what;
        double My, Mz;
        std::vector<double> axial;
    };
    // The cases trace as Fx = fx / n + My z / Σz² − Mz y / Σy², with Σz² = Σy² = 2 on a unit ring.
    // For My 2 this gives 1 + 2 × 1 / 2 = 2 at point 2 (z = 1) and 0 at point 4. For Mz 2 it gives
    // 0 at point 1 (y = 1) and 2 at point 3 (y = −1).
    const Case cases[] = {
        {"axial force only", 0, 0, {1, 1, 1, 1}},
        {"moment My", 2, 0, {1, 2, 1, 0}},
        {"moment Mz", 0, 2, {0, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        ModelData m;
        EquivalentLoadInput p;
        p.fx = 4;
        p.my = c.My;
        p.mz = c.Mz;
        // Radius, angle and centre are left at their defaults. The expected y of 1 at point 1
        // shows a unit radius about the origin, starting at angle 0.
        p.points1 = 4;
        m.SetEquivLoadParameters(p);
        ASSERT_EQ(m.GetEquivLoadPointCount(), 4) << c.what;
        const std::vector<double> axial = Axial(m);
        for (int i = 0; i < 4; ++i) {
            // A zero result is stored as exactly 0, the others carry rounding.
            if (c.axial[static_cast<std::size_t>(i)] == 0)
                EXPECT_EQ(axial[static_cast<std::size_t>(i)], 0.0) << c.what << " point " << i;
            else
                EXPECT_NEAR(axial[static_cast<std::size_t>(i)], c.axial[static_cast<std::size_t>(i)], 1e-12)
                    << c.what << " point " << i;
        }
        // The points go counterclockwise from the y axis: y = cos and z = sin of 0, 90, 180 and
        // 270 degrees. The exact comparisons hold only because near-zero sines and cosines are
        // stored as 0.
        const double y[4] = {1, 0, -1, 0};
        const double z[4] = {0, 1, 0, -1};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(m.GetEquivLoadPointX(i), 0);
            EXPECT_EQ(m.GetEquivLoadPointY(i), y[i]) << c.what << " point " << i;
            EXPECT_EQ(m.GetEquivLoadPointZ(i), z[i]) << c.what << " point " << i;
            EXPECT_EQ(m.GetEquivLoadFy(i), 0);
            EXPECT_EQ(m.GetEquivLoadFz(i), 0);
            // Ring indices start at 0, while point numbers start at 1 within each ring.
            EXPECT_EQ(m.GetEquivLoadRing(i), 0);
            EXPECT_EQ(m.GetEquivLoadPointNumber(i), i + 1);
        }
    }
}

TEST(EquivalentLoad, InputsThatGiveNoPoints) {
    struct Case {
        const char* what;
        EquivalentLoadInput p;
    };
    // points1 is left at its default here. The "no ring-1 points" case shows that this default
    // yields no points even with a force.
    EquivalentLoadInput noPoints;
    noPoints.fx = 10;
    EquivalentLoadInput zeroRadius = noPoints;
    zeroRadius.points1 = 4;
    zeroRadius.radius1 = 0;
    EquivalentLoadInput negativeRadius = zeroRadius;
    negativeRadius.radius1 = -1;
    // A single point at angle 0 has z = 0. Σz² is then 0, so My has nowhere to go and no points
    // are made.
    EquivalentLoadInput onePointMy = noPoints;
    onePointMy.points1 = 1;
    onePointMy.my = 1;
    // Two points on the y axis: the z spread is only rounding noise.
    EquivalentLoadInput axisPairMy = noPoints;
    axisPairMy.points1 = 2;
    axisPairMy.my = 5;
    EquivalentLoadInput axisPairMz = axisPairMy;
    axisPairMz.my = 0;
    axisPairMz.mz = 5;
    // At 90 degrees the pair lies on the z axis. Here y is the coordinate whose spread is only
    // rounding, so Mz is refused.
    axisPairMz.angle1 = 90;
    const Case cases[] = {{"no ring-1 points", noPoints},      {"radius 0", zeroRadius},
                          {"negative radius", negativeRadius}, {"one point with My", onePointMy},
                          {"pair on y with My", axisPairMy},   {"pair on z with Mz", axisPairMz}};
    for (const Case& c : cases) {
        ModelData m;
        m.SetEquivLoadParameters(c.p);
        EXPECT_EQ(m.GetEquivLoadPointCount(), 0) << c.what;
        // The pattern arrays themselves are cleared, not just the count.
        EXPECT_TRUE(m.patternAxial.empty()) << c.what;
        // Asking for Fx at an index that does not exist returns 0 rather than failing.
        EXPECT_EQ(m.GetEquivLoadFx(0), 0) << c.what;
    }
}

TEST(EquivalentLoad, OnePointCarriesMz) {
    ModelData m;
    EquivalentLoadInput p;
    p.fx = 10;
    p.mz = 3;
    p.radius1 = 1.5;
    p.points1 = 1;
    p.x = 2;
    p.y = 10;
    p.z = -5;
    m.SetEquivLoadParameters(p);
    ASSERT_EQ(m.GetEquivLoadPointCount(), 1);
    // The single point sits at angle 0, offset by the radius in y from the centre. So y = 10 +
    // 1.5, Σy² = 1.5² = 2.25, and x and z keep the centre's values.
    EXPECT_DOUBLE_EQ(m.GetEquivLoadFx(0), 8);  // 10 - 3 x 1.5 / 2.25
    EXPECT_EQ(m.GetEquivLoadPointX(0), 2);
    EXPECT_EQ(m.GetEquivLoadPointY(0), 11.5);
    EXPECT_EQ(m.GetEquivLoadPointZ(0), -5);
}

TEST(EquivalentLoad, TwoRings) {
    {
        // The shear is shared by all twelve points.
        ModelData m;
        EquivalentLoadInput p;
        p.fy = 12;
        p.fz = -24;
        p.twoRings = 1;
        p.points1 = 4;
        p.points2 = 8;
        p.radius2 = 2;
        p.angle2 = 22.5;
        m.SetEquivLoadParameters(p);
        ASSERT_EQ(m.GetEquivLoadPointCount(), 12);
        for (int i = 0; i < 12; ++i) {
            // The shear is shared evenly over all twelve points: 12 / 12 = 1 and −24 / 12 = −2.
            EXPECT_EQ(m.GetEquivLoadFy(i), 1);
            EXPECT_EQ(m.GetEquivLoadFz(i), -2);
            EXPECT_EQ(m.GetEquivLoadRing(i), i < 4 ? 0 : 1);
            // Point numbers restart in ring 2, so index 4 is point 1 of ring 1.
            EXPECT_EQ(m.GetEquivLoadPointNumber(i), i < 4 ? i + 1 : i - 3);
        }
        // Index 4 is the first point of ring 2, placed at angle2 on radius2.
        EXPECT_NEAR(m.GetEquivLoadPointY(4), 2 * std::cos(22.5 * std::numbers::pi / 180), 1e-12);
    }
    {
        // The moment sums run over both rings: Syy = 4 x 1 / 2 + 4 x 4 / 2 = 10.
        ModelData m;
        EquivalentLoadInput p;
        p.mz = 10;
        p.twoRings = 1;
        p.points1 = 4;
        p.points2 = 4;
        p.radius2 = 2;
        m.SetEquivLoadParameters(p);
        ASSERT_EQ(m.GetEquivLoadPointCount(), 8);
        EXPECT_EQ(Axial(m), (std::vector<double>{-1, 0, 1, 0, -2, 0, 2, 0}));
    }
    // Variant 0 turns the flag off, variant 1 gives ring 2 no points, and variant 2 gives it
    // radius 0. In each case only ring 1 remains, and 4 / 4 = 1 per point.
    for (int variant = 0; variant < 3; ++variant) {
        // Ring 2 is used only with the flag, points and a positive radius.
        ModelData m;
        EquivalentLoadInput p;
        p.fx = 4;
        p.points1 = 4;
        p.twoRings = variant == 0 ? 0 : 1;
        p.points2 = variant == 1 ? 0 : 6;
        p.radius2 = variant == 2 ? 0 : 1;
        m.SetEquivLoadParameters(p);
        ASSERT_EQ(m.GetEquivLoadPointCount(), 4) << variant;
        EXPECT_EQ(Axial(m), (std::vector<double>{1, 1, 1, 1})) << variant;
    }
}

TEST(EquivalentLoad, RecomputeReplacesAndFreeEmpties) {
    ModelData m;
    EquivalentLoadInput p;
    p.fx = 6;
    p.points1 = 6;
    m.SetEquivLoadParameters(p);
    ASSERT_EQ(m.GetEquivLoadPointCount(), 6);
    // Recomputing with fewer points shrinks every pattern array to the new count. The force is
    // then shared three ways: 6 / 3 = 2.
    p.points1 = 3;
    m.SetEquivLoadParameters(p);
    ASSERT_EQ(m.GetEquivLoadPointCount(), 3);
    EXPECT_EQ(m.patternX.size(), 3u);
    EXPECT_EQ(m.patternNumber.size(), 3u);
    EXPECT_DOUBLE_EQ(m.GetEquivLoadFx(2), 2);
    // FreePatternArrays empties all the arrays, so the count drops to 0.
    m.FreePatternArrays();
    EXPECT_EQ(m.GetEquivLoadPointCount(), 0);
    EXPECT_TRUE(m.patternY.empty());
    EXPECT_TRUE(m.patternRing.empty());
}

}  // namespace
