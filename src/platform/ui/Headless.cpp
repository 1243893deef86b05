/*
 * Implements a test back end that stands in for the windowing system: message boxes, file dialogs
 * and modal dialogs are answered from first-in-first-out script queues filled by the Expect calls,
 * each event is appended to a text log, and every mismatch goes through Fail. Timers are kept per
 * window and id and run on a virtual millisecond clock that moves only in Advance and Sleep.
 * PumpMessages fires a window's due timers, runs onPump and then paints if needed.
 * RecordingPainter turns drawing calls into text lines so tests can compare painted output.
 * WindowChanged keeps the live-window list, so a destroyed window loses its timers and paint
 * count.
 */
#include "platform/ui/Headless.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/App.h"
#include "platform/ui/Dialog.h"

namespace ui {

namespace {

// Formats as lowercase #rrggbb; red 255, green 0, blue 16 gives "#ff0010".
std::string Hex(Color c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", RedOf(c), GreenOf(c), BlueOf(c));
    return buf;
}

const char* IconName(Icon i) {
    switch (i) {
        case Icon::None: return "none";
        case Icon::Question: return "question";
        case Icon::Exclamation: return "exclamation";
        case Icon::Stop: return "stop";
        case Icon::Information: return "information";
    }
    return "?";
}

const char* ButtonsName(Buttons b) {
    switch (b) {
        case Buttons::Ok: return "ok";
        case Buttons::OkCancel: return "ok-cancel";
        case Buttons::YesNo: return "yes-no";
        case Buttons::YesNoCancel: return "yes-no-cancel";
    }
    return "?";
}

// True when the answer is one of the buttons the box shows; IDCANCEL is offered by OkCancel and
// YesNoCancel but not by YesNo.
bool Offers(Buttons b, int answer) {
    switch (b) {
        case Buttons::Ok: return answer == IDOK;
        case Buttons::OkCancel: return answer == IDOK || answer == IDCANCEL;
        case Buttons::YesNo: return answer == IDYES || answer == IDNO;
        case Buttons::YesNoCancel: return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    }
    return false;
}

// The answer that changes least when nobody answers.
int SafeAnswer(Buttons b) {
    // An OK-only box can only say OK, a yes/no box falls back to No, and every box with a Cancel
    // button is cancelled.
    switch (b) {
        case Buttons::Ok: return IDOK;
        case Buttons::YesNo: return IDNO;
        default: return IDCANCEL;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// RecordingPainter

void RecordingPainter::SetPen(PenStyle style, int width, Color color) {
    // Indexed by the enumerator's value, so this order must follow PenStyle's declaration.
    static const char* names[] = {"solid", "dash", "dot", "null"};
    ops_.push_back("Pen " + std::string(names[static_cast<int>(style)]) + " " + std::to_string(width) + " " +
                   Hex(color));
}
void RecordingPainter::SetBrush(Color color) { ops_.push_back("Brush " + Hex(color)); }
void RecordingPainter::SetNoBrush() { ops_.push_back("Brush none"); }
void RecordingPainter::SetFont(const Font& font) {
    // Kept so TextExtent measures with the font last set.
    font_ = font;
    ops_.push_back("Font " + font.face + " " + std::to_string(font.height) + " " + std::to_string(font.weight) + " " +
                   std::to_string(font.escapement));
}
void RecordingPainter::SetTextColor(Color color) { ops_.push_back("TextColor " + Hex(color)); }
void RecordingPainter::SetBackground(bool opaque, Color color) {
    ops_.push_back(std::string("Background ") + (opaque ? "opaque " : "transparent ") + Hex(color));
}
void RecordingPainter::FillSolidRect(const Rect& r, Color color) {
    ops_.push_back("Fill " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " +
                   std::to_string(r.h) + " " + Hex(color));
}
void RecordingPainter::MoveTo(int x, int y) { ops_.push_back("MoveTo " + std::to_string(x) + " " + std::to_string(y)); }
void RecordingPainter::LineTo(int x, int y) { ops_.push_back("LineTo " + std::to_string(x) + " " + std::to_string(y)); }
void RecordingPainter::Rectangle(int l, int t, int r, int b) {
    ops_.push_back("Rectangle " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " +
                   std::to_string(b));
}
void RecordingPainter::Ellipse(int l, int t, int r, int b) {
    ops_.push_back("Ellipse " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " +
                   std::to_string(b));
}
void RecordingPainter::TextOut(int x, int y, const std::string& s) {
    ops_.push_back("TextOut " + std::to_string(x) + " " + std::to_string(y) + " " + s);
}
void RecordingPainter::DrawText(const Rect& box, const std::string& s, int flags) {
    ops_.push_back("DrawText " + std::to_string(box.x) + " " + std::to_string(box.y) + " " + std::to_string(box.w) +
                   " " + std::to_string(box.h) + " " + std::to_string(flags) + " " + s);
}
Size RecordingPainter::TextExtent(const std::string& s) {
    // Heights may be negative, so the magnitude is used; height -16 gives h 16, 8 pixels per
    // character, and "abc" measures 24 by 16.
    int h = font_.height < 0 ? -font_.height : font_.height;
    if (h == 0) h = 13;
    return Size{static_cast<int>(s.size()) * ((h + 1) / 2), h};
}
void RecordingPainter::DrawImage(const Image& image, int x, int y) {
    ops_.push_back("Image " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(image.width) + " " +
                   std::to_string(image.height));
}

// ---------------------------------------------------------------------------
// Headless

Headless::Headless() = default;

// Only a driver that installed itself clears the back end; one never installed leaves the current
// back end alone.
Headless::~Headless() {
    if (installed_) SetBackend(nullptr);
}

void Headless::Install() {
    SetBackend(this);
    installed_ = true;
}

// Every failure is kept in failures_ and the log even when a hook is set; without a hook it is
// only printed and the run continues.
void Headless::Fail(const std::string& what) {
    failures_.push_back(what);
    log_.push_back("FAILURE " + what);
    if (onFailure)
        onFailure(what);
    else
        std::fprintf(stderr, "headless: %s\n", what.c_str());
}

void Headless::ExpectMessageBox(int answer, std::string expectText) {
    boxScripts_.push_back(BoxScript{answer, std::move(expectText)});
}

void Headless::ExpectFileDialog(std::optional<std::string> path) { fileScripts_.push_back(std::move(path)); }

void Headless::ExpectModal(std::function<void(Dialog&)> script, int templateId) {
    modalScripts_.push_back(ModalScript{std::move(script), templateId});
}

bool Headless::AllScriptsUsed() const { return boxScripts_.empty() && fileScripts_.empty() && modalScripts_.empty(); }

// Each unused script becomes one line such as "message box answer N for \"Save\"" or "file dialog
// (cancel)"; a modal script waiting for any template shows as template 0.
std::vector<std::string> Headless::TakeUnusedScripts() {
    std::vector<std::string> out;
    for (const BoxScript& b : boxScripts_)
        out.push_back("message box answer " + std::to_string(b.answer) +
                      (b.expectText.empty() ? "" : " for \"" + b.expectText + "\""));
    for (const auto& f : fileScripts_) out.push_back("file dialog " + (f ? *f : std::string("(cancel)")));
    for (const ModalScript& m : modalScripts_) out.push_back("modal dialog " + std::to_string(m.templateId));
    boxScripts_.clear();
    fileScripts_.clear();
    modalScripts_.clear();
    return out;
}

// Scripts and failures are kept; only the records of what was shown are dropped.
void Headless::ClearLogs() {
    boxes_.clear();
    files_.clear();
    log_.clear();
}

int Headless::ShowMessageBox(const MessageBoxRequest& req) {
    MessageBoxRecord rec{req.text, req.caption, req.buttons, req.icon, 0};
    // OK-only boxes never consume a script, so a test scripts only real questions.
    if (req.buttons == Buttons::Ok) {
        rec.answer = IDOK;
    } else if (boxScripts_.empty()) {
        Fail("unscripted question: \"" + req.text + "\"");
        rec.answer = SafeAnswer(req.buttons);
    } else {
        // A script is consumed even when it turns out not to fit, so later scripts stay paired
        // with later boxes.
        BoxScript s = boxScripts_.front();
        boxScripts_.pop_front();
        rec.answer = s.answer;
        // A text mismatch is reported but the scripted answer is still used.
        if (!s.expectText.empty() && req.text.find(s.expectText) == std::string::npos)
            Fail("question \"" + req.text + "\" does not contain \"" + s.expectText + "\"");
        // An answer the box cannot give is replaced: a YesNo box scripted with IDCANCEL records a
        // failure and returns IDNO.
        if (!Offers(req.buttons, s.answer)) {
            Fail("answer " + std::to_string(s.answer) + " is not offered by \"" + req.text + "\"");
            rec.answer = SafeAnswer(req.buttons);
        }
    }
    boxes_.push_back(rec);
    log_.push_back(std::string("MessageBox ") + ButtonsName(req.buttons) + " " + IconName(req.icon) + " -> " +
                   std::to_string(rec.answer) + ": " + req.text);
    return rec.answer;
}

std::optional<std::string> Headless::ShowFileDialog(const FileDialogRequest& req) {
    std::optional<std::string> answer;
    // Without a script the dialog counts as cancelled: the failure is recorded and an empty result
    // returned.
    if (fileScripts_.empty()) {
        Fail(std::string("unscripted ") + (req.open ? "open" : "save") + " file dialog");
    } else {
        answer = fileScripts_.front();
        fileScripts_.pop_front();
    }
    files_.push_back(FileDialogRecord{req, answer});
    log_.push_back(std::string("FileDialog ") + (req.open ? "open" : "save") + " -> " +
                   (answer ? *answer : "(cancel)"));
    return answer;
}

void Headless::RunModal(Dialog& dialog) {
    // Logged before the queue is checked, so even an unscripted dialog appears in the log.
    log_.push_back("Modal " + std::to_string(dialog.TemplateId()) + " " + dialog.GetWindowText());
    if (modalScripts_.empty()) {
        Fail("unscripted modal dialog " + std::to_string(dialog.TemplateId()) + " \"" + dialog.GetWindowText() + "\"");
        dialog.EndDialog(IDCANCEL);
        return;
    }
    ModalScript s = std::move(modalScripts_.front());
    modalScripts_.pop_front();
    // A wrong dialog still consumes the script, which is discarded; the dialog is cancelled
    // without running it.
    if (s.templateId != 0 && s.templateId != dialog.TemplateId()) {
        Fail("modal dialog " + std::to_string(dialog.TemplateId()) + " came where a script for " +
             std::to_string(s.templateId) + " was waiting");
        dialog.EndDialog(IDCANCEL);
        return;
    }
    // The script drives the dialog itself; if it leaves it open the dialog is cancelled here, so
    // RunModal always returns with the dialog ended.
    s.script(dialog);
    if (!dialog.IsEnded()) {
        Fail("the script left modal dialog " + std::to_string(dialog.TemplateId()) + " open");
        dialog.EndDialog(IDCANCEL);
    }
}

void Headless::RunMainLoop(App& app) {
    // Runs one idle pass and returns instead of looping, so the test regains control at once.
    log_.push_back("MainLoop");
    app.OnIdle();
}

void Headless::WindowChanged(Window& w, Change what) {
    // Repeated Created notices add a window only once; changes other than Created and Destroyed
    // are ignored.
    if (what == Change::Created) {
        if (std::find(live_.begin(), live_.end(), &w) == live_.end()) live_.push_back(&w);
    } else if (what == Change::Destroyed) {
        // A destroyed window also loses its timers and paint count, so nothing later calls or
        // counts a deleted window.
        live_.erase(std::remove(live_.begin(), live_.end(), &w), live_.end());
        timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.window == &w; }),
                      timers_.end());
        paints_.erase(&w);
    }
}

// Painting happens only through PaintWindow, UpdateNow or a pump of a window that needs painting.
void Headless::Invalidate(Window&, bool) {}

void Headless::UpdateNow(Window& w) { PaintWindow(w); }

std::vector<std::string> Headless::PaintWindow(Window& w) {
    RecordingPainter p(w.GetClientSize());
    w.Paint(p);
    ++paints_[&w];
    return p.Ops();
}

int Headless::PaintCount(const Window& w) const {
    auto it = paints_.find(&w);
    return it == paints_.end() ? 0 : it->second;
}

void Headless::SetTimer(Window& w, int id, int ms) {
    // Setting a timer again replaces the one with the same window and id instead of adding a
    // second.
    KillTimer(w, id);
    // A period of at least 1 ms keeps the catch-up loops in FireTimersOf and Advance from
    // spinning; SetTimer(w, 1, 0) fires every millisecond.
    const int period = std::max(ms, 1);
    // The first firing is one period from now; seq grows with each set and breaks ties between
    // timers due at the same moment.
    timers_.push_back(Timer{&w, id, period, now_ + period, ++timerSeq_});
}

void Headless::KillTimer(Window& w, int id) {
    timers_.erase(
        std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.window == &w && t.id == id; }),
        timers_.end());
}

