// Loading a library of the program (the solver, the mesher) by its path,
// and what to tell the user when the loader refuses it.
#pragma once

#include <string>

// The handle of the library (dlopen, symbols bound now, kept local), or
// null with `failure` set to the message for the user: the path and the
// loader's own reason, which names memory in words when the address space
// had no room for the library (a memory limit, say).
void* OpenProgramLibrary(const std::string& path, std::string& failure);

// The message for a library the loader refused with `reason` (dlerror's
// text).
std::string LibraryLoadFailureText(const std::string& path, const std::string& reason);
