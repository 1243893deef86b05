/*
 * Supports mesher tests by building geometry input text from GeometrySpec values, running the
 * mesher on it and reading back the mesh into FemMesh for checking. The builders (freeRegions,
 * rectangleRegion, polygonRegion) append points and regions to a spec, geometryText renders it,
 * and runOn or runTool hand that text to the mesher, in-process or as a separate program in a
 * scratch folder. The checks come in layers: validateMesh covers numbering, orientation, angles
 * and side-record pairing, conformityProblems looks for hanging nodes and overlaps, and
 * inputConformityProblems compares the mesh with the input's area, free sides and structure lines.
 * inputCheckProblems runs all three in that order, and followed rewrites segment counts in input
 * text from a refusal line in the log.
 */
#include "MeshTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "Tessaro_DLL/model/RunDriver.h"

namespace meshtest {

// Renders the spec as the sectioned input text, with a '*' heading line before each data line. All
// points form entity 1 (library code 11), and each arc becomes its own entity (library code 31),
// numbered from 2 in arc order. Structure elements, regions, sides and segments follow in spec
// order. Every segment line is written with segment number 1.
std::string geometryText(const GeometrySpec& g) {
    std::ostringstream os;
    // Seventeen significant digits let every double be read back to the same value.
    os << std::setprecision(17);
    os << "* TITLE\nTest geometry\n* OUTPUT FORMAT \n" << g.outputFormat << "\n";
    // One entity holds the point list, plus one per arc; two arcs, for example, give a count of 3.
    os << "* NUMBER OF BASIC GEOMETRIC ENTITIES TO BE DEFINED \n" << 1 + g.arcs.size() << "\n";
    os << "* ENTITY #, LIB. CODE #, # OF POINTS\n1   11   " << g.points.size() << "\n";
    // Points are numbered from 1 in vector order, which is how SegSpec p1 and p2 refer to them
    // (points[p - 1] elsewhere in this file).
    for (std::size_t k = 0; k < g.points.size(); ++k)
        os << k + 1 << "    " << g.points[k].first << "   " << g.points[k].second << "\n";
    for (std::size_t a = 0; a < g.arcs.size(); ++a) {
        const ArcSpec& arc = g.arcs[a];
        // Arc a is written as entity a + 2, which is how placedEnds maps a segment's e1 back to
        // input.arcs[e1 - 2].
        os << "* ENTITY #, LIB. CODE #, # OF POINTS\n" << a + 2 << "   31   " << arc.n << "   \n";
        os << arc.cx << "   " << arc.cy << "   " << arc.rx << "   " << arc.ry << "   " << arc.start << "   "
           << arc.sweep << " \n";
    }
    // The global and predefined-profile counts are always written as zero.
    os << "* NO. OF GLOBAL GCOS TO BE DEFINED\n0\n* NO. OF PREDEFINED PROF.\n0\n";
    os << "* NO. OF STRUCTUTE ELEMENTS\n" << g.structs.size() << "\n";
    for (const StructSpec& s : g.structs) {
        // Each structure element is written with exactly one segment line, numbered 1.
        os << "* ID, KIND, VALUES\n" << s.id << " " << s.kind << " " << s.v3 << " " << s.v4 << " " << s.v5 << "\n";
        os << "* SEG. #, LIM(1:2), CPAR,  WN, IDGEOM(1:2)\n1 " << s.seg.lim1 << " " << s.seg.lim2 << " " << s.seg.cpar
           << " " << s.seg.wn << " " << s.seg.e1 << " " << s.seg.p1 << " " << s.seg.e2 << " " << s.seg.p2 << "\n";
    }
    // The smoothing-cycle count is always written as 0.
    os << "* No. OF REGIONS, No. OF SMOOTH. CYCLES, INTERFACE FLAG,   ELEMENT SHAPE\n"
       << g.regions.size() << "   0   " << g.interfaceFlag << "   " << g.shape << "\n";
    int r = 0;
    for (const RegionSpec& reg : g.regions) {
        ++r;
        // Every region gets the same fixed degree-of-freedom and initial-solution line; only its
        // number r, counted from 1, varies.
        os << "*   REGION #, MAX DOF,    INI. SOL.\n" << r << "   6   1.0  3.0  0.0  6.2857143  0.0  0.0\n";
        os << "*   INILEVL, ITRANS , GRID VEL., PERIODICITY, ELEM._GROUP, Obj. index\n"
           << "      0      -10      0.0  0.0      0.0   " << reg.group << "  " << reg.obj << "\n";
        os << "*   SCHEME LIB. CODE #, # OF SIDE, NSM, IMAX, JMAX\n"
           << "    " << reg.scheme << "  " << reg.sides.size() << "   0   " << reg.imax << "   " << reg.jmax << "\n";
        for (const SideSpec& side : reg.sides) {
            // A non-negative segCountOverride replaces the written segment count, while the
            // segment lines below still come from side.segs, so the count and the number of lines
            // that follow may differ.
            const std::size_t count = side.segCountOverride >= 0 ? side.segCountOverride : side.segs.size();
            os << "*      SIDE #, # OF SEG., LIST OF NEIBOR, INILEV FOR EACH SEG.\n"
               << "   " << side.number << "   " << count << "   " << side.code << "   0\n";
            for (const SegSpec& s : side.segs) {
                os << "*       SEG. #, LIM(1:2), CPAR,  WN, IDGEOM(1:2), # COM. OPER.\n"
                   << "   1   " << s.lim1 << "  " << s.lim2 << "   " << s.cpar << "   " << s.wn << "   " << s.e1 << " "
                   << s.p1 << "  " << s.e2 << " " << s.p2 << "   0   \n";
            }
        }
    }
    return os.str();
}

// Builds a spec of free regions from point numbers. In each side array, elements 0 to 2 go to
// segmentOf together with the fixed 1s, and element 3 is the side's code. Sides are numbered from
// 1 in list order. Each beam array feeds segmentOf the same way and gives its kind in b[3].
GeometrySpec freeRegions(std::vector<std::pair<double, double>> points,
                         const std::vector<std::vector<std::array<int, 4>>>& regions,
                         const std::vector<std::array<int, 4>>& beams, bool quadrilateral) {
    GeometrySpec g;
    // The element shape and the region scheme both follow the one quadrilateral flag: 1 with -31,
    // or 0 with -21.
    g.shape = quadrilateral ? 1 : 0;
    g.points = std::move(points);
    // Object indices count up from 101 in region order, so the third region gets 103.
    int obj = 101;
    for (const std::vector<std::array<int, 4>>& sides : regions) {
        RegionSpec r;
        r.scheme = quadrilateral ? -31 : -21;
        r.obj = obj++;
        for (std::size_t k = 0; k < sides.size(); ++k)
            r.sides.push_back(SideSpec{
                static_cast<int>(k) + 1, sides[k][3], {segmentOf(sides[k][2], 1, sides[k][0], 1, sides[k][1])}});
        g.regions.push_back(r);
    }
    int id = 1;
    for (const std::array<int, 4>& b : beams) {
        StructSpec s;
        // Structure ids count from 1 in beam order, and a kind of 0 in b[3] is written as kind 1.
        s.id = id++;
        s.kind = b[3] == 0 ? 1 : b[3];
        s.seg = segmentOf(b[2], 1, b[0], 1, b[1]);
        g.structs.push_back(s);
    }
    return g;
}

// Appends the rectangle's four corners counter-clockwise from (x0, y0), so they become points base
// + 1 to base + 4 after any points already in g. codes[0] goes to the left edge (p1 to p4),
// codes[1] to the right (p2 to p3), codes[2] to the bottom (p1 to p2) and codes[3] to the top (p4
// to p3). Vertical edges get nj pieces and horizontal ones ni. The caller must add the returned
// region to g itself.
RegionSpec rectangleRegion(GeometrySpec& g, double x0, double y0, double w, double h, int ni, int nj,
                           const int codes[4], int scheme, int obj, bool clockwise) {
    const int base = static_cast<int>(g.points.size());
    g.points.emplace_back(x0, y0);          // base + 1
    g.points.emplace_back(x0 + w, y0);      // base + 2
    g.points.emplace_back(x0 + w, y0 + h);  // base + 3
    g.points.emplace_back(x0, y0 + h);      // base + 4
    const int p1 = base + 1, p2 = base + 2, p3 = base + 3, p4 = base + 4;
    RegionSpec r;
    r.scheme = scheme;
    r.obj = obj;
    auto seg = [](int n, int a, int b) {
        SegSpec s;
        s.lim1 = 1;
        s.lim2 = n + 1;
        s.p1 = a;
        s.p2 = b;
        return s;
    };
    // Example: w = 2, h = 1, ni = 4, nj = 2 gives imax 5 and jmax 3. Sides 1 and 2 (left and
    // right) have 2 pieces, and sides 3 and 4 (bottom and top) have 4.
    if (!clockwise) {
        // Columns run along x, rows along y.
        r.imax = ni + 1;
        r.jmax = nj + 1;
        r.sides = {SideSpec{1, codes[0], {seg(nj, p1, p4)}}, SideSpec{2, codes[1], {seg(nj, p2, p3)}},
                   SideSpec{3, codes[2], {seg(ni, p1, p2)}}, SideSpec{4, codes[3], {seg(ni, p4, p3)}}};
    } else {
        // Columns run along y, rows along x: the grid is clockwise.
        r.imax = nj + 1;
        r.jmax = ni + 1;
        r.sides = {SideSpec{1, codes[2], {seg(ni, p1, p2)}}, SideSpec{2, codes[3], {seg(ni, p4, p3)}},
                   SideSpec{3, codes[0], {seg(nj, p1, p4)}}, SideSpec{4, codes[1], {seg(nj, p2, p3)}}};
    }
    return r;
}

namespace {

// Reads little-endian 4-byte integers and 8-byte doubles from a byte string it owns, assembling
// them byte by byte so the result does not depend on host byte order. A read that would pass the
// end returns false without moving the position.
class ByteReader {
public:
    explicit ByteReader(std::string bytes) : b_(std::move(bytes)) {}
    bool i32(int& v) {
        if (pos_ + 4 > b_.size()) return false;
        std::uint32_t u = 0;
        for (int k = 0; k < 4; ++k)
            u |= static_cast<std::uint32_t>(static_cast<unsigned char>(b_[pos_ + k])) << (8 * k);
        pos_ += 4;
        // A value above INT_MAX converts to a negative int; on two's-complement targets the bytes
        // FF FF FF FF give -1.
        v = static_cast<int>(u);
        return true;
    }
    bool f64(double& v) {
        if (pos_ + 8 > b_.size()) return false;
        std::uint64_t u = 0;
        for (int k = 0; k < 8; ++k)
            u |= static_cast<std::uint64_t>(static_cast<unsigned char>(b_[pos_ + k])) << (8 * k);
        pos_ += 8;
        // Copies the 64 assembled bits into the double unchanged instead of converting the
        // integer's value.
        std::memcpy(&v, &u, sizeof v);
        return true;
    }
    // True only once every byte has been consumed; readFem uses this to reject trailing bytes.
    bool atEnd() const { return pos_ == b_.size(); }

private:
    std::string b_;
    std::size_t pos_ = 0;
};

// Values of the text form, separated by white space.
class TextReader {
public:
    explicit TextReader(const std::string& text) : in_(text) {}
    // A token that is not a number fails the extraction and leaves the stream failed, so every
    // later read also returns false.
    bool i32(int& v) { return static_cast<bool>(in_ >> v); }
    bool f64(double& v) { return static_cast<bool>(in_ >> v); }
    // Consumes one more token if there is one; only white space left counts as the end.
    bool atEnd() {
        std::string rest;
        return !(in_ >> rest);
    }

private:
    std::istringstream in_;
};

// Caps counts from the header before they drive loops and allocations; a negative count or one of
// ten million or more is rejected.
bool sane(int n) { return n >= 0 && n < 10000000; }

// Reads either form: the text form interleaves the corner and mid-side nodes
// of quadratic elements and leaves out the structure lists unless both have
// records.
template <typename Reader>
FemMesh readFem(Reader& in, bool text) {
    // Reads the sections in this order: the header (node count, element count, npe); the nodes
    // (id, x, y); the elements (number, group, obj, own npe, then header-npe node numbers); one
    // six-word side record per element; the structure counts nA and nB with nA structure nodes and
    // nB line records; and finally the count nC with its nC line records. Any shortfall sets
    // problem and returns with ok left false.
    FemMesh m;
    int nN = 0, nE = 0;
    // An npe outside 3 to 9 rejects the file before anything else is read.
    if (!in.i32(nN) || !in.i32(nE) || !in.i32(m.npe) || !sane(nN) || !sane(nE) || m.npe < 3 || m.npe > 9) {
        m.problem = "bad header";
        return m;
    }
    for (int k = 0; k < nN; ++k) {
        int id = 0;
        double x = 0, y = 0;
        // The comma expression sets problem and then returns m, which keeps the failing section's
        // name.
        if (!in.i32(id) || !in.f64(x) || !in.f64(y)) return m.problem = "short node section", m;
        m.nodeIds.push_back(id);
        m.xy.emplace_back(x, y);
    }
    for (int e = 0; e < nE; ++e) {
        FemElement el;
        if (!in.i32(el.number) || !in.i32(el.group) || !in.i32(el.obj) || !in.i32(el.npe))
            return m.problem = "short element section", m;
        // The node list length comes from the header npe, not from the element's own npe;
        // validateMesh reports a mismatch between the two.
        std::vector<int> raw(static_cast<std::size_t>(m.npe));
        for (int& n : raw)
            if (!in.i32(n)) return m.problem = "short element section", m;
        // Example for npe 8 in text: raw c0 m0 c1 m1 c2 m2 c3 m3 with c = 4 becomes nodes c0 c1 c2
        // c3 m0 m1 m2 m3. The mid-side node of side k lands at index c + k, which validateMesh
        // relies on.
        if (text && (m.npe == 8 || m.npe == 6)) {
            // Interleaved corner, mid-side, corner, ...: corners first.
            const int c = m.npe / 2;
            el.nodes.resize(raw.size());
            for (int k = 0; k < c; ++k) {
                el.nodes[k] = raw[2 * k];
                el.nodes[c + k] = raw[2 * k + 1];
            }
        } else {
            el.nodes = raw;
        }
        m.elements.push_back(el);
    }
    for (int e = 0; e < nE; ++e) {
        // validateMesh reads word 0 as the element number, expects word 1 to be 4 and takes words
        // 2 to 5 as the side codes.
        std::array<int, 6> s{};
        for (int& v : s)
            if (!in.i32(v)) return m.problem = "short side section", m;
        m.sides.push_back(s);
    }
    // Fills every word of each line record; on a shortfall it returns false, keeping the records
    // already read.
    auto lineRecords = [&in](int count, std::vector<FemLine>& lines) {
        for (int k = 0; k < count; ++k) {
            FemLine l;
            for (int& v : l.w)
                if (!in.i32(v)) return false;
            lines.push_back(l);
        }
        return true;
    };
    int nA = 0, nB = 0, nC = 0;
    if (!in.i32(nA) || !in.i32(nB) || !sane(nA) || !sane(nB)) return m.problem = "bad structure counts", m;
    // In text form the structure nodes and lines are present only when both counts are positive.
    // For example, nA = 3 with nB = 0 reads no structure nodes, and the next value is taken as nC.
    // The binary form always reads both sections, which may be empty.
    if (!text || (nA > 0 && nB > 0)) {
        for (int k = 0; k < nA; ++k) {
            int id = 0;
            double x = 0, y = 0;
            if (!in.i32(id) || !in.f64(x) || !in.f64(y)) return m.problem = "short structure nodes", m;
            m.structIds.push_back(id);
            m.structXY.emplace_back(x, y);
        }
        if (!lineRecords(nB, m.lines)) return m.problem = "short line elements", m;
    }
    if (!in.i32(nC) || !sane(nC)) return m.problem = "bad third count", m;
    if (!lineRecords(nC, m.third)) return m.problem = "short third list", m;
    // Leftover content fails the whole read even after every section parsed.
    if (!in.atEnd()) return m.problem = text ? "trailing text" : "trailing bytes", m;
    m.ok = true;
    return m;
}

}  // namespace

// Reads the whole file and parses it as the binary form.
FemMesh readFemBinary(const fs::path& path) {
    ByteReader in(readFile(path));
    return readFem(in, false);
}

// Reads the whole file and parses it as white-space-separated text, undoing the interleaved
// quadratic node order.
FemMesh readFemText(const fs::path& path) {
    TextReader in(readFile(path));
    return readFem(in, true);
}

// Uses the shoelace sum over the corner nodes only (3 for npe 3 or 6, otherwise 4), ignoring
// mid-side nodes. The area is positive for counter-clockwise corners. Node numbers count from 1
// and must be valid. Example: the unit square (0,0), (1,0), (1,1), (0,1) gives the terms 0, 1, 1,
// 0, so a2 = 2 and the area is 1.
double cornerArea(const FemMesh& mesh, const FemElement& el) {
    const int c = (mesh.npe == 3 || mesh.npe == 6) ? 3 : 4;
    double a2 = 0.0;
    for (int k = 0; k < c; ++k) {
        const auto& p = mesh.xy[el.nodes[k] - 1];
        const auto& q = mesh.xy[el.nodes[(k + 1) % c] - 1];
        a2 += p.first * q.second - q.first * p.second;
    }
    return 0.5 * a2;
}

// For each corner, measures the angle turning from the edge to the next corner to the edge to the
// previous corner, using atan2 of their cross and dot products mapped to [0, 360). A convex
// counter-clockwise corner gives less than 180 and a reflex one more. Example: corner (0,0) with
// next (1,0) and previous (0,1) gives a cross of 1 and a dot of 0, so 90 degrees.
std::vector<double> cornerAngles(const FemMesh& mesh, const FemElement& el) {
    const int c = (mesh.npe == 3 || mesh.npe == 6) ? 3 : 4;
    std::vector<double> angles;
    for (int k = 0; k < c; ++k) {
        const auto& p = mesh.xy[el.nodes[k] - 1];
        const auto& next = mesh.xy[el.nodes[(k + 1) % c] - 1];
        const auto& prev = mesh.xy[el.nodes[(k + c - 1) % c] - 1];
        const double ax = next.first - p.first, ay = next.second - p.second;
        const double bx = prev.first - p.first, by = prev.second - p.second;
        double angle = std::atan2(ax * by - ay * bx, ax * bx + ay * by) * 180.0 / M_PI;
        if (angle < 0.0) angle += 360.0;
        angles.push_back(angle);
    }
    return angles;
}

// Returns the largest longest-to-shortest corner-edge ratio over all elements, or 0 for an empty
// mesh; a zero-length edge makes the ratio infinite.
double largestSideRatio(const FemMesh& mesh) {
    double worst = 0.0;
    for (const FemElement& el : mesh.elements) {
        double shortest = 1e300, longest = 0.0;
        // An element counts as four-sided when it has at least four nodes and its fourth node
        // number is above zero.
        const std::size_t n = el.nodes.size() >= 4 && el.nodes[3] > 0 ? 4 : 3;
        for (std::size_t k = 0; k < n; ++k) {
            const auto& [ax, ay] = mesh.xy[el.nodes[k] - 1];
            const auto& [bx, by] = mesh.xy[el.nodes[(k + 1) % n] - 1];
            shortest = std::min(shortest, std::hypot(bx - ax, by - ay));
            longest = std::max(longest, std::hypot(bx - ax, by - ay));
        }
        worst = std::max(worst, longest / shortest);
    }
    return worst;
}

namespace {

using Point = std::pair<double, double>;
using Piece = std::pair<Point, Point>;

double distance(const Point& a, const Point& b) { return std::hypot(b.first - a.first, b.second - a.second); }

// Projects p onto the line through the piece, clamps the parameter to [0, 1] so the nearest point
// stays on the piece, and uses a for a zero-length piece. Example: p = (1,1) on (0,0) to (2,0)
// gives t = 0.5 and nearest point (1,0), so the distance is 1.
double distanceToPiece(const Point& p, const Piece& s) {
    const auto& [a, b] = s;
    const double dx = b.first - a.first, dy = b.second - a.second, l2 = dx * dx + dy * dy;
    const double t =
        l2 == 0.0 ? 0.0 : std::clamp(((p.first - a.first) * dx + (p.second - a.second) * dy) / l2, 0.0, 1.0);
    return distance(p, {a.first + t * dx, a.second + t * dy});
}

// Where the input places the ends of a segment's pieces: at t + CPAR / WN
// sin(pi WN t) of the way (t = k / n), along the straight line between its
// end points or, on an arc, in the arc's angle between its end points.
std::vector<Point> placedEnds(const GeometrySpec& input, const SegSpec& seg) {
    // The segment yields n = |lim2 - lim1| pieces and so n + 1 ends. With a whole-number WN,
    // sin(pi WN t) is zero at t = 0 and t = 1, so grading never moves the end points. Example: n =
    // 2, CPAR 0.1, WN 1 puts the middle end at s = 0.5 + 0.1 sin(pi/2) = 0.6.
    const double pi = std::acos(-1.0);
    const int n = std::abs(seg.lim2 - seg.lim1);
    std::vector<Point> ends;
    for (int k = 0; k <= n; ++k) {
        // max(n, 1) avoids dividing by zero when lim1 equals lim2, leaving a single end at t = 0.
        const double t = static_cast<double>(k) / std::max(n, 1);
        const double s = seg.wn == 0.0 ? t : t + seg.cpar / seg.wn * std::sin(pi * seg.wn * t);
        // Entity numbers of 2 and above are arcs, following geometryText's numbering; e2 is not
        // consulted for arcs.
        if (seg.e1 >= 2) {
            const ArcSpec& arc = input.arcs[static_cast<std::size_t>(seg.e1 - 2)];
            // q is a position in the arc's own point indices. Example: an arc with n = 5, start 0
            // and sweep 90, with p1 = 1, p2 = 5 and s = 0.5, gives q = 2 and an angle of 45
            // degrees.
            const double q = (seg.p1 - 1) + s * (seg.p2 - seg.p1);
            const double angle = (arc.start + q * arc.sweep / (arc.n - 1)) * pi / 180.0;
            ends.emplace_back(arc.cx + arc.rx * std::cos(angle), arc.cy + arc.ry * std::sin(angle));
            continue;
        }
        const Point a = input.points[seg.p1 - 1], b = input.points[seg.p2 - 1];
        ends.emplace_back(a.first + s * (b.first - a.first), a.second + s * (b.second - a.second));
    }
    return ends;
}

// The input's sides divided by their counts into pieces, straight or on
// their arcs, evenly or graded.
std::vector<Piece> inputPieces(const GeometrySpec& input) {
    std::vector<Piece> pieces;
    for (const RegionSpec& r : input.regions)
        for (const SideSpec& side : r.sides)
            for (const SegSpec& seg : side.segs) {
                const std::vector<Point> ends = placedEnds(input, seg);
                for (std::size_t k = 1; k < ends.size(); ++k) pieces.push_back({ends[k - 1], ends[k]});
            }
    return pieces;
}

// Estimates the side ratio the input itself forces near an element. It keeps the input pieces
// within max(2 * longest, piece length) of the element centre and returns the largest of 1, the
// longest over the shortest of those pieces, and the longest piece over the narrowest gap from a
// piece end to another kept piece. Gaps at or within 1e-9 * longest of an end are ignored.
// Example: kept pieces of lengths 1 and 0.1 give at least 10.
double forcedRatioNear(const std::vector<Piece>& pieces, const Point& centre, double longest) {
    std::vector<Piece> near;
    for (const Piece& s : pieces)
        if (distanceToPiece(centre, s) <= std::max(2.0 * longest, distance(s.first, s.second))) near.push_back(s);
    double longestPiece = 0.0, shortestPiece = 1e300, width = 1e300;
    for (const Piece& s : near) {
        longestPiece = std::max(longestPiece, distance(s.first, s.second));
        shortestPiece = std::min(shortestPiece, distance(s.first, s.second));
        for (const Point& p : {s.first, s.second})
            for (const Piece& t : near) {
                const double d = distanceToPiece(p, t);
                if (distance(p, t.first) > 1e-9 * longest && distance(p, t.second) > 1e-9 * longest &&
                    d > 1e-9 * longest)
                    width = std::min(width, d);
            }
    }
    // With no input piece nearby, the forced ratio is 1, so only the fixed thresholds in the
    // caller apply.
    if (near.empty()) return 1.0;
    return std::max({1.0, longestPiece / shortestPiece, width < 1e300 ? longestPiece / width : 1.0});
}

}  // namespace

// Reports the worst element side ratio that the input does not explain: it must exceed 10 and also
// three times the forced ratio near the element centre. Example: a ratio of 12 with a forced ratio
// of 5 is ignored (12 < 15), but with a forced ratio of 3 it counts (12 > 9). Returns 0 when no
// element qualifies.
double largestUnforcedSideRatio(const FemMesh& mesh, const GeometrySpec& input) {
    const std::vector<Piece> pieces = inputPieces(input);
    double worst = 0.0;
    for (const FemElement& el : mesh.elements) {
        const std::size_t n = el.nodes.size() >= 4 && el.nodes[3] > 0 ? 4 : 3;
        double shortest = 1e300, longest = 0.0;
        Point centre{0.0, 0.0};
        for (std::size_t k = 0; k < n; ++k) {
            const Point a = mesh.xy[el.nodes[k] - 1], b = mesh.xy[el.nodes[(k + 1) % n] - 1];
            shortest = std::min(shortest, distance(a, b));
            longest = std::max(longest, distance(a, b));
            // The centre is the plain mean of the corner positions.
            centre = {centre.first + a.first / n, centre.second + a.second / n};
        }
        const double ratio = longest / shortest;
        if (ratio > 10.0 && ratio > worst && ratio > 3.0 * forcedRatioNear(pieces, centre, longest)) worst = ratio;
    }
    return worst;
}

namespace {

// Side k of element e (0-based) is paired with a face of `partner`.
std::string beamFaceProblem(const FemMesh& mesh, int c, int e, int k, int partner) {
    const int nE = static_cast<int>(mesh.elements.size());
    const FemElement& el = mesh.elements[e];
    const FemElement& other = mesh.elements[partner - 1];
    const auto& a = mesh.xy[el.nodes[k] - 1];
    const auto& b = mesh.xy[el.nodes[(k + 1) % c] - 1];
    for (int m = 0; m < c; ++m) {
        if (mesh.sides[partner - 1][2 + m] != e + 1 + nE) continue;
        const auto& p = mesh.xy[other.nodes[m] - 1];
        const auto& q = mesh.xy[other.nodes[(m + 1) % c] - 1];
        auto near = [](const std::pair<double, double>& u, const std::pair<double, double>& v) {
            return std::hypot(u.first - v.first, u.second - v.second) < 1e-5;
        };
        if ((near(a, q) && near(b, p)) || (near(a, p) && near(b, q))) return std::string();
        return "beam face apart from its partner's face";
    }
    return "beam face partner " + std::to_string(partner) + " does not name it back";
}

}  // namespace

// Checks a read mesh and returns at most 20 messages. An unreadable mesh yields one message and
// stops. Otherwise it checks node and element numbering, node references, repeated nodes,
// orientation, corner angles, directed-edge uniqueness, side-record consistency between
// neighbours, unused nodes, coinciding nodes (unless allowed) and, optionally, the total area.
std::vector<std::string> validateMesh(const FemMesh& mesh, const ValidationOptions& options) {
    std::vector<std::string> problems;
    auto report = [&](const std::string& text) {
        // Messages past the twentieth are dropped silently, though the checks still run.
        if (problems.size() < 20) problems.push_back(text);
    };
    if (!mesh.ok) {
        report("unreadable mesh file: " + mesh.problem);
        return problems;
    }
    const int n = static_cast<int>(mesh.nodeIds.size());
    const int c = (mesh.npe == 3 || mesh.npe == 6) ? 3 : 4;
    for (int k = 0; k < n; ++k)
        if (mesh.nodeIds[k] != k + 1)
            report("node " + std::to_string(k + 1) + " numbered " + std::to_string(mesh.nodeIds[k]));
    // Indexed by node number from 1 to n; slot 0 is unused.
    std::vector<int> used(static_cast<std::size_t>(n) + 1, 0);
    double area = 0.0;
    // Edge (a, b) in element direction -> (element, side).
    std::map<std::pair<int, int>, std::pair<int, int>> edges;
    // The side-record and doubled-node checks index nodes through element lists, so a single
    // invalid node reference anywhere skips them.
    bool refsOk = true;
    for (std::size_t e = 0; e < mesh.elements.size(); ++e) {
        const FemElement& el = mesh.elements[e];
        const std::string name = "element " + std::to_string(e + 1);
        if (el.number != static_cast<int>(e) + 1) report(name + " numbered " + std::to_string(el.number));
        if (el.npe != mesh.npe) report(name + " has npe " + std::to_string(el.npe));
        bool ok = true;
        for (int node : el.nodes) {
            if (node < 1 || node > n) {
                report(name + " refers to node " + std::to_string(node));
                ok = false;
            } else {
                used[node] = 1;
            }
        }
        // An element with a bad reference is left out of the geometry checks, the edge map and the
        // area sum.
        if (!ok) {
            refsOk = false;
            continue;
        }
        // The first c nodes are the corners, matching the reordering done in readFem.
        std::set<int> corners(el.nodes.begin(), el.nodes.begin() + c);
        if (static_cast<int>(corners.size()) != c) report(name + " repeats a corner");
        std::set<int> all(el.nodes.begin(), el.nodes.end());
        if (all.size() != el.nodes.size()) report(name + " repeats a node");
        const double a = cornerArea(mesh, el);
        // Written as !(a > 0) so that a NaN area is also reported.
        if (!(a > 0.0)) report(name + " is not counter-clockwise with positive area");
        const std::vector<double> angles = cornerAngles(mesh, el);
        for (std::size_t k = 0; k < angles.size(); ++k)
            if (!(angles[k] > 1e-7 && angles[k] < options.largestCornerAngle)) {
                std::ostringstream text;
                text << name << " corner " << k + 1 << " has an angle of " << std::fixed << std::setprecision(2)
                     << angles[k] << " degrees";
                report(text.str());
            }
        // The signed area is added, so a clockwise element lowers the total compared with the
        // expected area.
        area += a;
        for (int k = 0; k < c; ++k) {
            const std::pair<int, int> key(el.nodes[k], el.nodes[(k + 1) % c]);
            // In a counter-clockwise mesh, two neighbours traverse their shared edge in opposite
            // directions, so the same directed edge in two elements means overlapping or wrongly
            // oriented elements.
            if (!edges.emplace(key, std::make_pair(static_cast<int>(e) + 1, k)).second)
                report(name + " repeats a directed edge of another element");
        }
    }
    if (mesh.sides.size() != mesh.elements.size()) report("side record count differs from element count");
    if (refsOk && mesh.sides.size() == mesh.elements.size()) {
        const int nE = static_cast<int>(mesh.elements.size());
        for (int e = 0; e < nE; ++e) {
            const auto& s = mesh.sides[e];
            const FemElement& el = mesh.elements[e];
            const std::string name = "element " + std::to_string(e + 1);
            // Word 0 must equal the element's number and word 1 must be 4.
            if (s[0] != e + 1 || s[1] != 4) report("side record of " + name + " malformed");
            for (int k = 0; k < c; ++k) {
                // Code ranges: above 2 * nE is invalid; nE + 1 to 2 * nE is a beam face whose
                // partner is code - nE; 1 to nE is a neighbour sharing the edge; 0 or below means
                // no neighbour, so no other element may hold the reversed edge.
                const int code = s[2 + k];
                const int a = el.nodes[k], b = el.nodes[(k + 1) % c];
                // A neighbour holds the same edge reversed, (b, a).
                const auto partner = edges.find(std::make_pair(b, a));
                if (code > 2 * nE) {
                    report(name + " side " + std::to_string(k + 1) + " names element " + std::to_string(code));
                } else if (code > nE) {
                    // A paired beam face: the partner's face names this
                    // element back and lies on the same line.
                    const std::string problem = beamFaceProblem(mesh, c, e, k, code - nE);
                    if (!problem.empty()) report(name + " side " + std::to_string(k + 1) + ": " + problem);
                } else if (code > 0) {
                    if (partner == edges.end() || partner->second.first != code) {
                        report(name + " side " + std::to_string(k + 1) + " names element " + std::to_string(code) +
                               " which does not share the edge");
                        continue;
                    }
                    // The neighbour's side index comes from the edge map, and its code there must
                    // name this element. Example: element 4 side 2 names 7, element 7 holds the
                    // reversed edge as its side 1, so sides[6][3] must be 4.
                    const int back = mesh.sides[code - 1][2 + partner->second.second];
                    if (back != e + 1)
                        report(name + " side " + std::to_string(k + 1) + " not named back by element " +
                               std::to_string(code));
                } else if (partner != edges.end()) {
                    report(name + " side " + std::to_string(k + 1) + " shares its edge but is coded " +
                           std::to_string(code));
                }
            }
            // Triangles use only words 2 to 4, so their fourth code word may only be 0 or -1.
            if (c == 3 && s[5] != 0 && s[5] != -1) report(name + " fourth side word " + std::to_string(s[5]));
        }
    }
    for (int k = 1; k <= n; ++k)
        if (!used[k]) report("node " + std::to_string(k) + " is used by no element");
    if (!options.allowDoubledNodes) {
        // The two faces of an open interface (written -6) keep their own
        // nodes at the same places.
        std::vector<char> onInterface(static_cast<std::size_t>(n) + 1, 0);
        for (std::size_t e = 0; refsOk && e < mesh.sides.size() && e < mesh.elements.size(); ++e)
            for (int k = 0; k < c; ++k)
                if (mesh.sides[e][2 + k] == -6 || mesh.sides[e][2 + k] > static_cast<int>(mesh.elements.size())) {
                    onInterface[mesh.elements[e].nodes[k]] = 1;
                    onInterface[mesh.elements[e].nodes[(k + 1) % c]] = 1;
                    if (mesh.elements[e].nodes.size() > static_cast<std::size_t>(c + k))
                        onInterface[mesh.elements[e].nodes[c + k]] = 1;
                }
        std::vector<int> order(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) order[k] = k;
        // Sorts node indices by (x, y); each node is then compared only with the following ones
        // whose x lies within 1e-8, so the inner loop stops at the first larger gap in x. order
        // holds 0-based indices, hence the + 1 into onInterface and in the messages.
        std::sort(order.begin(), order.end(), [&](int a, int b) { return mesh.xy[a] < mesh.xy[b]; });
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n && mesh.xy[order[j]].first - mesh.xy[order[i]].first < 1e-8; ++j) {
                const double d = std::hypot(mesh.xy[order[j]].first - mesh.xy[order[i]].first,
                                            mesh.xy[order[j]].second - mesh.xy[order[i]].second);
                if (d < 1e-8 && !(onInterface[order[i] + 1] && onInterface[order[j] + 1]))
                    report("nodes " + std::to_string(order[i] + 1) + " and " + std::to_string(order[j] + 1) +
                           " coincide");
            }
        }
    }
    if (options.expectedArea >= 0.0) {
        // A negative expectedArea disables the check. The tolerance is relative for expected areas
        // above 1 and absolute below; for example, expected 50 with areaTolerance 1e-6 allows
        // 5e-5.
        const double tol = options.areaTolerance * std::max(1.0, options.expectedArea);
        if (std::fabs(area - options.expectedArea) > tol) {
            std::ostringstream os;
            os << std::setprecision(12) << "element areas sum to " << area << ", expected " << options.expectedArea;
            report(os.str());
        }
    }
    return problems;
}

