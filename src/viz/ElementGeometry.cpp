/*
 * Gathers the nodes of one element row once and answers points, side points, corner distances and
 * nodal result values from them through the model's interpolation. It also holds three small
 * drawing helpers: a guard that turns on polygon offset for its lifetime, a count of screen
 * segments for a length, and a lookup of side flags. An ElementNodes fills its coordinate arrays
 * only when every node row resolves, so callers check Complete() before asking it for points.
 */
#include "viz/ElementGeometry.h"

#include <cmath>

#include "model/Interpolation.h"
#include "model/ModelCodes.h"
#include "platform/gl/GlIncludes.h"

namespace viz {

int ElementNodeCount(const ModelData& model) {
    const int kind = model.GetNodesPerElement();
    return IsCode(kind, ElementKind::Linear4) || IsCode(kind, ElementKind::Quad8) ? kind
                                                                                  : CodeNumber(ElementKind::Quad9);
}

ElementNodes::ElementNodes(const ModelData& model, int element, int deformed, int step, double factor)
    : model_(model), element_(element), deformed_(deformed), factor_(factor), kind_(model.GetNodesPerElement()),
      count_(ElementNodeCount(model)) {
    const ElementTable* table = model.GetElementTable();
    const ElementRow* row = table ? table->RowOrNull(element) : nullptr;
    const NodeTable* nodes = model.GetNodeTable();
    // A missing table or row, a row with fewer nodes than the kind needs, or an unknown node
    // returns with complete_ still false and the coordinate arrays left at zero.
    if (!row || !nodes || static_cast<int>(row->nodes.size()) < count_) return;
    for (int k = 0; k < count_; ++k) {
        rows_[k] = model.NodeRowOfNumber(row->nodes[static_cast<std::size_t>(k)]);
        if (!nodes->RowOrNull(rows_[k])) return;
    }
    // Reached only once every node row has resolved, so the model reads coordinates and the step's
    // displacements for an element whose nodes all exist.
    model.GetElementNodeCoords(x_, y_, z_, dx_, dy_, dz_, rx_, ry_, rz_, element, deformed, step);
    complete_ = true;
}

void ElementNodes::Point(double xi, double eta, double zeta, int thickness, double& x, double& y, double& z) const {
    model_.InterpolateAtPoint(x, y, z, {x_, y_, z_, dx_, dy_, dz_},
                              {element_, xi, eta, deformed_, thickness, zeta, factor_});
}

void ElementNodes::SidePoint(int side, double s, double zeta, int thickness, double& x, double& y, double& z) const {
    double xi = 0.0, eta = 0.0;
    // The side is turned into local (xi, eta) and then evaluated like any other point, so side
    // points follow the same shape functions as faces.
    ModelData::SideLocalCoordinates(xi, eta, side, s);
    Point(xi, eta, zeta, thickness, x, y, z);
}

double ElementNodes::CornerDistance(int a, int b) const { return NodeDistance(a, b, x_, y_, z_); }

void ElementNodes::ColumnValues(int column, int step, double* values) const {
    // values must have room for count_ entries; each is read by the node's row position, not its
    // number.
    for (int k = 0; k < count_; ++k) values[k] = model_.GetResultValue(column, rows_[k], step);
}

FacesBehindLines::FacesBehindLines() {
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Factor and units of 1 push filled polygons slightly back in depth, so lines lying exactly on
    // them pass the depth test.
    glPolygonOffset(1.0f, 1.0f);
}

FacesBehindLines::~FacesBehindLines() { glDisable(GL_POLYGON_OFFSET_FILL); }

int ScreenSegments(double symbolScale, double length, double pixels) {
    const double raw = symbolScale * length / pixels;
    // Worked example: scale 2, length 37, 10 pixels gives raw 7.4, truncated to 7, raised to 8;
    // raw 0.5 gives 0, raised to 2; anything above a million is capped first.
    int m = raw > 1e6 ? 1000000 : static_cast<int>(raw);
    if (m % 2) ++m;
    return m < 2 ? 2 : m;
}

int EdgeFlag(const ModelData& model, int element, int side) {
    const std::size_t at = static_cast<std::size_t>(element) * 4 + static_cast<std::size_t>(side);
    // The flag of side s of element e sits at 4e + s, e.g. element 3 side 2 at 14; a table of any
    // other size than four per element reads as 0.
    if (model.edgeFlags.size() != static_cast<std::size_t>(model.GetElementCount()) * 4) return 0;
    return model.edgeFlags[at];
}

}  // namespace viz
