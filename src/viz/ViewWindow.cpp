/*
 * Changes the shown window of the model plane by reset, zoom or pan and recomputes the pixels per
 * unit from it. Tests points and segments in pixels against the viewport grown by 2 pixels on
 * every side.
 */
#include "viz/ViewWindow.h"

namespace viz {

void ViewWindow::Apply(Change change, double a, double b) {
    // Zoom and pan both start from the window's size and centre as they stood before the change.
    const double w = windowXMax - windowXMin;
    const double h = windowYMax - windowYMin;
    const double cx = (windowXMax + windowXMin) / 2.0;
    const double cy = (windowYMax + windowYMin) / 2.0;
    auto centre = [&](double x, double y, double width, double height) {
        windowXMin = x - width / 2.0;
        windowXMax = x + width / 2.0;
        windowYMin = y - height / 2.0;
        windowYMax = y + height / 2.0;
    };
    switch (change) {
        case Change::Reset:
            scale = 1.0;
            windowXMax = homeXMax;
            windowXMin = homeXMin;
            windowYMax = homeYMax;
            windowYMin = homeYMin;
            break;
        case Change::Zoom:
            // A scale of zero or less has no window; the view stays.
            if (a > 0.0) {
                scale = a;
                // Zoom is relative to the current window: a window 4 wide at a = 2 becomes 2 wide
                // about the same centre.
                centre(cx, cy, w / a, h / a);
            }
            break;
        // The centre moves by -a times the width: a = 0.25 on a width of 4 moves it 1 to the left.
        case Change::PanX: centre(cx - a * w, cy, w, h); break;
        case Change::PanY: centre(cx, cy + a * h, w, h); break;
        case Change::Pan: centre(cx - a * w, cy + b * h, w, h); break;
    }
    // A window of zero width or height keeps the old pixels per unit and avoids a division by
    // zero.
    if (windowXMax != windowXMin) pixelsPerUnitX = (viewportRight - viewportLeft) / (windowXMax - windowXMin);
    if (windowYMax != windowYMin) pixelsPerUnitY = (viewportTop - viewportBottom) / (windowYMax - windowYMin);
}

bool ViewWindow::IsPointInViewport(double x, double y) const {
    // Pixel y runs from top to bottom, so top is the lower bound.
    return viewportLeft - 2 < x && x < viewportRight + 2 && viewportTop - 2 < y && y < viewportBottom + 2;
}

double ViewWindow::ClipToViewport(double x1, double y1, double x2, double y2) const {
    const double left = viewportLeft - 2.0, right = viewportRight + 2.0;
    const double top = viewportTop - 2.0, bottom = viewportBottom + 2.0;
    double t = 0.5;
    // Left, right and top are tried in that order, and the first parameter in 0..1 is returned.
    // Example: left = -2 and x runs from -12 to 8, so t = 10 / 20 = 0.5.
    if (x2 != x1) {
        t = (left - x1) / (x2 - x1);
        if (t >= 0.0 && t <= 1.0) return t;
        t = (right - x1) / (x2 - x1);
        if (t >= 0.0 && t <= 1.0) return t;
    }
    if (y2 != y1) {
        t = (top - y1) / (y2 - y1);
        if (t >= 0.0 && t <= 1.0) return t;
        // If no earlier side matched, the bottom side's parameter is returned without a range
        // test.
        return (bottom - y1) / (y2 - y1);
    }
    return t;
}

}  // namespace viz
