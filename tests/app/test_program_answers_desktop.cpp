// The program telling the user what happened, on a real X display with
// clicks and keys through the X server and screenshots kept: the box of a
// run the solver refused names the reasons, and an editor that ends without
// showing the message file is reported and the file shown in the program;
// a cut line added to a model of one line can be edited and deleted; the set
// list highlights the members of the row clicked; a re-run's legend spans
// the new results, and the contour fill leaves no hole in the slab.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <thread>
#include <mutex>
#include <atomic>

// The program's headers before the X headers, whose macros (None, Status)
// would clash with their names.
#include "../model/test_slb_support.h"
#include "app/KorbelApp.h"
#include "app/KorbelCommands.h"
#include "app/DialogFactories.h"
#include "app/KorbelDoc.h"
#include "app/KorbelView.h"
#include "app/MainFrame.h"
#include "app/SplashWindow.h"
#include "app/run/RunLock.h"
#include "app/TextFileWindow.h"
#include "dialogs/DlgDefineSets.h"
#include "meshtools/MesherBinding.h"
#include "meshtools/TemplateMeshing.h"
#include "meshtools/ui/DlgTemplateOctagon.h"
#include "meshtools/ui/NewProject.h"
#include "model/DataTable.h"
#include "model/ModelData.h"
#include "platform/ui/Services.h"
#include "platform/ui/Settings.h"
#include "platform/fltk/FltkWidgets.h"
#include "viz/ui/DlgContourLimits.h"
#include "viz/ui/DlgSectionCut.h"
// Then the X input helpers.
#include "../fltk/XInput.h"
#include "DesktopWidgets.h"

#include <X11/extensions/Xfixes.h>

#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Scrollbar.H>

namespace {

using desktoptest::ClickCentre;
using desktoptest::BoxText;
using desktoptest::BoxAnswerer;
using desktoptest::ClickWidget;
using desktoptest::ModalTitled;
using desktoptest::RunAnswering;

namespace fs = std::filesystem;
using namespace korbel;


class AnswersDesktop : public FltkDisplayTest {
protected:
    void SetUp() override {
        FltkDisplayTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        shots = fs::current_path().string() + "/";
        RegisterProgramDialogs();
        ui::Settings stored(dir.File("settings"));
        stored.SetString(CKorbelApp::kUserKey, CKorbelApp::kUserNameValue, "Desktop Test");
        ASSERT_TRUE(stored.Save());
        app->GetSettings().SetPath(dir.File("settings"));
    }
    void TearDown() override {
        if (app && app->MainFrame()) {
            app->CloseAllDocuments();
            CloseWindow(*app->MainFrame());
        }
        app.reset();
        InputDialogFactories() = DocDialogFactories{};
        // The runs made the model's folder the current one; a test skipped
        // without a display never left it.
        if (!shots.empty()) fs::current_path(fs::path(shots));
        FltkDisplayTest::TearDown();
    }
    // Opens the model in the program (analysed first with brennix-run when
    // asked), with the solver library of the build.
    void OpenModel(const std::string& model, bool analysed) {
        if (analysed) {
            const std::string run = std::string(BRENNIX_BIN_DIR) + "/brennix-run \"" + model + "\" >/dev/null 2>&1";
            ASSERT_EQ(std::system(run.c_str()), 0) << run;
        }
        ASSERT_TRUE(app->InitInstance());
        ASSERT_NE(app->OpenDocumentFile(model), nullptr);
        doc = app->FindOpenDocument();
        doc->SetProgramFolder(BRENNIX_BIN_DIR);
        view = dynamic_cast<CKorbelView*>(app->MainFrame()->GetActiveView());
        ASSERT_NE(view, nullptr);
        frame = backend.TopWindowOf(*app->MainFrame());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(WaitFor([&] { return frame->shown() && frame->visible(); }, 30.0));
        ASSERT_TRUE(Settle());
    }
    std::string Example(const std::string& name) {
        const std::string model = dir.File(name);
        fs::copy_file(std::string(BRENNIX_TEST_DATA) + "/../../examples/" + name, model,
                      fs::copy_options::overwrite_existing);
        return model;
    }
    void ShotOf(Fl_Window* win, const std::string& name) {
        EXPECT_TRUE(Settle());
        SaveShot(Screenshot(win->x(), win->y(), win->w(), win->h()), shots + name);
    }
    bool Command(int id) { return app->MainFrame()->ExecuteCommand(id); }
    // The octagon template with its defaults (loads P 600, M 50000, Vlasov
    // soil), on the half-space soil when asked, meshed and written as
    // octagon.slb; its path, or empty (with the failure noted).
    std::string OctagonTemplate(bool halfSpace) {
        ModelData made;
        made.Reset();
        made.SetTemplateParameters({.kind = TemplateKind::Octagon,
                                    .elementOption = TemplateElement::Linear4,
                                    .integrationRule = 1,
                                    .planDims = {21.0, 17.0, 14.0},
                                    .sectionDims = {1.5, 5.0, 3.5},
                                    .loads = {600.0, 0.0, 50000.0},
                                    .elementSize = 1.75});
        if (const Failure failed = MeshAndImportTemplate(made, BRENNIX_BIN_DIR)) {
            ADD_FAILURE() << "the template was not meshed: " << failed.Why();
            return "";
        }
        made.SetSoilModel(halfSpace ? SoilKind::Mindlin
                                    : SoilKind::Vlasov);  // the program's choice for a new template: 2
        const std::string model = dir.File("octagon.slb");
        if (made.WriteModelFile(model)) {
            ADD_FAILURE() << "the model was not written";
            return "";
        }
        return model;
    }
    // Pixels of the background's white inside the slab (its bounding box, 3
    // pixels in from each side) on the screen: the contour fill covers all
    // of a rectangular slab.
    int BackgroundInsideTheSlab() {
        const ModelData& m = *view->GetModelData();
        Fl_Widget* viewWidget = backend.WidgetOf(*view);
        const double s = view->display.symbolScale;
        const int halfW = static_cast<int>(s * m.Bounds().ExtentY() / 2) - 3,
                  halfH = static_cast<int>(s * m.Bounds().ExtentZ() / 2) - 3;
        const int cx = frame->x() + viewWidget->x() + viewWidget->w() / 2 -
                       static_cast<int>(view->display.userZoom * view->display.legendClearance);
        const int cy = frame->y() + viewWidget->y() + viewWidget->h() / 2;
        const Shot shot = Screenshot(cx - halfW, cy - halfH, 2 * halfW, 2 * halfH);
        int white = 0;
        for (int y = 0; y < shot.h; ++y)
            for (int x = 0; x < shot.w; ++x) {
                const unsigned char* p = shot.At(x, y);
                white += p[0] == 255 && p[1] == 255 && p[2] == 255;
            }
        return white;
    }

