// The scene, the highlights, the contour legend and the step caption.

#include <algorithm>
#include <cstdio>

#include "model/Interpolation.h"
#include "model/ModelData.h"
#include "platform/gl/GlIncludes.h"
#include "viz/Scene.h"
#include "viz/Symbols.h"
#include "viz/Text.h"

namespace viz {

namespace {

bool IsZeroText(const std::string& text) { return text == "0"; }

// Elements, contours and the undeformed outline (scene steps 1 to 4).
void DrawMeshAndResults(const ModelData& model, const DrawContext& context, const DisplayOptions& o,
                        const ContourLimits& limits) {
    // The undeformed mesh is gathered at step 0, whatever step the options show.
    const int elementStep = o.showDeformed ? o.step : 0;
    const bool filled = o.contourColumn != 0 && o.contourStyle != ContourStyle::Lines;
    // Filled contours take the place of the solid faces, so faces are turned off whenever a fill
    // is drawn.
    const int faces = filled ? 0 : o.solidFaces;
    DrawElementsForPick(model, context, o.boundaryOnly, o.showDeformed, elementStep, 0, faces, o.showThickness);

    if (o.contourColumn != 0) {
        if (o.contourStyle != ContourStyle::Lines)
            DrawFilledContours(model, context, limits, o.showDeformed, o.step, o.contourColumn, o.results);
        if (o.contourStyle != ContourStyle::Filled) {
            // Contour lines go in without the depth test so fills and faces in the same plane
            // cannot hide them; the test is turned back on after.
            glDisable(GL_DEPTH_TEST);
            DrawContourLines(model, context, limits, o.showDeformed, o.step, o.contourColumn, o.contourStyle);
            glEnable(GL_DEPTH_TEST);
        }
        // With meshOverContours set, only the sides are drawn again (faces 0) so the mesh shows
        // through the fill.
        if (o.meshOverContours == 1)
            DrawElementsForPick(model, context, o.boundaryOnly, o.showDeformed, elementStep, 0, 0, o.showThickness);
    }

    if (o.showDeformed && o.showUndeformed) {
        glDisable(GL_DEPTH_TEST);
        // The undeformed outline is drawn dashed (the 1) at step 0; the depth test stays off here,
        // and DrawScene turns it off next anyway and back on at its end.
        DrawElementsForPick(model, context, o.boundaryOnly, 0, 0, 1, 0, o.showThickness);
    }
}

// Translucent drawing of element faces: culling and blending on around it.
template <class Draw>
void Translucent(Draw draw) {
    // Culling keeps back faces out, so only the front layer is blended; both states are turned off
    // afterwards whatever they were before.
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw();
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
}

// The set of the set definition dialog (scene step 7).
void DrawDefinedSet(const ModelData& model, const DrawContext& context, const DisplayOptions& o) {
    // An empty set kind or the text "0" means the dialog holds no set to show.
    if (!o.setKind || IsZeroText(o.setText)) return;
    switch (*o.setKind) {
        case SetKind::Node:
            SetColor(128, 128, 0);
            DrawNodeSet(model, context, o.showDeformed, o.step, o.setText, 8.0f);
            break;
        case SetKind::Element:
            Translucent([&] {
                // (0, 128, 128)
                DrawElementSet(model, context, o.showDeformed, o.step, o.setText, o.showThickness, 0x808000, 0.75f);
            });
            break;
        case SetKind::Edge:
            SetColor(128, 0, 128);
            DrawEdgeSet(model, context, o.showDeformed, o.step, o.setText, o.showThickness, 3);
            break;
    }
}

// Left edge of the legend column and top of its first bar.
struct LegendOrigin {
    int y0, z0;
};

// A model without nodes (a new document's, or one emptied) has
// nothing to draw.
bool NothingToDraw(const ModelData& model) { return model.GetNodeCount() == 0; }

// Worked example: width 800, height 600, offset 0 give y0 = 400 - 150 = 250 and z0 = 50 - 300 =
// -250, near the upper right since z runs downwards from the centre.
LegendOrigin LegendAt(int height, int width, int legendOffset) {
    return {width / 2 - 150 - legendOffset, 50 - height / 2};
}

}  // namespace

void DrawScene(const ModelData& model, DisplayOptions options, const ContourLimits& contourLimits,
               const LabelColors& colors) {
    // An empty model returns before any OpenGL state is touched.
    if (NothingToDraw(model)) return;
    const DrawContext context{options.symbolScale, options.pickKind, options.deformationFactor};

    DrawMeshAndResults(model, context, options, contourLimits);

    // Node points, numbers, symbols and the defined set are drawn without the depth test so the
    // mesh never covers them; the test is turned back on at the end.
    glDisable(GL_DEPTH_TEST);
    const int d = options.showDeformed, s = options.step;
    // nodeDisplay 1 draws the points, 2 the numbers, 3 both.
    if (options.nodeDisplay == 1 || options.nodeDisplay == 3) DrawNodesForPick(model, context, d, s);
    if (options.nodeDisplay == 2 || options.nodeDisplay == 3) DrawNodeLabels(model, context, d, s, colors.nodeNumbers);
    if (options.showElementNumbers) DrawElementLabels(model, context, d, s, colors.elementNumbers);

    DrawSymbols(model, context, options);
    DrawDefinedSet(model, context, options);
    glEnable(GL_DEPTH_TEST);
}

void DrawSelectionScene(const ModelData& model, const DisplayOptions& display, PickKind kind, const std::string& text,
                        int picked) {
    // The depth test is turned off and back on even when the kind or text leaves nothing to draw.
    glDisable(GL_DEPTH_TEST);
    const DrawContext context{display.symbolScale, kind, display.deformationFactor};
    const int d = display.showDeformed, s = display.step;
    // PickKind::Nothing or the text "0" draw nothing.
    if (kind != PickKind::Nothing && !IsZeroText(text)) {
        switch (kind) {
            case PickKind::Element:
                Translucent([&] {
                    // (125,125,125) or (0,255,255)
                    DrawElementSet(model, context, d, s, text, display.showThickness, picked ? 0x7D7D7D : 0xFFFF00,
                                   0.75f);
                });
                break;
            case PickKind::Node:
            case PickKind::Point:
                // Nodes and points share one branch; a point differs only in how DrawNodeSet reads
                // the text under the point pick kind.
                if (picked)
                    SetColor(100, 100, 100);
                else
                    SetColor(255, 255, 0);
                DrawNodeSet(model, context, d, s, text, 10.0f);
                break;
            case PickKind::Side:
                if (picked)
                    SetColor(100, 100, 100);
                else
                    SetColor(255, 0, 255);
                DrawEdgeSet(model, context, d, s, text, display.showThickness, 5);
                break;
            case PickKind::Nothing: break;
        }
    }
    glEnable(GL_DEPTH_TEST);
}

void DrawContourLegend(const ModelData& model, const ContourLimits& limits, std::uint32_t textColor, int height,
                       int width, int contourColumn, ContourStyle, int legendOffset, int step) {
    if (NothingToDraw(model)) return;
    const double lo = limits.minimum, hi = limits.maximum;
    // Levels below 1 count as 1, so the ramp always has at least two entries, k = 0 and 1.
    const int n = std::max(limits.levels, 1);
    const LegendOrigin at = LegendAt(height, width, legendOffset);

    const std::size_t column = static_cast<std::size_t>(contourColumn - 1);
    // contourColumn is the result column plus 1; 0, a negative value or a column beyond the
    // captions gives an empty caption.
    const std::string caption =
        contourColumn >= 1 && column < model.resultCaptions.size() ? model.resultCaptions[column] : std::string();
    SetColorWord(textColor, 1.0f);
    DrawText(caption, 0.0, at.y0 + 52, at.z0 - 20);

    char text[32];
    // n + 1 bars, 20 pixels apart: with n = 4 they sit at z0, z0 + 20, ..., z0 + 80.
    for (int k = 0; k <= n; ++k) {
        const double value = ContourLevel(lo, hi, n, k);
        const int zk = at.z0 + 20 * k;
        const RampColor c = ColorRamp(value, hi, lo);
        SetColor(c.r, c.g, c.b);
        // A 20-pixel line width turns each line into a bar as tall as the spacing, so neighbouring
        // bars touch.
        glLineWidth(20.0f);
        DrawLine(0.0, at.y0, zk, 0.0, at.y0 + 50, zk);
        std::snprintf(text, sizeof text, "%10.4E", value);
        SetColorWord(textColor, 1.0f);
        DrawText(text, 0.0, at.y0 + 62, zk + 5);
    }
    if (LiftedZoneShown(model, step, contourColumn)) {
        // The lifted box comes after a 10-pixel gap below the last bar: with n = 4 at z0 + 110.
        const int zk = at.z0 + 20 * (n + 1) + 10;
        SetColor(kLiftedGrey, kLiftedGrey, kLiftedGrey);
        glLineWidth(20.0f);
        DrawLine(0.0, at.y0, zk, 0.0, at.y0 + 50, zk);
        SetColorWord(textColor, 1.0f);
        DrawText("lifted (0)", 0.0, at.y0 + 62, zk + 5);
    }
    // The width goes back to 1 so later lines are not drawn 20 pixels wide.
    glLineWidth(1.0f);
}

void DrawStepCaption(const ModelData& model, int height, int width, int, ContourStyle, int step, int legendOffset) {
    if (NothingToDraw(model)) return;
    const LegendOrigin at = LegendAt(height, width, legendOffset);
    char text[32];
    std::snprintf(text, sizeof text, "Step = %d", step);
    // z runs downwards from the centre, so height / 2 - 70 is 70 pixels above the bottom edge: 230
    // for a height of 600.
    DrawText(text, 0.0, at.y0 + 52, height / 2 - 70);
}

}  // namespace viz
