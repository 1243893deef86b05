// What the drawing and the dialogs take from the model's geometry: the node
// at a point and node positions (displaced by a step's results), node-path
// abscissas and values, a set's member list by name, grid-line sums and the
// nodal shape of an edge load; and the drawing's free helpers: the colour
// ramp of the contours, face normals and the marking of numbers met once.

#include <algorithm>
#include <cmath>

#include "model/Interpolation.h"
#include "model/ModelData.h"
#include "model/SetWalk.h"

// Walks the node table from its head and returns the id of the first row whose y and z both lie
// within 1e-10 of the point; x is not compared, and the result is -1 when there is no table or no
// row matches.
int ModelData::NodeAtPoint(double y, double z) const {
    if (!nodeTable) return -1;
    for (const NodeRow* r = nodeTable->GetHead(); r; r = r->next)
        if (std::fabs(r->y - y) < 1e-10 && std::fabs(r->z - z) < 1e-10) return r->id;
    return -1;
}

void ModelData::NodePosition(double& x, double& y, double& z, int nodeRow, int deformed, int step,
                             double factor) const {
    const NodeRow* r = nodeTable ? nodeTable->RowOrNull(nodeRow) : nullptr;
    x = y = z = 0.0;
    if (!r) return;
    x = r->x;
    y = r->y;
    z = r->z;
    // Any deformed value above zero adds the step's displacements scaled by factor; a step with no
    // results reads 0 for each, so the node stays at its stored place.
    if (deformed > 0) {
        // The picture's x axis points against the stored displacement x.
        x -= GetDispX(nodeRow, step) * factor;
        y += GetDispY(nodeRow, step) * factor;
        z += GetDispZ(nodeRow, step) * factor;
    }
}

void ModelData::NodePathDistances(std::vector<double>& out, const std::vector<int>& nodes) const {
    out.clear();
    if (!nodeTable || nodes.empty()) return;
    // All rows are found before any distance is written, so one unknown node number leaves out
    // empty rather than partly filled.
    std::vector<const NodeRow*> rows;
    for (int n : nodes) {
        const NodeRow* r = nodeTable->RowOrNull(NodeRowOfNumber(n));
        if (!r) return;
        rows.push_back(r);
    }
    // Each distance is the straight y-z distance from the first node, not a running length along
    // the path: nodes at (0,0), (3,4), (0,0) give 0, 5, 0.
    for (const NodeRow* r : rows) {
        const double dy = r->y - rows[0]->y, dz = r->z - rows[0]->z;
        out.push_back(std::sqrt(dy * dy + dz * dz));
    }
}

void ModelData::NodePathValues(std::vector<double>& out, const std::vector<int>& nodes, int column) const {
    out.clear();
    for (int n : nodes) {
        const int row = NodeRowOfNumber(n);
        // Values always come from step 1; a node number without a row yields 0, so out keeps one
        // entry per node.
        out.push_back(row >= 0 ? GetResultValue(column, row, 1) : 0.0);
    }
}

SetMemberList* ModelData::FindSetTable(SetKind kind, const std::string& name) const {
    // Null when no set has the name or when the set has no member list, as "ALL" has.
    const SetRow* set = setwalk::FindSetRow(GetSetTable(kind), name);
    return set ? set->members.get() : nullptr;
}

double ModelData::SumTableColumn(GridDirection direction) const {
    const NodeTable* t = GetGridTable(direction);
    double sum = 0.0;
    if (t)
        for (const NodeRow* r = t->GetHead(); r; r = r->next) sum += r->x;
    return sum;
}

int ModelData::SumTableCounts(GridDirection direction) const {
    const NodeTable* t = GetGridTable(direction);
    int sum = 0;
    if (t)
        for (const NodeRow* r = t->GetHead(); r; r = r->next) sum += r->id;
    return sum;
}

