// Whole analyses of square mats of 8-node elements on Winkler springs under a
// uniform load, about 1,000, 4,000 and 15,000 nodes (and 100,000 with
// --large).  Each mat is written as a numeric input with its "torve.dat" in a
// temporary folder and analysed, each in a process of its own so that its
// peak resident size is its own: first by ITORVE(2) of Parvane_DLL.so, loaded
// from the folder of this program (the wall time), then once more through the
// statically linked solver (the figures of the frontal elimination).
//
// Beside the mats, once each through the linked solver:
// - the octagonal foundation (L1 21 m, L2 17 m, D 14 m) meshed by the mesh
//   generator with free regions, 4-node elements numbered as the generator
//   numbers them, on Winkler springs, at element sizes 0.5 m (about 10,000
//   nodes) and 0.29 m (about 30,000 nodes);
// - beside each octagon a structured square mat of 4-node elements of the
//   same element size and about the same number of nodes, numbered row by
//   row (103 x 103 and 178 x 178 nodes), under the same springs and load;
// - the 15,000-node mat on Winkler springs, on Mindlin soil and on Vlasov
//   soil (the Winkler and Mindlin mats follow --mindlin-size);
// - the 0.5 m octagon under a load whose resultant lies 0.6 of the way to
//   its edge (--only lifting), on Winkler springs and on Mindlin soil, where
//   part of the slab lifts off;
// - the octagonal foundation template as the program makes it (8-node
//   elements of 1 m, 7,423 nodes) under its vertical load and the moment
//   5040 (--only template), on its own springs and on Mindlin soil.
// Per case: nodes, front, iterations, wall time, the seconds of the
// eliminations (and of the solutions refined through stored equations
// instead), the operations of one factorization (a figure that does not
// depend on the load of the machine), the seconds of the soil updates, peak
// resident size.
//
// - on request (--only spill, or --large), the mats of 115 and 152 divisions
//   (about 40,000 and 70,000 nodes) on Winkler springs and on Mindlin soil
//   side by side: the one factor of a Winkler run goes to the scratch unit
//   as it is made; the half-space's equations of the larger one no longer
//   fit the memory budget of the frontal solution and go partly there.
//
//   bench_analysis [--large] [--only mats|octagon|lifting|template|winkler|mindlin|vlasov|spill] [--threads N]
//                  [--mindlin-size n] [element divisions ...]   (default 18 36 70; --large adds 182)
//   bench_analysis --write n FILE.sin   (writes the Winkler mat of n divisions of the first table and ends:
//                                        an input for itorve-run; 115 gives 40,136 nodes, 182 100,101)
// --threads sets the threads of the Mindlin settlement sum (default: every
// core); --mindlin-size the divisions of the Mindlin mat (default 70; 115
// gives about 40,000 nodes).
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <cblas.h>

#include "Tessaro_DLL/model/RunDriver.h"
#include "meshtools/MesherBinding.h"
#include "meshtools/TemplateGeometry.h"
#include "meshtools/TemplateMeshing.h"
#include "model/ModelData.h"
#include "solver/api/parvane.h"
#include "solver/run/driver.h"
#include "solver/frontal/frontal.h"
#include "solver/soils/half_space.h"
#include "solver/run/state.h"

namespace fs = std::filesystem;