    slbtest::ScratchDir dir;
    std::string shots;
    std::unique_ptr<CKorbelApp> app = std::make_unique<CKorbelApp>();
    CKorbelDoc* doc = nullptr;
    CKorbelView* view = nullptr;
    Fl_Window* frame = nullptr;
};

// The program's file window of this title, in its own loop: a timer
// photographs it, reads its text and closes it with a click on Close.
struct TextWindowCloser {
    std::string title, shot, text;
    bool closed = false;
    static void Tick(void* data) {
        auto* c = static_cast<TextWindowCloser*>(data);
        if (Fl_Window* win = ModalTitled(c->title); win && !c->closed && Settle(5.0)) {
            SaveShot(Screenshot(win->x(), win->y(), win->w(), win->h()), c->shot);
            for (int i = 0; i < win->children(); ++i)
                if (auto* view = dynamic_cast<brennix::fltk::TextView*>(win->child(i))) c->text = view->Text();
            c->closed = ClickWidget(win, "Close");
        }
        Fl::repeat_timeout(0.05, Tick, data);
    }
    TextWindowCloser(std::string t, std::string s) : title(std::move(t)), shot(std::move(s)) {
        Fl::add_timeout(0.05, Tick, this);
    }
    ~TextWindowCloser() { Fl::remove_timeout(Tick, this); }
};

}  // namespace

// The octagon template's defaults (P 600, M 50000) on the half-space soil:
// the solver refuses the overturning slab. The box names the reasons; the
// text editor (here one that ends with status 3, as the desktop's opener
// does where it finds no terminal) is reported, and the message file is
// shown in the program.
TEST_F(AnswersDesktop, ARefusedRunSaysWhyAndAFailedEditorShowsTheMessageFile) {
    const std::string model = OctagonTemplate(true);
    ASSERT_FALSE(model.empty());
    const std::string editor = dir.File("no-terminal.sh");
    std::ofstream(editor) << "#!/bin/sh\necho 'x-terminal-emulator: not found' >&2\nexit 3\n";
    fs::permissions(editor, fs::perms::owner_all);
    OpenModel(model, false);
    if (HasFatalFailure()) return;
    ui::SetTextEditorCommand(editor);

    {
        const std::vector<std::string> boxes = RunAnswering(*view, shots + "app_refused_run_box");
        ASSERT_EQ(boxes.size(), 1u);
        const std::string& box = boxes[0];
        EXPECT_EQ(box.rfind("Analysis terminated with errors. Please see message file for details\n\n", 0), 0u) << box;
        EXPECT_NE(box.find("*** Mindlin soil: the resultant of the vertical loads"), std::string::npos) << box;
        EXPECT_NE(box.find("the slab overturns"), std::string::npos) << box;
        EXPECT_NE(box.find("*** make the moment of the loads"), std::string::npos) << box;
        std::cout << "refusal box:\n" << box << "\n";
    }

    // The editor ends with its failure (seen by the main loop's idle
    // work): a box says so, then the message file is shown in the program,
    // in a window of its own loop that a timer photographs, reads and closes.
    const std::string sms = dir.File("octagon.sms");
    TextWindowCloser closer(sms, shots + "app_message_file_in_program.bmp");
    BoxAnswerer boxes(shots + "app_editor_failed_box");
    ASSERT_TRUE(WaitFor(
        [&] {
            app->OnIdle();
            return closer.closed && !ModalTitled(sms);
        },
        60.0));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("did not show\n" + sms + "\n(it ended with status 3)"), std::string::npos)
        << boxes.texts[0];
    EXPECT_NE(closer.text.find("the slab overturns"), std::string::npos) << closer.text;
}

