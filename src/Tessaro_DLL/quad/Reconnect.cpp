#include "Tessaro_DLL/quad/Reconnect.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "Tessaro_DLL/quad/QuadRebuild.h"
#include "Tessaro_DLL/quad/Smoothing.h"

namespace tessaro {

namespace {

using Quad = QuadCorners;

// Elements round a node that are made anew at most (a boundary node's
// polygon then has twelve corners, an interior node's ten) and cuts of one
// polygon tried at most of either kind (a twelve-cornered polygon has 273
// cuts of its own corners).
constexpr int kLargestStar = 5;
constexpr std::size_t kMostCuts = 300;
// Cuts of either kind whose free nodes are placed roughly, of those best as
// the nodes stand, and finely, of those best placed roughly.
constexpr std::size_t kRoughlyPlaced = 24;
constexpr std::size_t kFinelyPlaced = 6;
// Reconnection rounds, each over at most this many of the poorest elements
// (a strip whose sides leave no room for good elements has hundreds, and
// none of them would improve).
constexpr int kRounds = 8;
constexpr std::size_t kPoorPerRound = 8;
// A cut is kept when it lifts the worst corner near it by more than this.
constexpr double kGain = 1e-3;

// The region's quadrilaterals by slot, and the slots at each node.
struct Work {
    std::vector<MeshNode>& nodes;
    std::vector<Quad> quads;
    std::vector<std::vector<int>> at;  // by node name - 1
    std::vector<char> fixed;           // the node may not move nor go
    std::vector<char> gone;            // the node is no longer used
    std::vector<char> touched;         // the node is a corner of a polygon cut anew

