// New from template, headless: the slab-type dialog, the template dialog with
// its checks and shape controls, the grid-line dialog, and the whole chain
// from the defaults to a saved and re-read model.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "../model/test_slb_support.h"
#include "GridLineTables.h"
#include "meshtools/ui/DlgGrid.h"
#include "meshtools/ui/DlgNewTemplate.h"
#include "meshtools/ui/DlgSlabType.h"
#include "meshtools/ui/NewProject.h"
#include "meshtools/ui/TemplateSketch.h"
#include "model/ModelData.h"
#include "platform/ui/HeadlessTest.h"

namespace {

using T = DlgNewTemplate;

// Document host for the tests: it owns a model, records the modified flag the code under test
// sets, and counts view refreshes.
class FakeDoc : public DocHost {
public:
    FakeDoc() { model.Reset(); }
    // The interface method is const, but callers change the model through the pointer, hence the
    // const_cast.
    ModelData* GetModelData() const override { return const_cast<ModelData*>(&model); }
    void SetModifiedFlag(bool m) override { modified = m; }
    void UpdateAllViews() override { ++updates; }
    ModelData model;
    bool modified = false;
    int updates = 0;
};

using meshtest::FillGrid;
using meshtest::Span;

// Walks the linked grid rows of direction 1 or 2 and collects (id, x) pairs. Compared with what
// FillGrid stores, id carries a span's divisions and x its length, e.g. {4, 1.5}.
std::vector<std::pair<int, double>> GridRows(const ModelData& m, int direction) {
    std::vector<std::pair<int, double>> rows;
    for (const NodeRow* r = m.GetGridTable(*ModelCode<GridDirection>(direction))->GetHead(); r; r = r->next)
        rows.emplace_back(r->id, r->x);
    return rows;
}

// The six values that GetMeshParameters reports; the defaulted == lets a whole set be checked in
// one expectation.
struct MeshParameters {
    GridOption kind;
    double lx, ly;
    int nx, ny;
    TemplateElement type;
    bool operator==(const MeshParameters&) const = default;
};

MeshParameters ParametersOf(const ModelData& m) {
    // Value-initialised, so any output that is not written compares as zero.
    MeshParameters p{};
    m.GetMeshParameters(p.kind, p.lx, p.ly, p.nx, p.ny, p.type);
    return p;
}

// Id of the focused control, or 0 when nothing has focus.
int FocusId(const ui::Dialog& d) { return d.GetFocus() ? d.GetFocus()->GetDlgCtrlID() : 0; }

// Run queues the script under the dialog's template id, so it runs while DoModal is active; the
// result is the button that ended the dialog. LastBox gives the newest message-box text, or an
// empty string.
class NewProjectTest : public ui::HeadlessTest {
protected:
    // Runs the dialog modally with the script.
    int Run(ui::Dialog& dialog, std::function<void(ui::Dialog&)> script) {
        driver.ExpectModal(std::move(script), dialog.TemplateId());
        return dialog.DoModal();
    }
    std::string LastBox() const {
        return driver.MessageBoxes().empty() ? std::string() : driver.MessageBoxes().back().text;
    }
    FakeDoc doc;
    // Refers to the model inside doc; doc is declared first, so it is already built when this
    // reference binds.
    ModelData& model = doc.model;
};

// ---------------------------------------------------------------------------
// The chain

TEST_F(NewProjectTest, DefaultsGiveTheMeshedSlabThatSavesAndReadsBack) {
    // Mindlin is set beforehand so the chain can be seen replacing it with Winkler.
    model.SetSoilModel(SoilKind::Mindlin);
    // The slab-type dialog opens with Conventional checked, labels OK as "Next", and has no Cancel
    // button.
    driver.ExpectModal(
        [](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "Slab Type");
            EXPECT_EQ(d.IsDlgButtonChecked(CDlgSlabType::IDC_CONVENTIONAL), 1);
            EXPECT_EQ(d.GetDlgItemText(ui::IDOK), "Next");
            EXPECT_EQ(d.GetDlgItem(ui::IDCANCEL), nullptr);
            d.UserClick(ui::IDOK);
        },
        CDlgSlabType::kTemplateId);
    driver.ExpectModal(
        [](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), "New Project from Template");
            EXPECT_EQ(d.GetDlgItemText(T::IDC_CAPTION), "Rectangular - Equally Spaced");
            EXPECT_EQ(d.IsDlgButtonChecked(T::IDC_EQUAL_SPACING), 1);
            EXPECT_EQ(d.IsDlgButtonChecked(T::IDC_QUADRATIC8), 1);
            EXPECT_EQ(d.GetDlgItemText(T::IDC_LENGTH), "1");
            EXPECT_EQ(d.GetDlgItemText(T::IDC_WIDTH), "1");
            EXPECT_EQ(d.GetDlgItemText(T::IDC_DIVISIONS1), "5");
            EXPECT_EQ(d.GetDlgItemText(T::IDC_DIVISIONS2), "5");
            EXPECT_FALSE(d.Get<ui::Picture>(T::IDC_SKETCH)->GetImage().Empty());
            d.UserClick(ui::IDOK);
        },
        DlgNewTemplate::kTemplateId);
    int foundations = 0;
    // A conventional slab must never call the foundation callback; only the counter shows whether
    // it was called.
    EXPECT_TRUE(RunNewFromSlabType(doc, [&](TemplateKind) { ++foundations; }));
    EXPECT_EQ(foundations, 0);
    EXPECT_TRUE(doc.modified);
    EXPECT_GE(doc.updates, 3);
    EXPECT_EQ(model.GetSoilModel(), SoilKind::Winkler);

    // 5 x 5 eight-node squares: (2*5+1)^2 = 121 grid points minus the 25 element centres gives 96
    // nodes.
    ASSERT_EQ(model.GetNodeCount(), 96);
    const ElementTable* e = model.GetElementTable();
    ASSERT_EQ(e->GetCount(), 25);
    // Corners first, then midsides. A full row holds 11 nodes and a midside-only row holds 6, so
    // rows start at 1, 12 and 18: corners 1, 3, 20, 18 and midsides 2, 13, 19, 12.
    EXPECT_EQ(e->GetRowField0At(0), (std::vector<int>{1, 3, 20, 18, 2, 13, 19, 12}));
    EXPECT_EQ(e->GetRowField0At(24), (std::vector<int>{77, 79, 96, 94, 78, 85, 95, 84}));
    for (int i = 0; i < 25; ++i) EXPECT_EQ(e->GetElementMaterial(i), 1);
    const NodeTable* n = model.GetNodeTable();
    // The 1 x 1 slab is centred on the origin; node 1 sits at y -0.5, z 0.5, and the last node at
    // the opposite corner.
    EXPECT_NEAR(n->GetY(0), -0.5, 1e-12);
    EXPECT_NEAR(n->GetZ(0), 0.5, 1e-12);
    EXPECT_NEAR(n->GetY(95), 0.5, 1e-12);
    EXPECT_NEAR(n->GetZ(95), -0.5, 1e-12);
    const MaterialRow* mat = model.GetMaterialTable()->GetRow(0);
    EXPECT_EQ(model.GetMaterialTable()->GetCount(), 1);
    // A single material "ALL" covers every element.
    EXPECT_EQ(std::make_tuple(mat->element, mat->type, mat->E, mat->Es, mat->nu, mat->thickness),
              std::make_tuple(std::string("ALL"), 0, 2000.0, 2000.0, 0.3, 1.0));
    // Two cut lines, each reaching 0.1 past the slab's half-width of 0.5.
    const CutLineTable* cuts = model.GetStoredCutLines();
    ASSERT_EQ(cuts->GetCount(), 2);
    EXPECT_NEAR(cuts->GetStartY(0), -0.6, 1e-12);
    EXPECT_NEAR(cuts->GetEndY(0), 0.6, 1e-12);
    EXPECT_NEAR(cuts->GetStartZ(1), -0.6, 1e-12);
    EXPECT_NEAR(cuts->GetEndZ(1), 0.6, 1e-12);
    EXPECT_EQ(cuts->GetInterpolationOption(), 1);
    EXPECT_EQ(cuts->GetSegmentDivisionCode(), 2);

    slbtest::ScratchDir dir;
    const std::string path = dir.File("slab.slb");
    ASSERT_FALSE(model.WriteModelFile(path).Failed());
    ModelData back;
    // Code 0 is the success result the rest of the round trip relies on.
    ASSERT_EQ(back.ReadModelFile(path, true).Code(), 0);
    // The file keeps six significant digits: the slab's coordinates (steps of
    // 0.05) come back to rounding.
    ASSERT_EQ(back.GetNodeCount(), 96);
    for (int i = 0; i < 96; ++i) {
        EXPECT_EQ(back.GetNodeTable()->GetNodeId(i), i + 1);
        EXPECT_NEAR(back.GetNodeTable()->GetY(i), n->GetY(i), 1e-12);
        EXPECT_NEAR(back.GetNodeTable()->GetZ(i), n->GetZ(i), 1e-12);
        // The slab lies in the Y-Z plane, so every X is exactly zero.
        EXPECT_EQ(back.GetNodeTable()->GetX(i), 0.0);
    }
    // False is what a matching round trip gives for these comparisons.
    EXPECT_FALSE(back.GetElementTable()->CompareElementTable(*model.GetElementTable()));
    EXPECT_FALSE(back.GetMaterialTable()->CompareMaterialTable(*model.GetMaterialTable()));
    EXPECT_EQ(back.GetElementTable()->GetNodesPerElement(), 8);
    EXPECT_EQ(back.edgeFlags, model.edgeFlags);
    const CutLineTable* backCuts = back.GetStoredCutLines();
    ASSERT_EQ(backCuts->GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(backCuts->GetStartY(i), cuts->GetStartY(i), 1e-12);
        EXPECT_NEAR(backCuts->GetStartZ(i), cuts->GetStartZ(i), 1e-12);
        EXPECT_NEAR(backCuts->GetEndY(i), cuts->GetEndY(i), 1e-12);
        EXPECT_NEAR(backCuts->GetEndZ(i), cuts->GetEndZ(i), 1e-12);
    }
    EXPECT_EQ(backCuts->GetInterpolationOption(), 1);
    EXPECT_EQ(backCuts->GetSegmentDivisionCode(), 2);
    EXPECT_EQ(back.GetSoilModel(), SoilKind::Winkler);
}

