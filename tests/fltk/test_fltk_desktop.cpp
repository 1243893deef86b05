// Drives a small program on the layer under a real X display: a main frame
// with menus, toolbars, a status bar and an OpenGL view with text; a dialog
// opened from the toolbar, typed into and confirmed, and a message box
// answered, all through input events sent through the X server. Screenshots
// are read back from the screen and their pixels checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uibase/GLView.h"
#include "platform/fltk/FltkBackend.h"
#include "platform/gl/DibImage.h"
#include "platform/gl/GlIncludes.h"
#include "platform/ui/UI.h"
#include "XInput.h"

namespace {

// Command ids reached through the toolbars, the menus and the accelerators below; IDD_DEMO is the
// template id the test reads back with TemplateId, and IDC_VALUE is the dialog's edit box.
constexpr int ID_OPEN_DIALOG = 32900;
constexpr int ID_SAY_HELLO = 32901;
constexpr int ID_TOGGLE = 32902;
constexpr int ID_SAVE_BITMAP = 32903;
constexpr int IDD_DEMO = 950;
constexpr int IDC_VALUE = 1001;

// Clear colour of the view. The screenshots count pixels of exactly 255, 255, 200 as background,
// so a change here must be matched in those checks.
const ui::Color kBackground = ui::Rgb(255, 255, 200);

// Records every left press and key that reaches it, for the test to check, and draws a blue quad
// and a text label over the base scene.
class DemoView : public GLView {
public:
    void OnLButtonDown(int, ui::Point p) override { presses.push_back(p); }
    void OnKeyDown(int key, int, int) override { keys.push_back(key); }
    std::vector<ui::Point> presses;
    std::vector<int> keys;
    void RenderScene() override {
        GLView::RenderScene();
        // The quad spans 120 by 60 units around the origin. The test expects exactly 120 * 60 blue
        // pixels centred in the view, which holds only while the view maps one unit to one pixel
        // with the origin in its middle.
        glColor3f(0.0f, 0.0f, 1.0f);
        glBegin(GL_QUADS);
        glVertex2f(-60, -30);
        glVertex2f(60, -30);
        glVertex2f(60, 30);
        glVertex2f(-60, 30);
        glEnd();
        SetColor(ui::Rgb(0, 0, 0), 1.0f);
        // 40 units left of the centre and 50 above it; the test looks for the label's dark pixels
        // in the 14 rows above cy - 50, from cx - 40 rightwards.
        glRasterPos2f(-40.0f, 50.0f);
        DrawText("Brennix 2025");
        glFlush();
    }
};

class DemoDialog : public ui::Dialog {
public:
    explicit DemoDialog(ui::Window* parent) : ui::Dialog(IDD_DEMO, parent) {}
    // The rect is in dialog units; the test expects the dialog's window to measure what
    // MapDialogRect makes of 160 by 70.
    ui::DialogTemplate BuildTemplate() const override {
        ui::DialogTemplate t;
        t.id = IDD_DEMO;
        t.caption = "Demo Value";
        t.rect = {40, 60, 160, 70};
        t.Label(ui::IDSTATIC, "&Value:", {8, 10, 40, 8});
        t.EditBox(IDC_VALUE, {52, 8, 100, 14});
        t.DefPushButton(ui::IDOK, "OK", {48, 48, 50, 14});
        t.PushButton(ui::IDCANCEL, "Cancel", {102, 48, 50, 14});
        return t;
    }
    // Ties the edit box's text to value, so UpdateData(true) copies the typed text into value.
    void DoDataExchange(ui::DataExchange& dx) override { dx.Text(IDC_VALUE, value); }
    // When UpdateData fails, the dialog stays open and no message box appears.
    void OnOK() override {
        if (!UpdateData(true)) return;
        // The message box runs its own loop inside the dialog's loop; the test finds it through
        // ActiveMessageBox and answers it with Return.
        answer = ui::MessageBox("Keep the value " + value + "?", ui::Buttons::YesNo, ui::Icon::Question);
        // Only Yes ends the dialog; any other answer leaves it open, with answer holding that
        // button.
        if (answer == ui::IDYES) ui::Dialog::OnOK();
    }
    std::string value;
    int answer = 0;
};

class DemoFrame : public ui::Frame {
public:
    // Returns -1 as soon as a toolbar or the status bar cannot be made, else 0.
    int OnCreate() override {
        ui::ToolBar file;
        file.name = "File";
        // The 0 is a separator, which the test's click coordinates count between the first bar's
        // buttons.
        file.buttons = {ui::cmd::FileNew, ui::cmd::FileOpen, 0, ID_OPEN_DIALOG};
        // One state per entry, the separator included, so the two vectors have the same size.
        file.state.assign(file.buttons.size(), ui::CmdUI(0));
        if (AddToolBar(file) < 0) return -1;
        ui::ToolBar view;
        view.name = "View";
        view.buttons = {ID_SAY_HELLO, ID_TOGGLE};
        view.state.assign(view.buttons.size(), ui::CmdUI(0));
        if (AddToolBar(view) < 0) return -1;
        return CreateStatusBar({"CAP", "NUM", "SCRL"}) ? 0 : -1;
    }
};

class DemoApp : public ui::App {
public:
    bool InitInstance() override {
        SetAppName("Brennix Demo");
        // Text before the tab is the menu label and after it the accelerator; the Ctrl+D here is
        // what the test presses to open the dialog. The part before the newline is the status
        // text: the test waits for "Toggle a mark" when the pointer rests on Toggle.
        ui::RegisterCommand({ID_OPEN_DIALOG, "&Value...\tCtrl+D", "Edit the value\nValue"});
        ui::RegisterCommand({ID_SAY_HELLO, "&Hello", "Say hello in the status bar\nHello"});
        ui::RegisterCommand({ID_TOGGLE, "&Toggle", "Toggle a mark\nToggle"});
        auto frame = std::make_unique<DemoFrame>();
        DemoFrame* f = frame.get();
        // Ownership passes to the app; f still points at the frame and is used for the rest of the
        // setup.
        SetMainFrame(std::move(frame));
        if (!f->LoadFrame("Brennix Demo")) return false;
        ui::MenuItem bar;
        ui::MenuItem& file = bar.AddPopup("&File");
        file.AddCommand(ui::cmd::FileNew, "&New\tCtrl+N");
        file.AddCommand(ID_SAVE_BITMAP, "Save as &Bitmap...\tCtrl+B");
        file.AddCommand(ui::cmd::FilePrintPreview, "Print Pre&view\tCtrl+W");
        file.AddSeparator();
        file.AddCommand(ui::cmd::AppExit, "E&xit");
        ui::MenuItem& edit = bar.AddPopup("&Edit");
        // Edit gets exactly two entries; the test relies on that when it clicks at three quarters
        // of the menu's height to pick Toggle.
        edit.AddCommand(ID_OPEN_DIALOG);
        edit.AddCommand(ID_TOGGLE);
        f->SetMenuBar(bar);
        // The test expects a screenshot 25 rows taller than this, with the view starting below a
        // 25-row menu bar.
        f->MoveWindow({0, 0, 640, 480});
        auto view = std::make_unique<DemoView>();
        view->StoreClearColor(kBackground);
        // Raw pointer for the test and the handlers; the frame owns the view once SetView has
        // taken it.
        this->view = view.get();
        // Bound on the view, so the test sends Ctrl+B while the view has the keyboard focus.
        view->OnCommand(ID_SAVE_BITMAP, [v = view.get()] { v->ExportBitmap(); });
        f->SetView(std::move(view));
        // DoModal runs a nested loop, and the script's timer keeps ticking inside it. dialogResult
        // stays 0 until DoModal returns, which is what the "dialog closed" step waits for.
        OnCommand(ID_OPEN_DIALOG, [this, f] {
            DemoDialog dlg(f);
            dialogResult = dlg.DoModal();
            value = dlg.value;
            answer = dlg.answer;
        });
        OnCommand(ID_SAY_HELLO, [this, f] {
            ++hellos;
            f->SetMessageText("Hello");
        });
        OnCommand(ID_TOGGLE, [this] { toggled = !toggled; });
        // The update pass sets Toggle's check from the flag each time the menu opens; the test
        // reads it from the menu bar's item.
        OnUpdateUI(ID_TOGGLE, [this](ui::CmdUI& ui) { ui.SetCheck(toggled); });
        f->ShowWindow(true);
        return true;
    }
    DemoView* view = nullptr;
    int dialogResult = 0;
    std::string value;
    int answer = 0;
    bool toggled = false;
    int hellos = 0;
};

// A script of steps run by a timer inside whatever event loop runs (the
// main loop or a modal one). A step returns true when it is done; a step
// that is not done is retried at the next tick.
struct Script {
    std::vector<std::pair<std::string, std::function<bool()>>> steps;
    size_t next = 0;
    int ticks = 0;
    std::string failure;
    std::function<void()> abort;

