// New from template with the real libraries, headless through the document's
// chain: the slab-type dialog, the template dialog, the mesher library, the
// import, a save and read, and an analysis with the solver library.
//
// The foundations need the free quadrilateral mesher for their free regions;
// while the mesher library reports those regions as not meshed, these tests
// are skipped with that reason.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "../model/test_slb_support.h"
#include "FoundationDoc.h"
#include "TemplateSupport.h"
#include "app/run/AnalysisRun.h"
#include "meshtools/ui/DlgSlabType.h"
#include "meshtools/ui/DlgTemplateOctagon.h"
#include "meshtools/ui/NewProject.h"
#include "model/MaterialTable.h"
#include "model/ModelData.h"
#include "platform/ui/HeadlessTest.h"
#include "QuietRunHost.h"

namespace {


// Area of the elements from their corner nodes (shoelace formula).
double CornerArea(const ModelData& m) {
    std::map<int, std::array<double, 2>> at;
    for (const NodeRow* n = m.GetNodeTable()->GetHead(); n; n = n->next) at[n->id] = {n->y, n->z};
    double area = 0.0;
    const ElementTable* e = m.GetElementTable();
    for (int i = 0; i < e->GetCount(); ++i) {
        const std::vector<int>& nodes = e->GetRowField0At(i);
        double twice = 0.0;
        for (int k = 0; k < 4; ++k) {
            const auto& p = at[nodes[k]];
            const auto& q = at[nodes[(k + 1) % 4]];
            twice += p[0] * q[1] - q[0] * p[1];
        }
        area += std::fabs(twice) / 2.0;
    }
    return area;
}

// Largest interior corner angle in degrees over the elements (above 180 for
// a corner turned inward), whichever way round the elements run.
double LargestCornerAngle(const ModelData& m) {
    std::map<int, std::array<double, 2>> at;
    for (const NodeRow* n = m.GetNodeTable()->GetHead(); n; n = n->next) at[n->id] = {n->y, n->z};
    double largest = 0.0;
    const ElementTable* e = m.GetElementTable();
    for (int i = 0; i < e->GetCount(); ++i) {
        std::vector<int> nodes(e->GetRowField0At(i).begin(), e->GetRowField0At(i).begin() + 4);
        double twice = 0.0;
        for (int k = 0; k < 4; ++k) {
            const auto& p = at[nodes[k]];
            const auto& q = at[nodes[(k + 1) % 4]];
            twice += p[0] * q[1] - q[0] * p[1];
        }
        if (twice < 0.0) std::reverse(nodes.begin(), nodes.end());
        for (int k = 0; k < 4; ++k) {
            const auto& p = at[nodes[k]];
            const auto& next = at[nodes[(k + 1) % 4]];
            const auto& prev = at[nodes[(k + 3) % 4]];
            const double ux = next[0] - p[0], uy = next[1] - p[1], vx = prev[0] - p[0], vy = prev[1] - p[1];
            double angle = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy) * 180.0 / M_PI;
            if (angle <= 0.0) angle += 360.0;
            largest = std::max(largest, angle);
        }
    }
    return largest;
}

class TemplateEndToEndTest : public ui::HeadlessTest {
protected:
    void SetUp() override { ui::HeadlessTest::SetUp(); }
    void TearDown() override {
        program.reset();
        ui::HeadlessTest::TearDown();
    }

    // File > New from template, the foundation of `kind`, "Next", then the
    // template dialog's script. False (and the test skipped) while the mesher
    // leaves the free regions unmeshed.
    bool NewFoundation(int kind, std::function<void(ui::Dialog&)> fill = nullptr) {
        driver.ExpectModal(
            [kind](ui::Dialog& d) {
                d.UserClick(kind == 1 ? CDlgSlabType::IDC_OCTAGON : CDlgSlabType::IDC_CIRCULAR);
                d.UserClick(ui::IDOK);
            },
            CDlgSlabType::kTemplateId);
        driver.ExpectModal(
            [fill](ui::Dialog& d) {
                if (fill) fill(d);
                d.UserClick(ui::IDOK);
            },
            DlgTemplateOctagon::kTemplateId);
        program = std::make_unique<templatetest::FoundationDoc>(BRENNIX_BIN_DIR);
        const std::size_t shown = driver.MessageBoxes().size();
        RunNewFromSlabType(program->doc, [&](TemplateKind type) { program->doc.NewOctagonFoundation(type); });
        // The document shows why a mesh was not made or not imported.
        std::string failures;
        for (std::size_t i = shown; i < driver.MessageBoxes().size(); ++i)
            if (driver.MessageBoxes()[i].icon == ui::Icon::Stop ||
                driver.MessageBoxes()[i].icon == ui::Icon::Exclamation)
                failures += driver.MessageBoxes()[i].text;
        EXPECT_EQ(failures, "");
        return failures.empty();
    }
    std::vector<std::string> LeftInTmp() const { return tmp.Left(); }
    // Saves the model and runs the analysis on it.
    RunOutcome Analyse(const std::string& name, std::string& messageFile) {
        const std::string slb = files.File(name + ".slb");
        EXPECT_FALSE(Model().WriteModelFile(slb).Failed());
        RunOutcome outcome;
        RunAnalysis(Model(), slb, false, BRENNIX_BIN_DIR, runHost, &outcome);
        messageFile = templatetest::ReadAll(files.File(name + ".sms"));
        return outcome;
    }

