#include <gtest/gtest.h>

#include "viz/ViewWindow.h"

using viz::ViewWindow;
using Change = ViewWindow::Change;

TEST(ViewWindow, ZoomPanResetAndViewport) {
    ViewWindow v;
    v.windowXMin = -2;
    v.windowXMax = 6;
    v.windowYMin = 0;
    v.windowYMax = 4;
    v.homeXMin = -1;
    v.homeXMax = 1;
    v.homeYMin = -1;
    v.homeYMax = 1;
    v.viewportLeft = 0;
    v.viewportRight = 800;
    v.viewportTop = 0;
    v.viewportBottom = 400;
    v.scale = 5;

    // Zoom 2 about the centre (2, 2) of an 8 x 4 window: 4 x 2.
    v.Apply(Change::Zoom, 2, 0);
    EXPECT_EQ(v.scale, 2.0);
    EXPECT_EQ(v.windowXMin, 0.0);
    EXPECT_EQ(v.windowXMax, 4.0);
    EXPECT_EQ(v.windowYMin, 1.0);
    EXPECT_EQ(v.windowYMax, 3.0);
    EXPECT_EQ(v.pixelsPerUnitX, 200.0);
    EXPECT_EQ(v.pixelsPerUnitY, -200.0);

    // Half the width left, a quarter of the height up.
    v.Apply(Change::Pan, 0.5, 0.25);
    EXPECT_EQ(v.windowXMin, -2.0);
    EXPECT_EQ(v.windowYMin, 1.5);
    v.Apply(Change::Zoom, 0, 0);  // no window for a scale of 0
    EXPECT_EQ(v.windowXMin, -2.0);
    v.Apply(Change::Reset, 0, 0);
    EXPECT_EQ(v.windowXMax, 1.0);
    EXPECT_EQ(v.scale, 1.0);

    EXPECT_TRUE(v.IsPointInViewport(-1.5, 401.5));
    EXPECT_FALSE(v.IsPointInViewport(-2, 10));
    EXPECT_EQ(v.ClipToViewport(5, 5, 5, 5), 0.5);
    EXPECT_DOUBLE_EQ(v.ClipToViewport(-12, 10, 8, 10), 0.5);      // meets left - 2
    EXPECT_DOUBLE_EQ(v.ClipToViewport(100, 300, 100, 504), 0.5);  // meets bottom + 2
}
