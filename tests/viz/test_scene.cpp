// The scene drawn into an off-screen context: what feedback, selection,
// recorded texts and pixels show for the options of the view.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "VizTestSupport.h"
#include "model/Interpolation.h"
#include "platform/gl/GlIncludes.h"
#include "viz/ItemWalk.h"
#include "viz/Scene.h"
#include "viz/Text.h"

using viztest::Canvas;
using viztest::Feedback;

namespace {

// Counts the recorded triangles whose colour matches exactly. The tests count pink (255, 192, 203)
// for faces and other exact colours for highlights.
int CountColored(const Feedback& f, int r, int g, int b) {
    int n = 0;
    for (const auto& c : f.triangleColors) n += c[0] == r && c[1] == g && c[2] == b;
    return n;
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(canvas.Ok());
        ASSERT_TRUE(viztest::LoadFixture(model, "slab_2x2_q4.slb"));
        ASSERT_EQ(model.GetElementCount(), 4);
        canvas.FitModel(model);
        // With lighting off, the recorded vertex colours are the colours drawn, not colours shaded
        // by OpenGL lighting.
        glDisable(GL_LIGHTING);
    }

    Feedback Scene(const DisplayOptions& o) {
        // Draws the scene with the fixture's contour limits and records every triangle, point and
        // segment it produces.
        return canvas.RecordFeedback([&] { viz::DrawScene(model, o, limits, {}); });
    }

    Canvas canvas{300, 300};
    ModelData model;
    ContourLimits limits;
};

TEST_F(SceneTest, FacesSidesAndOutlinesOfTheTwoByTwoSlab) {
    // No level of 1..2 lies in the (missing, so zero) results: contour
    // options change only what happens to the faces.
    limits = {1.0, 2.0, 10, 0.1};
    const struct {
        const char* name;
        void (*set)(DisplayOptions&);
        int pinkTriangles;
        int segments;
    } cases[] = {
        {"faces and sides", [](DisplayOptions&) {}, 64, 120},
        {"boundary only", [](DisplayOptions& o) { o.boundaryOnly = 1; }, 64, 80},
        {"deformed with undeformed", [](DisplayOptions& o) { o.showDeformed = 1, o.showUndeformed = 1; }, 64, 192},
        {"undeformed alone", [](DisplayOptions& o) { o.showUndeformed = 1; }, 64, 120},
        {"no solid faces", [](DisplayOptions& o) { o.solidFaces = 0; }, 0, 120},
        {"contour lines keep faces",
         [](DisplayOptions& o) { o.contourColumn = 1, o.contourStyle = ContourStyle::Lines; }, 64, 120},
        {"contour fill drops faces",
         [](DisplayOptions& o) { o.contourColumn = 1, o.contourStyle = ContourStyle::Filled; }, 0, 120},
        {"fill and lines drop faces",
         [](DisplayOptions& o) { o.contourColumn = 1, o.contourStyle = ContourStyle::Both; }, 0, 120},
        {"mesh over contours", [](DisplayOptions& o) { o.contourColumn = 1, o.meshOverContours = 1; }, 0, 240},
    };
    // The counts work out as 16 triangles per element, so 4 elements give 64 pink triangles, and
    // 10 segments per side. The 12 distinct sides give 120, the 8 boundary sides give 80, and mesh
    // over contours gives 2 x 120 = 240.
    for (const auto& c : cases) {
        DisplayOptions o;
        c.set(o);
        const Feedback f = Scene(o);
        EXPECT_EQ(CountColored(f, 255, 192, 203), c.pinkTriangles) << c.name;
        EXPECT_EQ(static_cast<int>(f.segments.size()), c.segments) << c.name;
    }
}

TEST_F(SceneTest, ContourFillShadesTheFacesInRampColours) {
    // Column 1 of step 0 is set to each point's y, so the fill colour depends only on y.
    viztest::SetStepValues(model, 1, 0, [](double y, double) { return y; });
    limits = {0.0, 2.0, 10, 0.2};
    DisplayOptions o;
    o.contourColumn = 1;
    const Feedback f = Scene(o);
    EXPECT_EQ(f.triangles, 64);  // 2 x 2 cells of four triangles per element
    // Feedback gives each triangle the colour of its first vertex, the cell
    // centre: y = 0.25, 0.75, 1.25 or 1.75.
    std::set<std::array<int, 3>> expected, seen;
    for (double y : {0.25, 0.75, 1.25, 1.75}) {
        const RampColor c = ColorRamp(y, 2.0, 0.0);
        expected.insert({c.r, c.g, c.b});
    }
    seen.insert(f.triangleColors.begin(), f.triangleColors.end());
    // The colours seen must be exactly the four ramp colours expected, with none missing and no
    // extra colour.
    EXPECT_EQ(seen, expected);
}

