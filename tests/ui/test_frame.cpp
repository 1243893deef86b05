// Commands routed along view, document, frame and application; the update
// pass of menus and toolbars; the document's save flow and the recent files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/App.h"
#include "platform/ui/HeadlessTest.h"

namespace {

namespace fs = std::filesystem;

// Command ids, each handled at one level only: view, document, frame, application. kNobody has no
// handler anywhere. kShared is handled by view, document and application, so the routing order
// decides which one runs.
constexpr int kViewCmd = 32001;
constexpr int kDocCmd = 32002;
constexpr int kFrameCmd = 32003;
constexpr int kAppCmd = 32004;
constexpr int kNobody = 32005;
constexpr int kShared = 32006;

// Log of handler calls. It points at the fixture's vector during a FrameTest and is null
// otherwise, so handlers that run outside a fixture record nothing.
std::vector<std::string>* g_calls = nullptr;
// A note every opening of a TestDoc tells, when not empty.
std::string g_openNote;

// Appends only while a log is installed.
void Called(const std::string& who) {
    if (g_calls) g_calls->push_back(who);
}

// Document that handles kDocCmd and kShared. Its update handler sets the check from `checked` and
// replaces the item's text.
class TestDoc : public ui::Document {
public:
    TestDoc() {
        OnCommand(kDocCmd, [] { Called("doc"); });
        OnCommand(kShared, [] { Called("doc shared"); });
        OnUpdateUI(kDocCmd, [this](ui::CmdUI& ui) {
            ui.SetCheck(checked);
            ui.SetText("&Document item");
        });
    }
    // The base opening runs first. When it fails, nothing is logged and no note is told. After a
    // successful opening, a non-empty g_openNote is told as an Information failure for the calling
    // framework to show.
    bool OnOpenDocument(const std::string& path) override {
        if (!ui::Document::OnOpenDocument(path)) return false;
        Called("open " + fs::path(path).filename().string());
        if (!g_openNote.empty()) Tell(Failure::Because(g_openNote, ui::Icon::Information));
        return true;
    }
    bool OnSaveDocument(const std::string& path) override {
        if (!ui::Document::OnSaveDocument(path)) return false;
        // Runs only after the base save succeeds. The log names just the file, so expectations do
        // not depend on the temporary directory.
        std::ofstream(path) << "saved\n";
        Called("save " + fs::path(path).filename().string());
        return true;
    }
    void OnCloseDocument() override {
        // The close is logged before the base close runs.
        Called("close");
        ui::Document::OnCloseDocument();
    }
    bool checked = false;
};

// View that handles kViewCmd and kShared and enables kViewCmd from viewEnabled. Each mouse and key
// event logs its flags and one coordinate, so a test can check both.
class TestView : public ui::View {
public:
    TestView() {
        OnCommand(kViewCmd, [] { Called("view"); });
        OnCommand(kShared, [] { Called("view shared"); });
        OnUpdateUI(kViewCmd, [this](ui::CmdUI& ui) { ui.Enable(viewEnabled); });
    }
    void OnLButtonDown(int flags, ui::Point p) override {
        Called("down " + std::to_string(flags) + " " + std::to_string(p.x));
    }
    void OnLButtonUp(int flags, ui::Point p) override {
        Called("up " + std::to_string(flags) + " " + std::to_string(p.y));
    }
    void OnLButtonDblClk(int, ui::Point) override { Called("dbl"); }
    void OnRButtonDown(int flags, ui::Point p) override {
        Called("rdown " + std::to_string(flags) + " " + std::to_string(p.x));
    }
    void OnRButtonUp(int flags, ui::Point) override { Called("rup " + std::to_string(flags)); }
    void OnRButtonDblClk(int flags, ui::Point) override { Called("rdbl " + std::to_string(flags)); }
    void OnMouseMove(int flags, ui::Point) override { Called("move " + std::to_string(flags)); }
    void OnSize(int cx, int cy) override {
        // Logs only when recordSize is set, so resizes during setup stay out of the log.
        if (recordSize) Called("size " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    bool recordSize = false;
    void OnKeyDown(int key, int, int) override { Called("key " + std::to_string(key)); }
    bool viewEnabled = true;
};

class TestFrame : public ui::Frame {
public:
    TestFrame() {
        OnCommand(kFrameCmd, [] { Called("frame"); });
    }
    // Adds five toolbars, each listing kViewCmd, a 0 entry, kDocCmd and kNobody. A failed
    // AddToolBar makes creation return -1. The status bar gets a message pane followed by three
    // lock-key panes, so NUM is pane 2.
    int OnCreate() override {
        for (int i = 0; i < 5; ++i) {
            ui::ToolBar bar;
            bar.id = 100 + i;
            bar.name = "bar" + std::to_string(i);
            bar.buttons = {kViewCmd, 0, kDocCmd, kNobody};
            if (AddToolBar(bar) < 0) return -1;
        }
        return CreateStatusBar({"", "CAP", "NUM", "SCRL"}) ? 0 : -1;
    }
};

class TestApp : public ui::App {
public:
    // Handles kAppCmd and kShared. The tests rely on the parsed document type giving new documents
    // the names Brnx1, Brnx2 and so on, the filter "Brennix Files (*.slb)" and the appended
    // extension .slb.
    TestApp() {
        SetAppName("Brennix");
        OnCommand(kAppCmd, [] { Called("app"); });
        OnCommand(kShared, [] { Called("app shared"); });
        ui::DocumentType t =
            ui::DocumentType::Parse("\nBrnx\nBrnx\nBrennix Files (*.slb)\n.slb\nBrennix.Document\nBrennix Document");
        t.createDocument = [] { return std::make_unique<TestDoc>(); };
        t.createView = [] { return std::make_unique<TestView>(); };
        SetDocumentType(std::move(t));
    }
    // File is menu 0 and Edit is menu 1. File holds one FileMruFirst item, which the recent-file
    // entries replace when the menu opens. The toolbar toggle sits in a popup nested inside Edit,
    // so the update pass and Find must reach nested popups.
    bool InitInstance() override {
        auto frame = std::make_unique<TestFrame>();
        if (!frame->LoadFrame("Brennix 2025.4.1")) return false;
        ui::MenuItem bar;
        ui::MenuItem& file = bar.AddPopup("&File");
        file.AddCommand(ui::cmd::FileNew, "&New\tCtrl+N");
        file.AddCommand(ui::cmd::FileSave, "&Save\tCtrl+S");
        file.AddSeparator();
        file.AddCommand(ui::cmd::FileMruFirst, "Recent File");
        ui::MenuItem& edit = bar.AddPopup("&Edit");
        // The text after the tab is the accelerator that UserAccelerator matches.
        edit.AddCommand(kViewCmd, "&View item\tF5");
        edit.AddCommand(kDocCmd, "&Doc item");
        edit.AddCommand(kFrameCmd, "&Frame item");
        edit.AddCommand(kAppCmd, "&App item");
        edit.AddCommand(kNobody, "&Nobody");
        edit.AddPopup("&More").AddCommand(ui::cmd::ViewToolBar, "&Toolbar");
        frame->SetMenuBar(bar);
        // The app takes ownership; the fixture keeps only the raw pointer returned by MainFrame().
        SetMainFrame(std::move(frame));
        return true;
    }
};

class FrameTest : public ui::HeadlessTest {
protected:
    // Each test gets a fresh directory named by process id and test name. The settings path must
    // be set before LoadStdProfileSettings, whose argument 4 is the recent-file list length the
    // tests expect. The frame is shown, so view rectangles and resizes apply.
    void SetUp() override {
        ui::HeadlessTest::SetUp();
        g_calls = &calls;
        dir = fs::path(::testing::TempDir()) / ("frame_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        app.GetSettings().SetPath((dir / "settings").string());
        app.LoadStdProfileSettings(4);
        ASSERT_TRUE(app.InitInstance());
        frame = app.MainFrame();
        frame->ShowWindow(true);
    }
    void TearDown() override {
        // The globals are cleared before the base teardown. Handlers that run later then cannot
        // write into this fixture's vector, and an opening note cannot carry over to the next
        // test.
        g_calls = nullptr;
        g_openNote.clear();
        ui::HeadlessTest::TearDown();
    }
    std::string MakeFile(const std::string& name) {
        const fs::path p = dir / name;
        std::ofstream(p) << "model\n";
        return p.string();
    }
    // The cast holds because createDocument only ever makes a TestDoc. It returns null when no
    // document is open.
    TestDoc* Doc() { return static_cast<TestDoc*>(app.GetDocument()); }

    std::vector<std::string> calls;
    fs::path dir;
    TestApp app;
    ui::Frame* frame = nullptr;
};

// Each command reaches its single handler. kShared runs only the view's handler, the first on the
// route, and an unhandled id returns false.
TEST_F(FrameTest, CommandsRouteAlongViewDocumentFrameApplication) {
    app.OnFileNew();
    ASSERT_NE(Doc(), nullptr);
    calls.clear();
    for (int id : {kViewCmd, kDocCmd, kFrameCmd, kAppCmd, kShared}) EXPECT_TRUE(frame->ExecuteCommand(id)) << id;
    EXPECT_FALSE(frame->ExecuteCommand(kNobody));
    EXPECT_EQ(calls, (std::vector<std::string>{"view", "doc", "frame", "app", "view shared"}));

    // Without a document only frame and application are on the route.
    app.CloseAllDocuments();
    calls.clear();
    EXPECT_FALSE(frame->ExecuteCommand(kViewCmd));
    EXPECT_TRUE(frame->ExecuteCommand(kShared));
    EXPECT_EQ(calls, (std::vector<std::string>{"app shared"}));
}

TEST_F(FrameTest, UpdatePassEnablesChecksAndRenamesBeforeAMenuOpens) {
    app.OnFileNew();
    auto* view = static_cast<TestView*>(frame->GetActiveView());
    view->viewEnabled = false;
    Doc()->checked = true;
    // Opening menu 1 runs the update handlers first. The view disables its item, and the document
    // checks and renames its item, dropping the accelerator text. Frame and application items have
    // no update handler but are handled, so they stay enabled. kNobody has no handler and is
    // disabled. The toolbar item is checked because bar 0 is visible.
    ASSERT_TRUE(frame->UserOpenMenu(1));
    ui::MenuItem& edit = frame->GetMenuBar().items[1];
    struct Want {
        int id;
        bool enabled;
        bool checked;
        const char* text;
    };
    const Want wants[] = {{kViewCmd, false, false, "&View item\tF5"}, {kDocCmd, true, true, "&Document item"},
                          {kFrameCmd, true, false, "&Frame item"},    {kAppCmd, true, false, "&App item"},
                          {kNobody, false, false, "&Nobody"},         {ui::cmd::ViewToolBar, true, true, "&Toolbar"}};
    for (const Want& w : wants) {
        SCOPED_TRACE(w.id);
        ui::MenuItem* m = edit.Find(w.id);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->enabled, w.enabled);
        EXPECT_EQ(m->checked, w.checked);
        EXPECT_EQ(m->text, w.text);
    }
    calls.clear();
    // A disabled command runs no handler, whether chosen from the menu or through its accelerator.
    // Accelerator matching ignores case.
    EXPECT_FALSE(frame->UserChooseMenuItem(kViewCmd));  // disabled: no handler runs
    EXPECT_FALSE(frame->UserAccelerator("F5"));
    view->viewEnabled = true;
    EXPECT_TRUE(frame->UserAccelerator("f5"));
    EXPECT_TRUE(frame->UserChooseMenuItem(kDocCmd));
    EXPECT_EQ(calls, (std::vector<std::string>{"view", "doc"}));
}

TEST_F(FrameTest, ToolbarsUpdateOnIdleAndToggle) {
    EXPECT_EQ(frame->ToolBarCount(), 5);
    // An empty toolbar added after creation is refused with -1.
    EXPECT_EQ(frame->AddToolBar(ui::ToolBar{}), -1);
    app.OnFileNew();
    auto* view = static_cast<TestView*>(frame->GetActiveView());
    view->viewEnabled = false;
    // The idle pass updates toolbar buttons. state is indexed like buttons, the 0 entry included,
    // so index 2 is kDocCmd (unchecked, since `checked` is false) and index 3 is the unhandled
    // kNobody.
    app.OnIdle();
    const ui::ToolBar* bar = frame->GetToolBar(2);
    EXPECT_FALSE(bar->state[0].Enabled());
    EXPECT_TRUE(bar->state[2].Enabled());
    EXPECT_TRUE(bar->state[2].Checked() == false);
    EXPECT_FALSE(bar->state[3].Enabled());
    calls.clear();
    EXPECT_FALSE(frame->UserClickToolButton(kViewCmd));
    EXPECT_TRUE(frame->UserClickToolButton(kDocCmd));
    EXPECT_EQ(calls, (std::vector<std::string>{"doc"}));

    // The view starts below one toolbar row. With every bar hidden it starts at 0, and the view
    // window follows the new rectangle.
    const ui::Rect withBars = frame->ViewRect();
    EXPECT_EQ(withBars.y, ui::kToolBarRowHeight);
    for (int i = 0; i < 5; ++i) frame->ShowToolBar(i, false);
    EXPECT_EQ(frame->ViewRect().y, 0);
    EXPECT_EQ(frame->GetActiveView()->GetWindowRect(), frame->ViewRect());
    // The standard toggle works on the first toolbar; twice restores it.
    frame->ExecuteCommand(ui::cmd::ViewToolBar);
    EXPECT_TRUE(frame->IsToolBarVisible(0));
    EXPECT_TRUE(frame->UpdateCommand(ui::cmd::ViewToolBar).Checked());
    frame->ExecuteCommand(ui::cmd::ViewToolBar);
    EXPECT_FALSE(frame->IsToolBarVisible(0));
    EXPECT_FALSE(frame->UpdateCommand(ui::cmd::ViewToolBar).Checked());
}

TEST_F(FrameTest, StatusBarShowsPromptsAndLockKeys) {
    // A registered prompt holds the status text before the newline and the tooltip after it.
    // Hovering shows the status text, ending the hover restores "Ready", and the idle pass lights
    // the NUM pane.
    ui::RegisterCommand({kDocCmd, "&Doc item", "Does the document thing\nDoc Thing"});
    EXPECT_EQ(frame->GetStatusBar().message, "Ready");
    frame->UserHover(kDocCmd);
    EXPECT_EQ(frame->GetStatusBar().message, "Does the document thing");
    EXPECT_EQ(ui::TooltipOf(ui::FindCommand(kDocCmd)->prompt), "Doc Thing");
    frame->UserHoverEnd();
    EXPECT_EQ(frame->GetStatusBar().message, "Ready");
    driver.SetKeyLock(ui::key::NumLock, true);
    app.OnIdle();
    EXPECT_EQ(frame->GetStatusBar().lit, (std::vector<bool>{false, false, true, false}));
}

TEST_F(FrameTest, MenuTextPieces) {
    struct Case {
        const char* text;
        char access;
        const char* accel;
        const char* label;
    };
    // The access key is the character after a single '&'. "&&" is a literal ampersand, so "R&&D
    // &Notes" gives 'N'. The accelerator is the text after the tab and the label the text before
    // it, with the ampersands kept. StatusTextOf keeps the text before a newline, or the whole
    // string.
    const Case cases[] = {{"&Save\tCtrl+S", 'S', "Ctrl+S", "&Save"},
                          {"Save &As...", 'A', "", "Save &As..."},
                          {"R&&D &Notes", 'N', "", "R&&D &Notes"},
                          {"Plain", 0, "", "Plain"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ui::AccessKeyOf(c.text), c.access) << c.text;
        EXPECT_EQ(ui::AcceleratorOf(c.text), c.accel) << c.text;
        EXPECT_EQ(ui::MenuLabelOf(c.text), c.label) << c.text;
    }
    EXPECT_EQ(ui::StatusTextOf("Create a new document\nNew"), "Create a new document");
    EXPECT_EQ(ui::StatusTextOf("No tooltip"), "No tooltip");
}

// The title is the frame text alone, or the frame text, " - " and the document title, which is the
// generated name or the file name. The stored path is lexically normalised.
TEST_F(FrameTest, TitleFollowsTheDocument) {
    EXPECT_EQ(frame->GetWindowText(), "Brennix 2025.4.1");
    app.OnFileNew();
    EXPECT_EQ(frame->GetWindowText(), "Brennix 2025.4.1 - Brnx1");
    const std::string path = MakeFile("plate.slb");
    ASSERT_NE(app.OpenDocumentFile(path), nullptr);
    EXPECT_EQ(frame->GetWindowText(), "Brennix 2025.4.1 - plate.slb");
    EXPECT_EQ(Doc()->GetPathName(), fs::path(path).lexically_normal().string());
    app.CloseAllDocuments();
    EXPECT_EQ(frame->GetWindowText(), "Brennix 2025.4.1");
    EXPECT_EQ(frame->GetActiveView(), nullptr);
}

TEST_F(FrameTest, SaveAsAsksForANameAndAddsTheExtension) {
    app.OnFileNew();
    Doc()->SetModifiedFlag();
    // A null dialog result means the user cancelled: nothing is saved and the document stays
    // modified and unnamed. The assertion holds whether ExecuteCommand reports failure or the path
    // stays empty.
    driver.ExpectFileDialog(std::nullopt);
    EXPECT_FALSE(frame->ExecuteCommand(ui::cmd::FileSave) && !Doc()->GetPathName().empty());
    EXPECT_TRUE(Doc()->IsModified());
    EXPECT_TRUE(Doc()->GetPathName().empty());

    const std::string chosen = (dir / "first model").string();
    // The chosen name has no extension, so .slb is appended. The save clears the modified flag and
    // retitles the frame. The dialog request was a save dialog suggesting the title plus .slb,
    // with one filter and the overwrite prompt flag.
    driver.ExpectFileDialog(chosen);
    calls.clear();
    frame->ExecuteCommand(ui::cmd::FileSave);
    EXPECT_EQ(calls, (std::vector<std::string>{"save first model.slb"}));
    EXPECT_EQ(Doc()->GetPathName(), chosen + ".slb");
    EXPECT_FALSE(Doc()->IsModified());
    EXPECT_EQ(frame->GetWindowText(), "Brennix 2025.4.1 - first model.slb");
    const auto& req = driver.FileDialogs().back().request;
    EXPECT_FALSE(req.open);
    EXPECT_EQ(req.fileName, "Brnx1.slb");
    ASSERT_EQ(req.filters.size(), 1u);
    EXPECT_EQ(req.filters[0].name, "Brennix Files (*.slb)");
    EXPECT_EQ(req.filters[0].patterns, (std::vector<std::string>{"*.slb"}));
    EXPECT_NE(req.flags & ui::ofn::OverwritePrompt, 0u);

    // A named document saves without a dialog.
    Doc()->SetModifiedFlag();
    calls.clear();
    frame->ExecuteCommand(ui::cmd::FileSave);
    EXPECT_EQ(calls, (std::vector<std::string>{"save first model.slb"}));
    EXPECT_EQ(app.RecentFiles().At(0), chosen + ".slb");
}

TEST_F(FrameTest, SaveOrDiscardQuestionGuardsTheOpenDocument) {
    app.OnFileNew();
    TestDoc* first = Doc();
    first->SetModifiedFlag();
    // Cancel keeps the first document. The question names its title, with the question icon and
    // Yes/No/Cancel buttons.
    driver.ExpectMessageBox(ui::IDCANCEL, "Save changes to Brnx1?");
    app.OnFileNew();
    EXPECT_EQ(Doc(), first);
    EXPECT_EQ(driver.MessageBoxes().back().icon, ui::Icon::Question);
    EXPECT_EQ(driver.MessageBoxes().back().buttons, ui::Buttons::YesNoCancel);

    // No closes without saving. The next new document is Brnx2, because the counter keeps rising.
    driver.ExpectMessageBox(ui::IDNO);
    calls.clear();
    app.OnFileNew();
    EXPECT_EQ(calls, (std::vector<std::string>{"close"}));
    EXPECT_EQ(frame->GetWindowText(), "Brennix 2025.4.1 - Brnx2");
    EXPECT_FALSE(Doc()->IsModified());

    // Yes saves first (through Save As here), then the file opens.
    Doc()->SetModifiedFlag();
    const std::string other = MakeFile("other.slb");
    // Yes on an unnamed document goes through Save As, so the order is save, close, open.
    driver.ExpectMessageBox(ui::IDYES);
    driver.ExpectFileDialog((dir / "kept.slb").string());
    calls.clear();
    ASSERT_NE(app.OpenDocumentFile(other), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"save kept.slb", "close", "open other.slb"}));

