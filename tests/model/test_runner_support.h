// Runs a command-line tool of the build on a model in a child process and
// collects what it prints, for the runner tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace bridgetest {

struct RunResult {
    int exitCode = -1;
    std::string output;  // standard output and error together
};

// Runs `program model` in `folder` (the model name passed as it is, any
// bytes), after `prepare` has set up the child process (its limits, signals and environment).
inline RunResult RunPrepared(const std::string& program, const std::string& folder, const std::string& model,
                             const std::function<void()>& prepare) {
    RunResult run;
    int out[2];
    if (::pipe(out) != 0) return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        prepare();
        if (::chdir(folder.c_str()) != 0 || ::dup2(out[1], 1) < 0 || ::dup2(out[1], 2) < 0) ::_exit(127);
        ::close(out[0]);
        ::execl(program.c_str(), program.c_str(), model.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace bridgetest