// The displaced picture moves every node point, element side and
// highlighted node by the displacement times the display's factor: here a
// y displacement of 0.25 everywhere, so each point lies 0.25 f to the right
// of its node.
TEST_F(SceneTest, DisplacedPictureMovesByTheFactorOfTheDisplay) {
    viztest::SetStepValues(model, 1, 1, [](double, double) { return 0.25; });  // y displacement
    canvas.ViewModel(model, 50.0);                                             // room for a shift of 2 either way
    const NodeTable& nodes = *model.GetNodeTable();
    // A factor of 0 must leave every point on its node, and -2 moves it 0.5 to the left, which
    // checks the sign as well as the size of the shift.
    for (double factor : {1.0, 4.0, 0.0, -2.0}) {
        DisplayOptions o;
        o.showDeformed = 1;
        o.step = 1;
        o.nodeDisplay = 1;
        o.solidFaces = 0;
        o.deformationFactor = factor;
        const double shift = 0.25 * factor;
        const Feedback f = Scene(o);
        // One point is drawn per node, in node-table order, so point i is compared with node row
        // i.
        ASSERT_EQ(f.points, nodes.GetCount()) << factor;
        for (int i = 0; i < nodes.GetCount(); ++i) {
            double wx, wy;
            // The canvas maps model y to window x and model z to window y, so only the window x
            // carries the shift.
            canvas.ToWindow(nodes.GetRow(i)->y + shift, nodes.GetRow(i)->z, wx, wy);
            EXPECT_NEAR(f.pointVertices[i][0], wx, 1e-2) << factor << " node row " << i;
            EXPECT_NEAR(f.pointVertices[i][1], wy, 1e-2) << factor << " node row " << i;
        }
        // The slab spans y 0..2: its sides from 0 + shift to 2 + shift.
        ASSERT_FALSE(f.segments.empty());
        float left = f.segments[0].x1, right = left;
        for (const auto& sgm : f.segments) {
            left = std::min({left, sgm.x1, sgm.x2});
            right = std::max({right, sgm.x1, sgm.x2});
        }
        double wl, wr, wy;
        canvas.ToWindow(0.0 + shift, 0.0, wl, wy);
        canvas.ToWindow(2.0 + shift, 0.0, wr, wy);
        EXPECT_NEAR(left, wl, 1e-2) << factor;
        EXPECT_NEAR(right, wr, 1e-2) << factor;

        // The selection drawing of node 5 uses the same options, so its highlight must move by the
        // same shift.
        const Feedback h = canvas.RecordFeedback([&] { viz::DrawSelectionScene(model, o, PickKind::Node, "5", 0); });
        ASSERT_EQ(h.points, 1) << factor;
        const NodeRow* five = nodes.GetRow(model.NodeRowOfNumber(5));
        double hx, hy;
        canvas.ToWindow(five->y + shift, five->z, hx, hy);
        EXPECT_NEAR(h.pointVertices[0][0], hx, 1e-2) << factor;
        EXPECT_NEAR(h.pointVertices[0][1], hy, 1e-2) << factor;
    }
}

TEST_F(SceneTest, ThicknessViewDrawsBothSurfacesAndTheWalls) {
    DisplayOptions o;
    o.showThickness = 1;
    o.symbolScale = 100.0;  // sides of length 1: 100 / 20 = 5 segments, raised to 6
    // This is 4 elements x 2 surfaces x 16 triangles per surface.
    const int faces = 4 * 2 * 16;
    // This is 6 segments along a side x 4 triangles each for one wall.
    const int wall = 6 * 4;
    // 12 distinct sides carry a wall; a shared side of one material once.
    Feedback f = Scene(o);
    EXPECT_EQ(CountColored(f, 255, 192, 203), faces + 12 * wall);
    // Every side is drawn at both surfaces, its corners joined through the
    // thickness.
    EXPECT_EQ(f.segments.size(), 16u * (2 * 10 + 2));
    // Elements of different materials each draw their wall on the shared side.
    for (int e = 0; e < 4; ++e) model.GetElementTable()->GetRow(e)->material = e + 1;
    // The edge flags are rebuilt after the material change, before the scene is drawn again.
    model.BuildEdgeFlags();
    f = Scene(o);
    EXPECT_EQ(CountColored(f, 255, 192, 203), faces + 16 * wall);
    o.showThickness = 0;
    EXPECT_EQ(Scene(o).segments.size(), 120u);  // the plain view still draws shared sides once
}

