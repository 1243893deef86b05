/*
 * Shows one splash and progress popup over a picture drawn in code, with product lines, a progress
 * title and subtitle, and an optional Cancel button. The shown text, the current window pointer,
 * the cancel flags and the fitted font sizes all live in one static SplashState, so the static
 * calls (ShowProgress, AskCancel, CloseSplashWindow) work whether or not a window exists.
 * ShowProgress creates the window on first use and pumps messages so it paints at once. A close
 * timer or CloseSplashWindow destroys it, and its destructor clears the current pointer. Font
 * sizes are fitted once per text block and kept until ResetState.
 */
#include "app/SplashWindow.h"

#include <array>
#include <cmath>

#include "platform/ui/App.h"
#include "platform/ui/Services.h"

namespace {

const ui::Color kLineColour = ui::Rgb(109, 140, 44);
const ui::Color kProgressColour = ui::Rgb(0, 0, 255);
const char* const kFace = "Arial";

// What outlives the window: one set for the whole program.
struct SplashState {
    // The one live window, or null; ShowProgress makes a new window only while this is null.
    CSplashWindow* current = nullptr;
    std::string title;
    std::string subtitle;
    // Milliseconds until the window closes itself; 0 sets no close timer.
    int closeDelay = 0;
    std::string product;
    std::string maker;
    std::string comments;
    bool cancelOffered = false;
    // Set by AskCancel only while a cancel is offered; OfferCancel clears it, so each new offer
    // starts unasked.
    bool cancelAsked = false;
    // Per text block: (point size, line height), fitted at the first paint.
    std::array<std::pair<int, int>, 4> fitted{{{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}}};
};

SplashState& State() {
    // A function-local static gives one state for the whole program, made on the first call.
    static SplashState state;
    return state;
}

}  // namespace

CSplashWindow::CSplashWindow() : ui::Window(ui::WindowKind::Popup) {
    picture_ = MakePicture();
    ReadVersionStrings();
}

CSplashWindow::~CSplashWindow() {
    // Only the registered window clears the pointer, so destroying any other instance leaves the
    // current one registered.
    if (State().current == this) State().current = nullptr;
}

CSplashWindow* CSplashWindow::Current() { return State().current; }
const std::string& CSplashWindow::Title() { return State().title; }
const std::string& CSplashWindow::Subtitle() { return State().subtitle; }

void CSplashWindow::ResetState() {
    CloseSplashWindow();
    // Replacing the whole state also resets the fitted sizes to -1, so the next window fits its
    // fonts anew.
    State() = SplashState{};
}

void CSplashWindow::OfferCancel(bool offered) {
    SplashState& s = State();
    s.cancelOffered = offered;
    s.cancelAsked = false;
    if (s.current) s.current->Invalidate(false);
}

bool CSplashWindow::CancelOffered() { return State().cancelOffered; }
bool CSplashWindow::CancelAsked() { return State().cancelAsked; }

void CSplashWindow::AskCancel() {
    SplashState& s = State();
    // A second request, or a request while no cancel is offered, changes nothing.
    if (!s.cancelOffered || s.cancelAsked) return;
    s.cancelAsked = true;
    s.subtitle = "Cancelling...";
    if (s.current) {
        s.current->Invalidate(false);
        // UpdateWindow paints at once, so "Cancelling..." shows before control returns to the run.
        s.current->UpdateWindow();
    }
}

void CSplashWindow::OnPopupClick(ui::Point p) {
    // Inside the button AskCancel still checks that a cancel is offered; clicks elsewhere are
    // ignored.
    if (kCancelButton.Contains(p)) AskCancel();
}

// The caption's close box cancels the run; the window stays until the run
// has ended.
void CSplashWindow::OnPopupClose() { AskCancel(); }

void CSplashWindow::ReadVersionStrings() {
    SplashState& s = State();
    s.product = "Brennix";
    s.maker = "Calvex";
    s.comments = "Finite element analysis of mat foundations and slabs on soil";
}

