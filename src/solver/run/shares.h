// Work shared among threads in contiguous ranges of items, for the passes of
// a run whose items do not depend on each other (the nodes of a settlement
// sum, the elements of an element pass): each item is done as one thread
// would do it, so the results do not depend on the threads.
#pragma once

#include <sched.h>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace parvane {

// The cores this process may run on (its affinity, as taskset sets it),
// at least 1.
inline int usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Runs work(from, to) over the items 1 .. count in `threads` shares, this
// thread taking the first; where no more threads can be had, this one does
// the rest.
template <class Work>
void share_items(int count, int threads, const Work& work) {
    if (threads <= 1) {
        work(1, count);
        return;
    }
    std::vector<std::thread> pool;
    const int share = (count + threads - 1) / threads;
    int t = 1;
    try {
        for (; t < threads; ++t) {
            const int from = t * share + 1, to = std::min(count, (t + 1) * share);
            if (from <= to) pool.emplace_back(work, from, to);
        }
    } catch (const std::system_error&) {
        for (; t < threads; ++t) work(t * share + 1, std::min(count, (t + 1) * share));
    }
    work(1, std::min(count, share));
    for (std::thread& worker : pool) worker.join();
}

}  // namespace parvane
