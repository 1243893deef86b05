#pragma once
// Shape functions of the 4-node bilinear, 8-node serendipity and 9-node
// Lagrangian quadrilaterals, and the one way of placing a point in an
// element: the model check and the solver both place a concentrated action
// with PlacePointInElement, on the same coordinates, so that a point the
// check accepts is a point the solver places. Header only, in a folder below
// both the model and the solver library, which includes nothing of the
// model.
//
// Node order: corners 1..4 counter-clockwise from (-1, -1), mid-side nodes
// 5..8 on sides 1-2, 2-3, 3-4, 4-1, node 9 at the centre. A kind of 4 takes
// the 4-node functions, 8 the 8-node functions, any other value the 9-node
// functions. Output arrays hold at least as many entries as the kind's
// nodes (9 is always enough).
//
// The inversion runs Newton's method on the element's map in coordinates
// taken from its first node: a mat at site coordinates (x of 1e6 m and more)
// then rounds like the same mat at the origin, and the stop test, on the
// change of the local coordinates, is relative to the element's size. A few
// steps suffice (two for a parallelogram); 50 is the bound. Cost: 9 shape
// function evaluations a step.

#include <algorithm>
#include <cmath>
#include <limits>

#include "shapes/ElementKind.h"

// Nodes of the element kind: 4, 8 or (any other kind) 9.
inline int ElementKindNodeCount(int kind) {
    return kind == NodesOf(ElementKind::Linear4) || kind == NodesOf(ElementKind::Quad8) ? kind
                                                                                        : NodesOf(ElementKind::Quad9);
}

// N1..Nk at (xi, eta).
inline void ShapeFunctions(double xi, double eta, int kind, double* n) {
    const double a = xi, b = eta;
    if (kind == NodesOf(ElementKind::Linear4)) {
        n[0] = (1 - a) * (1 - b) / 4;
        n[1] = (1 + a) * (1 - b) / 4;
        n[2] = (1 + a) * (1 + b) / 4;
        n[3] = (1 - a) * (1 + b) / 4;
    } else if (kind == NodesOf(ElementKind::Quad8)) {
        n[0] = -(1 - a) * (1 - b) * (1 + a + b) / 4;
        n[1] = -(1 + a) * (1 - b) * (1 - a + b) / 4;
        n[2] = -(1 + a) * (1 + b) * (1 - a - b) / 4;
        n[3] = -(1 - a) * (1 + b) * (1 + a - b) / 4;
        n[4] = (1 - a * a) * (1 - b) / 2;
        n[5] = (1 + a) * (1 - b * b) / 2;
        n[6] = (1 - a * a) * (1 + b) / 2;
        n[7] = (1 - a) * (1 - b * b) / 2;
    } else {
        n[0] = a * b * (1 - a) * (1 - b) / 4;
        n[1] = -a * b * (1 + a) * (1 - b) / 4;
        n[2] = a * b * (1 + a) * (1 + b) / 4;
        n[3] = -a * b * (1 - a) * (1 + b) / 4;
        n[4] = -b * (1 - a * a) * (1 - b) / 2;
        n[5] = a * (1 + a) * (1 - b * b) / 2;
        n[6] = b * (1 - a * a) * (1 + b) / 2;
        n[7] = -a * (1 - a) * (1 - b * b) / 2;
        n[8] = (1 - a * a) * (1 - b * b);
    }
}

