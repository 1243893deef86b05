#pragma once
// Under an address-space limit (ulimit -v) the solver library and its
// run-time libraries take some 40 MB before an analysis begins, and below
// that they fail to load, or one of them ends the process while it starts.
// The run tries them before it takes the model's lock or touches any of
// its files, so that a limit too small for the analysis to start leaves
// the model's folder as it was.

#include <cstddef>
#include <string>

class ModelData;
class RunHost;

class SolverStart {
public:
    SolverStart() = default;
    SolverStart(const SolverStart&) = delete;
    SolverStart& operator=(const SolverStart&) = delete;
    // The library loaded here stays loaded until the run ends.
    ~SolverStart();

    // Under an address-space limit: loads `library` in this process, or
    // where the host names a program that serves the calls, has that
    // program load it and end. False when the limit is too small for it,
    // with the words in Failure(); true without a limit, and where loading
    // failed for another reason (the call reports it where it loads).
    // `model` and `listing` (an earlier run's listing, if any) give the
    // estimate the words name.
    bool Try(const std::string& library, RunHost& host, const ModelData& model, const std::string& listing);

    const std::string& Failure() const { return failure_; }

private:
    bool TryInThisProcess(const std::string& library, const ModelData& model, const std::string& listing);
    bool TryInServer(const std::string& program, const std::string& library, RunHost& host, const ModelData& model,
                     const std::string& listing);

    void* handle_ = nullptr;
    std::string failure_;
};
