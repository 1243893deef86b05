// Settings store, processes, libraries, timers on the virtual clock, the
// analysis marker, file filters and the text editor command.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/App.h"
#include "platform/ui/HeadlessTest.h"
#include "platform/ui/Services.h"
#include "platform/ui/Settings.h"

namespace {

namespace fs = std::filesystem;

// A fixture giving each test its own scratch folder, created empty in SetUp and deleted in
// TearDown, plus helpers that write shell scripts into it and read files back as lines.
class ServicesTest : public ui::HeadlessTest {
protected:
    void SetUp() override {
        ui::HeadlessTest::SetUp();
        // The process id and test name keep the folder apart from other tests and other test
        // processes. The remove_all before creating it clears anything an earlier run with the
        // same pid left behind.
        dir = fs::path(::testing::TempDir()) / ("services_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        ui::HeadlessTest::TearDown();
    }
    // Writes body after a sh shebang and creates any parent folders the name implies, which may
    // contain blanks. The temporary ofstream is flushed and closed at the end of its statement,
    // before owner read, write and execute permission is set, so the script can be run directly.
    std::string WriteScript(const std::string& name, const std::string& body) {
        const fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "#!/bin/sh\n" << body;
        fs::permissions(p, fs::perms::owner_all);
        return p.string();
    }
    // Returns the lines without their newlines. A file that cannot be opened gives an empty
    // vector, because the first getline already fails.
    static std::vector<std::string> Lines(const fs::path& p) {
        std::ifstream in(p);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    fs::path dir;
};

TEST_F(ServicesTest, SettingsRoundTripThroughTheFile) {
    // Two folder levels that do not exist yet, one with a blank in its name, so Save has to create
    // them.
    const std::string path = (dir / "new folder" / "deeper" / "settings").string();
    ui::Settings s(path);
    ASSERT_TRUE(s.Load());  // a missing file is an empty store
    const std::string key = "SOFTWARE\\Calvex\\Brennix\\2025.4.1";
    struct Value {
        std::string section, key, value;
    };
    // Tabs, newlines, backslashes, an equals sign, quotes, an empty value, and a tab and a newline
    // inside a section and a key name. Each must read back unchanged, so none of them may split a
    // stored entry.
    const Value values[] = {{key, "UserName", "Ann O'Neil"},
                            {key, "Odd", "tab\there, new\nline, back\\slash, = sign"},
                            {"Tools", "TextEditor", "\"/opt/my editor/ed\" -n"},
                            {"Section with\ttab", "key\nline", ""}};
    for (const Value& v : values) s.SetString(v.section, v.key, v.value);
    s.SetInt("Numbers", "Count", -42);
    ASSERT_TRUE(s.Save());
    // After the save only the settings file itself is left in its folder, with no temporary or
    // backup file beside it.
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_EQ(entry.path().filename(), "settings") << "left over: " << entry.path();

    ui::Settings t(path);
    ASSERT_TRUE(t.Load());
    for (const Value& v : values) {
        ASSERT_TRUE(t.Has(v.section, v.key)) << v.key;
        EXPECT_EQ(t.GetString(v.section, v.key), v.value);
    }
    EXPECT_EQ(t.GetInt("Numbers", "Count"), -42);
    // UserName holds text, so GetInt returns the given default of 7.
    EXPECT_EQ(t.GetInt(key, "UserName", 7), 7);  // not a number
    EXPECT_EQ(t.GetString(key, "Missing", "fallback"), "fallback");
    // The removal has to survive Save and a fresh Load, while Odd in the same section stays.
    t.Remove(key, "UserName");
    ASSERT_TRUE(t.Save());
    ui::Settings u(path);
    ASSERT_TRUE(u.Load());
    EXPECT_FALSE(u.Has(key, "UserName"));
    EXPECT_TRUE(u.Has(key, "Odd"));

    // A store that cannot be written says so and leaves nothing behind.
    ui::Settings bad((dir / "file" / "settings").string());
    // A plain file takes the place of the folder the store needs, so the folder cannot be created
    // and Save must return false.
    std::ofstream(dir / "file") << "in the way\n";
    bad.SetString("a", "b", "c");
    EXPECT_FALSE(bad.Save());
}

// The file is shared with the user's editor and with other programs: a save
// lays this store's own changes over the file as it is on disk.
TEST_F(ServicesTest, SettingsSaveMergesWithTheFileOnDisk) {
    const std::string path = (dir / "settings").string();
    {
        ui::Settings first(path);
        first.SetString("Tools", "Units", "kN");
        first.SetString("User", "Name", "Ann");
        first.SetString("Old", "Gone", "x");
        ASSERT_TRUE(first.Save());
    }
    ui::Settings program(path);
    ASSERT_TRUE(program.Load());
    // While the program runs the user appends a line, as the program's
    // editor box says, and changes one the program also reads.
    std::ofstream(path, std::ios::app) << "Tools\tTextEditor\tgedit\nUser\tName\tBo\n";
    program.SetString("Tools", "Units", "MN");
    program.Remove("Old", "Gone");
    // Until Refresh, the store holds only what Load read, so the appended key is unseen and
    // GetString returns its empty default.
    EXPECT_EQ(program.GetString("Tools", "TextEditor"), "");
    // Refresh rereads the file while keeping this store's pending change to Units and its removal
    // of Old Gone. The rows below check both.
    ASSERT_TRUE(program.Refresh());
    EXPECT_EQ(program.GetString("Tools", "TextEditor"), "gedit");  // read when used
    ASSERT_TRUE(program.Save());

    ui::Settings reread(path);
    ASSERT_TRUE(reread.Load());
    struct Row {
        const char *section, *key, *value;
    } rows[] = {
        {"Tools", "TextEditor", "gedit"},  // added by the user: kept
        {"User", "Name", "Bo"},            // changed by the user only: the user's
        {"Tools", "Units", "MN"},          // changed here: the program's
        {"Old", "Gone", ""},               // removed here: stays removed
    };
    // A removed key reads as the empty default.
    for (const Row& r : rows) EXPECT_EQ(reread.GetString(r.section, r.key), r.value) << r.section << " " << r.key;
}

// Two programs open at once: neither's recent files push out the other's,
// and a file one of them removed stays out.
TEST_F(ServicesTest, RecentFilesOfTwoProgramsAreJoined) {
    const std::string path = (dir / "settings").string();
    {
        ui::Settings s(path);
        // Newest entries come first, so after these two adds the list is gone.slb, old.slb.
        ui::RecentFileList start(4);
        start.Add("/m/old.slb");
        start.Add("/m/gone.slb");
        start.Save(s);
        ASSERT_TRUE(s.Save());
    }
    ui::Settings settingsA(path), settingsB(path);
    ASSERT_TRUE(settingsA.Load());
    ASSERT_TRUE(settingsB.Load());
    ui::RecentFileList a(4), b(4);
    a.Load(settingsA);
    b.Load(settingsB);
    a.Add("/m/a.slb");
    b.Add("/m/b.slb");
    // After b's Add, b holds b.slb, gone.slb and old.slb, newest first, so index 1 is gone.slb.
    ASSERT_EQ(b.At(1), "/m/gone.slb");
    b.Remove(1);  // gone.slb is missing: the program dropped it
    // Save hands the callback the store merged with the file on disk. The list first takes in
    // entries from that merged store and then writes itself into it, so an entry another program
    // saved after this one's Load is kept.
    auto saveWith = [](ui::Settings& s, ui::RecentFileList& list) {
        return s.Save([&](ui::Settings& merged) {
            list.Merge(merged);
            list.Save(merged);
        });
    };
    // A saves first, leaving a, gone and old on disk. B then merges that in: a is kept, gone stays
    // out because B removed it, and B's own newer entry comes first, giving b, a, old.
    ASSERT_TRUE(saveWith(settingsA, a));
    ASSERT_TRUE(saveWith(settingsB, b));
    ui::Settings reread(path);
    ASSERT_TRUE(reread.Load());
    ui::RecentFileList stored(4);
    stored.Load(reread);
    EXPECT_EQ(stored.Files(), (std::vector<std::string>{"/m/b.slb", "/m/a.slb", "/m/old.slb"}));
}

// Writers at the same time, each saving keys of its own many times: every
// key of every writer is in the file at the end.
TEST_F(ServicesTest, ConcurrentSavesLoseNoSetting) {
    const std::string path = (dir / "settings").string();
    // Four threads, each with its own store on the same path, save 20 times. A save that did not
    // merge with what the other writers had already written would wipe their keys, and the final
    // count per section would fall short of 20.
    constexpr int kWriters = 4, kSaves = 20;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            ui::Settings s(path);
            s.Load();
            for (int i = 0; i < kSaves; ++i) {
                s.SetInt("Writer" + std::to_string(w), "Key" + std::to_string(i), i);
                EXPECT_TRUE(s.Save());
            }
        });
    for (std::thread& t : writers) t.join();
    ui::Settings reread(path);
    ASSERT_TRUE(reread.Load());
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(reread.Keys("Writer" + std::to_string(w)).size(), static_cast<size_t>(kSaves)) << "writer " << w;
}

TEST_F(ServicesTest, ConfigFolderFollowsTheEnvironment) {
    // Records whether each variable was set and its value, so the end of the test can restore the
    // environment exactly, unsetting one that was absent.
    struct Saved {
        const char* name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v != nullptr, v ? v : ""});
    }
    ::setenv("HOME", "/home/tester", 1);
    ::setenv("XDG_CONFIG_HOME", "/some/where", 1);
    // An absolute XDG_CONFIG_HOME is used as is, with the application's folder name appended.
    EXPECT_EQ(ui::ConfigFolder("Brennix"), "/some/where/Brennix");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    EXPECT_EQ(ui::ConfigFolder("Brennix"), "/home/tester/.config/Brennix");
    ::unsetenv("XDG_CONFIG_HOME");
    // With the variable unset, the folder falls back to HOME/.config.
    EXPECT_EQ(ui::ConfigFolder("Brennix"), "/home/tester/.config/Brennix");
    // This restore runs even after a failed EXPECT, since EXPECT does not leave the test.
    for (const Saved& s : saved) {
        if (s.had)
            ::setenv(s.name, s.value.c_str(), 1);
        else
            ::unsetenv(s.name);
    }
}