TEST_F(SceneTest, SideOffsetMovesThePolylineByTheWeights) {
    const double weights[4] = {1.0, 1.0, 0.0, 0.0};  // full at corners 1 and 2, none at 3 and 4
    viz::SideLine line;
    line.element = 0;
    line.running = 1;  // side 0: eta = -1, from corner 1 to corner 2
    line.fixed = -1.0;
    const Feedback plain = canvas.RecordFeedback([&] { viz::DrawElementSide(model, line); });
    line.oz = -0.5;  // towards the middle of the slab
    const Feedback moved = canvas.RecordFeedback([&] { viz::DrawElementSide(model, line); });
    line.weights = weights;
    line.fixed = 1.0;  // side 2 has weight 0 everywhere
    const Feedback far = canvas.RecordFeedback([&] { viz::DrawElementSide(model, line); });
    line.oz = 0.0;
    const Feedback farPlain = canvas.RecordFeedback([&] { viz::DrawElementSide(model, line); });
    ASSERT_EQ(plain.segments.size(), 10u);
    ASSERT_EQ(moved.segments.size(), 10u);
    double wx, y0, y1;
    canvas.ToWindow(0.0, 0.0, wx, y0);
    canvas.ToWindow(0.0, -0.5, wx, y1);
    // Each segment's start moves by the window distance of 0.5 in z when the weights are full, and
    // does not move at all on side 2, where the weights are 0.
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_NEAR(moved.segments[i].y1 - plain.segments[i].y1, y1 - y0, 0.01);
        EXPECT_NEAR(far.segments[i].y1, farPlain.segments[i].y1, 0.01);
    }
}

TEST_F(SceneTest, OneElementAloneDrawsItsFourSides) {
    ElementTable& elements = *model.GetElementTable();
    while (elements.GetCount() > 1) elements.RemoveElementRow(1);
    model.RebuildNodeIndex();
    model.BuildEdgeFlags();
    for (int boundaryOnly : {0, 1}) {
        DisplayOptions o;
        o.boundaryOnly = boundaryOnly;
        // All four sides of a lone element are on the boundary, so both modes draw 4 x 10 = 40
        // segments.
        EXPECT_EQ(Scene(o).segments.size(), 40u) << boundaryOnly;
    }
}

TEST_F(SceneTest, AnElementNamingAMissingNodeIsLeftOut) {
    // Element row 3's third node becomes 999, a number no node has.
    model.GetElementTable()->SetNodeNumber(3, 2, 999);
    DisplayOptions o;
    o.showElementNumbers = 1;
    // The recorder is created before the scene is drawn, so it collects the element numbers drawn.
    viz::TextRecorder texts;
    const Feedback f = Scene(o);
    // Three complete elements give 3 x 16 = 48 triangles and 3 number texts.
    EXPECT_EQ(CountColored(f, 255, 192, 203), 48);
    EXPECT_EQ(texts.Texts().size(), 3u);
}

TEST_F(SceneTest, NothingIsDrawnBeforeAModelIsLoaded) {
    ModelData empty;
    empty.Reset();
    DisplayOptions o;
    // These options would draw points, numbers and element picks on a loaded model, so an empty
    // result comes from the empty model and not from the options.
    o.nodeDisplay = 3;
    o.symbolScale = 2.5;
    o.pickKind = PickKind::Element;
    viz::TextRecorder texts;
    const Feedback f = canvas.RecordFeedback([&] {
        viz::DrawScene(empty, o, {0.0, 1.0, 10, 0.1}, {});
        viz::DrawContourLegend(empty, {0.0, 1.0, 10, 0.1}, 0x000000, 300, 300, 1, ContourStyle::Filled, 0);
        viz::DrawStepCaption(empty, 300, 300, 1, ContourStyle::Filled, 1, 0);
    });
    EXPECT_EQ(f.triangles + f.points + static_cast<int>(f.segments.size()), 0);
    EXPECT_TRUE(texts.Texts().empty());
}