namespace {

// Numeric input of an n x n mat of side a, thickness t, load q, springs k.
// With a soil kind (1 Mindlin, 2 Vlasov) and its values the springs hold the
// in-plane freedoms only and the soil carries the slab; the iteration gets
// up to 50 passes to a tolerance of 1e-2.
std::string mat_input(int n, double a, double t, double q, double k, int isoil = 0, const char* soil = "") {
    const int cols = 2 * n + 1;
    const double h = a / (2 * n);
    std::vector<int> id(static_cast<size_t>(cols) * cols, 0);
    std::string nodes, elements;
    int count = 0;
    char line[256];
    for (int r = 0; r < cols; ++r)
        for (int c = 0; c < cols; ++c) {
            if (r % 2 == 1 && c % 2 == 1) continue;
            id[static_cast<size_t>(r) * cols + c] = ++count;
            std::snprintf(line, sizeof line, "  %d  %d  0 %.10g  %.10g\n", count, count, c * h, -r * h);
            nodes += line;
        }
    int ne = 0;
    for (int er = 0; er < n; ++er)
        for (int ec = 0; ec < n; ++ec) {
            auto at = [&](int dc, int dr) { return id[static_cast<size_t>(2 * er + dr) * cols + 2 * ec + dc]; };
            ++ne;
            std::snprintf(line, sizeof line, "  %d  %d  1  %d  %d  %d  %d  %d  %d  %d  %d\n", ne, ne, at(0, 0),
                          at(2, 0), at(2, 2), at(0, 2), at(1, 0), at(2, 1), at(1, 2), at(0, 1));
            elements += line;
        }
    std::string s = "bench mat\n" + std::to_string(isoil) + "\n";
    if (isoil != 0) s += std::string(soil) + "\n";
    std::snprintf(line, sizeof line, "%d  %d  1  8  2  2  0  0  0  %d  %d  0  0  0  0  0  0  0  \n", count, ne, ne, ne);
    s += line;
    s += isoil == 0 ? "0  0  0\n1  0  1  0.1  10  1e-06  \n" : "0  0  0\n1  0  1  0.1  50  1e-02  \n";
    s += elements + nodes;
    std::snprintf(line, sizeof line, " 1\t1  30000000  0.2  %.10g\n", t);
    s += line;
    for (int e = 1; e <= ne; ++e) {
        std::snprintf(line, sizeof line, "  %d    %.10g  0  0  0  0  0\n", e, q);
        s += line;
    }
    for (int e = 1; e <= ne; ++e) {
        std::snprintf(line, sizeof line, "  %d    %.10g  %.10g  %.10g  0  0  0\n", e, isoil == 0 ? k : 0.0, k, k);
        s += line;
    }
    s += "0 1\t5\n\n";
    return s;
}

// The Winkler mat of n divisions of the first table (side 20 m, 0.8 m thick,
// 50 kN/m2 on springs of 20,000 kN/m3).
std::string winkler_mat_input(int n) { return mat_input(n, 20.0, 0.8, 50.0, 20000.0); }

struct Folder {
    fs::path dir;
    explicit Folder(int n) : Folder(std::to_string(n)) {}
    explicit Folder(const std::string& name) {
        dir = fs::temp_directory_path() / ("bench_analysis_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream t(dir / "torve.dat");
        for (const char* ext : {".slb", ".sin", ".sou", ".sds", ".sms", ".cut"})
            t << (dir / "mat").string() << ext << "\n";
    }
    ~Folder() { fs::remove_all(dir); }
};

int front_width(const std::string& listing) {
    const std::string key = "maximum frontwidth encountered =";
    const size_t at = listing.find(key);
    return at == std::string::npos ? -1 : std::atoi(listing.c_str() + at + key.size());
}

long peak_rss_mb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss / 1024;
}

// This core's rate of the rank-k update the elimination does most: DSYRK of
// k rows over n columns into the upper triangle of an n x n block at leading
// dimension ld (best of repeated calls over half a second), in GFLOP/s.
double dsyrk_rate(int n, int k, int ld) {
    std::vector<double> a(static_cast<size_t>(n) * k, 1e-3), c(static_cast<size_t>(ld) * n, 1.0);
    for (size_t i = 0; i < a.size(); ++i) a[i] = 1e-3 * static_cast<double>(i % 97);
    double best = 1e30, spent = 0;
    while (spent < 0.5) {
        const auto t0 = std::chrono::steady_clock::now();
        cblas_dsyrk(CblasColMajor, CblasUpper, CblasNoTrans, n, k, -1.0, a.data(), n, 1.0, c.data(), ld);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, s);
        spent += s;
    }
    return static_cast<double>(k) * n * (n + 1) * 1e-9 / best;
}