    slbtest::ScratchDir files;  // made before the temporary folder moves
    templatetest::PrivateTmp tmp;
    // The program's document of the last new foundation.
    std::unique_ptr<templatetest::FoundationDoc> program;
    ModelData& Model() { return program->model(); }
    QuietRunHost runHost;
};

TEST_F(TemplateEndToEndTest, OctagonDefaultsGiveTheFoundationModel) {
    ASSERT_TRUE(NewFoundation(1));
    ModelData& m = Model();
    EXPECT_EQ(m.GetElementTable()->GetNodesPerElement(), 8);
    for (int i = 0; i < m.GetElementCount(); ++i) ASSERT_EQ(m.GetElementTable()->GetRowField0At(i).size(), 8u);
    const SetTable* sets = m.GetSetTable(SetKind::Element);
    for (const char* set : {"set_1", "set_2", "set_3", "set_4"}) {
        const int row = sets->FindRowByName(set);
        ASSERT_GE(row, 0) << set;
        const SetMemberList* members = sets->GetRowField0At(row);
        EXPECT_TRUE(members && members->GetCount() > 0) << set;
    }
    // (L1 + 2 L2)^2 less the four chamfer triangles: 55^2 - 2 * 17^2.
    EXPECT_NEAR(CornerArea(m), 2447.0, 2447.0 * 1e-9);
    std::vector<double> thicknesses;
    for (const MaterialRow* r = m.GetMaterialTable()->GetHead(); r; r = r->next) thicknesses.push_back(r->thickness);
    EXPECT_EQ(thicknesses, (std::vector<double>{10.0, 6.5, 5.25, 2.75}));
    EXPECT_EQ(m.GetSoilModel(), SoilKind::Vlasov);
    const double soil[6] = {150, 250, 0.3, 200, 30, 1.0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(m.GetSoilValue(k), soil[k]) << k;
    EXPECT_EQ(m.GetStoredCutLines()->GetCount(), 2);
    EXPECT_TRUE(program->doc.IsModified());
    EXPECT_TRUE(LeftInTmp().empty());

    const std::string slb = files.File("octagon.slb");
    ASSERT_FALSE(m.WriteModelFile(slb).Failed());
    ModelData reread;
    ASSERT_EQ(reread.ReadModelFile(slb, true).Code(), 0);
    EXPECT_EQ(reread.GetTemplateKind(), TemplateKind::Octagon);
    EXPECT_EQ(reread.GetElementCount(), m.GetElementCount());
}

TEST_F(TemplateEndToEndTest, CircularDefaultsCoverThePolygonOfTheOuterCircle) {
    ASSERT_TRUE(NewFoundation(2));
    // The corners on the outer circle make a 32-gon of radius 14.
    EXPECT_NEAR(CornerArea(Model()), 611.80324984, 611.80324984 * 1e-9);
    EXPECT_EQ(Model().GetTemplateKind(), TemplateKind::Circular);
    EXPECT_TRUE(LeftInTmp().empty());
}

// Sizes that once left quadrilaterals with a straight corner in the
// octagon's chamfers (Division of L1 6, 7, 9 and 10 with the default plan)
// and the extremes of the circular template's rings; a pedestal of a tenth
// of L1 and a large central disc (R2 16) at size 0.25, once refused for a
// straight corner: every corner convex and below 177 degrees. Empty
// dimensions keep the dialog's defaults.
TEST_F(TemplateEndToEndTest, FoundationsGiveOnlyConvexCornersAtEverySize) {
    struct Case {
        int kind;
        const char* size;
        const char* dims[3];
    };
    const Case cases[] = {{1, "3.5", {}},
                          {1, "3", {}},
                          {1, "2.33", {}},
                          {1, "2.1", {}},
                          {2, "3.5", {}},
                          {2, "0.9", {}},
                          {1, "0.25", {"16", "3.2", "1.6"}},
                          {2, "0.25", {"3", "16", "20"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(IsCode(c.kind, TemplateKind::Octagon) ? "octagon " : "circular ") + c.size + " " +
                     (c.dims[0] ? c.dims[0] : "") + " " + (c.dims[1] ? c.dims[1] : "") + " " +
                     (c.dims[2] ? c.dims[2] : ""));
        // The fine meshes pass the huge-model limit: the program asks first.
        if (std::string(c.size) == "0.25") driver.ExpectMessageBox(ui::IDYES, "huge number of nodes");
        ASSERT_TRUE(NewFoundation(c.kind, [&](ui::Dialog& d) {
            const int ids[3] = {DlgTemplateOctagon::IDC_DIM1, DlgTemplateOctagon::IDC_DIM2,
                                DlgTemplateOctagon::IDC_DIM3};
            for (int k = 0; k < 3; ++k)
                if (c.dims[k]) d.UserType(ids[k], c.dims[k]);
            d.UserType(DlgTemplateOctagon::IDC_SIZE, c.size);
        }));
        ASSERT_GT(Model().GetElementCount(), 0);
        EXPECT_LT(LargestCornerAngle(Model()), 177.0);
    }
}

// The analysis on a coarse mesh (typical size 3.5), so that it takes a moment.
TEST_F(TemplateEndToEndTest, FoundationsAnalyseToFiniteResults) {
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        const bool meshed = NewFoundation(kind, [](ui::Dialog& d) { d.UserType(DlgTemplateOctagon::IDC_SIZE, "3.5"); });
        ASSERT_TRUE(meshed);
        std::string messages;
        const RunOutcome outcome = Analyse("foundation", messages);
        ASSERT_EQ(outcome.solverStatus, 0) << runHost.said << messages;
        ASSERT_EQ(outcome.resultsRead.Code(), 0);
        for (int r = 0; r < Model().GetNodeCount(); ++r) ASSERT_TRUE(std::isfinite(Model().GetResultValue(0, r, 1)));
    }
}

// A shear V pushes the slab along its plane, where no soil holds it: the
// template holds every node in y, z and about x, so that the run is not
// refused, and V bends the slab only through its moment about the base. The
// sheared foundation (V 100 at an angle of 30 degrees) deflects as the same
// foundation without V under the moments M + V h in the directions of V (h =
// D1 + D2 + D3 = 10), whose template holds nothing in its plane.
TEST_F(TemplateEndToEndTest, ShearIsHeldInThePlaneAndBendsAsItsMoment) {
    const auto deflections = [&](const char* shear, const char* angle, const char* moment, bool held) {
        std::vector<double> w;
        const bool meshed = NewFoundation(2, [&](ui::Dialog& d) {
            d.UserType(DlgTemplateOctagon::IDC_SIZE, "3.5");
            d.UserType(DlgTemplateOctagon::IDC_V, shear);
            d.UserType(DlgTemplateOctagon::IDC_ANGLE, angle);
            d.UserType(DlgTemplateOctagon::IDC_M, moment);
        });
        if (!meshed) return w;
        const NodalActionTable* holds = Model().GetNodalActionTable(NodalKind::Constraint);
        EXPECT_EQ(holds->GetCount(), held ? 1 : 0);
        if (held) {
            EXPECT_EQ(holds->GetHead()->target, "ALL");
            EXPECT_EQ(holds->GetHead()->flags, (std::vector<int>{0, 1, 1, 1, 0, 0}));
            EXPECT_EQ(holds->GetHead()->values, std::vector<double>(6, 0.0));
        }
        std::string messages;
        const RunOutcome outcome = Analyse(held ? "sheared" : "moment", messages);
        EXPECT_NE(outcome.end, RunEnd::ModelErrors) << messages;
        EXPECT_EQ(outcome.solverStatus, 0) << runHost.said << messages;
        if (outcome.solverStatus != 0 || outcome.resultsRead) return w;
        for (int r = 0; r < Model().GetNodeCount(); ++r) w.push_back(Model().GetResultValue(0, r, 1));
        return w;
    };
    const std::vector<double> sheared = deflections("100", "30", "50000", true);
    // The dialog said what the template adds for V.
    const auto& boxes = driver.MessageBoxes();
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                            [](const auto& b) { return b.text == DlgTemplateOctagon::kShearNotice; }));
    const std::vector<double> moment = deflections("0", "30", "51000", false);
    ASSERT_FALSE(sheared.empty());
    ASSERT_EQ(sheared.size(), moment.size());
    double largest = 0.0, differs = 0.0;
    for (std::size_t i = 0; i < sheared.size(); ++i) {
        largest = std::max(largest, std::fabs(moment[i]));
        differs = std::max(differs, std::fabs(sheared[i] - moment[i]));
    }
    EXPECT_GT(largest, 0.0);
    EXPECT_LT(differs, 1e-6 * largest) << differs << " of " << largest;
}

