// Seeded campaign of multi-region inputs in both modes: seams with and
// without lines along them, closed and open slits, beams of both kinds on
// seams and outer sides, and slabs that touch or stand a joint apart, at
// scales from 0.01 to 1000. Every accepted mesh is judged against its input
// by the independent check (area, free sides, lines, hanging nodes); a
// refusal must say why. CI runs a small sample; the environment variables
// BRENNIX_REGION_CAMPAIGN (count) and BRENNIX_REGION_CAMPAIGN_SEED (first
// seed) run a full campaign.
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "MeshTestSupport.h"

using namespace meshtest;

namespace {

using Side = std::array<int, 4>;  // from point, to point, divisions, code
using Beam = std::array<int, 4>;  // from point, to point, divisions, kind

struct Input {
    std::string layout;
    std::vector<std::pair<double, double>> points;
    std::vector<std::vector<Side>> regions;
    std::vector<Beam> beams;
};

class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    int count(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    double real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
    bool chance(double p) { return real(0.0, 1.0) < p; }

    // Two rectangles side by side sharing x = w (points 2 and 3), the seam
    // coded `code` and divided `left` and `right` on its faces.
    Input seam(double w, double h, int across, int up, int left, int right, int code) {
        Input in;
        in.points = {{0, 0}, {w, 0}, {w, h}, {0, h}, {2 * w, 0}, {2 * w, h}};
        in.regions = {{{1, 2, across, -2}, {2, 3, left, code}, {3, 4, across, -2}, {4, 1, up, -2}},
                      {{2, 5, across + 1, -2}, {5, 6, up, -2}, {6, 3, across + 1, -2}, {3, 2, right, code}}};
        return in;
    }

    Input next() {
        const double w = real(1.0, 10.0), h = real(1.0, 10.0);
        const int across = count(3, 9), up = count(3, 9);
        switch (count(0, 5)) {
            case 0: {  // a seam, its faces sometimes divided differently
                const int n = count(3, 10);
                Input in = seam(w, h, across, up, n, chance(0.8) ? n : n + count(-2, 2), 2);
                in.layout = "seam";
                return in;
            }
            case 1: {  // a kind 2 line along a declared seam, coarser or as fine
                const int n = 2 * count(2, 6);
                Input in = seam(w, h, across, up, n, n, 2);
                const int line = chance(0.5) ? n : (chance(0.5) ? n / 2 : count(1, n + 2));
                in.beams = {{2, 3, line, 2}};
                in.layout = "kind 2 on seam";
                return in;
            }
            case 2: {  // a kind 1 beam on a -6 seam or along an outer side
                const int n = 2 * count(2, 5);
                Input in = seam(w, h, across, up, n, n, chance(0.5) ? -6 : 2);
                if (in.regions[0][1][3] == -6) {
                    in.beams = {{2, 3, chance(0.7) ? n : n / 2, 1}};
                    in.layout = "beam on seam";
                } else {
                    in.beams = {{1, 2, chance(0.7) ? across : count(1, across + 1), 1}};
                    in.layout = "beam on outer side";
                }
                return in;
            }
            case 3: {  // a closed or open slit from the left side into a square
                const double mouth = h * std::pow(10.0, real(-3.0, -1.5));
                const double tipX = real(0.3, 0.7) * w, y = real(0.35, 0.65) * h;
                Input in;
                in.points = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, y + mouth}, {tipX, y}, {0, y - mouth}};
                const bool closed = chance(0.5);
                const int face = count(3, 9);
                const int other = chance(0.75) ? face : face + count(-2, 2);
                in.regions = {{{1, 2, across, -2},
                               {2, 3, up, -2},
                               {3, 4, across, -2},
                               {4, 5, count(2, 5), -2},
                               {5, 6, face, closed ? -8 : -6},
                               {6, 7, closed ? other : face, closed ? -9 : -7},
                               {7, 1, count(2, 5), -2}}};
                in.layout = closed ? "closed slit" : "open slit";
                return in;
            }
            case 4: {  // two slabs a joint apart, or touching level with matching nodes
                const bool touching = chance(0.2);
                const double gap = touching ? 0.0 : w * std::pow(10.0, real(-5.0, -2.0));
                const double lift = touching || chance(0.5) ? 0.0 : real(-0.5, 0.5) * h;
                const int side = count(3, 9);
                Input in;
                in.points = {{0, 0},
                             {w, 0},
                             {w, h},
                             {0, h},
                             {w + gap, lift},
                             {2 * w + gap, lift},
                             {2 * w + gap, h + lift},
                             {w + gap, h + lift}};
                in.regions = {{{1, 2, across, -2}, {2, 3, side, -2}, {3, 4, across, -2}, {4, 1, up, -2}},
                              {{5, 6, across, -2}, {6, 7, up, -2}, {7, 8, across, -2}, {8, 5, side, -2}}};
                in.layout = touching ? "touching slabs" : "slabs a joint apart";
                return in;
            }
            default: {  // a 2 x 2 grid of rectangles with declared seams
                Input in;
                in.points = {{0, 0},     {w, 0},     {2 * w, 0}, {0, h},        {w, h},
                             {2 * w, h}, {0, 2 * h}, {w, 2 * h}, {2 * w, 2 * h}};
                const int a = count(3, 8), b = count(3, 8), c = count(3, 8), d = count(3, 8);
                in.regions = {{{1, 2, a, -2}, {2, 5, c, 2}, {5, 4, a, 2}, {4, 1, c, -2}},
                              {{2, 3, b, -2}, {3, 6, c, -2}, {6, 5, b, 2}, {5, 2, c, 2}},
                              {{4, 5, a, 2}, {5, 8, d, 2}, {8, 7, a, -2}, {7, 4, d, -2}},
                              {{5, 6, b, 2}, {6, 9, d, -2}, {9, 8, b, -2}, {8, 5, d, 2}}};
                if (chance(0.5)) in.beams = {{2, 5, c, chance(0.5) ? 1 : 2}};
                in.layout = "grid";
                return in;
            }
        }
    }

    // Scaled and shifted; in quadrilateral mode each region's total made
    // even with one segment more on an outer side.
    GeometrySpec place(Input& in, bool quadrilateral) {
        const double scale = std::pow(10.0, real(-2.0, 3.0));
        const double dx = real(-100.0, 100.0) * scale, dy = real(-100.0, 100.0) * scale;
        for (auto& [x, y] : in.points) {
            x = x * scale + dx;
            y = y * scale + dy;
        }
        if (quadrilateral)
            for (auto& region : in.regions) {
                int total = 0;
                for (const Side& s : region) total += s[2];
                if (total % 2 == 0) continue;
                for (Side& s : region)
                    if (s[3] == -2 && !onBeam(in, s)) {
                        ++s[2];
                        break;
                    }
            }
        GeometrySpec g = freeRegions(in.points, in.regions, in.beams, quadrilateral);
        g.outputFormat = 0;
        return g;
    }

