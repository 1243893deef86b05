// The program's grids under a real X display, driven by clicks and keys sent
// through the X server: a concentrated load is typed cell by cell without a
// message box taking the keys, edits not yet applied are asked for on Exit,
// Ctrl+S saves while a grid has the focus, and Apply in Soil Stiffness stores
// what the dialog shows. Screenshots are kept in the test folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The program's headers before the X headers, which define None.
#include "../model/test_slb_support.h"
#include "app/DialogFactories.h"
#include "app/KorbelApp.h"
#include "app/KorbelCommands.h"
#include "app/KorbelDoc.h"
#include "app/KorbelView.h"
#include "app/MainFrame.h"
#include "dialogs/DlgConcentratedActions.h"
#include "dialogs/DlgNodalActions.h"
#include "dialogs/DlgSoilStiffness.h"
#include "model/ModelData.h"
#include "platform/ui/Settings.h"
// Then the X input helpers.
#include "../fltk/XInput.h"
#include "DesktopWidgets.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>

namespace {

using desktoptest::WidgetLabelled;
using desktoptest::BoxText;

using G = GridPage;


class TypedValuesDesktop : public FltkDisplayTest {
protected:
    // The program on a copy of an example model (its text changed by `edit`
    // where given), its main window shown.
    void Start(const std::string& example, const std::function<void(std::string&)>& edit = {}) {
        model = dir.File(example);
        std::filesystem::copy_file(std::string(BRENNIX_TEST_DATA) + "/../../examples/" + example, model);
        if (edit) {
            std::ostringstream text;
            text << std::ifstream(model).rdbuf();
            std::string changed = text.str();
            edit(changed);
            std::ofstream(model) << changed;
        }
        ui::Settings stored(dir.File("settings"));
        stored.SetString(CKorbelApp::kUserKey, CKorbelApp::kUserNameValue, "Desktop Test");
        ASSERT_TRUE(stored.Save());
        InputDialogFactories() = DocDialogFactories{};
        RegisterProgramDialogs();
        app = std::make_unique<CKorbelApp>();
        app->GetSettings().SetPath(dir.File("settings"));
        ASSERT_TRUE(app->InitInstance());
        ASSERT_NE(app->OpenDocumentFile(model), nullptr);
        doc = app->FindOpenDocument();
        view = dynamic_cast<CKorbelView*>(app->MainFrame()->GetActiveView());
        ASSERT_NE(view, nullptr);
        Fl_Window* frame = backend.TopWindowOf(*app->MainFrame());
        ASSERT_TRUE(frame && WaitFor([&] { return frame->shown() && frame->visible(); }));
    }
    void TearDown() override {
        if (app) {
            doc->SetModifiedFlag(false);
            doc->MarkModelUnchanged();
            app->CloseAllDocuments();
            CloseWindow(*app->MainFrame());
            app.reset();
        }
        InputDialogFactories() = DocDialogFactories{};
        FltkDisplayTest::TearDown();
    }
    // The centre of a control of the dialog, in its window.
    std::pair<int, int> Centre(ui::Dialog& d, int id) {
        Fl_Widget* w = backend.WidgetOf(*d.GetDlgItem(id));
        return {w->x() + w->w() / 2, w->y() + w->h() / 2};
    }
    void Click(Fl_Window* win, ui::Dialog& d, int id) {
        const auto [x, y] = Centre(d, id);
        SendClick(win, x, y);
    }
    int FocusId(ui::Dialog& d) { return d.GetFocus() ? d.GetFocus()->GetDlgCtrlID() : 0; }