    // Yes with a cancelled Save As keeps the unnamed document open.
    app.CloseAllDocuments();
    app.OnFileNew();
    Doc()->SetModifiedFlag();
    TestDoc* kept = Doc();
    // Yes followed by a cancelled Save As abandons the opening. OpenDocumentFile then returns the
    // kept document, not null.
    driver.ExpectMessageBox(ui::IDYES);
    driver.ExpectFileDialog(std::nullopt);
    EXPECT_EQ(app.OpenDocumentFile(MakeFile("third.slb")), kept);
    EXPECT_EQ(Doc(), kept);
    EXPECT_TRUE(kept->IsModified());
}

// Opening and saving show no box themselves: the framework that called
// them shows what the document told, once, in the order told, whether the
// call failed or went on.
TEST_F(FrameTest, WhatOpeningAndSavingToldIsShownOnceByTheirCaller) {
    const std::string missing = (dir / "missing.slb").string();
    // Unwritable because its folder does not exist.
    const std::string unwritable = (dir / "no folder" / "m.slb").string();
    {
        // A document outside the app shows no box. Each failure is queued, TakeTold returns them
        // in order and leaves the queue empty.
        TestDoc direct;
        EXPECT_FALSE(direct.OnOpenDocument(missing));
        EXPECT_FALSE(direct.OnSaveDocument(unwritable));
        EXPECT_TRUE(driver.MessageBoxes().empty());
        const std::vector<Failure> told = direct.TakeTold();
        ASSERT_EQ(told.size(), 2u);
        EXPECT_EQ(told[0].Why(), "Unable to open the file\n" + missing);
        EXPECT_EQ(told[0].Icon(), ui::Icon::Exclamation);
        EXPECT_EQ(told[1].Why(), "Unable to save the file\n" + unwritable);
        EXPECT_EQ(told[1].Icon(), ui::Icon::Exclamation);
        EXPECT_TRUE(direct.TakeTold().empty());
    }

    struct Case {
        const char* what;
        std::function<bool()> call;
        bool succeeds;
        std::string box;
        ui::Icon icon;
    };
    // Order matters: the failed save uses the document opened by the second case. Each call
    // through the framework shows exactly one OK box with the words and icon told, and leaves the
    // document's queue empty.
    const Case cases[] = {
        {"a failed opening", [&] { return app.OpenDocumentFile(missing) != nullptr; }, false,
         "Unable to open the file\n" + missing, ui::Icon::Exclamation},
        {"a note of an opening that went on",
         [&] {
             // The note is set only around this call, so no other opening tells it.
             g_openNote = "The results are older than the model.";
             const bool opened = app.OpenDocumentFile(MakeFile("noted.slb")) != nullptr;
             g_openNote.clear();
             return opened;
         },
         true, "The results are older than the model.", ui::Icon::Information},
        {"a failed save", [&] { return Doc()->DoSave(unwritable); }, false, "Unable to save the file\n" + unwritable,
         ui::Icon::Exclamation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        driver.ClearLogs();
        EXPECT_EQ(c.call(), c.succeeds);
        ASSERT_EQ(driver.MessageBoxes().size(), 1u);
        EXPECT_EQ(driver.MessageBoxes()[0].text, c.box);
        EXPECT_EQ(driver.MessageBoxes()[0].icon, c.icon);
        EXPECT_EQ(driver.MessageBoxes()[0].buttons, ui::Buttons::Ok);
        // Doc() is null after the first case's failed opening when no document was open before it.
        if (Doc()) {
            EXPECT_TRUE(Doc()->TakeTold().empty());
        }
    }
}

TEST_F(FrameTest, RecentFileListKeepsFourNewestFirst) {
    std::vector<std::string> paths;
    for (int i = 1; i <= 5; ++i) {
        // Five openings with a list length of 4 keep the four newest, newest first. Reopening
        // moves the entry to the front without duplicating it.
        paths.push_back(MakeFile("m" + std::to_string(i) + ".slb"));
        ASSERT_NE(app.OpenDocumentFile(paths.back()), nullptr);
    }
    ASSERT_EQ(app.RecentFiles().Count(), 4);
    EXPECT_EQ(app.RecentFiles().Files(), (std::vector<std::string>{paths[4], paths[3], paths[2], paths[1]}));
    // Reopening moves a file to the front without duplicating it.
    ASSERT_NE(app.OpenDocumentFile(paths[2]), nullptr);
    EXPECT_EQ(app.RecentFiles().Files(), (std::vector<std::string>{paths[2], paths[4], paths[3], paths[1]}));

    // The File menu lists them; choosing one opens it.
    ASSERT_TRUE(frame->UserOpenMenu(0));
    const ui::MenuItem& file = frame->GetMenuBar().items[0];
    std::vector<std::string> texts;
    // Only ids from FileMruFirst to FileMruLast are recent-file items. Their text is "&n " plus
    // the path, numbered from 1.
    for (const ui::MenuItem& m : file.items)
        if (m.id >= ui::cmd::FileMruFirst && m.id <= ui::cmd::FileMruLast) {
            texts.push_back(m.text);
            EXPECT_TRUE(m.enabled);
        }
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "&1 " + paths[2]);
    EXPECT_EQ(texts[3], "&4 " + paths[1]);
    calls.clear();
    // The fourth entry is m2. Choosing it closes the current document first and then moves m2 to
    // the front, which leaves m5 at index 2.
    EXPECT_TRUE(frame->UserChooseMenuItem(ui::cmd::FileMruFirst + 3));
    EXPECT_EQ(calls, (std::vector<std::string>{"close", "open m2.slb"}));
    EXPECT_EQ(app.RecentFiles().At(0), paths[1]);

    // A recent file that no longer opens leaves the list.
    fs::remove(paths[4]);
    const int index = 2;
    ASSERT_EQ(app.RecentFiles().At(index), paths[4]);
    // An entry that fails to open shows a box naming its path and is dropped from the list.
    frame->UserChooseMenuItem(ui::cmd::FileMruFirst + index);
    ASSERT_FALSE(driver.MessageBoxes().empty());
    EXPECT_NE(driver.MessageBoxes().back().text.find(paths[4]), std::string::npos);
    EXPECT_EQ(app.RecentFiles().Count(), 3);
    for (const std::string& p : app.RecentFiles().Files()) EXPECT_NE(p, paths[4]);

    // The list survives in the settings store.
    ASSERT_TRUE(app.SaveSettings());
    // A separate Settings on the same path, read into a new list of length 4, must give the same
    // files back.
    ui::Settings reread((dir / "settings").string());
    ASSERT_TRUE(reread.Load());
    ui::RecentFileList again(4);
    again.Load(reread);
    EXPECT_EQ(again.Files(), app.RecentFiles().Files());
}

TEST_F(FrameTest, ViewReceivesMouseKeysAndSize) {
    app.OnFileNew();
    auto* view = static_cast<TestView*>(frame->GetActiveView());
    view->recordSize = true;
    calls.clear();
    // The flags name every button held after the change. Left down with Shift gives
    // Shift|LeftButton, and a move while the button is held reports LeftButton. Up reports 0 and
    // logs y, and a later move reports 0. A frame resize gives the view 600 minus the toolbar row
    // and status bar heights.
    view->UserMouseDown(ui::MouseButton::Left, 10, 20, ui::mod::Shift);
    view->UserMouseMove(11, 21);
    view->UserMouseUp(ui::MouseButton::Left, 12, 22);
    view->UserMouseMove(13, 23);
    view->UserDoubleClick(ui::MouseButton::Left, 12, 22);
    view->UserKeyDown(ui::key::Delete);
    frame->UserResize(800, 600);
    const int both = ui::mod::Shift | ui::mod::LeftButton;
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "down " + std::to_string(both) + " 10", "move " + std::to_string(ui::mod::LeftButton),
                         "up 0 22", "move 0", "dbl", "key 46",
                         "size 800x" + std::to_string(600 - ui::kToolBarRowHeight - ui::kStatusBarHeight)}));
    // The other buttons: the flags name every button held after the change;
    // the middle button only counts in the flags.
    view->UserMouseUp(ui::MouseButton::Left, 12, 22);  // the end of the double click
    calls.clear();
    // The middle button logs nothing itself but appears in the flags of the right-button down.
    // Released before the right button, it leaves "rup 0". The right double click reports
    // RightButton.
    view->UserMouseDown(ui::MouseButton::Middle, 1, 1);
    view->UserMouseDown(ui::MouseButton::Right, 5, 6, ui::mod::Control);
    view->UserMouseUp(ui::MouseButton::Middle, 1, 1);
    view->UserMouseUp(ui::MouseButton::Right, 5, 6);
    view->UserDoubleClick(ui::MouseButton::Right, 5, 6);
    view->UserMouseUp(ui::MouseButton::Right, 5, 6);
    const int right = ui::mod::RightButton;
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "rdown " + std::to_string(ui::mod::Control | right | ui::mod::MiddleButton) + " 5", "rup 0",
                         "rdbl " + std::to_string(right), "rup 0"}));
    // Invalidate marks the view for painting, UpdateWindow paints once and clears the mark, and
    // each WaitCursor raises the depth only while it lives.
    view->UserResize(300, 200);
    EXPECT_EQ(view->GetClientSize(), (ui::Size{300, 200}));
    view->Invalidate();
    EXPECT_TRUE(view->NeedsPaint());
    view->UpdateWindow();
    EXPECT_FALSE(view->NeedsPaint());
    EXPECT_EQ(driver.PaintCount(*view), 1);
    {
        ui::WaitCursor wait;
        EXPECT_EQ(driver.WaitCursorDepth(), 1);
    }
    EXPECT_EQ(driver.WaitCursorDepth(), 0);
}

