// Interpolation of nodal values
// inside elements and on their sides, the point-in-element search and the
// contour-level searches.

#include "model/Interpolation.h"

#include <algorithm>
#include <cmath>

#include "model/ModelCodes.h"
#include "model/ModelData.h"

// The 3-node case has n[0] at s = -1, n[1] at s = +1 and n[2] at s = 0. Example: s = 0.5 gives
// -0.125, 0.375 and 0.75, which sum to 1. Any other node count uses the two linear functions, so n
// must hold 3 or 2 entries to match.
void EdgeShapeFunctions(double s, int nodes, double* n) {
    if (nodes == 3) {
        n[0] = -s * (1 - s) / 2;
        n[1] = s * (1 + s) / 2;
        n[2] = (1 + s) * (1 - s);
    } else {
        n[0] = (1 - s) / 2;
        n[1] = (1 + s) / 2;
    }
}

// A count of 0 or less gives 0.
double DotProduct(int count, const double* weights, const double* values) {
    double sum = 0.0;
    for (int i = 0; i < count; ++i) sum += weights[i] * values[i];
    return sum;
}

namespace {

// How far, relative to the coordinates, a point may stand outside the span
// of an element's nodes and still be tried in the element: a cheap test
// before the inversion, wider than the inversion's own allowance.
constexpr double kSpanSlack = 1.0e-9;

// Whether v lies outside the span of the count coordinates c: a point on an
// element's outline (a node, a side) lies on it up to the rounding of its
// coordinates.
bool OutsideSpan(const double* c, int count, double v) {
    const double lo = *std::min_element(c, c + count);
    const double hi = *std::max_element(c, c + count);
    // The slack scales with the span and with the coordinates' magnitudes, so an element far from
    // the origin gets a proportionally wider allowance. Example: coordinates 0 to 2 give slack
    // 2e-9.
    const double slack = kSpanSlack * std::max({hi - lo, std::fabs(lo), std::fabs(hi)});
    return v < lo - slack || v > hi + slack;
}

// Direction 0 walks xi with eta held at fixed; any other direction walks eta with xi fixed. Nine
// entries fit the largest node count that DotProduct reads.
double FieldAt(int kind, int direction, double fixed, double t, const double* values) {
    double n[9];
    if (direction == 0)
        ShapeFunctions(t, fixed, kind, n);
    else
        ShapeFunctions(fixed, t, kind, n);
    return DotProduct(ElementKindNodeCount(kind), n, values);
}

double SlopeAt(int kind, int direction, double fixed, double t, const double* values) {
    double d[9];
    if (direction == 0)
        ShapeFunctionsDXi(t, fixed, kind, d);
    else
        ShapeFunctionsDEta(fixed, t, kind, d);
    return DotProduct(ElementKindNodeCount(kind), d, values);
}

}  // namespace

// Newton iteration from t on the field along one local line. It gives 1 only when it converges
// inside [-1, 1], and 0 on a zero slope, on no convergence after 50 steps, or on a root outside
// the element. t is written only on convergence, even when the root lies outside.
int FindContourCrossing(int kind, int direction, double fixed, const double* values, double level, double& t) {
    double current = t;
    for (int steps = 1;; ++steps) {
        const double f = FieldAt(kind, direction, fixed, current, values);
        const double slope = SlopeAt(kind, direction, fixed, current, values);
        if (slope == 0.0) return 0;
        const double next = current - (f - level) / slope;
        // Convergence is tested from the second step on, so at least two Newton steps run. The
        // change is taken relative to next except near 0, where it is taken absolutely.
        if (steps > 1) {
            const double rel = std::fabs(next) > 1e-10 ? (next - current) / next : next - current;
            if (std::fabs(rel) < 1e-10) {
                t = next;
                return next >= -1.0 && next <= 1.0 ? 1 : 0;
            }
            if (steps > 50) return 0;
        }
        current = next;
    }
}