TEST_F(ServicesTest, RecentFileListOfFour) {
    ui::RecentFileList list(4);
    // Trace: after 1 to 4 the list is 4,3,2,1. Adding 5 drops 1, giving 5,4,3,2. Adding 3 again
    // moves it to the front: 3,5,4,2. The last path normalises to /a/2.slb and moves that to the
    // front: 2,3,5,4.
    for (const char* p : {"/a/1.slb", "/a/2.slb", "/a/3.slb", "/a/4.slb", "/a/5.slb", "/a/3.slb", "/a/./x/../2.slb"})
        list.Add(p);
    EXPECT_EQ(list.Files(), (std::vector<std::string>{"/a/2.slb", "/a/3.slb", "/a/5.slb", "/a/4.slb"}));
    list.Add("/a/R&D.slb");
    // The number after & is the menu mnemonic. The & in the path is doubled so it shows as itself,
    // and R&D.slb at the front pushes 5.slb out.
    EXPECT_EQ(list.MenuText(0), "&1 /a/R&&D.slb");
    // Removes /a/2.slb, now at index 1.
    list.Remove(1);
    EXPECT_EQ(list.Count(), 3);
    // Nothing is read from or written to a file here; the list round-trips through the store's
    // contents only.
    ui::Settings s;
    list.Save(s);
    ui::RecentFileList back(4);
    back.Load(s);
    EXPECT_EQ(back.Files(), list.Files());
    // Saving fewer entries drops the old ones from the store.
    ui::RecentFileList shorter(4);
    shorter.Add("/only.slb");
    shorter.Save(s);
    back.Load(s);
    EXPECT_EQ(back.Files(), (std::vector<std::string>{"/only.slb"}));
}