// Looks for corner nodes hanging on another element's side and for elements that overlap. It stops
// taking new elements once five messages exist, though one element can still add several.
std::vector<std::string> conformityProblems(const FemMesh& mesh) {
    std::vector<std::string> problems;
    if (!mesh.ok) return {"unreadable mesh file: " + mesh.problem};
    const int c = (mesh.npe == 3 || mesh.npe == 6) ? 3 : 4;
    using P = std::pair<double, double>;
    auto xy = [&](int node) { return mesh.xy[node - 1]; };
    auto cross = [](P o, P a, P b) {
        return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
    };
    auto dist = [](P a, P b) { return std::hypot(a.first - b.first, a.second - b.second); };
    double extent = 0.0;
    for (const P& p : mesh.xy) extent = std::max({extent, std::fabs(p.first), std::fabs(p.second)});
    // Example: coordinates up to 200 in magnitude give a tolerance of 2e-5; below 1 the tolerance
    // stays at 1e-7.
    const double tol = 1e-7 * std::max(extent, 1.0);  // the text form keeps nine digits
    std::set<int> cornerNodes;
    // Only corner nodes are tested, so a mid-side node on another element's side is never
    // reported.
    for (const FemElement& el : mesh.elements) cornerNodes.insert(el.nodes.begin(), el.nodes.begin() + c);
    const int nE = static_cast<int>(mesh.elements.size());
    // True only when p is more than tol on the left of every edge, which means strictly inside a
    // counter-clockwise convex element. A point on an edge counts as outside.
    auto inside = [&](const FemElement& el, P p) {
        for (int k = 0; k < c; ++k)
            if (cross(xy(el.nodes[k]), xy(el.nodes[(k + 1) % c]), p) /
                    dist(xy(el.nodes[k]), xy(el.nodes[(k + 1) % c])) <=
                tol)
                return false;
        return true;
    };
    for (int e = 0; e < nE && problems.size() < 5; ++e) {
        const FemElement& el = mesh.elements[e];
        for (int k = 0; k < c; ++k) {
            // Sides coded -3 are skipped, but only when the side records line up one-to-one with
            // the elements.
            if (mesh.sides.size() == mesh.elements.size() && mesh.sides[e][2 + k] == -3) continue;
            const P a = xy(el.nodes[k]), b = xy(el.nodes[(k + 1) % c]);
            for (int n : cornerNodes) {
                if (std::find(el.nodes.begin(), el.nodes.end(), n) != el.nodes.end()) continue;
                const P p = xy(n);
                if (dist(p, a) <= tol || dist(p, b) <= tol) continue;
                // t is p's projection parameter on a to b. The node hangs when t lies strictly
                // between 0 and 1 and p is within tol of the line. Example: a = (0,0), b = (2,0),
                // p = (1,0) gives t = 0.5 and distance 0.
                const double t =
                    ((p.first - a.first) * (b.first - a.first) + (p.second - a.second) * (b.second - a.second)) /
                    std::pow(dist(a, b), 2);
                if (t > 0.0 && t < 1.0 && std::fabs(cross(a, b, p)) / dist(a, b) <= tol)
                    problems.push_back("node " + std::to_string(n) + " hangs on side " + std::to_string(k + 1) +
                                       " of element " + std::to_string(e + 1));
            }
        }
        P centre{0.0, 0.0};
        for (int k = 0; k < c; ++k)
            centre = {centre.first + xy(el.nodes[k]).first / c, centre.second + xy(el.nodes[k]).second / c};
        for (int f = 0; f < nE; ++f) {
            if (f == e) continue;
            const FemElement& other = mesh.elements[f];
            // Counts as overlap when this element's centre lies inside the other, when a corner
            // the two do not share lies inside it, or when two edges properly cross with each
            // edge's ends more than tol on opposite sides of the other's line. Shared or touching
            // edges do not count.
            bool over = inside(other, centre);
            for (int k = 0; k < c && !over; ++k)
                over =
                    std::find(other.nodes.begin(), other.nodes.begin() + c, el.nodes[k]) == other.nodes.begin() + c &&
                    inside(other, xy(el.nodes[k]));
            for (int k = 0; k < c && !over; ++k)
                for (int m = 0; m < c && !over; ++m) {
                    const P a = xy(el.nodes[k]), b = xy(el.nodes[(k + 1) % c]);
                    const P q = xy(other.nodes[m]), r = xy(other.nodes[(m + 1) % c]);
                    const double ca = cross(q, r, a) / dist(q, r), cb = cross(q, r, b) / dist(q, r);
                    const double cq = cross(a, b, q) / dist(a, b), cr = cross(a, b, r) / dist(a, b);
                    over = ((ca > tol && cb < -tol) || (ca < -tol && cb > tol)) &&
                           ((cq > tol && cr < -tol) || (cq < -tol && cr > tol));
                }
            // Only the first overlapping partner is reported per element; the same pair is
            // normally found again from the other element.
            if (over) {
                problems.push_back("elements " + std::to_string(e + 1) + " and " + std::to_string(f + 1) + " overlap");
                break;
            }
        }
    }
    // The end nodes of every structure line (its middle node is its own).
    std::set<int> ends;
    // Words 4 and 6 of a line record are taken as its end node ids.
    for (const FemLine& line : mesh.lines) ends.insert({line.w[4], line.w[6]});
    for (std::size_t s = 0; s < mesh.structXY.size(); ++s) {
        // When there are lines, only structure nodes that end a line are checked; with no lines,
        // every structure node is checked against every mesh node within tol.
        if (!mesh.lines.empty() && !ends.count(mesh.structIds[s])) continue;
        const bool on =
            std::any_of(mesh.xy.begin(), mesh.xy.end(), [&](const P& p) { return dist(p, mesh.structXY[s]) <= tol; });
        if (!on) problems.push_back("structure node " + std::to_string(s + 1) + " lies on no mesh node");
    }
    return problems;
}