// The slab-type dialog has no Cancel button, so these two ways out must end it with a false result
// and no effect at all.
TEST_F(NewProjectTest, SlabTypeEndsWithoutEffectOnEscapeAndTheCloseBox) {
    const std::pair<const char*, std::function<void(ui::Dialog&)>> ways[] = {
        {"escape", [](ui::Dialog& d) { d.UserKey(ui::key::Escape); }},
        {"close box", [](ui::Dialog& d) { d.UserClose(); }},
    };
    // The fixture's doc is shared across both passes; this works because neither pass changes it.
    for (const auto& [what, end] : ways) {
        SCOPED_TRACE(what);
        driver.ExpectModal(end, CDlgSlabType::kTemplateId);
        int foundations = 0;
        EXPECT_FALSE(RunNewFromSlabType(doc, [&](TemplateKind) { ++foundations; }));
        EXPECT_EQ(foundations, 0);
        EXPECT_FALSE(doc.modified);
        EXPECT_EQ(model.GetNodeCount(), 0);
        EXPECT_TRUE(driver.MessageBoxes().empty());
    }
}

// The radio buttons follow IDC_CONVENTIONAL, so + 1 and + 2 pick the two foundation kinds. The
// callback must be called once, with the matching kind code. The document counts as modified even
// though no mesh exists yet.
TEST_F(NewProjectTest, NextForAFoundationCallsTheFoundationTemplate) {
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        // The flag is reset so each pass proves that it set the flag itself.
        doc.modified = false;
        driver.ExpectModal(
            [kind](ui::Dialog& d) {
                d.UserClick(CDlgSlabType::IDC_CONVENTIONAL + kind);
                d.UserKey(ui::key::Enter);  // "Next" is the default button
            },
            CDlgSlabType::kTemplateId);
        std::vector<int> calls;
        EXPECT_TRUE(RunNewFromSlabType(doc, [&](TemplateKind k) { calls.push_back(CodeNumber(k)); }));
        EXPECT_EQ(calls, std::vector<int>{kind});
        EXPECT_TRUE(doc.modified);
        EXPECT_EQ(model.GetNodeCount(), 0);
    }
}

