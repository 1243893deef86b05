#include "Tessaro_DLL/structure/StructureLines.h"

#include <cmath>

#include "Tessaro_DLL/mapped/Midside.h"

namespace tessaro {

namespace {

constexpr double kCoincide = 1e-8;
// Share of an own line's length within which a mesh node lies on its path.
constexpr double kPathShare = 1e-6;

bool coincide(double xa, double ya, double xb, double yb) { return std::hypot(xa - xb, ya - yb) < kCoincide; }

// Id of the first structure node among the first `count` at the point, 0
// when none.
int structureNodeAt(const std::vector<FemNode>& nodes, std::size_t count, double x, double y)
{
    for (std::size_t k = 0; k < count && k < nodes.size(); ++k)
        if (coincide(nodes[k].x, nodes[k].y, x, y)) return nodes[k].id;
    return 0;
}

void insertOwnLines(int meshNodeCount, StructureOutput& out, const StructureElementRecord& element)
{
    const std::size_t before = out.nodes.size();
    int appended = 0;
    for (const FemNode& own : element.nodes) {
        if (structureNodeAt(out.nodes, before, own.x, own.y) != 0) continue;
        ++appended;
        out.nodes.push_back(FemNode{meshNodeCount + static_cast<int>(before) + appended, own.x, own.y});
    }
    const int firstNumber = static_cast<int>(out.ownLines.size()) + 1;
    for (std::size_t k = 0; k < element.lines.size(); ++k) {
        LineElement line = element.lines[k];
        line.w[0] = firstNumber + static_cast<int>(k);
        for (const int word : {1, 3}) {
            const int own = line.w[word];
            if (own < 1 || own > static_cast<int>(element.nodes.size())) continue;
            const FemNode& at = element.nodes[own - 1];
            const int id = structureNodeAt(out.nodes, out.nodes.size(), at.x, at.y);
            if (id != 0) line.w[word] = id;
        }
        line.w[6] = element.value5;
        out.ownLines.push_back(line);
    }
}

// A kind 2 line over side s of a surface element.
LineElement sideLine(int number, const MeshElement& el, int s, int sides, const StructureElementRecord& element)
{
    LineElement line;
    line.w[0] = number;
    line.w[1] = el.w[1 + s];
    line.w[2] = el.w[1 + sides + s];
    line.w[3] = el.w[1 + (s + 1) % sides];
    line.w[4] = element.value4;
    line.w[5] = element.kind;
    line.w[6] = element.value5;
    return line;
}

// The element sides of the mesh by their end nodes, either way round: for
// each node its neighbours along sides, with the first element side (in
// list order) that joins them.
struct SideStep {
    int node = 0, element = 0, side = 0;
};

class MeshSides {
public:
    MeshSides(const std::vector<MeshElement>& elements, int nodeCount, int sides) : steps_(nodeCount + 1)
    {
        for (std::size_t e = 0; e < elements.size(); ++e)
            for (int s = 0; s < sides; ++s) {
                const int m1 = elements[e].w[1 + s], m2 = elements[e].w[1 + (s + 1) % sides];
                if (m1 < 1 || m2 < 1 || m1 > nodeCount || m2 > nodeCount) continue;
                add(m1, m2, static_cast<int>(e), s);
                add(m2, m1, static_cast<int>(e), s);
            }
    }
    const std::vector<SideStep>& from(int node) const { return steps_[node]; }

private:
    void add(int from, int to, int element, int side)
    {
        for (const SideStep& known : steps_[from])
            if (known.node == to) return;
        steps_[from].push_back(SideStep{to, element, side});
    }
    std::vector<std::vector<SideStep>> steps_;
};

// The path of one own line from a to b that mesh nodes must lie on: the
// straight line, or the circle of the element's arc.
struct LinePath {
    double ax = 0, ay = 0, bx = 0, by = 0;
    bool arc = false;
    double cx = 0, cy = 0, r = 0;
    double tolerance = 0;