    slbtest::ScratchDir dir;
    std::string model;
    std::unique_ptr<CKorbelApp> app;
    CKorbelDoc* doc = nullptr;
    CKorbelView* view = nullptr;
};

// Y, Z and the force of a new load typed in turn, moving by a click and by
// Tab: no box comes up and every key lands in its cell. Leaving the row for
// another row checks the point.
TEST_F(TypedValuesDesktop, ConcentratedLoadIsTypedCellByCellWithoutABox) {
    Start("slab-point-loads.slb");
    using D = DlgConcentratedActions;
    ui::Dialog* dlg = nullptr;
    Fl_Window* win = nullptr;
    int settle = 0, boxesWhileTyping = 0;
    std::string leftRowBox;
    auto settled = [&settle] { return ++settle % 6 == 0; };
    auto text = [&](int id) { return dlg ? dlg->GetDlgItemText(id) : std::string(); };
    // Replaces the text of the focused cell.
    auto retype = [&](const std::string& t) {
        SendKey(win, XK_a, ControlMask);
        TypeText(win, t);
    };
    auto noBox = [&] {
        if (backend.ActiveMessageBox()) {
            ++boxesWhileTyping;
            SendKey(backend.ActiveMessageBox(), XK_Return);
            return false;
        }
        return true;
    };
    ModalSteps steps;
    steps.list = {
        {"grid shown: Add Row",
         [&] {
             win = WindowTitled("Concentrated Loads");
             dlg = win ? dynamic_cast<ui::Dialog*>(backend.LayerWindowOf(win)) : nullptr;
             if (!dlg || !win->visible() || !settled()) return false;
             Click(win, *dlg, D::IDC_ADD_ROW);
             return true;
         }},
        {"new row: Y typed",
         [&] {
             if (!dlg->GetDlgItem(G::CellId(3, 2))->IsWindowVisible() || FocusId(*dlg) != G::CellId(3, 2)) return false;
             retype("8.5");
             return true;
         }},
        {"Z clicked",
         [&] {
             if (text(G::CellId(3, 2)) != "8.5") return false;
             Click(win, *dlg, G::CellId(3, 3));
             return true;
         }},
        {"Z typed, Tab",
         [&] {
             if (!noBox() || FocusId(*dlg) != G::CellId(3, 3) || !settled()) return false;
             retype("5.5");
             SendKey(win, XK_Tab);
             return true;
         }},
        {"force typed",
         [&] {
             if (!noBox() || FocusId(*dlg) != G::CellId(3, D::kFirstComponent) || !settled()) return false;
             retype("-7.25");
             return true;
         }},
        {"all typed: leave the row",
         [&] {
             if (!noBox() || text(G::CellId(3, D::kFirstComponent)) != "-7.25" || !settled()) return false;
             EXPECT_EQ(text(G::CellId(3, 2)), "8.5");
             EXPECT_EQ(text(G::CellId(3, 3)), "5.5");
             const Shot s = Screenshot(win->x(), win->y(), win->w(), win->h());
             SaveShot(s, "app_concentrated_typed.bmp");
             Click(win, *dlg, G::CellId(1, 3));
             return true;
         }},
        {"the point is checked",
         [&] {
             Fl_Window* box = backend.ActiveMessageBox();
             if (!box || !box->shown() || !settled()) return false;
             leftRowBox = BoxText(box);
             const Shot s = Screenshot(box->x(), box->y(), box->w(), box->h());
             SaveShot(s, "app_concentrated_left_row.bmp");
             SendKey(box, XK_Return);
             return true;
         }},
        {"box closed: Cancel",
         [&] {
             if (backend.ActiveMessageBox() || !settled()) return false;
             SendKey(win, XK_Escape);
             return true;
         }},
    };
    steps.abort = [&] {
        if (Fl_Window* box = backend.ActiveMessageBox()) box->hide();
        if (dlg && dlg->IsModal()) dlg->EndDialog(ui::IDCANCEL);
    };
    Fl::add_timeout(0.05, ModalSteps::Tick, &steps);
    doc->ShowConcentratedActionsDialog(*view, PointKind::Load);
    Fl::remove_timeout(ModalSteps::Tick, &steps);
    EXPECT_EQ(steps.failure, "");
    EXPECT_EQ(boxesWhileTyping, 0);
    EXPECT_NE(leftRowBox.find("Coordinate 0.000000, 8.500000, 5.500000  is outside of model limits"), std::string::npos)
        << leftRowBox;
    EXPECT_NE(leftRowBox.find("Check row 3"), std::string::npos) << leftRowBox;
    EXPECT_EQ(doc->GetModelData()->GetConcentratedActionTable(PointKind::Load)->GetCount(), 2);
}

// A ticked box not applied: File > Exit asks for it (answered Cancel through
// the X server: the program, the grid and the tick stay). Applied, Ctrl+S
// typed in the grid saves the file.
TEST_F(TypedValuesDesktop, ExitAsksForUnappliedEditsAndCtrlSSavesFromAGrid) {
    Start("winkler-mat.slb");
    doc->ShowNodalActionsDialog(*view, NodalKind::Constraint);
    ui::Dialog* grid = doc->SlotDialog(CKorbelDoc::NodalActionsSlot);
    ASSERT_NE(grid, nullptr);
    Fl_Window* win = backend.TopWindowOf(*grid);
    ASSERT_TRUE(win && WaitFor([&] { return win->shown() && win->visible(); }) && Settle());
    Click(win, *grid, DlgNodalActions::CheckId(1, 1));
    ASSERT_TRUE(WaitFor([&] { return grid->GetDlgItem(G::kApplyId)->IsWindowEnabled(); }));

    std::string question;
    bool answered = false;
    ModalSteps steps;
    steps.list = {{"question shown: Cancel", [&] {
                       Fl_Window* box = backend.ActiveMessageBox();
                       if (!box || !box->shown() || !Settle(1.0)) return false;
                       question = BoxText(box);
                       SaveShot(Screenshot(box->x(), box->y(), box->w(), box->h()), "app_unapplied_question.bmp");
                       Fl_Widget* cancel = WidgetLabelled(box, "Cancel");
                       if (!cancel) return false;
                       SendClick(box, cancel->x() + cancel->w() / 2, cancel->y() + cancel->h() / 2);
                       answered = true;
                       return true;
                   }}};
    steps.abort = [&] {
        if (Fl_Window* box = backend.ActiveMessageBox()) box->hide();
    };
    Fl::add_timeout(0.05, ModalSteps::Tick, &steps);
    app->MainFrame()->ExecuteCommand(ui::cmd::AppExit);
    Fl::remove_timeout(ModalSteps::Tick, &steps);
    EXPECT_TRUE(answered) << steps.failure;
    EXPECT_EQ(question, "The changes in Specified Nodal Displacements are not applied.\nApply them?");
    ASSERT_EQ(app->FindOpenDocument(), doc);
    EXPECT_TRUE(grid->IsWindowVisible());
    EXPECT_EQ(grid->IsDlgButtonChecked(DlgNodalActions::CheckId(1, 1)), 1);
    EXPECT_FALSE(doc->IsModified());

    Click(win, *grid, G::kApplyId);
    ASSERT_TRUE(WaitFor([&] { return doc->IsModified(); }));
    ASSERT_TRUE(Settle());
    ASSERT_NE(grid->GetFocus(), nullptr);
    SendKey(win, XK_s, ControlMask);
    ASSERT_TRUE(WaitFor([&] { return !doc->IsModified(); })) << "Ctrl+S in the grid did not save";
    ModelData saved;
    ASSERT_EQ(saved.ReadModelFile(model, true).Code(), 0);
    EXPECT_EQ(saved.GetNodalActionTable(NodalKind::Constraint)->GetHead()->flags[0], 1);
    SaveShot(Screenshot(win->x(), win->y(), win->w(), win->h()), "app_saved_from_grid.bmp");
}

// Soil Stiffness: Mindlin and a modulus chosen, Apply clicked, then Escape:
// the model holds what was applied and the document is marked.
TEST_F(TypedValuesDesktop, ApplyInSoilStiffnessStoresIntoTheModel) {
    Start("winkler-mat.slb");
    using S = DlgSoilStiffness;
    ui::Dialog* dlg = nullptr;
    Fl_Window* win = nullptr;
    int settle = 0;
    auto settled = [&settle] { return ++settle % 6 == 0; };
    ModalSteps steps;
    steps.list = {
        {"dialog shown: Mindlin",
         [&] {
             win = WindowTitled("Soil Stiffness");
             dlg = win ? dynamic_cast<ui::Dialog*>(backend.LayerWindowOf(win)) : nullptr;
             if (!dlg || !win->visible() || !settled()) return false;
             Click(win, *dlg, S::IDC_MINDLIN);
             return true;
         }},
        {"modulus typed",
         [&] {
             if (!dlg->GetDlgItem(S::IDC_MINDLIN_E)->IsWindowEnabled()) return false;
             Click(win, *dlg, S::IDC_MINDLIN_E);
             SendKey(win, XK_a, ControlMask);
             TypeText(win, "25000");
             return true;
         }},
        {"Apply clicked",
         [&] {
             if (dlg->GetDlgItemText(S::IDC_MINDLIN_E) != "25000") return false;
             Click(win, *dlg, S::IDC_APPLY);
             return true;
         }},
        {"applied: Escape",
         [&] {
             if (doc->GetModelData()->GetSoilModel() != SoilKind::Mindlin || !settled()) return false;
             SaveShot(Screenshot(win->x(), win->y(), win->w(), win->h()), "app_soil_applied.bmp");
             SendKey(win, XK_Escape);
             return true;
         }},
    };
    steps.abort = [&] {
        if (dlg && dlg->IsModal()) dlg->EndDialog(ui::IDCANCEL);
    };
    Fl::add_timeout(0.05, ModalSteps::Tick, &steps);
    app->MainFrame()->ExecuteCommand(korbel::ID_INPUT_SOIL);
    Fl::remove_timeout(ModalSteps::Tick, &steps);
    EXPECT_EQ(steps.failure, "");
    EXPECT_EQ(doc->GetModelData()->GetSoilModel(), SoilKind::Mindlin);
    EXPECT_EQ(doc->GetModelData()->GetSoilValue(0), 25000.0);
    EXPECT_TRUE(doc->IsModified());
}

}  // namespace

