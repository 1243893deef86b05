// The quarters of the elements that the half-space soil iteration loads
// (see HalfSpaceQuarters and half_space_quarter_soil in half_space.h), with the
// strips of the rim quarters along the slab's free edge.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "solver/soils/half_space_kernel.h"

namespace parvane {

using namespace half_space;

namespace {

// Whether `q` was made from this mesh, as it stands now.
bool quarters_match(const HalfSpaceQuarters& q, const double* coord, const int* lnods, int nnode, int nelem, int ndime,
                    int npoin) {
    const std::size_t coord_count = static_cast<std::size_t>(npoin) * static_cast<std::size_t>(ndime);
    const std::size_t node_count = static_cast<std::size_t>(nelem) * static_cast<std::size_t>(nnode);
    return q.nnode == nnode && q.ndime == ndime && q.source_xyz.size() == coord_count &&
           q.source_nodes.size() == node_count && std::equal(coord, coord + coord_count, q.source_xyz.begin()) &&
           std::equal(lnods, lnods + node_count, q.source_nodes.begin());
}

// The node lists of 4-node elements as nine slots (corners, then the
// mid-points of the sides, added to q.coord as points of the element's own,
// then the centre slot unused), so that their quarters are made as those of
// 8-node elements.
std::vector<int> linear_node_lists(HalfSpaceQuarters& q, const double* coord, const int* lnods, std::size_t ne,
                                   std::size_t nd) {
    const std::size_t base = q.coord.size() / nd;
    q.coord.resize((base + 4 * ne) * nd, 0.0);
    std::vector<int> lists(9 * ne, 0);
    for (std::size_t el = 0; el < ne; ++el) {
        const int* nodes = lnods + el * 4;
        int* l = &lists[9 * el];
        for (std::size_t c = 0; c < 4; ++c) {
            l[c] = nodes[c];
            l[4 + c] = static_cast<int>(base + 4 * el + c) + 1;
            double* m = &q.coord[static_cast<std::size_t>(l[4 + c] - 1) * nd];
            for (std::size_t d = 0; d < nd; ++d)
                m[d] = 0.5 * (coord[static_cast<std::size_t>(nodes[c] - 1) * nd + d] +
                              coord[static_cast<std::size_t>(nodes[(c + 1) % 4] - 1) * nd + d]);
        }
    }
    return lists;
}

// The centre of an element's map from its eight nodes (the mid-side nodes'
// mean less the corners' quarter), on the line of two opposite mid-side
// nodes where they share a coordinate, written at node `centre` of q.coord.
void place_centre(HalfSpaceQuarters& q, const int* nodes, int centre, std::size_t nd) {
    double* c = &q.coord[static_cast<std::size_t>(centre - 1) * nd];
    for (std::size_t d = 0; d < nd; ++d) {
        auto at = [&](int a) { return q.coord[static_cast<std::size_t>(nodes[a - 1] - 1) * nd + d]; };
        c[d] = 0.5 * (at(5) + at(6) + at(7) + at(8)) - 0.25 * (at(1) + at(2) + at(3) + at(4));
        if (at(5) == at(7))
            c[d] = at(5);
        else if (at(6) == at(8))
            c[d] = at(6);
    }
}

// The quarters' nodes renumbered corners first (the nodes at a corner of a
// quarter's first vertex, in the order of q.coord), then the others; the
// corners' numbers in the mesh go to q.mesh_node.
void number_corners_first(HalfSpaceQuarters& q) {
    const std::size_t nd = static_cast<std::size_t>(q.ndime), total = q.coord.size() / nd;
    std::vector<int> number(total, 0);
    for (std::size_t k = 0; k < q.lnods.size(); k += 4) number[static_cast<std::size_t>(q.lnods[k] - 1)] = -1;
    int next = 0;
    q.mesh_node.clear();
    for (std::size_t p = 0; p < total; ++p)
        if (number[p] == -1) {
            number[p] = ++next;
            q.mesh_node.push_back(static_cast<int>(p) + 1);
        }
    q.corners = next;
    for (std::size_t p = 0; p < total; ++p)
        if (number[p] == 0) number[p] = ++next;
    std::vector<double> renumbered(q.coord.size());
    for (std::size_t p = 0; p < total; ++p)
        std::copy_n(&q.coord[p * nd], nd, &renumbered[static_cast<std::size_t>(number[p] - 1) * nd]);
    q.coord = std::move(renumbered);
    for (int& node : q.lnods) node = number[static_cast<std::size_t>(node - 1)];
}

// Area of quarter k (shoelace over its four nodes in (y, z)).
double quarter_area(const HalfSpaceQuarters& q, std::size_t k) {
    const std::size_t nd = static_cast<std::size_t>(q.ndime);
    double y[4], z[4];
    for (std::size_t v = 0; v < 4; ++v) {
        const std::size_t a = static_cast<std::size_t>(q.lnods[4 * k + v] - 1);
        y[v] = q.coord[a * nd + 1];
        z[v] = q.coord[a * nd + 2];
    }
    return 0.5 * std::fabs(twice_area(y, z, 4));
}

// The depth of the outer side of strip m of a rim quarter (0 at the free
// edge, 1 at the quarter's inner side), for m = 0 .. kRimStrips.
double strip_depth(int m) { return m == 0 ? 0.0 : std::pow(0.25, kRimStrips - m); }

// The sides of a 4-node mesh that belong to one element only: the slab's
// free edge.  Each side as (smaller node, larger node), sorted, with the
// number of elements it belongs to.
std::vector<std::pair<std::pair<int, int>, int>> side_counts(const int* lnods, std::size_t ne) {
    std::vector<std::pair<int, int>> sides;
    sides.reserve(4 * ne);
    for (std::size_t el = 0; el < ne; ++el)
        for (std::size_t c = 0; c < 4; ++c) {
            const int a = lnods[4 * el + c], b = lnods[4 * el + (c + 1) % 4];
            sides.push_back({std::min(a, b), std::max(a, b)});
        }
    std::sort(sides.begin(), sides.end());
    std::vector<std::pair<std::pair<int, int>, int>> counts;
    for (const auto& side : sides)
        if (!counts.empty() && counts.back().first == side)
            ++counts.back().second;
        else
            counts.push_back({side, 1});
    return counts;
}

// The mesh node at the corner of quarter k (from 0).
int quarter_corner(const HalfSpaceQuarters& q, std::size_t k) {
    return q.source_nodes[k / 4 * static_cast<std::size_t>(q.nnode) + k % 4];
}

// The rim quarters of a mesh and their strips (see HalfSpaceQuarters), added
// to q after its quarters, and the area of each node's quarters; `lnods`
// holds the four corners of each element.
void add_rim_strips(HalfSpaceQuarters& q, const int* lnods, int nelem, int npoin) {
    const std::size_t nd = static_cast<std::size_t>(q.ndime), ne = static_cast<std::size_t>(nelem);
    const auto counts = side_counts(lnods, ne);
    auto free_edge = [&](int a, int b) {
        const std::pair<int, int> side{std::min(a, b), std::max(a, b)};
        const auto at = std::lower_bound(counts.begin(), counts.end(), std::make_pair(side, 0));
        return at != counts.end() && at->first == side && at->second == 1;
    };
    q.node_area.assign(static_cast<std::size_t>(npoin), 0.0);
    for (std::size_t el = 0; el < ne; ++el)
        for (std::size_t c = 0; c < 4; ++c) {
            const std::size_t k = 4 * el + c;
            q.node_area[static_cast<std::size_t>(lnods[k] - 1)] += quarter_area(q, k);
            const int corner = lnods[k], next = lnods[4 * el + (c + 1) % 4], prev = lnods[4 * el + (c + 3) % 4];
            const bool after = free_edge(corner, next);
            if (after == free_edge(prev, corner)) continue;
            q.rim.push_back({k, corner, after ? prev : next});
            // The side on the free edge from a to b; at depth 1 the inner
            // side from ia to ib.
            const int* v = &q.lnods[4 * k];
            const int a = v[0], b = after ? v[1] : v[3], ia = after ? v[3] : v[1], ib = v[2];
            const int base = static_cast<int>(q.coord.size() / nd);
            for (int m = 0; m <= kRimStrips; ++m) {
                const double f = strip_depth(m);
                for (const auto& [from, to] : {std::pair{a, ia}, std::pair{b, ib}})
                    for (std::size_t d = 0; d < nd; ++d) {
                        const double x = q.coord[static_cast<std::size_t>(from - 1) * nd + d];
                        q.coord.push_back(x + f * (q.coord[static_cast<std::size_t>(to - 1) * nd + d] - x));
                    }
            }
            for (int m = 0; m < kRimStrips; ++m) {
                const int outer = base + 2 * m + 1;  // the strip's node at a on its outer side
                q.lnods.insert(q.lnods.end(), {outer, outer + 1, outer + 3, outer + 2});
            }
        }
}

// The coordinates of the mesh's nodes taken from the site reference of the
// first corner of its first element (see site_reference).  The quarters,
// their areas and the settlement sums are made from these, so that a slab
// gives the same settlements wherever it lies: at site coordinates (1e6 to
// 1e7 m) the points and areas made from absolute coordinates lose the
// digits that tell an element's parts apart.
std::vector<double> slab_coordinates(const double* coord, const int* lnods, std::size_t np, std::size_t ne,
                                     std::size_t nd) {
    std::vector<double> local(coord, coord + np * nd);
    if (np == 0 || ne == 0 || lnods[0] < 1 || static_cast<std::size_t>(lnods[0]) > np) return local;
    std::vector<double> origin(coord + static_cast<std::size_t>(lnods[0] - 1) * nd,
                               coord + static_cast<std::size_t>(lnods[0]) * nd);
    for (double& o : origin) o = site_reference(o);
    for (std::size_t p = 0; p < np; ++p)
        for (std::size_t d = 0; d < nd; ++d) local[p * nd + d] -= origin[d];
    return local;
}

// The quarters of the elements (see HalfSpaceQuarters), made for this mesh
// unless they are already; true when they are made anew.
bool make_quarters(HalfSpaceQuarters& q, const double* coord, const int* lnods, int nnode, int nelem, int ndime,
                   int npoin) {
    if (quarters_match(q, coord, lnods, nnode, nelem, ndime, npoin)) return false;
    q.reset();
    const std::size_t nd = static_cast<std::size_t>(ndime), ne = static_cast<std::size_t>(nelem);
    const std::size_t np = static_cast<std::size_t>(npoin);
    q.nnode = nnode;
    q.ndime = ndime;
    q.source_xyz.assign(coord, coord + np * nd);
    q.source_nodes.assign(lnods, lnods + ne * static_cast<std::size_t>(nnode));
    // The mesh's nodes, one centre per element without a centre node, then
    // the side mid-points of 4-node elements, all relative to a node of the
    // slab.
    const bool centre_node = nnode >= 9;
    q.coord = slab_coordinates(coord, lnods, np, ne, nd);
    if (!centre_node) q.coord.resize((np + ne) * nd, 0.0);
    const std::vector<double> local(q.coord.begin(), q.coord.begin() + static_cast<std::ptrdiff_t>(np * nd));
    const std::vector<int> linear = nnode == 4 ? linear_node_lists(q, local.data(), lnods, ne, nd) : std::vector<int>{};
    q.lnods.resize(16 * ne);
    for (std::size_t el = 0; el < ne; ++el) {
        const int* nodes = nnode == 4 ? &linear[9 * el] : lnods + el * static_cast<std::size_t>(nnode);
        const int centre = centre_node ? nodes[8] : npoin + static_cast<int>(el) + 1;
        if (!centre_node) place_centre(q, nodes, centre, nd);
        for (int c = 1; c <= 4; ++c) {
            int* quarter = &q.lnods[(4 * el + static_cast<std::size_t>(c - 1)) * 4];
            quarter[0] = nodes[c - 1];
            quarter[1] = nodes[c + 3];  // mid-side node after the corner
            quarter[2] = centre;
            quarter[3] = nodes[c == 1 ? 7 : c + 2];  // mid-side node before it
        }
    }
    number_corners_first(q);
    std::vector<int> corners(4 * ne);
    for (std::size_t k = 0; k < corners.size(); ++k) corners[k] = quarter_corner(q, k);
    add_rim_strips(q, corners.data(), nelem, npoin);
    q.load.assign(q.lnods.size() / 4, 0.0);
    q.settlement.assign(static_cast<std::size_t>(q.corners), 0.0);
    return true;
}

// The singular part's share of a rim quarter's load per unit of 1 - q / p
// (see half_space_quarter_soil): 1 / (1 - (sqrt(3) - 1) / 2).
const double kRimSingular = 2.0 / (3.0 - std::sqrt(3.0));

// The share of a rim quarter's load that its strips take with 8- and 9-node
// elements at the ratio q / p (see half_space_quarter_soil): the fit's share
// down to the ratio at which it is the whole load, below it less in
// proportion to the ratio.
double quadratic_rim_share(double ratio) {
    const double whole = (std::sqrt(3.0) - 1.0) / 2.0;
    return ratio >= whole ? kRimSingular * (1.0 - ratio) : ratio / whole;
}

// Moves the part of each rim quarter's load that rises towards the free edge
// (see half_space_quarter_soil) onto its strips; the others' loads are 0.
void load_rim_strips(HalfSpaceQuarters& q) {
    if (q.rim.empty()) return;
    const std::size_t quarters = q.load.size() - kRimStrips * q.rim.size();
    std::vector<double> node_load(q.node_area.size(), 0.0);
    for (std::size_t k = 0; k < quarters; ++k)
        node_load[static_cast<std::size_t>(quarter_corner(q, k) - 1)] += q.load[k];
    auto pressure = [&](int p) {
        const std::size_t i = static_cast<std::size_t>(p - 1);
        return q.node_area[i] > 0.0 ? node_load[i] / q.node_area[i] : 0.0;
    };
    for (std::size_t j = 0; j < q.rim.size(); ++j) {
        const HalfSpaceQuarters::Rim& r = q.rim[j];
        double* strip = &q.load[quarters + kRimStrips * j];
        std::fill(strip, strip + kRimStrips, 0.0);
        const double p = pressure(r.corner);
        if (p == 0.0) continue;
        const double ratio = std::max(pressure(r.inner) / p, 0.0);
        if (!(ratio < 1.0)) continue;
        const double singular = q.nnode > 4 ? q.load[r.quarter] * quadratic_rim_share(ratio)
                                            : q.load[r.quarter] * kRimSingular * (1.0 - ratio);
        q.load[r.quarter] -= singular;
        for (int m = 0; m < kRimStrips; ++m)
            strip[m] = singular * (std::sqrt(strip_depth(m + 1)) - std::sqrt(strip_depth(m)));
    }
}

}  // namespace

void half_space_quarter_soil(double* settlement, const double* element_load, const double* corner_pressure,
                             const double* coord, const int* lnods, double e, double nu, int nnode, int nelem,
                             int ndime, int npoin, int& bad_element, HalfSpaceQuarters& quarters, HalfSpaceSums* sums) {
    bad_element = 0;
    if (npoin <= 0) return;
    // A mesh changed in place gives new quarters, whose influences are not
    // those kept.
    if (make_quarters(quarters, coord, lnods, nnode, nelem, ndime, npoin) && sums != nullptr) sums->cache.reset();
    for (std::size_t el = 0; el < static_cast<std::size_t>(std::max(nelem, 0)); ++el) {
        double area[4], weight[4], total = 0, total_area = 0;
        for (std::size_t c = 0; c < 4; ++c) {
            area[c] = quarter_area(quarters, 4 * el + c);
            const int corner = lnods[el * static_cast<std::size_t>(nnode) + c];
            weight[c] = corner_pressure[corner - 1] * (nnode == 4 ? 1.0 : area[c]);
            total += weight[c];
            total_area += area[c];
        }
        for (std::size_t c = 0; c < 4; ++c) {
            const double share = total != 0.0 ? weight[c] / total : total_area > 0.0 ? area[c] / total_area : 0.25;
            quarters.load[4 * el + c] = element_load[el] * share;
        }
    }
    load_rim_strips(quarters);
    const int loaded = static_cast<int>(quarters.load.size());
    mindlin_soil(quarters.settlement.data(), quarters.load.data(), quarters.coord.data(), quarters.lnods.data(), e, nu,
                 4, loaded, ndime, quarters.corners, bad_element, sums);
    if (bad_element > 0) {
        const std::size_t k = static_cast<std::size_t>(bad_element - 1),
                          quarters_count = 4 * static_cast<std::size_t>(nelem);
        const std::size_t quarter = k < quarters_count ? k : quarters.rim[(k - quarters_count) / kRimStrips].quarter;
        bad_element = static_cast<int>(quarter / 4) + 1;
        return;
    }
    std::fill(settlement, settlement + npoin, 0.0);
    for (std::size_t k = 0; k < quarters.mesh_node.size(); ++k)
        settlement[quarters.mesh_node[k] - 1] = quarters.settlement[k];
}

}  // namespace parvane