    static void Tick(void* data) {
        auto* s = static_cast<Script*>(data);
        // ticks is never reset, so the 400 ticks of 0.05 s are a budget for the whole script, not
        // for each step.
        if (++s->ticks > 400) {  // 20 seconds
            if (s->failure.empty())
                s->failure = "timed out at step " + (s->next < s->steps.size() ? s->steps[s->next].first : "end");
            // Again at every tick until the program has ended: a window
            // that the program opens after the first abort goes too.
            s->abort();
            Fl::repeat_timeout(0.05, Tick, data);
            return;
        }
        // At most one step finishes per tick; the next step is first tried at the following tick.
        if (s->next < s->steps.size() && s->steps[s->next].second()) ++s->next;
        // Once every step is done the timer is no longer renewed; the last step has already called
        // Quit.
        if (s->next < s->steps.size()) Fl::repeat_timeout(0.05, Tick, data);
    }
};

}  // namespace

namespace {
// SetUp of FltkDisplayTest skips without DISPLAY, takes the display lock, checks the display and
// installs the back end before each test.
class FltkDesktop : public FltkDisplayTest {};
}  // namespace

TEST_F(FltkDesktop, FrameViewDialogAndMessageBoxUnderARealDisplay) {
    DemoApp app;

    Script script;
    // A name of this run's own in the working folder.
    const std::string exportName = "fltkexport" + std::to_string(::getpid()) + ".bmp";
    // Set by the first step and used by every later one.
    Fl_Window* frameWin = nullptr;
    ui::Frame* frame = nullptr;
    int settle = 0;
    // True on every sixth call. The counter is shared and never reset, and with && it only counts
    // when the rest of a step's condition holds; a step that begins at settle 7 passes at its
    // fifth qualifying call, when the count reaches 12.
    auto settled = [&settle] { return ++settle % 6 == 0; };  // a few ticks for drawing to finish

    script.steps = {
        {"frame shown",
         [&] {
             frame = app.MainFrame();
             frameWin = frame ? backend.TopWindowOf(*frame) : nullptr;
             // Retried until the frame exists and is shown and the view has rendered a picture.
             return frameWin && frameWin->shown() && app.view && !app.view->Picture().empty() && settled();
         }},
        {"main screenshot",
         [&] {
             Fl::flush();
             const Shot s = Screenshot(frameWin->x(), frameWin->y(), frameWin->w(), frameWin->h());
             SaveShot(s, "fltk_main_window.bmp");
             EXPECT_EQ(s.w, 640);
             // The frame's 480 rows plus a 25-row menu bar above them.
             EXPECT_EQ(s.h, 480 + 25);
             Fl_Widget* viewWidget = backend.WidgetOf(*app.view);
             EXPECT_TRUE(viewWidget);
             // Returning true even when a check fails lets the script go on; the failed EXPECTs
             // still fail the test.
             if (!viewWidget || s.w == 0) return true;
             // The view shows the rendered picture pixel for pixel.
             const brennix::gl::DibImage& pic = app.view->Picture();
             EXPECT_EQ(pic.width, viewWidget->w());
             EXPECT_EQ(pic.height, viewWidget->h());
             int differing = 0, blue = 0, ink = 0, background = 0;
             for (int y = 0; y < pic.height; ++y)
                 for (int x = 0; x < pic.width; ++x) {
                     unsigned char want[3];
                     pic.PixelAt(x, y, want);
                     // The picture is in view coordinates and the screenshot in window
                     // coordinates, hence the widget's offset.
                     const unsigned char* got = s.At(viewWidget->x() + x, viewWidget->y() + y);
                     if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) ++differing;
                     if (got[0] == 0 && got[1] == 0 && got[2] == 255) ++blue;
                     if (got[0] == 255 && got[1] == 255 && got[2] == 200) ++background;
                     if (IsDark(got)) ++ink;
                 }
             EXPECT_EQ(differing, 0);
             EXPECT_EQ(blue, 120 * 60);  // the quad, one pixel per unit
             EXPECT_GT(background, pic.width * pic.height / 2);
             EXPECT_GT(ink, 60);  // the label
             // The label stands right of its raster position, above the quad.
             const int cx = viewWidget->x() + pic.width / 2, cy = viewWidget->y() + pic.height / 2;
             int labelInk = 0;
             for (int y = cy - 50 - 14; y < cy - 50; ++y)
                 for (int x = cx - 40; x < cx + 80; ++x) labelInk += IsDark(s.At(x, y));
             EXPECT_GT(labelInk, 60);
             // The view starts below the menu bar and the toolbar row and
             // ends above the status bar.
             EXPECT_EQ(viewWidget->y(), 25 + ui::kToolBarRowHeight);
             EXPECT_EQ(viewWidget->y() + viewWidget->h(), 505 - ui::kStatusBarHeight);
             // Toolbar icons are drawn in colour; the menu bar and the status
             // bar carry dark text.
             int toolColour = 0, menuInk = 0, statusInk = 0;
             for (int y = 25; y < 25 + ui::kToolBarRowHeight; ++y)
                 for (int x = 0; x < 300; ++x) {
                     const unsigned char* p = s.At(x, y);
                     // A pixel counts as coloured when two neighbouring channels differ by more
                     // than 40; grey and black pixels do not count.
                     if (std::abs(p[0] - p[1]) > 40 || std::abs(p[1] - p[2]) > 40) ++toolColour;
                 }
             for (int y = 0; y < 25; ++y)
                 for (int x = 0; x < 120; ++x) menuInk += IsDark(s.At(x, y));
             for (int y = 505 - ui::kStatusBarHeight; y < 505; ++y)
                 for (int x = 0; x < 200; ++x) statusInk += IsDark(s.At(x, y));
             EXPECT_GT(toolColour, 5 * 100);
             EXPECT_GT(menuInk, 20);
             EXPECT_GT(statusInk, 10);
             return true;
         }},
        {"click the toolbar's Hello",
         [&] {
             // Second toolbar, first button: after 3 buttons and a separator of the first bar.
             const int button = ui::kToolBarRowHeight - 6;
             // Were the row 28 pixels high, button would be 22 and x = 2 + 69 + 6 + 8 + 11 = 96,
             // the middle of the second bar's first button, Hello.
             const int x = 2 + 3 * (button + 1) + 6 + 8 + button / 2;
             SendClick(frameWin, x, 25 + 3 + button / 2);
             return true;
         }},
        {"the toolbar button ran its command",
         [&] {
             if (app.hellos != 1) return false;
             // Pointing at the next button shows its status text.
             const int button = ui::kToolBarRowHeight - 6;
             // One button further right (button + 1) lies Toggle, the second bar's second button;
             // resting the pointer on it sets the status text.
             SendMotion(frameWin, 2 + 3 * (button + 1) + 6 + 8 + (button + 1) + button / 2, 25 + 3 + button / 2);
             return true;
         }},
        {"fly-by text of the pointed button",
         [&] {
             // Retried until the status bar shows Toggle's status text.
             if (frame->GetStatusBar().message != "Toggle a mark") return false;
             SendClick(frameWin, 55, 12);  // the Edit menu
             return true;
         }},
        {"menu open: choose its second item",
         [&] {
             Fl_Window* menu = Fl::first_window();
             // An open menu is the top window while it is neither the frame nor a window of the
             // layer.
             if (!menu || menu == frameWin || backend.LayerWindowOf(menu) || !settled()) return false;
             // Edit holds "Value..." and "Toggle".
             SendClick(menu, menu->w() / 2, menu->h() * 3 / 4);
             return true;
         }},
        {"the menu item ran its command",
         [&] {
             if (!app.toggled) return false;
             SendClick(frameWin, 55, 12);  // open Edit again: the update pass checks Toggle
             return true;
         }},
        {"the reopened menu shows the check mark",
         [&] {
             Fl_Window* menu = Fl::first_window();
             if (!menu || menu == frameWin || backend.LayerWindowOf(menu) || !settled()) return false;
             // After the update pass the item in the frame's menu bar carries the check.
             const ui::MenuItem* item = frame->GetMenuBar().Find(ID_TOGGLE);
             EXPECT_TRUE(item && item->checked);
             // Escape closes the menu without choosing.
             SendKey(menu, XK_Escape);
             return true;
         }},
        {"menu closed",
         [&] {
             Fl_Window* top = Fl::first_window();
             // The menu is gone once the frame is the first window again.
             return top == frameWin && settled();
         }},
        {"open the dialog with its accelerator",
         [&] {
             // Ctrl+D, the accelerator from ID_OPEN_DIALOG's registered text.
             SendKey(frameWin, XK_d, ControlMask);
             return true;
         }},
        {"dialog shown",
         [&] {
             Fl_Window* top = Fl::first_window();
             auto* lw = top ? backend.LayerWindowOf(top) : nullptr;
             auto* dlg = dynamic_cast<ui::Dialog*>(lw);
             // Retried until the top window is the layer's dialog and has had a few ticks to draw.
             if (!dlg || !top->shown() || !settled()) return false;
             EXPECT_EQ(dlg->TemplateId(), IDD_DEMO);
             EXPECT_TRUE(dlg->IsModal());
             // The edit has the focus: typing goes there.
             EXPECT_EQ(dlg->GetFocus() ? dlg->GetFocus()->GetDlgCtrlID() : 0, IDC_VALUE);
             const Shot s = Screenshot(top->x(), top->y(), top->w(), top->h());
             SaveShot(s, "fltk_dialog.bmp");
             // 160 x 70 dialog units in the font's base units, centred
             // over the main window.
             EXPECT_EQ(s.w, dlg->MapDialogRect({0, 0, 160, 70}).w);
             EXPECT_EQ(s.h, dlg->MapDialogRect({0, 0, 160, 70}).h);
             // Within 2 pixels, for the halving of odd widths.
             EXPECT_NEAR(top->x() + top->w() / 2, frameWin->x() + frameWin->w() / 2, 2);
             // Two key presses into the focused edit; the next step waits until its text reads
             // "42".
             SendKey(top, XK_4);
             SendKey(top, XK_2);
             return true;
         }},
        {"typed, Tab to OK",
         [&] {
             Fl_Window* top = Fl::first_window();
             auto* dlg = dynamic_cast<ui::Dialog*>(backend.LayerWindowOf(top));
             if (!dlg || dlg->GetDlgItemText(IDC_VALUE) != "42") return false;
             // The test expects Tab to move the focus from the edit to OK.
             SendKey(top, XK_Tab);
             return true;
         }},
        {"OK has the focus, Enter",
         [&] {
             Fl_Window* top = Fl::first_window();
             auto* dlg = dynamic_cast<ui::Dialog*>(backend.LayerWindowOf(top));
             if (!dlg || !dlg->GetFocus() || dlg->GetFocus()->GetDlgCtrlID() != ui::IDOK) return false;
             // Return on the focused OK runs OnOK, which opens the message box.
             SendKey(top, XK_Return);
             return true;
         }},
        {"message box shown",
         [&] {
             Fl_Window* box = backend.ActiveMessageBox();
             // Retried until the box is shown and has had time to draw.
             if (!box || !box->shown() || !settled()) return false;
             const Shot s = Screenshot(box->x(), box->y(), box->w(), box->h());
             SaveShot(s, "fltk_message_box.bmp");
             int questionBlue = 0, ink = 0;
             for (int y = 0; y < s.h; ++y)
                 for (int x = 0; x < s.w; ++x) {
                     const unsigned char* p = s.At(x, y);
                     // Counts pixels of exactly this colour.
                     if (p[0] == 32 && p[1] == 96 && p[2] == 192) ++questionBlue;
                     ink += IsDark(p);
                 }
             EXPECT_GT(questionBlue, 300);  // the question icon
             EXPECT_GT(ink, 100);           // text and buttons
             SendKey(box, XK_Return);       // Yes is the default button
             return true;
         }},
        {"dialog closed", [&] { return app.dialogResult != 0 && settled(); }},
        {"after the dialog",
         [&] {
             // Checked once DoModal has returned and the app has copied the dialog's results.
             EXPECT_EQ(app.answer, ui::IDYES);
             EXPECT_EQ(app.dialogResult, ui::IDOK);
             EXPECT_EQ(app.value, "42");
             EXPECT_EQ(backend.ActiveMessageBox(), nullptr);
             const Shot s = Screenshot(frameWin->x(), frameWin->y(), frameWin->w(), frameWin->h());
             SaveShot(s, "fltk_after_dialog.bmp");
             Fl_Widget* viewWidget = backend.WidgetOf(*app.view);
             const int cx = viewWidget->x() + viewWidget->w() / 2, cy = viewWidget->y() + viewWidget->h() / 2;
             // The centre pixel falls inside the quad, which is pure blue when the picture is
             // drawn again.
             const unsigned char* centre = s.At(cx, cy);
             EXPECT_EQ(centre[2], 255);  // the picture is back where the dialog was
             EXPECT_EQ(centre[0], 0);
             // A click in the view reaches it at view coordinates and
             // gives it the keyboard; menu accelerators still work.
             SendClick(frameWin, viewWidget->x() + 10, viewWidget->y() + 20);
             return true;
         }},
        {"the view has the click and the focus",
         [&] {
             // Retried until the click has reached the view.
             if (app.view->presses.empty()) return false;
             // The click went to (10, 20) past the view's own origin in the window, so the view
             // must see (10, 20).
             EXPECT_EQ(app.view->presses[0], (ui::Point{10, 20}));
             EXPECT_EQ(Fl::focus(), backend.WidgetOf(*app.view));
             // Emptied so that only keys after this point are checked.
             app.view->keys.clear();
             SendKey(frameWin, XK_Right);
             return true;
         }},
        {"a key reached the view; accelerator with the view focused",
         [&] {
             if (app.view->keys.empty() || app.view->keys.back() != ui::key::Right) return false;
             // The old file goes first, so the export check cannot pass on a file of an earlier
             // run.
             std::remove(exportName.c_str());
             SendKey(frameWin, XK_b, ControlMask);
             return true;
         }},
        {"file chooser: type a name",
         [&] {
             // Matches on the start of the title; retried until the chooser is shown and drawn.
             Fl_Window* chooser = WindowTitled("Save As");
             if (!chooser || !settled()) return false;
             // Keys with Shift where the keyboard needs it, then Return to accept the name.
             TypeText(chooser, exportName);
             SendKey(chooser, XK_Return);
             return true;
         }},
        {"bitmap exported",
         [&] {
             brennix::gl::DibImage saved;
             // Retried until the chooser has closed and the file reads as a bitmap.
             if (WindowTitled("Save As") || !brennix::gl::ReadBitmapFile(exportName, saved)) return false;
             EXPECT_EQ(saved.width, app.view->Picture().width);
             EXPECT_EQ(saved.height, app.view->Picture().height);
             // The saved bytes must equal the view's picture exactly.
             EXPECT_TRUE(saved.bits == app.view->Picture().bits);
             std::remove(exportName.c_str());
             // Ctrl+W, the print preview accelerator.
             SendKey(frameWin, XK_w, ControlMask);
             return true;
         }},
        {"print preview shown",
         [&] {
             Fl_Window* preview = WindowTitled("Print Preview");
             if (!preview || !settled()) return false;
             const Shot s = Screenshot(preview->x(), preview->y(), preview->w(), preview->h());
             SaveShot(s, "fltk_print_preview.bmp");
             int white = 0, blue = 0;
             // Counting starts at row 42, leaving the rows above it out of the sheet's count.
             for (int y = 42; y < s.h; ++y)
                 for (int x = 0; x < s.w; ++x) {
                     const unsigned char* p = s.At(x, y);
                     white += p[0] == 255 && p[1] == 255 && p[2] == 255;
                     blue += p[0] == 0 && p[1] == 0 && p[2] == 255;
                 }
             EXPECT_GT(white, s.w * (s.h - 42) / 4);  // the sheet
             EXPECT_GT(blue, 100);                    // the picture's quad on it
             SendClick(preview, 96 + 40, 8 + 13);     // Close
             return true;
         }},
        {"preview closed, the window grows",
         [&] {
             if (WindowTitled("Print Preview")) return false;
             // The resize goes through the X server, so FLTK learns of it as of any resize from
             // outside the program.
             XResizeWindow(fl_display, fl_xid(frameWin), 700, 545);
             XFlush(fl_display);
             return true;
         }},
        {"the layout follows the new size",
         [&] {
             // The frame's rect leaves out the 25-row menu bar: 545 rows of window give 520.
             if (frame->GetWindowRect().w != 700 || !settled()) return false;
             EXPECT_EQ(frame->GetWindowRect().h, 545 - 25);
             Fl_Widget* viewWidget = backend.WidgetOf(*app.view);
             EXPECT_EQ(viewWidget->w(), 700);
             EXPECT_EQ(viewWidget->h(), 545 - 25 - ui::kToolBarRowHeight - ui::kStatusBarHeight);
             EXPECT_EQ(app.view->Width(), 700);
             EXPECT_EQ(app.view->Height(), viewWidget->h());
             const Shot s = Screenshot(frameWin->x(), frameWin->y(), frameWin->w(), frameWin->h());
             SaveShot(s, "fltk_resized.bmp");
             // Toolbar buttons keep their size and place; the status bar
             // sits at the new bottom; the picture fills the new view.
             const int button = ui::kToolBarRowHeight - 6;
             // The middle of the first toolbar icon must still be coloured, so the buttons did not
             // move.
             const unsigned char* firstIcon = s.At(2 + button / 2, 25 + 3 + button / 2);
             EXPECT_FALSE(firstIcon[0] == firstIcon[1] && firstIcon[1] == firstIcon[2]);
             int statusInk = 0;
             for (int y = 545 - ui::kStatusBarHeight; y < 545; ++y)
                 for (int x = 0; x < 200; ++x) statusInk += IsDark(s.At(x, y));
             EXPECT_GT(statusInk, 10);
             // Five pixels from the right and three from the bottom of the view, away from the
             // centred quad, so the background colour must show there.
             const unsigned char* corner = s.At(viewWidget->x() + 695, viewWidget->y() + viewWidget->h() - 3);
             EXPECT_EQ(corner[0], 255);
             EXPECT_EQ(corner[2], 200);
             const unsigned char* centre = s.At(viewWidget->x() + 350, viewWidget->y() + viewWidget->h() / 2);
             EXPECT_EQ(centre[2], 255);
             // Ends Run; this is the last step, so the timer stops after it.
             app.Quit();
             return true;
         }},
    };
    // Called at every tick once the time is up, until Run returns.
    script.abort = [&] {
        // End whatever loop runs: dialogs first, then the windows that are
        // not the program's own (message boxes, the file chooser, the
        // preview), then the program.
        CancelModalDialogs(backend);
        for (Fl_Window* w = Fl::first_window(); w;) {
            // Taken before the callback and hide, which can take w out of FLTK's list of windows.
            Fl_Window* next = Fl::next_window(w);
            if (!backend.LayerWindowOf(w)) {
                w->do_callback();  // as its close box: the chooser cancels
                if (w->shown()) w->hide();
            }
            w = next;
        }
        app.Quit();
    };
    // Fires once Run's loop is waiting for events.
    Fl::add_timeout(0.05, Script::Tick, &script);

    // Runs InitInstance and the event loop until Quit, from the last step or from abort.
    const int exitCode = app.Run({});
    // The script lives on this stack, so a tick still queued must not run after the test ends.
    Fl::remove_timeout(Script::Tick, &script);
    EXPECT_EQ(script.failure, "");
    // Every step must have finished, not only the run have ended without a timeout.
    EXPECT_EQ(script.next, script.steps.size());
    EXPECT_EQ(exitCode, 0);
}