// The picture: a sky-to-sand gradient with a slab resting on the ground
// line, drawn once per window.
ui::Image CSplashWindow::MakePicture() {
    ui::Image image;
    image.width = kPictureWidth;
    image.height = kPictureHeight;
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    const int ground = 250;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            std::uint8_t* p = &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
            int r, g, b;
            if (y < ground) {
                // t runs from 0 at the top row to just under 1 at the ground line; at y = 125 it
                // is 0.5, which gives rgb(216, 229, 255).
                const double t = static_cast<double>(y) / ground;
                r = static_cast<int>(236 - 40 * t);
                g = static_cast<int>(244 - 30 * t);
                b = 255;
            } else {
                // Below the ground line the sand darkens from rgb(214, 190, 140) towards rgb(164,
                // 140, 100) at the bottom row.
                const double t = static_cast<double>(y - ground) / (image.height - ground);
                r = static_cast<int>(214 - 50 * t);
                g = static_cast<int>(190 - 50 * t);
                b = static_cast<int>(140 - 40 * t);
            }
            // The slab: a grey band on the ground line with a mesh of
            // darker lines.
            if (y >= ground - 14 && y < ground && x >= 60 && x < image.width - 60) {
                // The band covers rows 236 to 249, inset 60 pixels at each side; mesh lines fall
                // every 32 pixels from x = 60, plus the band's top and bottom rows.
                const bool mesh = (x - 60) % 32 == 0 || y == ground - 14 || y == ground - 1;
                r = g = b = mesh ? 90 : 170;
            }
            p[0] = static_cast<std::uint8_t>(r);
            p[1] = static_cast<std::uint8_t>(g);
            p[2] = static_cast<std::uint8_t>(b);
        }
    return image;
}

void CSplashWindow::ShowProgress(ui::Window* parent, const std::string* title, const std::string* subtitle,
                                 int closeAfterMs) {
    SplashState& s = State();
    if (title) s.title = *title;
    if (subtitle) s.subtitle = *subtitle;
    // Stored before Create, because OnCreate of a new window reads it to start the close timer.
    s.closeDelay = closeAfterMs;
    if (!s.current) {
        auto* window = new CSplashWindow();
        s.current = window;
        // On failure nothing is shown, but the state keeps the new texts for a later call.
        if (!window->Create(parent)) {
            delete window;
            s.current = nullptr;
            return;
        }
    }
    CSplashWindow* w = s.current;
    if (closeAfterMs != 0) w->SetTimer(kCloseTimer, closeAfterMs);
    w->ShowWindow(true);
    w->Invalidate(false);
    w->UpdateWindow();
    w->Invalidate(false);
    // The pump may close the window (a due close timer).
    ui::PumpWindowMessages(*w);
}

bool CSplashWindow::Create(ui::Window* parent) {
    if (picture_.Empty()) return false;
    // The window is centred on the parent's rectangle, or on the desktop. For example, a
    // 400-pixel-wide picture over a parent spanning x 0 to 1920 starts at x = 760.
    const ui::Rect around = parent ? parent->GetWindowRect() : ui::DesktopRect();
    const int x = around.x + around.w / 2 - picture_.width / 2;
    const int y = around.y + around.h / 2 - picture_.height / 2;
    unsigned style = ui::style::Caption | ui::style::Visible;
    // Without a parent, the popup stays above other windows.
    if (!parent) style |= ui::style::Topmost;
    return CreatePopup({x, y, picture_.width, picture_.height}, style, parent, "");
}

int CSplashWindow::OnCreate() {
    CenterWindow();
    if (State().closeDelay != 0) SetTimer(kCloseTimer, State().closeDelay);
    SetTimer(kRepaintTimer, kRepaintMs);
    return 0;
}

void CSplashWindow::CloseSplashWindow() {
    // The window is destroyed only if one is current, but the main frame is repainted in either
    // case, so what the popup covered is drawn at once.
    if (CSplashWindow* w = State().current) w->DestroyWindow();
    ui::App* app = ui::App::Get();
    if (app && app->MainFrame() && app->MainFrame()->IsWindow()) {
        app->MainFrame()->Invalidate(false);
        app->MainFrame()->UpdateWindow();
    }
}

void CSplashWindow::OnTimer(int id) {
    // The close timer destroys the window; the repaint timer redraws it with erasing.
    if (id == kCloseTimer)
        CloseSplashWindow();
    else if (id == kRepaintTimer)
        Invalidate(true);
}

void CSplashWindow::PostNcDestroy() { delete this; }

ui::Font CSplashWindow::PointFont(const std::string& face, int points) {
    ui::Font font;
    font.face = face;
    // Points at 96 pixels per inch, as character height.
    font.height = -static_cast<int>(std::lround(points * 96.0 / 72.0));
    return font;
}

std::pair<int, int> CSplashWindow::FitPointSize(ui::Painter& painter, const std::string& face,
                                                const std::vector<std::string>& lines, int boxWidth, int boxHeight) {
    // An empty list counts as one line, so the division stays defined.
    const int n = lines.empty() ? 1 : static_cast<int>(lines.size());
    const int heightLimit = boxHeight / n;
    int p = 8;
    ui::Size fitting{0, 0};
    ui::Size widest{0, 0};
    // The size grows by 2 points from 8 until the widest line so far is too wide, or too tall for
    // its share of the box height; the last size that fitted is returned. With a 60-pixel box and
    // four lines, each line may be 15 pixels high. If 8 points already fails, the result is 6
    // points with height 0.
    for (;;) {
        painter.SetFont(PointFont(face, p));
        for (const std::string& line : lines) {
            const ui::Size e = painter.TextExtent(line);
            if (e.cx > widest.cx) widest = e;
        }
        if (widest.cx > boxWidth || widest.cy > heightLimit) break;
        fitting = widest;
        p += 2;
    }
    return {p - 2, fitting.cy};
}