// One size, in the calling (child) process: prints its line.
int run_size(int n, parvane::AnalysisEntry itorve) {
    Folder f(n);
    const std::string text = winkler_mat_input(n);
    std::ofstream(f.dir / "mat.sin") << text;
    const int npoin = (2 * n + 1) * (2 * n + 1) - n * n;

    const fs::path home = fs::current_path();
    fs::current_path(f.dir);
    const auto t0 = std::chrono::steady_clock::now();
    const int status = itorve(parvane::kModeAnalysis);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::ifstream in(f.dir / "mat.sou");
    const std::string listing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const long rss_library = peak_rss_mb();

    // Same analysis through the linked solver, for the elimination figures.
    auto st = std::make_unique<parvane::RunState>();
    int st_status = 0;
    parvane::run_analysis(*st, st_status);
    const parvane::FrontalStats fs_ = st->frontal.factorization_stats();
    st.reset();
    fs::current_path(home);

    std::printf("%8d %10d %8d %10.3f %10.3f %10.2f %10ld %8s %7d\n", npoin, 6 * npoin, front_width(listing), seconds,
                fs_.elimination_seconds,
                fs_.elimination_seconds > 0 ? fs_.elimination_flops * 1e-9 / fs_.elimination_seconds : 0.0, rss_library,
                fs_.spilled_bytes > 0 ? "yes" : "no", status);
    // The front's bending freedoms are half its slots, eliminated 48 at a time.
    const int front = front_width(listing);
    if (front > 1 && fs_.elimination_seconds > 0) {
        const double rate = dsyrk_rate(front / 2, 48, front + 48);
        std::printf("%8s one-core DSYRK (n %d, k 48): %.2f GFLOP/s; the elimination runs at %.0f %% of it\n", "",
                    front / 2, rate, 100.0 * fs_.elimination_flops * 1e-9 / fs_.elimination_seconds / rate);
    }
    std::fflush(stdout);
    return status == 0 && st_status == 0 ? 0 : 1;
}

// Numeric input of a 4-node mesh in the y-z plane (nodes y, z; elements by
// their nodes from 1) on Winkler springs k under the load q, thickness t.
// With `lifting` the load grows across the slab in y, from upwards at its
// low side to 3.4 q at its high side (the resultant 0.6 of the reach from
// the centre, the moment of a wind turbine's foundation), and with Mindlin
// soil (isoil 1, its values in `soil`) the springs hold the in-plane
// freedoms only, as in mat_input.
std::string mesh_input(const std::vector<std::array<double, 2>>& nodes, const std::vector<std::array<int, 4>>& elements,
                       double t, double q, double k, bool lifting = false, int isoil = 0, const char* soil = "") {
    const int np = static_cast<int>(nodes.size()), ne = static_cast<int>(elements.size());
    std::vector<double> loads(static_cast<size_t>(ne), q);
    if (lifting) {
        double cy = 0, cz = 0, reach = 0;
        for (const auto& p : nodes) cy += p[0] / np, cz += p[1] / np;
        for (const auto& p : nodes) reach = std::max(reach, std::hypot(p[0] - cy, p[1] - cz));
        for (int e = 0; e < ne; ++e) {
            double y = 0;
            for (int c : elements[static_cast<size_t>(e)]) y += 0.25 * nodes[static_cast<size_t>(c - 1)][0];
            loads[static_cast<size_t>(e)] = q * (1.0 + 2.4 * (y - cy) / reach);
        }
    }
    std::ostringstream o;
    o.precision(12);
    o << "bench free mesh\n" << isoil << "\n";
    if (isoil != 0) o << soil << "\n";
    o << np << "  " << ne << "  1  4  2  2  0  0  0  " << ne << "  " << ne << "  0  0  0  0  0  0  0  \n"
      << (isoil == 0 ? "0  0  0\n1  0  1  0.1  10  1e-06  \n" : "0  0  0\n1  0  1  0.1  50  1e-02  \n");
    for (int e = 0; e < ne; ++e) {
        const auto& c = elements[static_cast<size_t>(e)];
        o << "  " << e + 1 << "  " << e + 1 << "  1  " << c[0] << "  " << c[1] << "  " << c[2] << "  " << c[3] << "\n";
    }
    for (int p = 0; p < np; ++p)
        o << "  " << p + 1 << "  " << p + 1 << "  0 " << nodes[static_cast<size_t>(p)][0] << "  "
          << nodes[static_cast<size_t>(p)][1] << "\n";
    o << " 1\t1  30000000  0.2  " << t << "\n";
    for (int e = 1; e <= ne; ++e) o << "  " << e << "    " << loads[static_cast<size_t>(e - 1)] << "  0  0  0  0  0\n";
    for (int e = 1; e <= ne; ++e)
        o << "  " << e << "    " << (isoil == 0 ? k : 0.0) << "  " << k << "  " << k << "  0  0  0\n";
    o << "0 1\t5\n\n";
    return o.str();
}