namespace {

using XYPair = std::pair<double, double>;

double crossOf(XYPair o, XYPair a, XYPair b) {
    return (a.first - o.first) * (b.second - o.second) - (a.second - o.second) * (b.first - o.first);
}

double distanceOf(XYPair a, XYPair b) { return std::hypot(a.first - b.first, a.second - b.second); }

// Whether p lies on the segment a-b within `tol`.
bool onSegment(XYPair p, XYPair a, XYPair b, double tol) {
    const double L = distanceOf(a, b);
    if (!(L > 0.0)) return distanceOf(p, a) <= tol;
    const double t =
        ((p.first - a.first) * (b.first - a.first) + (p.second - a.second) * (b.second - a.second)) / (L * L);
    return t >= -tol / L && t <= 1.0 + tol / L && std::fabs(crossOf(a, b, p)) / L <= tol;
}

// Even-odd rule: whether p lies inside the closed polygon.
bool insidePolygon(const std::vector<XYPair>& poly, XYPair p) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const XYPair a = poly[i], b = poly[j];
        if ((a.second > p.second) != (b.second > p.second) &&
            p.first < (b.first - a.first) * (p.second - a.second) / (b.second - a.second) + a.first)
            in = !in;
    }
    return in;
}

// Uses the shoelace sum with j trailing i, so a counter-clockwise polygon gives a positive area.
double polygonArea(const std::vector<XYPair>& poly) {
    double twice = 0.0;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        twice += poly[j].first * poly[i].second - poly[i].first * poly[j].second;
    return 0.5 * twice;
}

