/*
 * Shows an OpenGL picture drawn in an offscreen context, read back into a DIB and painted on the
 * window, and also exports, sets up and prints that picture. The context is rebuilt on each resize
 * or font change, and each rebuild calls OnDisplayListsLost, rebuilds the font lists and resets GL
 * state and projection. Drawing makes the context current, resets the projection, renders, reads
 * the pixels into dib_ and releases the context. Export and printing render through a temporary
 * context, then make the view's own context current again if it was before. Margins are kept in
 * thousandths of an inch.
 */
#include "uibase/GLView.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/gl/BitmapFont.h"
#include "platform/gl/GlIncludes.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Services.h"

using brennix::gl::DibImage;

namespace {

constexpr const char* kSetupFailedMessage =
    "Error trying to set the graphic window\n"
    "Please close the program, then reload it.\n"
    "If the problem persists, restart the computer\n";

// Converts the DIB into the top-down RGB ui::Image that painter.DrawImage takes.
ui::Image ToUiImage(const DibImage& dib) {
    ui::Image image;
    image.width = dib.width;
    image.height = dib.height;
    image.rgb = brennix::gl::DibToTopDownRgb(dib);
    return image;
}

// The page-setup dialog: the four page margins, shown in inches and kept in
// thousandths of an inch.
class PageSetupDialog : public ui::Dialog {
public:
    // The control ids run 1001 to 1004 in enum order: left, top, right, bottom.
    enum { IDC_LEFT = 1001, IDC_TOP, IDC_RIGHT, IDC_BOTTOM };
    static constexpr int kTemplateId = 0x7F10;

    // The stored thousandths are divided by 1000 so the edit boxes show inches; 1500 shows as 1.5.
    explicit PageSetupDialog(PageMargins margins, ui::Window* parent)
        : ui::Dialog(kTemplateId, parent), margins_(margins) {
        left_ = margins.left / 1000.0;
        top_ = margins.top / 1000.0;
        right_ = margins.right / 1000.0;
        bottom_ = margins.bottom / 1000.0;
    }

    // Sizes are in dialog units. The four edit boxes form a 2 x 2 grid inside the margins group,
    // with left and right on the first row.
    ui::DialogTemplate BuildTemplate() const override {
        ui::DialogTemplate t;
        t.id = kTemplateId;
        t.caption = "Page Setup";
        t.rect = {0, 0, 180, 104};
        t.Group(ui::IDSTATIC, "Margins (inches)", {7, 7, 166, 66});
        t.Label(ui::IDSTATIC, "&Left:", {16, 22, 30, 8});
        t.EditBox(IDC_LEFT, {48, 20, 36, 14});
        t.Label(ui::IDSTATIC, "&Right:", {96, 22, 30, 8});
        t.EditBox(IDC_RIGHT, {128, 20, 36, 14});
        t.Label(ui::IDSTATIC, "&Top:", {16, 44, 30, 8});
        t.EditBox(IDC_TOP, {48, 42, 36, 14});
        t.Label(ui::IDSTATIC, "&Bottom:", {96, 44, 30, 8});
        t.EditBox(IDC_BOTTOM, {128, 42, 36, 14});
        t.DefPushButton(ui::IDOK, "OK", {69, 82, 50, 14});
        t.PushButton(ui::IDCANCEL, "Cancel", {123, 82, 50, 14});
        return t;
    }

    // dx.Text moves each value in the direction of the exchange. The ranges are checked only when
    // saving and only if no field has already failed.
    void DoDataExchange(ui::DataExchange& dx) override {
        dx.Text(IDC_LEFT, left_);
        dx.Text(IDC_RIGHT, right_);
        dx.Text(IDC_TOP, top_);
        dx.Text(IDC_BOTTOM, bottom_);
        if (dx.Saving() && !dx.Failed()) {
            // Margins are distances: negative values and absurd sizes are
            // refused.
            const std::pair<int, double> fields[] = {
                {IDC_LEFT, left_}, {IDC_RIGHT, right_}, {IDC_TOP, top_}, {IDC_BOTTOM, bottom_}};
            for (const auto& [id, value] : fields) {
                // The negated test also refuses a NaN. The first bad field is the one passed to
                // dx.Fail, and the fields after it are not checked.
                if (!(value >= 0.0 && value <= 100.0)) {
                    ui::MessageBox("Please enter a margin between 0 and 100 inches.", ui::Buttons::Ok,
                                   ui::Icon::Exclamation);
                    dx.Fail(id);
                    return;
                }
            }
        }
    }

