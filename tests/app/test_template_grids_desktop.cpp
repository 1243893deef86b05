// The program on a real X display, driven by clicks and keys through the X
// server, screenshots kept (app_*.bmp in the test folder): an octagon
// template with a shear force V is held in its plane and runs, and its soil
// pressure shows the lifted zone in a colour of its own; a model the check
// refuses says why in its box; a new Edge Loads row typed with Tab is not
// checked before it is filled; Enter in the node field of "Results at
// nodes" shows that node; New from template cancelled keeps the open model.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The program's headers before the X headers, whose macros (None, Status)
// would clash with their names.
#include "../model/test_slb_support.h"
#include "app/DialogFactories.h"
#include "app/KorbelApp.h"
#include "app/KorbelCommands.h"
#include "app/KorbelDoc.h"
#include "app/KorbelView.h"
#include "app/MainFrame.h"
#include "app/SplashWindow.h"
#include "dialogs/DlgEdgeActions.h"
#include "meshtools/MesherBinding.h"
#include "meshtools/ui/DlgSlabType.h"
#include "meshtools/ui/DlgTemplateOctagon.h"
#include "meshtools/ui/NewProject.h"
#include "model/DataTable.h"
#include "model/ModelData.h"
#include "platform/fltk/FltkWidgets.h"
#include "platform/ui/Settings.h"
#include "viz/Scene.h"
#include "viz/ui/DlgNodeResults.h"
// Then the X input helpers.
#include "../fltk/XInput.h"
#include "../meshtools/SlabTypeSteps.h"
#include "DesktopWidgets.h"

#include <FL/Fl_Input.H>