// Gives -1 when the level is not spanned by the field at the ends (and at the middle for the
// non-linear kinds) or no crossing is found. It gives 0 when those samples all equal the level.
// Otherwise it gives the count of crossings found, 1 or 2, with the first in t1.
int FindEdgeLevelCrossings(int kind, int direction, double fixed, const double* values, double level, double& t1,
                           double& t2) {
    t1 = t2 = 0.0;
    std::vector<double> ends{FieldAt(kind, direction, fixed, -1.0, values),
                             FieldAt(kind, direction, fixed, 1.0, values)};
    // The middle sample catches a curve that reaches the level between equal ends. Example: ends 1
    // and 1, middle 0, level 0.5.
    if (!IsCode(kind, ElementKind::Linear4)) ends.push_back(FieldAt(kind, direction, fixed, 0.0, values));
    const bool anyAbove = std::any_of(ends.begin(), ends.end(), [&](double v) { return v >= level; });
    const bool anyBelow = std::any_of(ends.begin(), ends.end(), [&](double v) { return v <= level; });
    if (!anyAbove || !anyBelow) return -1;
    if (std::all_of(ends.begin(), ends.end(), [&](double v) { return v == ends[0]; })) return 0;
    // Along one local line this kind's field is linear, so a single Newton run from the centre
    // finds its only root.
    if (IsCode(kind, ElementKind::Linear4)) {
        t1 = 0.0;
        return FindContourCrossing(kind, direction, fixed, values, level, t1) ? 1 : -1;
    }
    // Starting from each end lets a curve with two roots yield both, each run drawn toward the
    // root nearer its start.
    t1 = -1.0;
    t2 = 1.0;
    const bool first = FindContourCrossing(kind, direction, fixed, values, level, t1) == 1;
    bool second = FindContourCrossing(kind, direction, fixed, values, level, t2) == 1;
    // Two starts that end on one root count once. Newton stalls near a
    // tangent root about 1e-8 away from it (where the field's change drops
    // below its rounding), so the two ends of a tangent are allowed that much
    // further apart.
    if (first && second && std::fabs(t1 - t2) <= 1e-6) second = false;
    // When only the second run succeeds, its root is moved into t1, so a single crossing is always
    // reported in t1.
    if (!first && second) t1 = t2;
    const int found = (first ? 1 : 0) + (second ? 1 : 0);
    return found ? found : -1;
}