TEST_F(SceneTest, NodePointsAndNumbersFollowTheNodeDisplay) {
    const struct {
        int display;
        int points;
        std::size_t texts;
    } cases[] = {{0, 0, 0}, {1, 9, 0}, {2, 0, 9}, {3, 9, 9}};
    for (const auto& c : cases) {
        DisplayOptions o;
        o.nodeDisplay = c.display;
        viz::TextRecorder texts;
        EXPECT_EQ(Scene(o).points, c.points) << c.display;
        EXPECT_EQ(texts.Texts().size(), c.texts) << c.display;
    }
}

// ---- Highlights ---------------------------------------------------------------

class HighlightTest : public SceneTest {
protected:
    // The highlight uses default display options; `picked` 0 draws the current highlight, and 1
    // draws the picked style.
    Feedback Highlight(PickKind kind, const std::string& text, int picked = 0) {
        DisplayOptions o;
        return canvas.RecordFeedback([&] { viz::DrawSelectionScene(model, o, kind, text, picked); });
    }

    // Window position of node n.
    std::pair<float, float> NodeAt(int n) {
        double x, y, z, wx, wy;
        // Returns the node's window position, for comparison with the endpoints of highlighted
        // sides.
        model.NodePosition(x, y, z, model.NodeRowOfNumber(n), 0, 0, 1.0);
        canvas.ToWindow(y, z, wx, wy);
        return {float(wx), float(wy)};
    }
};

TEST_F(HighlightTest, NodeRangesNameEveryStepUpToTheLast) {
    // "3;9;3" names 3, 6 and 9, giving 3 points. "9;3" gives one point. "2,4,ALL" gives 2 + 9 =
    // 11, so a node named twice is counted twice.
    EXPECT_EQ(Highlight(PickKind::Node, "3;9;3").points, 3);
    EXPECT_EQ(Highlight(PickKind::Node, "9;3").points, 1);
    EXPECT_EQ(Highlight(PickKind::Node, "2,4,ALL").points, 11);
    EXPECT_EQ(Highlight(PickKind::Element, "ALL").triangles, 64);
}

TEST_F(HighlightTest, EmptyZeroAndUnknownTextsDrawNothing) {
    for (PickKind kind : {PickKind::Node, PickKind::Element, PickKind::Side, PickKind::Point}) {
        for (const char* text : {"0", "", "NOSUCHSET"}) {
            // For the Point kind only "0" is tried.
            if (kind == PickKind::Point && std::string(text) != "0") continue;
            const Feedback f = Highlight(kind, text);
            EXPECT_EQ(f.points + f.triangles + static_cast<int>(f.segments.size()), 0)
                << CodeNumber(kind) << " " << text;
        }
    }
    EXPECT_EQ(Highlight(PickKind::Nothing, "1").points, 0);
    // 10 is one past the 9 nodes.
    EXPECT_EQ(Highlight(PickKind::Node, "10").points, 0);  // beyond the largest node number
}

TEST_F(HighlightTest, EdgeCodeNamesOneSideOfItsElement) {
    ASSERT_TRUE(viztest::LoadFixture(model, "default_slab_q8.slb"));
    canvas.FitModel(model);
    // 50 = 4 x 12 + 2: side index 1 (xi = +1) of element 12, from its second
    // to its third corner.
    const Feedback f = Highlight(PickKind::Side, "50");
    ASSERT_EQ(f.segments.size(), 10u);
    const ElementRow* e = model.GetElementTable()->GetRow(model.ElementRowOfNumber(12));
    const auto a = NodeAt(e->nodes[1]), b = NodeAt(e->nodes[2]);
    EXPECT_NEAR(f.segments.front().x1, a.first, 0.5);
    EXPECT_NEAR(f.segments.front().y1, a.second, 0.5);
    EXPECT_NEAR(f.segments.back().x2, b.first, 0.5);
    EXPECT_NEAR(f.segments.back().y2, b.second, 0.5);
    // A highlighted side is drawn in magenta, (255, 0, 255).
    EXPECT_EQ(f.segments.front().r, 255);
    EXPECT_EQ(f.segments.front().g, 0);
    EXPECT_EQ(f.segments.front().b, 255);
    // A range names the side of every element of it.
    EXPECT_EQ(Highlight(PickKind::Side, "1;25;1;3").segments.size(), 250u);
}