// The octagonal foundation (L1 21 m, L2 17 m, D 14 m) as the program makes
// it: the template's geometry meshed by the mesh generator at element size
// `size` with 4-node elements and imported with the template's sets
// (elements in the generator's order); its nodes and elements are written
// as the numeric input `sin` on Winkler springs under a uniform load.
// False when a stage fails.
bool octagon_input(double size, const fs::path& dir, const fs::path& sin, bool lifting = false, int isoil = 0) {
    ModelData model;
    model.SetTemplateParameters({.kind = TemplateKind::Octagon,
                                 .elementOption = TemplateElement::Linear4,
                                 .integrationRule = 2,
                                 .planDims = {21.0, 17.0, 14.0},
                                 .sectionDims = {2.5, 2.0, 1.5},
                                 .loads = {10000.0, 500.0, 20000.0},
                                 .elementSize = size});
    TemplateLists lists;
    const fs::path geometry = dir / "temp.i";
    if (WriteOctagonTemplate(model, geometry.string(), lists) != TemplateWrite::Written) return false;
    if (tessaro::runTessaro(geometry.string()) != 0) return false;
    if (model.ImportMeshFile((dir / "temp.fem").string(), MeshFileFormat::Binary, lists.regionNames, lists.regionIds,
                             lists.setNames, lists.setRegions, lists.setHeights))
        return false;
    const fs::path program = dir / "program.sin";
    if (model.PrepareSolverInput() || model.WriteSolverInput(program.string())) return false;
    // The program's input: title, soil kind, counts, two control lines, then
    // the elements and the nodes, both by position.
    std::ifstream in(program);
    std::string line;
    std::getline(in, line);
    int program_soil = 0;
    in >> program_soil;
    std::getline(in, line);
    if (program_soil != 0) std::getline(in, line);
    int np = 0, ne = 0, nmats = 0, nnode = 0;
    in >> np >> ne >> nmats >> nnode;
    std::getline(in, line);
    std::getline(in, line);
    std::getline(in, line);
    if (nnode != 4 || np <= 0 || ne <= 0) return false;
    std::vector<std::array<int, 4>> elements(static_cast<size_t>(ne));
    for (auto& e : elements) {
        int number = 0, id = 0, material = 0;
        in >> number >> id >> material >> e[0] >> e[1] >> e[2] >> e[3];
    }
    std::vector<std::array<double, 2>> nodes(static_cast<size_t>(np));
    for (auto& p : nodes) {
        int number = 0, id = 0;
        double x = 0;
        in >> number >> id >> x >> p[0] >> p[1];
    }
    if (!in) return false;
    std::ofstream(sin) << mesh_input(nodes, elements, 1.5, 50.0, 20000.0, lifting, isoil, "50000  0.3  20000");
    return true;
}

