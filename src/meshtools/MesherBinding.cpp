/*
 * Loads the mesher library, binds its entry point by name and runs it on a geometry file. It then
 * judges the run by three things: the entry's return code, problem lines in the ".msh" log and the
 * element count in the ".fem" header. RunMesher calls the other functions in that order, and
 * library handles are cached for the whole process by path.
 */
#include "meshtools/MesherBinding.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

#include "Tessaro_DLL/Tessaro.h"
#include "model/LibraryLoad.h"

namespace {

// One handle per library path for the whole process: a library is loaded
// the first time it is asked for and stays loaded, so a second meshing uses
// the same code.
void* LibraryHandle(const std::string& path, std::string& failure) {
    // Only successful opens are cached, so a path that failed to load is tried again on the next
    // call.
    static std::map<std::string, void*> handles;
    auto found = handles.find(path);
    if (found != handles.end()) return found->second;
    void* handle = OpenProgramLibrary(path, failure);
    if (handle) handles.emplace(path, handle);
    return handle;
}

std::string FailureText(const std::vector<std::string>& problems) {
    std::string text = "Mesh generation failed";
    for (const std::string& line : problems) text += "\n" + line;
    return text;
}

}  // namespace

std::string MesherLibraryPath(const std::string& programFolder) {
    if (programFolder.empty()) return "Tessaro_DLL.so";
    return programFolder + (programFolder.back() == '/' ? "" : "/") + "Tessaro_DLL.so";
}

std::string MesherOutputName(const std::string& inputName, const std::string& extension) {
    // Drops the last two characters whatever they are: "slab.i" with ".fem" gives "slab.fem", and
    // a name shorter than two characters gives an empty string.
    return inputName.size() < 2 ? std::string() : inputName.substr(0, inputName.size() - 2) + extension;
}

std::vector<std::string> MesherLogProblems(const std::string& logName) {
    std::vector<std::string> problems;
    std::ifstream log(logName);
    std::string line;
    while (std::getline(log, line)) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        const std::string text = line.substr(start);
        // "Error in ..." and "error to ..." lines of older meshers count too.
        std::string head = text.substr(0, 8);
        // Only the first eight characters are lowered and compared, so both prefixes match in any
        // case; a log that cannot be opened yields no problems.
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (head.rfind("error", 0) == 0 || head.rfind("warning:", 0) == 0) problems.push_back(text);
    }
    return problems;
}

long long MeshFileElementCount(const std::string& meshName) {
    std::ifstream in(meshName, std::ios::in | std::ios::binary);
    unsigned char b[12];
    // Bytes 4 to 7 of the 12-byte header are read as a little-endian 32-bit value whatever the
    // host's byte order: bytes 10 00 00 00 give 16.
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return -1;
    const std::uint32_t u = static_cast<std::uint32_t>(b[4]) | static_cast<std::uint32_t>(b[5]) << 8 |
                            static_cast<std::uint32_t>(b[6]) << 16 | static_cast<std::uint32_t>(b[7]) << 24;
    std::int32_t elements;
    // Copying into a signed integer turns a count of 2^31 or more negative, which RunMesher
    // rejects like an empty mesh.
    std::memcpy(&elements, &u, sizeof elements);
    return elements;
}

Failure RunMesher(const std::string& inputName, const std::string& programFolder) {
    const std::string library = MesherLibraryPath(programFolder);
    std::string failure;
    void* handle = LibraryHandle(library, failure);
    if (!handle) return Failure::Because(failure);
    auto entry = reinterpret_cast<tessaro::Entry>(dlsym(handle, tessaro::kEntryName));
    if (!entry) return Failure::Because("Can not find function in Library\nPlease Check.");
    const std::string meshName = MesherOutputName(inputName, ".fem");
    const std::string logName = MesherOutputName(inputName, ".msh");
    // A mesh left from an earlier run must not pass for this one's.
    std::remove(meshName.c_str());
    const int result = entry(inputName);
    const std::vector<std::string> problems = MesherLogProblems(logName);
    if (result != tessaro::kMeshWritten || !problems.empty() || MeshFileElementCount(meshName) <= 0) {
        // Any one of the three checks failing removes the mesh, even one with elements, so a
        // logged warning alone is enough to discard it.
        std::remove(meshName.c_str());
        return Failure::Because(FailureText(problems));
    }
    return {};
}