// winkler-mat has one cut line of its own: the line Add Cut Line makes takes
// typed values and Del Cut Line deletes it.
TEST_F(AnswersDesktop, ACutLineAddedToAModelOfOneLineTakesKeysAndCanBeDeleted) {
    OpenModel(Example("winkler-mat.slb"), true);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Command(ID_SECTION_CUT));
    Fl_Window* win = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (win = WindowTitled("Section Cut")) && win->visible(); }));
    auto* dlg = dynamic_cast<CDlgSectionCut*>(backend.LayerWindowOf(win));
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(ClickWidget(win, "Add Cut Line"));
    ASSERT_NE(dlg->WorkingCutLines(), nullptr);
    const CutLineTable& lines = *dlg->WorkingCutLines();
    ASSERT_TRUE(WaitFor([&] { return lines.GetCount() == 2; }));

    // Row 2's first cell: clicked, cleared and typed into.
    Fl_Widget* cell = backend.WidgetOf(*dlg->GetDlgItem(CDlgSectionCut::CellId(2, 1)));
    ASSERT_NE(cell, nullptr);
    ClickCentre(win, cell);
    ASSERT_TRUE(WaitFor([&] { return dlg->m_currentRow == 2 && Fl::focus() == cell; }));
    SendKey(win, XK_a, ControlMask);
    SendKey(win, XK_BackSpace);
    TypeText(win, "3");
    ASSERT_TRUE(WaitFor([&] { return std::string(static_cast<Fl_Input*>(cell)->value()) == "3"; }))
        << static_cast<Fl_Input*>(cell)->value();
    SendKey(win, XK_Tab);
    ASSERT_TRUE(WaitFor([&] { return lines.GetStartY(1) == 3.0; })) << lines.GetStartY(1);
    ShotOf(win, "app_section_cut_added_line_typed.bmp");

    ClickCentre(win, cell);
    ASSERT_TRUE(WaitFor([&] { return dlg->m_currentRow == 2; }));
    ASSERT_TRUE(ClickWidget(win, "Del Cut Line"));
    ASSERT_TRUE(WaitFor([&] { return lines.GetCount() == 1; }));
    EXPECT_EQ(ModalTitled("Brennix"), nullptr);
    ShotOf(win, "app_section_cut_added_line_deleted.bmp");
    ASSERT_TRUE(ClickWidget(win, "Cancel"));
    ASSERT_TRUE(WaitFor([&] { return !win->visible(); }));
}

