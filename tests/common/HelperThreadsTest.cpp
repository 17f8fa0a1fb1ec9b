// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "common/HelperThreads.h"
#include "common/ParallelFor.h"

namespace bs {
namespace {

TEST(HelperThreadsTest, HelpersOnlyWhereProcessorsAreFree) {
    struct Case {
        int processors;
        int othersRunning;
        bool cipherHelper;
        int diskThreads;
    };
    const Case cases[] = {
        {1, 0, false, 4},               // one processor: nothing to share it with
        {2, 0, true, kRemovalThreads},  // a quiet machine of two
        {2, 1, false, 4},               // one of two kept busy by another program
        {2, 5, false, 4},               // more busy threads than processors
        {4, 1, true, kRemovalThreads},  // three of four free
        {4, 2, true, kRemovalThreads},  // two of four free
        {4, 3, false, 4},               // one of four free
        {2, -3, true, kRemovalThreads}, // a nonsensical count is no load
        {0, 0, false, 4},               // no processor told: as one
    };
    for (const Case& c : cases) {
        const HelperPlan plan = PlanHelpers(c.processors, c.othersRunning);
        EXPECT_EQ(plan.cipherHelper, c.cipherHelper) << c.processors << "/" << c.othersRunning;
        EXPECT_EQ(plan.diskThreads, c.diskThreads) << c.processors << "/" << c.othersRunning;
    }
}

TEST(HelperThreadsTest, ThePlanForNowIsOneOfThePlans) {
    const HelperPlan now = PlanHelpersNow();
    EXPECT_TRUE(now.diskThreads == 4 || now.diskThreads == kRemovalThreads);
    EXPECT_EQ(now.cipherHelper, now.diskThreads == kRemovalThreads);
    EXPECT_EQ(DiskHelperThreads(), now.diskThreads);
}

} // namespace
} // namespace bs