// Cancel leaves the stored defaults: equal spacing, 1 x 1, 5 x 5 divisions, eight-node elements.
TEST_F(NewProjectTest, CancelledTemplateLeavesTheModelAlone) {
    driver.ExpectModal([](ui::Dialog& d) { d.UserClick(ui::IDCANCEL); }, DlgNewTemplate::kTemplateId);
    EXPECT_FALSE(RunNewFromTemplate(doc));
    EXPECT_FALSE(doc.modified);
    EXPECT_EQ(model.GetNodeCount(), 0);
    EXPECT_EQ(ParametersOf(model), (MeshParameters{GridOption::Equal, 1.0, 1.0, 5, 5, TemplateElement::Quad8}));
}

// ---------------------------------------------------------------------------
// The template dialog

struct RefusedCase {
    const char* what;
    // Clicked before any typing, so the typed text goes into the fields that the chosen shape
    // shows.
    std::vector<int> clicks;
    std::vector<std::pair<int, std::string>> typed;
    // Spans put into the direction-1 grid table before the dialog opens.
    std::vector<Span> grid1;
    const char* message;
    // Id of the control that must hold the focus after the refusal.
    int focus;
};

// Each case must give one OK-only box. The dialog stays open, the typed text is kept, focus moves
// to the field at fault, and Cancel leaves the defaults. Worked numbers: 20000 * 20000 = 400000000
// divisions is too many, and two spans of 2000000000 sum to 4000000000, above the 32-bit int
// maximum of 2147483647.
TEST_F(NewProjectTest, TemplateRefusesValuesThatGiveNoSlab) {
    const std::vector<RefusedCase> cases = {
        {"circular without a diameter",
         {T::IDC_CIRCULAR},
         {{T::IDC_LENGTH, "0"}},
         {},
         "Diameter must be greater than 0.0",
         T::IDC_LENGTH},
        {"circular without divisions",
         {T::IDC_CIRCULAR},
         {{T::IDC_LENGTH, "4"}, {T::IDC_DIVISIONS1, "0"}},
         {},
         "Number of defined divisions must be greater than 0",
         T::IDC_DIVISIONS1},
        {"rectangle of negative length",
         {},
         {{T::IDC_LENGTH, "-1"}},
         {},
         "Lenght must be greater than 0.0",
         T::IDC_LENGTH},
        {"rectangle without divisions",
         {},
         {{T::IDC_DIVISIONS1, "0"}},
         {},
         "Number of divisions in X-direction must be greater than 0",
         T::IDC_DIVISIONS1},
        {"general spacing without spans",
         {T::IDC_GENERAL_SPACING},
         {},
         {},
         "At least Grid in the X-direction must be defined",
         T::IDC_GRID_Y},
        {"20000 x 20000 divisions",
         {T::IDC_LINEAR4},
         {{T::IDC_DIVISIONS1, "20000"}, {T::IDC_DIVISIONS2, "20000"}},
         {},
         "Number of divisions is too large",
         T::IDC_DIVISIONS1},
        {"circular, 9 nodes, 5000 divisions",
         {T::IDC_CIRCULAR, T::IDC_QUADRATIC9},
         {{T::IDC_DIVISIONS1, "5000"}},
         {},
         "Number of divisions is too large",
         T::IDC_DIVISIONS1},
        {"general spacing beyond 32 bits",
         {T::IDC_GENERAL_SPACING},
         {},
         {{2000000000, 1.0}, {2000000000, 1.0}},
         "Number of divisions is too large",
         T::IDC_GRID_Y},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh document per case, so the grid spans of one case cannot reach the next.
        FakeDoc fresh;
        FillGrid(fresh.model, 1, c.grid1);
        DlgNewTemplate dialog(&fresh.model);
        // Cleared so that exactly one box can be counted for this case.
        driver.ClearLogs();
        Run(dialog, [&](ui::Dialog& d) {
            for (int id : c.clicks) d.UserClick(id);
            for (const auto& [id, text] : c.typed) d.UserType(id, text);
            d.UserClick(ui::IDOK);
            ASSERT_EQ(driver.MessageBoxes().size(), 1u);
            EXPECT_EQ(LastBox(), c.message);
            EXPECT_EQ(driver.MessageBoxes().back().buttons, ui::Buttons::Ok);
            EXPECT_FALSE(d.IsEnded());
            for (const auto& [id, text] : c.typed) EXPECT_EQ(d.GetDlgItemText(id), text);
            EXPECT_EQ(FocusId(d), c.focus);
            d.UserClick(ui::IDCANCEL);
        });
        EXPECT_EQ(ParametersOf(fresh.model),
                  (MeshParameters{GridOption::Equal, 1.0, 1.0, 5, 5, TemplateElement::Quad8}));
    }
}