// The set list's highlight follows the row: element set ALL is every
// element, and a click into another row shows that row's members.
TEST_F(AnswersDesktop, TheSetListHighlightsTheMembersOfTheClickedRow) {
    OpenModel(Example("slab-point-loads.slb"), false);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Command(ID_NODE_SETS));
    Fl_Window* win = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (win = WindowTitled("Node Set")) && win->visible(); }));
    auto* sets = dynamic_cast<DlgDefineSets*>(backend.LayerWindowOf(win));
    ASSERT_NE(sets, nullptr);
    ASSERT_TRUE(Settle());
    // The row of COLUMNS, clicked.
    int row = 0;
    for (int r = 1; r <= DlgDefineSets::kRows && row == 0; ++r)
        if (sets->GetDlgItemText(DlgDefineSets::CellId(r, 1)) == "COLUMNS") row = r;
    ASSERT_NE(row, 0);
    Fl_Widget* cell = backend.WidgetOf(*sets->GetDlgItem(DlgDefineSets::CellId(row, 1)));
    ASSERT_NE(cell, nullptr);
    ClickCentre(win, cell);
    ASSERT_TRUE(WaitFor([&] {
        return view->CurrentSetKind() == PickKind::Node && view->CurrentSetText() == "COLUMNS";
    })) << CodeNumber(view->CurrentSetKind())
        << " " << view->CurrentSetText();
    ShotOf(frame, "app_node_set_columns_clicked.bmp");
    ASSERT_TRUE(ClickWidget(win, "Close"));
    ASSERT_TRUE(WaitFor([&] { return !win->visible(); }));

    // Element set ALL, the only one: every element is highlighted.
    ASSERT_TRUE(Command(ID_ELEMENT_SETS));
    ASSERT_TRUE(WaitFor([&] { return (win = WindowTitled("Element Set")) && win->visible(); }));
    ASSERT_TRUE(WaitFor([&] { return view->CurrentSetKind() == PickKind::Element && view->CurrentSetText() == "ALL"; }))
        << CodeNumber(view->CurrentSetKind()) << " " << view->CurrentSetText();
    Fl_Widget* viewWidget = backend.WidgetOf(*view);
    ASSERT_NE(viewWidget, nullptr);
    ASSERT_TRUE(Settle());
    ShotOf(frame, "app_element_set_all.bmp");
    const Shot picture =
        Screenshot(frame->x() + viewWidget->x(), frame->y() + viewWidget->y(), viewWidget->w(), viewWidget->h());
    ASSERT_TRUE(ClickWidget(win, "Close"));
    ASSERT_TRUE(WaitFor([&] { return !win->visible(); }));
    ASSERT_TRUE(Settle());
    const Shot plain =
        Screenshot(frame->x() + viewWidget->x(), frame->y() + viewWidget->y(), viewWidget->w(), viewWidget->h());
    // The highlight tints the whole slab in the set's colour (cyan over the
    // pink faces): far more than the one element of 48 that it once was.
    int tinted = 0, slab = 0;
    for (int y = 0; y < plain.h; ++y)
        for (int x = 0; x < plain.w; ++x) {
            const unsigned char *a = picture.At(x, y), *b = plain.At(x, y);
            const bool face = b[0] > 200 && b[1] > 150 && b[1] < 220 && b[2] > 170;  // pink
            slab += face;
            tinted += face && a[0] < 150 && a[1] > 150 && a[2] > 150;
        }
    EXPECT_GT(tinted, slab / 2) << tinted << " of " << slab;
}

// A re-run whose results differ: the legend spans the new results.
TEST_F(AnswersDesktop, AReRunsLegendSpansTheNewResults) {
    OpenModel(Example("slab-point-loads.slb"), true);
    if (HasFatalFailure()) return;
    view->OnResultsContourPlot();
    Fl_Window* win = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (win = WindowTitled("Contour Plot Options")) && win->visible(); }));
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(ClickWidget(win, "Show Contour Plot"));
    ASSERT_TRUE(WaitFor([&] { return view->display.contourColumn == 1; }));
    ASSERT_TRUE(ClickWidget(win, "OK"));
    ASSERT_TRUE(WaitFor([&] { return !win->visible(); }));
    ModelData& m = *view->GetModelData();
    const auto range = [&] {
        double lo = 1e300, hi = -1e300;
        for (int r = 0; r < m.GetNodeCount(); ++r) {
            lo = std::min(lo, m.GetResultValue(0, r, view->display.step));
            hi = std::max(hi, m.GetResultValue(0, r, view->display.step));
        }
        return std::pair{lo, hi};
    };
    const auto legend = [&] {
        const auto [lo, hi, levels, increment] = view->GetContourLimits();
        return std::pair{lo, hi};
    };
    const auto before = range();
    ASSERT_EQ(legend(), before);
    ShotOf(frame, "app_legend_before_rerun.bmp");
    // No triangle of the fill is left out (it showed as a white triangle
    // beside the legend once the dialog had closed).
    EXPECT_EQ(BackgroundInsideTheSlab(), 0);

    // Time Stepping with a final time of 2 in increments of 1: the loads
    // ramp with time, so the first step's results are half the earlier ones.
    TimeStepping stepping = m.GetTimeSteppingParameters();
    stepping.finalTime *= 2.0;
    m.SetTimeSteppingParameters(stepping);
    doc->SetModifiedFlag(true);
    RunAnswering(*view, shots + "app_rerun_box");  // "delete the results?": Yes
    ASSERT_TRUE(view->HasResults());
    const auto after = range();
    EXPECT_NE(after, before);
    EXPECT_EQ(legend(), after);
    ShotOf(frame, "app_legend_after_rerun.bmp");
    EXPECT_EQ(BackgroundInsideTheSlab(), 0);
}