// One input side piece: its ends and code.
struct InputPiece {
    XYPair a, b;
    int code = 0;
};

// The input's regions as polygons (the start of every segment in order),
// the wedges of slits as triangles (closed slits close, open ones become
// zero-thickness interfaces: both faces on the first), and every side
// piece; false when a segment runs on an arc.
bool inputShapes(const GeometrySpec& g, std::vector<std::vector<XYPair>>& polygons,
                 std::vector<std::vector<XYPair>>& wedges, std::vector<InputPiece>& pieces) {
    auto point = [&](int entity, int number, XYPair& p) {
        if (entity != 1 || number < 1 || number > static_cast<int>(g.points.size())) return false;
        p = g.points[number - 1];
        return true;
    };
    for (const RegionSpec& region : g.regions) {
        std::vector<XYPair> poly;
        std::vector<InputPiece> own;
        for (const SideSpec& side : region.sides)
            for (const SegSpec& seg : side.segs) {
                InputPiece piece;
                piece.code = side.code;
                if (!point(seg.e1, seg.p1, piece.a) || !point(seg.e2, seg.p2, piece.b)) return false;
                poly.push_back(piece.a);
                own.push_back(piece);
            }
        // The scan wraps, so the last piece of a region pairs with its first.
        for (std::size_t k = 0; k < own.size(); ++k) {
            const InputPiece& next = own[(k + 1) % own.size()];
            if ((own[k].code == -8 && next.code == -9) || (own[k].code == -6 && next.code == -7))
                wedges.push_back({own[k].a, own[k].b, next.b});
        }
        polygons.push_back(poly);
        pieces.insert(pieces.end(), own.begin(), own.end());
    }
    return true;
}