// A case that OK accepts, together with the parameters and the nodes per element it must store.
struct StoredCase {
    const char* what;
    std::vector<int> clicks;
    std::vector<std::pair<int, std::string>> typed;
    std::vector<Span> grid1;
    MeshParameters want;
    int wantNodesPerElement;
};

// Worked cases: width 0 and second count 0 copy the length 3 and the count 4. The circular case
// ignores the 7 and 9 typed into the hidden fields. General spacing sums the spans {2, 2.0} and
// {1, 4.0} into 3 divisions and a length of 6.0, and direction 2 copies them.
TEST_F(NewProjectTest, TemplateStoresWhatTheShapeNeeds) {
    const std::vector<StoredCase> cases = {
        {"width 0 and second count 0 take the first",
         {T::IDC_LINEAR4},
         {{T::IDC_LENGTH, "3"}, {T::IDC_WIDTH, "0"}, {T::IDC_DIVISIONS1, "4"}, {T::IDC_DIVISIONS2, "0"}},
         {},
         {GridOption::Equal, 3.0, 3.0, 4, 4, TemplateElement::Linear4},
         4},
        {"circular ignores what the hidden fields held",
         {},
         {{T::IDC_WIDTH, "7"}, {T::IDC_DIVISIONS2, "9"}},
         {},
         {GridOption::Circle, 10.0, 10.0, 6, 6, TemplateElement::Quad9},
         9},
        {"general spacing: the sums, direction 2 from direction 1",
         {T::IDC_GENERAL_SPACING},
         {},
         {{2, 2.0}, {1, 4.0}},
         {GridOption::GridLines, 6.0, 6.0, 3, 3, TemplateElement::Quad8},
         8},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDoc fresh;
        FillGrid(fresh.model, 1, c.grid1);
        DlgNewTemplate dialog(&fresh.model);
        // For the circle, the text goes into the hidden width and second-count fields while the
        // shape is still rectangular, and the circle is chosen only afterwards.
        const bool circular = c.want.kind == GridOption::Circle;
        const int result = Run(dialog, [&](ui::Dialog& d) {
            for (int id : c.clicks) d.UserClick(id);
            for (const auto& [id, text] : c.typed) d.UserType(id, text);
            if (circular) {
                d.UserClick(T::IDC_CIRCULAR);
                d.UserClick(T::IDC_QUADRATIC9);
                d.UserType(T::IDC_LENGTH, "10");
                d.UserType(T::IDC_DIVISIONS1, "6");
            }
            d.UserClick(ui::IDOK);
        });
        EXPECT_EQ(result, ui::IDOK);
        EXPECT_TRUE(driver.MessageBoxes().empty()) << LastBox();
        EXPECT_EQ(ParametersOf(fresh.model), c.want);
        // 4, 9 or 8 nodes per element, following the chosen element type.
        EXPECT_EQ(fresh.model.nodesPerElement, c.wantNodesPerElement);
    }
}

