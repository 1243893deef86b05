// The surface settlement of an elastic half-space under uniform pressures
// on the elements of a mesh: the point solution integrated over a rectangle
// from one of its corners, the loaded shape of an element, and the mesh and
// the soil as the settlement sums read them.  Shared by the direct sums
// (half_space_sums.cpp), the far field of large sums (half_space_far_field.cpp) and
// the quarters the iteration loads (half_space_quarters.cpp).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "solver/soils/half_space.h"

namespace parvane::half_space {

// Single-precision 1e-14 widened to double.
constexpr double kOnLine = static_cast<double>(1.0e-14f);

struct Constants {
    double c, a, b;
};

inline Constants constants_of(double nu) {
    return {(1.0 + nu) / ((1.0 - nu) * 8.0 * std::numbers::pi), 3.0 - 4.0 * nu, (8.0 * nu - 12.0) * nu + 5.0};
}

inline double influence(double a, double b, double p, double e, const Constants& k) {
    const double l = std::max(a, b), w = std::min(a, b);
    const double m = l / w;
    const double r = std::sqrt(m * m + 1.0);
    const double phi = m * std::log((r + 1.0) / m) + std::log(r + m);
    return p * w * k.c * (k.a * phi + k.b * phi) / e;
}

// The loaded area of an element: the axis-parallel rectangle its nodes
// span when they lie on its sides, else the polygon through its corners and
// (for 8- and 9-node elements) its mid-side nodes in the order of its outline.
struct ElementShape {
    bool rectangle = false;
    double y0 = 0, y1 = 0, z0 = 0, z1 = 0;  // rectangle: its sides, y0 < y1, z0 < z1
    double area = 0;
    int vertices = 0;
    double vy[8] = {}, vz[8] = {};
    double orientation = 1;  // +1 anticlockwise in (y, z), -1 clockwise
};

// Twice the signed area of the polygon through n points (y, z), with the
// coordinates taken from the site reference of its first point (see
// site_reference).
inline double twice_area(const double* y, const double* z, int n) {
    const double ry = site_reference(y[0]), rz = site_reference(z[0]);
    double twice = 0;
    for (int v = 0; v < n; ++v) {
        const int w = (v + 1) % n;
        twice += (y[v] - ry) * (z[w] - rz) - (z[v] - rz) * (y[w] - ry);
    }
    return twice;
}

// The mesh and the soil as the settlement sum reads them.
struct HalfSpace {
    const double* coord;
    const int* lnods;
    int nnode, ndime;
    double e;
    Constants k;
    double y(int p) const { return coord[static_cast<std::size_t>(p - 1) * ndime + 1]; }
    double z(int p) const { return coord[static_cast<std::size_t>(p - 1) * ndime + 2]; }
    int node(int c, int el) const { return lnods[static_cast<std::size_t>(el - 1) * nnode + (c - 1)]; }

    // Settlement of node i under a unit pressure on element el.
    double unit(int i, int el, const ElementShape& s) const {
        return s.rectangle ? rectangle_unit(i, el, s) : polygon_unit(i, s);
    }

    // The rectangle built from rectangles with the node at a corner: beyond
    // a corner line the difference of two, inside the span the sum of the
    // two parts on either side of the node.
    double rectangle_unit(int i, int el, const ElementShape& s) const {
        const double sy = s.y1 - s.y0, sz = s.z1 - s.z0;
        double dy = 1.0e300, dz = 1.0e300;
        const double yi = y(i), zi = z(i);
        for (int c = 1; c <= 4; ++c) {
            dy = std::min(dy, std::fabs(yi - y(node(c, el))));
            dz = std::min(dz, std::fabs(zi - z(node(c, el))));
        }
        const bool off_y = dy >= kOnLine, off_z = dz >= kOnLine;
        const bool in_y = off_y && s.y0 < yi && yi < s.y1, in_z = off_z && s.z0 < zi && zi < s.z1;
        if (in_y || in_z) {
            // Parts (length, sign) in each direction.
            double ly[2], sgy[2], lz[2], sgz[2];
            const int ny = parts(in_y, off_y, yi - s.y0, s.y1 - yi, sy, dy, ly, sgy);
            const int nz = parts(in_z, off_z, zi - s.z0, s.z1 - zi, sz, dz, lz, sgz);
            double v = 0;
            for (int a = 0; a < ny; ++a)
                for (int b = 0; b < nz; ++b) v += sgy[a] * sgz[b] * influence(ly[a], lz[b], 1.0, e, k);
            return v;
        }
        if (off_y && off_z)
            return influence(sy + dy, sz + dz, 1.0, e, k) - influence(dy, sz + dz, 1.0, e, k) -
                   influence(sy + dy, dz, 1.0, e, k) + influence(dy, dz, 1.0, e, k);
        if (off_y) return influence(sy + dy, sz, 1.0, e, k) - influence(dy, sz, 1.0, e, k);
        if (off_z) return influence(sy, sz + dz, 1.0, e, k) - influence(sy, dz, 1.0, e, k);
        return influence(sy, sz, 1.0, e, k);
    }

    static int parts(bool inside, bool off, double below, double above, double side, double d, double* len,
                     double* sign) {
        if (inside) {
            len[0] = below, sign[0] = 1.0;
            len[1] = above, sign[1] = 1.0;
            return 2;
        }
        if (off) {
            len[0] = side + d, sign[0] = 1.0;
            len[1] = d, sign[1] = -1.0;
            return 2;
        }
        len[0] = side, sign[0] = 1.0;
        return 1;
    }

