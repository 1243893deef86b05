// Brennix: the desktop program. Numbers are read and written with the C
// locale's decimal point whatever the user's locale says.
#include <clocale>
#include <csignal>
#include <string>
#include <vector>

#include "app/DialogFactories.h"
#include "app/KorbelApp.h"
#include "platform/fltk/FltkBackend.h"

int main(int argc, char** argv) {
    // A write beyond the file-size limit fails with its reason (EFBIG), told
    // like a full disk, instead of ending the program and its unsaved edits.
    std::signal(SIGXFSZ, SIG_IGN);
    std::setlocale(LC_ALL, "C");
    brennix::fltk::FltkBackend backend;
    backend.Install();
    std::setlocale(LC_NUMERIC, "C");
    RegisterProgramDialogs();
    CKorbelApp app;
    return app.Run(std::vector<std::string>(argv + 1, argv + argc));
}
