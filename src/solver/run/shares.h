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

// Runs work(bounds[t] + 1, bounds[t + 1]) for every share t of the items
// numbered from 1 (bounds ascending, from 0 to the count), each share on a
// thread of its own, this thread taking the first; where no more threads can
// be had, this one does the rest.
template <class Work>
void share_ranges(const std::vector<int>& bounds, const Work& work) {
    const std::size_t shares = bounds.size() > 0 ? bounds.size() - 1 : 0;
    if (shares == 0) return;
    std::vector<std::thread> pool;
    std::size_t t = 1;
    try {
        for (; t < shares; ++t)
            if (bounds[t] < bounds[t + 1]) pool.emplace_back(work, bounds[t] + 1, bounds[t + 1]);
    } catch (const std::system_error&) {
        for (; t < shares; ++t) work(bounds[t] + 1, bounds[t + 1]);
    }
    work(bounds[0] + 1, bounds[1]);
    for (std::thread& worker : pool) worker.join();
}

// Runs work(from, to) over the items 1 .. count in `threads` shares of
// (nearly) equal length, as share_ranges.
template <class Work>
void share_items(int count, int threads, const Work& work) {
    if (threads <= 1) {
        work(1, count);
        return;
    }
    const int share = (count + threads - 1) / threads;
    std::vector<int> bounds;
    for (int t = 0; t <= threads; ++t) bounds.push_back(std::min(count, t * share));
    share_ranges(bounds, work);
}

}  // namespace parvane
