#include "model/LibraryLoad.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>

void* OpenProgramLibrary(const std::string& path, std::string& failure) {
    ::dlerror();
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        failure = LibraryLoadFailureText(path, reason ? reason : "");
    }
    return handle;
}

std::string LibraryLoadFailureText(const std::string& path, const std::string& reason) {
    std::string text = "Can not load Executable Library\n" + path + "\n";
    // The loader maps the library's segments: with no room left in the
    // address space the mapping fails with "Cannot allocate memory".
    if (reason.find(std::strerror(ENOMEM)) != std::string::npos)
        text += "There is not enough memory to load it (the program's memory limit is reached):\n";
    if (!reason.empty()) text += reason + "\n";
    return text + "Please Check.";
}