// Either side may be destroyed first. Destroying the document clears the view's pointer, and
// destroying the view removes it from the document's list. The driver is installed by hand because
// this test has no HeadlessTest fixture.
TEST(DocumentView, EitherMayGoFirst) {
    ui::Headless driver;
    driver.Install();
    auto view = std::make_unique<ui::View>();
    {
        ui::Document doc;
        view->SetDocument(&doc);
        EXPECT_EQ(doc.Views().size(), 1u);
    }
    EXPECT_EQ(view->GetDocument(), nullptr);
    ui::Document doc;
    view->SetDocument(&doc);
    view.reset();
    EXPECT_TRUE(doc.Views().empty());
}

TEST_F(FrameTest, CommandLineAndExit) {
    // No arguments make a new document. A missing file fails and leaves no document open, and a
    // given file opens.
    EXPECT_TRUE(app.ProcessShellCommand({}));
    EXPECT_NE(Doc(), nullptr);
    EXPECT_FALSE(app.ProcessShellCommand({(dir / "missing.slb").string()}));
    EXPECT_EQ(Doc(), nullptr);
    EXPECT_TRUE(app.ProcessShellCommand({MakeFile("given.slb")}));
    Doc()->SetModifiedFlag();
    // Cancel on close keeps the app running. AppExit answered No discards the changes, closes the
    // document and requests quit.
    driver.ExpectMessageBox(ui::IDCANCEL);
    frame->UserClose();
    EXPECT_FALSE(app.QuitRequested());
    driver.ExpectMessageBox(ui::IDNO);
    EXPECT_TRUE(frame->ExecuteCommand(ui::cmd::AppExit));
    EXPECT_TRUE(app.QuitRequested());
    EXPECT_EQ(Doc(), nullptr);
}

}  // namespace