// The numeric input `sin` of a mesh on the half-space soil turned into the
// same mesh on Winkler springs: soil kind 0, and on every element springs of
// the modulus the half-space run starts from (its initial stiffness spread
// over the slab's area), on the deflection and the in-plane freedoms.
bool on_springs(const fs::path& sin) {
    std::vector<std::string> lines;
    {
        std::ifstream in(sin);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    if (lines.size() < 6 || std::atoi(lines[1].c_str()) != 1) return false;
    double k0 = 0;
    std::istringstream(lines[2]) >> k0 >> k0 >> k0;
    std::istringstream head(lines[3]);
    std::vector<int> counts;
    for (int c = 0; head >> c;) counts.push_back(c);
    if (counts.size() < 11 || counts[3] < 4) return false;
    const int np = counts[0], ne = counts[1], nmats = counts[2], nnode = counts[3];
    const std::size_t elements = 6, nodes = elements + ne;
    if (lines.size() < nodes + np) return false;
    std::vector<std::array<double, 2>> xy(static_cast<size_t>(np));
    for (int p = 0; p < np; ++p) {
        std::istringstream l(lines[nodes + p]);
        double number = 0, id = 0, x = 0;
        l >> number >> id >> x >> xy[static_cast<size_t>(p)][0] >> xy[static_cast<size_t>(p)][1];
    }
    double area = 0;
    for (int e = 0; e < ne; ++e) {
        std::istringstream l(lines[elements + e]);
        int number = 0, id = 0, material = 0, c[4] = {};
        l >> number >> id >> material >> c[0] >> c[1] >> c[2] >> c[3];
        for (int a = 0; a < 4; ++a) {
            const auto& p = xy[static_cast<size_t>(c[a] - 1)];
            const auto& q = xy[static_cast<size_t>(c[(a + 1) % 4] - 1)];
            area += 0.5 * (p[0] * q[1] - q[0] * p[1]);
        }
    }
    const double k = k0 * np / std::fabs(area);
    // Springs follow the elements, nodes, restraints, materials, nodal
    // loads and springs, and distributed loads.
    const std::size_t at = nodes + np + counts[6] + nmats + counts[7] + counts[8] + counts[9];
    if (counts[10] != 0 || nnode < 4 || at > lines.size()) return false;
    std::vector<std::string> springs;
    for (int e = 1; e <= ne; ++e) {
        std::ostringstream l;
        l.precision(12);
        l << "  " << e << "    " << k << "  " << k << "  " << k << "  0  0  0";
        springs.push_back(l.str());
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), springs.begin(), springs.end());
    counts[10] = ne;
    std::ostringstream c;
    for (int v : counts) c << v << "  ";
    lines[3] = c.str();
    lines[1] = "0";
    lines.erase(lines.begin() + 2);
    std::ofstream out(sin);
    for (const std::string& line : lines) out << line << "\n";
    return static_cast<bool>(out);
}

// The program's octagonal foundation template as a user makes it (L1 21 m,
// L2 17 m, D 14 m, element size 1 m, 8-node elements, depths 1.5, 5.0
// and 3.5 m, vertical load 600 and the moment 5040 on the pedestal ring):
// meshed and imported as the template's meshing does it (with its iteration
// limit), on the half-space soil 150 / 0.3 with initial stiffness 200
// (isoil 1) or on Winkler springs of the same start (isoil 0, on_springs),
// written as the numeric input `sin`.
// False when a stage fails.
bool template_input(const fs::path& sin, int isoil) {
    ModelData model;
    model.SetTemplateParameters({.kind = TemplateKind::Octagon,
                                 .elementOption = TemplateElement::Quad8,
                                 .integrationRule = 1,
                                 .planDims = {21.0, 17.0, 14.0},
                                 .sectionDims = {1.5, 5.0, 3.5},
                                 .loads = {600.0, 0.0, 5040.0},
                                 .elementSize = 1.0});
    const TemplateMesher mesher = [](const ModelData& m, const std::string& geometry, TemplateLists& lists) {
        const bool made =
            WriteOctagonTemplate(m, geometry, lists) == TemplateWrite::Written && tessaro::runTessaro(geometry) == 0;
        return made ? Failure() : Failure::Because("no mesh");
    };
    // The meshing's message goes to the error stream.
    if (const Failure failed = MeshAndImportTemplate(model, mesher)) {
        if (!failed.Why().empty()) std::fprintf(stderr, "%s\n", failed.Why().c_str());
        return false;
    }
    model.SetSoilModel(SoilKind::Mindlin);
    model.SetSoilValue(0, 150.0);
    model.SetSoilValue(2, 0.3);
    model.SetSoilValue(3, 200.0);
    if (model.PrepareSolverInput() || model.WriteSolverInput(sin.string())) return false;
    return isoil == 1 || on_springs(sin);
}

// A square mat of divs x divs 4-node elements of side `size`, numbered row by
// row, as numeric input on the octagon's springs and load.
std::string square_input(int divs, double size) {
    std::vector<std::array<double, 2>> nodes;
    std::vector<std::array<int, 4>> elements;
    for (int r = 0; r <= divs; ++r)
        for (int c = 0; c <= divs; ++c) nodes.push_back({c * size, -r * size});
    for (int r = 0; r < divs; ++r)
        for (int c = 0; c < divs; ++c) {
            const int a = r * (divs + 1) + c + 1;
            elements.push_back({a, a + 1, a + divs + 2, a + divs + 1});
        }
    return mesh_input(nodes, elements, 1.5, 50.0, 20000.0);
}