    bool holds(double x, double y) const
    {
        if (arc) return std::fabs(std::hypot(x - cx, y - cy) - r) <= tolerance;
        const double dx = bx - ax, dy = by - ay, L = std::hypot(dx, dy);
        return std::fabs((x - ax) * dy - (y - ay) * dx) / L <= tolerance;
    }
};

// The circle through three points; false when they are in line.
bool circleThrough(const FemNode& p, const FemNode& q, const FemNode& r, double& cx, double& cy, double& radius)
{
    const double bx = q.x - p.x, by = q.y - p.y, qx = r.x - p.x, qy = r.y - p.y;
    const double d = 2.0 * (bx * qy - by * qx);
    if (d == 0.0) return false;
    const double b2 = bx * bx + by * by, q2 = qx * qx + qy * qy;
    cx = p.x + (qy * b2 - by * q2) / d;
    cy = p.y + (bx * q2 - qx * b2) / d;
    radius = std::hypot(p.x - cx, p.y - cy);
    return true;
}

// The element sides from a to b along the line's path: each step goes to
// the neighbour on the path nearest ahead, until b is reached. A line
// divided more coarsely than the mesh sides along it thus takes every node
// between its ends. False when no such chain exists.
bool chainOfSides(const MeshSides& sides, const std::vector<FemNode>& nodes, const LinePath& path, int& node,
                  std::vector<SideStep>& chain)
{
    chain.clear();
    auto toB = [&](int n) { return std::hypot(nodes[n - 1].x - path.bx, nodes[n - 1].y - path.by); };
    if (node == 0) {
        double best = path.tolerance;
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            const double d = std::hypot(nodes[k].x - path.ax, nodes[k].y - path.ay);
            if (d <= best) {
                best = d;
                node = static_cast<int>(k) + 1;
            }
        }
        if (node == 0) return false;
    }
    const std::size_t limit = nodes.size();
    while (toB(node) > path.tolerance) {
        const SideStep* next = nullptr;
        double nextAdvance = 0.0;
        for (const SideStep& step : sides.from(node)) {
            const FemNode& p = nodes[step.node - 1];
            const double advance = toB(node) - toB(step.node);
            if (!(advance > path.tolerance) || !path.holds(p.x, p.y)) continue;
            if (next == nullptr || advance < nextAdvance) {
                next = &step;
                nextAdvance = advance;
            }
        }
        if (next == nullptr || chain.size() >= limit) return false;
        chain.push_back(SideStep{node, next->element, next->side});
        node = next->node;
    }
    return true;
}

// Lays the element's own lines on chains of mesh sides; the number of own
// lines that no chain follows.
int insertLinesAlongSides(bool quadrilateral, StructureOutput& out, const std::vector<MeshElement>& elements,
                          const std::vector<FemNode>& nodes, const StructureElementRecord& element)
{
    const int sides = quadrilateral ? 4 : 3;
    int number = static_cast<int>(out.sideLines.size() + out.ownLines.size()) + 1;
    const MeshSides mesh(elements, static_cast<int>(nodes.size()), sides);
    const int ownCount = static_cast<int>(element.nodes.size());
    LinePath circle;
    if (ownCount >= 3 && !element.lines.empty() && element.lines.front().w[8] == entity_code::kArc)
        circle.arc = circleThrough(element.nodes[0], element.nodes[ownCount / 2], element.nodes[ownCount - 1],
                                   circle.cx, circle.cy, circle.r);
    int unlaid = 0, node = 0;
    std::vector<SideStep> chain;
    for (const LineElement& own : element.lines) {
        const int a = own.w[1], b = own.w[3];
        if (a < 1 || b < 1 || a > ownCount || b > ownCount) {
            ++unlaid;
            continue;
        }
        LinePath path = circle;
        path.ax = element.nodes[a - 1].x;
        path.ay = element.nodes[a - 1].y;
        path.bx = element.nodes[b - 1].x;
        path.by = element.nodes[b - 1].y;
        path.tolerance = kPathShare * std::hypot(path.bx - path.ax, path.by - path.ay);
        if (!(path.tolerance > 0.0) || !chainOfSides(mesh, nodes, path, node, chain)) {
            ++unlaid;
            node = 0;
            continue;
        }
        for (const SideStep& step : chain)
            out.sideLines.push_back(sideLine(number++, elements[step.element], step.side, sides, element));
    }
    return unlaid;
}

int insertSideLines(bool quadrilateral, StructureOutput& out, const std::vector<MeshElement>& elements,
                    const std::vector<FemNode>& nodes, const std::vector<BoundarySide>& interfaceSides,
                    const StructureElementRecord& element)
{
    const int sides = quadrilateral ? 4 : 3;
    int number = static_cast<int>(out.sideLines.size() + out.ownLines.size()) + 1;
    bool laid = false;
    for (const BoundarySide& side : interfaceSides) {
        if (side.code != element.value5) continue;
        if (side.element < 1 || side.element > static_cast<int>(elements.size())) continue;
        out.sideLines.push_back(sideLine(number++, elements[side.element - 1], side.side, sides, element));
        laid = true;
    }
    // A line whose value no interface run carries is laid along the
    // element sides its own lines run on, as when there are no interfaces.
    return laid ? 0 : insertLinesAlongSides(quadrilateral, out, elements, nodes, element);
}

}  // namespace

int insertStructureElementLines(int meshNodeCount, bool quadrilateral, StructureOutput& out,
                                const std::vector<MeshElement>& elements, const std::vector<FemNode>& nodes,
                                const std::vector<BoundarySide>& interfaceSides, const StructureElementRecord& element)
{
    if (element.kind == structure_kind::kOwnNodes)
        insertOwnLines(meshNodeCount, out, element);
    else if (element.kind == structure_kind::kAlongSides)
        return insertSideLines(quadrilateral, out, elements, nodes, interfaceSides, element);
    return 0;
}

void addLineMidNodes(int meshNodeCount, const std::deque<GeometryEntityRecord>& entities, StructureOutput& out)
{
    const int before = static_cast<int>(out.nodes.size());
    auto nodeOf = [&](int id) -> const FemNode* {
        const int local = id - meshNodeCount;
        return local >= 1 && local <= before ? &out.nodes[local - 1] : nullptr;
    };
    for (LineElement& line : out.ownLines) {
        const FemNode* a = nodeOf(line.w[1]);
        const FemNode* b = nodeOf(line.w[3]);
        if (a == nullptr || b == nullptr) continue;
        double x = 0.5 * (a->x + b->x), y = 0.5 * (a->y + b->y);
        if (line.w[8] == entity_code::kArc)
            for (const GeometryEntityRecord& entity : entities)
                if (entity.index == line.w[7]) {
                    arcMidpoint(entity, a->x, a->y, b->x, b->y, x, y);
                    break;
                }
        const int id = meshNodeCount + 1 + static_cast<int>(out.nodes.size());
        out.nodes.push_back(FemNode{id, x, y});
        line.w[2] = id;
    }
}

}  // namespace tessaro
