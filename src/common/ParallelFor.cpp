// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace bs {

void ParallelFor(std::size_t count, int threads, const std::function<void(std::size_t)>& task) {
    // The worker count is at least 1 and never more than count: count 3 with 16 threads gives 3
    // workers, and threads 0 or below gives 1.
    const std::size_t workers =
        std::min<std::size_t>(count, static_cast<std::size_t>(std::max(threads, 1)));
    // With one worker, or no work at all, the tasks run inline and an exception leaves directly.
    if (workers <= 1) {
        for (std::size_t i = 0; i < count; ++i)
            task(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto work = [&] {
        for (;;) {
            // fetch_add hands each index to exactly one thread, and any index at or beyond count
            // ends that thread's loop.
            const std::size_t i = next.fetch_add(1);
            // stop is read only after an index is taken, so a task already running finishes but
            // none starts after a failure.
            if (i >= count || stop.load())
                return;
            try {
                task(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureMutex);
                // Only the first exception is kept; exceptions from tasks still running are
                // dropped.
                if (!failure)
                    failure = std::current_exception();
                stop = true;
                return;
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(workers - 1);
    // If thread creation fails, the pool holds only the threads that started and those share the
    // rest.
    try {
        for (std::size_t t = 1; t < workers; ++t)
            pool.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones running (and this one) do the rest.
    }
    work(); // the caller's thread takes its share
    // Every thread is joined before rethrowing, since each one refers to locals of this frame.
    for (std::thread& thread : pool)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace bs
