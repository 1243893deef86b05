/*
 * Turns a structured grid whose edge positions come from a region's sides into a mesh. The edges
 * are checked, the interior is filled, and the region's node list is rewritten with node names
 * i*jmax+j+1. Quadrilateral or triangle elements are then emitted from those names, so
 * fillMappedGrid must run before either emitter. Per-element neighbour records hold the element
 * name in n[0], then per side a neighbour name or negative side code (n[1..4]), an entity
 * (n[5..8]) and its lib code (n[9..12]). BoundaryPointIndex, a cell hash over generated boundary
 * points, lets triangle boundary sides find the entity under both of their ends.
 */
#include "Tessaro_DLL/mapped/MappedMesh.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "Tessaro_DLL/model/Merge.h"

namespace tessaro {

namespace {

// Row-major, 1-based node name: i=2, j=3, jmax=5 gives 2*5+3+1 = 14, so the node sits at index 13
// of region.nodes.
int nodeName(int i, int j, int jmax) { return i * jmax + j + 1; }

int regionSideCode(const RegionRecord& region, int index)
{
    // A side index beyond the stored codes reads as having no neighbour rather than as out of
    // range.
    return index < static_cast<int>(region.sideCodes.size()) ? region.sideCodes[index] : side_code::kNoNeighbour;
}

int entityLibCode(const ModelLists& lists, int index)
{
    // A linear scan in which the last record with a matching index wins; -1 when no record
    // matches.
    int code = -1;
    for (const GeometryEntityRecord& e : lists.entities)
        if (e.index == index) code = e.libCode;
    return code;
}

// Entity under the grid interval [pos, pos + 1] of a region side: the side
// whose number names the grid edge, the segment whose limits cover the
// interval; otherwise the first segment of the side at `index`.
int entityUnderInterval(const RegionRecord& region, int index, int sideNumber, int pos)
{
    for (const RegionSide& side : region.sides) {
        if (side.sideNumber != sideNumber) continue;
        for (const SideSegment& seg : side.segments)
            if (seg.lim1 - 1 <= pos && pos + 1 <= seg.lim2 - 1) return seg.startEntity;
    }
    if (index < static_cast<int>(region.sides.size()) && !region.sides[index].segments.empty())
        return region.sides[index].segments.front().startEntity;
    // 0 when neither a covering segment nor any segment of the side at `index` exists.
    return 0;
}

double triangleQuality(const MeshNode& p, const MeshNode& r, const MeshNode& s)
{
    // Twice the signed area: positive for counter-clockwise p, r, s and negative for clockwise.
    const double cross = (r.x - p.x) * (s.y - p.y) - (r.y - p.y) * (s.x - p.x);
    const double den = (p.x - r.x) * (p.x - r.x) + (p.y - r.y) * (p.y - r.y) + (r.x - s.x) * (r.x - s.x) +
                       (r.y - s.y) * (r.y - s.y) + (s.x - p.x) * (s.x - p.x) + (s.y - p.y) * (s.y - p.y);
    if (!(den > 0.0)) return -1.0;
    // Scaled so an equilateral triangle scores 1. For the right triangle (0,0), (1,0), (0,1) the
    // cross product is 1 and den = 1+2+1 = 4, giving 2*sqrt(3)/4, about 0.866. A degenerate
    // triangle (den 0) scores -1.
    return 2.0 * std::sqrt(3.0) * cross / den;
}

// Boundary sides of the region's elements, copied to the coded sides.
void rebuildBoundaryList(RegionRecord& region, int corners)
{
    collectBoundarySides(region, corners);
    region.codedSides = region.boundarySides;
}

}  // namespace

double quadJacobianSum(const double x[4], const double y[4])
{
    // The 2 x 2 Gauss points are at plus or minus 1/sqrt(3) with unit weights. The determinant of
    // a bilinear map is linear in xi and eta, so the sum equals the area: the unit square gives 4
    // * 0.25 = 1.
    const double g = 1.0 / std::sqrt(3.0);
    double sum = 0.0;
    for (double xi : {-g, g}) {
        for (double eta : {-g, g}) {
            // Shape-function derivatives for corners ordered (-1,-1), (1,-1), (1,1), (-1,1) in
            // (xi, eta).
            const double dxi[4] = {-0.25 * (1 - eta), 0.25 * (1 - eta), 0.25 * (1 + eta), -0.25 * (1 + eta)};
            const double deta[4] = {-0.25 * (1 - xi), -0.25 * (1 + xi), 0.25 * (1 + xi), 0.25 * (1 - xi)};
            double xx = 0, xe = 0, yx = 0, ye = 0;
            for (int a = 0; a < 4; ++a) {
                xx += dxi[a] * x[a];
                yx += dxi[a] * y[a];
                xe += deta[a] * x[a];
                ye += deta[a] * y[a];
            }
            sum += xx * ye - yx * xe;
        }
    }
    return sum;
}

bool checkMappedGridEdges(const MappedGrid& grid, std::string& error)
{
    // j is the outer loop, so the first missing position is found row by row; it is reported
    // 1-based.
    for (int j = 0; j < grid.jmax; ++j) {
        for (int i = 0; i < grid.imax; ++i) {
            const bool edge = i == 0 || j == 0 || i == grid.imax - 1 || j == grid.jmax - 1;
            if (edge && !grid.filled[grid.at(i, j)]) {
                error = "grid edge position (" + std::to_string(i + 1) + ", " + std::to_string(j + 1) +
                        ") is not defined by the region sides";
                return false;
            }
        }
    }
    return true;
}

bool mappedEdgeParameters(int imax, int jmax, std::vector<double>& r0, std::vector<double>& r1, std::vector<double>& c0,
                          std::vector<double>& c1, const MappedGrid& grid)
{
    // Cumulative chord lengths divided by the total. Points at x = 0, 1, 3 give 0, 1, 3, which
    // become 0, 1/3, 1. A zero total fails before dividing. The first entry is always 0 and the
    // last is 1.
    auto chord = [&](std::vector<double>& out, int count, auto pos) {
        out.assign(static_cast<std::size_t>(count), 0.0);
        for (int k = 1; k < count; ++k) {
            const std::size_t a = pos(k - 1), b = pos(k);
            out[k] = out[k - 1] + std::hypot(grid.x[b] - grid.x[a], grid.y[b] - grid.y[a]);
        }
        const double total = out[count - 1];
        if (!(total > 0.0)) return false;
        for (double& v : out) v /= total;
        return true;
    };
    bool ok = chord(r0, imax, [&](int k) { return grid.at(k, 0); });
    // `ok` is the right operand of each &&, so all four edges are computed even after one fails.
    ok = chord(r1, imax, [&](int k) { return grid.at(k, jmax - 1); }) && ok;
    ok = chord(c0, jmax, [&](int k) { return grid.at(0, k); }) && ok;
    ok = chord(c1, jmax, [&](int k) { return grid.at(imax - 1, k); }) && ok;
    return ok;
}

bool fillMappedGrid(RegionRecord& region, MappedGrid& grid, std::string& error)
{
    const int imax = grid.imax, jmax = grid.jmax;
    std::vector<double> r0, r1, c0, c1;
    if (!mappedEdgeParameters(imax, jmax, r0, r1, c0, c1, grid)) {
        error = "zero-length edge";
        return false;
    }
    // Dividing by imax-1 and jmax-1 below needs both to exceed 1.
    const std::size_t total = static_cast<std::size_t>(imax) * jmax;
    std::vector<double> ax(total), ay(total), cx(total), cy(total);
    for (int i = 0; i < imax; ++i) {
        const double w = static_cast<double>(std::max(i - 1, 0)) / (imax - 1);
        for (int j = 0; j < jmax; ++j) {
            // c0 and c1 both run from 0 at j=0 to 1 at j=jmax-1, so e is 0 on the bottom row and 1
            // on the top row, and ax and ay reproduce those rows exactly.
            const double e = c0[j] + (c1[j] - c0[j]) * w;
            const std::size_t p = grid.at(i, j), b = grid.at(i, 0), t = grid.at(i, jmax - 1);
            ax[p] = grid.x[b] * (1 - e) + grid.x[t] * e;
            ay[p] = grid.y[b] * (1 - e) + grid.y[t] * e;
        }
    }
    // This pass needs the finished ax and ay. It interpolates the residual between the left and
    // right columns and what the first pass put there. Because grid.x is not overwritten until
    // both passes end, both passes read the original edge positions.
    for (int j = 0; j < jmax; ++j) {
        const double w = static_cast<double>(std::max(j - 1, 0)) / (jmax - 1);
        for (int i = 0; i < imax; ++i) {
            // f is 0 at i=0 and 1 at i=imax-1, so the residual added on those columns is exactly
            // that node's own residual. Every edge node therefore keeps its position, and corner
            // residuals vanish.
            const double f = r0[i] + (r1[i] - r0[i]) * w;
            const std::size_t p = grid.at(i, j), l = grid.at(0, j), r = grid.at(imax - 1, j);
            cx[p] = (grid.x[l] - ax[l]) * (1 - f) + (grid.x[r] - ax[r]) * f;
            cy[p] = (grid.y[l] - ay[l]) * (1 - f) + (grid.y[r] - ay[r]) * f;
        }
    }
    for (std::size_t p = 0; p < total; ++p) {
        grid.x[p] = ax[p] + cx[p];
        grid.y[p] = ay[p] + cy[p];
    }
    // The previous node list is replaced whole; node name k is stored at index k-1 with z = 0.
    region.nodes.assign(total, MeshNode{});
    for (int i = 0; i < imax; ++i) {
        for (int j = 0; j < jmax; ++j) {
            const int name = nodeName(i, j, jmax);
            region.nodes[name - 1] = MeshNode{name, grid.x[grid.at(i, j)], grid.y[grid.at(i, j)], 0.0};
        }
    }
    return true;
}

void buildNodeAdjacency(RegionRecord& region, int corners)
{
    // Element and node names are taken to be index+1 here: node names index adjacency, and element
    // names index region.elements.
    region.adjacency.assign(region.nodes.size(), NodeAdjacency{});
    for (std::size_t k = 0; k < region.nodes.size(); ++k) region.adjacency[k].name = region.nodes[k].name;
    auto valid = [&](int node) { return node >= 1 && node <= static_cast<int>(region.adjacency.size()); };
    for (const MeshElement& el : region.elements) {
        for (int c = 1; c <= corners; ++c) {
            const int node = el.w[c];
            if (!valid(node)) continue;
            NodeAdjacency& adj = region.adjacency[node - 1];
            // Each corner node records the element name w[0], so a node shared by four quads lists
            // four elements.
            adj.elements[adj.elementCount++] = el.w[0];
        }
    }
    for (NodeAdjacency& adj : region.adjacency) {
        // The node's own name is compared by absolute value.
        const int self = std::abs(adj.name);
        for (int q = 0; q < adj.elementCount; ++q) {
            const int e = adj.elements[q];
            if (e < 1 || e > static_cast<int>(region.elements.size())) continue;
            for (int c = 1; c <= corners; ++c) {
                const int other = region.elements[e - 1].w[c];
                // Neighbours are every other corner of the node's elements, diagonal ones
                // included. An interior grid node among four quads gets 8 distinct neighbours;
                // among six triangles it gets 6.
                if (other == self || other == 0) continue;
                const auto end = adj.neighbours.begin() + adj.neighbourCount;
                if (std::find(adj.neighbours.begin(), end, other) != end) continue;
                adj.neighbours[adj.neighbourCount++] = other;
            }
        }
    }
}

void emitMappedQuads(RegionRecord& region, int imax, int jmax, int elemGroup, int objIndex, const ModelLists& lists)
{
    const int cells = (imax - 1) * (jmax - 1);
    region.elements.assign(static_cast<std::size_t>(cells), MeshElement{});
    region.neighbours.assign(static_cast<std::size_t>(cells), ElementNeighbours{});
    for (int i = 0; i < imax - 1; ++i) {
        for (int j = 0; j < jmax - 1; ++j) {
            // Element names run j fastest. With jmax=4, cell (1,0) is named 1*3+0+1 = 4.
            const int name = i * (jmax - 1) + j + 1;
            MeshElement& el = region.elements[name - 1];
            el.w[0] = name;
            // Corners run (i,j), (i+1,j), (i+1,j+1), (i,j+1). Side s lies between corners s+1 and
            // s+2, so side 0 faces j-1, side 1 faces i+1, side 2 faces j+1 and side 3 faces i-1.
            el.w[1] = nodeName(i, j, jmax);
            el.w[2] = nodeName(i + 1, j, jmax);
            el.w[3] = nodeName(i + 1, j + 1, jmax);
            el.w[4] = nodeName(i, j + 1, jmax);
            for (int k = 5; k <= 9; ++k) el.w[k] = -1;
            el.w[10] = elemGroup;
            el.w[11] = objIndex;

            ElementNeighbours& nb = region.neighbours[name - 1];
            nb.n[0] = name;
            // On a grid border these names point outside the grid or into another column. For
            // example, cell 4 above would get n[1]=3; such values are overwritten by the border
            // loop below.
            nb.n[1] = name - 1;
            nb.n[2] = name + (jmax - 1);
            nb.n[3] = name + 1;
            nb.n[4] = name - (jmax - 1);
            // Element side s (0-based) on the grid border: region side index,
            // side number of that grid edge, position along it.
            struct Border {
                bool on;
                int side, index, number, pos;
            };
            // Region side index 0 is column i=0, 1 is column imax-1, 2 is row j=0 and 3 is row
            // jmax-1; the emitter for triangles uses the same mapping. A corner cell matches two
            // entries and gets both set.
            const Border borders[4] = {
                {j == 0, 0, 2, 3, i},
                {i == imax - 2, 1, 1, 2, j},
                {j == jmax - 2, 2, 3, 4, i},
                {i == 0, 3, 0, 1, j},
            };
            for (const Border& b : borders) {
                if (!b.on) continue;
                // A side towards another region (positive code) or without a
                // code (0) is an open side that later regions can join.
                int code = regionSideCode(region, b.index);
                if (code >= 0) code = side_code::kNoNeighbour;
                nb.n[1 + b.side] = code;
                const int entity = entityUnderInterval(region, b.index, b.number, b.pos);
                nb.n[5 + b.side] = entity;
                // Entity and lib code of the region side segment under this cell side, stored in
                // the same slot offset as its code.
                nb.n[9 + b.side] = entityLibCode(lists, entity);
            }
        }
    }
    // Adjacency and boundary sides are derived from the finished elements and neighbours, so they
    // come last.
    buildNodeAdjacency(region, 4);
    rebuildBoundaryList(region, 4);
}

namespace {

// Cells of the boundary point index: far wider than the distance at which
// points are one, far narrower than a boundary segment.
constexpr double kPointCell = 1e-6;

}  // namespace

// floor keeps cells apart across zero. -0.5e-6 falls in cell -1 and 0.5e-6 in cell 0, whereas
// truncation would put both in cell 0.
long long BoundaryPointIndex::cellOf(double v) { return static_cast<long long>(std::floor(v / kPointCell)); }

void BoundaryPointIndex::takeInNewPoints()
{
    // indexed_ counts the points already placed in cells. Points appended to the referenced list
    // since the last call are added here, as int positions.
    for (; indexed_ < points_.size(); ++indexed_) {
        const PointRecord& p = points_[indexed_];
        // A point off the coordinate range is one with no other point.
        if (!(std::fabs(p.x) < 1e12 && std::fabs(p.y) < 1e12)) continue;
        cells_[{cellOf(p.x), cellOf(p.y)}].push_back(static_cast<int>(indexed_));
    }
}

void BoundaryPointIndex::pointsNear(double x, double y, double radius, std::vector<int>& found)
{
    takeInNewPoints();
    found.clear();
    if (!(std::fabs(x) < 1e12 && std::fabs(y) < 1e12)) return;
    // Scanning cells out to twice the radius covers every point within the radius. With radius
    // 1e-9 and 1e-6 cells, that is at most 2 cells per axis.
    const double reach = 2.0 * radius;
    for (long long i = cellOf(x - reach); i <= cellOf(x + reach); ++i)
        for (long long j = cellOf(y - reach); j <= cellOf(y + reach); ++j) {
            const auto it = cells_.find({i, j});
            if (it == cells_.end()) continue;
            for (int k : it->second)
                if (std::hypot(points_[k].x - x, points_[k].y - y) < radius) found.push_back(k);
        }
    // Cells are visited in hash-lookup order, so sorting restores list order.
    std::sort(found.begin(), found.end());
}

void findRecordsAtPoints(int objIndex, BoundaryPointIndex& generatedBoundaryPoints, double xa, double ya, double xb,
                         double yb, int& entity, int& code)
{
    entity = 0;
    code = 0;
    std::vector<std::pair<int, int>> a, b;
    std::vector<int> near;
    // The same 1e-9 search runs at both ends, keeping only points owned by objIndex; `list` points
    // at a or b.
    for (const auto& [x, y, list] : {std::tuple(xa, ya, &a), std::tuple(xb, yb, &b)}) {
        generatedBoundaryPoints.pointsNear(x, y, 1e-9, near);
        for (int k : near) {
            const PointRecord& p = generatedBoundaryPoints.points()[k];
            if (p.owner == objIndex) list->emplace_back(p.entity, p.libCode);
        }
    }
    // The result is decided only for record counts 1-1, 2-1 or 1-2 that share an entity. If end a
    // holds entities 5 and 7 and end b holds 7, the result is 7 with b's code. Three or more
    // records at an end leave 0, 0.
    if (a.size() == 1 && b.size() == 1) {
        if (a[0].first == b[0].first) {
            entity = a[0].first;
            code = a[0].second;
        }
    } else if (a.size() == 2 && b.size() == 1) {
        if (a[0].first == b[0].first || a[1].first == b[0].first) {
            entity = b[0].first;
            code = b[0].second;
        }
    } else if (a.size() == 1 && b.size() == 2) {
        if (b[0].first == a[0].first || b[1].first == a[0].first) {
            entity = a[0].first;
            code = a[0].second;
        }
    }
}

void emitMappedTriangles(RegionRecord& region, int imax, int jmax, int elemGroup, int objIndex,
                         BoundaryPointIndex& generatedBoundaryPoints)
{
    // Node names of the grid edges whose region side carries -3 or -6.
    std::vector<char> onMinus3(region.nodes.size() + 1, 0), onMinus6(region.nodes.size() + 1, 0);
    for (int index = 0; index < 4; ++index) {
        const int code = regionSideCode(region, index);
        if (code != side_code::kUnjoined && code != side_code::kInterfaceFirst) continue;
        std::vector<char>& mark = code == side_code::kUnjoined ? onMinus3 : onMinus6;
        // Side indices 0 and 1 are the columns i=0 and i=imax-1; 2 and 3 are the rows j=0 and
        // j=jmax-1.
        if (index <= 1) {
            const int i = index == 0 ? 0 : imax - 1;
            for (int j = 0; j < jmax; ++j) mark[nodeName(i, j, jmax)] = 1;
        } else {
            const int j = index == 2 ? 0 : jmax - 1;
            for (int i = 0; i < imax; ++i) mark[nodeName(i, j, jmax)] = 1;
        }
    }

    // Orientation of the grid, decided on its first cell as for quadrilaterals.
    const auto& nd = region.nodes;
    bool clockwise = false;
    {
        // Reads region.nodes by grid name, so the node list from fillMappedGrid must be in place.
        const int q[4] = {nodeName(0, 0, jmax), nodeName(1, 0, jmax), nodeName(1, 1, jmax), nodeName(0, 1, jmax)};
        double x[4], y[4];
        for (int a = 0; a < 4; ++a) {
            x[a] = nd[q[a] - 1].x;
            y[a] = nd[q[a] - 1].y;
        }
        clockwise = quadJacobianSum(x, y) < 0.0;
    }

    region.elements.clear();
    region.neighbours.clear();
    std::vector<std::vector<int>> atNode(region.nodes.size() + 1);
    auto addTriangle = [&](int p, int r, int s) {
        MeshElement el;
        // Triangle names are their 1-based position in region.elements.
        el.w[0] = static_cast<int>(region.elements.size()) + 1;
        el.w[1] = p;
        el.w[2] = r;
        el.w[3] = s;
        el.w[10] = elemGroup;
        el.w[11] = objIndex;
        region.elements.push_back(el);
        // atNode lists the triangles touching each node name and limits the neighbour search to
        // triangles sharing a corner.
        for (int c : {p, r, s}) atNode[c].push_back(el.w[0]);
    };
    for (int i = 0; i < imax - 1; ++i) {
        for (int j = 0; j < jmax - 1; ++j) {
            int a = nodeName(i, j, jmax), b = nodeName(i + 1, j, jmax);
            int c = nodeName(i + 1, j + 1, jmax), d = nodeName(i, j + 1, jmax);
            // Swapping b and d reverses the cell's corner order, so every triangle is
            // counter-clockwise when the grid is clockwise.
            if (clockwise) std::swap(b, d);
            const MeshNode &na = nd[a - 1], &nb = nd[b - 1], &nc = nd[c - 1], &ndd = nd[d - 1];
            const double qac = std::min(triangleQuality(na, nb, nc), triangleQuality(na, nc, ndd));
            const double qbd = std::min(triangleQuality(na, nb, ndd), triangleQuality(nb, nc, ndd));
            // The diagonal whose worse triangle is better wins; ties take a-c. For a unit square
            // both splits score 0.866, so a-c is used.
            if (qac >= qbd) {
                addTriangle(a, b, c);
                addTriangle(a, c, d);
            } else {
                addTriangle(a, b, d);
                addTriangle(b, c, d);
            }
        }
    }

    region.neighbours.assign(region.elements.size(), ElementNeighbours{});
    for (std::size_t t = 0; t < region.elements.size(); ++t) region.neighbours[t].n[0] = static_cast<int>(t) + 1;
    for (std::size_t t = 0; t < region.elements.size(); ++t) {
        const MeshElement& el = region.elements[t];
        for (int s = 0; s < 3; ++s) {
            // A side that already got a nonzero value from its partner triangle is skipped.
            if (region.neighbours[t].n[1 + s] != 0) continue;
            const int p = el.w[1 + s], q = el.w[1 + (s + 1) % 3];
            int found = 0, foundSide = -1;
            for (int corner = 1; corner <= 3 && found == 0; ++corner) {
                for (int other : atNode[el.w[corner]]) {
                    if (other == el.w[0]) continue;
                    const MeshElement& o = region.elements[other - 1];
                    for (int k = 0; k < 3; ++k) {
                        // Both triangles are counter-clockwise, so a shared side p->q appears as
                        // q->p in the other one.
                        if (o.w[1 + k] == q && o.w[1 + (k + 1) % 3] == p) {
                            found = other;
                            foundSide = k;
                            break;
                        }
                    }
                    if (found) break;
                }
            }
            if (found) {
                region.neighbours[t].n[1 + s] = found;
                // Both sides are set at once, so the partner's side is not searched again.
                region.neighbours[found - 1].n[1 + foundSide] = el.w[0];
            } else {
                // No triangle shares this side, so it lies on the region boundary.
                region.neighbours[t].n[1 + s] = side_code::kTowardsRegion;
            }
        }
    }

    buildNodeAdjacency(region, 3);

    for (std::size_t t = 0; t < region.elements.size(); ++t) {
        const MeshElement& el = region.elements[t];
        for (int s = 0; s < 3; ++s) {
            // Only sides with negative entries, which are boundary sides, receive an entity and
            // code from the generated boundary points.
            if (region.neighbours[t].n[1 + s] >= 0) continue;
            const MeshNode& p = nd[el.w[1 + s] - 1];
            const MeshNode& q = nd[el.w[1 + (s + 1) % 3] - 1];
            int entity = 0, code = 0;
            findRecordsAtPoints(objIndex, generatedBoundaryPoints, p.x, p.y, q.x, q.y, entity, code);
            region.neighbours[t].n[5 + s] = entity;
            region.neighbours[t].n[9 + s] = code;
        }
    }
    for (const std::vector<char>* mark : {&onMinus3, &onMinus6}) {
        const int code = mark == &onMinus3 ? side_code::kUnjoined : side_code::kInterfaceFirst;
        for (std::size_t t = 0; t < region.elements.size(); ++t) {
            const MeshElement& el = region.elements[t];
            for (int s = 0; s < 3; ++s) {
                if (region.neighbours[t].n[1 + s] != side_code::kTowardsRegion) continue;
                // Both ends must be marked. A side from a corner of a marked edge into another
                // edge has only one marked end and keeps kTowardsRegion.
                if ((*mark)[el.w[1 + s]] && (*mark)[el.w[1 + (s + 1) % 3]]) region.neighbours[t].n[1 + s] = code;
            }
        }
    }
}

void adjustMappedQuads(RegionRecord& region)
{
    if (region.elements.empty()) return;
    const MeshElement& first = region.elements.front();
    double x[4], y[4];
    for (int a = 0; a < 4; ++a) {
        const int node = first.w[1 + a];
        // A corner name outside the node list leaves the region unchanged.
        if (node < 1 || node > static_cast<int>(region.nodes.size())) return;
        x[a] = region.nodes[node - 1].x;
        y[a] = region.nodes[node - 1].y;
    }
    // Only the first element is tested; the whole grid is taken to share its orientation.
    if (quadJacobianSum(x, y) >= 0.0) return;
    for (std::size_t e = 0; e < region.elements.size(); ++e) {
        MeshElement& el = region.elements[e];
        // Corners (1,2,3,4) become (1,4,3,2). New side 0 (1-4) is old side 3, side 1 (4-3) is old
        // side 2, and so on. Reversing each four-slot block of n therefore keeps codes, entities
        // and lib codes with their sides.
        std::swap(el.w[2], el.w[4]);
        ElementNeighbours& nb = region.neighbours[e];
        std::reverse(nb.n.begin() + 1, nb.n.begin() + 5);
        std::reverse(nb.n.begin() + 5, nb.n.begin() + 9);
        std::reverse(nb.n.begin() + 9, nb.n.begin() + 13);
    }
    // Element sides were renumbered, so the boundary list is collected again.
    rebuildBoundaryList(region, 4);
}

void buildRegionBoundarySides(RegionRecord& region)
{
    for (BoundarySide& side : region.boundarySides) {
        // Boundary sides whose element is out of range, or whose side is outside 0..3, keep their
        // existing code.
        if (side.element >= 1 && side.element <= static_cast<int>(region.neighbours.size()) && side.side >= 0 &&
            side.side < 4)
            side.code = region.neighbours[side.element - 1].n[1 + side.side];
    }
    region.codedSides = region.boundarySides;
}

}  // namespace tessaro