TEST_F(HighlightTest, PickedItemsAreGreyAndElementsKeepADarkOutline) {
    const Feedback element = Highlight(PickKind::Element, "1", 1);
    // A picked element has its 16 triangles in grey 125 and its 40 outline segments with red 50.
    // The current (unpicked) element is cyan, and a picked side has red 100.
    EXPECT_EQ(CountColored(element, 125, 125, 125), 16);
    ASSERT_EQ(element.segments.size(), 40u);
    EXPECT_EQ(element.segments[0].r, 50);
    const Feedback current = Highlight(PickKind::Element, "1", 0);
    EXPECT_EQ(CountColored(current, 0, 255, 255), 16);
    const Feedback node = Highlight(PickKind::Node, "5", 1);
    ASSERT_EQ(node.points, 1);
    const Feedback side = Highlight(PickKind::Side, "5", 1);
    ASSERT_FALSE(side.segments.empty());
    EXPECT_EQ(side.segments[0].r, 100);
}

TEST_F(HighlightTest, PickedElementIsTranslucentGreyOverTheHighlight) {
    canvas.Clear();
    DisplayOptions o;
    viz::DrawSelectionScene(model, o, PickKind::Element, "1", 0);
    viz::DrawSelectionScene(model, o, PickKind::Element, "1", 1);
    const auto image = canvas.Read();
    // Element 1 (y 0..1, z 1..2): its centre at (0.5, 1.5).
    double wx, wy;
    canvas.ToWindow(0.5, 1.5, wx, wy);
    // Window y grows upward while the image rows are indexed from the top, so the row index is
    // flipped.
    const viztest::Rgb p = viztest::PixelAt(image, int(wx), canvas.Height() - 1 - int(wy));
    // Cyan over white, then grey at 0.75 over that.
    const double cyanR = 0.75 * 0 + 0.25 * 255, cyanG = 255.0;
    // Cyan at 0.75 over white gives r = 63.75, g = b = 255. Grey 125 at 0.75 over that then gives
    // about (109.7, 157.5, 157.5), within 3.
    EXPECT_NEAR(p.r, 0.75 * 125 + 0.25 * cyanR, 3);
    EXPECT_NEAR(p.g, 0.75 * 125 + 0.25 * cyanG, 3);
    EXPECT_NEAR(p.b, 0.75 * 125 + 0.25 * cyanG, 3);
}

TEST_F(HighlightTest, APointHighlightReadsThreeCoordinateFields) {
    char text[80];
    // The text has the same layout the equivalent-load dialog sends: three %18.8f fields, each
    // followed by two spaces.
    std::snprintf(text, sizeof text, "%18.8f  %18.8f  %18.8f  ", 0.0, 1.5, 0.5);
    const Feedback f = Highlight(PickKind::Point, text);
    ASSERT_EQ(f.points, 1);
}

TEST_F(HighlightTest, SetsNamingThemselvesAndHugeRangesStopAtTheNumbersInUse) {
    SetTable* nodeSets = model.GetSetTable(SetKind::Node);
    ASSERT_NE(nodeSets, nullptr);
    SetMemberList members;
    // The set's member list includes a row naming LOOP itself; the highlight still ends with 2
    // points.
    members.AddSetMemberRow("LOOP", 0, 1, 1);
    members.AddSetMemberRow("2", 4, 2, 1);
    nodeSets->AddSetRow("LOOP", &members);
    EXPECT_EQ(Highlight(PickKind::Node, "LOOP").points, 2);
    // The ranges reach 2000000000 but stop at the numbers in use: 9 nodes and all 4 elements (64
    // triangles).
    EXPECT_EQ(Highlight(PickKind::Node, "1;2000000000").points, 9);
    EXPECT_EQ(Highlight(PickKind::Element, "1;2000000000;1").triangles, 64);
    // The work: the set once, the ranges up to the largest number in use.
    const struct {
        SetKind kind;
        const char* text;
        long steps;
    } walks[] = {{SetKind::Node, "LOOP", 2},
                 {SetKind::Node, "1;2000000000", static_cast<long>(model.nodeLookup.Largest())},
                 {SetKind::Element, "1;2000000000;1", static_cast<long>(model.elementLookup.Largest())}};
    // Steps() bounds the work: at most 2 for the set, and at most the largest node or element
    // number for the huge ranges.
    for (const auto& w : walks) {
        viz::ItemWalk walk(model, w.kind, [](int, int) {});
        walk.Text(w.text);
        EXPECT_LE(walk.Steps(), w.steps) << w.text;
    }
}