// The lines of each structure element cover it from end to end: kind 1 in
// the first list over structure nodes, kind 2 in the third over mesh nodes,
// each of these an element side.
void structureLineProblems(const GeometrySpec& g, const FemMesh& mesh, double tol,
                           const std::set<std::pair<int, int>>& elementSides, std::vector<std::string>& problems) {
    std::map<int, XYPair> structAt;
    for (std::size_t k = 0; k < mesh.structIds.size(); ++k) structAt[mesh.structIds[k]] = mesh.structXY[k];
    auto meshAt = [&](int id, XYPair& p) {
        if (id < 1 || id > static_cast<int>(mesh.xy.size())) return false;
        p = mesh.xy[id - 1];
        return true;
    };
    int number = 0;
    for (const StructSpec& se : g.structs) {
        ++number;
        if (se.seg.e1 != 1 || se.seg.e2 != 1) continue;
        const XYPair a = g.points[se.seg.p1 - 1], b = g.points[se.seg.p2 - 1];
        double covered = 0.0;
        const std::vector<FemLine>& list = se.kind == 2 ? mesh.third : mesh.lines;
        for (const FemLine& line : list) {
            XYPair p, q;
            if (se.kind == 2) {
                if (!meshAt(line.w[4], p) || !meshAt(line.w[6], q)) continue;
            } else {
                if (!structAt.count(line.w[4]) || !structAt.count(line.w[6])) continue;
                p = structAt[line.w[4]];
                q = structAt[line.w[6]];
            }
            if (!onSegment(p, a, b, tol) || !onSegment(q, a, b, tol)) continue;
            covered += distanceOf(p, q);
            if (se.kind == 2 && !elementSides.count(std::minmax(line.w[4], line.w[6])))
                problems.push_back("structure element " + std::to_string(number) + ": line " +
                                   std::to_string(line.w[0]) + " is no element side");
        }
        if (std::fabs(covered - distanceOf(a, b)) > 1e-6 * distanceOf(a, b)) {
            std::ostringstream text;
            text << "structure element " << number << " (kind " << se.kind << "): its lines cover " << covered << " of "
                 << distanceOf(a, b);
            problems.push_back(text.str());
        }
    }
}

}  // namespace