// The octagon template's defaults on its own (Vlasov) soil: the overturning
// load completes, the soil pulling on one side. Run from the toolbar's
// button, a box that stays on the screen, and the status line, say at how
// many nodes and how much at most, as the results read back show; the
// progress window's subtitle holds the note whole.
TEST_F(AnswersDesktop, ACompletedRunOnASoilInTensionSaysSoInTheCompletionBox) {
    const std::string model = OctagonTemplate(false);
    ASSERT_FALSE(model.empty());
    OpenModel(model, false);
    if (HasFatalFailure()) return;
    ui::SetTextEditorCommand("true");
    Fl_Widget* run = nullptr;
    for (int i = 0; i < frame->children() && !run; ++i)
        if (auto* b = dynamic_cast<brennix::fltk::ToolButton*>(frame->child(i)); b && b->CommandId() == ID_RUN_ANALYSIS)
            run = b;
    ASSERT_NE(run, nullptr);
    CSplashWindow::ResetState();
    BoxAnswerer boxes(shots + "app_soil_tension_box");
    ClickCentre(frame, run);
    ASSERT_TRUE(WaitFor([&] { return !boxes.texts.empty() && !ModalTitled("Brennix"); }, 120.0))
        << CSplashWindow::Title();
    ASSERT_TRUE(WaitFor([] { return CSplashWindow::Current() == nullptr; }));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(CSplashWindow::Title(), "Analysis Completed...");
    const std::string note = CSplashWindow::Subtitle();
    std::cout << "completion box: " << boxes.texts[0] << "\n";
    EXPECT_EQ(boxes.texts[0], "Analysis completed; " + note);

    // The nodes of positive (pulling) soil pressure in the results.
    const ModelData& m = *view->GetModelData();
    ASSERT_TRUE(view->HasResults());
    constexpr int kSoilPressure = 23;
    ASSERT_EQ(m.resultCaptions.at(kSoilPressure), "soil_press_q");
    int pulling = 0;
    double largest = 0.0;
    for (int r = 0; r < m.GetNodeCount(); ++r)
        if (const double q = m.GetResultValue(kSoilPressure, r, 1); q > 0.0) {
            ++pulling;
            largest = std::max(largest, q);
        }
    ASSERT_GT(pulling, 0);
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "the soil carries tension at %d nodes (largest %.3g): a real soil would let the slab lift there",
                  pulling, largest);
    EXPECT_EQ(note, expected);
    EXPECT_EQ(app->MainFrame()->GetStatusBar().message, "Analysis completed; " + note);
    ShotOf(frame, "app_soil_tension_status.bmp");

    // The progress window of the run's end, shown again with its texts: the
    // note is whole in it, its blue letters (under the title, above the
    // maker's line) clear of the 10-pixel margins left and right.
    const std::string title = CSplashWindow::Title();
    CSplashWindow::ShowProgress(nullptr, &title, &note, 0);
    CSplashWindow* box = CSplashWindow::Current();
    ASSERT_NE(box, nullptr);
    Fl_Window* boxWindow = backend.TopWindowOf(*box);
    ASSERT_NE(boxWindow, nullptr);
    ASSERT_TRUE(WaitFor([&] { return boxWindow->shown() && boxWindow->visible(); }));
    ASSERT_TRUE(Settle());
    const Shot boxShot = Screenshot(boxWindow->x(), boxWindow->y(), boxWindow->w(), boxWindow->h());
    SaveShot(boxShot, shots + "app_soil_tension_completed.bmp");
    CSplashWindow::CloseSplashWindow();
    int inMargins = 0, letters = 0;
    for (int y = 117; y < 147; ++y)
        for (int x = 0; x < boxShot.w; ++x) {
            const unsigned char* p = boxShot.At(x, y);
            const bool blue = p[2] > 150 && p[0] < 100 && p[1] < 100;
            letters += blue;
            inMargins += blue && (x < 10 || x >= boxShot.w - 10);
        }
    EXPECT_GT(letters, 500);
    EXPECT_EQ(inMargins, 0);
}

