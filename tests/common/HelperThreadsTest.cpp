// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

#include "common/CpuSplit.h"
#include "common/HelperThreads.h"

namespace bs {
namespace {

// Work is shared only from two processors up; zero is treated like one.
TEST(HelperThreadsTest, TheCipherIsSharedWithASecondProcessorOnly) {
    const struct {
        int processors;
        bool shared;
    } cases[] = {{0, false}, {1, false}, {2, true}, {16, true}};
    for (const auto& c : cases)
        EXPECT_EQ(ShareCipherWork(c.processors), c.shared) << c.processors;
}

// A process bound to one processor (as with taskset) starts no helper, whatever the machine has.
TEST(HelperThreadsTest, AProcessBoundToOneProcessorWorksAlone) {
    bool alone = false, helped = false;
    // The affinity change runs in its own thread, so it binds only that thread and ends when it
    // joins, leaving the test runner's thread untouched.
    std::thread([&] {
        cpu_set_t all;
        ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
        cpu_set_t one;
        CPU_ZERO(&one);
        // Keeps only the lowest-numbered processor of the current set.
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
        EXPECT_EQ(UsableProcessors(), 1);
        CpuSplit split;
        split.Run(4 * CpuSplit::kMinimum, 1, [](std::size_t, std::size_t) {});
        alone = !split.HasHelper();
        // Restoring the full set and seeing a helper start again shows that the lone run came from
        // the binding, not from the machine.
        if (CPU_COUNT(&all) >= 2) {
            ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
            CpuSplit again;
            again.Run(4 * CpuSplit::kMinimum, 1, [](std::size_t, std::size_t) {});
            helped = again.HasHelper();
        } else {
            helped = true; // nothing to compare with on a machine of one
        }
    }).join();
    EXPECT_TRUE(alone);
    EXPECT_TRUE(helped);
}

} // namespace
} // namespace bs
