#include "common/CpuSplit.h"

#include <system_error>

namespace bs {

CpuSplit::CpuSplit() {
    if (std::thread::hardware_concurrency() < 2)
        return;
    try {
        helper_ = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
        // No helper: the caller does all the work.
    }
}

CpuSplit::~CpuSplit() {
    if (!helper_.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    helper_.join();
}

void CpuSplit::Run(std::size_t count, std::size_t grain, const Work& work) {
    if (grain == 0)
        grain = 1;
    const std::size_t middle = (count / 2 + grain - 1) / grain * grain;
    if (!helper_.joinable() || count < kMinimum || middle >= count) {
        work(0, count);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        work_ = &work;
        begin_ = middle;
        end_ = count;
        done_ = false;
        failure_ = nullptr;
    }
    changed_.notify_all();
    std::exception_ptr mine;
    try {
        work(0, middle);
    } catch (...) {
        mine = std::current_exception();
    }
    std::exception_ptr theirs;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return done_; });
        work_ = nullptr;
        std::swap(theirs, failure_);
    }
    if (mine)
        std::rethrow_exception(mine);
    if (theirs)
        std::rethrow_exception(theirs);
}

void CpuSplit::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return (work_ && !done_) || stopping_; });
        if (stopping_)
            return;
        const Work& work = *work_;
        const std::size_t begin = begin_, end = end_;
        lock.unlock();
        std::exception_ptr thrown;
        try {
            work(begin, end);
        } catch (...) {
            thrown = std::current_exception();
        }
        lock.lock();
        failure_ = thrown;
        done_ = true;
        changed_.notify_all();
    }
}

} // namespace bs