// A run under a file-size limit that the listing outgrows (the program
// ignores the signal of such a write, as its main does): the run ends, its
// box names the file that could not grow, the run lock is free, the model
// file unchanged and the program goes on.
TEST_F(AnswersDesktop, ARunBeyondTheFileSizeLimitNamesTheFileThatCouldNotGrow) {
    const std::string model = Example("winkler-mat.slb");
    const std::string original = slbtest::ReadBytes(model);
    OpenModel(model, false);
    if (HasFatalFailure()) return;
    ui::SetTextEditorCommand("true");
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The box is read and photographed in memory: no file of the test could
    // grow past the limit either.
    struct Box {
        std::string text;
        Shot shot;
        static void Tick(void* data) {
            auto* b = static_cast<Box*>(data);
            if (Fl_Window* box = ModalTitled("Brennix"); box && b->text.empty() && Settle(5.0)) {
                b->text = BoxText(box);
                b->shot = Screenshot(box->x(), box->y(), box->w(), box->h());
                SendKey(box, XK_Return);
            }
            Fl::repeat_timeout(0.05, Tick, data);
        }
    } box;
    Fl::add_timeout(0.05, Box::Tick, &box);
    rlimit tight = saved;
    tight.rlim_cur = 20 * 1024;  // the model and the solver input fit, the listing does not
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    view->OnRunAnalysis();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previous);
    Fl::remove_timeout(Box::Tick, &box);
    SaveShot(box.shot, shots + "app_file_size_limit_box.bmp");

    const std::string listing = dir.File("winkler-mat.sou");
    EXPECT_EQ(box.text.rfind("Analysis terminated with errors. Please see message file for details\n\n", 0), 0u)
        << box.text;
    EXPECT_NE(box.text.find("error closing file " + listing + ": File too large"), std::string::npos) << box.text;
    std::cout << "file-size box:\n" << box.text << "\n";
    EXPECT_EQ(app->MainFrame()->GetStatusBar().message, "Analysis terminated with errors (see the message file)");
    EXPECT_FALSE(doc->HasResults());
    EXPECT_FALSE(fs::exists(RunLockPath(model)));
    EXPECT_EQ(slbtest::ReadBytes(model), original);
    ShotOf(frame, "app_file_size_limit_after.bmp");
}

namespace {

// The scrolling text display of a window of the program, or null.
brennix::fltk::TextView* TextViewOf(Fl_Window* win) {
    for (int i = 0; win && i < win->children(); ++i)
        if (auto* view = dynamic_cast<brennix::fltk::TextView*>(win->child(i))) return view;
    return nullptr;
}

// Whether the text view shows line `line` (from 1) whole.
bool Shows(const brennix::fltk::TextView& view, int line) {
    return line >= view.TopLine() && line < view.TopLine() + view.VisibleLines();
}

// The visible scroll bars of the text view.
int ScrollBars(const brennix::fltk::TextView& view) {
    int bars = 0;
    for (int i = 0; i < view.children(); ++i)
        bars += dynamic_cast<const Fl_Scrollbar*>(view.child(i)) && view.child(i)->visible();
    return bars;
}

}  // namespace

// A long listing shown in the program's own window: the last line, and the
// end of a line wider than the window, are reached with the wheel and with
// the keys sent through the X server, in a fixed-pitch font with both
// scroll bars.
TEST_F(AnswersDesktop, TheProgramsFileWindowScrollsToTheLastLineByWheelAndKeys) {
    OpenModel(Example("winkler-mat.slb"), false);
    if (HasFatalFailure()) return;
    constexpr int kLines = 400, kLongLine = 395;
    const std::string listing = dir.File("winkler-mat.sou");
    {
        std::ofstream out(listing);
        for (int i = 1; i < kLines; ++i) {
            out << "  " << i << "   0.1000E+01   0.2000E+01";
            if (i == kLongLine) out << std::string(300, '-') << " END OF THE LONG LINE";
            out << "\n";
        }
        out << "  LAST LINE OF THE LISTING\n";
    }
    brennix::fltk::TextView* view = nullptr;
    Fl_Window* win = nullptr;
    int page = 0;
    const auto shot = [&](const char* name) {
        SaveShot(Screenshot(win->x(), win->y(), win->w(), win->h()), shots + name);
    };
    const auto centre = [&] { return std::pair{view->x() + view->w() / 2, view->y() + view->h() / 2}; };
    ModalSteps steps;
    steps.abort = [&] {
        if (win)
            if (auto* d = dynamic_cast<ui::Dialog*>(backend.LayerWindowOf(win))) d->EndDialog(ui::IDCANCEL);
    };
    steps.list = {
        {"shown at the top",
         [&] {
             win = ModalTitled(listing);
             view = TextViewOf(win);
             if (!view || !Settle(5.0)) return false;
             shot("app_file_window_top.bmp");
             EXPECT_EQ(view->TopLine(), 1);
             EXPECT_EQ(view->LineCount(), kLines + 1);  // the empty line after the last new line
             EXPECT_EQ(view->textfont(), FL_COURIER);
             EXPECT_EQ(ScrollBars(*view), 2);
             // The text has the keys from the start; a click keeps them there.
             EXPECT_EQ(Fl::focus(), view);
             SendClick(win, centre().first, centre().second);
             return true;
         }},
        {"wheel to the end",
         [&] {
             if (Fl::focus() != view) return false;
             SendWheel(win, centre().first, centre().second, kLines);
             return true;
         }},
        {"wheel reached the last line",
         [&] {
             if (!Shows(*view, kLines) || !Settle(5.0)) return false;
             shot("app_file_window_wheel_end.bmp");
             SendKey(win, XK_Home, ControlMask);
             return true;
         }},
        {"Ctrl+Home to the top",
         [&] {
             if (view->TopLine() != 1) return false;
             page = view->VisibleLines() - 1;
             SendKey(win, XK_Page_Down);
             return true;
         }},
        {"Page Down by a page",
         [&] {
             if (view->TopLine() == 1) return false;
             EXPECT_EQ(view->TopLine(), 1 + page);
             SendKey(win, XK_End, ControlMask);
             return true;
         }},
        {"Ctrl+End to the last line",
         [&] {
             if (!Shows(*view, kLines) || !Settle(5.0)) return false;
             EXPECT_TRUE(Shows(*view, kLongLine));
             shot("app_file_window_ctrl_end.bmp");
             SendKey(win, XK_End);
             return true;
         }},
        {"End to the end of the long line",
         [&] {
             if (view->HorizontalOffset() == 0 || !Settle(5.0)) return false;
             shot("app_file_window_long_line_end.bmp");
             const int top = view->TopLine();
             SendKey(win, XK_Page_Up);
             page = top;
             return true;
         }},
        {"Page Up by a page",
         [&] {
             if (view->TopLine() == page) return false;
             EXPECT_EQ(view->TopLine(), page - (view->VisibleLines() - 1));
             SendKey(win, XK_Return);  // Close
             return true;
         }},
    };
    Fl::add_timeout(0.05, ModalSteps::Tick, &steps);
    ShowFileInProgram(listing, "The text editor could not show this file; it is shown here.");
    Fl::remove_timeout(ModalSteps::Tick, &steps);
    EXPECT_EQ(steps.failure, "");
    EXPECT_EQ(steps.next, steps.list.size());
}

