// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/CpuSplit.h"

namespace bs {
namespace {

// One call of the work function: its half-open range [begin, end) and the thread it ran on.
struct Part {
    std::size_t begin, end;
    std::thread::id thread;
};

// Calls may come from the caller and the helper at the same time, so each Part is appended under
// the mutex; parts end up in the order the calls finished, not in range order.
std::vector<Part> PartsOf(CpuSplit& split, std::size_t count, std::size_t grain) {
    std::mutex mutex;
    std::vector<Part> parts;
    split.Run(count, grain, [&](std::size_t begin, std::size_t end) {
        const std::lock_guard<std::mutex> lock(mutex);
        parts.push_back({begin, end, std::this_thread::get_id()});
    });
    return parts;
}

// Each unit must be covered exactly once, and each part must start on a multiple of the grain.
TEST(CpuSplitTest, EveryUnitOnceAtGrainBoundariesOnTheCallerAndOneHelper) {
    CpuSplit split(CpuSplit::Helper::Always);
    constexpr std::size_t grain = 8192;
    // The counts cover zero, the edge either side of kMinimum, an exact multiple of the grain
    // (262144 is 32 grains), and counts whose last part falls short of a full grain.
    for (const std::size_t count :
         {std::size_t(0), std::size_t(1), CpuSplit::kMinimum - 1, CpuSplit::kMinimum,
          std::size_t(262144), std::size_t(262144 - 8 * 1000), std::size_t(1000003)}) {
        SCOPED_TRACE(count);
        const std::vector<Part> parts = PartsOf(split, count, grain);
        std::vector<int> seen(count, 0);
        std::set<std::thread::id> threads;
        for (const Part& part : parts) {
            ASSERT_LE(part.begin, part.end);
            ASSERT_LE(part.end, count);
            EXPECT_EQ(part.begin % grain, 0u);
            for (std::size_t i = part.begin; i < part.end; ++i)
                ++seen[i];
            threads.insert(part.thread);
        }
        // A count of exactly one for every index rules out both gaps and overlaps.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(count));
        // Below kMinimum, or with no helper, the whole range must come as a single call on the
        // caller; with seen all ones, that call is [0, count), and for count 0 it is one empty
        // call.
        const bool shared = split.HasHelper() && count >= CpuSplit::kMinimum;
        if (shared) {
            // At least two parts, and no more than two per step.
            EXPECT_GE(parts.size(), 2u);
            EXPECT_LE(parts.size(), 2 * CpuSplit::kSteps);
            EXPECT_LE(threads.size(), 2u);
            // After the caller's id is removed, at most the helper's id remains.
            threads.erase(std::this_thread::get_id());
            EXPECT_LE(threads.size(), 1u); // the rest on the one helper
        } else {
            ASSERT_EQ(parts.size(), 1u);
            EXPECT_EQ(parts[0].thread, std::this_thread::get_id());
        }
    }
}

// The helper held up (as by a program that keeps its processor busy) takes one step; the caller
// does every other one instead of waiting for half of the range.
TEST(CpuSplitTest, AHelperHeldUpLeavesTheRestToTheCaller) {
    CpuSplit split(CpuSplit::Helper::Always);
    constexpr std::size_t count = 1024 * 1024, grain = 8192;
    // This first run is made only to start the helper; if none exists afterwards, there is nothing
    // to hold up.
    PartsOf(split, count, grain); // starts the helper
    if (!split.HasHelper())
        GTEST_SKIP() << "no helper thread can be started here";
    const std::thread::id caller = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<Part> parts;
    // Only the helper sleeps, 200 ms in each call, so the caller is free to take every step the
    // helper has not claimed.
    split.Run(count, grain, [&](std::size_t begin, std::size_t end) {
        if (std::this_thread::get_id() != caller)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::lock_guard<std::mutex> lock(mutex);
        parts.push_back({begin, end, std::this_thread::get_id()});
    });
    std::size_t byHelper = 0;
    for (const Part& part : parts)
        if (part.thread != caller)
            byHelper += part.end - part.begin;
    // The helper may cover no more than count / kSteps units in total, about one step's share,
    // which shows the caller did not wait for it.
    EXPECT_LE(byHelper, count / CpuSplit::kSteps);
}

TEST(CpuSplitTest, AnExceptionFromEitherThreadComesOutAndTheSplitWorksOn) {
    CpuSplit split(CpuSplit::Helper::Always);
    const std::size_t count = 4 * CpuSplit::kMinimum;
    const std::thread::id caller = std::this_thread::get_id();
    // The first pass throws on the caller, the second on the helper.
    for (const bool inHelper : {false, true}) {
        SCOPED_TRACE(inHelper);
        PartsOf(split, count, 1); // starts the helper where there is one
        if (inHelper && !split.HasHelper())
            continue; // no thread could be started: there is no helper to fail
        // failed lets only the first call to arrive throw; helperStepped records whether the
        // helper has run any call at all.
        std::atomic<bool> failed{false}, helperStepped{false};
        EXPECT_THROW(split.Run(count, 1,
                               [&](std::size_t, std::size_t) {
                                   const bool onHelper = std::this_thread::get_id() != caller;
                                   helperStepped = helperStepped || onHelper;
                                   // exchange reads and sets the flag in one atomic step, so
                                   // exactly one call throws even when both threads reach this
                                   // line together.
                                   if (onHelper == inHelper && !failed.exchange(true))
                                       throw std::runtime_error("a step failed");
                                   // The thread that is not to fail holds back, so that the
                                   // other surely takes a step.
                                   const auto until =
                                       std::chrono::steady_clock::now() + std::chrono::seconds(2);
                                   // The caller's wait for a helper step is capped at two seconds,
                                   // so a helper that never runs cannot hang the test.
                                   if (onHelper)
                                       std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                   else
                                       while (!helperStepped &&
                                              std::chrono::steady_clock::now() < until)
                                           std::this_thread::yield();
                               }),
                     std::runtime_error);
        // A fresh run after the throw must still cover every unit once, which shows the failed run
        // left nothing behind that changes later runs.
        std::atomic<std::size_t> covered{0};
        split.Run(count, 1, [&](std::size_t begin, std::size_t end) { covered += end - begin; });
        EXPECT_EQ(covered.load(), count);
    }
}

} // namespace
} // namespace bs
