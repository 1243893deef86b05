// Draws the four sketches of the foundation template dialog (octagonal and
// circular, normal and large) into PNG files. Run once when the pictures
// change; the results live in resources/images/.
//
//   g++ -std=c++20 -O2 scripts/make_template_sketches.cpp -o /tmp/sketches \
//       $(pkg-config --cflags --libs freetype2 libpng) && /tmp/sketches resources/images
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One byte per channel, in the red, green, blue order that the pixel buffer is kept in and that
// PNG_FORMAT_RGB writes.
struct Rgb {
    unsigned char r, g, b;
};
constexpr Rgb kInk{0, 0, 0}, kOutline{30, 60, 150}, kFill{215, 225, 240}, kDim{180, 0, 0}, kGrey{120, 120, 120};
const double kPi = 4.0 * std::atan(1.0);

// An RGB picture whose drawing calls take coordinates in units of the normal size and multiply
// them by s_ into pixels; every pixel write goes through Blend, which clips to the picture.
class Canvas {
public:
    // The buffer starts all 255, a white background; the font face is shared by every canvas and
    // is not released here.
    Canvas(int w, int h, double scale, FT_Face face) : w_(w), h_(h), s_(scale), face_(face), px_(w * h * 3, 255) {}

    // Works in pixels, not units. The 0.25 slack decides the pen shape: radius 0.5 (width 1 at
    // scale 1) marks only the centre pixel, while radius 1 (width 1 at scale 2) also marks the
    // four side neighbours.
    void Dot(double x, double y, double radius, Rgb c) {
        const int r = static_cast<int>(std::ceil(radius));
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (dx * dx + dy * dy <= radius * radius + 0.25)
                    Put(static_cast<int>(std::lround(x)) + dx, static_cast<int>(std::lround(y)) + dy, c);
    }
    // Coordinates in units of the normal size; the large picture doubles them.
    void Line(double x0, double y0, double x1, double y1, Rgb c, double width = 1.0, bool dashed = false) {
        // Scaled here once, so Dot gets pixel positions and a radius of width * s_ / 2.
        x0 *= s_, y0 *= s_, x1 *= s_, y1 *= s_;
        const double length = std::hypot(x1 - x0, y1 - y0);
        // Two dots per pixel of length keep neighbouring dots at most half a pixel apart; the
        // floor of 1 lets a zero-length line still draw one dot.
        const int steps = std::max(1, static_cast<int>(length * 2));
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            // t * length is the distance along the line in pixels, so dividing by 6 * s_ gives
            // 6-unit dashes and 6-unit gaps at either scale; the pattern restarts with each call,
            // so every polygon edge begins with a dash.
            if (dashed && static_cast<int>(t * length / (6 * s_)) % 2 == 1) continue;
            Dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width * s_ / 2.0, c);
        }
    }
    // Closed: the last point joins the first through the modulo. An empty list draws nothing.
    void Polygon(const std::vector<std::pair<double, double>>& p, Rgb c, double width = 1.0, bool dashed = false) {
        for (std::size_t k = 0; k < p.size(); ++k) {
            const auto& a = p[k];
            const auto& b = p[(k + 1) % p.size()];
            Line(a.first, a.second, b.first, b.second, c, width, dashed);
        }
    }
    // Even-odd fill of a polygon.
    void Fill(const std::vector<std::pair<double, double>>& p, Rgb c) {
        // Scans each pixel row at its centre, converted back to units. The half-open test counts a
        // vertex shared by two edges once and skips horizontal edges, so the division below never
        // divides by zero.
        for (int y = 0; y < h_; ++y) {
            const double yy = (y + 0.5) / s_;
            std::vector<double> xs;
            for (std::size_t k = 0; k < p.size(); ++k) {
                const auto& a = p[k];
                const auto& b = p[(k + 1) % p.size()];
                if ((a.second <= yy) != (b.second <= yy))
                    xs.push_back(a.first + (yy - a.second) / (b.second - a.second) * (b.first - a.first));
            }
            // Sorted crossings pair up as inside spans; spans run from the truncated left end up
            // to, but not including, the truncated right end.
            std::sort(xs.begin(), xs.end());
            for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
                for (int x = static_cast<int>(xs[k] * s_); x < static_cast<int>(xs[k + 1] * s_); ++x) Put(x, y, c);
        }
    }
    // A 96-sided polygon stands in for the circle, so Fill can take the same points.
    void Circle(double cx, double cy, double r, Rgb c, double width = 1.0, bool dashed = false) {
        std::vector<std::pair<double, double>> p;
        for (int k = 0; k < 96; ++k)
            p.emplace_back(cx + r * std::cos(2 * kPi * k / 96), cy + r * std::sin(2 * kPi * k / 96));
        Polygon(p, c, width, dashed);
    }
    // The head is two 7-unit strokes at 0.4 radians to each side of the shaft, drawn back from
    // (x1, y1), so it doubles with the large picture like everything else.
    void Arrow(double x0, double y0, double x1, double y1, Rgb c) {
        Line(x0, y0, x1, y1, c);
        const double a = std::atan2(y1 - y0, x1 - x0);
        for (double side : {-0.4, 0.4}) Line(x1, y1, x1 - 7 * std::cos(a + side), y1 - 7 * std::sin(a + side), c);
    }
    // A dimension: arrows at both ends and the label beside its middle.
    void Dimension(double x0, double y0, double x1, double y1, const std::string& label, double lx, double ly) {
        // Both arrows start at the middle and point outward, so the heads land on the two ends;
        // the label position is given by the caller, not derived.
        const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
        Arrow(mx, my, x0, y0, kDim);
        Arrow(mx, my, x1, y1, kDim);
        Text(lx, ly, label, kDim);
    }
    // (x, y) is the left end of the baseline in units. Each glyph's coverage is used as the blend
    // weight, which smooths its edges; a character that fails to load is skipped without moving
    // the pen.
    void Text(double x, double y, const std::string& text, Rgb c, int size = 13) {
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size * s_));
        int pen = static_cast<int>(x * s_);
        const int base = static_cast<int>(y * s_);
        for (char ch : text) {
            if (FT_Load_Char(face_, static_cast<unsigned char>(ch), FT_LOAD_RENDER)) continue;
            const FT_GlyphSlot g = face_->glyph;
            for (unsigned row = 0; row < g->bitmap.rows; ++row)
                for (unsigned col = 0; col < g->bitmap.width; ++col) {
                    const int a = g->bitmap.buffer[row * g->bitmap.pitch + col];
                    if (a > 0)
                        Blend(pen + g->bitmap_left + static_cast<int>(col),
                              base - g->bitmap_top + static_cast<int>(row), c, a);
                }
            // The advance is in 26.6 fixed point, so shifting by 6 gives whole pixels.
            pen += static_cast<int>(g->advance.x >> 6);
        }
    }
    bool Save(const std::string& path) const {
        png_image png;
        // The simplified libpng API requires a zeroed png_image with only the version and format
        // fields set; a row stride of 0 means rows packed at width * 3 bytes.
        std::memset(&png, 0, sizeof png);
        png.version = PNG_IMAGE_VERSION;
        png.width = static_cast<png_uint_32>(w_);
        png.height = static_cast<png_uint_32>(h_);
        png.format = PNG_FORMAT_RGB;
        return png_image_write_to_file(&png, path.c_str(), 0, px_.data(), 0, nullptr) != 0;
    }

