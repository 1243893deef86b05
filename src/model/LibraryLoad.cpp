#include "model/LibraryLoad.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>

namespace {

// Whether the loader failed for want of address space: mapping the
// library's segments failed ("failed to map segment from shared object",
// errno ENOMEM), or the reason says so in words.
bool OutOfMemory(const std::string& reason, int error) {
    return error == ENOMEM || reason.find("map segment") != std::string::npos ||
           reason.find(std::strerror(ENOMEM)) != std::string::npos;
}

std::string FailureText(const std::string& path, const std::string& reason, bool outOfMemory) {
    std::string text = "Can not load Executable Library\n" + path + "\n";
    if (outOfMemory) text += "There is not enough memory to load it (the program's memory limit is reached):\n";
    if (!reason.empty()) text += reason + "\n";
    return text + "Please Check.";
}

}  // namespace

void* OpenProgramLibrary(const std::string& path, std::string& failure) {
    ::dlerror();
    errno = 0;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const int error = errno;
        const char* text = ::dlerror();
        const std::string reason = text ? text : "";
        failure = FailureText(path, reason, OutOfMemory(reason, error));
    }
    return handle;
}

std::string LibraryLoadFailureText(const std::string& path, const std::string& reason) {
    return FailureText(path, reason, OutOfMemory(reason, 0));
}