bool Headless::TimerActive(const Window& w, int id) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.window == &w && t.id == id; });
}

// Fires each timer due at the current time once, optionally only those of one window, ordered by
// due time and then by creation.
void Headless::FireTimersOf(Window* only) {
    std::vector<Timer> due;
    for (const Timer& t : timers_)
        if (t.due <= now_ && (!only || t.window == only)) due.push_back(t);
    std::sort(due.begin(), due.end(),
              [](const Timer& a, const Timer& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    for (const Timer& d : due) {
        // Looked up again by seq because a callback may kill or add timers, which can move or
        // remove elements; a timer killed and set again has a new seq and is skipped too.
        auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.seq == d.seq; });
        if (it == timers_.end()) continue;  // killed by an earlier timer
        while (it->due <= now_) it->due += it->period;
        // Window and id are copied before the call because the callback may erase this timer.
        Window* w = it->window;
        const int id = it->id;
        w->OnTimer(id);
    }
}

void Headless::Advance(int ms) {
    // Negative steps count as zero, so the clock never goes back.
    const std::int64_t target = now_ + std::max(ms, 0);
    for (;;) {
        auto next = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        // Timers due exactly at the target fire, and so do timers that callbacks add with a due
        // time inside the step.
        if (next == timers_.end() || next->due > target) break;
        // The clock is set to the firing time and the timer rescheduled before the callback, so
        // the callback sees its own time and can kill or reset itself.
        now_ = next->due;
        next->due += next->period;
        Window* w = next->window;
        const int id = next->id;
        w->OnTimer(id);
    }
    // A 10 ms timer set at 0 and Advance(35) fires at 10, 20 and 30 and leaves the clock at 35
    // with the next firing due at 40.
    now_ = target;
}

