/*
 * Tests GLView through SceneView, a subclass whose RenderScene draws a scene the test supplies as
 * a lambda and whose FetchGLError can report a chosen number of injected errors. Each test opens
 * the view with the fixture's Open (create, size, check for a context), then Paint runs OnDraw
 * into a recording painter and returns the picture for pixel checks. Pixel rows are counted from
 * the top, and the scene origin sits at the centre of the view. Other tests cover the projection
 * matrix, bitmap export, printing through a fake print service, the page-setup dialog, FitScale
 * and display-list-lost notices. The headless driver records file dialogs and message boxes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "uibase/GLView.h"
#include "platform/gl/GlIncludes.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/HeadlessTest.h"

using brennix::gl::DibImage;

namespace {

// Channels are widened to int so comparisons and failure messages show numbers.
struct Rgb3 {
    int r, g, b;
};

// The three bytes PixelAt writes are read as red, green and blue in that order, with y counted
// from the top row.
Rgb3 PixelOf(const DibImage& img, int x, int yFromTop) {
    unsigned char px[3];
    img.PixelAt(x, yFromTop, px);
    return {px[0], px[1], px[2]};
}

// A pixel is ink only when every channel is under 100, so black text counts but the pure red,
// green or blue bands do not, since each has one channel at 255.
bool IsDark(Rgb3 p) { return p.r < 100 && p.g < 100 && p.b < 100; }

// The name may include a subfolder, as in the missing_folder export case, and the path is built
// even if that folder does not exist.
std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("brennix_glview_") + name)).string();
}

// A view whose scene is chosen by the test.
class SceneView : public GLView {
public:
    // When this is empty, only the base RenderScene runs.
    std::function<void(SceneView&)> scene;
    // The number of GL_INVALID_ENUM errors FetchGLError still has to report before it defers to
    // the base class.
    int pendingErrors = 0;

    // The base render runs first so the test scene draws over it, and glFlush pushes the queued
    // commands out before the picture is read.
    void RenderScene() override {
        GLView::RenderScene();
        if (scene) scene(*this);
        glFlush();
    }

    // The painter is sized to the view, so OnDraw should hand it an image covering it from the
    // origin; the ops are kept for that check.
    DibImage Paint() {
        ui::RecordingPainter painter({Width(), Height()});
        OnDraw(painter);
        lastOps = painter.Ops();
        return Picture();
    }
    // Overwritten by each Paint.
    std::vector<std::string> lastOps;

protected:
    // Each call uses up one injected error, and once none are left the real GL errors come from
    // the base class.
    unsigned FetchGLError() override {
        if (pendingErrors > 0) {
            --pendingErrors;
            return GL_INVALID_ENUM;
        }
        return GLView::FetchGLError();
    }
};

// The corners go counter-clockwise when x0 < x1 and y0 < y1.
void Quad(float x0, float y0, float x1, float y1) {
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

class GLViewTest : public ui::HeadlessTest {
protected:
    // An ASSERT inside this helper only leaves the helper, so a failed open does not stop the
    // calling test by itself. OnCreate must come before OnSize.
    void Open(SceneView& view, int w, int h) {
        ASSERT_EQ(view.OnCreate(), 0);
        view.OnSize(w, h);
        ASSERT_TRUE(view.HasContext());
    }
};

}  // namespace

// 37 by 21 gives rows of 111 bytes, which is not a multiple of four, and the clear colour is
// stored before the view is opened.
TEST_F(GLViewTest, ClearColourFillsThePicture) {
    SceneView view;
    view.StoreClearColor(ui::Rgb(10, 200, 30));
    Open(view, 37, 21);
    const DibImage img = view.Paint();
    ASSERT_EQ(img.width, 37);
    ASSERT_EQ(img.height, 21);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const Rgb3 p = PixelOf(img, x, y);
            ASSERT_EQ(p.r, 10);
            ASSERT_EQ(p.g, 200);
            ASSERT_EQ(p.b, 30);
        }
    // The painter received the picture at the origin.
    ASSERT_FALSE(view.lastOps.empty());
    // The last op must be the picture placed at 0,0 with the full view size.
    EXPECT_EQ(view.lastOps.back(), "Image 0 0 37 21");
}

// A zero on either axis must be clamped to one pixel, and the projection must not divide by zero.
TEST_F(GLViewTest, SizeOfZeroGivesAOnePixelPictureWithFiniteProjection) {
    const struct { int w, h; } cases[] = {{0, 0}, {50, 0}, {0, 40}};
    for (const auto& c : cases) {
        SceneView view;
        Open(view, c.w, c.h);
        // For example, 50 by 0 must become 50 by 1.
        EXPECT_EQ(view.Width(), c.w < 1 ? 1 : c.w);
        EXPECT_EQ(view.Height(), c.h < 1 ? 1 : c.h);
        const DibImage img = view.Paint();
        EXPECT_EQ(img.width, view.Width());
        EXPECT_EQ(img.height, view.Height());
        ASSERT_TRUE(view.MakeCurrent());
        view.ResetProjection();
        GLfloat m[16];
        glGetFloatv(GL_PROJECTION_MATRIX, m);
        // ResetProjection itself must raise no GL error.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        view.ReleaseCurrent();
        for (float v : m) EXPECT_TRUE(std::isfinite(v)) << c.w << "x" << c.h;
    }
}

TEST_F(GLViewTest, WideKeepsFullHeightAndTallKeepsFullWidth) {
    // Bands one unit inside the edges of the kept axis must touch the first
    // and last pixel row (wide) or column (tall); the other axis keeps square
    // pixels.
    const struct {
        int w, h;
        float zoom;
    } cases[] = {{80, 40, 1.0f}, {80, 40, 2.0f}, {30, 90, 1.0f}, {30, 90, 0.5f}, {50, 50, 1.0f}};
    for (const auto& c : cases) {
        SceneView view;
        view.SetProjectionZoom(c.zoom);
        const bool wide = c.h < c.w;
        // Worked example: 80 by 40 at zoom 2 keeps the height, so halfKept is 40 / 2 / 2 = 10
        // scene units and unit is 0.5, which is one pixel because a scene unit spans zoom pixels.
        const float halfKept = (wide ? c.h : c.w) / 2.0f / c.zoom;
        const float unit = 1.0f / c.zoom;
        // Red marks the top edge (wide) or the right edge (tall) and blue the opposite edge; the
        // 1e4 extent covers the whole other axis.
        view.scene = [&](SceneView&) {
            glColor3f(1, 0, 0);
            if (wide)
                Quad(-1e4f, halfKept - unit, 1e4f, halfKept);
            else
                Quad(halfKept - unit, -1e4f, halfKept, 1e4f);
            glColor3f(0, 0, 1);
            if (wide)
                Quad(-1e4f, -halfKept, 1e4f, -halfKept + unit);
            else
                Quad(-halfKept, -1e4f, -halfKept + unit, 1e4f);
        };
        Open(view, c.w, c.h);
        const DibImage img = view.Paint();
        if (wide) {
            // Row 0 must be red and row 1 must have green at 255, so it is outside the band, whose
            // colour has green 0.
            EXPECT_EQ(PixelOf(img, c.w / 2, 0).r, 255) << c.w << "x" << c.h;
            EXPECT_EQ(PixelOf(img, c.w / 2, 1).g, 255) << "the band is one pixel thick";
            EXPECT_EQ(PixelOf(img, c.w / 2, c.h - 1).b, 255);
            EXPECT_EQ(PixelOf(img, c.w / 2, c.h / 2).g, 255);  // white between the bands
        } else {
            // Tall and square views: the last column is red and the first column blue; checking
            // red at 0 there tells blue apart from white.
            EXPECT_EQ(PixelOf(img, c.w - 1, c.h / 2).r, 255) << c.w << "x" << c.h;
            EXPECT_EQ(PixelOf(img, 0, c.h / 2).b, 255);
            EXPECT_EQ(PixelOf(img, 0, c.h / 2).r, 0);
            EXPECT_EQ(PixelOf(img, 1, c.h / 2).g, 255);
        }
        ASSERT_TRUE(view.MakeCurrent());
        view.ResetProjection();
        GLfloat m[16];
        glGetFloatv(GL_PROJECTION_MATRIX, m);
        view.ReleaseCurrent();
        // Square pixels: x and y scale of the projection in pixels agree.
        EXPECT_NEAR(m[0] * c.w, m[5] * c.h, 1e-4f);
        // m[5] * h / 2 is the number of pixels per scene unit, which must equal the zoom.
        EXPECT_NEAR(m[5] * c.h / 2.0f, c.zoom, 1e-5f);
    }
}

// The view centre is pixel (60, 20), so raster x -30 lands on pixel column 30.
TEST_F(GLViewTest, LabelWithTheBitmapFontLeavesInkAtItsRasterPosition) {
    SceneView view;
    view.scene = [](SceneView& v) {
        v.SetColor(ui::Rgb(0, 0, 0), 1.0f);
        glRasterPos3f(-30.0f, 0.0f, 0.0f);
        v.DrawText("Brennix");
    };
    Open(view, 120, 40);
    const DibImage img = view.Paint();
    // The raster position is pixel (60 - 30, 20) from the top-left; glyphs
    // stand on it and run to the right.
    int inkRight = 0, inkLeft = 0, inkBelow = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            if (!IsDark(PixelOf(img, x, y))) continue;
            // The order matters: anything left of column 29 is wrong whatever its row, then
            // anything more than three rows under the baseline, and the rest counts as ink only
            // within 14 rows above the baseline.
            if (x < 29)
                ++inkLeft;
            else if (y > 23)
                ++inkBelow;  // "Brennix" has no descenders
            else if (y >= 20 - 14)
                ++inkRight;
        }
    EXPECT_GT(inkRight, 40);
    EXPECT_EQ(inkLeft, 0);
    EXPECT_EQ(inkBelow, 0);
    // The bitmap font's display lists are expected to start at 1000.
    EXPECT_EQ(view.FontListBase(), 1000u);
}

TEST_F(GLViewTest, EveryByteOfATextHasItsGlyph) {
    // Windows-1252 letters above 0x7F, the last byte included.
    for (const char* text : {"\xE9", "\xFF", "\x80"}) {
        SceneView view;
        view.scene = [text](SceneView& v) {
            v.SetColor(ui::Rgb(0, 0, 0), 1.0f);
            glRasterPos2f(-5.0f, -5.0f);
            v.DrawText(text);
        };
        Open(view, 30, 30);
        const DibImage img = view.Paint();
        int ink = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) ink += IsDark(PixelOf(img, x, y));
        // The byte is printed as a number, because the raw character may not print readably.
        EXPECT_GT(ink, 5) << int(static_cast<unsigned char>(text[0]));
    }
}

TEST_F(GLViewTest, AnotherFontChangesTheLabel) {
    // A fresh view is used for each font, and the font is set before the view opens its context.
    auto inkOf = [&](const std::string& face, int height, int weight) {
        SceneView view;
        view.SetBitmapFont(face, height, weight);
        view.scene = [](SceneView& v) {
            v.SetColor(ui::Rgb(0, 0, 0), 1.0f);
            glRasterPos2f(-50.0f, -5.0f);
            v.DrawText("Wide Label");
        };
        Open(view, 140, 60);
        const DibImage img = view.Paint();
        int ink = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 140; ++x) ink += IsDark(PixelOf(img, x, y));
        return ink;
    };
    // Bold 14 is the reference: a larger height must leave more ink, and weight 400 must leave
    // less.
    const int bold14 = inkOf("Arial", 14, 700);
    EXPECT_GT(inkOf("Arial", 24, 700), bold14);
    EXPECT_LT(inkOf("Arial", 14, 400), bold14);
}

TEST_F(GLViewTest, DisplayListReplaysTheSamePicture) {
    SceneView view;
    int paints = 0;
    view.scene = [&](SceneView& v) {
        // The first paint compiles list 1 and runs it at once, including the text glyphs; later
        // paints only replay it.
        if (paints++ == 0) {
            glNewList(1, GL_COMPILE_AND_EXECUTE);
            glColor3f(0.2f, 0.4f, 0.8f);
            Quad(-20, -10, 25, 15);
            v.SetColor(ui::Rgb(0, 0, 0), 1.0f);
            glRasterPos2f(-20.0f, -25.0f);
            v.DrawText("list");
            glEndList();
        } else {
            glCallList(1);
        }
    };
    Open(view, 90, 70);
    const DibImage first = view.Paint();
    const DibImage second = view.Paint();
    EXPECT_EQ(paints, 2);
    // The replayed picture must match the first one byte for byte.
    EXPECT_EQ(first.bits, second.bits);
    const Rgb3 inside = PixelOf(second, 45, 35);
    // Pixel (45, 35) is the scene origin, inside the quad, and blue 0.8 maps to 0.8 * 255 = 204.
    EXPECT_EQ(inside.b, 204);
}

TEST_F(GLViewTest, SelectionPassWithPickMatrixReturnsTheNameUnderThePixel) {
    SceneView view;
    view.scene = [](SceneView&) {
        glColor3f(0, 0, 0);
        glInitNames();
        glPushName(0);
        const struct {
            GLuint name;
            float x0, y0, x1, y1;
        } items[] = {{7, -40, -20, -5, 20}, {9, 5, -20, 40, 20}, {11, -40, 25, 40, 28}};
        for (const auto& it : items) {
            glLoadName(it.name);
            Quad(it.x0, it.y0, it.x1, it.y1);
        }
    };
    Open(view, 100, 60);
    // The pick matrix is loaded before the view's own projection so the view multiplies onto it.
    // glRenderMode(GL_RENDER) returns the hit count, and buffer[3] is the first name of the first
    // hit record (count, zmin, zmax, names).
    auto pick = [&](int x, int y) -> GLuint {
        EXPECT_TRUE(view.MakeCurrent());
        std::vector<GLuint> buffer(64, 0);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glRenderMode(GL_SELECT);
        // GL counts rows from the bottom, so window row 30 of 60 becomes 60 - 30 = 30.
        gluPickMatrix(x, viewport[3] - y, 8, 8, viewport);
        view.SetProjection();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        view.RenderScene();
        const GLint hits = glRenderMode(GL_RENDER);
        // Resize rebuilds the normal projection, which the paint at the end of the test relies on.
        view.Resize(view.Width(), view.Height());
        view.ReleaseCurrent();
        if (hits <= 0) return 0;
        return buffer[3];
    };
    // Window pixels from the top-left; the origin of the scene is the centre.
    EXPECT_EQ(pick(30, 30), 7u);
    EXPECT_EQ(pick(70, 30), 9u);
    EXPECT_EQ(pick(50, 4), 11u);  // y 26 of the scene is 4 pixels below the top
    EXPECT_EQ(pick(50, 57), 0u);  // nothing there
    // Picking leaves the projection of the picture as it was.
    const DibImage img = view.Paint();
    EXPECT_TRUE(IsDark(PixelOf(img, 30, 30)));
    EXPECT_FALSE(IsDark(PixelOf(img, 50, 57)));
}

TEST_F(GLViewTest, ExportedBitmapHasTheHeaderLayoutAndThePicture) {
    SceneView view;
    view.scene = [](SceneView& v) {
        glColor3f(1.0f, 0.5f, 0.0f);
        Quad(-10, -5, 12, 9);
        v.SetColor(ui::Rgb(0, 0, 0), 1.0f);
        glRasterPos2f(-15, -14);
        v.DrawText("BMP");
    };
    Open(view, 33, 41);  // 99 bytes per row, padded to 100
    const DibImage shown = view.Paint();
    const std::string path = TempPath("export.bmp");
    std::remove(path.c_str());
    // The driver answers the next file dialog with this path.
    driver.ExpectFileDialog(path);
    view.ExportBitmap();
    ASSERT_EQ(driver.FileDialogs().size(), 1u);
    const auto& req = driver.FileDialogs()[0].request;
    EXPECT_FALSE(req.open);
    EXPECT_EQ(req.defaultExt, "bmp");
    EXPECT_EQ(req.flags, unsigned(ui::ofn::HideReadOnly | ui::ofn::OverwritePrompt));
    ASSERT_EQ(req.filters.size(), 1u);
    EXPECT_EQ(req.filters[0].name, "Bitmap Files (*.bmp)");
    EXPECT_EQ(req.filters[0].patterns, std::vector<std::string>{"*.bmp"});
    EXPECT_TRUE(driver.MessageBoxes().empty());

    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 54 header bytes plus 100 padded bytes for each of the 41 rows.
    ASSERT_EQ(d.size(), 54u + 100u * 41u);
    // Little-endian read; the top byte is made unsigned before the shift so it cannot reach the
    // sign bit of an int.
    auto le32 = [&](size_t at) { return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (unsigned(d[at + 3]) << 24); };
    EXPECT_EQ(d[0], 'B');
    EXPECT_EQ(d[1], 'M');
    // The BMP header fields used: file size at 2, pixel offset at 10, width at 18, height at 22,
    // bits per pixel at 28 and image size at 34.
    EXPECT_EQ(le32(2), 54u + 4100u);
    EXPECT_EQ(le32(10), 54u);
    EXPECT_EQ(le32(18), 33u);
    EXPECT_EQ(le32(22), 41u);
    EXPECT_EQ(d[28], 24);
    EXPECT_EQ(le32(34), 4100u);
    ASSERT_EQ(shown.bits.size(), 4100u);
    // The shown picture's bytes, padding included, must be exactly the file's pixel data.
    EXPECT_TRUE(std::equal(shown.bits.begin(), shown.bits.end(), d.begin() + 54));
    std::remove(path.c_str());
}

TEST_F(GLViewTest, ExportStopsAtTheFirstFailureWithItsMessage) {
    SceneView view;
    Open(view, 10, 10);
    // Cancel: nothing happens.
    driver.ExpectFileDialog(std::nullopt);
    // An empty answer means the user cancelled.
    view.ExportBitmap();
    EXPECT_TRUE(driver.MessageBoxes().empty());
    // A folder that does not exist: one message, a plain box with OK
    // alone, no file.
    const std::string bad = TempPath("missing_folder/picture.bmp");
    driver.ExpectFileDialog(bad);
    view.ExportBitmap();
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_EQ(driver.MessageBoxes()[0].text, "error in CreateFile - BITMAP");
    EXPECT_EQ(driver.MessageBoxes()[0].buttons, ui::Buttons::Ok);
    EXPECT_EQ(driver.MessageBoxes()[0].icon, ui::Icon::None);
    EXPECT_FALSE(std::filesystem::exists(bad));
    // The writer itself shows nothing: it says which step failed, and the
    // export shows that.
    driver.ClearLogs();
    // An empty image fails at the first step, and no file is created.
    const Failure empty = view.SaveBitmapFile(TempPath("empty.bmp"), DibImage{});
    EXPECT_TRUE(empty.Failed());
    EXPECT_EQ(empty.Why(), "error in GetObject - BITMAP");
    EXPECT_FALSE(std::filesystem::exists(TempPath("empty.bmp")));
    EXPECT_TRUE(driver.MessageBoxes().empty());
    // A device that takes no bytes: the write fails.
    if (std::filesystem::exists("/dev/full")) {
        const Failure full = view.SaveBitmapFile("/dev/full", view.RenderOffscreen());
        EXPECT_TRUE(full.Failed());
        EXPECT_EQ(full.Why(), "error in WriteFile - BITMAP");
        EXPECT_TRUE(driver.MessageBoxes().empty());
    }
}

TEST_F(GLViewTest, MoreThanTenPendingErrorsStopTheStateSetUp) {
    const struct {
        int errors;
        bool ok;
    } cases[] = {{0, true}, {10, true}, {11, false}, {25, false}};
    for (const auto& c : cases) {
        SceneView view;
        Open(view, 8, 8);
        driver.ClearLogs();
        ASSERT_TRUE(view.MakeCurrent());
        // The clear colour is zeroed first, so the red read back shows whether setup reached the
        // step that applies the stored colour.
        glClearColor(0, 0, 0, 0);
        view.StoreClearColor(ui::Rgb(255, 0, 0));
        view.pendingErrors = c.errors;
        EXPECT_EQ(view.SetupGLState(), c.ok) << c.errors;
        GLfloat clear[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        view.ReleaseCurrent();
        EXPECT_EQ(clear[0], c.ok ? 1.0f : 0.0f);
        if (c.ok) {
            EXPECT_TRUE(driver.MessageBoxes().empty());
        } else {
            ASSERT_EQ(driver.MessageBoxes().size(), 1u);
            EXPECT_EQ(driver.MessageBoxes()[0].text,
                      "Error trying to set the graphic window\nPlease close the program, then reload it.\n"
                      "If the problem persists, restart the computer\n");
            EXPECT_EQ(driver.MessageBoxes()[0].icon, ui::Icon::Exclamation);
        }
        if (c.errors > 0) {
            // With any injected error, the error log text contains two spaces, a 1 and a newline.
            EXPECT_NE(view.LastGLErrors().find("  1\n"), std::string::npos);
        }
    }
}

namespace {

// Caps returns whatever the test stores, and each StretchImage call is recorded with its image and
// placement.
class RecordingPage : public brennix::gl::PrintPage {
public:
    brennix::gl::PrinterCaps caps;
    struct Call {
        DibImage image;
        int x, y, w, h;
    };
    std::vector<Call> calls;
    brennix::gl::PrinterCaps Caps() const override { return caps; }
    void StretchImage(const DibImage& image, int x, int y, int w, int h) override {
        calls.push_back({image, x, y, w, h});
    }
};

// Print and Preview both paint onto the same page, so their calls add up in one list.
class FakePrintService : public brennix::gl::PrintService {
public:
    RecordingPage page;
    int prints = 0, previews = 0, setups = 0;
    bool Print(const std::string&, const std::function<void(brennix::gl::PrintPage&)>& paint) override {
        ++prints;
        paint(page);
        return true;
    }
    bool Preview(const std::string&, const std::function<void(brennix::gl::PrintPage&)>& paint) override {
        ++previews;
        paint(page);
        return true;
    }
    // The count starts at zero, so after the increment this is always true.
    bool Setup() override { return ++setups > 0; }
};

}  // namespace

TEST_F(GLViewTest, PrintingPlacesThePictureAtTheTopLeftOfTheMargins) {
    SceneView view;
    view.scene = [](SceneView&) {
        glColor3f(0, 1, 0);
        Quad(-5, -5, 5, 5);
    };
    Open(view, 200, 100);
    const DibImage shown = view.Paint();
    FakePrintService service;
    // Read against the comments below: 600 dpi, an unprintable edge of 100 and 120, and a
    // printable width of 4800.
    service.page.caps = {600, 600, 100, 120, 4800, 6400};
    brennix::gl::SetPrintService(&service);
    EXPECT_TRUE(view.HandleCommand(ui::cmd::FilePrint));
    EXPECT_TRUE(view.HandleCommand(ui::cmd::FilePrintPreview));
    EXPECT_TRUE(view.HandleCommand(ui::cmd::FilePrintSetup));
    brennix::gl::SetPrintService(nullptr);
    EXPECT_EQ(service.prints, 1);
    EXPECT_EQ(service.previews, 1);
    EXPECT_EQ(service.setups, 1);
    // Print and preview each place the picture once, and setup places nothing.
    ASSERT_EQ(service.page.calls.size(), 2u);
    const auto& call = service.page.calls[0];
    // One-inch margins at 600 dpi: 600 pixels, less the unprintable edge.
    EXPECT_EQ(call.x, 500);
    EXPECT_EQ(call.y, 480);
    // Printable width 4800 + 100 - 600 - 500 = 3800 limits the 2:1 picture.
    EXPECT_EQ(call.w, 3800);
    // The 200 by 100 picture at width 3800 gets height 3800 / 2 = 1900.
    EXPECT_EQ(call.h, 1900);
    EXPECT_EQ(call.image.bits, shown.bits);
    // Without a print service printing does nothing.
    view.Print();
    EXPECT_EQ(service.page.calls.size(), 2u);
}

TEST_F(GLViewTest, PageSetupEditsTheMargins) {
    SceneView view;
    Open(view, 10, 10);
    // Margins are kept in thousandths of an inch: "1" is 1000, "0.5" is 500 and "1.25" is 1250.
    EXPECT_EQ(view.Margins().left, 1000);
    driver.ExpectModal([](ui::Dialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(1001), "1");
        dlg.UserType(1001, "0.5");
        dlg.UserType(1004, "1.25");
        dlg.UserClick(ui::IDOK);
    });
    EXPECT_TRUE(view.HandleCommand(ui::cmd::FilePageSetup));
    EXPECT_EQ(view.Margins().left, 500);
    EXPECT_EQ(view.Margins().bottom, 1250);
    EXPECT_EQ(view.Margins().top, 1000);
    // A negative margin is refused and the dialog stays open; Cancel keeps
    // the margins.
    driver.ClearLogs();
    driver.ExpectModal([](ui::Dialog& dlg) {
        dlg.UserType(1002, "-1");
        dlg.UserClick(ui::IDOK);
        // OK with a negative value must leave the dialog open and show a message that mentions the
        // margin.
        EXPECT_FALSE(dlg.IsEnded());
        dlg.UserClick(ui::IDCANCEL);
    });
    view.PageSetup();
    EXPECT_EQ(view.Margins().top, 1000);
    ASSERT_EQ(driver.MessageBoxes().size(), 1u);
    EXPECT_NE(driver.MessageBoxes()[0].text.find("margin"), std::string::npos);
}

// The expectations fit usable sizes of w - 50 and h - 50, each at least 1, divided by the y and z
// extents, with a zero extent giving a ratio of 1. For example, 40 by 30 with extents 10 and 10
// gives 1 / 10 = 0.1.
TEST(GLViewFitScale, SmallerRatioWinsAndStaysPositive) {
    const struct {
        int w, h;
        double ey, ez;
        float expect;
    } cases[] = {
        {250, 150, 100, 50, 2.0f},                          // y: 200/100, z: 100/50
        {250, 150, 100, 0, 1.0f},                           // a line of nodes: z ratio 1.0
        {1050, 150, 0, 0, 1.0f},   {40, 30, 10, 10, 0.1f},  // client smaller than the margin
        {0, 0, 5, 5, 0.2f},
    };
    for (const auto& c : cases) {
        const float s = GLView::FitScale(c.w, c.h, c.ey, c.ez);
        EXPECT_NEAR(s, c.expect, 1e-6) << c.w << "x" << c.h;
        EXPECT_GT(s, 0.0f);
    }
}

namespace {

// Counts the notices that the display lists of the current context are lost.
class ListCountingView : public SceneView {
public:
    int lost = 0;

protected:
    // Counts each notice that the current context's display lists are lost.
    void OnDisplayListsLost() override { ++lost; }
};

}  // namespace

// The cases run in order on one view that was created but never sized. Offscreen rendering gives
// two notices, one for its separate context and one for the return to the view's own context,
// while a plain paint gives none.
TEST_F(GLViewTest, ResizeFontChangeAndOffscreenRenderingTellTheViewItsListsAreLost) {
    ListCountingView view;
    ASSERT_EQ(view.OnCreate(), 0);
    const struct {
        const char* name;
        std::function<void()> act;
        int notices;
    } cases[] = {
        {"resize", [&] { view.OnSize(60, 40); }, 1},
        {"font change", [&] { view.SetBitmapFont("Arial", 20, 400); }, 1},
        // The separate context, then the view's own context again.
        {"print or export", [&] { view.RenderOffscreen(); }, 2},
        {"paint", [&] { view.Paint(); }, 0},
    };
    for (const auto& c : cases) {
        const int before = view.lost;
        c.act();
        EXPECT_EQ(view.lost - before, c.notices) << c.name;
    }
}
