// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/HelperThreads.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace bs {

namespace {

int UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Threads running on the machine now, this one included ("running/total" in /proc/loadavg);
// -1 when it cannot be read.
int RunningNow() {
    std::FILE* file = std::fopen("/proc/loadavg", "re");
    if (!file)
        return -1;
    double one = 0, five = 0, fifteen = 0;
    int running = -1, total = 0;
    if (std::fscanf(file, "%lf %lf %lf %d/%d", &one, &five, &fifteen, &running, &total) != 5)
        running = -1;
    std::fclose(file);
    return running;
}

// The threads of others that keep running: the fewest of a few looks a moment apart, so that
// a thread of this run caught working, or another program's short burst, is not counted.
int OthersRunning() {
    int fewest = -1;
    for (int look = 0; look < 3; ++look) {
        if (look > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        const int running = RunningNow();
        if (running < 0)
            return 0;
        fewest = fewest < 0 ? running : std::min(fewest, running);
    }
    return std::max(0, fewest - 1); // less the thread looking
}

} // namespace

bool ShareCipherWork(int usableProcessors, int othersRunning) {
    return usableProcessors >= 2 && std::max(0, othersRunning) < usableProcessors;
}

bool ShareCipherWorkNow() {
    return ShareCipherWork(UsableProcessors(), OthersRunning());
}

} // namespace bs
