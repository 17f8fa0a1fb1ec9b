// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/HelperThreads.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace bs {

bool ShareCipherWork(int usableProcessors) {
    return usableProcessors >= 2;
}

int UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // A pid of 0 asks about the calling thread's mask. hardware_concurrency may report 0, so both
    // answers are raised to at least 1.
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace bs