// dNi/dxi at (xi, eta).
inline void ShapeFunctionsDXi(double xi, double eta, int kind, double* d) {
    const double a = xi, b = eta;
    if (kind == NodesOf(ElementKind::Linear4)) {
        d[0] = -(1 - b) / 4;
        d[1] = (1 - b) / 4;
        d[2] = (1 + b) / 4;
        d[3] = -(1 + b) / 4;
    } else if (kind == NodesOf(ElementKind::Quad8)) {
        d[0] = (1 - b) * (2 * a + b) / 4;
        d[1] = (1 - b) * (2 * a - b) / 4;
        d[2] = (1 + b) * (2 * a + b) / 4;
        d[3] = (1 + b) * (2 * a - b) / 4;
        d[4] = -a * (1 - b);
        d[5] = (1 - b * b) / 2;
        d[6] = -a * (1 + b);
        d[7] = -(1 - b * b) / 2;
    } else {
        d[0] = b * (1 - b) * (1 - 2 * a) / 4;
        d[1] = -b * (1 - b) * (1 + 2 * a) / 4;
        d[2] = b * (1 + b) * (1 + 2 * a) / 4;
        d[3] = -b * (1 + b) * (1 - 2 * a) / 4;
        d[4] = a * b * (1 - b);
        d[5] = (1 + 2 * a) * (1 - b * b) / 2;
        d[6] = -a * b * (1 + b);
        d[7] = -(1 - 2 * a) * (1 - b * b) / 2;
        d[8] = -2 * a * (1 - b * b);
    }
}

// dNi/deta at (xi, eta).
inline void ShapeFunctionsDEta(double xi, double eta, int kind, double* d) {
    const double a = xi, b = eta;
    if (kind == NodesOf(ElementKind::Linear4)) {
        d[0] = -(1 - a) / 4;
        d[1] = -(1 + a) / 4;
        d[2] = (1 + a) / 4;
        d[3] = (1 - a) / 4;
    } else if (kind == NodesOf(ElementKind::Quad8)) {
        d[0] = (1 - a) * (a + 2 * b) / 4;
        d[1] = (1 + a) * (2 * b - a) / 4;
        d[2] = (1 + a) * (a + 2 * b) / 4;
        d[3] = (1 - a) * (2 * b - a) / 4;
        d[4] = -(1 - a * a) / 2;
        d[5] = -b * (1 + a);
        d[6] = (1 - a * a) / 2;
        d[7] = -b * (1 - a);
    } else {
        d[0] = a * (1 - a) * (1 - 2 * b) / 4;
        d[1] = -a * (1 + a) * (1 - 2 * b) / 4;
        d[2] = a * (1 + a) * (1 + 2 * b) / 4;
        d[3] = -a * (1 - a) * (1 + 2 * b) / 4;
        d[4] = -(1 - a * a) * (1 - 2 * b) / 2;
        d[5] = -a * b * (1 + a);
        d[6] = (1 - a * a) * (1 + 2 * b) / 2;
        d[7] = a * b * (1 - a);
        d[8] = -2 * b * (1 - a * a);
    }
}

// The nodes of one element: the kind and its count of coordinates in x, y, z.
struct ElementCoordinates {
    int kind = NodesOf(ElementKind::Linear4);
    const double* x = nullptr;
    const double* y = nullptr;
    const double* z = nullptr;
};