// Shape and element-type radios follow IDC_CIRCULAR and IDC_LINEAR4, so + shape and + type walk
// all 3 x 3 combinations in one dialog, checking the captions, labels, shown and enabled controls,
// and the sketch's ink each time.
TEST_F(NewProjectTest, ShapeControlsAndSketchFollowShapeAndElementType) {
    struct Case {
        int shape;
        const char* caption;
        const char* lengthLabel;
        // The subset of comeAndGo that must be visible for this shape.
        std::set<int> shown;  // of the controls that come and go
        bool fieldsEnabled;
    };
    // Controls whose visibility depends on the shape; IDC_LENGTH and IDC_DIVISIONS1 are always
    // shown.
    const std::set<int> comeAndGo = {T::IDC_GRID_Y,      T::IDC_GRID_Z,     T::IDC_WIDTH,
                                     T::IDC_WIDTH_LABEL, T::IDC_DIVISIONS2, T::IDC_DIVISIONS2_LABEL,
                                     T::IDC_Y_DIRECTION, T::IDC_Z_DIRECTION};
    // Circular shows none of the changing controls. Equal spacing shows width, second count and
    // the direction labels. General spacing shows the grid buttons and disables the typed fields,
    // whose values then come from the grid tables.
    const Case cases[] = {
        {0, "Circular", "Diameter", {}, true},
        {1,
         "Rectangular - Equally Spaced",
         "Length",
         {T::IDC_WIDTH, T::IDC_WIDTH_LABEL, T::IDC_DIVISIONS2, T::IDC_DIVISIONS2_LABEL, T::IDC_Y_DIRECTION,
          T::IDC_Z_DIRECTION},
         true},
        {2,
         "Rectangular - General Spacing",
         "Length",
         {T::IDC_GRID_Y, T::IDC_GRID_Z, T::IDC_WIDTH, T::IDC_WIDTH_LABEL, T::IDC_DIVISIONS2, T::IDC_DIVISIONS2_LABEL},
         false},
    };
    std::vector<std::vector<std::uint8_t>> sketches;
    DlgNewTemplate dialog(&model);
    Run(dialog, [&](ui::Dialog& d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.caption);
            for (int type = 0; type < 3; ++type) {
                d.UserClick(T::IDC_CIRCULAR + c.shape);
                d.UserClick(T::IDC_LINEAR4 + type);
                EXPECT_EQ(d.GetDlgItemText(T::IDC_CAPTION), c.caption);
                EXPECT_EQ(d.GetDlgItemText(T::IDC_LENGTH_LABEL), c.lengthLabel);
                EXPECT_EQ(d.GetDlgItemText(T::IDC_DIVISIONS_LABEL), "Number of divisions");
                for (int id : comeAndGo) EXPECT_EQ(d.GetDlgItem(id)->IsShown(), c.shown.count(id) == 1) << id;
                for (int id : {T::IDC_LENGTH, T::IDC_DIVISIONS1}) EXPECT_TRUE(d.GetDlgItem(id)->IsShown()) << id;
                for (int id : {T::IDC_LENGTH, T::IDC_WIDTH, T::IDC_DIVISIONS1, T::IDC_DIVISIONS2})
                    EXPECT_EQ(d.GetDlgItem(id)->IsWindowEnabled(), c.fieldsEnabled) << id;
                const ui::Image& image = d.Get<ui::Picture>(T::IDC_SKETCH)->GetImage();
                EXPECT_FALSE(image.Empty());
                // Ink of every colour the sketch draws.
                std::set<ui::Color> colours;
                // The image holds three bytes per pixel, so the loop gathers each distinct RGB
                // colour.
                for (size_t p = 0; p + 2 < image.rgb.size(); p += 3)
                    colours.insert(ui::Rgb(image.rgb[p], image.rgb[p + 1], image.rgb[p + 2]));
                EXPECT_TRUE(colours.count(sketch::kCorner) && colours.count(sketch::kEdge));
                // Midside ink appears for both quadratic types, centre ink only for type 2.
                EXPECT_EQ(colours.count(sketch::kMidSide) == 1, type > 0);
                EXPECT_EQ(colours.count(sketch::kCentre) == 1, type == 2);
                sketches.push_back(image.rgb);
            }
        }
        d.UserClick(ui::IDCANCEL);
    });
    // The nine shape and type pairs give nine different sketches.
    EXPECT_EQ(std::set<std::vector<std::uint8_t>>(sketches.begin(), sketches.end()).size(), 9u);
}

