// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/CpuSplit.h"

#include <exception>
#include <system_error>

#include "common/HelperThreads.h"

namespace bs {

bool CpuSplit::StartHelper() {
    if (helper_ || noHelper_)
        return helper_ != nullptr;
    // One processor, or every processor taken by other programs: the halves would wait.
    noHelper_ = !ShareCipherWorkNow();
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
    const std::size_t middle = (count / 2 + grain - 1) / grain * grain;
    if (count < kMinimum || middle >= count || !StartHelper()) {
        work(0, count);
        return;
    }
    helper_->Post([&work, middle, count] { work(middle, count); });
    try {
        work(0, middle);
    } catch (...) {
        // The helper's half must end before what it works on goes; its own failure, if any,
        // is dropped for the caller's.
        try {
            helper_->Finish();
        } catch (...) {
        }
        throw;
    }
    helper_->Finish(); // an exception of the helper's half comes out here
}

} // namespace bs