TEST_F(ServicesTest, ProcessGetsItsArgumentsUnsplit) {
    const std::string out = (dir / "out.txt").string();
    // The script appends each argument on its own line, then its working folder, then exits with
    // 3. Blanks, a quote, a glob, a variable reference and an empty argument must all arrive as
    // written, with no splitting, globbing or expansion. The script's folder and name contain
    // blanks too.
    const std::string script =
        WriteScript("folder with blanks/echo args.sh", "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" + out +
                                                           "\"; done\npwd >> \"" + out + "\"\nexit 3\n");
    ui::Process p;
    const std::vector<std::string> args = {"first argument", "x\"y", "*", "$HOME", ""};
    std::vector<std::string> argv = {script};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string work = (dir / "folder with blanks").string();
    ASSERT_TRUE(p.Start(argv, work)) << p.Error();
    EXPECT_EQ(p.Wait(), 3);
    std::vector<std::string> want = args;
    // The expected last line is the canonical form of the working folder, which the test takes to
    // be what the script's pwd prints.
    want.push_back(fs::canonical(work).string());
    EXPECT_EQ(Lines(out), want);
    EXPECT_EQ(p.Wait(), -1);  // nothing runs any more

    ui::Process missing;
    const std::string nowhere = (dir / "no such dir" / "prog").string();
    // Starting a path that does not exist fails, and Error names that path. An empty argument list
    // fails as well.
    EXPECT_FALSE(missing.Start({nowhere, "a"}));
    EXPECT_NE(missing.Error().find(nowhere), std::string::npos);
    EXPECT_FALSE(missing.Start({}));
}