// ---------------------------------------------------------------------------
// The grid-line dialog

TEST_F(NewProjectTest, GridTitlesAndAddSpan) {
    // For each direction, the dialog title names it, and the total column is the running sum of
    // the span lengths (1.5 + 1.0 = 2.5) and cannot be edited. A third line appears only after Add
    // Span, and Cancel leaves the stored rows unchanged.
    for (int direction : {1, 2}) {
        FillGrid(model, direction, {{4, 1.5}, {2, 1.0}});
        DlgGrid grid(&model, *ModelCode<GridDirection>(direction));
        Run(grid, [&](ui::Dialog& d) {
            EXPECT_EQ(d.GetWindowText(), direction == 1 ? "Grid X direction" : "Grid Y direction");
            EXPECT_EQ(d.GetDlgItemText(DlgGrid::IDC_COUNT), "2");
            EXPECT_EQ(FocusId(d), DlgGrid::IDC_DIVISIONS);  // the first Divisions cell is current
            EXPECT_EQ(d.GetDlgItemText(DlgGrid::IDC_TOTAL + 1), "2.5");
            EXPECT_FALSE(d.GetDlgItem(DlgGrid::IDC_TOTAL)->IsWindowEnabled());
            EXPECT_FALSE(d.GetDlgItem(DlgGrid::IDC_DIVISIONS + 2)->IsShown());
            d.UserClick(DlgGrid::IDC_ADD_SPAN);
            EXPECT_EQ(d.GetDlgItemText(DlgGrid::IDC_COUNT), "3");
            // The appended row is numbered 3 and starts with 5 divisions and a length of 0.
            EXPECT_EQ(d.GetDlgItemText(DlgGrid::IDC_ROW + 2), "3");
            EXPECT_EQ(d.GetDlgItemText(DlgGrid::IDC_DIVISIONS + 2), "5");
            EXPECT_EQ(d.GetDlgItemText(DlgGrid::IDC_SPAN + 2), "0");
            EXPECT_EQ(FocusId(d), DlgGrid::IDC_DIVISIONS + 2);
            d.UserClick(ui::IDCANCEL);
        });
        EXPECT_EQ(GridRows(model, direction), (std::vector<std::pair<int, double>>{{4, 1.5}, {2, 1.0}}));
    }
}

// An empty table leaves focus on Add Span and disables Delete and Insert. Three rows receive the
// lengths 2, 3 and 5, and the third row also gets 4 divisions. The first two rows keep the
// divisions that Add Span gave them, 1 and 2.
TEST_F(NewProjectTest, GridShowsRunningTotalsAndOkStoresTheSpans) {
    DlgGrid grid(&model, GridDirection::X);
    const int result = Run(grid, [&](ui::Dialog& d) {
        EXPECT_EQ(FocusId(d), DlgGrid::IDC_ADD_SPAN);  // no rows: no current cell
        EXPECT_FALSE(d.GetDlgItem(DlgGrid::IDC_DELETE_SPAN)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(DlgGrid::IDC_INSERT_SPAN)->IsWindowEnabled());
        for (int i = 0; i < 3; ++i) d.UserClick(DlgGrid::IDC_ADD_SPAN);
        EXPECT_TRUE(d.GetDlgItem(DlgGrid::IDC_DELETE_SPAN)->IsWindowEnabled());
        d.UserType(DlgGrid::IDC_SPAN + 0, "2.0");
        d.UserType(DlgGrid::IDC_SPAN + 1, "3.0");
        d.UserType(DlgGrid::IDC_SPAN + 2, "5.0");
        d.UserType(DlgGrid::IDC_DIVISIONS + 2, "4");
        d.UserKey(ui::key::Tab);  // a move validates the page
        EXPECT_EQ(d.GetDlgItemText(DlgGrid::IDC_TOTAL + 0), "2");
        EXPECT_EQ(d.GetDlgItemText(DlgGrid::IDC_TOTAL + 1), "5");
        EXPECT_EQ(d.GetDlgItemText(DlgGrid::IDC_TOTAL + 2), "10");
        EXPECT_EQ(FocusId(d), DlgGrid::IDC_SPAN + 2);  // Tab passes over nothing but the disabled total
        d.UserClick(ui::IDOK);
    });
    EXPECT_EQ(result, ui::IDOK);
    // Rows keep their divisions and lengths; the third row's Y holds the running total of 10, and
    // the divisions add up to 1 + 2 + 4 = 7.
    EXPECT_EQ(GridRows(model, 1), (std::vector<std::pair<int, double>>{{1, 2.0}, {2, 3.0}, {4, 5.0}}));
    EXPECT_EQ(model.GetGridTable(GridDirection::X)->GetY(2), 10.0);
    EXPECT_EQ(model.SumTableCounts(GridDirection::X), 7);
}