double NodeDistance(int i, int j, const double* x, const double* y, const double* z) {
    const double dx = x[i] - x[j], dy = y[i] - y[j], dz = z[i] - z[j];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// ---------------------------------------------------------------------------
// Model members

int ModelData::GetNodesPerElement() const {
    // The element table's setting wins when the table exists; the stored member is used otherwise.
    return elementTable ? elementTable->GetNodesPerElement() : nodesPerElement;
}

// Kinds above 7 have three nodes per side, matching the 3-node case of EdgeShapeFunctions.
int ModelData::GetEdgeNodeCount() const { return GetNodesPerElement() > 7 ? 3 : 2; }

// The element number is not used: every element shares one kind. Null values give 1.0.
double ModelData::InterpolateAtLocal(int, double xi, double eta, const double* values) const {
    if (!values) return 1.0;
    const int kind = GetNodesPerElement();
    double n[9];
    ShapeFunctions(xi, eta, kind, n);
    return DotProduct(ElementKindNodeCount(kind), n, values);
}

// Sides 0 to 3 lie at eta = -1, xi = 1, eta = 1 and xi = -1. Example: side 1 with s = 0.5 gives
// (1, 0.5). Any other side leaves xi and eta as they were.
void ModelData::SideLocalCoordinates(double& xi, double& eta, int side, double s) {
    switch (side) {
        case 0:
            xi = s;
            eta = -1.0;
            break;
        case 1:
            xi = 1.0;
            eta = s;
            break;
        case 2:
            xi = s;
            eta = 1.0;
            break;
        case 3:
            xi = -1.0;
            eta = s;
            break;
        default: break;
    }
}

double ModelData::InterpolateOnSide(int element, int side, double s, const double* values) const {
    double xi = 0.0, eta = 0.0;
    SideLocalCoordinates(xi, eta, side, s);
    return InterpolateAtLocal(element, xi, eta, values);
}

// Scans the elements in row order and returns the first whose inversion accepts the point, with
// its local coordinates; -1 when none does. xi and eta are zeroed first.
int ModelData::LocateElementAtPoint(double x, double y, double z, double& xi, double& eta) const {
    xi = eta = 0.0;
    if (!elementTable || !nodeTable) return -1;
    const int kind = GetNodesPerElement();
    const int count = ElementKindNodeCount(kind);
    const int rows = elementTable->GetCount();
    for (int e = 0; e < rows; ++e) {
        const ElementRow* row = elementTable->GetRow(e);
        double nx[9] = {}, ny[9] = {}, nz[9] = {};
        // An element with fewer stored nodes than its kind needs, or with a node number missing
        // from the node table, is skipped.
        bool complete = static_cast<int>(row->nodes.size()) >= count;
        for (int k = 0; k < count && complete; ++k) {
            const NodeRow* node = nodeTable->RowOrNull(NodeRowOfNumber(row->nodes[static_cast<std::size_t>(k)]));
            if (!node) {
                complete = false;
                break;
            }
            nx[k] = node->x;
            ny[k] = node->y;
            nz[k] = node->z;
        }
        if (!complete) continue;
        // A point beyond an element's coordinate box is skipped before the costlier inversion.
        if (OutsideSpan(nx, count, x) || OutsideSpan(ny, count, y) || OutsideSpan(nz, count, z)) continue;
        const double point[3] = {x, y, z};
        if (PlacePointInElement({kind, nx, ny, nz}, point, xi, eta)) return e;
    }
    return -1;
}

// Every array must hold the kind's node count. Entries for a missing element, a missing node slot
// or an unknown node stay 0. When deformed, the six results of the node's row at step fill the
// displacements and rotations, with result 0 taken with its sign reversed.
void ModelData::GetElementNodeCoords(double* x, double* y, double* z, double* dx, double* dy, double* dz, double* rx,
                                     double* ry, double* rz, int element, int deformed, int step) const {
    const ElementRow* row = elementTable ? elementTable->RowOrNull(element) : nullptr;
    const int count = ElementKindNodeCount(GetNodesPerElement());
    for (int k = 0; k < count; ++k) {
        x[k] = y[k] = z[k] = dx[k] = dy[k] = dz[k] = rx[k] = ry[k] = rz[k] = 0.0;
        if (!row || k >= static_cast<int>(row->nodes.size())) continue;
        const int r = NodeRowOfNumber(row->nodes[static_cast<std::size_t>(k)]);
        const NodeRow* node = nodeTable ? nodeTable->RowOrNull(r) : nullptr;
        if (!node) continue;
        x[k] = node->x;
        y[k] = node->y;
        z[k] = node->z;
        if (deformed > 0) {
            dx[k] = -GetResultValue(0, r, step);
            dy[k] = GetResultValue(1, r, step);
            dz[k] = GetResultValue(2, r, step);
            rx[k] = GetResultValue(3, r, step);
            ry[k] = GetResultValue(4, r, step);
            rz[k] = GetResultValue(5, r, step);
        }
    }
}

void ModelData::InterpolateAtPoint(double& x, double& y, double& z, const ElementNodeArrays& nodes,
                                   const ElementLocalPoint& at) const {
    const int kind = GetNodesPerElement();
    const int count = ElementKindNodeCount(kind);
    double n[9];
    ShapeFunctions(at.xi, at.eta, kind, n);
    x = DotProduct(count, n, nodes.x);
    y = DotProduct(count, n, nodes.y);
    z = DotProduct(count, n, nodes.z);
    if (at.deformed > 0) {
        x += DotProduct(count, n, nodes.dx) * at.factor;
        y += DotProduct(count, n, nodes.dy) * at.factor;
        z += DotProduct(count, n, nodes.dz) * at.factor;
    }
    // The point moves along x by c times half the element's material thickness (c 1 and thickness
    // 0.2 give +0.1). Material numbers are 1-based, hence the -1.
    if (at.thickness) {
        const int material = GetElementMaterial(at.element);
        const MaterialRow* m = materialTable ? materialTable->RowOrNull(material - 1) : nullptr;
        if (m) x += at.c * m->thickness / 2.0;
    }
}

void ModelData::ElementPointAtLocal(double& x, double& y, double& z, int deformed, int step, int element, double xi,
                                    double eta, int thickness, double c, double factor) const {
    // Nine entries per array fit the largest node count.
    double nx[9], ny[9], nz[9], dx[9], dy[9], dz[9], rx[9], ry[9], rz[9];
    GetElementNodeCoords(nx, ny, nz, dx, dy, dz, rx, ry, rz, element, deformed, step);
    InterpolateAtPoint(x, y, z, {nx, ny, nz, dx, dy, dz}, {element, xi, eta, deformed, thickness, c, factor});
}

void ModelData::ElementPointOnSide(double& x, double& y, double& z, int deformed, int step, int element, int side,
                                   double s, int thickness, double c, double factor) const {
    double xi = 0.0, eta = 0.0;
    // A point on a side goes through the same path as an interior point once the side is mapped to
    // local coordinates.
    SideLocalCoordinates(xi, eta, side, s);
    ElementPointAtLocal(x, y, z, deformed, step, element, xi, eta, thickness, c, factor);
}