    PageMargins Result() const {
        PageMargins m;
        // Values are rounded back to thousandths: 1.5 inches gives 1500, and 1.0004 gives 1000.
        m.left = static_cast<int>(std::lround(left_ * 1000.0));
        m.top = static_cast<int>(std::lround(top_ * 1000.0));
        m.right = static_cast<int>(std::lround(right_ * 1000.0));
        m.bottom = static_cast<int>(std::lround(bottom_ * 1000.0));
        return m;
    }

private:
    PageMargins margins_;
    // These one-inch defaults hold only until the constructor overwrites them from the margins.
    double left_ = 1.0;
    double top_ = 1.0;
    double right_ = 1.0;
    double bottom_ = 1.0;
};

}  // namespace

// Print and direct print both go to Print; each command runs its handler on this view.
GLView::GLView() {
    OnCommand(ui::cmd::FilePageSetup, [this] { PageSetup(); });
    OnCommand(ui::cmd::FilePrint, [this] { Print(); });
    OnCommand(ui::cmd::FilePrintDirect, [this] { Print(); });
    OnCommand(ui::cmd::FilePrintPreview, [this] { PrintPreview(); });
    OnCommand(ui::cmd::FilePrintSetup, [this] { PrintSetup(); });
}

GLView::~GLView() { DestroyGLContext(); }

// A failure of the base view (-1) is passed on, and the context is created only after the base
// view succeeds. OnSize creates the context again at every size anyway.
int GLView::OnCreate() {
    if (ui::View::OnCreate() == -1) return -1;
    CreateGLContext();
    return 0;
}

void GLView::OnSize(int cx, int cy) {
    ui::View::OnSize(cx, cy);
    // Sizes are clamped to 1 so the DIB and the context are never zero-sized; a 0 x 0 client
    // becomes 1 x 1.
    if (cx < 1) cx = 1;
    if (cy < 1) cy = 1;
    width_ = cx;
    height_ = cy;
    // The whole context is rebuilt at the new size, then made current only to set the viewport.
    if (!CreateGLContext()) return;
    if (!MakeCurrent()) return;
    Resize(cx, cy);
    ReleaseCurrent();
}

void GLView::OnPaint(ui::Painter& painter) { OnDraw(painter); }

// Nothing is erased here, because OnDraw covers the client with the read-back image or the fill
// colour.
bool GLView::OnEraseBackground(ui::Painter&) { return false; }

void GLView::OnDestroy() {
    ui::View::OnDestroy();
    DestroyGLContext();
}

void GLView::OnDraw(ui::Painter& painter) {
    if (!MakeCurrent()) {
        // Without a context only the background can be shown.
        const ui::Size size = painter.GetSize();
        painter.FillSolidRect({0, 0, size.cx, size.cy}, clearColor_);
        return;
    }
    ResetProjection();
    RenderScene();
    // glFinish waits for rendering to complete before the pixels are read back into dib_.
    glFinish();
    context_->ReadImage(dib_);
    // The image is drawn at the client's top left at its own size.
    painter.DrawImage(ToUiImage(dib_), 0, 0);
    ReleaseCurrent();
}

void GLView::DestroyGLContext() {
    // OnContextDestroyed is called while context_ still exists, before the context is released and
    // freed.
    if (context_) {
        OnContextDestroyed();
        context_->Release();
        context_.reset();
    }
}

bool GLView::CreateGLContext() {
    // Any previous context goes first, so there is at most one, and the DIB is reallocated to the
    // current size.
    DestroyGLContext();
    dib_.Allocate(width_, height_);
    context_ = brennix::gl::CreateOffscreenContext(width_, height_);
    if (!context_) return false;
    // A context that cannot be made current is dropped, so context_ is null after any false
    // return.
    if (!context_->MakeCurrent()) {
        context_.reset();
        return false;
    }
    // OnDisplayListsLost is called before the font lists and GL state are set up in the fresh
    // context.
    OnDisplayListsLost();
    CreateBitmapFont();
    SetupGLState();
    ResetProjection();
    // The context is left released; OnSize and OnDraw make it current when they need it.
    context_->Release();
    return true;
}

unsigned GLView::FetchGLError() { return glGetError(); }