private:
    void Put(int x, int y, Rgb c) { Blend(x, y, c, 255); }
    void Blend(int x, int y, Rgb c, int a) {
        // Writes outside the picture are dropped, so shapes may run past the edges.
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        unsigned char* p = &px_[(static_cast<std::size_t>(y) * w_ + x) * 3];
        // Linear mix with weight a / 255: coverage 128 of black over white gives 255 * 127 / 255 =
        // 127.
        p[0] = static_cast<unsigned char>((p[0] * (255 - a) + c.r * a) / 255);
        p[1] = static_cast<unsigned char>((p[1] * (255 - a) + c.g * a) / 255);
        p[2] = static_cast<unsigned char>((p[2] * (255 - a) + c.b * a) / 255);
    }
    int w_, h_;
    double s_;
    FT_Face face_;
    std::vector<unsigned char> px_;
};

// The section through the foundation (right part of both sketches): outer
// edge D1, a slope of D2 up to the pedestal, the pedestal D3, and the loads.
void DrawSection(Canvas& c) {
    // Screen y grows downward, so base 200 is the bottom and pedestal 92 the top: D1 spans 28
    // units, D2 spans 52 and D3 spans 28, symmetric about x = 342.
    const double base = 200, edge = 172, top = 120, pedestal = 92;
    const std::vector<std::pair<double, double>> outline = {{262, base},     {262, edge}, {322, top},  {322, pedestal},
                                                            {362, pedestal}, {362, top},  {422, edge}, {422, base}};
    // Filled before the outline so the outline stays on top.
    c.Fill(outline, kFill);
    c.Polygon(outline, kOutline, 1.5);
    c.Text(300, 228, "Section", kInk, 13);
    c.Dimension(250, base, 250, edge, "D1", 228, 191);
    c.Dimension(250, edge, 250, top, "D2", 228, 150);
    c.Dimension(305, top, 305, pedestal, "D3", 283, 111);
    c.Line(250, top, 322, top, kGrey, 1.0, true);
    // The load arrow stops 2 units above the pedestal so its head does not merge with the outline.
    c.Arrow(342, 50, 342, pedestal - 2, kDim);
    c.Text(347, 62, "P", kDim);
    c.Arrow(318, 84, 352, 84, kDim);
    c.Text(300, 80, "V", kDim);
    c.Line(372, 60, 380, 70, kDim);
    c.Arrow(380, 70, 376, 82, kDim);
    c.Text(384, 64, "M", kDim);
}

