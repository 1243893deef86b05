// Work shared among threads: what a work function throws on any thread comes
// back to the calling thread once every thread has stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "solver/run/shares.h"

namespace {

// Holds the calling thread in its first chunk until a worker has taken one
// (at most ten seconds), so that a worker is sure to meet the failure.
struct WorkerFirst {
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> worker_started{false};
    void wait_for_worker() const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!worker_started.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

TEST(ShareItems, AFailureOnAnyThreadIsThrownOnTheCallingThreadAfterAllStopped) {
    struct Case {
        const char* what;
        bool on_worker;  // thrown on a worker thread, else on the calling one
        bool memory;     // std::bad_alloc, else std::runtime_error
    };
    const Case cases[] = {
        {"memory on a worker", true, true},
        {"other on a worker", true, false},
        {"memory on the caller", false, true},
        {"other on the caller", false, false},
    };
    for (const Case& c : cases) {
        WorkerFirst order;
        std::atomic<int> running{0}, after_return{0};
        std::atomic<bool> returned{false};
        auto work = [&](int, int) {
            ++running;
            if (returned.load()) ++after_return;
            const bool worker = std::this_thread::get_id() != order.caller;
            if (worker) order.worker_started = true;
            if (!worker) order.wait_for_worker();
            if (worker == c.on_worker) {
                --running;
                if (c.memory) throw std::bad_alloc();
                throw std::runtime_error("item failed");
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            --running;
        };
        bool caught_memory = false, caught_other = false;
        try {
            parvane::share_items(4000, 4, work);
        } catch (const std::bad_alloc&) {
            caught_memory = true;
        } catch (const std::runtime_error& e) {
            caught_other = std::string(e.what()) == "item failed";
        }
        returned = true;
        EXPECT_EQ(caught_memory, c.memory) << c.what;
        EXPECT_EQ(caught_other, !c.memory) << c.what;
        EXPECT_EQ(running.load(), 0) << c.what << ": a thread still worked after the pass";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(after_return.load(), 0) << c.what;
    }
}

// Without a failure every item is done once, on any number of threads.
TEST(ShareItems, EveryItemOnceWithoutAFailure) {
    for (int threads : {1, 3, 8})
        for (int count : {0, 1, 7, 1000}) {
            std::vector<std::atomic<int>> done(static_cast<std::size_t>(count) + 1);
            parvane::share_items(count, threads, [&](int from, int to) {
                for (int i = from; i <= to; ++i) ++done[static_cast<std::size_t>(i)];
            });
            for (int i = 1; i <= count; ++i)
                EXPECT_EQ(done[static_cast<std::size_t>(i)].load(), 1) << threads << " " << i;
        }
}

}  // namespace