namespace element_point_detail {

// The stop test of the inversion, on the change of the local coordinates
// (which span 2 across the element, whatever its size).
inline constexpr double kLocalStep = 1.0e-10;
inline constexpr int kMaxSteps = 50;
// How far, in local coordinates, a point may stand outside an element and
// still count as on its outline (a node or a side), above the rounding of
// the coordinates themselves.
inline constexpr double kOnOutline = 1.0e-9;

// The element's nodes and the point taken from its first node, with the
// element's size (the largest such coordinate) and the magnitude of the
// coordinates given (the largest of them).
struct Frame {
    int kind = NodesOf(ElementKind::Linear4), count = 4;
    double x[9] = {}, y[9] = {}, z[9] = {};
    double p[3] = {};
    double size = 0, magnitude = 0;
};

inline Frame MakeFrame(const ElementCoordinates& e, const double point[3]) {
    Frame f;
    f.kind = e.kind;
    f.count = ElementKindNodeCount(e.kind);
    const double o[3] = {e.x[0], e.y[0], e.z[0]};
    for (int k = 0; k < f.count; ++k) {
        f.x[k] = e.x[k] - o[0];
        f.y[k] = e.y[k] - o[1];
        f.z[k] = e.z[k] - o[2];
        f.size = std::max({f.size, std::fabs(f.x[k]), std::fabs(f.y[k]), std::fabs(f.z[k])});
        f.magnitude = std::max({f.magnitude, std::fabs(e.x[k]), std::fabs(e.y[k]), std::fabs(e.z[k])});
    }
    for (int c = 0; c < 3; ++c) {
        f.p[c] = point[c] - o[c];
        f.magnitude = std::max(f.magnitude, std::fabs(point[c]));
    }
    return f;
}

inline double Dot(int count, const double* w, const double* v) {
    double sum = 0.0;
    for (int i = 0; i < count; ++i) sum += w[i] * v[i];
    return sum;
}

// Newton's method on the map, in the least-squares sense across the
// element's plane (a point off the plane gives the foot of its projection).
inline bool Invert(const Frame& f, double& xi, double& eta) {
    if (!(f.size > 0.0) || !std::isfinite(f.magnitude)) return false;
    double a = 0.0, b = 0.0;
    for (int step = 1; step <= kMaxSteps; ++step) {
        double n[9], da[9], db[9];
        ShapeFunctions(a, b, f.kind, n);
        ShapeFunctionsDXi(a, b, f.kind, da);
        ShapeFunctionsDEta(a, b, f.kind, db);
        const int c = f.count;
        const double r[3] = {f.p[0] - Dot(c, n, f.x), f.p[1] - Dot(c, n, f.y), f.p[2] - Dot(c, n, f.z)};
        const double j1[3] = {Dot(c, da, f.x), Dot(c, da, f.y), Dot(c, da, f.z)};
        const double j2[3] = {Dot(c, db, f.x), Dot(c, db, f.y), Dot(c, db, f.z)};
        const double g1 = j1[0] * r[0] + j1[1] * r[1] + j1[2] * r[2];
        const double g2 = j2[0] * r[0] + j2[1] * r[1] + j2[2] * r[2];
        const double a11 = j1[0] * j1[0] + j1[1] * j1[1] + j1[2] * j1[2];
        const double a12 = j1[0] * j2[0] + j1[1] * j2[1] + j1[2] * j2[2];
        const double a22 = j2[0] * j2[0] + j2[1] * j2[1] + j2[2] * j2[2];
        const double det = a11 * a22 - a12 * a12;
        if (!(a11 > 0.0) || !(a22 > 0.0) || !(det > 0.0)) return false;
        const double dEta = (a11 * g2 - a12 * g1) / det;
        const double dXi = (g1 - a12 * dEta) / a11;
        a += dXi;
        b += dEta;
        if (!std::isfinite(a) || !std::isfinite(b)) return false;
        if (std::fabs(dXi) <= kLocalStep && std::fabs(dEta) <= kLocalStep) {
            xi = a;
            eta = b;
            return true;
        }
    }
    return false;
}

}  // namespace element_point_detail

// The local coordinates of `point` under the element's map, inside the
// element or not. False when the iteration does not settle (a degenerate
// element, a point far outside a distorted one); xi and eta then keep their
// values.
inline bool InvertElementMap(const ElementCoordinates& element, const double point[3], double& xi, double& eta) {
    return element_point_detail::Invert(element_point_detail::MakeFrame(element, point), xi, eta);
}

// Whether `point` lies in the element (on its outline included) and where:
// xi and eta in [-1, 1]. A point on a node or a side comes out of the
// inversion a rounding error beyond the bound; it is taken onto the
// outline. The allowance is 1e-9 of the element's size plus the rounding
// of the coordinates themselves (a few units in their last place), so a
// node of a mat at site coordinates is placed as it is at the origin.
inline bool PlacePointInElement(const ElementCoordinates& element, const double point[3], double& xi, double& eta) {
    using namespace element_point_detail;
    const Frame f = MakeFrame(element, point);
    double a = 0.0, b = 0.0;
    if (!Invert(f, a, b)) return false;
    const double rounding = 8.0 * std::numeric_limits<double>::epsilon() * f.magnitude / f.size;
    const double edge = 1.0 + kOnOutline + rounding;
    if (!(std::fabs(a) <= edge && std::fabs(b) <= edge)) return false;
    xi = std::clamp(a, -1.0, 1.0);
    eta = std::clamp(b, -1.0, 1.0);
    return true;
}