void ModelData::EdgeLoadShape(double* weights, double value1, double value2, double value3, int, int side,
                              int style) const {
    const int kind = GetNodesPerElement();
    // The count is the element's node count for Linear4 and Quad8 codes; for any other code it is
    // the Quad9 code's number.
    const int count =
        IsCode(kind, ElementKind::Linear4) || IsCode(kind, ElementKind::Quad8) ? kind : CodeNumber(ElementKind::Quad9);
    std::fill(weights, weights + count, 0.0);
    // A side outside 1..4 leaves every weight at zero.
    if (side < 1 || side > 4) return;
    weights[side - 1] = value1;
    // The side's own corner takes value1 and the next corner takes value2; side % 4 wraps side 4
    // to corner 0. With more than four nodes, value3 goes to the mid-side node at side + 3. For
    // side 4 this sets weights[3], weights[0] and weights[7].
    weights[side % 4] = value2;
    if (count > 4) weights[side + 3] = value3;
    double largest = 0.0;
    for (int k = 0; k < count; ++k) largest = std::max(largest, std::fabs(weights[k]));
    // Scales so that the largest magnitude is 1: value1 2 and value2 -4 become 0.5 and -1.
    // All-zero weights stay zero.
    if (largest != 0.0)
        for (int k = 0; k < count; ++k) weights[k] /= largest;
    if (style > 3)
        for (int k = 0; k < count; ++k) weights[k] = std::fabs(weights[k]);
}

// ---------------------------------------------------------------------------
// Free helpers of the drawing

RampColor ColorRamp(double value, double max, double min) {
    const float fmin = static_cast<float>(min), fmax = static_cast<float>(max);
    const float v0 = static_cast<float>(value);
    const float third = (fmax - fmin) / 3.0f;
    const float upper = fmax - third, lower = fmin + third;
    auto byte = [](float c) {
        const float clamped = std::clamp(c, 0.0f, 255.0f);
        return static_cast<unsigned char>(clamped);
    };
    // The range is split into thirds. When the middle third has almost no width, as when max
    // equals min, one fixed dark blue is returned.
    if (std::fabs(upper - lower) < 1e-6f) return {0, 0, 128};
    // Values below min count as min. In the first sixth of the lower third, blue rises from 160 to
    // 255; over the rest of that third, green rises from 0 with blue held at 255.
    if (v0 <= lower) {
        const float v = std::max(v0, fmin);
        const float r = fmin + (lower - fmin) / 6.0f;
        if (v <= r) return {0, 0, byte(160.0f + 95.0f * (v - fmin) / (r - fmin))};
        return {0, byte(255.0f * (v - r) / (lower - r)), 255};
    }
    // This mirrors the lower third. Green falls to 0 with red held at 255, then in the last sixth
    // red darkens to 160 at max.
    if (v0 >= upper) {
        const float v = std::min(v0, fmax);
        const float u = upper + 5.0f * (fmax - upper) / 6.0f;
        if (v >= u) return {byte(160.0f + 95.0f * (fmax - v) / (fmax - u)), 0, 0};
        return {255, byte(255.0f * (u - v) / (u - upper)), 0};
    }
    // t runs from 0 at upper to 1 at lower. With min 0 and max 3, the value 1.5 gives t 0.5, and
    // so {63, 255, 63}.
    const float t = (upper - v0) / (upper - lower);
    return {byte(255.0f * (1.0f - t) * (1.0f - t)), 255, byte(255.0f * t * t)};
}

// Only the first three vertices are used, through the cross product of the edges from vertex 0.
// Collinear vertices give a zero normal, because the length is then taken as 1.
void ComputeFaceNormal(const float* x, const float* y, const float* z, float* normal) {
    const float ux = x[1] - x[0], uy = y[1] - y[0], uz = z[1] - z[0];
    const float vx = x[2] - x[0], vy = y[2] - y[0], vz = z[2] - z[0];
    float nx = uy * vz - uz * vy;
    float ny = uz * vx - ux * vz;
    float nz = ux * vy - uy * vx;
    float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length == 0.0f) length = 1.0f;
    normal[0] = nx / length;
    normal[1] = ny / length;
    normal[2] = nz / length;
}

// Returns true for an id below 1 or one already marked. Otherwise the id is marked, appended to
// list, and false is returned. For id 5 on empty marks, marks grows to 5 with marks[4] set; a
// second call with 5 returns true.
bool TableLookupIndex(int id, std::vector<int>& list, std::vector<unsigned char>& marks) {
    if (id < 1) return true;
    const std::size_t k = static_cast<std::size_t>(id - 1);
    if (k >= marks.size()) marks.resize(k + 1, 0);
    if (marks[k]) return true;
    marks[k] = 1;
    list.push_back(id);
    return false;
}