TEST_F(ServicesTest, MissingLibraryNamesItsPath) {
    ui::Library lib;
    const std::string path = (dir / "lib folder" / "Parvane_DLL.so").string();
    // A failed Open leaves the library closed, with the path in Error and every Symbol lookup
    // null.
    EXPECT_FALSE(lib.Open(path));
    EXPECT_FALSE(lib.IsOpen());
    EXPECT_NE(lib.Error().find(path), std::string::npos);
    EXPECT_EQ(lib.Symbol("ITORVE"), nullptr);

    ui::Library math;
    // Loaded by its file name alone, so the dynamic loader's usual search finds the C math
    // library.
    ASSERT_TRUE(math.Open("libm.so.6")) << math.Error();
    auto cosine = reinterpret_cast<double (*)(double)>(math.Symbol("cos"));
    ASSERT_NE(cosine, nullptr);
    // cos(0.0) is exactly 1.0, so an exact comparison is sound.
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(math.Symbol("no_such_function"), nullptr);
    // A failed lookup puts both the symbol and the library's name into Error.
    EXPECT_NE(math.Error().find("no_such_function"), std::string::npos);
    EXPECT_NE(math.Error().find("libm.so.6"), std::string::npos);
    math.Close();
    EXPECT_FALSE(math.IsOpen());
}

// Records every timer id delivered to it. Timer 3 destroys the window from inside its own
// callback.
class TickWindow : public ui::Window {
public:
    TickWindow() : ui::Window(ui::WindowKind::Popup) {}
    void OnTimer(int id) override {
        ticks.push_back(id);
        if (id == 3) DestroyWindow();
    }
    std::vector<int> ticks;
};

TEST_F(ServicesTest, TimersRunOnTheVirtualClock) {
    TickWindow w;
    ASSERT_TRUE(w.CreatePopup({0, 0, 100, 50}, ui::style::Visible));
    w.SetTimer(1, 100);
    w.SetTimer(2, 1000);
    // Trace: timer 1 is due at 100 and 200, so 250 ms gives two ticks, while timer 2 is not due
    // until 1000.
    driver.Advance(250);
    EXPECT_EQ(w.ticks, (std::vector<int>{1, 1}));
    driver.Advance(800);
    // The clock reaches 1050: timer 1 fires eight more times, at 300 through 1000, for ten in all,
    // and timer 2 fires once at 1000.
    ASSERT_EQ(w.ticks.size(), 11u);  // ten of timer 1, then timer 2 at 1000 (set later)
    EXPECT_EQ(w.ticks[9], 1);
    EXPECT_EQ(w.ticks[10], 2);
    // Sleeping moves the clock; the timers fire when the window pumps.
    w.ticks.clear();
    // The clock moves to 1400, so timer 1 is four periods overdue, but nothing is delivered until
    // the window's messages are pumped.
    ui::Sleep(350);
    EXPECT_TRUE(w.ticks.empty());
    ui::PumpWindowMessages(w);
    EXPECT_EQ(w.ticks, (std::vector<int>{1}));  // a late timer fires once
    w.KillTimer(1);
    w.ticks.clear();
    // With timer 1 killed, the clock goes from 1400 to 2400 and only timer 2 fires, at 2000.
    driver.Advance(1000);
    EXPECT_EQ(w.ticks, (std::vector<int>{2}));
    // A timer that destroys its window ends every timer of it.
    w.SetTimer(3, 10);
    // Timer 3 is first due 10 ms later and destroys the window. Nothing fires after it, and timer
    // 2, due at 3000, is no longer active.
    driver.Advance(2000);
    EXPECT_FALSE(w.IsWindow());
    EXPECT_FALSE(driver.TimerActive(w, 2));
    EXPECT_EQ(w.ticks.back(), 3);
}