// Compares the mesh with the input: the total area, free sides that lie inside the regions, and
// structure line coverage. Returns no messages at all when any region segment runs on an arc,
// since inputShapes then gives up.
std::vector<std::string> inputConformityProblems(const GeometrySpec& g, const FemMesh& mesh) {
    std::vector<std::string> problems;
    if (!mesh.ok) return {"unreadable mesh file: " + mesh.problem};
    std::vector<std::vector<XYPair>> polygons, wedges;
    std::vector<InputPiece> pieces;
    if (!inputShapes(g, polygons, wedges, pieces)) return {};
    const int c = (mesh.npe == 3 || mesh.npe == 6) ? 3 : 4;
    double extent = 0.0, reach = 0.0;
    for (const XYPair& p : g.points) extent = std::max({extent, std::fabs(p.first), std::fabs(p.second)});
    double xMin = 1e300, xMax = -1e300, yMin = 1e300, yMax = -1e300;
    for (const XYPair& p : g.points) {
        xMin = std::min(xMin, p.first);
        xMax = std::max(xMax, p.first);
        yMin = std::min(yMin, p.second);
        yMax = std::max(yMax, p.second);
    }
    reach = std::max(xMax - xMin, yMax - yMin);
    // The text form keeps nine digits; the binary form the nodes as computed.
    const double tol = (g.outputFormat == 0 ? 1e-9 : 1e-7) * std::max(extent, reach);
    // Area: the union of the regions, the closed slits closed.
    double expected = 0.0, area = 0.0;
    // The expected area is the absolute area of each region polygon plus each slit wedge. The
    // relative 1e-6 test means an expected area of zero fails for any nonzero mesh area.
    for (const auto& poly : polygons) expected += std::fabs(polygonArea(poly));
    for (const auto& wedge : wedges) expected += std::fabs(polygonArea(wedge));
    for (const FemElement& el : mesh.elements) area += cornerArea(mesh, el);
    if (std::fabs(area - expected) > 1e-6 * expected) {
        std::ostringstream text;
        text << std::setprecision(10) << "element areas sum to " << area << ", the input regions to " << expected;
        problems.push_back(text.str());
    }
    // Free sides: used by one element only.
    std::map<std::pair<int, int>, int> uses;
    std::set<std::pair<int, int>> elementSides;
    for (const FemElement& el : mesh.elements)
        for (int k = 0; k < c; ++k) {
            const auto key = std::minmax(el.nodes[k], el.nodes[(k + 1) % c]);
            ++uses[key];
            elementSides.insert(key);
        }
    auto insideUnion = [&](XYPair p) {
        for (const auto& poly : polygons)
            if (insidePolygon(poly, p)) return true;
        for (const auto& wedge : wedges)
            if (insidePolygon(wedge, p)) return true;
        return false;
    };
    // Sides where a mesh may stay open: open slits, -6 seams, structure lines.
    std::vector<std::pair<XYPair, XYPair>> openLines;
    for (const InputPiece& piece : pieces)
        if (piece.code == -6 || piece.code == -7) openLines.emplace_back(piece.a, piece.b);
    for (const StructSpec& se : g.structs)
        if (se.seg.e1 == 1 && se.seg.e2 == 1) openLines.emplace_back(g.points[se.seg.p1 - 1], g.points[se.seg.p2 - 1]);
    std::vector<std::pair<XYPair, XYPair>> freeSides;
    for (const auto& [key, count] : uses)
        if (count == 1) freeSides.emplace_back(mesh.xy[key.first - 1], mesh.xy[key.second - 1]);
    std::multiset<std::pair<XYPair, XYPair>> freeSet;
    for (const auto& [p, q] : freeSides) freeSet.insert(std::minmax(p, q));
    for (const auto& [p, q] : freeSides) {
        const double L = distanceOf(p, q);
        const XYPair m{0.5 * (p.first + q.first), 0.5 * (p.second + q.second)};
        // Probes a point a distance d to each side of the midpoint along the normal. Exactly one
        // probe inside the union means the side lies on the outer boundary and is accepted.
        // Example: L = 1 and tol 1e-8 give d = 1e-7.
        const double d = std::min(1e-4 * L, 10.0 * tol);
        const XYPair n{-(q.second - p.second) / L * d, (q.first - p.first) / L * d};
        if (insideUnion({m.first + n.first, m.second + n.second}) !=
            insideUnion({m.first - n.first, m.second - n.second}))
            continue;
        const bool alongOpenLine = std::any_of(openLines.begin(), openLines.end(), [&](const auto& line) {
            return onSegment(p, line.first, line.second, tol) && onSegment(q, line.first, line.second, tol);
        });
        // Its twin: another free side at the same place (the other face).
        int twins = 0;
        for (const auto& [u, v] : freeSides)
            if ((distanceOf(u, p) <= tol && distanceOf(v, q) <= tol) ||
                (distanceOf(u, q) <= tol && distanceOf(v, p) <= tol))
                ++twins;
        // Accepted only when both ends lie on one open line and at least one other free side sits
        // at the same place; the side itself is one of the counted twins, hence >= 2.
        if (alongOpenLine && twins >= 2) continue;
        std::ostringstream text;
        text << "free side from (" << p.first << ", " << p.second << ") to (" << q.first << ", " << q.second
             << ") lies inside the regions";
        // Only free-side messages are capped at 20; area and structure messages are added outside
        // the cap.
        if (problems.size() < 20) problems.push_back(text.str());
    }
    structureLineProblems(g, mesh, tol, elementSides, problems);
    return problems;
}

