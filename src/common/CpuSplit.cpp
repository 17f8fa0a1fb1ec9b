// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/CpuSplit.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>

#include "common/HelperThreads.h"

namespace bs {

bool CpuSplit::StartHelper() {
    if (helper_ || noHelper_)
        return helper_ != nullptr;
    // A process that may run on one processor only gains nothing from a second thread.
    noHelper_ = policy_ == Helper::WithSecondProcessor && !ShareCipherWork(UsableProcessors());
    if (!noHelper_) {
        try {
            helper_ = std::make_unique<DiskWorker>();
        } catch (const std::system_error&) {
            noHelper_ = true; // the caller does all the work
        }
    }
    return helper_ != nullptr;
}

void CpuSplit::Run(std::size_t count, std::size_t grain, const Work& work) {
    if (grain == 0)
        grain = 1;
    if (count < kMinimum || count <= grain || !StartHelper()) {
        work(0, count);
        return;
    }
    // Both threads take the next few grains until none are left, rather than a half each: a
    // helper kept waiting for a processor by other programs leaves its share to the caller
    // instead of holding it up.
    const std::size_t step = std::max<std::size_t>(1, count / grain / kSteps) * grain;
    std::atomic<std::size_t> next{0};
    const auto share = [&work, &next, step, count] {
        for (std::size_t begin = next.fetch_add(step); begin < count; begin = next.fetch_add(step))
            work(begin, std::min(count, begin + step));
    };
    helper_->Post(share);
    try {
        share();
    } catch (...) {
        // The helper must end before what it works on goes; its own failure, if any, is
        // dropped for the caller's.
        next = count;
        try {
            helper_->Finish();
        } catch (...) {
        }
        throw;
    }
    helper_->Finish(); // an exception of the helper's comes out here
}

} // namespace bs