namespace {

using desktoptest::ClickCentre;
using desktoptest::BoxText;
using desktoptest::ClickWidget;

namespace fs = std::filesystem;
using namespace korbel;

class TemplateGridsDesktop : public FltkDisplayTest {
protected:
    void SetUp() override {
        FltkDisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        shots = fs::current_path().string() + "/";
        InputDialogFactories() = DocDialogFactories{};
        RegisterProgramDialogs();
        // The template's mesher of the build (the program takes its own
        // folder's).
        InputDialogFactories().meshTemplate = [](const ModelData& model, const std::string& geometry,
                                                 TemplateLists& lists) {
            return LibraryTemplateMesher(BRENNIX_BIN_DIR)(model, geometry, lists);
        };
        ui::Settings stored(dir.File("settings"));
        stored.SetString(CKorbelApp::kUserKey, CKorbelApp::kUserNameValue, "Desktop Test");
        ASSERT_TRUE(stored.Save());
        app->GetSettings().SetPath(dir.File("settings"));
        ASSERT_TRUE(app->InitInstance());
        frame = backend.TopWindowOf(*app->MainFrame());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(WaitFor([&] { return frame->shown() && frame->visible(); }, 30.0));
        ui::SetTextEditorCommand("true");
    }
    void TearDown() override {
        if (app && app->MainFrame()) {
            if (CKorbelDoc* d = app->FindOpenDocument()) {
                d->SetModifiedFlag(false);
                d->MarkModelUnchanged();
            }
            app->CloseAllDocuments();
            CloseWindow(*app->MainFrame());
        }
        app.reset();
        InputDialogFactories() = DocDialogFactories{};
        // A run works in the model's folder, which goes with the test.
        if (!shots.empty()) fs::current_path(fs::path(shots));
        FltkDisplayTest::TearDown();
    }
    // A copy of an example, its text changed by `edit`, opened.
    void OpenExample(const std::string& name, void (*edit)(std::string&) = nullptr, bool analysed = false) {
        path = dir.File(name);
        std::ostringstream text;
        text << std::ifstream(std::string(BRENNIX_TEST_DATA) + "/../../examples/" + name).rdbuf();
        std::string s = text.str();
        if (edit) edit(s);
        std::ofstream(path) << s;
        if (analysed) {
            const std::string run = std::string(BRENNIX_BIN_DIR) + "/brennix-run \"" + path + "\" >/dev/null 2>&1";
            ASSERT_EQ(std::system(run.c_str()), 0) << run;
        }
        ASSERT_NE(app->OpenDocumentFile(path), nullptr);
        Attach();
    }
    void Attach() {
        doc = app->FindOpenDocument();
        ASSERT_NE(doc, nullptr);
        doc->SetProgramFolder(BRENNIX_BIN_DIR);
        view = dynamic_cast<CKorbelView*>(app->MainFrame()->GetActiveView());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(Settle());
    }
    void ShotOf(Fl_Window* win, const std::string& name) {
        EXPECT_TRUE(Settle());
        SaveShot(Screenshot(win->x(), win->y(), win->w(), win->h()), shots + name);
    }
    // The modal dialog of the template id once it is on the screen and has
    // had a few ticks to draw.
    ui::Dialog* ShownDialog(int templateId, Fl_Window*& window) {
        return ShownModalDialog(backend, templateId, window, settle_);
    }
    // Clicks into the dialog's field, selects its text and types over it.
    void TypeInto(Fl_Window* w, ui::Dialog& d, int id, const std::string& text) {
        Fl_Widget* field = backend.WidgetOf(*d.GetDlgItem(id));
        ClickCentre(w, field);
        SendKey(w, XK_a, ControlMask);
        TypeText(w, text);
    }
    // Clicks the toolbar's Run Analysis button; the boxes of the run are
    // photographed (app_<prefix>N.bmp), their texts kept and each answered
    // with Enter; true once the run has ended.
    bool RunFromTheToolbar(const std::string& prefix, std::vector<std::string>& boxes) {
        Fl_Widget* run = nullptr;
        for (int i = 0; i < frame->children() && !run; ++i)
            if (auto* b = dynamic_cast<brennix::fltk::ToolButton*>(frame->child(i));
                b && b->CommandId() == ID_RUN_ANALYSIS)
                run = b;
        if (!run) return false;
        struct Answerer {
            brennix::fltk::FltkBackend* backend;
            std::string prefix;
            std::vector<std::string>* texts;
            static void Tick(void* data) {
                auto* a = static_cast<Answerer*>(data);
                if (Fl_Window* box = a->backend->ActiveMessageBox(); box && box->shown() && Settle(5.0)) {
                    a->texts->push_back(BoxText(box));
                    SaveShot(Screenshot(box->x(), box->y(), box->w(), box->h()),
                             a->prefix + std::to_string(a->texts->size()) + ".bmp");
                    SendKey(box, XK_Return);
                    Fl::repeat_timeout(0.5, Tick, data);
                    return;
                }
                Fl::repeat_timeout(0.05, Tick, data);
            }
        } answerer{&backend, shots + "app_" + prefix, &boxes};
        CSplashWindow::ResetState();
        Fl::add_timeout(0.05, Answerer::Tick, &answerer);
        // The button takes input once the idle update has enabled it for the
        // view's model; on a loaded machine a click can still be lost, so the
        // run is clicked again while nothing shows it started (only the run's
        // own status counts: the button's prompt shows on hover).
        const bool enabled = WaitFor([&] { return run->active_r() != 0; }, 60.0);
        const auto started = [&] {
            return CSplashWindow::Current() != nullptr || !boxes.empty() ||
                   app->MainFrame()->GetStatusBar().message.rfind("Analysis", 0) == 0;
        };
        for (int click = 0; click < 3 && enabled; ++click) {
            ClickCentre(frame, run);
            // Off the button: a pointer left on it shows the button's prompt
            // in the status bar again whenever the pointer enters the frame
            // anew (as when the progress window closes), over the run's own
            // status.
            SendMotion(frame, frame->w() / 2, frame->h() / 2);
            if (WaitFor(started, 30.0)) break;
        }
        const bool ended = WaitFor(
            [&] {
                const std::string status = app->MainFrame()->GetStatusBar().message;
                return status.rfind("Analysis", 0) == 0 && CSplashWindow::Current() == nullptr;
            },
            300.0);
        Fl::remove_timeout(Answerer::Tick, &answerer);
        if (!ended)
            std::cout << "run not ended: status \"" << app->MainFrame()->GetStatusBar().message
                      << "\", progress window "
                      << (CSplashWindow::Current() ? "\"" + CSplashWindow::Title() + "\"" : std::string("closed"))
                      << ", " << boxes.size() << " boxes, Run button " << (enabled ? "enabled" : "disabled") << "\n";
        return ended;
    }

    slbtest::ScratchDir dir;
    std::string shots, path;
    std::unique_ptr<CKorbelApp> app = std::make_unique<CKorbelApp>();
    CKorbelDoc* doc = nullptr;
    CKorbelView* view = nullptr;
    Fl_Window* frame = nullptr;
    int settle_ = 0;
};

}  // namespace