namespace {

// A subtitle too wide for its line at the fitted size (a run's closing
// note) goes on two lines, broken after a colon where it has one near the
// middle, else at the blank nearest the middle, in the size that fits both.
void DrawLongSubtitle(ui::Painter& painter, const std::string& text, int width) {
    const std::size_t middle = text.size() / 2;
    std::size_t cut = text.rfind(": ");
    // The colon is used only within a quarter of the length on either side of the middle: for 40
    // characters, middle 20, it must fall at positions 10 to 30.
    if (cut == std::string::npos || cut < middle / 2 || cut > middle + middle / 2) {
        const std::size_t before = text.rfind(' ', middle), after = text.find(' ', middle);
        cut = after;
        // The nearer blank wins, and the earlier one on a tie. With no blank at all, cut is npos
        // and the whole text stays on the first line.
        if (before != std::string::npos && (after == std::string::npos || middle - before <= after - middle))
            cut = before;
    } else {
        ++cut;  // the colon stays on the first line
    }
    const std::string first = text.substr(0, cut);
    // cut + 1 skips the blank, or the space after the colon.
    const std::string second = cut < text.size() ? text.substr(cut + 1) : std::string();
    auto [points, height] = CSplashWindow::FitPointSize(painter, kFace, {first, second}, width, 30);
    // Height 0 means not even 8 points fitted; 15 pixels keeps the second line below the first.
    if (height == 0) height = 15;
    painter.SetFont(CSplashWindow::PointFont(kFace, points));
    const int flags = ui::text::Center | ui::text::VCenter | ui::text::SingleLine;
    painter.DrawText({10, 116, width, height}, first, flags);
    painter.DrawText({10, 116 + height, width, height}, second, flags);
}

}  // namespace

void CSplashWindow::OnPaint(ui::Painter& painter) {
    SplashState& s = State();
    const int w = picture_.width;
    painter.DrawImage(picture_, 0, 0);
    painter.SetBackground(false, 0);
    const int flags = ui::text::Center | ui::text::VCenter | ui::text::SingleLine;
    auto fit = [&](int block, const std::vector<std::string>& lines, int boxW, int boxH) {
        auto& f = s.fitted[static_cast<std::size_t>(block)];
        // Both values at -1 mark a block not fitted yet; the result is kept for every later paint
        // until ResetState.
        if (f.first == -1 && f.second == -1) f = FitPointSize(painter, kFace, lines, boxW, boxH);
        painter.SetFont(PointFont(kFace, f.first));
        return f.second;
    };

    painter.SetTextColor(kLineColour);
    fit(0, {s.product}, w - 40, 35);
    painter.DrawText({20, 50, w - 40, 35}, s.product, flags);

    // The progress texts under the product line, the maker and the comments
    // below them: the two blocks do not interleave.
    const int h = fit(1, {s.maker, "x", "x", s.comments}, w - 120, 60);
    painter.DrawText({100, 150, w - 120, h}, s.maker, flags);
    painter.DrawText({100, 150 + 3 * h, w - 120, h}, s.comments, flags);

    painter.SetTextColor(kProgressColour);
    if (!s.title.empty()) {
        fit(2, {s.title}, w - 20, 25);
        painter.DrawText({10, 90, w - 20, 25}, s.title, flags);
    }
    if (!s.subtitle.empty()) {
        fit(3, {s.subtitle}, w - 20, 20);
        // The size was fitted to the first subtitle shown. A later, longer one, such as a run's
        // closing note, may overflow it and is drawn on two lines instead.
        if (painter.TextExtent(s.subtitle).cx <= w - 20)
            painter.DrawText({10, 118, w - 20, 20}, s.subtitle, flags);
        else
            DrawLongSubtitle(painter, s.subtitle, w - 20);
    }

    // The button is drawn only while a cancel is offered; OnPopupClick tests the same rectangle.
    if (s.cancelOffered) {
        // A push button: light face, dark frame; greyed once pressed.
        const ui::Rect& b = kCancelButton;
        painter.FillSolidRect(b, ui::Rgb(225, 225, 225));
        painter.SetPen(ui::PenStyle::Solid, 1, ui::Rgb(64, 64, 64));
        painter.SetNoBrush();
        painter.Rectangle(b.Left(), b.Top(), b.Right(), b.Bottom());
        painter.SetFont(PointFont(kFace, 10));
        painter.SetTextColor(s.cancelAsked ? ui::Rgb(150, 150, 150) : ui::Rgb(0, 0, 0));
        painter.DrawText(b, "Cancel", flags);
    }
}
