/*
 * Puts the layer's print pages on paper through FLTK's Fl_Printer and shows them in a preview
 * window of its own. Painting code draws onto a PrintPage: PrinterPage draws each stretched image
 * straight onto the printer's current page, while RecordedPage only keeps the images so that
 * PaperWidget can redraw them scaled onto a drawn sheet. Both paths go through StretchToRgb, which
 * box-averages the bottom-up, blue-first rows of a DibImage into top-down RGB rows. Preview paints
 * once into a recording, runs its own modal loop, and if Print was pressed paints a second time
 * through Print.
 */
#include "platform/fltk/FltkPrint.h"
#include "platform/fltk/FltkBackend.h"
#include "platform/fltk/FltkPainter.h"
#include "platform/fltk/FltkWidgets.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Printer.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <utility>
#include <vector>

namespace brennix::fltk {

using brennix::gl::DibImage;
using brennix::gl::PrinterCaps;

std::vector<unsigned char> StretchToRgb(const DibImage& image, int w, int h) {
    std::vector<unsigned char> out;
    // An empty image or a zero or negative size gives an empty vector, which both callers take as
    // nothing to draw.
    if (image.empty() || w <= 0 || h <= 0) return out;
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    const int stride = image.stride();
    // The source span [first, end) of output pixel i of n over a length of
    // `length`: at least one pixel, so that an enlarged picture repeats its
    // pixels and a reduced one averages every pixel it covers (a line of
    // one pixel stays as a paler line, where picking one source pixel per
    // output pixel dropped most of the lines of a mesh).
    const auto span = [](int i, int n, int length) {
        // Worked spans: 2 output pixels over 5 source pixels give [0,2) and [2,5); 4 output pixels
        // over 2 give [0,1), [0,1), [1,2), [1,2), the end being lifted to first + 1. The product
        // is formed in long long so that i * length cannot overflow int.
        const int first = static_cast<int>(static_cast<long long>(i) * length / n);
        const int end = static_cast<int>(static_cast<long long>(i + 1) * length / n);
        return std::pair{first, std::max(end, first + 1)};
    };
    for (int y = 0; y < h; ++y) {
        const auto [y0, y1] = span(y, h, image.height);
        unsigned char* dst = out.data() + static_cast<size_t>(y) * w * 3;
        for (int x = 0; x < w; ++x) {
            const auto [x0, x1] = span(x, w, image.width);
            unsigned sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                // The image's rows run from the bottom up, blue first.
                const unsigned char* row = image.bits.data() + static_cast<size_t>(image.height - 1 - sy) * stride;
                for (int sx = x0; sx < x1; ++sx)
                    for (int k = 0; k < 3; ++k) sum[k] += row[3 * sx + 2 - k];
            }
            // Every span holds at least one pixel, so count is never zero; adding count / 2 rounds
            // to nearest, e.g. a sum of 5 over 2 pixels gives 3.
            const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            for (int k = 0; k < 3; ++k) dst[3 * x + k] = static_cast<unsigned char>((sum[k] + count / 2) / count);
        }
    }
    return out;
}

namespace {

// A page on FLTK's printer: units of 1/kDotsPerInch inch from the printable
// area's corner.
class PrinterPage : public brennix::gl::PrintPage {
public:
    explicit PrinterPage(PrinterCaps caps) : caps_(caps) {}
    PrinterCaps Caps() const override { return caps_; }
    void StretchImage(const DibImage& image, int x, int y, int w, int h) override {
        const std::vector<unsigned char> rgb = StretchToRgb(image, w, h);
        // The image is drawn in the printer's current units, which Print has already scaled to
        // 1/kDotsPerInch inch.
        if (!rgb.empty()) fl_draw_image(rgb.data(), x, y, w, h, 3, 0);
    }

private:
    PrinterCaps caps_;
};

// A page that keeps what was put on it, for the preview.
class RecordedPage : public brennix::gl::PrintPage {
public:
    explicit RecordedPage(PrinterCaps caps) : caps_(caps) {}
    PrinterCaps Caps() const override { return caps_; }
    void StretchImage(const DibImage& image, int x, int y, int w, int h) override {
        // The image is stored by value in Item, so the recording does not depend on the painter's
        // buffers after paint returns.
        items.push_back({image, x, y, w, h});
    }
    struct Item {
        DibImage image;
        int x, y, w, h;
    };
    std::vector<Item> items;

private:
    PrinterCaps caps_;
};

// The sheet of paper in the preview window, scaled to fit.
class PaperWidget : public Fl_Widget {
public:
    PaperWidget(int x, int y, int w, int h, const RecordedPage& page) : Fl_Widget(x, y, w, h), page_(page) {}
    void draw() override {
        fl_rectf(x(), y(), w(), h(), fl_rgb_color(128, 128, 128));
        const PrinterCaps c = page_.Caps();
        // The whole sheet is the printable area plus the unprintable edge on both sides; for
        // PreviewPage that is 1224 by 1584 units.
        const double paperW = c.horzRes + 2.0 * c.physicalOffsetX;
        const double paperH = c.vertRes + 2.0 * c.physicalOffsetY;
        // The scale fits the sheet with 10 pixels left on each side; in the 460 by 578 widget of
        // Preview it is min(440/1224, 558/1584), about 0.352, giving a 431 by 558 sheet.
        const double s = std::min((w() - 20) / paperW, (h() - 20) / paperH);
        const int pw = static_cast<int>(paperW * s), ph = static_cast<int>(paperH * s);
        const int px = x() + (w() - pw) / 2, py = y() + (h() - ph) / 2;
        fl_rectf(px + 3, py + 3, pw, ph, FL_DARK3);
        fl_rectf(px, py, pw, ph, FL_WHITE);
        fl_color(FL_BLACK);
        fl_rect(px, py, pw, ph);
        for (const auto& it : page_.items) {
            // Item positions count from the printable area's corner, so the edge offset is added
            // to place them on the sheet.
            const int ix = px + static_cast<int>((it.x + c.physicalOffsetX) * s);
            const int iy = py + static_cast<int>((it.y + c.physicalOffsetY) * s);
            // At least one pixel, since StretchToRgb would return nothing for a zero size and a
            // small item would vanish.
            const int iw = std::max(1, static_cast<int>(it.w * s));
            const int ih = std::max(1, static_cast<int>(it.h * s));
            const std::vector<unsigned char> rgb = StretchToRgb(it.image, iw, ih);
            if (!rgb.empty()) fl_draw_image(rgb.data(), ix, iy, iw, ih, 3, 0);
        }
    }

private:
    // Preview declares the page before the window, so the page outlives this widget.
    const RecordedPage& page_;
};

}  // namespace

