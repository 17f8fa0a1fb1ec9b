// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/DiskWorker.h"

namespace bs {

// A limit of 0 would make Post wait forever for jobs_.size() < 0, so it becomes 1.
DiskWorker::DiskWorker(std::size_t limit) : limit_(limit == 0 ? 1 : limit) {
    thread_ = std::thread([this] { Loop(); });
}

DiskWorker::~DiskWorker() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Loop returns only once the queue is empty, so join waits until every queued job has run.
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void DiskWorker::Post(std::function<void()> job) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Both the worker and Finish wait on changed_, so each change wakes every waiter.
    changed_.wait(lock, [&] { return jobs_.size() < limit_; });
    jobs_.push_back(std::move(job));
    changed_.notify_all();
}

void DiskWorker::Finish() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // busy_ covers a job already taken from the queue but still running.
        changed_.wait(lock, [&] { return jobs_.empty() && !busy_; });
    }
    Rethrow();
}

void DiskWorker::Rethrow() {
    std::exception_ptr failure;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Swapping clears the kept failure, so it is thrown only once.
        std::swap(failure, failure_);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void DiskWorker::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
        if (jobs_.empty())
            return; // stopping, and nothing left
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set before unlocking, so Finish cannot see an empty queue while a job still runs.
        busy_ = true;
        lock.unlock();
        // Wakes a Post waiting for room now that one job has left the queue.
        changed_.notify_all();
        std::exception_ptr thrown;
        try {
            job();
        } catch (...) {
            thrown = std::current_exception();
        }
        job = nullptr; // what it held is released outside the lock
        lock.lock();
        // Only the first failure is kept; later ones are dropped.
        if (thrown && !failure_)
            failure_ = thrown;
        busy_ = false;
        changed_.notify_all();
    }
}

} // namespace bs
