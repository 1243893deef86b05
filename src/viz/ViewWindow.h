#pragma once
// The 2-D window of the picture: the part of the model plane shown, the
// home window a reset returns to, the viewport in pixels and the pixels per
// unit between them, and the user's zoom. View state, kept by the view and
// not with the model.

namespace viz {

struct ViewWindow {
    double windowXMax = 1.0, windowXMin = -1.0, windowYMax = 1.0, windowYMin = -1.0;
    double homeXMax = 1.0, homeXMin = -1.0, homeYMax = 1.0, homeYMin = -1.0;
    double pixelsPerUnitX = 1.0, pixelsPerUnitY = -1.0;
    int viewportLeft = 0, viewportRight = 0, viewportTop = 0, viewportBottom = 0;
    double scale = 1.0;  // user zoom

    enum class Change { Reset, Zoom, PanX, PanY, Pan };
    // Reset: the home window at scale 1; Zoom: the window about its centre
    // at scale a (none for a scale of 0 or less); PanX, PanY: the window
    // moved by a of its width (height); Pan: by a of its width and b of its
    // height. Then the pixels per unit.
    void Apply(Change change, double a, double b);
    bool IsPointInViewport(double x, double y) const;
    // The parameter along the segment at which it meets the viewport grown
    // by 2 pixels (0.5 when it meets no side).
    double ClipToViewport(double x1, double y1, double x2, double y2) const;
};

}  // namespace viz
