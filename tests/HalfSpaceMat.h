#pragma once
// Model files of half-space mats for the tests that run them.

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A mat of ny x nz 4- or 8-node elements (`nnode`) over ly x lz on the
// half-space soil, its loads the columns given as (y, z, load), every node
// held in the plane: the text of its model file.
inline std::string HalfSpaceMatOfQuads(double ly, double lz, int ny, int nz,
                                       const std::vector<std::array<double, 3>>& columns, int nnode) {
    std::map<std::pair<int, int>, int> number;  // half-grid (a, b) -> node
    std::vector<std::pair<int, int>> at;
    auto node = [&](int a, int b) {
        auto [it, added] = number.emplace(std::make_pair(a, b), static_cast<int>(number.size()) + 1);
        if (added) at.emplace_back(a, b);
        return it->second;
    };
    std::string elements;
    int count = 0;
    for (int j = nz - 1; j >= 0; --j)
        for (int i = 0; i < ny; ++i) {
            const int a = 2 * i, b = 2 * j + 2;
            const int corners[4] = {node(a, b), node(a + 2, b), node(a + 2, b - 2), node(a, b - 2)};
            elements += "*\t" + std::to_string(++count) + "\t1";
            for (int n : corners) elements += "\t" + std::to_string(n);
            if (nnode == 4) {
                elements += "\n";
                continue;
            }
            const int sides[4] = {node(a + 1, b), node(a + 2, b - 1), node(a + 1, b - 2), node(a, b - 1)};
            for (int n : sides) elements += "\t" + std::to_string(n);
            elements += "\n";
        }
    char line[160];
    std::string text =
        "V4.1\nTITLE\nmat\nSOIL_STIFFNESS_DATA_MINDLIN\n30000\t0.3\t3000\nEND_SOIL_STIFFNESS_DATA_MINDLIN\n"
        "UNIT_DATA\n*\t0\nEND_UNIT_DATA\nNODE_DATA\n";
    for (std::size_t k = 0; k < at.size(); ++k) {
        std::snprintf(line, sizeof line, "*\t%zu\t0\t%.10g\t%.10g\n", k + 1, -ly / 2 + ly * at[k].first / (2 * ny),
                      -lz / 2 + lz * at[k].second / (2 * nz));
        text += line;
    }
    text += "END_NODE_DATA\nMATERIAL_DATA\n*\tALL\t0\t3e+07\t3e+07\t0.2\t0.5\nEND_MATERIAL_DATA\nELEMENT_DATA\n" +
            std::string(nnode == 4 ? "\tLINEAR4\tNORMAL_INTEGRATION\n" : "\tQUAD8\tREDUCED_INTEGRATION\n") + elements +
            "END_ELEMENT_DATA\nNODAL_CONSTRAINT_DATA\n*\tALL\t 0  1  1  1  0  0 \t0\t0\t0\t0\t0\t0\n"
            "END_NODAL_CONSTRAINT_DATA\nCONCENTRATED_LOAD_DATA\n";
    for (const auto& c : columns) {
        std::snprintf(line, sizeof line, "*\t 0  %.10g  %.10g \t%g\t0\t0\t0\t0\t0\n", c[0], c[1], c[2]);
        text += line;
    }
    return text +
           "END_CONCENTRATED_LOAD_DATA\nTIME_STEPPING_DATA\n1\t0\t1\t1\t50\t0.0001\nEND_TIME_STEPPING_DATA\n"
           "NODESET_DATA\n*\tALL\nEND_ALL\nEND_NODESET_DATA\nELEMENTSET_DATA\n*\tALL\nEND_ALL\nEND_ELEMENTSET_DATA\n"
           "EDGESET_DATA\n*\tALL\nEND_ALL\nEND_EDGESET_DATA\nMODEL_PROFILE_DATA\n0\nEND_DATA\n";
}


// The same mat of 8-node elements.
inline std::string HalfSpaceMatOfQuad8(double ly, double lz, int ny, int nz,
                                       const std::vector<std::array<double, 3>>& columns) {
    return HalfSpaceMatOfQuads(ly, lz, ny, nz, columns, 8);
}

// The mat of 20 x 12 m under six columns of 1200 (40 x 24 elements, some
// 3,000 nodes), whose run takes some 120-200 MB of address space.
inline std::string SixColumnHalfSpaceMat() {
    std::vector<std::array<double, 3>> columns;
    for (double y : {-6.5, 0.0, 6.5})
        for (double z : {-3.5, 3.5}) columns.push_back({y, z, 1200.0});
    return HalfSpaceMatOfQuad8(20, 12, 40, 24, columns);
}