// Nodal loads of 16 digits (as the octagon template writes them) in the
// narrow Force cells: each shows the value's leading digits, with its sign
// and exponent, rounded to what fits (the cell's picture is that of one of
// the value's roundings), never the tail of its digits; the cell keeps the
// value as written.
TEST_F(TypedValuesDesktop, ANumberWiderThanItsCellShowsItsLeadingDigitsRounded) {
    const std::vector<std::string> loads = {"6.239964956472617", "-0.0001234567890123", "123456789012.5"};
    Start("slab-point-loads.slb", [&](std::string& text) {
        const std::string row = "*\t30,34\t 1  0  0  0  0  0 \t-40\t0\t0\t0\t0\t0\n";
        std::string rows;
        for (const std::string& load : loads) rows += "*\t30,34\t 1  0  0  0  0  0 \t" + load + "\t0\t0\t0\t0\t0\n";
        text.replace(text.find(row), row.size(), rows);
    });
    if (HasFatalFailure()) return;
    doc->ShowNodalActionsDialog(*view, NodalKind::Load);
    ui::Dialog* grid = doc->SlotDialog(CKorbelDoc::NodalActionsSlot);
    ASSERT_NE(grid, nullptr);
    Fl_Window* win = backend.TopWindowOf(*grid);
    ASSERT_TRUE(win && WaitFor([&] { return win->shown() && win->visible(); }) && Settle());
    SaveShot(Screenshot(win->x(), win->y(), win->w(), win->h()), "app_nodal_loads_leading_digits.bmp");
    for (std::size_t row = 0; row < loads.size(); ++row) {
        auto* cell =
            dynamic_cast<Fl_Input*>(backend.WidgetOf(*grid->GetDlgItem(G::CellId(static_cast<int>(row) + 1, 2))));
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(Fl::focus(), cell);
        EXPECT_EQ(std::string(cell->value()), loads[row]);
        auto picture = [&] {
            cell->redraw();
            EXPECT_TRUE(Settle());
            const Shot s = Screenshot(win->x() + cell->x(), win->y() + cell->y(), cell->w(), cell->h());
            return s.rgb;
        };
        const auto shown = picture();
        // The value rounded to 1, 2, ... significant digits, each drawn in
        // the cell: the first whose picture is the cell's is what it shows.
        const double value = std::strtod(loads[row].c_str(), nullptr);
        std::string match;
        for (int digits = 1; digits <= 16 && match.empty(); ++digits) {
            char rounded[40];
            std::snprintf(rounded, sizeof rounded, "%.*g", digits, value);
            if (loads[row] == rounded) break;
            cell->value(rounded);
            if (picture() == shown) match = rounded;
        }
        cell->value(loads[row].c_str());
        EXPECT_NE(match, "") << loads[row] << ": the cell shows no rounding of the value";
        std::printf("%s shows as %s\n", loads[row].c_str(), match.c_str());
    }
    doc->SetModifiedFlag(false);
}
