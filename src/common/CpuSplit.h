// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Processor work over a range shared with one helper thread of its own: both take the next few
// grains of the range in turn until none are left, and Run returns when both are done. Meant
// for work done a few hundred kilobytes at a time (enciphering), where a thread per call would
// cost more than it saves. The helper starts with the first range worth sharing; when it cannot be
// started, or the run has no second processor (HelperThreads.h), or the range is short,
// everything runs on the caller.
#include <cstddef>
#include <functional>
#include <memory>

#include "common/DiskWorker.h"

namespace bs {

class CpuSplit {
public:
    using Work = std::function<void(std::size_t begin, std::size_t end)>;

    // When the helper starts: where the process may run on a second processor
    // (HelperThreads.h), or whenever a thread can be started (for tests of the sharing).
    enum class Helper { WithSecondProcessor, Always };
    explicit CpuSplit(Helper helper = Helper::WithSecondProcessor) : policy_(helper) {}

    // work over [0, count), in ranges that start at multiples of grain once there are at least
    // kMinimum units of work to share. An exception from either thread comes out here, after
    // both ended.
    void Run(std::size_t count, std::size_t grain, const Work& work);

    // Whether a helper thread runs (from the first shared range on).
    bool HasHelper() const { return helper_ != nullptr; }

    // Below this a range is not worth sharing.
    static constexpr std::size_t kMinimum = 64 * 1024;
    // A range is handed out in about this many steps.
    static constexpr std::size_t kSteps = 8;

private:
    bool StartHelper();

    std::unique_ptr<DiskWorker> helper_; // a worker thread like the disk's, for the second half
    bool noHelper_ = false;              // none can be had
    Helper policy_;
};

} // namespace bs