// Ctrl+T, the octagon, V 50 and M 11000 on a coarse mesh (Division of L1
// 6), OK: the notice says what the template adds for V, the model holds
// every node in y, z and about x, and on the half-space soil the run
// completes (it was refused: "nothing holds its in-plane motion"). The soil
// pressure's lifted zone is grey on the screen, apart from the dark red of
// the pressure next to it.
TEST_F(TemplateGridsDesktop, AShearedOctagonIsHeldInItsPlaneRunsAndShowsItsLiftedZone) {
    ASSERT_NE(app->FindOpenDocument(), nullptr);
    std::string notice;
    ModalSteps steps;
    steps.abort = [&] { CancelModalDialogs(backend); };
    steps.list = OctagonChoiceSteps(backend, [&](int id, Fl_Window*& w) { return ShownDialog(id, w); });
    steps.list.insert(steps.list.end(), {
                                            {"template typed",
                                             [&] {
                                                 Fl_Window* w = nullptr;
                                                 ui::Dialog* d = ShownDialog(DlgTemplateOctagon::kTemplateId, w);
                                                 if (!d) return false;
                                                 TypeInto(w, *d, DlgTemplateOctagon::IDC_DIVISIONS, "6");
                                                 TypeInto(w, *d, DlgTemplateOctagon::IDC_V, "50");
                                                 TypeInto(w, *d, DlgTemplateOctagon::IDC_M, "11000");
                                                 return true;
                                             }},
                                            {"template OK",
                                             [&] {
                                                 Fl_Window* w = nullptr;
                                                 ui::Dialog* d = ShownDialog(DlgTemplateOctagon::kTemplateId, w);
                                                 if (!d || d->GetDlgItemText(DlgTemplateOctagon::IDC_M) != "11000" ||
                                                     d->GetDlgItemText(DlgTemplateOctagon::IDC_SIZE) != "3.50")
                                                     return false;
                                                 ShotOf(w, "app_octagon_shear_typed.bmp");
                                                 return ClickWidget(w, "OK");
                                             }},
                                            {"notice",
                                             [&] {
                                                 Fl_Window* box = backend.ActiveMessageBox();
                                                 if (!box || !box->shown() || !Settle(5.0)) return false;
                                                 notice = BoxText(box);
                                                 ShotOf(box, "app_octagon_shear_notice.bmp");
                                                 SendKey(box, XK_Return);
                                                 return true;
                                             }},
                                        });
    Fl::add_timeout(0.05, ModalSteps::Tick, &steps);
    SendKey(frame, XK_t, ControlMask);  // File > New from template
    const bool meshed = WaitFor([&] {
        const CKorbelDoc* d = app->FindOpenDocument();
        return steps.next == steps.list.size() && d && d->GetModelData() && d->GetModelData()->GetNodeCount() > 0 &&
               backend.ActiveMessageBox() == nullptr;
    });
    Fl::remove_timeout(ModalSteps::Tick, &steps);
    ASSERT_EQ(steps.failure, "");
    ASSERT_TRUE(meshed);
    std::cout << "notice: " << notice << "\n";
    EXPECT_EQ(notice, DlgTemplateOctagon::kShearNotice);
    Attach();
    ModelData& m = *doc->GetModelData();
    const NodalActionTable* holds = m.GetNodalActionTable(NodalKind::Constraint);
    ASSERT_NE(holds, nullptr);
    ASSERT_EQ(holds->GetCount(), 1);
    EXPECT_EQ(holds->GetHead()->target, "ALL");
    EXPECT_EQ(holds->GetHead()->flags, (std::vector<int>{0, 1, 1, 1, 0, 0}));
    ShotOf(frame, "app_octagon_shear_meshed.bmp");

    // On the half-space soil, saved, run from the toolbar.
    m.SetSoilModel(SoilKind::Mindlin);
    path = dir.File("oct-shear.slb");
    ASSERT_TRUE(doc->DoSave(path));
    std::vector<std::string> boxes;
    ASSERT_TRUE(RunFromTheToolbar("octagon_shear_run_box", boxes));
    for (const std::string& b : boxes) EXPECT_EQ(b.find("Model has errors"), std::string::npos) << b;
    EXPECT_EQ(app->MainFrame()->GetStatusBar().message.rfind("Analysis completed", 0), 0u)
        << app->MainFrame()->GetStatusBar().message;
    ASSERT_TRUE(view->HasResults());
    int lifted = 0;
    double lowest = 0.0;
    for (int r = 0; r < m.GetNodeCount(); ++r) {
        const double q = m.GetResultValue(viz::kSoilPressureColumn - 1, r, 1);
        lifted += q == 0.0;
        lowest = std::min(lowest, q);
    }
    ASSERT_GT(lifted, 0);
    ASSERT_LT(lowest, 0.0);

    // The soil pressure as filled contours over the results' own range.
    view->SetContourLimits({lowest, 0.0, 10, -lowest / 10.0});
    view->display.contourColumn = viz::kSoilPressureColumn;
    view->display.contourType = ContourStyle::Filled;
    view->display.step = 1;
    view->RebuildScene();
    view->Invalidate();
    ASSERT_TRUE(Settle());
    ShotOf(frame, "app_octagon_shear_lifted_zone.bmp");
    Fl_Widget* picture = backend.WidgetOf(*view);
    ASSERT_NE(picture, nullptr);
    const Shot shot = Screenshot(frame->x() + picture->x(), frame->y() + picture->y(), picture->w(), picture->h());
    int grey = 0, darkRed = 0;
    for (int y = 0; y < shot.h; ++y)
        for (int x = 0; x < shot.w; ++x) {
            const unsigned char* p = shot.At(x, y);
            grey += p[0] == viz::kLiftedGrey && p[1] == viz::kLiftedGrey && p[2] == viz::kLiftedGrey;
            darkRed += p[0] > 140 && p[1] < 30 && p[2] < 30;
        }
    std::cout << "lifted grey pixels " << grey << ", dark red " << darkRed << "\n";
    EXPECT_GT(grey, 2000);
    EXPECT_GT(darkRed, 200);
}

