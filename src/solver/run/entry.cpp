/*
 * Runs one analysis so that no exception escapes and every exception ends in a status and a closed
 * run. run_guarded first shares malloc arenas when an address-space limit is set, then calls the
 * analysis. An out-of-memory failure goes to allocation_failed and then end_run, with no report
 * line written here. Any other exception becomes its demangled type and message, which
 * report_run_error writes before end_run.
 */
#include "solver/run/entry.h"

#include <cxxabi.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>

#include "solver/run/run_files.h"

namespace parvane {
namespace {

// "std::length_error: vector::reserve", or "an exception of unknown type".
std::string exception_text(std::exception_ptr thrown) {
    try {
        std::rethrow_exception(thrown);
    } catch (const std::exception& e) {
        int failed = 0;
        // __cxa_demangle returns a malloc'd buffer, hence std::free as deleter; if demangling
        // fails the raw mangled name is printed instead.
        const std::unique_ptr<char, void (*)(void*)> name(
            abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &failed), std::free);
        return std::string(failed == 0 && name ? name.get() : typeid(e).name()) + ": " + e.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

void end_after_exception(RunState& st, int& status, int cause, const std::string& report) {
    // A positive status the analysis already set is kept; only zero or less is replaced by cause.
    if (status <= 0) status = cause;
    // Failures while reporting or closing are swallowed so nothing leaves run_guarded.
    try {
        if (!report.empty()) report_run_error(st, "error: the analysis ended on the exception " + report);
        end_run(st, status);
    } catch (...) {}
}

}  // namespace

void share_arenas_under_address_limit() {
    rlimit rl{};
    // With M_ARENA_MAX set to 1, all threads share one arena.
    if (::getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY) ::mallopt(M_ARENA_MAX, 1);
}

int run_guarded(RunState& st, void (*analysis)(RunState&, int&)) {
    share_arenas_under_address_limit();
    int status = 0;
    try {
        analysis(st, status);
    } catch (const std::bad_alloc&) {
        // Whatever the analysis held is let go before the report is written.
        try {
            // allocation_failed gets its own status variable, so it cannot change status;
            // end_after_exception sets kStatusAlloc if status is still unset.
            int memory = kStatusAlloc;
            allocation_failed(st, memory);
        } catch (...) {}
        end_after_exception(st, status, kStatusAlloc, "");
    } catch (...) {
        std::string report;
        try {
            report = exception_text(std::current_exception());
        } catch (...) {}
        end_after_exception(st, status, kStatusRunFiles, report);
    }
    return status;
}

}  // namespace parvane