private:
    static bool onBeam(const Input& in, const Side& s) {
        for (const Beam& b : in.beams)
            if ((b[0] == s[0] && b[1] == s[1]) || (b[0] == s[1] && b[1] == s[0])) return true;
        return false;
    }
    std::mt19937 random_;
};

// The first error line of a log, its numbers replaced by '#', so that
// refusals of one kind count together.
std::string refusalKind(const std::string& log) {
    const std::size_t at = log.find("Error: ");
    if (at == std::string::npos) return "(no error line)";
    std::string kind;
    for (std::size_t k = at; k < log.size() && log[k] != '\n'; ++k) {
        const char c = log[k];
        const bool digit = (c >= '0' && c <= '9') || ((c == '.' || c == '-') && !kind.empty() && kind.back() == '#');
        if (!digit)
            kind.push_back(c);
        else if (kind.empty() || kind.back() != '#')
            kind.push_back('#');
    }
    return kind.substr(0, 150);
}

int environmentNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

}  // namespace

TEST(RegionCampaign, EveryAcceptedMeshIsWholeAgainstItsInput) {
    const int runs = environmentNumber("BRENNIX_REGION_CAMPAIGN", 24);
    const int firstSeed = environmentNumber("BRENNIX_REGION_CAMPAIGN_SEED", 720000);
    std::map<std::string, std::array<int, 3>> tally;  // accepted whole, accepted broken, refused
    std::map<std::string, int> refusals;
    ScratchDir dir("campaign");
    for (int run = 0; run < runs; ++run) {
        const int seed = firstSeed + run;
        Generator generator(static_cast<unsigned>(seed));
        const bool quadrilateral = generator.chance(0.5);
        Input input = generator.next();
        const GeometrySpec g = generator.place(input, quadrilateral);
        const std::string key = input.layout + (quadrilateral ? ", quadrilaterals" : ", triangles");
        std::error_code ignored;
        fs::remove(dir.path() / "temp.fem", ignored);
        const int result = runOn(dir.path(), geometryText(g));
        if (result != 0) {
            ++tally[key][2];
            const std::string log = readFile(dir.path() / "temp.msh");
            EXPECT_NE(log.find("Error: "), std::string::npos) << "seed " << seed;
            ++refusals[input.layout + ": " + refusalKind(log)];
            continue;
        }
        const std::vector<std::string> problems = inputCheckProblems(g, readFemBinary(dir.path() / "temp.fem"));
        ++tally[key][problems.empty() ? 0 : 1];
        EXPECT_EQ(problems, std::vector<std::string>{}) << "seed " << seed << ", " << key;
    }
    int whole = 0, broken = 0, refused = 0;
    for (const auto& [key, counts] : tally) {
        std::printf("%-36s %5d whole %3d broken %5d refused\n", key.c_str(), counts[0], counts[1], counts[2]);
        whole += counts[0];
        broken += counts[1];
        refused += counts[2];
    }
    for (const auto& [kind, count] : refusals) std::printf("%5d refused, %s\n", count, kind.c_str());
    std::printf("%d inputs from seed %d: %d whole, %d broken, %d refused\n", runs, firstSeed, whole, broken, refused);
}
