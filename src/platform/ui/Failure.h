// What an operation of the desktop program that can fail gives back: either
// nothing went wrong, or it failed and says why in the words the user is
// shown, with the icon of its box. The code that fails only says why; the
// caller that owns the window puts the reason into its message box, so a
// failure reaches the user once, from one place, however deep it arose.
//
//     if (const Failure failed = model.WriteModelFile(path)) Show(failed.Why());
//
// The reason may be empty (a failure the system gave no words for); the
// caller then shows its own text alone. The callers that act on the kind of
// fault read its code (the readers' codes; 0 when nothing failed).
#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/ui/Icon.h"

class [[nodiscard]] Failure {
public:
    // Nothing failed.
    Failure() = default;
    // A failure shown with an exclamation unless said otherwise.
    static Failure Because(std::string why, ui::Icon icon = ui::Icon::Exclamation) {
        return Failure(std::move(why), icon);
    }
    // A failed system call: the system's words for the error number (empty
    // for 0).
    static Failure OfSystem(int error) { return Because(error != 0 ? std::strerror(error) : std::string()); }
    // OfSystem(errno), taken at once.
    static Failure OfSystem() { return OfSystem(errno); }

    // The same failure shown with `icon`.
    Failure ShownWith(ui::Icon icon) const& {
        Failure shown = *this;
        shown.icon_ = icon;
        return shown;
    }
    // The same failure with the code of its kind of fault.
    Failure WithCode(int code) const& {
        Failure coded = *this;
        coded.code_ = code;
        return coded;
    }

    bool Failed() const { return failed_; }
    explicit operator bool() const { return failed_; }
    // Why it failed ("" when nothing failed or no words were given).
    const std::string& Why() const { return why_; }
    // The icon of its box (None when nothing failed).
    ui::Icon Icon() const { return icon_; }
    // The kind of fault, for the callers that act on it (0 when nothing
    // failed or no code was given).
    int Code() const { return code_; }

private:
    Failure(std::string why, ui::Icon icon) : failed_(true), why_(std::move(why)), icon_(icon) {}

    bool failed_ = false;
    std::string why_;
    ui::Icon icon_ = ui::Icon::None;
    int code_ = 0;
};