namespace {

// A frame with the program's five bars: 11, 11, 3, 10 and 5 buttons.
class FiveBarFrame : public ui::Frame {
public:
    // The 40 buttons get ids 33000 + 100 × bar index + i, unique across bars. Bar 0 gets an extra
    // 0 entry at position 3, and state is sized to match, gap included.
    int OnCreate() override {
        for (int count : {11, 11, 3, 10, 5}) {
            ui::ToolBar bar;
            for (int i = 0; i < count; ++i) bar.buttons.push_back(33000 + 100 * ToolBarCount() + i);
            if (ToolBarCount() == 0) bar.buttons.insert(bar.buttons.begin() + 3, 0);  // a gap inside a bar
            bar.state.assign(bar.buttons.size(), ui::CmdUI(0));
            if (AddToolBar(bar) < 0) return -1;
        }
        return 0;
    }
};

class ToolBarLayoutTest : public ui::HeadlessTest {};

}  // namespace

// Each button must lie inside the width and the layout height, in reading order. Its bar and
// button index must lead back to its id, and that index counts the gap. Pictures count only real
// buttons and restart per bar: button 3 is picture 3, and button 11 is the first of bar 1, picture
// 0.
TEST_F(ToolBarLayoutTest, EveryButtonReachableAndTheViewBelowTheRows) {
    FiveBarFrame frame;
    ASSERT_TRUE(frame.LoadFrame("Brennix"));
    struct Case {
        int width;
        int rows;
    };
    // One row of 1354 px does not fit 1280: bars move down whole; narrower
    // than a bar, a bar wraps between its buttons.
    for (const Case& c : std::vector<Case>{{1400, 1}, {1280, 2}, {1024, 2}, {900, 2}, {520, 3}, {300, 6}}) {
        SCOPED_TRACE(c.width);
        frame.MoveWindow({0, 0, c.width, 700});
        const ui::ToolBarLayout layout = frame.LayoutToolBars(c.width);
        EXPECT_EQ(layout.rows, c.rows);
        ASSERT_EQ(layout.buttons.size(), 40u);
        for (size_t i = 0; i < layout.buttons.size(); ++i) {
            const ui::ToolButtonPlace& b = layout.buttons[i];
            EXPECT_GE(b.rect.x, 0);
            EXPECT_LE(b.rect.x + b.rect.w, c.width) << "button " << i;
            EXPECT_LT(b.rect.y + b.rect.h, layout.Height());
            EXPECT_EQ(b.id, frame.GetToolBar(b.bar)->buttons[static_cast<size_t>(b.button)]);
            // In order: left to right within a row, rows top to bottom.
            if (i > 0) {
                const ui::Rect& prev = layout.buttons[i - 1].rect;
                EXPECT_TRUE(b.rect.y > prev.y || (b.rect.y == prev.y && b.rect.x >= prev.x + prev.w)) << "button " << i;
            }
        }
        // Pictures are counted per bar, separators left out.
        EXPECT_EQ(layout.buttons[3].image, 3);
        EXPECT_EQ(layout.buttons[11].image, 0);
        const ui::Rect view = frame.ViewRect();
        EXPECT_EQ(view.y, c.rows * ui::kToolBarRowHeight);
        EXPECT_EQ(view.h, 700 - view.y);
    }
    // Hidden bars take no place; no visible bar, no row.
    frame.ShowToolBar(0, false);
    frame.ShowToolBar(1, false);
    EXPECT_EQ(frame.LayoutToolBars(1024).rows, 1);
    EXPECT_EQ(frame.LayoutToolBars(1024).buttons.size(), 18u);
    for (int i = 2; i < 5; ++i) frame.ShowToolBar(i, false);
    EXPECT_EQ(frame.ViewRect().y, 0);
}