// Doubled nodes are allowed when the input has structure elements or any side coded -6 or -7. The
// messages of the three checks are joined in order: validation, conformity, then input conformity.
std::vector<std::string> inputCheckProblems(const GeometrySpec& g, const FemMesh& mesh) {
    ValidationOptions options;
    options.allowDoubledNodes =
        !g.structs.empty() || std::any_of(g.regions.begin(), g.regions.end(), [](const RegionSpec& r) {
            return std::any_of(r.sides.begin(), r.sides.end(),
                               [](const SideSpec& s) { return s.code == -6 || s.code == -7; });
        });
    std::vector<std::string> problems = validateMesh(mesh, options);
    for (const std::string& p : conformityProblems(mesh)) problems.push_back(p);
    for (const std::string& p : inputConformityProblems(g, mesh)) problems.push_back(p);
    return problems;
}

namespace {

// The scratch folders of this test program, removed when it ends.
struct ScratchFolders {
    std::vector<fs::path> made;
    ~ScratchFolders() {
        std::error_code ec;
        for (const fs::path& dir : made) fs::remove_all(dir, ec);
    }
};

ScratchFolders& scratchFolders() {
    static ScratchFolders folders;
    return folders;
}

}  // namespace

fs::path freshDir(const std::string& name) {
    // The process id in the name keeps concurrent test processes apart. These filesystem calls
    // take no error code, so failures throw.
    const fs::path dir = fs::temp_directory_path() / ("brennix-mesher-" + std::to_string(::getpid()) + "-" + name);
    // Clears a leftover folder of the same name before it is recreated empty.
    fs::remove_all(dir);
    fs::create_directories(dir);
    scratchFolders().made.push_back(dir);
    return dir;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

// previous_ is captured before switching; if the switch throws, the working directory has not
// changed. The destructor restores it and ignores errors.
CurrentDir::CurrentDir(const fs::path& dir) : previous_(fs::current_path()) { fs::current_path(dir); }

CurrentDir::~CurrentDir() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
}

