// Work shared among threads in ranges of items, for the passes of a run
// whose items do not depend on each other (the nodes of a settlement sum,
// the elements of an element pass): each item is done as one thread would do
// it, so the results do not depend on the threads.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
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

// Runs work(from, to) over the items 1 .. count on `threads` threads, this
// one among them: each takes the next chunk of the items (about an eighth of
// a thread's share) as it finishes the last, so that a thread held up, by
// items that take longer or by other work of the machine, leaves the rest to
// the others.  Where no more threads can be had, those there are do the rest.
// What a work function throws, on any thread, ends the pass: the threads
// take no further chunks, and once all of them have stopped the first
// exception thrown is thrown again on this thread (std::bad_alloc stays
// std::bad_alloc, so that the run ends with its status).
template <class Work>
void share_items(int count, int threads, const Work& work) {
    if (threads <= 1 || count <= 1) {
        work(1, count);
        return;
    }
    const int chunk = std::max(1, count / (8 * threads));
    std::atomic<int> next{0};
    std::mutex failed_lock;
    std::exception_ptr failed;
    auto take = [&]() noexcept {
        try {
            for (int from = next.fetch_add(chunk); from < count; from = next.fetch_add(chunk))
                work(from + 1, std::min(count, from + chunk));
        } catch (...) {
            next.store(count);  // the others take no more
            const std::lock_guard<std::mutex> lock(failed_lock);
            if (!failed) failed = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    try {
        pool.reserve(static_cast<std::size_t>(threads - 1));
        for (int t = 1; t < threads; ++t) pool.emplace_back(take);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {}
    take();
    for (std::thread& worker : pool) worker.join();
    if (failed) std::rethrow_exception(failed);
}

}  // namespace parvane