// The foundations on the half-space soil.  With the dialog's loads (P 600,
// M 50000) the resultant lies about 83 m from the centre of a slab that
// reaches 14 m (circular) or 27.5 m (octagonal): a soil that cannot pull
// cannot hold it, and the run stops at once saying so and what to change.
// With a moment that lifts one side but leaves the resultant inside the
// slab (M = 0.6 P R3), and with a central load alone, the run converges
// within the template's iteration limit: soil pressures of one sign only, the soil reactions carry the
// vertical loads, and the message file gives the lifted share.
TEST_F(TemplateEndToEndTest, FoundationsOnTheHalfSpaceUnderTheirMoments) {
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(NewFoundation(kind));
        EXPECT_EQ(Model().GetTimeSteppingParameters().iterations, 150);
        Model().SetSoilModel(SoilKind::Mindlin);
        std::string messages;
        const RunOutcome outcome = Analyse("overturned", messages);
        EXPECT_EQ(outcome.solverStatus, 4) << messages;
        EXPECT_NE(messages.find("Mindlin soil: the resultant of the vertical loads"), std::string::npos) << messages;
        EXPECT_NE(messages.find(kind == 1 ? "which reaches 27.50 m in that direction"
                                          : "which reaches 14.00 m in that direction"),
                  std::string::npos)
            << messages;
        EXPECT_NE(messages.find("the slab overturns"), std::string::npos);
        EXPECT_NE(messages.find("make the moment of the loads about the centre of the slab (now "), std::string::npos)
            << messages;
        EXPECT_NE(messages.find("or the vertical load larger than"), std::string::npos);
    }
    struct Case {
        int kind;
        int element;         // the dialog's element radio
        const char* moment;  // M as typed
        bool lifts;
    };
    const Case cases[] = {
        {2, DlgTemplateOctagon::IDC_LINEAR4, "5040", true},  {2, DlgTemplateOctagon::IDC_QUADRATIC8, "5040", true},
        {1, DlgTemplateOctagon::IDC_LINEAR4, "5040", false}, {1, DlgTemplateOctagon::IDC_QUADRATIC8, "5040", false},
        {2, DlgTemplateOctagon::IDC_LINEAR4, "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.element << " M " << c.moment);
        ASSERT_TRUE(NewFoundation(c.kind, [&c](ui::Dialog& d) {
            d.UserClick(c.element);
            d.UserType(DlgTemplateOctagon::IDC_M, c.moment);
        }));
        Model().SetSoilModel(SoilKind::Mindlin);
        std::string messages;
        const RunOutcome outcome = Analyse("lifting", messages);
        ASSERT_EQ(outcome.solverStatus, 0) << messages;
        ASSERT_EQ(outcome.resultsRead.Code(), 0);
        double load = 0;
        const NodalActionTable* loads = Model().GetNodalActionTable(NodalKind::Load);
        for (int i = 0; i < loads->GetCount(); ++i) load += loads->GetValue(i, 0);
        const int pressure = 23, reaction = 24;
        ASSERT_EQ(Model().resultCaptions[pressure], "soil_press_q");
        ASSERT_EQ(Model().resultCaptions[reaction], "Rx_soil_sti");
        double carried = 0;
        int pressing = 0, pulling = 0, none = 0;
        for (int r = 0; r < Model().GetNodeCount(); ++r) {
            const double q = Model().GetResultValue(pressure, r, 1);
            (q < 0.0 ? pressing : q > 0.0 ? pulling : none) += 1;
            carried += Model().GetResultValue(reaction, r, 1);
        }
        EXPECT_EQ(pulling, 0);
        EXPECT_GT(pressing, 0);
        EXPECT_NEAR(std::fabs(carried), load, 0.01 * load);
        EXPECT_EQ(messages.find("nodes lifted off the soil (") != std::string::npos, c.lifts) << messages;
        EXPECT_EQ(none > 0, c.lifts);
    }
}

}  // namespace