// OK checks every row. The first bad row is reported with no icon, the dialog stays open, and the
// page scrolls to show the bad row with focus on the bad cell. Typing 1 there mends it, so the
// next OK stores every span.
TEST_F(NewProjectTest, GridRefusesSpansWithoutDivisionsOrLengthAtOk) {
    struct Case {
        const char* what;
        std::vector<Span> spans;
        std::string message;
        int wantFirst, wantLine, wantCell;
    };
    std::vector<Span> twelve(12, Span{1, 1.0});
    twelve[11] = {1, -2.0};
    const Case cases[] = {
        {"no divisions",
         {{2, 1.0}, {0, 1.0}},
         " Number of divisions must be between 1 and 100000000\n Check row 2",
         0,
         2,
         DlgGrid::IDC_DIVISIONS + 1},
        {"too many divisions",
         {{100000001, 1.0}},
         " Number of divisions must be between 1 and 100000000\n Check row 1",
         0,
         1,
         DlgGrid::IDC_DIVISIONS},
        {"no length", {{3, 0.0}}, " Span length must be greater than 0.0\n Check row 1", 0, 1, DlgGrid::IDC_SPAN},
        {"below the page", twelve, " Span length must be greater than 0.0\n Check row 12", 2, 10,
         DlgGrid::IDC_SPAN + 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDoc fresh;
        FillGrid(fresh.model, 2, c.spans);
        DlgGrid grid(&fresh.model, GridDirection::Y);
        driver.ClearLogs();
        Run(grid, [&](ui::Dialog& d) {
            d.UserClick(ui::IDOK);
            EXPECT_EQ(LastBox(), c.message);
            EXPECT_EQ(driver.MessageBoxes().back().icon, ui::Icon::None);
            EXPECT_FALSE(d.IsEnded());
            EXPECT_EQ(grid.m_firstVisibleRow, c.wantFirst);
            EXPECT_EQ(grid.m_currentRow, c.wantLine);
            EXPECT_EQ(FocusId(d), c.wantCell);
            // Mended in place, OK stores the table.
            d.UserType(c.wantCell, "1");
            d.UserClick(ui::IDOK);
            EXPECT_TRUE(d.IsEnded());
        });
        // Storing keeps every row, including the mended one.
        EXPECT_EQ(fresh.model.GetGridTable(GridDirection::Y)->GetCount(), static_cast<int>(c.spans.size()));
    }
}

// Eleven rows on ten lines give a scroll maximum of 1. Adding row 12 raises it to 2 and scrolls to
// the end. Inserting a zero-length row before row 2 leaves row 2's running total at 1. Deleting it
// and then the row that followed it leaves 11 rows, whose divisions sum to 13 - 1 = 12.
TEST_F(NewProjectTest, GridInsertDeleteAndScrolling) {
    FillGrid(model, 1, std::vector<Span>(11, Span{1, 1.0}));
    DlgGrid grid(&model, GridDirection::X);
    Run(grid, [&](ui::Dialog& d) {
        auto* bar = d.Get<ui::ScrollBar>(DlgGrid::IDC_SCROLL);
        EXPECT_TRUE(bar->IsShown());
        EXPECT_EQ(bar->GetMax(), 1);
        d.UserClick(DlgGrid::IDC_ADD_SPAN);  // row 12 with 2 divisions, shown in the last line
        EXPECT_EQ(bar->GetMax(), 2);
        EXPECT_EQ(bar->GetScrollPos(), 2);
        EXPECT_EQ(d.GetDlgItemText(DlgGrid::IDC_ROW + 9), "12");
        EXPECT_EQ(d.GetDlgItemText(DlgGrid::IDC_DIVISIONS + 9), "2");
        d.UserType(DlgGrid::IDC_SPAN + 9, "1.5");
        d.UserKey(ui::key::Home);
        EXPECT_EQ(d.GetDlgItemText(DlgGrid::IDC_ROW), "1");
        d.UserFocus(DlgGrid::IDC_SPAN + 1);     // row 2
        d.UserClick(DlgGrid::IDC_INSERT_SPAN);  // before it: 3 divisions, length 0
        EXPECT_EQ(d.GetDlgItemText(DlgGrid::IDC_COUNT), "13");
        EXPECT_EQ(d.GetDlgItemText(DlgGrid::IDC_DIVISIONS + 1), "3");
        EXPECT_EQ(d.GetDlgItemText(DlgGrid::IDC_TOTAL + 1), "1");
        EXPECT_EQ(d.GetDlgItemText(DlgGrid::IDC_TOTAL + 2), "2");
        d.UserClick(DlgGrid::IDC_DELETE_SPAN);  // the new row goes again
        d.UserClick(DlgGrid::IDC_DELETE_SPAN);  // and the one after it
        EXPECT_EQ(d.GetDlgItemText(DlgGrid::IDC_COUNT), "11");
        EXPECT_EQ(d.GetDlgItemText(DlgGrid::IDC_TOTAL + 1), "2");
        d.UserClick(ui::IDOK);
    });
    EXPECT_EQ(model.GetGridTable(GridDirection::X)->GetCount(), 11);
    EXPECT_EQ(model.SumTableCounts(GridDirection::X), 12);
}

// The general-spacing grid buttons open the grid dialog. IDC_GRID_Y edits the direction-1 table,
// and its OK sets the length to 2 + 4 = 6 and the divisions to 2 + 1 = 3. The IDC_GRID_Z dialog is
// cancelled, so the width and the second count stay at 0.
TEST_F(NewProjectTest, GridButtonsOfTheTemplateTakeTheSums) {
    DlgNewTemplate dialog(&model);
    const int result = Run(dialog, [&](ui::Dialog& d) {
        d.UserClick(T::IDC_GENERAL_SPACING);
        EXPECT_EQ(d.GetDlgItemText(T::IDC_LENGTH), "0");
        driver.ExpectModal(
            [](ui::Dialog& g) {
                g.UserClick(DlgGrid::IDC_ADD_SPAN);
                g.UserType(DlgGrid::IDC_DIVISIONS, "2");
                g.UserType(DlgGrid::IDC_SPAN, "2.0");
                g.UserClick(DlgGrid::IDC_ADD_SPAN);
                g.UserType(DlgGrid::IDC_DIVISIONS + 1, "1");
                g.UserType(DlgGrid::IDC_SPAN + 1, "4.0");
                g.UserClick(ui::IDOK);
            },
            DlgGrid::kTemplateId);
        d.UserClick(T::IDC_GRID_Y);
        EXPECT_EQ(d.GetDlgItemText(T::IDC_LENGTH), "6");
        EXPECT_EQ(d.GetDlgItemText(T::IDC_DIVISIONS1), "3");
        driver.ExpectModal(
            [](ui::Dialog& g) {
                g.UserClick(DlgGrid::IDC_ADD_SPAN);
                g.UserType(DlgGrid::IDC_SPAN, "9.0");
                g.UserClick(ui::IDCANCEL);
            },
            DlgGrid::kTemplateId);
        d.UserClick(T::IDC_GRID_Z);
        EXPECT_EQ(d.GetDlgItemText(T::IDC_WIDTH), "0");
        EXPECT_EQ(d.GetDlgItemText(T::IDC_DIVISIONS2), "0");
        d.UserClick(ui::IDCANCEL);
    });
    EXPECT_EQ(result, ui::IDCANCEL);
    // The grid dialog's OK stored its table; the cancelled template stored nothing.
    EXPECT_EQ(GridRows(model, 1), (std::vector<std::pair<int, double>>{{2, 2.0}, {1, 4.0}}));
    EXPECT_EQ(model.GetGridTable(GridDirection::Y)->GetCount(), 0);
    EXPECT_EQ(ParametersOf(model), (MeshParameters{GridOption::Equal, 1.0, 1.0, 5, 5, TemplateElement::Quad8}));
}

// Two spans with 3 divisions in all, also used for direction 2, and nine-node elements: (2*3+1)^2
// = 49 nodes and 3 * 3 = 9 elements, with an integration order of 3.
TEST_F(NewProjectTest, GridLinesChainToTheirMesh) {
    FillGrid(model, 1, {{2, 2.0}, {1, 4.0}});
    driver.ExpectModal(
        [](ui::Dialog& d) {
            d.UserClick(T::IDC_GENERAL_SPACING);
            d.UserClick(T::IDC_QUADRATIC9);
            d.UserClick(ui::IDOK);
        },
        DlgNewTemplate::kTemplateId);
    EXPECT_TRUE(RunNewFromTemplate(doc));
    EXPECT_EQ(model.GetNodeCount(), 49);
    EXPECT_EQ(model.GetElementCount(), 9);
    EXPECT_EQ(model.GetElementTable()->GetIntegrationOrder1(), 3);
    EXPECT_TRUE(doc.modified);
}

}  // namespace