TEST_F(ServicesTest, GlobalMarkerLastsForItsScope) {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string keep = old ? old : "";
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    EXPECT_FALSE(ui::FindGlobalMarker("Brennix"));
    {
        // The marker exists exactly as long as this object lives.
        ui::ScopedGlobalMarker marker("Brennix");
        EXPECT_TRUE(ui::FindGlobalMarker("Brennix"));
        EXPECT_EQ(fs::path(ui::GlobalMarkerPath("Brennix")).parent_path(), dir);
    }
    EXPECT_FALSE(ui::FindGlobalMarker("Brennix"));

    // A link planted at the marker's name is not followed: the file it
    // points at keeps its content.
    const fs::path victim = dir / "victim";
    std::ofstream(victim) << "keep\n";
    fs::create_symlink(victim, ui::GlobalMarkerPath("Brennix"));
    EXPECT_FALSE(ui::AddGlobalMarker("Brennix"));
    EXPECT_EQ(Lines(victim), (std::vector<std::string>{"keep"}));
    // fs::remove deletes the link itself, not the file it points at. The environment is then
    // restored to what it was before the test.
    fs::remove(ui::GlobalMarkerPath("Brennix"));
    if (old)
        ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(ServicesTest, FileFiltersAndDefaultExtension) {
    // Fields separated by | alternate between a name and its patterns, and an empty field ends the
    // list, so this text gives one filter.
    auto f = ui::ParseFilter("Brennix Files (*.slb)|*.slb|");
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].patterns, (std::vector<std::string>{"*.slb"}));
    // The name with its unbalanced parenthesis is kept as written, and || ends the list after two
    // filters.
    f = ui::ParseFilter("Nonlinear Spring Files (*.txt|*.txt|All Files (*.*)|*.*||");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].name, "Nonlinear Spring Files (*.txt");
    EXPECT_EQ(f[1].patterns, (std::vector<std::string>{"*.*"}));
    f = ui::ParseFilter("Pictures|*.bmp; *.png|");
    // Patterns separated by ; are split, and the blank after it is dropped.
    EXPECT_EQ(f[0].patterns, (std::vector<std::string>{"*.bmp", "*.png"}));
    // Matching ignores case, and *.* also matches a name with no dot.
    EXPECT_TRUE(ui::MatchesPattern("Model.SLB", "*.slb"));
    EXPECT_FALSE(ui::MatchesPattern("model.sin", "*.slb"));
    EXPECT_TRUE(ui::MatchesPattern("README", "*.*"));

    // Queued answers for the next three file dialogs, taken in order by DoModal. A typed name
    // without an extension gets the default bmp appended, while picture.png keeps its own.
    driver.ExpectFileDialog("/tmp/picture");
    driver.ExpectFileDialog("/tmp/picture.png");
    driver.ExpectFileDialog("/tmp/in.txt");
    ui::FileDialog save(false, "bmp", "", ui::ofn::HideReadOnly | ui::ofn::OverwritePrompt,
                        "Bitmap Files (*.bmp)|*.bmp|");
    ASSERT_EQ(save.DoModal(), ui::IDOK);
    EXPECT_EQ(save.GetPathName(), "/tmp/picture.bmp");
    EXPECT_EQ(save.GetFileName(), "picture.bmp");
    ASSERT_EQ(save.DoModal(), ui::IDOK);
    EXPECT_EQ(save.GetPathName(), "/tmp/picture.png");
    ui::FileDialog open(true, "txt");
    ASSERT_EQ(open.DoModal(), ui::IDOK);
    EXPECT_EQ(open.GetPathName(), "/tmp/in.txt");
    // The driver records each dialog's request, here the first dialog's default extension.
    EXPECT_EQ(driver.FileDialogs()[0].request.defaultExt, "bmp");
}