bool GLView::SetupGLState() {
    // Errors already pending on the context are drained first, and their texts are collected in
    // glErrors_, each followed by its running number.
    glErrors_.clear();
    int count = 0;
    for (unsigned error = FetchGLError(); error != GL_NO_ERROR; error = FetchGLError()) {
        ++count;
        const GLubyte* text = gluErrorString(error);
        glErrors_ += text ? reinterpret_cast<const char*>(text) : "unknown error";
        glErrors_ += "  " + std::to_string(count) + "\n";
        // The 11th pending error aborts setup with a message box and a false result, and the state
        // calls below are skipped.
        if (count > 10) {
            ui::MessageBox(kSetupFailedMessage, ui::Buttons::Ok, ui::Icon::Exclamation);
            return false;
        }
    }
    glFrontFace(GL_CCW);
    glClearColor(ui::RedOf(clearColor_) / 255.0f, ui::GreenOf(clearColor_) / 255.0f, ui::BlueOf(clearColor_) / 255.0f,
                 1.0f);
    // The accumulation buffer clears to white, the depth buffer to the far value 1 and the stencil
    // buffer to 0.
    glClearAccum(1.0f, 1.0f, 1.0f, 1.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    return true;
}

void GLView::RenderScene() {
    // Nothing is drawn here beyond clearing all four buffers and loading an identity modelview
    // matrix.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ACCUM_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glFrontFace(GL_CCW);
    glFlush();
}

void GLView::Resize(int cx, int cy) {
    glViewport(0, 0, cx, cy);
    ResetProjection();
}

void GLView::SetProjection() {
    // Sizes below 1 count as 1, so the aspect divisions below have no zero divisor.
    const float w = static_cast<float>(width_ < 1 ? 1 : width_);
    const float h = static_cast<float>(height_ < 1 ? 1 : height_);
    // A zoom of 0 or less would divide by zero; it counts as 1.
    const float z = projectionZoom_ > 0.0f ? projectionZoom_ : 1.0f;
    // The depth range ±d is at least 100 times the height and at least 10 times the half-extent f.
    float d = 100.0f * h;
    // Landscape: the height sets f. For example, 800 x 600 at zoom 1 gives f = 300, x from -400 to
    // 400, y from -300 to 300 and depth ±60000.
    if (h < w) {
        const float f = h / 2.0f / z;
        d = std::max(d, 10.0f * f);
        glOrtho(-f * w / h, f * w / h, -f, f, -d, d);
    } else {
        const float f = w / 2.0f / z;
        d = std::max(d, 10.0f * f);
        glOrtho(-f, f, -f * h / w, f * h / w, -d, d);
    }
}

void GLView::ResetProjection() {
    // The projection is rebuilt from identity, then the modelview matrix is left selected and
    // reset, so callers can draw straight away.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    SetProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void GLView::CreateBitmapFont() {
    // Every byte of a text has its list, 0xFF included.
    brennix::gl::BuildBitmapFontLists({fontHeight_, fontWeight_, fontFace_}, fontListBase_, 0, 256);
}

void GLView::DrawText(const std::string& text) const { brennix::gl::DrawBitmapText(text, fontListBase_); }

void GLView::SetBitmapFont(const std::string& face, int height, int weight) {
    fontFace_ = face;
    fontHeight_ = height;
    fontWeight_ = weight;
    // A live context is rebuilt so the new face, height and weight take effect; without one, they
    // wait for the next CreateGLContext.
    if (context_) CreateGLContext();
}

void GLView::SetColor(COLORREF color, float alpha) {
    glColor4f(ui::RedOf(color) / 255.0f, ui::GreenOf(color) / 255.0f, ui::BlueOf(color) / 255.0f, alpha);
}

void GLView::SetClearColor(COLORREF color) {
    // This sets the clear colour of the current GL context only; clearColor_, which SetupGLState
    // and the fallback fill in OnDraw read, stays as it was.
    glClearColor(ui::RedOf(color) / 255.0f, ui::GreenOf(color) / 255.0f, ui::BlueOf(color) / 255.0f, 1.0f);
}

void GLView::SetPickState(PickKind kind, const std::string& text) {
    currentSetKind_ = kind;
    currentSetText_ = text;
}

// Returns false when there is no context or it cannot be made current; OnDraw then fills with the
// clear colour.
bool GLView::MakeCurrent() { return context_ && context_->MakeCurrent(); }

void GLView::ReleaseCurrent() {
    if (context_) context_->Release();
}

// Sets up the given context the way CreateGLContext does, but with the viewport at that context's
// size, and renders one frame into it. It returns false only if the context cannot be made
// current.
bool GLView::CreateContextOnDC(brennix::gl::OffscreenContext& context) {
    if (!context.MakeCurrent()) return false;
    OnDisplayListsLost();
    CreateBitmapFont();
    SetupGLState();
    glViewport(0, 0, context.Width(), context.Height());
    ResetProjection();
    RenderScene();
    glFinish();
    return true;
}

DibImage GLView::RenderOffscreen() {
    DibImage image;
    // Whether the view's own context was current is noted, so it can be made current again after
    // the temporary one.
    const bool wasCurrent = context_ && context_->IsCurrent();
    std::unique_ptr<brennix::gl::OffscreenContext> context = brennix::gl::CreateOffscreenContext(width_, height_);
    if (context && CreateContextOnDC(*context)) context->ReadImage(image);
    if (context) context->Release();
    if (wasCurrent) context_->MakeCurrent();
    OnDisplayListsLost();
    return image;
}

Failure GLView::SaveBitmapFile(const std::string& path, const DibImage& image) {
    using brennix::gl::BmpWriteResult;
    // An empty image, which RenderOffscreen returns when its context fails, is refused before any
    // file is written.
    if (image.empty()) return Failure::Because("error in GetObject - BITMAP");
    // The bitmap is written as one plane of 24 bits per pixel.
    const brennix::gl::BitmapInfo info = brennix::gl::MakeBitmapInfo(image.width, image.height, 1, 24);
    switch (brennix::gl::WriteBitmapFile(path, info, image)) {
        case BmpWriteResult::Ok: break;
        case BmpWriteResult::AllocFailed: return Failure::Because("error in GlobalAlloc - BITMAP");
        case BmpWriteResult::GetBitsFailed: return Failure::Because("error in GetDIBits - BITMAP");
        case BmpWriteResult::CreateFailed: return Failure::Because("error in CreateFile - BITMAP");
        case BmpWriteResult::WriteFailed: return Failure::Because("error in WriteFile - BITMAP");
        case BmpWriteResult::CloseFailed: return Failure::Because("error in CloseHandle - BITMAP");
    }
    return {};
}

void GLView::ExportBitmap() {
    ui::FileDialog dialog(false, "bmp", "", ui::ofn::HideReadOnly | ui::ofn::OverwritePrompt,
                          "Bitmap Files (*.bmp)|*.bmp|", this);
    // The picture goes beside its model; a model not yet saved has none.
    if (const ui::Document* doc = GetDocument(); doc && !doc->GetPathName().empty())
        dialog.initialDir = std::filesystem::path(doc->GetPathName()).parent_path().string();
    if (dialog.DoModal() != ui::IDOK) return;
    // The image is rendered only after a file is chosen, and the text of any failure is shown in a
    // message box.
    if (const Failure failed = SaveBitmapFile(dialog.GetPathName(), RenderOffscreen())) ui::MessageBox(failed.Why());
}

void GLView::PageSetup() {
    PageSetupDialog dialog(margins_, this);
    // Cancel leaves margins_ as they were.
    if (dialog.DoModal() == ui::IDOK) margins_ = dialog.Result();
}

void GLView::OnPrint(brennix::gl::PrintPage& page) {
    const DibImage image = RenderOffscreen();
    // Nothing is printed on the page when the offscreen render comes back empty.
    if (image.empty()) return;
    const brennix::gl::PrinterCaps caps = page.Caps();
    // PlaceOnPage gets the margins in thousandths of an inch and the view's size; a placement with
    // no width or height is skipped.
    const brennix::gl::PrintPlacement p =
        brennix::gl::PlaceOnPage(caps, margins_.left, margins_.top, margins_.right, margins_.bottom, width_, height_);
    if (p.w <= 0 || p.h <= 0) return;
    page.StretchImage(image, p.x, p.y, p.w, p.h);
}

void GLView::Print() {
    // OnPreparePrinting can stop the print, and so can a missing print service. The title is the
    // document's, or empty when there is no document.
    if (!OnPreparePrinting()) return;
    brennix::gl::PrintService* service = brennix::gl::GetPrintService();
    if (!service) return;
    const std::string title = GetDocument() ? GetDocument()->GetTitle() : std::string();
    // OnPrint draws each page the service asks for.
    service->Print(title, [this](brennix::gl::PrintPage& page) { OnPrint(page); });
}

void GLView::PrintPreview() {
    if (!OnPreparePrinting()) return;
    brennix::gl::PrintService* service = brennix::gl::GetPrintService();
    if (!service) return;
    const std::string title = GetDocument() ? GetDocument()->GetTitle() : std::string();
    service->Preview(title, [this](brennix::gl::PrintPage& page) { OnPrint(page); });
}

void GLView::PrintSetup() {
    if (brennix::gl::PrintService* service = brennix::gl::GetPrintService()) service->Setup();
}

// Returns the scale that fits the y and z extents into the client less margin pixels. For example,
// a 500 x 400 client with margin 20, y extent 10 and z extent 5 gives min(480/10, 380/5) = 48.
float GLView::FitScale(int width, int height, double yExtent, double zExtent, int margin) {
    // A client smaller than the margin keeps one pixel, so the scale stays
    // positive.
    const double usableW = std::max(width - margin, 1);
    const double usableH = std::max(height - margin, 1);
    // A zero extent gives a scale of 1, and the sign of an extent is ignored.
    const double a = zExtent != 0.0 ? usableH / std::fabs(zExtent) : 1.0;
    const double b = yExtent != 0.0 ? usableW / std::fabs(yExtent) : 1.0;
    return static_cast<float>(std::min(b, a));
}