// An editor that fails (as the desktop's opener does where it finds no
// terminal) is reported once, after the run; from then on the output and
// message files open in the program's window at once, inside the command:
// the editor is not started again and no box comes.
TEST_F(AnswersDesktop, OnceTheEditorFailedFilesShowInTheProgramAtOnceWithoutABox) {
    const std::string starts = dir.File("editor-starts.txt");
    const std::string editor = dir.File("no-terminal.sh");
    std::ofstream(editor) << "#!/bin/sh\necho started >> '" << starts << "'\nexit 4\n";
    fs::permissions(editor, fs::perms::owner_all);
    OpenModel(Example("winkler-mat.slb"), false);
    if (HasFatalFailure()) return;
    ui::SetTextEditorCommand(editor);
    const std::string sms = dir.File("winkler-mat.sms"), sou = dir.File("winkler-mat.sou");
    {
        BoxAnswerer boxes(shots + "app_editor_first_failure_box");
        TextWindowCloser closer(sms, shots + "app_editor_first_failure_window.bmp");
        view->OnRunAnalysis();
        ASSERT_TRUE(WaitFor(
            [&] {
                app->OnIdle();
                return closer.closed && !ModalTitled(sms);
            },
            60.0));
        ASSERT_FALSE(boxes.texts.empty());
        EXPECT_NE(boxes.texts.back().find("did not show\n" + sms + "\n(it ended with status 4)"), std::string::npos)
            << boxes.texts.back();
    }
    for (const auto& [id, file] : {std::pair{ID_VIEW_OUTPUT_FILE, sou}, std::pair{ID_VIEW_MESSAGE_FILE, sms}}) {
        BoxAnswerer boxes(shots + "app_editor_failed_before_box");
        TextWindowCloser closer(file, shots + "app_editor_failed_before_" + file.substr(file.size() - 3) + ".bmp");
        ASSERT_TRUE(Command(id));
        EXPECT_TRUE(closer.closed) << file;
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts[0];
        EXPECT_EQ(closer.text, CTextFileWindow::ReadShownText(file));
    }
    // Whatever the main loop's idle work finds later: no box, no window.
    BoxAnswerer late(shots + "app_editor_failed_late_box");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    WaitFor([&] {
        app->OnIdle();
        return std::chrono::steady_clock::now() > until;
    });
    EXPECT_TRUE(late.texts.empty());
    EXPECT_EQ(slbtest::ReadBytes(starts), "started\n");
}

namespace {

// The pointer's shape as the X server shows it, read on a connection of its
// own every 5 ms while it lives: each change is kept (the cursor's serial
// and its name, empty for an unnamed cursor).
class CursorWatch {
public:
    struct Shape {
        unsigned long serial;
        std::string name;
    };
    CursorWatch() : dpy_(XOpenDisplay(nullptr)) {
        if (dpy_) thread_ = std::thread([this] { Watch(); });
    }
    ~CursorWatch() { Stop(); }
    CursorWatch(const CursorWatch&) = delete;
    CursorWatch& operator=(const CursorWatch&) = delete;
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (dpy_) XCloseDisplay(dpy_);
        dpy_ = nullptr;
    }
    std::vector<Shape> Shapes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return shapes_;
    }

