// What an operation of the desktop program that can fail gives back: either
// nothing went wrong, or it failed and says why in the words the user is
// shown. The code that fails only says why; the caller that owns the window
// puts the reason into its message box, so a failure reaches the user once,
// from one place, however deep it arose.
//
//     if (const Failure failed = model.WriteModelFile(path)) Show(failed.Why());
//
// The reason may be empty (a failure the system gave no words for); the
// caller then shows its own text alone.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

class [[nodiscard]] Failure {
public:
    // Nothing failed.
    Failure() = default;
    static Failure Because(std::string why) { return Failure(std::move(why)); }
    // A failed system call: the system's words for the error number (empty
    // for 0).
    static Failure OfSystem(int error) { return Because(error != 0 ? std::strerror(error) : std::string()); }
    // OfSystem(errno), taken at once.
    static Failure OfSystem() { return OfSystem(errno); }

    bool Failed() const { return failed_; }
    explicit operator bool() const { return failed_; }
    // Why it failed ("" when nothing failed or no words were given).
    const std::string& Why() const { return why_; }

private:
    explicit Failure(std::string why) : failed_(true), why_(std::move(why)) {}

    bool failed_ = false;
    std::string why_;
};

// A Failure with the code of its kind of fault, for the callers that act on
// the kind (0 when nothing failed): the readers' failures.
class [[nodiscard]] CodedFailure : public Failure {
public:
    CodedFailure() = default;
    CodedFailure(Failure failure, int code) : Failure(std::move(failure)), code_(code) {}
    int Code() const { return code_; }

private:
    int code_ = 0;
};
