// Support and action symbols and cut lines of the scene.

#include "viz/Symbols.h"

#include <algorithm>
#include <cmath>

#include "model/ModelData.h"
#include "platform/gl/GlIncludes.h"
#include "viz/ElementGeometry.h"
#include "viz/ItemWalk.h"
#include "viz/Scene.h"
#include "viz/SymbolShapes.h"

namespace viz {

namespace {

// Display style 1 draws symbols solid; any other value draws them in outline.
constexpr int kSolidStyle = 1;
// Size of the point marking where each symbol is anchored.
constexpr float kReferencePoint = 3.0f;

bool Solid(int style) { return style == kSolidStyle; }

// Turns the local frame so that its x axis is the axis of the component:
// 1 and 4 by 90 degrees about +z, 2 and 5 by 90 degrees about -y. Load
// arrows of translations turn the other way (-90 degrees).
void TurnToComponent(int component, bool loadArrow) {
    // Components 0 and 3 are already along x and are not turned.
    const double angle = loadArrow ? -90.0 : 90.0;
    if (component == 1 || component == 4) glRotated(angle, 0.0, 0.0, 1.0);
    if (component == 2 || component == 5) glRotated(angle, 0.0, -1.0, 0.0);
}

// Draws `draw` in the frame of the component at (x, y, z) and restores the
// matrix.
template <class Draw>
void InFrame(int component, bool loadArrow, float x, float y, float z, Draw draw) {
    // The push and pop keep one symbol's translation and turn from moving the next one.
    glPushMatrix();
    glTranslated(x, y, z);
    TurnToComponent(component, loadArrow);
    draw();
    glPopMatrix();
}

// A force arrow whose tip touches the origin from the -x side.
void ForceArrow(double u, bool solid) {
    // In both styles the rod ends where the head begins (-24u solid, -16u outline), so the arrow
    // reads as one piece ending at the node.
    if (solid) {
        shapes::Rod(-54.0 * u, -24.0 * u, 2.0 * u, true);
        shapes::ArrowHead(-24.0 * u, 6.0 * u, 24.0 * u, true);
    } else {
        shapes::Rod(-36.0 * u, -16.0 * u, 4.0 * u, false);
        shapes::ArrowHead(-16.0 * u, 12.0 * u, 16.0 * u, false);
    }
}

// A moment: the half ring and its head at y = -20u for a positive value
// (y = +20u otherwise), pointing along -z, tangent to the ring.
void MomentArrow(double u, double value, bool solid) {
    shapes::HalfRing(20.0 * u, 4.0 * u, solid);
    glPushMatrix();
    // The head sits at one end of the half ring or the other by the sign of the value, so the
    // turning sense shows the sign.
    glTranslated(0.0, value > 0.0 ? -20.0 * u : 20.0 * u, 0.0);
    glRotated(90.0, 0.0, 1.0, 0.0);  // x along -z
    shapes::ArrowHead(0.0, 12.0 * u, 16.0 * u, solid);
    glPopMatrix();
}

// ---- Positions of points inside the mesh --------------------------------------

// A point given by its coordinates: moved with the displacement of the
// element holding it when displaced drawing is on; a point outside every
// element stays where it is.
void DisplacedPoint(const ModelData& model, int deformed, int step, double factor, double& x, double& y, double& z) {
    // Deformed 0 or below leaves the point where it is.
    if (deformed <= 0) return;
    double xi = 0.0, eta = 0.0;
    // The element holding the point also gives its local (xi, eta); a negative element means the
    // point lies outside every element.
    const int element = model.LocateElementAtPoint(x, y, z, xi, eta);
    if (element < 0) return;
    // The point moves by the difference between the displaced and undisplaced positions at (xi,
    // eta), so it keeps its own coordinates and only takes on the displacement times factor.
    const ElementNodes moved(model, element, deformed, step, factor), still(model, element, 0, step, factor);
    // Completeness does not depend on deformed, so checking the moved gathering also covers the
    // still one.
    if (!moved.Complete()) return;
    double mx, my, mz, sx, sy, sz;
    // Thickness 0 leaves zeta without effect, so both points lie on the mid-surface.
    moved.Point(xi, eta, -1.0, 0, mx, my, mz);
    still.Point(xi, eta, -1.0, 0, sx, sy, sz);
    x += mx - sx;
    y += my - sy;
    z += mz - sz;
}

void ReferencePoint(double x, double y, double z) { DrawPoint(x, y, z, kReferencePoint); }

// ---- Distributed and edge actions ------------------------------------------------

// Offset of the lines of a distributed action: translations 18u along their
// axis (x with the sign of the value, y and z against it), rotations 11u
// along z.
void DistributedOffset(int component, double value, double u, double d[3]) {
    // Worked example: component 1, value -5, u = 2 give d[1] = -18 x 2 x (-1) = 36; component 0,
    // value 5, gives d[0] = 36; components 3 to 5 give d[2] = 22 whatever the sign.
    d[0] = d[1] = d[2] = 0.0;
    const double sign = value < 0.0 ? -1.0 : 1.0;
    if (component == 0)
        d[0] = 18.0 * u * sign;
    else if (component < 3)
        d[component] = -18.0 * u * sign;
    else
        d[2] = 11.0 * u;
}

// The valued (loads) or stiffness symbol of one component.
void DrawActionSymbol(bool load, int component, double x, double y, double z, double unit, double value, int style) {
    // Loads draw arrows sized by the value; stiffness draws springs.
    if (load)
        DrawValueSymbol(component, float(x), float(y), float(z), float(unit), value, style);
    else
        DrawScaledSymbol(component, float(x), float(y), float(z), float(unit), value, style);
}

// One element under one component of a distributed action, at the symbol
// unit u.
void DistributedComponent(const ModelData& model, const ElementNodes& nodes, bool load, int component, double value,
                          int deformed, int step, double factor, int style, double u) {
    double d[3];
    DistributedOffset(component, value, u, d);
    // Running xi then eta, each at the fixed values -1, 0 and 1: two opposite sides and the middle
    // line both ways, a 3 x 3 grid shifted by the offset.
    for (int running = 1; running <= 2; ++running)
        for (double fixed : {-1.0, 0.0, 1.0}) {
            SideLine line;
            line.deformed = deformed;
            line.step = step;
            line.factor = factor;
            line.element = nodes.Element();
            line.running = running;
            line.fixed = fixed;
            line.ox = d[0];
            line.oy = d[1];
            line.oz = d[2];
            DrawElementSide(model, line);
        }
    // Nine symbols, one at each grid crossing, each at a unit of u / 1.2.
    for (double xi : {-1.0, 0.0, 1.0})
        for (double eta : {-1.0, 0.0, 1.0}) {
            double x, y, z;
            nodes.Point(xi, eta, -1.0, 0, x, y, z);
            DrawActionSymbol(load, component, x, y, z, u / 1.2, value, style);
        }
}

// One element side under an edge action: the load diagram moved by the
// weights and five symbols sized by them, at the symbol unit u.
void EdgeSide(const ModelData& model, const EdgeRow& row, bool load, int element, int side, int deformed, int step,
              double factor, int style, double u) {
    const ElementNodes nodes(model, element, deformed, step, factor);
    if (!nodes.Complete()) return;
    const int component = row.dof - 1;
    // dof counts 1..6 and side 1..4; anything outside draws nothing, and neither does an
    // incomplete element.
    if (component < 0 || component > 5 || side < 1 || side > 4) return;
    double weights[9] = {};
    // The row's three values set the weights that shape the diagram along this side.
    model.EdgeLoadShape(weights, row.values[0], row.values[1], row.values[2], element, side, 0);

    SideLine line;
    line.deformed = deformed;
    line.step = step;
    line.factor = factor;
    line.element = element;
    // Side 1 runs xi at eta = -1, side 2 runs eta at xi = +1, side 3 runs xi at eta = +1, side 4
    // runs eta at xi = -1.
    line.running = side == 1 || side == 3 ? 1 : 2;
    line.fixed = side == 1 || side == 4 ? -1.0 : 1.0;
    // Translations move the diagram 18u down their axis, rotations 11u along z.
    const int axis = component < 3 ? component : 2;
    (axis == 0 ? line.ox : axis == 1 ? line.oy : line.oz) = component < 3 ? -18.0 * u : 11.0 * u;
    line.weights = weights;
    DrawElementSide(model, line);

    // Five points evenly along the side; side - 1 because local coordinates take the side index
    // 0..3.
    for (double s : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
        double xi = 0.0, eta = 0.0, x, y, z;
        ModelData::SideLocalCoordinates(xi, eta, side - 1, s);
        nodes.Point(xi, eta, -1.0, 0, x, y, z);
        const double w = nodes.Weight(xi, eta, weights);
        // The unit grows with the weight's size and the weight itself is passed as the value, so
        // the arrow's direction follows its sign and a weight at or below kSymbolThreshold draws
        // nothing.
        DrawActionSymbol(load, component, x, y, z, std::fabs(w) * u / 2.0, w, style);
    }
}

}  // namespace

// ---- Scene ------------------------------------------------------------------------

void DrawSymbols(const ModelData& model, const DrawContext& context, const DisplayOptions& o) {
    const DrawContext& c = context;
    // The solid-faces option doubles as the symbol style.
    const int d = o.showDeformed, s = o.step, style = o.solidFaces;
    // Each option adds one layer in this order; later layers are drawn over earlier ones, since
    // DrawScene has the depth test off here.
    if (o.showConstraints) DrawNodalTableSymbols(model, c, NodalKind::Constraint, d, s, style);
    if (o.showNodalLoads) DrawNodalTableSymbols(model, c, NodalKind::Load, d, s, style);
    if (o.showNodalStiffness) DrawNodalTableSymbols(model, c, NodalKind::Stiffness, d, s, style);
    if (o.showNonlinearNodalStiffness) DrawNodalActions(model, c, d, s, style);
    if (o.showEquivalentLoads) DrawEquivalentLoads(model, c, d, s, style);
    if (o.showConcentratedLoads) DrawConcentratedTable(model, c, PointKind::Load, d, s, style);
    if (o.showConcentratedStiffness) DrawConcentratedTable(model, c, PointKind::Stiffness, d, s, style);
    if (o.showTotalConcentratedStiffness) DrawTotalConcentratedStiffness(model, c, d, s, style);
    if (o.showDistributedLoads) DrawNodalTable(model, c, NodalKind::DistributedLoad, d, s, style);
    if (o.showDistributedStiffness) DrawNodalTable(model, c, NodalKind::DistributedStiffness, d, s, style);
    if (o.showEdgeLoads) DrawEdgeTable(model, c, EdgeKind::Load, d, s, style);
    if (o.showEdgeStiffness) DrawEdgeTable(model, c, EdgeKind::Stiffness, d, s, style);
    if (o.showCutLines) DrawCutLines(o.cutLines.get(), o.highlightedCutLine);
}

// ---- One symbol ---------------------------------------------------------------------

void DrawDofSymbol(int component, float x, float y, float z, float unit, double flag, int style) {
    // The flag is rounded to the nearest integer: 0.4 is free and draws nothing, 0.6 is held;
    // component 3 draws nothing either.
    if (static_cast<int>(flag + 0.5) == 0 || component < 0 || component > 5 || component == 3) return;
    const double u = unit;
    InFrame(component, false, x, y, z, [&] {
        if (component < 3) {
            shapes::Rod(-25.0 * u, 0.0, 2.0 * u, Solid(style));
            shapes::Comb(-25.0 * u, 20.0 * u, 15.0 * u);
        } else {
            shapes::DoubleRing(u, !Solid(style));
        }
    });
}

void DrawValueSymbol(int component, float x, float y, float z, float unit, double value, int style) {
    // Values at or below kSymbolThreshold in size draw nothing.
    if (std::fabs(value) <= kSymbolThreshold || component < 0 || component > 5) return;
    InFrame(component, component < 3, x, y, z, [&] {
        if (component < 3) {
            // A positive force is turned half a turn about z, so the arrow points the other way
            // with its tip still at the point.
            if (value > 0.0) glRotated(180.0, 0.0, 0.0, 1.0);
            ForceArrow(unit, Solid(style));
        } else {
            MomentArrow(unit, value, Solid(style));
        }
    });
}

// The style is not used; springs look the same in every style.
void DrawScaledSymbol(int component, float x, float y, float z, float unit, double value, int) {
    if (std::fabs(value) <= kSymbolThreshold || component < 0 || component > 5) return;
    InFrame(component, false, x, y, z, [&] {
        if (component < 3)
            shapes::ZigzagSpring(unit);
        else
            shapes::CoilSpring(unit);
    });
}

void DrawSixComponentSymbols(SymbolKind kind, float x, float y, float z, float unit, const double values[6],
                             int style) {
    for (int i = 0; i < 6; ++i) {
        // Blue grows by 50 per component (0 to 250), so the six components are told apart by
        // shade.
        SetColor(0, 192, 50 * i);
        switch (kind) {
            case SymbolKind::Support: DrawDofSymbol(i, x, y, z, unit, values[i], style); break;
            case SymbolKind::Load: DrawValueSymbol(i, x, y, z, unit, values[i], style); break;
            case SymbolKind::Stiffness: DrawScaledSymbol(i, x, y, z, unit, values[i], style); break;
        }
    }
}

// ---- Tables -------------------------------------------------------------------------

void DrawNodalTableSymbols(const ModelData& model, const DrawContext& context, NodalKind kind, int deformed, int step,
                           int style) {
    const NodalActionTable* table = model.GetNodalActionTable(kind);
    // Only tables whose rows target nodes are drawn here; element tables go to DrawNodalTable.
    if (!table || TargetOf(kind) != SetKind::Node) return;
    SetColor(0, 128, 0);
    const float u = static_cast<float>(context.Unit());
    const SymbolKind symbol = kind == NodalKind::Constraint ? SymbolKind::Support
                              : kind == NodalKind::Load     ? SymbolKind::Load
                                                            : SymbolKind::Stiffness;
    for (const NodalRow* row = table->GetHead(); row; row = row->next) {
        double values[6] = {};
        for (std::size_t j = 0; j < 6; ++j) {
            // Constraints read their flags and the other kinds their values; missing entries stay
            // 0 and draw nothing.
            if (kind == NodalKind::Constraint)
                values[j] = j < row->flags.size() ? row->flags[j] : 0;
            else
                values[j] = j < row->values.size() ? row->values[j] : 0.0;
        }
        // Each row's target text is expanded, so one row can put its symbols on many nodes.
        ItemWalk(model, SetKind::Node, [&](int node, int) {
            double x, y, z;
            model.NodePosition(x, y, z, node, deformed, step, context.deformationFactor);
            ReferencePoint(x, y, z);
            DrawSixComponentSymbols(symbol, float(x), float(y), float(z), u, values, style);
        }).Text(row->target);
    }
}

void DrawNodalActions(const ModelData& model, const DrawContext& context, int deformed, int step, int) {
    SetColor(0, 128, 0);
    const double u = context.Unit();
    for (const NonlinearAction* a = model.FirstNonlinearAction(); a; a = a->next) {
        for (int number :
             model.SetNodeList(a->nodeText, (a->setSelector ? NodeListKind::SetName : NodeListKind::Numbers))) {
            const int node = model.NodeRowOfNumber(number);
            // Numbers not in the node table are skipped.
            if (node < 0) continue;
            double x, y, z;
            model.NodePosition(x, y, z, node, deformed, step, context.deformationFactor);
            ReferencePoint(x, y, z);
            InFrame(0, false, float(x), float(y), float(z), [&] {
                shapes::HelixSpring(u);
                shapes::Rod(-5.0 * u, 0.0, u, false);  // the stem from the node to the helix
            });
        }
    }
}

void DrawEquivalentLoads(const ModelData& model, const DrawContext& context, int deformed, int step, int style) {
    const int count = model.GetEquivLoadPointCount();
    if (count <= 0) return;
    SetColor(0, 128, 0);
    double largest = 0.0;
    // The largest force component over all points, so every arrow is sized against it.
    for (int i = 0; i < count; ++i)
        largest = std::max({largest, std::fabs(model.GetEquivLoadFx(i)), std::fabs(model.GetEquivLoadFy(i)),
                            std::fabs(model.GetEquivLoadFz(i))});
    const double u = context.Unit();
    for (int i = 0; i < count; ++i) {
        double x = model.GetEquivLoadPointX(i), y = model.GetEquivLoadPointY(i), z = model.GetEquivLoadPointZ(i);
        DisplacedPoint(model, deformed, step, context.deformationFactor, x, y, z);
        ReferencePoint(x, y, z);
        const double forces[3] = {model.GetEquivLoadFx(i), model.GetEquivLoadFy(i), model.GetEquivLoadFz(i)};
        for (int c = 0; c < 3; ++c) {
            // When every force is zero the arrows are skipped, which also keeps the division below
            // away from zero; the reference points are still drawn.
            if (largest == 0.0) break;
            double values[6] = {};
            values[c] = forces[c];
            // Worked example: u = 1, force 50, largest 100 give a unit of 1; the largest force is
            // drawn at 2u.
            const double unit = u * 2.0 * std::fabs(forces[c]) / largest;
            DrawSixComponentSymbols(SymbolKind::Load, float(x), float(y), float(z), float(unit), values, style);
        }
    }
}

namespace {

// The rows of a concentrated table at their (displaced) points, each with
// its six-component symbol of the kind, at the symbol unit u.
void DrawPointTable(const ModelData& model, const ConcentratedActionTable* table, SymbolKind kind, int deformed,
                    int step, double factor, int style, float u) {
    if (!table) return;
    for (const ConcentratedRow* row = table->GetHead(); row; row = row->next) {
        // Rows with fewer than three coordinates have no point and are skipped.
        if (row->coordinates.size() < 3) continue;
        double x = row->coordinates[0], y = row->coordinates[1], z = row->coordinates[2];
        DisplacedPoint(model, deformed, step, factor, x, y, z);
        ReferencePoint(x, y, z);
        double values[6] = {};
        // At most six values are read; missing ones stay 0 and draw nothing.
        for (std::size_t j = 0; j < 6 && j < row->values.size(); ++j) values[j] = row->values[j];
        DrawSixComponentSymbols(kind, float(x), float(y), float(z), u, values, style);
    }
}

}  // namespace

void DrawConcentratedTable(const ModelData& model, const DrawContext& context, PointKind kind, int deformed, int step,
                           int style) {
    if (!ModelCode<PointKind>(CodeNumber(kind))) return;
    SetColor(0, 128, 0);
    DrawPointTable(model, model.GetConcentratedActionTable(kind),
                   kind == PointKind::Load ? SymbolKind::Load : SymbolKind::Stiffness, deformed, step,
                   context.deformationFactor, style, static_cast<float>(context.Unit()));
}

void DrawTotalConcentratedStiffness(const ModelData& model, const DrawContext& context, int deformed, int step,
                                    int style) {
    // Brighter green than the concentrated tables, so the total stands apart from them.
    SetColor(0, 255, 0);
    DrawPointTable(model, model.GetTotalConcentratedTable(), SymbolKind::Stiffness, deformed, step,
                   context.deformationFactor, style, static_cast<float>(context.Unit()));
}

void DrawNodalTable(const ModelData& model, const DrawContext& context, NodalKind kind, int deformed, int step,
                    int style) {
    const NodalActionTable* table = model.GetNodalActionTable(kind);
    // Only tables whose rows target elements are drawn here.
    if (!table || TargetOf(kind) != SetKind::Element) return;
    SetColor(0, 255, 0);
    for (const NodalRow* row = table->GetHead(); row; row = row->next) {
        ItemWalk(model, SetKind::Element, [&](int element, int) {
            const ElementNodes nodes(model, element, deformed, step, context.deformationFactor);
            // Elements naming missing nodes are skipped.
            if (!nodes.Complete()) return;
            for (std::size_t i = 0; i < 6 && i < row->values.size(); ++i) {
                const double value = row->values[i];
                if (std::fabs(value) <= kSymbolThreshold) continue;
                // Green shades by component (blue 0 to 50) tell the six components apart.
                SetColor(0, 255, 10 * static_cast<int>(i));
                DistributedComponent(model, nodes, kind == NodalKind::DistributedLoad, static_cast<int>(i), value,
                                     deformed, step, context.deformationFactor, style, context.Unit());
            }
        }).Text(row->target);
    }
}

void DrawEdgeTable(const ModelData& model, const DrawContext& context, EdgeKind kind, int deformed, int step,
                   int style) {
    const EdgeActionTable* table = model.GetEdgeActionTable(kind);
    if (!table) return;
    SetColor(0, 255, 0);
    for (const EdgeRow* row = table->GetHead(); row; row = row->next) {
        // The target's numbers are elements taking the row's side; edge-set names bring their own
        // sides.
        ItemWalk(model, SetKind::Edge, [&](int element, int side) {
            EdgeSide(model, *row, kind == EdgeKind::Load, element, side, deformed, step, context.deformationFactor,
                     style, context.Unit());
        }).EdgeRowText(row->target, row->side);
    }
}

void DrawCutLines(const CutLineTable* table, int highlighted) {
    if (!table) return;
    // Lines count from 1 to match highlighted, so 0 highlights none.
    int line = 1;
    for (const CutLineRow* row = table->GetHead(); row; row = row->next, ++line) {
        if (line == highlighted) {
            SetColor(255, 0, 0);
            glLineWidth(4.0f);
        } else {
            SetColor(0, 0, 255);
            glLineWidth(2.0f);
        }
        // x = 0 puts each cut line in the y-z plane the view looks at.
        DrawLine(0.0, row->startY, row->startZ, 0.0, row->endY, row->endZ);
    }
}

}  // namespace viz