PrinterCaps PrintSupport::PreviewPage() {
    PrinterCaps c;
    c.logPixelsX = c.logPixelsY = kDotsPerInch;
    c.physicalOffsetX = c.physicalOffsetY = kDotsPerInch / 4;
    // With 144 dots per inch the edge is 36 units, the printable width 1224 - 72 = 1152 and the
    // height 1584 - 72 = 1512.
    c.horzRes = static_cast<int>(8.5 * kDotsPerInch) - 2 * c.physicalOffsetX;
    c.vertRes = 11 * kDotsPerInch - 2 * c.physicalOffsetY;
    return c;
}

bool PrintSupport::Print(const std::string& title, const std::function<void(brennix::gl::PrintPage&)>& paint) {
    (void)title;
    Fl_Printer printer;
    // A job that does not start (for example one cancelled in the print dialog) reports false; a
    // page that does not start still ends the job.
    if (printer.start_job(1) != 0) return false;
    if (printer.start_page() != 0) {
        printer.end_job();
        return false;
    }
    // At 144 dots per inch the scale is 0.5, so one layer unit is half a point.
    printer.scale(72.0f / kDotsPerInch);
    int w = 0, h = 0, left = 0, top = 0, right = 0, bottom = 0;
    // Both the printable size and the margins are read after scale(), so FLTK returns them in the
    // same scaled units the page draws in.
    printer.printable_rect(&w, &h);
    printer.margins(&left, &top, &right, &bottom);
    PrinterCaps caps;
    caps.logPixelsX = caps.logPixelsY = kDotsPerInch;
    caps.physicalOffsetX = left;
    caps.physicalOffsetY = top;
    caps.horzRes = w;
    caps.vertRes = h;
    PrinterPage page(caps);
    paint(page);
    printer.end_page();
    printer.end_job();
    return true;
}

bool PrintSupport::Preview(const std::string& title, const std::function<void(brennix::gl::PrintPage&)>& paint) {
    RecordedPage page(PreviewPage());
    paint(page);
    NoCurrentGroup noGroup;
    const int w = 460, h = 620;
    Fl_Double_Window win(w, h);
    // copy_label keeps its own copy, so the temporary string may go at the end of the statement.
    win.copy_label(title.empty() ? "Print Preview" : LabelToUtf8("Print Preview - " + title).c_str());
    bool print = false;
    win.begin();
    // Widgets created between begin() and end() belong to the window and are deleted with it.
    auto* printButton = new Fl_Button(8, 8, 80, 26, "&Print...");
    auto* closeButton = new Fl_Button(96, 8, 80, 26, "&Close");
    new PaperWidget(0, 42, w, h - 42, page);
    win.end();
    printButton->callback(
        [](Fl_Widget* b, void* data) {
            *static_cast<bool*>(data) = true;
            b->window()->hide();
        },
        &print);
    closeButton->callback([](Fl_Widget* b, void*) { b->window()->hide(); });
    win.set_modal();
    win.show();
    while (win.shown()) Fl::wait(0.05);
    // The paint function is called again for the real page, so it must be able to run twice;
    // closing without printing still reports true.
    if (print) return Print(title, paint);
    return true;
}

bool PrintSupport::Setup() {
    // Nothing is chosen or stored here; the message only points the user to the print dialog, and
    // the result is always true.
    backend_.ShowMessageBox({"The printer, the paper and its orientation are chosen in the Print dialog.",
                             "Print Setup", ui::Buttons::Ok, ui::Icon{}});
    return true;
}

}  // namespace brennix::fltk