void writeFile(const fs::path& path, const std::string& text) {
    // Binary mode with truncation writes the text byte for byte, with no newline translation, and
    // replaces any earlier content.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Copies the whole file through its stream buffer; a file that cannot be opened yields an empty
// string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

// std::getline drops each newline; a final line without one is still returned.
std::vector<std::string> readLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Writes the text to dir / name and runs the mesher in-process on that path, returning its result.
int runOn(const fs::path& dir, const std::string& text, const std::string& name) {
    const fs::path input = dir / name;
    writeFile(input, text);
    return tessaro::runTessaro(input.string());
}

// Runs the separate mesher program through the shell in a scratch folder named "free-" + name,
// with its input in temp.i and its console output discarded. status is the exit code, or -1 when
// the program did not exit normally. The log, mesh and snapshot files are read before the
// ScratchDir is destroyed on return.
ToolRun runTool(const std::string& name, const std::string& text) {
    ScratchDir dir("free-" + name);
    writeFile(dir.path() / "temp.i", text);
    const std::string tool = std::string(BRENNIX_BIN_DIR) + "/tessaro-run";
    const std::string command = "cd '" + dir.path().string() + "' && '" + tool + "' temp.i >/dev/null 2>&1";
    ToolRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.log = readFile(dir.path() / "temp.msh");
    run.meshWritten = fs::exists(dir.path() / "temp.fem");
    run.snapshotWritten = fs::exists(dir.path() / "mesh_11.sol");
    if (run.meshWritten) {
        run.meshBytes = readFile(dir.path() / "temp.fem");
        // The text form is tried first; if it fails to parse, the binary reading replaces it,
        // along with its problem message.
        run.mesh = readFemText(dir.path() / "temp.fem");
        if (!run.mesh.ok) run.mesh = readFemBinary(dir.path() / "temp.fem");
    }
    return run;
}

// Appends the corners as new points and makes one side per corner-to-next edge, wrapping from the
// last corner back to the first. All sides share code and scheme -21. With a positive spacing,
// each edge gets max(1, round(length / spacing)) pieces instead of divisions; for example, length
// 2.5 with spacing 1 gives 3 pieces, so lim2 = 4.
RegionSpec polygonRegion(GeometrySpec& g, const std::vector<std::pair<double, double>>& corners, int divisions,
                         int code, int obj, double spacing) {
    const int base = static_cast<int>(g.points.size());
    for (const auto& p : corners) g.points.push_back(p);
    RegionSpec r;
    r.scheme = -21;
    r.obj = obj;
    const int n = static_cast<int>(corners.size());
    for (int k = 0; k < n; ++k) {
        SegSpec s;
        s.lim1 = 1;
        s.lim2 = divisions + 1;
        if (spacing > 0.0) {
            const auto [x0, y0] = corners[k];
            const auto [x1, y1] = corners[(k + 1) % n];
            s.lim2 = 1 + std::max(1, static_cast<int>(std::lround(std::hypot(x1 - x0, y1 - y0) / spacing)));
        }
        s.p1 = base + k + 1;
        s.p2 = base + (k + 1) % n + 1;
        r.sides.push_back(SideSpec{k + 1, code, {s}});
    }
    return r;
}

// Splits the log at newlines, keeping a final line without one, and drops empty lines and lines
// starting with " used heap = ".
std::vector<std::string> unexpectedLogLines(const std::string& log) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < log.size()) {
        const std::size_t end = log.find('\n', start);
        const std::string line = log.substr(start, end - start);
        if (!line.empty() && line.rfind(" used heap = ", 0) != 0) lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Counts matches across all four code words of every side record, including the fourth word of
// triangles.
int sidesCoded(const FemMesh& mesh, int code) {
    int count = 0;
    for (const auto& s : mesh.sides)
        for (int k = 2; k < 6; ++k)
            if (s[k] == code) ++count;
    return count;
}

// ---- remedies ---------------------------------------------------------------

std::string lastError(const std::string& log) {
    std::istringstream in(log);
    std::string line, last;
    while (std::getline(in, line))
        if (line.rfind("Error:", 0) == 0) last = line;
    return last;
}

// The geometry definition with region `region` side `side` (both from 1)
// divided into `count` segments: the segment line of a free region's side
// holds its number, then LIM1 and LIM2.
bool setCount(std::vector<std::string>& lines, int region, int side, int count) {
    int r = 0, s = 0;
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
        // A new region restarts the side count.
        if (lines[k].rfind("*   REGION #", 0) == 0) ++r, s = 0;
        if (lines[k].rfind("*      SIDE #", 0) == 0) ++s;
        if (r != region || s != side || lines[k].rfind("*       SEG.", 0) != 0) continue;
        std::istringstream in(lines[k + 1]);
        int number = 0, lim1 = 0, lim2 = 0;
        in >> number >> lim1 >> lim2;
        std::string rest;
        std::getline(in, rest);
        lines[k + 1] = std::to_string(number) + " " + std::to_string(lim1) + " " + std::to_string(lim1 + count) + rest;
        return true;
    }
    return false;
}

// Applies the segment counts that a refusal line asks for to the input text. The region comes from
// "Error: region N", and the request is the text from "give " after the first "; ". Three patterns
// are handled in turn: "side A and side B, ... give both N segments" for the current region,
// "region R side S and region R2 side S2 N segments" pairs, and single "[region R ]side S N
// segments" clauses. Returns the text with every line newline-terminated, or an empty string when
// nothing changed.
std::string followed(const std::string& text, const std::string& refusal) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::smatch m;
    int current = 0;
    // Without a leading region, current stays 0, and setCount finds no region 0 unless a later
    // clause names one.
    if (std::regex_search(refusal, m, std::regex("^Error: region (\\d+)"))) current = std::stoi(m[1]);
    const std::size_t give = refusal.find("give ", refusal.find("; "));
    if (refusal.find("; ") == std::string::npos || give == std::string::npos) return {};
    std::string tail = refusal.substr(give);
    bool changed = false;
    if (std::regex_search(refusal, m, std::regex("side (\\d+) and side (\\d+), .*give both (\\d+) segments"))) {
        changed = setCount(lines, current, std::stoi(m[1]), std::stoi(m[3])) &&
                  setCount(lines, current, std::stoi(m[2]), std::stoi(m[3]));
        // Cuts the tail to just past "give both" so the pair and clause patterns do not read that
        // part again.
        tail = tail.substr(tail.find("give both") + 9);
    }
    const std::regex pair("region (\\d+) side (\\d+) and region (\\d+) side (\\d+) (\\d+) segments");
    for (auto it = std::sregex_iterator(tail.begin(), tail.end(), pair); it != std::sregex_iterator(); ++it) {
        changed = setCount(lines, std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[5])) &&
                  setCount(lines, std::stoi((*it)[3]), std::stoi((*it)[4]), std::stoi((*it)[5]));
    }
    // Removes the pair matches so the clause pattern cannot match their second "region R side S N
    // segments" a second time.
    tail = std::regex_replace(tail, pair, "");
    const std::regex clause("(?:region (\\d+) )?side (\\d+) (\\d+) segments");
    for (auto it = std::sregex_iterator(tail.begin(), tail.end(), clause); it != std::sregex_iterator(); ++it) {
        // A region named in one clause carries over to the clauses after it. Example: "; give side
        // 3 5 segments" after "Error: region 2" sets region 2 side 3 to 5 segments.
        if ((*it)[1].matched) current = std::stoi((*it)[1]);
        changed = setCount(lines, current, std::stoi((*it)[2]), std::stoi((*it)[3])) || changed;
    }
    // An empty result signals that no segment line was rewritten.
    if (!changed) return {};
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

}  // namespace meshtest
