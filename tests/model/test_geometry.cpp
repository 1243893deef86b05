// View support of the model: node lookup and positions, node paths,
// colour ramp, view window and viewport tests, normals,
// edge-load shapes.

#include <gtest/gtest.h>

#include <cmath>

#include "model/Interpolation.h"
#include "test_solver_input_support.h"

using bridgetest::ReadModelText;
using bridgetest::Scratch;
using bridgetest::WriteAll;

namespace {

// Three nodes numbered 1, 4, 9 along y, one 4-node element, and one result
// step 1 where node row r has displacement x 0.1 (r + 1), y 0.01 and
// column 12 = 10 r.
void ModelWithResults(ModelData& m) {
    // The nodes lie in the y–z plane: 1 at (0, 0), 4 at (3, 0), 9 at (3, 4) and 10 at (0, 4). The
    // four-node element takes them in that order.
    const std::string text =
        "V4.1\nNODE_DATA\n*\t1\t0\t0\t0\n*\t4\t0\t3\t0\n*\t9\t0\t3\t4\n*\t10\t0\t0\t4\nEND_NODE_DATA\n"
        "ELEMENT_DATA\n\tLINEAR4\tNORMAL_INTEGRATION\n*\t1\t1\t1\t4\t9\t10\nEND_ELEMENT_DATA\nEND_DATA\n";
    ASSERT_EQ(ReadModelText(m, text).Code(), 0);
    // The results text has a header naming 26 columns. Each row gives the node row number from 1,
    // then the 26 values, written to six decimals; that is enough for these values.
    std::string sds = "step_data 26";
    for (int c = 0; c < 26; ++c) sds += " c";
    sds += "\nSTEP 1\n";
    for (int r = 0; r < 4; ++r) {
        sds += std::to_string(r + 1);
        for (int c = 0; c < 26; ++c) {
            const double v = c == 0 ? 0.1 * (r + 1) : c == 1 ? 0.01 : c == 12 ? 10.0 * r : 0.0;
            sds += " " + std::to_string(v);
        }
        sds += "\n";
    }
    sds += "END_STEP_DATA\n";
    Scratch dir;
    WriteAll(dir.File("r.sds"), sds);
    ASSERT_EQ(m.ReadResultsFile(dir.File("r.sds")).Code(), 0);
}

}  // namespace

TEST(ModelGeometry, NodesPathsAndDeformedPositions) {
    ModelData m;
    ModelWithResults(m);
    // The point is matched exactly: an offset of 1e−9 already gives −1.
    EXPECT_EQ(m.NodeAtPoint(3, 4), 9);
    EXPECT_EQ(m.NodeAtPoint(3, 4 + 1e-9), -1);
    ModelData empty;
    EXPECT_EQ(empty.NodeAtPoint(0, 0), -1);

    std::vector<double> d;
    // Distances are measured straight from the first node of the path, not accumulated along it.
    // Node 9 lies √(3² + 4²) = 5 from node 1.
    m.NodePathDistances(d, {1, 4, 9});
    EXPECT_EQ(d, (std::vector<double>{0, 3, 5}));
    // A single unknown node empties the whole result.
    m.NodePathDistances(d, {1, 5, 9});  // 5 names no node
    EXPECT_TRUE(d.empty());

    std::vector<double> v;
    // Node 9 is row 2, so its column 12 value is 10 × 2 = 20. Node 4 gives 10. The absent node 5
    // gives 0, and node 1, as row 0, also gives 0.
    m.NodePathValues(v, {9, 4, 5, 1}, 12);
    EXPECT_EQ(v, (std::vector<double>{20, 10, 0, 0}));  // by node row, absent nodes 0

    double x, y, z;
    // Row 2 is node 9. Its x displacement 0.3, scaled by 2, is drawn as −0.6. Its y becomes 3 +
    // 0.01 × 2.
    m.NodePosition(x, y, z, 2, 1, 1, 2.0);
    EXPECT_DOUBLE_EQ(x, -0.6);  // x displacement drawn negated
    EXPECT_DOUBLE_EQ(y, 3.02);
    EXPECT_DOUBLE_EQ(z, 4.0);
    // With the second argument 0 instead of 1, the position stays undeformed.
    m.NodePosition(x, y, z, 2, 0, 1, 2.0);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 3.0);

    // A deformed element point and the half-thickness offset.
    m.ElementPointAtLocal(x, y, z, 1, 1, 0, -1.0, -1.0, 0, 0.0, 2.0);
    // Local corner (−1, −1) lands on node 1, whose x displacement 0.1 is scaled by 2 and negated.
    EXPECT_DOUBLE_EQ(x, -0.2);
    double nx[9], ny[9], nz[9], dx[9], dy[9], dz[9], rx[9], ry[9], rz[9];
    // Index 2 is node 9, with y = 3. Index 3 is node 10, at row 3, whose x displacement 0.4 comes
    // back negated.
    m.GetElementNodeCoords(nx, ny, nz, dx, dy, dz, rx, ry, rz, 0, 1, 1);
    EXPECT_EQ(ny[2], 3.0);
    EXPECT_DOUBLE_EQ(dx[3], -0.4);
    EXPECT_DOUBLE_EQ(dy[3], 0.01);
}

