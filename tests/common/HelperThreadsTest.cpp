// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "common/HelperThreads.h"

namespace bs {
namespace {

TEST(HelperThreadsTest, TheCipherIsSharedWhileAProcessorIsLeftToTheRun) {
    struct Case {
        int processors;
        int othersRunning;
        bool shared;
    };
    const Case cases[] = {
        {1, 0, false}, // one processor: nothing to share it with
        {0, 0, false}, // no processor told: as one
        {2, 0, true},  // a quiet machine of two
        {2, 1, true},  // one of two kept busy by another program: a second thread still gains
        {2, 2, false}, // both taken by others
        {2, 7, false}, // more busy threads than processors
        {4, 3, true},  // one of four left
        {4, 4, false}, // none of four left
        {2, -3, true}, // a nonsensical count is no load
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShareCipherWork(c.processors, c.othersRunning), c.shared)
            << c.processors << " processors, " << c.othersRunning << " running";
}

} // namespace
} // namespace bs
