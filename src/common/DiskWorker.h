// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One thread that does a run's disk work in the order it is given, so that reading and writing
// overlap with the enciphering on the caller's thread. Post() waits while `limit` jobs are
// queued, which bounds the memory the jobs hold. The first exception a job throws is kept and
// Finish() or Rethrow() throws it in the caller's thread; the jobs after it still run.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace bs {

class DiskWorker {
public:
    explicit DiskWorker(std::size_t limit = 4);
    ~DiskWorker(); // finishes the queued jobs (a kept exception is dropped)
    DiskWorker(const DiskWorker&) = delete;
    DiskWorker& operator=(const DiskWorker&) = delete;

    void Post(std::function<void()> job);
    // Waits until every posted job is done, then throws a kept exception.
    void Finish();
    void Rethrow();

private:
    void Loop();

    std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace bs