TEST(ModelGeometry, ColorRampStops) {
    struct Case {
        double value, max, min;
        RampColor color;
    };
    // A range of 18 places the stops min + range / 18, min + range / 3, the middle, max − range /
    // 3 and max − range / 18 on the whole numbers 1, 6, 9, 12 and 17.
    const Case cases[] = {
        {5, 1, 1, {0, 0, 128}},                                // degenerate range
        {-3, 18, 0, {0, 0, 160}},                              // below the minimum
        {0, 18, 0, {0, 0, 160}},    {1, 18, 0, {0, 0, 255}},   // min + range / 18
        {6, 18, 0, {0, 255, 255}},                             // min + range / 3
        {9, 18, 0, {63, 255, 63}},                             // middle
        {12, 18, 0, {255, 255, 0}},                            // max - range / 3
        {17, 18, 0, {255, 0, 0}},                              // max - range / 18
        {18, 18, 0, {160, 0, 0}},   {40, 18, 0, {160, 0, 0}},  // above the maximum
    };
    for (const Case& c : cases) {
        const RampColor got = ColorRamp(c.value, c.max, c.min);
        EXPECT_EQ(got, c.color) << c.value << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b);
    }
}

TEST(ModelGeometry, NormalsMarksAndEdgeLoadShapes) {
    // The triangle lies in the x–y plane, so its normal is the unit z vector. The edge lengths 2
    // and 3 do not scale it.
    const float x[3] = {0, 2, 0}, y[3] = {0, 0, 3}, z[3] = {0, 0, 0};
    float n[3];
    ComputeFaceNormal(x, y, z, n);
    EXPECT_EQ(n[2], 1.0f);
    const float same[3] = {1, 1, 1};
    // Three coincident points give a zero normal.
    ComputeFaceNormal(same, same, same, n);
    EXPECT_EQ(n[0], 0.0f);

    std::vector<int> list;
    std::vector<unsigned char> marks;
    // The first lookup of a value appends it and returns false. A later lookup of the same value
    // returns true. The list keeps first-seen order.
    EXPECT_FALSE(TableLookupIndex(7, list, marks));
    EXPECT_TRUE(TableLookupIndex(7, list, marks));
    EXPECT_FALSE(TableLookupIndex(2, list, marks));
    EXPECT_EQ(list, (std::vector<int>{7, 2}));

    ModelData m;
    // The QUAD8 element names node 1 nine times, only to give the model an element of that kind.
    const std::string text =
        "V4.1\nNODE_DATA\n*\t1\t0\t0\t0\nEND_NODE_DATA\n"
        "ELEMENT_DATA\n\tQUAD8\tNORMAL_INTEGRATION\n*\t1\t1\t1\t1\t1\t1\t1\t1\t1\t1\nEND_ELEMENT_DATA\nEND_DATA\n";
    ASSERT_EQ(ReadModelText(m, text).Code(), 0);
    double w[8];
    m.EdgeLoadShape(w, 2, -4, 1, 0, 4, 1);
    EXPECT_EQ(std::vector<double>(w, w + 8), (std::vector<double>{-1, 0, 0, 0.5, 0, 0, 0, 0.25}));
    // Only the last argument differs from the call above, and it flips just the first weight, from
    // −1 to 1.
    m.EdgeLoadShape(w, 2, -4, 1, 0, 4, 5);
    EXPECT_EQ(std::vector<double>(w, w + 8), (std::vector<double>{1, 0, 0, 0.5, 0, 0, 0, 0.25}));
    // All-zero inputs give eight zero weights.
    m.EdgeLoadShape(w, 0, 0, 0, 0, 2, 1);
    EXPECT_EQ(std::vector<double>(w, w + 8), std::vector<double>(8, 0.0));
}