TEST_F(ServicesTest, TextEditorCommandAndShellOpen) {
    // Quotes group a word containing blanks and are dropped, a run of blanks separates words, and
    // "" gives an empty argument.
    EXPECT_EQ(ui::SplitCommandLine("\"/opt/my editor/ed\"  -n \"\" x"),
              (std::vector<std::string>{"/opt/my editor/ed", "-n", "", "x"}));
    ui::App app;
    // With no command set, the editor command is xdg-open alone. The driver records launches
    // rather than running them.
    EXPECT_EQ(ui::TextEditorCommand(), (std::vector<std::string>{"xdg-open"}));
    ui::OpenInTextEditor("/runs/model 1.sms");
    ui::SetTextEditorCommand("\"/opt/my editor/ed\" -n");
    ui::OpenInTextEditor("/runs/model 1.sou");
    ui::ShellOpen("/prog/Brennix_Help.chm");
    ASSERT_EQ(driver.Launched().size(), 3u);
    EXPECT_EQ(driver.Launched()[0], (std::vector<std::string>{"xdg-open", "/runs/model 1.sms"}));
    EXPECT_EQ(driver.Launched()[1], (std::vector<std::string>{"/opt/my editor/ed", "-n", "/runs/model 1.sou"}));
    // ShellOpen still uses xdg-open after the editor command has been set.
    EXPECT_EQ(driver.Launched()[2], (std::vector<std::string>{"xdg-open", "/prog/Brennix_Help.chm"}));

    // What a desktop back end does: the editor starts detached with the path as one argument.
    const std::string out = (dir / "editor.txt").string();
    // The script writes to a temporary name and then moves it into place, so the file the loop
    // waits for appears only once it is complete.
    const std::string editor = WriteScript(
        "my editor.sh", "printf '%s\\n' \"$@\" > \"" + out + ".tmp\"; mv \"" + out + ".tmp\" \"" + out + "\"\n");
    ui::SetTextEditorCommand("\"" + editor + "\" --wait");
    // LaunchTextEditor really starts the process, unlike the recorded launches above.
    ASSERT_TRUE(ui::LaunchTextEditor("/runs/model 1.sms"));
    // The editor runs on its own: its file appears when it has run (a generous deadline for a loaded machine).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // If the file never appears, Lines returns nothing and this check fails instead of the test
    // hanging.
    EXPECT_EQ(Lines(out), (std::vector<std::string>{"--wait", "/runs/model 1.sms"}));
}

