#pragma once
// Processor work over a range shared with one helper thread of its own: the caller does the
// first half, the helper the second, and Run returns when both are done. Meant for work done
// a few hundred kilobytes at a time (enciphering), where a thread per call would cost more
// than it saves. When no helper can be started, or the machine has one processor, or the range
// is short, everything runs on the caller.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace bs {

class CpuSplit {
public:
    using Work = std::function<void(std::size_t begin, std::size_t end)>;

    CpuSplit();
    ~CpuSplit();
    CpuSplit(const CpuSplit&) = delete;
    CpuSplit& operator=(const CpuSplit&) = delete;

    // work over [0, count), split at a multiple of grain once there are at least minimum
    // units of work to share. An exception from either half comes out here, after both ended.
    void Run(std::size_t count, std::size_t grain, const Work& work);

    bool HasHelper() const { return helper_.joinable(); }

    // Below this a range is not worth sharing.
    static constexpr std::size_t kMinimum = 64 * 1024;

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    const Work* work_ = nullptr; // the helper's job while set
    std::size_t begin_ = 0, end_ = 0;
    bool done_ = true;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread helper_;
};

} // namespace bs