// ---- Selection names ---------------------------------------------------------

class PickTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(canvas.Ok());
        ASSERT_TRUE(viztest::LoadFixture(model, "default_slab_q8.slb"));
        // The slab has 5 x 5 Q8 elements and 96 nodes.
        ASSERT_EQ(model.GetNodeCount(), 96);
        ASSERT_EQ(model.GetElementCount(), 25);
        canvas.FitModel(model);
    }

    std::vector<unsigned> PickAt(double y, double z, const DisplayOptions& o) {
        double wx, wy;
        canvas.ToWindow(y, z, wx, wy);
        // Converts a model (y, z) point to window coordinates and selects within a 3-pixel region
        // around it.
        return canvas.Select(wx, wy, 3.0, [&] { viz::DrawScene(model, o, {}, {}); });
    }

    Canvas canvas{400, 400};
    ModelData model;
};

TEST_F(PickTest, CentrePixelWithSolidFacesNamesTheMiddleElement) {
    DisplayOptions o;
    o.pickKind = PickKind::Element;
    const std::vector<unsigned> names = canvas.Select(200, 200, 1.0, [&] { viz::DrawScene(model, o, {}, {}); });
    ASSERT_EQ(names.size(), 1u);
    // The centre pixel of the 400 x 400 canvas is the middle element of the 25, element 13.
    // Without solid faces, nothing is named there.
    EXPECT_EQ(names[0], 13u);
    o.solidFaces = 0;
    EXPECT_TRUE(canvas.Select(200, 200, 1.0, [&] { viz::DrawScene(model, o, {}, {}); }).empty());
}

TEST_F(PickTest, SideNamesAreFourTimesTheElementPlusTheSide) {
    DisplayOptions o;
    o.pickKind = PickKind::Side;
    // The side between elements 13 and 14 (y = 0.6) is carried by 13 as its
    // side xi = +1.
    const std::vector<unsigned> names = PickAt(0.6, 0.5, o);
    ASSERT_EQ(names.size(), 1u);
    // Side index 1 (xi = +1) is named 4 x 13 + 2 = 54, which matches the 4 x 12 + 2 naming in the
    // edge test.
    EXPECT_EQ(names[0], 4u * 13 + 2);
}

TEST_F(PickTest, NodesAreNamedOnlyWhenShownAsPoints) {
    const int node = model.NodeAtPoint(0.4, 0.6);
    ASSERT_GT(node, 0);
    for (int display : {0, 1, 2, 3}) {
        DisplayOptions o;
        o.pickKind = PickKind::Node;
        o.nodeDisplay = display;
        const std::vector<unsigned> names = PickAt(0.4, 0.6, o);
        // Only displays 1 and 3 draw the node as a point, so only they can name it.
        if (display == 1 || display == 3) {
            ASSERT_EQ(names.size(), 1u) << display;
            EXPECT_EQ(names[0], unsigned(node));
        } else {
            EXPECT_TRUE(names.empty()) << display;
        }
    }
}

TEST_F(PickTest, UnderAContourFillNoElementIsNamed) {
    DisplayOptions o;
    o.pickKind = PickKind::Element;
    o.contourColumn = 1;
    for (ContourStyle style : {ContourStyle::Filled, ContourStyle::Both}) {
        o.contourStyle = style;
        EXPECT_TRUE(canvas.Select(200, 200, 1.0, [&] { viz::DrawScene(model, o, {}, {}); }).empty())
            << CodeNumber(style);
    }
    // Contour lines keep the faces, so the centre element is named again.
    o.contourStyle = ContourStyle::Lines;
    EXPECT_EQ(canvas.Select(200, 200, 1.0, [&] { viz::DrawScene(model, o, {}, {}); }).size(), 1u);
}

}  // namespace