private:
    void Watch() {
        while (!stop_) {
            if (XFixesCursorImage* image = XFixesGetCursorImage(dpy_)) {
                std::lock_guard<std::mutex> lock(mutex_);
                if (shapes_.empty() || shapes_.back().serial != image->cursor_serial)
                    shapes_.push_back({image->cursor_serial, image->name ? image->name : ""});
                XFree(image);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    Display* dpy_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Shape> shapes_;
};

}  // namespace

// The octagon template with 30 divisions of L1, OK clicked through the X
// server with the pointer over the main window: while the mesh is made the
// X server shows the busy (watch) cursor there, and the normal one after.
TEST_F(AnswersDesktop, TheBusyCursorShowsWhileATemplateIsMeshed) {
    // The mesher of the build, not one beside the test program.
    InputDialogFactories().meshTemplate = [](const ModelData& model, const std::string& geometry,
                                             TemplateLists& lists) {
        return LibraryTemplateMesher(BRENNIX_BIN_DIR)(model, geometry, lists);
    };
    OpenModel(Example("winkler-mat.slb"), false);
    if (HasFatalFailure()) return;
    Display* dpy = fl_display;
    // The pointer on the main window's status bar, clear of the dialog.
    XWarpPointer(dpy, 0, RootWindow(dpy, fl_screen), 0, 0, 0, 0, frame->x() + 40, frame->y() + frame->h() - 8);
    XSync(dpy, False);
    CursorWatch watch;
    ASSERT_TRUE(WaitFor([&] { return !watch.Shapes().empty(); }));
    const CursorWatch::Shape normal = watch.Shapes().back();
    std::size_t beforeOk = 0;
    ModalSteps steps;
    steps.abort = [&] { CancelModalDialogs(backend); };
    steps.list = {
        {"template shown, 30 divisions typed",
         [&] {
             Fl_Window* win = Fl::first_window();
             auto* d = win ? dynamic_cast<ui::Dialog*>(backend.LayerWindowOf(win)) : nullptr;
             if (!d || d->TemplateId() != DlgTemplateOctagon::kTemplateId || !win->visible() || !Settle(5.0))
                 return false;
             Fl_Widget* field = backend.WidgetOf(*d->GetDlgItem(DlgTemplateOctagon::IDC_DIVISIONS));
             ClickCentre(win, field);
             SendKey(win, XK_a, ControlMask);
             SendKey(win, XK_BackSpace);
             TypeText(win, "30");
             return true;
         }},
        {"OK clicked",
         [&] {
             Fl_Window* win = Fl::first_window();
             auto* d = win ? dynamic_cast<ui::Dialog*>(backend.LayerWindowOf(win)) : nullptr;
             if (!d || d->GetDlgItemText(DlgTemplateOctagon::IDC_DIVISIONS) != "30") return false;
             ShotOf(win, "app_busy_cursor_template.bmp");
             beforeOk = watch.Shapes().size();
             return ClickWidget(win, "OK");
         }},
        {"the node count asked",
         [&] {
             Fl_Window* box = ModalTitled("Brennix");
             if (!box || !Settle(5.0)) return false;
             SendKey(box, XK_Return);
             return true;
         }},
    };
    Fl::add_timeout(0.05, ModalSteps::Tick, &steps);
    app->NewOctagonFoundation(TemplateKind::Octagon);
    Fl::remove_timeout(ModalSteps::Tick, &steps);
    ASSERT_TRUE(Settle());
    // The pointer's shape once the work is over and the window redrawn.
    const auto settledAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    WaitFor([&] { return std::chrono::steady_clock::now() > settledAt; });
    const std::vector<CursorWatch::Shape> shapes = watch.Shapes();
    const CursorWatch::Shape after = shapes.back();
    watch.Stop();
    EXPECT_EQ(steps.failure, "");
    ShotOf(frame, "app_busy_cursor_meshed.bmp");
    doc = app->FindOpenDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_GT(doc->GetModelData()->GetNodeCount(), 10000);  // the defaults give 2,105
    // Between the click and the end: a shape that is neither the pointer's
    // before nor after (the watch, whose animated frames the cursor theme
    // leaves unnamed).
    std::string seen;
    bool busy = false;
    for (std::size_t i = beforeOk; i < shapes.size(); ++i) {
        seen += " " + std::to_string(shapes[i].serial) + ":" + shapes[i].name;
        busy = busy || (shapes[i].serial != normal.serial && shapes[i].serial != after.serial);
    }
    EXPECT_TRUE(busy) << "normal " << normal.serial << ":" << normal.name << ", then" << seen;
    std::cout << "cursors: normal " << normal.serial << ":" << normal.name << ", then" << seen << "\n";
}