    // Surface settlement at node i under a unit pressure on a polygon: in
    // polar coordinates about the node the integral of 1/r over the area is
    // the integral of the distance to the outline over the angle, which for
    // each side is its distance h from the node times the difference of
    // asinh(t / h) between its ends (t along the side from the foot of the
    // perpendicular).
    double polygon_unit(int i, const ElementShape& s) const {
        const double yi = y(i), zi = z(i);
        double ry[8], rz[8], r[8];
        for (int v = 0; v < s.vertices; ++v) {
            ry[v] = s.vy[v] - yi;
            rz[v] = s.vz[v] - zi;
            r[v] = std::hypot(ry[v], rz[v]);
        }
        double sum = 0;
        for (int v = 0; v < s.vertices; ++v) {
            const int w = (v + 1) % s.vertices;
            const double dy = ry[w] - ry[v], dz = rz[w] - rz[v];
            const double len = std::hypot(dy, dz);
            if (!(len > 0.0)) continue;
            const double h = (ry[v] * rz[w] - rz[v] * ry[w]) / len;
            if (h == 0.0) continue;  // the node lies on this side's line
            const double t1 = (ry[v] * dy + rz[v] * dz) / len, t2 = (ry[w] * dy + rz[w] * dz) / len;
            double lg;
            if (t1 >= 0.0)
                lg = std::log((t2 + r[w]) / (t1 + r[v]));
            else if (t2 <= 0.0)
                lg = std::log((r[v] - t1) / (r[w] - t2));
            else
                lg = std::log((t2 + r[w]) / std::fabs(h)) + std::log((r[v] - t1) / std::fabs(h));
            sum += h * lg;
        }
        return s.orientation * sum * k.c * (k.a + k.b) / e;
    }

    // The loaded area of element el.
    ElementShape shape(int el) const {
        ElementShape s;
        const int c1 = node(1, el), c3 = node(3, el);
        const double ya = y(c1), yb = y(c3), za = z(c1), zb = z(c3);
        bool rect = ya != yb && za != zb;
        for (int c = 1; c <= 4 && rect; ++c) {
            const double yc = y(node(c, el)), zc = z(node(c, el));
            rect = (yc == ya || yc == yb) && (zc == za || zc == zb);
        }
        // Corners 2 and 4 at the other two corners of the rectangle.
        rect = rect && y(node(2, el)) != y(node(4, el)) && z(node(2, el)) != z(node(4, el));
        for (int m = 5; m <= 8 && rect && nnode >= 8; ++m) {
            // A mid-side node on the straight side between its corners.
            const int a = node(m - 4, el), b = node(m == 8 ? 1 : m - 3, el), p = node(m, el);
            rect = y(a) == y(b) ? y(p) == y(a) : z(p) == z(a);
        }
        int order[8] = {1, 2, 3, 4, 0, 0, 0, 0};
        s.vertices = 4;
        if (nnode >= 8) {
            const int quadratic[8] = {1, 5, 2, 6, 3, 7, 4, 8};
            std::copy(quadratic, quadratic + 8, order);
            s.vertices = 8;
        }
        for (int v = 0; v < s.vertices; ++v) {
            s.vy[v] = y(node(order[v], el));
            s.vz[v] = z(node(order[v], el));
        }
        const double twice = twice_area(s.vy, s.vz, s.vertices);
        s.orientation = twice < 0.0 ? -1.0 : 1.0;
        s.rectangle = rect;
        if (rect) {
            s.y0 = std::min(ya, yb), s.y1 = std::max(ya, yb);
            s.z0 = std::min(za, zb), s.z1 = std::max(za, zb);
            s.area = std::fabs(yb - ya) * std::fabs(zb - za);
        } else {
            s.area = 0.5 * std::fabs(twice);
        }
        return s;
    }
};

// Every element needs an area; its pressure is its load over that area.
// Gives the shapes and the pressures, or the number of the first element
// without area.
inline double element_pressure(const ElementShape& s, double load) {
    return s.rectangle ? load / (s.y1 - s.y0) / (s.z1 - s.z0) : load / s.area;
}

inline int element_pressures(const HalfSpace& h, int nelem, const double* element_load,
                             std::vector<ElementShape>& shapes, std::vector<double>& pressure) {
    for (int el = 1; el <= nelem; ++el) {
        ElementShape& s = shapes[static_cast<std::size_t>(el - 1)];
        s = h.shape(el);
        if (!(s.area > 0.0) || !std::isfinite(s.area)) return el;
        pressure[static_cast<std::size_t>(el - 1)] = element_pressure(s, element_load[el - 1]);
    }
    return 0;
}

// Below this many node-element pairs one thread does the sum.
constexpr double kPairsPerThread = 4.0e5;
// Below this many terms (near influences, and point loads of far
// clusters) one thread does a sum from the far field: about a millisecond,
// where starting more threads than the work is worth costs more than it saves.
constexpr double kTermsPerThread = 2.0e6;

// The threads given, or every core for a sum big enough to share (`work`
// in units of which each thread is to have `share`).
int thread_count(int threads, double work, double share, int npoin);

// The settlement sums of mindlin_soil from the far field of sums.cache (a
// cluster tree), made first, with the elements' shapes, where the cache
// does not hold this mesh and soil.
void far_field_sums(double* settlement, const HalfSpace& h, const double* element_load, double nu, int nelem, int npoin,
                    int& bad_element, HalfSpaceSums& sums);

}  // namespace parvane::half_space