std::string read_file(const fs::path& p) {
    std::ifstream in(p);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One further case in the calling (child) process: its numeric input is in
// the folder already; prints its line.
int run_case(const char* name, const Folder& f, int threads) {
    const std::string text = read_file(f.dir / "mat.sin");
    std::istringstream head(text);
    std::string line;
    int npoin = 0;
    for (int k = 0; k < 4 && std::getline(head, line); ++k) {
        std::istringstream fields(line);
        int a = 0, b = 0, c = 0;
        if ((fields >> a >> b >> c) && c >= 1 && a > 3) {
            npoin = a;
            break;
        }
    }
    const fs::path home = fs::current_path();
    fs::current_path(f.dir);
    const auto t0 = std::chrono::steady_clock::now();
    auto st = std::make_unique<parvane::RunState>();
    st->half_space->sums.threads = threads;
    int status = 0;
    parvane::run_analysis(*st, status);
    const parvane::FrontalStats fs_ = st->frontal.factorization_stats();
    const parvane::HalfSpaceTimes m = st->half_space->sums.times;
    const parvane::RunFigures r = st->figures;
    st.reset();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    fs::current_path(home);
    const std::string listing = read_file(f.dir / "mat.sou");
    std::printf("%-24s %8d %8d %6d %10.3f %10.3f %8.1f %10.3f %10ld %7d", name, npoin, front_width(listing),
                r.iterations, seconds, r.elimination_seconds, fs_.elimination_flops * 1e-9, r.soil_seconds,
                peak_rss_mb(), status);
    if (fs_.spilled_bytes > 0) std::printf("   (equations spilled to the scratch unit)");
    if (r.refined_solutions > 0)
        std::printf(
            "   (%d of %d solutions by refinement through stored equations, %d steps, %.0f of %.0f MB "
            "of equations per pass)",
            r.refined_solutions, r.iterations, r.refinement_steps, r.refinement_pass_bytes * 1e-6,
            fs_.stored_bytes * 1e-6);
    if (r.side_solves > 0) std::printf("   (%d side solutions of the plate for the soil)", r.side_solves);
    if (m.updates > 0 && m.clusters > 0)
        std::printf("   (settlement sums %.3f s, far field from %d clusters, %.0f near influences per corner node)",
                    m.settlement_seconds, m.clusters, static_cast<double>(m.near_pairs) / npoin);
    else if (m.updates > 0)
        std::printf("   (settlement sums %.3f s, %d nodes of %d cached)", m.settlement_seconds, m.cached_rows, npoin);
    std::printf("\n");
    std::fflush(stdout);
    return status == 0 ? 0 : 1;
}

// Runs `body` in a child process; false when it fails.
template <class F>
bool in_child(F body) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        const int result = body();
        std::fflush(stdout);
        std::_Exit(result);
    }
    int wstatus = 0;
    ::waitpid(child, &wstatus, 0);
    return WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    bool large = false;
    std::string only;
    int threads = 0, mindlin_size = 70;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--large")
            large = true;
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--threads" && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else if (a == "--mindlin-size" && i + 1 < argc)
            mindlin_size = std::atoi(argv[++i]);
        else if (a == "--write" && i + 2 < argc) {
            std::ofstream out(argv[i + 2]);
            out << winkler_mat_input(std::atoi(argv[i + 1]));
            return out ? 0 : 1;
        } else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) sizes = {18, 36, 70};
    if (large) sizes.push_back(182);
    auto wanted = [&](const char* kind) { return only.empty() || only == kind; };

    const fs::path self = fs::canonical("/proc/self/exe").parent_path();
    const std::string lib = (self / "Parvane_DLL.so").string();

    int failures = 0;
    if (wanted("mats")) {
        std::printf("%8s %10s %8s %10s %10s %10s %10s %8s %7s\n", "nodes", "equations", "front", "wall s", "elim. s",
                    "GFLOP/s", "peak MB", "spilled", "status");
        std::fflush(stdout);
        for (int n : sizes) {
            const bool ok = in_child([&] {
                void* h = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
                if (h == nullptr) {
                    std::fprintf(stderr, "cannot load %s: %s\n", lib.c_str(), dlerror());
                    return 1;
                }
                auto itorve = reinterpret_cast<parvane::AnalysisEntry>(dlsym(h, parvane::kAnalysisEntryName));
                if (itorve == nullptr) {
                    std::fprintf(stderr, "ITORVE not found\n");
                    return 1;
                }
                return run_size(n, itorve);
            });
            if (!ok) ++failures;
        }
        std::printf("(peak MB: resident size of the process that ran the library's analysis of that size)\n\n");
    }

    struct Extra {
        const char* kind;
        std::string name;
        double size;  // element size of an octagon (or of a square mat with divs), or 0
        int isoil;
        int divs = 0;          // divisions of a square 4-node mat
        bool lifting = false;  // an octagon under the lifting load of mesh_input
        bool made = false;     // the octagonal template of template_input
        int mat = 0;           // divisions of a square 8-node mat (mat_input), 0: --mindlin-size
    };
    std::vector<Extra> extras;
    if (wanted("octagon")) {
        extras.push_back({"octagon", "octagon 0.5 m", 0.5, 0});
        extras.push_back({"octagon", "square 4-node 0.5 m", 0.5, 0, 102});
        extras.push_back({"octagon", "octagon 0.29 m", 0.29, 0});
        extras.push_back({"octagon", "square 4-node 0.29 m", 0.29, 0, 177});
    }
    if (wanted("lifting")) {
        extras.push_back({"lifting", "octagon 0.5 m M Winkler", 0.5, 0, 0, true});
        extras.push_back({"lifting", "octagon 0.5 m M Mindlin", 0.5, 1, 0, true});
    }
    if (wanted("template")) {
        extras.push_back({"template", "octagon template M Winkler", 0, 0, 0, false, true});
        extras.push_back({"template", "octagon template M Mindlin", 0, 1, 0, false, true});
    }
    if (wanted("winkler")) extras.push_back({"winkler", "mat " + std::to_string(mindlin_size) + " Winkler", 0, 0});
    if (wanted("mindlin")) extras.push_back({"mindlin", "mat " + std::to_string(mindlin_size) + " Mindlin", 0, 1});
    if (wanted("vlasov")) extras.push_back({"vlasov", "mat 70 Vlasov", 0, 2});
    if (only == "spill" || (large && only.empty()))
        for (const int n : {115, 152})
            for (const int isoil : {0, 1})
                extras.push_back({"spill", "mat " + std::to_string(n) + (isoil == 0 ? " Winkler" : " Mindlin"), 0,
                                  isoil, 0, false, false, n});
    if (extras.empty()) return failures == 0 ? 0 : 1;
    std::printf("%-24s %8s %8s %6s %10s %10s %8s %10s %10s %7s\n", "case", "nodes", "front", "iter.", "wall s",
                "elim. s", "Gflop", "soil s", "peak MB", "status");
    for (const Extra& x : extras) {
        Folder f(std::string(x.kind) + std::to_string(static_cast<int>(x.size * 100)) + "_" + std::to_string(x.divs) +
                 "_" + std::to_string(x.isoil) + "_" + std::to_string(x.mat));
        bool made = true;
        if (x.made) {
            made = in_child([&] { return template_input(f.dir / "mat.sin", x.isoil) ? 0 : 1; });
        } else if (x.divs > 0) {
            std::ofstream(f.dir / "mat.sin") << square_input(x.divs, x.size);
        } else if (x.size > 0) {
            // Meshed in a process of its own, so that the analysis' peak is its own.
            made =
                in_child([&] { return octagon_input(x.size, f.dir, f.dir / "mat.sin", x.lifting, x.isoil) ? 0 : 1; });
        } else {
            const int n = x.mat > 0 ? x.mat : x.isoil == 2 ? 70 : mindlin_size;
            std::ofstream(f.dir / "mat.sin") << mat_input(
                n, 20.0, 0.8, 50.0, 20000.0, x.isoil, x.isoil == 1 ? "50000  0.3  20000" : "50000  80000  0.3  15  1");
        }
        if (!made) {
            std::printf("%-24s mesh not made\n", x.name.c_str());
            ++failures;
            continue;
        }
        if (!in_child([&] { return run_case(x.name.c_str(), f, threads); })) ++failures;
    }
    std::printf(
        "(wall s: the whole analysis through the linked solver; elim. s and soil s: summed over its "
        "iterations, elim. s with the refinement steps; Gflop: floating-point operations of one factorization; peak MB: resident size of the "
        "process that ran it)\n");
    return failures == 0 ? 0 : 1;
}
