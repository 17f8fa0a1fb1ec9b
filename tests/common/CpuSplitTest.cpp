// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/CpuSplit.h"

namespace bs {
namespace {

struct Part {
    std::size_t begin, end;
    std::thread::id thread;
};

std::vector<Part> PartsOf(CpuSplit& split, std::size_t count, std::size_t grain) {
    std::mutex mutex;
    std::vector<Part> parts;
    split.Run(count, grain, [&](std::size_t begin, std::size_t end) {
        const std::lock_guard<std::mutex> lock(mutex);
        parts.push_back({begin, end, std::this_thread::get_id()});
    });
    return parts;
}

TEST(CpuSplitTest, EveryUnitOnceAndLargeRangesOnBothThreadsAtAGrainBoundary) {
    CpuSplit split;
    constexpr std::size_t grain = 8192;
    for (const std::size_t count :
         {std::size_t(0), std::size_t(1), CpuSplit::kMinimum - 1, CpuSplit::kMinimum,
          std::size_t(262144), std::size_t(262144 - 8 * 1000), std::size_t(1000003)}) {
        SCOPED_TRACE(count);
        const std::vector<Part> parts = PartsOf(split, count, grain);
        std::vector<int> seen(count, 0);
        for (const Part& part : parts) {
            ASSERT_LE(part.begin, part.end);
            ASSERT_LE(part.end, count);
            EXPECT_EQ(part.begin % grain, 0u);
            for (std::size_t i = part.begin; i < part.end; ++i)
                ++seen[i];
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(count));
        const bool shared = split.HasHelper() && count >= CpuSplit::kMinimum;
        ASSERT_EQ(parts.size(), shared ? 2u : 1u);
        if (shared) {
            EXPECT_NE(parts[0].thread, parts[1].thread);
            std::set<std::thread::id> threads{parts[0].thread, parts[1].thread};
            EXPECT_EQ(threads.count(std::this_thread::get_id()), 1u);
        } else {
            EXPECT_EQ(parts[0].thread, std::this_thread::get_id());
        }
    }
}

TEST(CpuSplitTest, AnExceptionFromEitherHalfComesOutAndTheSplitWorksOn) {
    CpuSplit split;
    const std::size_t count = 4 * CpuSplit::kMinimum;
    for (const bool inHelperHalf : {false, true}) {
        SCOPED_TRACE(inHelperHalf);
        if (inHelperHalf && !split.HasHelper())
            continue; // one processor: there is no second half
        std::atomic<int> ran{0};
        EXPECT_THROW(split.Run(count, 1,
                               [&](std::size_t begin, std::size_t) {
                                   ++ran;
                                   if ((begin != 0) == inHelperHalf)
                                       throw std::runtime_error("half failed");
                               }),
                     std::runtime_error);
        // Run returns only after both halves ended, whichever failed.
        EXPECT_EQ(ran.load(), split.HasHelper() ? 2 : 1);
        std::atomic<std::size_t> covered{0};
        split.Run(count, 1, [&](std::size_t begin, std::size_t end) { covered += end - begin; });
        EXPECT_EQ(covered.load(), count);
    }
}

} // namespace
} // namespace bs