void DrawOctagon(Canvas& c) {
    // Drawn for the default plan L1 21, L2 17, D 14 at k units per metre: l is half of L1, h is l
    // plus L2 (the outer edge), m is half of D, and t, 19 m, lies halfway between l and h.
    const double cx = 120, cy = 122, k = 3.4;  // 1 m = k units
    const double l = 10.5 * k, h = (10.5 + 17) * k, t = (21 + 17) / 2.0 * k, m = 7 * k;
    // An octagon whose straight sides sit at plus and minus a, cut at the corners by slants
    // running from a to l; the outer ring is 2 * 93.5 = 187 units across, inside the 252-unit
    // height.
    auto ring = [&](double a) {
        return std::vector<std::pair<double, double>>{{cx - a, cy - l}, {cx - l, cy - a}, {cx + l, cy - a},
                                                      {cx + a, cy - l}, {cx + a, cy + l}, {cx + l, cy + a},
                                                      {cx - l, cy + a}, {cx - a, cy + l}};
    };
    c.Fill(ring(h), kFill);
    c.Polygon(ring(h), kOutline, 1.5);
    c.Polygon(ring(t), kGrey, 1.0, true);
    c.Polygon({{cx - l, cy - l}, {cx + l, cy - l}, {cx + l, cy + l}, {cx - l, cy + l}}, kOutline, 1.0);
    c.Circle(cx, cy, m, kOutline, 1.5);
    c.Dimension(cx - l, cy - h - 6, cx + l, cy - h - 6, "L1", cx - 8, cy - h - 9);
    c.Dimension(cx + l + 4, cy - l, cx + h, cy - l, "L2", cx + l + 18, cy - l - 5);
    c.Dimension(cx - m, cy, cx + m, cy, "D", cx - 4, cy - 5);
    // Angles are measured with y downward, so pi / 6 points down and to the right.
    c.Arrow(cx, cy, cx + 0.9 * l * std::cos(kPi / 6), cy + 0.9 * l * std::sin(kPi / 6), kInk);
    c.Text(cx + 12, cy + 30, "Angle", kInk, 11);
    c.Text(cx - 14, 244, "Plan", kInk, 13);
}

void DrawCircular(Canvas& c) {
    // The default plan R1 3.5, R2 5, R3 14; R3 becomes 103.6 units, so the disc spans y 16.4 to
    // 223.6.
    const double cx = 120, cy = 120, k = 7.4;  // 1 m = k units
    const double r1 = 3.5 * k, r2 = 5 * k, r3 = 14 * k;
    std::vector<std::pair<double, double>> disc;
    for (int i = 0; i < 96; ++i)
        disc.emplace_back(cx + r3 * std::cos(2 * kPi * i / 96), cy + r3 * std::sin(2 * kPi * i / 96));
    c.Fill(disc, kFill);
    c.Circle(cx, cy, r3, kOutline, 1.5);
    c.Circle(cx, cy, r2, kOutline, 1.5);
    c.Circle(cx, cy, r1, kGrey, 1.0, true);
    // With y downward, -pi / 2 points straight up.
    c.Arrow(cx, cy, cx + r1 * std::cos(-kPi / 2), cy + r1 * std::sin(-kPi / 2), kDim);
    c.Text(cx + 3, cy - r1 / 2, "R1", kDim);
    c.Arrow(cx, cy, cx + r2 * std::cos(kPi * 0.8), cy + r2 * std::sin(kPi * 0.8), kDim);
    c.Text(cx + r2 * std::cos(kPi * 0.8) - 22, cy + r2 * std::sin(kPi * 0.8) + 8, "R2", kDim);
    c.Arrow(cx, cy, cx + r3 * std::cos(-kPi / 6), cy + r3 * std::sin(-kPi / 6), kDim);
    c.Text(cx + 40, cy - 34, "R3", kDim);
    c.Arrow(cx, cy, cx + 0.8 * r3 * std::cos(kPi / 6), cy + 0.8 * r3 * std::sin(kPi / 6), kInk);
    c.Text(cx + 30, cy + 46, "Angle", kInk, 11);
    c.Text(cx - 14, 244, "Plan", kInk, 13);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    FT_Library ft;
    FT_Face face;
    // The font path is fixed; without it nothing is drawn and the exit code is 1.
    if (FT_Init_FreeType(&ft) ||
        FT_New_Face(ft, "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 0, &face)) {
        std::fprintf(stderr, "no font\n");
        return 1;
    }
    for (int large = 0; large < 2; ++large)
        for (int kind = 1; kind <= 2; ++kind) {
            // All four pictures share one layout of 432 x 252 units; the large one doubles every
            // size through the canvas scale.
            const double scale = large ? 2.0 : 1.0;
            Canvas c(static_cast<int>(432 * scale), static_cast<int>(252 * scale), scale, face);
            if (kind == 1)
                DrawOctagon(c);
            else
                DrawCircular(c);
            // The section is drawn after the plan, in the right part of the picture (x 262 to
            // 422), on both kinds of sketch.
            DrawSection(c);
            const std::string name =
                std::string(kind == 1 ? "TemplateOctagon" : "TemplateCircular") + (large ? "Large" : "") + ".png";
            // A failed write stops at once, so pictures after it in the loop are not written.
            if (!c.Save(folder + "/" + name)) return 1;
        }
    return 0;
}