// A distributed load in y and nothing holding the slab in its plane: Run
// from the toolbar, the check refuses the run, and its box names why.
TEST_F(TemplateGridsDesktop, ACheckRefusalSaysWhyInItsBox) {
    OpenExample("winkler-mat.slb", [](std::string& s) {
        const std::string hold = "*\tALL\t 0  1  1  1  0  0 \t0\t0\t0\t0\t0\t0\n";
        s.replace(s.find(hold), hold.size(), "");
        const std::string load = "*\tALL\t 1  0  0  0  0  0 \t50\t0\t0\t0\t0\t0";
        s.replace(s.find(load), load.size(), "*\tALL\t 1  1  0  0  0  0 \t50\t5\t0\t0\t0\t0");
    });
    if (HasFatalFailure()) return;
    std::vector<std::string> boxes;
    ASSERT_TRUE(RunFromTheToolbar("check_refusal_box", boxes));
    ASSERT_EQ(boxes.size(), 1u);
    std::cout << "check refusal box:\n" << boxes[0] << "\n";
    EXPECT_EQ(boxes[0].rfind("Model has errors. Please see message file for details\n\n", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("Loads act in the plane of the slab (y, z or about x), but nothing holds its in-plane "
                            "motion: the slab can slide in y, slide in z and turn in its plane (about x). Please "
                            "define nodal constraints in y and z"),
              std::string::npos)
        << boxes[0];
    EXPECT_FALSE(fs::exists(dir.File("winkler-mat.sds")));
}

// Edge Loads of a model without any: Add Row, the element typed, Tab, and
// so on through the row: no box until the row is written, which takes it.
TEST_F(TemplateGridsDesktop, AnEdgeLoadsRowTypedWithTabIsNotCheckedBeforeItIsFilled) {
    OpenExample("winkler-mat.slb");
    if (HasFatalFailure()) return;
    doc->ShowEdgeActionsDialog(*view, EdgeKind::Load);
    ui::Dialog* grid = doc->SlotDialog(CKorbelDoc::EdgeActionsSlot);
    ASSERT_NE(grid, nullptr);
    Fl_Window* win = backend.TopWindowOf(*grid);
    ASSERT_TRUE(win && WaitFor([&] { return win->shown() && win->visible(); }));
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(ClickWidget(win, "Add Row"));
    const auto cell = [&](int column) { return backend.WidgetOf(*grid->GetDlgItem(GridPage::CellId(1, column))); };
    ASSERT_TRUE(WaitFor([&] { return Fl::focus() == cell(DlgEdgeActions::kTarget); }));
    const char* typed[] = {"8", "1", "1", "150", "150", "150"};
    for (int column = DlgEdgeActions::kTarget; column <= DlgEdgeActions::kValue1 + 2; ++column) {
        SCOPED_TRACE(column);
        ASSERT_TRUE(WaitFor([&] { return Fl::focus() == cell(column); }));
        SendKey(win, XK_a, ControlMask);
        TypeText(win, typed[column - 1]);
        if (column == DlgEdgeActions::kTarget) {
            SendKey(win, XK_Tab);
            ASSERT_TRUE(WaitFor([&] { return Fl::focus() == cell(DlgEdgeActions::kSide); }));
            ASSERT_TRUE(Settle());
            EXPECT_EQ(backend.ActiveMessageBox(), nullptr);
            ShotOf(win, "app_edge_loads_tab_after_element.bmp");
        } else if (column < DlgEdgeActions::kValue1 + 2) {
            SendKey(win, XK_Tab);
        }
    }
    ASSERT_TRUE(Settle());
    EXPECT_EQ(backend.ActiveMessageBox(), nullptr);
    ASSERT_TRUE(ClickWidget(win, "Apply"));
    // (Apply puts a new table into the model.)
    const auto table = [&] { return doc->GetModelData()->GetEdgeActionTable(EdgeKind::Load); };
    ASSERT_TRUE(WaitFor([&] { return table() && table()->GetCount() == 1; }));
    const EdgeActionTable* loads = table();
    EXPECT_EQ(loads->GetTarget(0), "8");
    EXPECT_EQ(loads->GetSide(0), 1);
    EXPECT_EQ(loads->GetDof(0), 1);
    EXPECT_EQ(loads->GetValue(0, 2), 150.0);
    EXPECT_EQ(backend.ActiveMessageBox(), nullptr);
    ShotOf(win, "app_edge_loads_row_applied.bmp");
    ASSERT_TRUE(ClickWidget(win, "Close"));
    ASSERT_TRUE(WaitFor([&] { return !win->visible(); }));
}

// "Results at nodes": a node number typed and Enter shows that node and
// leaves the window open; Close closes it.
TEST_F(TemplateGridsDesktop, EnterInTheNodeFieldOfResultsAtNodesShowsThatNode) {
    OpenExample("winkler-mat.slb", nullptr, true);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(view->HasResults());
    ASSERT_TRUE(app->MainFrame()->ExecuteCommand(ID_NODE_RESULTS));
    Fl_Window* win = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (win = WindowTitled("Results at nodes")) && win->visible(); }));
    auto* dlg = dynamic_cast<DlgNodeResults*>(backend.LayerWindowOf(win));
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(Settle());
    Fl_Widget* field = backend.WidgetOf(*dlg->GetDlgItem(DlgNodeResults::IDC_NODE));
    ClickCentre(win, field);
    ASSERT_TRUE(WaitFor([&] { return Fl::focus() == field; }));
    SendKey(win, XK_a, ControlMask);
    TypeText(win, "57");
    SendKey(win, XK_Return);
    ASSERT_TRUE(WaitFor([&] { return dlg->Node() == 57; }));
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(win->visible());
    EXPECT_TRUE(dlg->IsWindowVisible());
    const ModelData& m = *view->GetModelData();
    const int row = m.NodeRowOfNumber(57);
    ASSERT_GE(row, 0);
    EXPECT_EQ(dlg->Value(0), m.GetResultValue(0, row, view->display.step));
    ShotOf(win, "app_node_results_enter.bmp");
    ASSERT_TRUE(ClickWidget(win, "Close"));
    ASSERT_TRUE(WaitFor([&] { return !win->visible(); }));
}