    void attach(int slot)
    {
        for (int n : quads[slot]) at[n - 1].push_back(slot);
    }
    void detach(int slot)
    {
        for (int n : quads[slot]) {
            std::vector<int>& list = at[n - 1];
            list.erase(std::remove(list.begin(), list.end(), slot), list.end());
        }
    }
    // A node and an empty slot added at the end, and taken back while they
    // are still the last ones.
    int addNode(const MeshNode& n)
    {
        nodes.push_back(n);
        nodes.back().name = static_cast<int>(nodes.size());
        at.emplace_back();
        fixed.push_back(0);
        gone.push_back(0);
        touched.push_back(0);
        return nodes.back().name;
    }
    void dropLastNode()
    {
        nodes.pop_back();
        at.pop_back();
        fixed.pop_back();
        gone.pop_back();
        touched.pop_back();
    }
    int addSlot()
    {
        quads.push_back(Quad{0, 0, 0, 0});
        return static_cast<int>(quads.size()) - 1;
    }
};

// The worst corner of a quadrilateral against the limits; -1 for one that
// is not valid (see elementLimitScore).
double quadScore(const Quad& q, const std::vector<MeshNode>& nodes)
{
    const MeshNode* c[4] = {&nodes[q[0] - 1], &nodes[q[1] - 1], &nodes[q[2] - 1], &nodes[q[3] - 1]};
    return elementLimitScore(c, 4);
}

// The worst score of the elements at node `name`, and at any of `names`.
double worstAt(const Work& w, int name)
{
    double worst = 1e30;
    for (int slot : w.at[name - 1]) worst = std::min(worst, quadScore(w.quads[slot], w.nodes));
    return worst;
}

double worstNear(const Work& w, const std::vector<int>& names)
{
    double worst = 1e30;
    for (int n : names) worst = std::min(worst, worstAt(w, n));
    return worst;
}

// The largest side ratio of the elements at any of `names`.
double largestRatioNear(const Work& w, const std::vector<int>& names)
{
    double largest = 0.0;
    for (int n : names)
        for (int slot : w.at[n - 1]) {
            const Quad& q = w.quads[slot];
            const MeshNode* c[4] = {&w.nodes[q[0] - 1], &w.nodes[q[1] - 1], &w.nodes[q[2] - 1], &w.nodes[q[3] - 1]};
            largest = std::max(largest, sideRatio(c, 4));
        }
    return largest;
}

// The place of a free node where the worst element round it is best
// (pattern search from a third of its mean edge length down to that length
// over `finest`).
void placeNode(Work& w, int name, double finest)
{
    const double reach = meanSideLength(w.nodes, w.quads, w.at[name - 1], name);
    if (!(reach > 0.0)) return;
    double best = worstAt(w, name);
    patternSearchFrom(
        w.nodes[name - 1], reach, 3.0, finest, []() { return true; },
        [&]() {
            const double score = worstAt(w, name);
            if (!(score > best + 1e-12)) return false;
            best = score;
            return true;
        });
}

// The polygon the elements round node `v` cover, counter-clockwise: for a
// node on the boundary (its elements a fan from one boundary side to the
// other) v and then the rim; for an interior node the rim alone. False
// when they form neither one fan nor one ring.
bool starPolygon(const Work& w, int v, std::vector<int>& polygon, bool& open)
{
    const std::vector<int>& slots = w.at[v - 1];
    std::map<int, std::pair<int, int>> next;  // rim: a -> (b, c) for each element (v, a, b, c)
    for (int slot : slots) {
        const Quad& q = w.quads[slot];
        const int k = static_cast<int>(std::find(q.begin(), q.end(), v) - q.begin());
        if (!next.emplace(q[(k + 1) % 4], std::make_pair(q[(k + 2) % 4], q[(k + 3) % 4])).second) return false;
    }
    int start = next.begin()->first;
    open = false;
    for (const auto& [a, bc] : next) {
        bool ends = false;
        for (const auto& [a2, bc2] : next) ends = ends || bc2.second == a;
        if (!ends) {
            if (open) return false;
            start = a;
            open = true;
        }
    }
    polygon.clear();
    if (open) polygon.push_back(v);
    int at = start;
    for (std::size_t k = 0; k < slots.size(); ++k) {
        const auto it = next.find(at);
        if (it == next.end()) return false;
        polygon.push_back(at);
        polygon.push_back(it->second.first);
        at = it->second.second;
    }
    if (open)
        polygon.push_back(at);
    else if (at != start)
        return false;
    std::vector<int> sorted = polygon;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return false;
    return open || std::find(polygon.begin(), polygon.end(), v) == polygon.end();
}

// Every cut of the polygon poly[from..to] (counter-clockwise, closed by
// the side from poly[to] back to poly[from]) into quadrilaterals whose
// corners are its own, appended to `out` after `made`, at most `cap`.
void cutsOf(const std::vector<int>& poly, int from, int to, std::vector<Quad>& made,
            std::vector<std::vector<Quad>>& out, std::size_t cap, std::vector<std::pair<int, int>>& pending)
{
    if (out.size() >= cap) return;
    if (to - from == 1) {
        if (pending.empty()) {
            out.push_back(made);
            return;
        }
        const std::pair<int, int> range = pending.back();
        pending.pop_back();
        cutsOf(poly, range.first, range.second, made, out, cap, pending);
        pending.push_back(range);
        return;
    }
    // The quadrilateral on the closing side: (from, i, j, to).
    for (int i = from + 1; i < to - 1; i += 2)
        for (int j = i + 1; j < to; j += 2) {
            made.push_back(Quad{poly[from], poly[i], poly[j], poly[to]});
            pending.push_back({j, to});
            pending.push_back({i, j});
            cutsOf(poly, from, i, made, out, cap, pending);
            pending.pop_back();
            pending.pop_back();
            made.pop_back();
            if (out.size() >= cap) return;
        }
}

// Every cut of the polygon (counter-clockwise, at least six corners) into
// quadrilaterals round node `centre` inside it: the centre joined to three
// or more corners of one parity (so that each piece between two of its
// spokes has an even number of corners), each piece cut further without
// another inner node; appended to `out`, at most `cap`.
void centreCutsOf(const std::vector<int>& poly, int centre, std::vector<std::vector<Quad>>& out, std::size_t cap)
{
    const int m = static_cast<int>(poly.size());
    const int half = m / 2;
    if (m < 6 || m % 2 != 0 || half > 16) return;
    for (int parity = 0; parity < 2; ++parity)
        for (unsigned mask = 0; mask < (1u << half); ++mask) {
            if (std::popcount(mask) < 3) continue;
            std::vector<int> spokes;
            for (int k = 0; k < half; ++k)
                if (mask >> k & 1u) spokes.push_back(parity + 2 * k);
            // The cuts of each piece, then every choice of one per piece.
            std::vector<std::vector<std::vector<Quad>>> pieces;
            for (std::size_t i = 0; i < spokes.size(); ++i) {
                const int a = spokes[i], b = i + 1 < spokes.size() ? spokes[i + 1] : spokes.front() + m;
                std::vector<int> piece{centre};
                for (int k = a; k <= b; ++k) piece.push_back(poly[k % m]);
                std::vector<std::vector<Quad>> cuts;
                std::vector<Quad> made;
                std::vector<std::pair<int, int>> pending;
                cutsOf(piece, 0, static_cast<int>(piece.size()) - 1, made, cuts, cap, pending);
                pieces.push_back(std::move(cuts));
            }
            std::vector<std::size_t> pick(pieces.size(), 0);
            while (out.size() < cap) {
                std::vector<Quad> cut;
                for (std::size_t i = 0; i < pieces.size(); ++i)
                    cut.insert(cut.end(), pieces[i][pick[i]].begin(), pieces[i][pick[i]].end());
                out.push_back(std::move(cut));
                std::size_t i = 0;
                while (i < pieces.size() && ++pick[i] == pieces[i].size()) pick[i++] = 0;
                if (i == pieces.size()) break;
            }
            if (out.size() >= cap) return;
        }
}

double cross(const MeshNode& a, const MeshNode& b, const MeshNode& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Whether the segment p-q, between two corners of the polygon, runs inside
// it: it crosses no side of the polygon and its middle lies inside.
bool chordInside(const std::vector<int>& poly, int p, int q, const std::vector<MeshNode>& nodes)
{
    const MeshNode& a = nodes[p - 1];
    const MeshNode& b = nodes[q - 1];
    const std::size_t m = poly.size();
    for (std::size_t k = 0; k < m; ++k) {
        const int s = poly[k], t = poly[(k + 1) % m];
        if (s == p || s == q || t == p || t == q) continue;
        const MeshNode& c = nodes[s - 1];
        const MeshNode& d = nodes[t - 1];
        const double o1 = cross(a, b, c), o2 = cross(a, b, d), o3 = cross(c, d, a), o4 = cross(c, d, b);
        if ((o1 > 0.0) != (o2 > 0.0) && (o3 > 0.0) != (o4 > 0.0)) return false;
    }
    const double mx = 0.5 * (a.x + b.x), my = 0.5 * (a.y + b.y);
    bool inside = false;
    for (std::size_t k = 0, j = m - 1; k < m; j = k++) {
        const MeshNode& c = nodes[poly[k] - 1];
        const MeshNode& d = nodes[poly[j] - 1];
        if ((c.y > my) != (d.y > my) && mx < (d.x - c.x) * (my - c.y) / (d.y - c.y) + c.x) inside = !inside;
    }
    return inside;
}

bool chordsInside(const std::vector<int>& poly, const std::vector<Quad>& cut, const std::vector<MeshNode>& nodes)
{
    const std::size_t m = poly.size();
    auto onRim = [&](int p, int q) {
        for (std::size_t k = 0; k < m; ++k)
            if ((poly[k] == p && poly[(k + 1) % m] == q) || (poly[k] == q && poly[(k + 1) % m] == p)) return true;
        return false;
    };
    for (const Quad& quad : cut)
        for (int k = 0; k < 4; ++k) {
            const int p = quad[k], q = quad[(k + 1) % 4];
            if (!onRim(p, q) && !chordInside(poly, p, q, nodes)) return false;
        }
    return true;
}

// The elements in `star` made anew by the best cut of the polygon they
// cover (`poly`, counter-clockwise), when it lifts the worst corner near
// them. The cuts tried: those of the polygon into quadrilaterals of its own
// corners, and those round node `centre` inside it (0 for none), which
// falls out of the mesh when the cut kept leaves it without elements. In
// steps: the cuts ranked by their worst element where the nodes stand now;
// the best of those with their free nodes placed roughly; the few best of
// those placed finely; the best of all kept when it is better than before.
class Recut {
public:
    Recut(Work& w, const std::vector<int>& star, const std::vector<int>& poly, int centre)
        : w_(w), star_(star), poly_(poly), centre_(centre), near_(poly)
    {
        if (centre != 0) near_.push_back(centre);
        for (int n : near_)
            if (!w.fixed[n - 1]) movable_.push_back(n);
        for (int n : movable_) saved_.push_back(w.nodes[n - 1]);
        for (int slot : star)
            if (w.quads[slot][0] != 0) original_.push_back(w.quads[slot]);
    }

    // Returns whether the elements were made anew.
    bool run()
    {
        const double before = worstNear(w_, near_);
        std::vector<std::vector<Quad>> cuts;
        std::vector<Quad> made;
        std::vector<std::pair<int, int>> pending;
        cutsOf(poly_, 0, static_cast<int>(poly_.size()) - 1, made, cuts, kMostCuts, pending);
        cornersOnly_ = cuts.size();
        if (centre_ != 0) centreCutsOf(poly_, centre_, cuts, cornersOnly_ + kMostCuts);
        // The best of either kind, so that cuts round the centre do not
        // crowd out those without.
        Ranked standing = asTheyStand(cuts, 0, cornersOnly_);
        const Ranked round = asTheyStand(cuts, cornersOnly_, cuts.size());
        standing.insert(standing.end(), round.begin(), round.end());
        const Ranked rough = placedRoughly(cuts, standing);
        if (!keepBestFinely(cuts, rough, before + kGain)) {
            place(original_);
            return false;
        }
        for (int n : near_) w_.touched[n - 1] = 1;
        if (centre_ != 0 && w_.at[centre_ - 1].empty()) w_.gone[centre_ - 1] = 1;
        return true;
    }

private:
    using Ranked = std::vector<std::pair<double, std::size_t>>;  // (minus the score, cut), best first

    // The cuts from `first` to `last` that run inside the polygon by their
    // worst element, the best kRoughlyPlaced of them.
    Ranked asTheyStand(const std::vector<std::vector<Quad>>& cuts, std::size_t first, std::size_t last) const
    {
        Ranked ranked;
        for (std::size_t c = first; c < last; ++c) {
            if (!chordsInside(poly_, cuts[c], w_.nodes)) continue;
            double worst = 1e30;
            for (const Quad& q : cuts[c]) worst = std::min(worst, quadScore(q, w_.nodes));
            ranked.push_back({-worst, c});
        }
        return bestOf(ranked, kRoughlyPlaced);
    }

    // Those cuts by the worst corner near them once their free nodes are
    // placed roughly, the best kFinelyPlaced of either kind.
    Ranked placedRoughly(const std::vector<std::vector<Quad>>& cuts, const Ranked& standing)
    {
        Ranked ranked[2];
        for (const auto& [score, c] : standing) {
            place(cuts[c]);
            placeAll(1, 16.0);
            ranked[c >= cornersOnly_].push_back({-worstNear(w_, near_), c});
            restore();
        }
        Ranked best = bestOf(ranked[0], kFinelyPlaced);
        const Ranked round = bestOf(ranked[1], kFinelyPlaced);
        best.insert(best.end(), round.begin(), round.end());
        return best;
    }

    // The best of those cuts with their free nodes placed finely, kept in
    // the mesh when its worst corner near it is above `floor` and it
    // collapses no side: the largest side ratio near it at most
    // kMaxSideRatio, or what it was.
    bool keepBestFinely(const std::vector<std::vector<Quad>>& cuts, const Ranked& rough, double floor)
    {
        const double ratioCap = std::max(kMaxSideRatio, largestRatioNear(w_, near_));
        double best = floor;
        const std::vector<Quad>* bestCut = nullptr;
        std::vector<MeshNode> bestPlaces;
        for (const auto& [score, c] : rough) {
            place(cuts[c]);
            placeAll(2, 128.0);
            const double now = worstNear(w_, near_);
            if (now > best && largestRatioNear(w_, near_) <= ratioCap) {
                best = now;
                bestCut = &cuts[c];
                bestPlaces.clear();
                for (int n : movable_) bestPlaces.push_back(w_.nodes[n - 1]);
            }
            restore();
        }
        if (!bestCut) return false;
        place(*bestCut);
        for (std::size_t k = 0; k < movable_.size(); ++k) w_.nodes[movable_[k] - 1] = bestPlaces[k];
        return true;
    }

    static Ranked bestOf(Ranked ranked, std::size_t count)
    {
        std::sort(ranked.begin(), ranked.end());
        if (ranked.size() > count) ranked.resize(count);
        return ranked;
    }

    // The star's slots hold `quads` (the rest are emptied).
    void place(const std::vector<Quad>& quads)
    {
        for (int slot : star_)
            if (w_.quads[slot][0] != 0) {
                w_.detach(slot);
                w_.quads[slot] = Quad{0, 0, 0, 0};
            }
        for (std::size_t k = 0; k < quads.size(); ++k) {
            w_.quads[star_[k]] = quads[k];
            w_.attach(star_[k]);
        }
    }

    void placeAll(int sweeps, double finest)
    {
        for (int sweep = 0; sweep < sweeps; ++sweep)
            for (int n : movable_) placeNode(w_, n, finest);
    }

    // The free nodes back where they stood.
    void restore()
    {
        for (std::size_t k = 0; k < movable_.size(); ++k) w_.nodes[movable_[k] - 1] = saved_[k];
    }

    Work& w_;
    const std::vector<int>& star_;
    const std::vector<int>& poly_;
    const int centre_;
    std::vector<int> near_;        // the polygon's corners and the centre
    std::size_t cornersOnly_ = 0;  // the cuts without the centre come first
    std::vector<int> movable_;     // the free ones of those
    std::vector<MeshNode> saved_;  // where they stood
    std::vector<Quad> original_;   // the star's elements as they were
};

// The elements in `star` made anew (see Recut) with a new node inside the
// polygon, at first at the mean of its corners, and a slot for one element
// more; both are taken back when the cut kept does not use them.
bool recutWithNewCentre(Work& w, std::vector<int> star, const std::vector<int>& poly)
{
    MeshNode centre;
    for (int n : poly) {
        centre.x += w.nodes[n - 1].x / poly.size();
        centre.y += w.nodes[n - 1].y / poly.size();
        centre.size += w.nodes[n - 1].size / poly.size();
    }
    const int name = w.addNode(centre);
    star.push_back(w.addSlot());
    const bool made = Recut(w, star, poly, name).run();
    if (w.quads.back()[0] == 0) w.quads.pop_back();
    if (w.at[name - 1].empty()) w.dropLastNode();
    return made;
}

// The elements round node `v` made anew (see recut): a boundary node stays
// a corner of its polygon, an interior one falls out.
bool reconnectAt(Work& w, int v)
{
    const std::vector<int> star = w.at[v - 1];
    if (star.size() < 2 || static_cast<int>(star.size()) > kLargestStar) return false;
    std::vector<int> poly;
    bool open = false;
    if (!starPolygon(w, v, poly, open)) return false;
    if (open != static_cast<bool>(w.fixed[v - 1])) return false;  // a held interior node stays
    return open ? recutWithNewCentre(w, star, poly) : Recut(w, star, poly, v).run();
}

// The two elements on either side of side k of the element in `slot` made
// anew as one of the other two cuts of the hexagon they cover.
bool turnSide(Work& w, int slot, int k)
{
    const Quad q = w.quads[slot];
    const int p = q[k], r = q[(k + 1) % 4];
    int other = -1;
    for (int s : w.at[p - 1]) {
        if (s == slot) continue;
        const Quad& o = w.quads[s];
        for (int m = 0; m < 4; ++m)
            if (o[m] == r && o[(m + 1) % 4] == p) other = s;
    }
    if (other < 0) return false;
    const Quad& o = w.quads[other];
    const int m = static_cast<int>(std::find(o.begin(), o.end(), r) - o.begin());
    // Counter-clockwise: round this element from r, then round the other from p.
    std::vector<int> poly{r, q[(k + 2) % 4], q[(k + 3) % 4], p, o[(m + 2) % 4], o[(m + 3) % 4]};
    std::vector<int> sorted = poly;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return false;
    return recutWithNewCentre(w, {slot, other}, poly);
}

}  // namespace

int reconnectPoorElements(RegionRecord& region, std::vector<char>* touched)
{
    if (region.elements.empty() || region.neighbours.size() != region.elements.size() ||
        region.adjacency.size() != region.nodes.size())
        return 0;
    for (const MeshElement& el : region.elements)
        if (el.w[4] == 0) return 0;

    const std::size_t count = region.nodes.size();
    Work w{region.nodes,
           {},
           std::vector<std::vector<int>>(count),
           std::vector<char>(count, 0),
           std::vector<char>(count, 0),
           std::vector<char>(count, 0)};
    for (std::size_t k = 0; k < region.nodes.size(); ++k) w.fixed[k] = region.adjacency[k].name < 0;
    w.quads.reserve(region.elements.size());
    for (const MeshElement& el : region.elements) {
        w.quads.push_back(Quad{el.w[1], el.w[2], el.w[3], el.w[4]});
        w.attach(static_cast<int>(w.quads.size()) - 1);
    }

    int made = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::pair<double, int>> poor;
        for (std::size_t slot = 0; slot < w.quads.size(); ++slot) {
            if (w.quads[slot][0] == 0) continue;
            const double score = quadScore(w.quads[slot], w.nodes);
            if (score < 1.0) poor.push_back({score, static_cast<int>(slot)});
        }
        if (poor.empty()) break;
        std::sort(poor.begin(), poor.end());
        if (poor.size() > kPoorPerRound) poor.resize(kPoorPerRound);
        int madeNow = 0;
        for (const auto& [score, slot] : poor) {
            if (w.quads[slot][0] == 0 || quadScore(w.quads[slot], w.nodes) >= 1.0) continue;
            const Quad corners = w.quads[slot];
            bool done = false;
            for (int n : corners)
                if (!done && !w.gone[n - 1] && reconnectAt(w, n)) done = true;
            for (int k = 0; k < 4 && !done; ++k) done = turnSide(w, slot, k);
            if (done) ++madeNow;
        }
        made += madeNow;
        if (madeNow == 0) break;
    }
    if (made == 0) return 0;
    rebuildRegionFromQuads(region, QuadRemake{w.nodes, w.quads, w.fixed, w.gone, &w.touched}, openSidesOf(region),
                           touched);
    return made;
}

}  // namespace tessaro
