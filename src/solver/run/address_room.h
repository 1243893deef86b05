// The address space and resident bytes of the process, and the room an
// address-space limit (ulimit -v) leaves, for the parts of a run that size
// what they keep in memory to what the machine or the limit allows.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace parvane {

// The address space and the resident bytes of the process (0 when unknown).
struct ProcessBytes {
    std::size_t mapped = 0, resident = 0;
};

inline ProcessBytes process_bytes() {
    ProcessBytes bytes;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return bytes;
    unsigned long long size = 0, resident = 0;
    const int n = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    if (n != 2) return bytes;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    bytes.mapped = static_cast<std::size_t>(size) * page;
    bytes.resident = static_cast<std::size_t>(resident) * page;
    return bytes;
}

// The address-space limit of the process in bytes, 0 when there is none.
inline std::size_t address_space_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
    return static_cast<std::size_t>(limit.rlim_cur);
}

// What a thread of a shared pass (an element pass, a settlement sum) takes
// of the address space beside the run's arrays: its stack, which the C
// library keeps mapped for the next thread once it ends, and its work
// arrays.
constexpr std::size_t kRoomPerThread = std::size_t{16} << 20;

// `threads`, or under an address-space limit no more than the room the
// limit leaves holds at kRoomPerThread each (at least 1): threads that took
// the last of the room would end the run at its next allocation, where
// fewer threads finish it with the same results.
inline int threads_within_room(int threads) {
    const std::size_t limit = address_space_limit();
    if (limit == 0 || threads <= 1) return threads;
    const std::size_t mapped = process_bytes().mapped;
    const std::size_t room = mapped < limit ? limit - mapped : 0;
    return static_cast<int>(std::clamp<std::size_t>(room / kRoomPerThread, 1, static_cast<std::size_t>(threads)));
}

}  // namespace parvane