// A started program is watched: one that ends with a failure is reported
// from the main loop's poll, with how it ended; one that ends well, or runs
// on, is not.
TEST_F(ServicesTest, AWatchedProgramThatFailsIsReported) {
    // Each script first touches its own .ran file, so the test can tell it has run. It then fails
    // with status 3, ends itself with SIGTERM, or exits 0. reported is the text the callback
    // should receive, empty when nothing is reported. strsignal gives the platform's own wording
    // for SIGTERM.
    struct Case {
        const char* name;
        std::string body;
        std::string reported;
    } cases[] = {
        {"fails.sh", "echo 'x-terminal-emulator: not found' >&2; exit 3\n", "it ended with status 3"},
        {"killed.sh", "kill -TERM $$\n", "it was ended by signal " + std::string(::strsignal(SIGTERM))},
        {"works.sh", "exit 0\n", ""},
    };
    std::vector<std::string> reports(std::size(cases));
    std::vector<std::string> done(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string marker = (dir / (std::string(cases[i].name) + ".ran")).string();
        done[i] = marker;
        const std::string script = WriteScript(cases[i].name, "touch '" + marker + "'\n" + cases[i].body);
        // The callback writes into reports only when PollStartedPrograms runs, which the loop
        // below calls from this thread.
        ASSERT_TRUE(ui::StartWatched({script}, [&reports, i](const std::string& why) { reports[i] = why; }));
    }
    // Until every script has run and the failing ones are reported (a
    // generous deadline for a loaded machine).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Settled once every script has run and every report equals its expected text. For works.sh
    // the expected empty text holds from the start, so the extra polls below check that it stays
    // empty.
    const auto settled = [&] {
        for (size_t i = 0; i < std::size(cases); ++i)
            if (!fs::exists(done[i]) || reports[i] != cases[i].reported) return false;
        return true;
    };
    while (!settled() && std::chrono::steady_clock::now() < deadline) {
        ui::PollStartedPrograms();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The one that worked has surely ended by now and stays unreported.
    for (int k = 0; k < 20; ++k) ui::PollStartedPrograms();
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(reports[i], cases[i].reported) << cases[i].name;
}

// A program watched for an application that has ended (one test of a test
// program after another, say) is not reported to the next one: its window
// would open in an application that never asked for it.
TEST_F(ServicesTest, AProgramWatchedForAnEndedApplicationIsNotReported) {
    const std::string marker = (dir / "late.ran").string();
    // The script sleeps 0.3 s and then fails with status 3, so it ends only after the App that
    // watched it has been destroyed.
    const std::string script = WriteScript("late.sh", "sleep 0.3; touch '" + marker + "'; exit 3\n");
    int reported = 0;
    {
        ui::App earlier;
        ASSERT_TRUE(ui::StartWatched({script}, [&reported](const std::string&) { ++reported; }));
    }
    ui::App later;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(marker) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(fs::exists(marker));
    // The script ends just after its file appears.
    for (int k = 0; k < 100; ++k) {
        ui::PollStartedPrograms();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(reported, 0);
}

TEST_F(ServicesTest, FoldersAndPaths) {
    const std::string prog = ui::ProgramFolder();
    ASSERT_FALSE(prog.empty());
    // ProgramFolder ends with a slash and holds the test binary itself.
    EXPECT_EQ(prog.back(), '/');
    EXPECT_TRUE(fs::exists(prog + "test_ui"));
    // DirectoryOfPath keeps the trailing slash and returns an empty string for a bare file name.
    EXPECT_EQ(ui::DirectoryOfPath("/runs/a b/model.slb"), "/runs/a b/");
    EXPECT_EQ(ui::DirectoryOfPath("model.slb"), "");
    const std::string before = ui::CurrentDirectory();
    ASSERT_TRUE(ui::SetCurrentDirectory(dir.string()));
    // Both sides are made canonical because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(fs::canonical(ui::CurrentDirectory()), fs::canonical(dir));
    EXPECT_FALSE(ui::SetCurrentDirectory((dir / "missing").string()));
    // Restores the working folder, which must not stay inside the scratch folder that TearDown
    // deletes.
    ASSERT_TRUE(ui::SetCurrentDirectory(before));
    EXPECT_TRUE(ui::FileExists(prog + "test_ui"));
    EXPECT_FALSE(ui::FileExists((dir / "missing").string()));
    EXPECT_FALSE(ui::LogonUserName().empty());
}

TEST_F(ServicesTest, TypedFileNamesKeepWhatWasTyped) {
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    struct Case {
        const char* folder;
        const char* typed;
        std::string path;
    };
    // A relative name is joined to the folder with a single slash, whether or not the folder ends
    // in one. An absolute name is kept as it is, surrounding blanks are trimmed while inner blanks
    // stay, and blank input gives an empty string.
    for (const Case& c : std::vector<Case>{{"/runs", "e", "/runs/e"},
                                           {"/runs/", "model.slb", "/runs/model.slb"},
                                           {"/runs", "sub/model.slb", "/runs/sub/model.slb"},
                                           {"/runs", "/tmp/x@y&z.slb", "/tmp/x@y&z.slb"},
                                           {"/runs", "  /tmp/a b.slb ", "/tmp/a b.slb"},
                                           {"/runs", "", ""},
                                           {"/runs", "   ", ""}}) {
        EXPECT_EQ(ui::ResolveTypedPath(c.folder, c.typed), c.path) << c.typed;
    }
    if (!home.empty()) {
        // A leading ~/ expands to HOME, checked only when HOME is set.
        EXPECT_EQ(ui::ResolveTypedPath("/runs", "~/m.slb"), home + "/m.slb");
    }
    // An empty folder means the current directory.
    EXPECT_EQ(ui::ResolveTypedPath("", "m.slb"), ui::CurrentDirectory() + "/m.slb");
}

TEST_F(ServicesTest, MessageBoxCaptionIsTheApplicationName) {
    ui::App app;
    app.SetAppName("Brennix");
    ui::MessageBox("Done.");
    ui::MessageBox("Other", ui::Buttons::Ok, ui::Icon::Stop, "Own caption");
    ASSERT_EQ(driver.MessageBoxes().size(), 2u);
    // Without a caption, a message box takes the name set on the App. An explicit caption replaces
    // it.
    EXPECT_EQ(driver.MessageBoxes()[0].caption, "Brennix");
    EXPECT_EQ(driver.MessageBoxes()[1].caption, "Own caption");
    EXPECT_EQ(driver.MessageBoxes()[1].icon, ui::Icon::Stop);
}

}  // namespace