// Ctrl+T with a model open, then Esc in the slab-type dialog: the model is
// still there, unmodified, and File > New asks nothing about an empty one.
TEST_F(TemplateGridsDesktop, NewFromTemplateCancelledKeepsTheOpenModel) {
    OpenExample("winkler-mat.slb");
    if (HasFatalFailure()) return;
    const int nodes = doc->GetModelData()->GetNodeCount();
    ModalSteps steps;
    steps.abort = [&] { CancelModalDialogs(backend); };
    bool shown = false;
    steps.list = {{"slab type shown", [&] {
                       Fl_Window* w = nullptr;
                       if (!ShownDialog(CDlgSlabType::kTemplateId, w)) return false;
                       ShotOf(w, "app_new_from_template_slab_type.bmp");
                       SendKey(w, XK_Escape);
                       return shown = true;
                   }}};
    Fl::add_timeout(0.05, ModalSteps::Tick, &steps);
    SendKey(frame, XK_t, ControlMask);
    ASSERT_TRUE(WaitFor([&] { return shown && !WindowTitled("Slab Type"); }));
    Fl::remove_timeout(ModalSteps::Tick, &steps);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(steps.failure, "");
    CKorbelDoc* now = app->FindOpenDocument();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->GetPathName(), path);
    EXPECT_EQ(now->GetModelData()->GetNodeCount(), nodes);
    EXPECT_FALSE(now->HasUnsavedChanges());
    ShotOf(frame, "app_new_from_template_cancelled.bmp");
    app->MainFrame()->ExecuteCommand(ui::cmd::FileNew);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(backend.ActiveMessageBox(), nullptr);
    EXPECT_NE(app->FindOpenDocument(), nullptr);
}
