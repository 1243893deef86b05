// Two editors of one model under a real X display: another program writes
// the model file while the program holds edits; File > Save then asks
// whether to write over the newer file, and the answer is clicked through
// the X server: Cancel leaves the other program's file, Yes writes the
// program's model.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// The program's headers before the X headers, which define None.
#include "../model/test_slb_support.h"
#include "app/DialogFactories.h"
#include "app/KorbelApp.h"
#include "app/KorbelDoc.h"
#include "app/MainFrame.h"
#include "model/ModelData.h"
#include "platform/ui/Settings.h"
// Then the X input helpers.
#include "../fltk/XInput.h"
#include "DesktopWidgets.h"

#include <FL/Fl_Group.H>

namespace {

using desktoptest::ClickCentre;
using desktoptest::WidgetLabelled;

// While the question is up: keeps its text and a screenshot, then clicks
// the button labelled `answer` ("&Yes" for Yes); a box still up after 20 s
// is closed, so that a missed click fails the test instead of hanging it.
struct AnswerTheQuestion {
    brennix::fltk::FltkBackend* backend;
    std::string answer;
    std::string shot;
    std::string question;
    int ticks = 0;
    bool clicked = false;

    static void Tick(void* data) {
        auto* s = static_cast<AnswerTheQuestion*>(data);
        ++s->ticks;
        Fl_Window* box = s->backend->ActiveMessageBox();
        if (box && s->ticks > 400) {
            box->hide();  // the click never arrived
            return;
        }
        if (box && box->shown() && !s->clicked) {
            if (Fl_Widget* text = WidgetLabelled(box, "The model file", true)) s->question = text->label();
            Fl_Widget* button = WidgetLabelled(box, s->answer);
            if (button && !s->question.empty()) {
                SaveShot(Screenshot(box->x(), box->y(), box->w(), box->h()), s->shot);
                ClickCentre(box, button);
                s->clicked = true;
            }
        }
        if (!box && s->clicked) return;
        Fl::repeat_timeout(0.05, Tick, data);
    }
};

class ChangedFileDesktop : public FltkDisplayTest {};

std::string Titled(const std::string& example, const std::string& title) {
    std::string text = slbtest::ReadBytes(example);
    const std::string head = "TITLE\n";
    const std::size_t at = text.find(head) + head.size();
    text.replace(at, text.find('\n', at) - at, title);
    return text;
}

}  // namespace

TEST_F(ChangedFileDesktop, SaveOverAFileAnotherProgramWroteAsksFirst) {
    slbtest::ScratchDir dir;
    const std::string example = std::string(BRENNIX_TEST_DATA) + "/../../examples/winkler-mat.slb";
    const std::string model = dir.File("winkler-mat.slb");
    std::filesystem::copy_file(example, model);
    ui::Settings stored(dir.File("settings"));
    stored.SetString(CKorbelApp::kUserKey, CKorbelApp::kUserNameValue, "Desktop Test");
    ASSERT_TRUE(stored.Save());
    InputDialogFactories() = DocDialogFactories{};
    RegisterProgramDialogs();
    CKorbelApp app;
    app.GetSettings().SetPath(dir.File("settings"));
    ASSERT_TRUE(app.InitInstance());
    ASSERT_NE(app.OpenDocumentFile(model), nullptr);
    CKorbelDoc& doc = *app.FindOpenDocument();
    Fl_Window* frame = backend.TopWindowOf(*app.MainFrame());
    ASSERT_TRUE(frame && WaitFor([&] { return frame->shown() && frame->visible(); }));

    // The program's edit, then the other program's save.
    doc.GetModelData()->SetModelTitle("Edited in this program");
    doc.SetModifiedFlag(true);
    const std::string theirs = Titled(example, "Saved by the other program meanwhile");
    slbtest::WriteBytes(model, theirs);

    const struct {
        const char* answer;
        const char* shot;
        std::string fileAfter;
    } answers[] = {
        {"Cancel", "changed_file_question.bmp", theirs},
        {"&Yes", "changed_file_question_yes.bmp", ""},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.answer);
        AnswerTheQuestion script{&backend, a.answer, a.shot, {}};
        Fl::add_timeout(0.05, AnswerTheQuestion::Tick, &script);
        app.MainFrame()->ExecuteCommand(ui::cmd::FileSave);
        Fl::remove_timeout(AnswerTheQuestion::Tick, &script);
        EXPECT_TRUE(script.clicked);
        EXPECT_EQ(script.question.rfind(
                      "The model file\n" + model + "\nwas changed on disk since it was read or saved here", 0),
                  0u)
            << script.question;
        if (!a.fileAfter.empty()) {
            EXPECT_EQ(slbtest::ReadBytes(model), a.fileAfter);
            EXPECT_TRUE(doc.IsModified());
        } else {
            ModelData back;
            ASSERT_EQ(back.ReadModelFile(model, true).Code(), 0);
            EXPECT_EQ(back.GetTitle(), "Edited in this program");
            EXPECT_FALSE(doc.IsModified());
        }
    }

    app.CloseAllDocuments();
    CloseWindow(*app.MainFrame());
    InputDialogFactories() = DocDialogFactories{};
}