void Headless::PumpMessages(Window& w) {
    FireTimersOf(&w);
    // A timer may have destroyed (and deleted) the window.
    if (std::find(live_.begin(), live_.end(), &w) == live_.end()) return;
    if (onPump) {
        onPump(w);
        if (std::find(live_.begin(), live_.end(), &w) == live_.end()) return;
    }
    if (w.NeedsPaint()) PaintWindow(w);
}

// Moves the clock only; due timers fire at the next PumpMessages or Advance.
void Headless::Sleep(int ms) { now_ += std::max(ms, 0); }

bool Headless::KeyLockState(int lockKey) const {
    auto it = locks_.find(lockKey);
    return it != locks_.end() && it->second;
}

bool Headless::ShellOpen(const std::string& path, OpenerFailed failed) {
    // While launches fail nothing is recorded or logged and the caller sees a failed start.
    if (failLaunches_) return false;
    // Kept so FailStartedPrograms can later report this program as failed.
    started_.push_back(std::move(failed));
    launched_.push_back({"xdg-open", path});
    log_.push_back("ShellOpen " + path);
    return true;
}

bool Headless::OpenInTextEditor(const std::string& path, OpenerFailed failed) {
    if (failLaunches_) return false;
    started_.push_back(std::move(failed));
    // Uses the same editor command as a real launch, read from the settings, with the path as its
    // last argument.
    std::vector<std::string> argv = TextEditorCommand();
    argv.push_back(path);
    launched_.push_back(argv);
    log_.push_back("TextEditor " + path);
    return true;
}

std::vector<Window*> Headless::LiveWindows() const { return live_; }

}  // namespace ui

namespace ui {

void Headless::FailStartedPrograms(const std::string& why) {
    std::vector<OpenerFailed> started;
    // Swapped out first, so callbacks that start new programs add them to a fresh list that this
    // call does not fail; empty callbacks are skipped.
    started.swap(started_);
    for (OpenerFailed& failed : started)
        if (failed) failed(why);
}

}  // namespace ui
