// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "support/FaultyPlatform.h"
#include "support/TempDrives.h"

namespace bs {
namespace {

// FailAt(kind, n) fails only the nth call of that kind, counted per kind. Write #2 stores 2 of its
// 4 bytes, so the file holds "abcd"+"ef"+"ijkl", 10 bytes. LastFailure names the kind, the
// per-kind number and the path.
TEST(FaultyPlatformTest, FailsTheChosenCallOfAKind) {
    TempDrives drives;
    FaultyPlatform faulty(drives.Platform());
    faulty.FailAt(FaultKind::Write, 2);
    auto f = faulty.Create("C:\\f", kModeDefault);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Write("abcd", 4), 4);
    EXPECT_EQ(f->Write("efgh", 4), 2); // short
    EXPECT_EQ(f->Write("ijkl", 4), 4);
    f.reset();
    EXPECT_EQ(drives.ReadFile("C:\\f"), "abcdefijkl");
    EXPECT_EQ(faulty.LastFailure(), "Write #2 (C:\\f)");

    faulty.FailAt(FaultKind::Read, 1);
    f = faulty.OpenRead("C:\\f");
    char buf[16];
    EXPECT_EQ(f->Read(buf, sizeof buf), 5); // half of the 10 bytes there are
    EXPECT_EQ(f->Read(buf, sizeof buf), 5); // the rest follows
    // Create and OpenRead are counted as different kinds, each once.
    EXPECT_EQ(faulty.Calls(FaultKind::Read), 2);
    EXPECT_EQ(faulty.Calls(FaultKind::Create), 1);
    EXPECT_EQ(faulty.Calls(FaultKind::Open), 1);

    faulty.FailAt(FaultKind::FreeSpace, 1);
    // A failed free-space query reports 0, and the next call passes through to the real platform.
    EXPECT_EQ(faulty.DiskFree('C'), 0);
    EXPECT_GT(faulty.DiskFree('C'), 0);

    // Reset clears every counter and the last failure.
    faulty.Reset();
    EXPECT_EQ(faulty.TotalCalls(), 0);
    EXPECT_EQ(faulty.LastFailure(), "");
}

TEST(FaultyPlatformTest, CallNumbersAcrossKindsAndPathFilter) {
    TempDrives drives;
    ASSERT_TRUE(drives.WriteFile("C:\\keep\\a", "1"));
    ASSERT_TRUE(drives.WriteFile("C:\\target\\b", "2"));
    FaultyPlatform faulty(drives.Platform());

    // FailCallNumber counts calls of every kind together. LastFailure still gives the per-kind
    // number, so total call 3 is reported as Delete #1.
    faulty.FailCallNumber(3);
    std::vector<SearchRec> recs;
    EXPECT_TRUE(faulty.FindFiles("C:\\*.*", faAnyFile, recs));   // 1
    EXPECT_TRUE(faulty.SetAttributes("C:\\keep\\a", faArchive)); // 2
    EXPECT_FALSE(faulty.DeleteFile("C:\\keep\\a"));              // 3 fails
    EXPECT_TRUE(faulty.Exists("C:\\keep\\a"));                   // not counted, not reached
    EXPECT_TRUE(faulty.DeleteFile("C:\\keep\\a"));               // 4
    EXPECT_EQ(faulty.TotalCalls(), 4);
    EXPECT_EQ(faulty.LastFailure(), "Delete #1 (C:\\keep\\a)");

    faulty.Reset();
    // With a path filter, FailAt's number counts only calls whose path matches, while Calls counts
    // every call. The first OpenRead doesn't match, the second is the first matching Open and
    // fails, and Calls(Open) ends at 3.
    faulty.FailOnlyPaths(
        [](const std::string& path) { return path.find("target") != std::string::npos; });
    faulty.FailAt(FaultKind::Open, 1);
    ASSERT_TRUE(drives.WriteFile("C:\\keep\\c", "3"));
    EXPECT_NE(faulty.OpenRead("C:\\keep\\c"), nullptr); // first Open, but not a chosen path
    EXPECT_EQ(faulty.OpenRead("C:\\target\\b"), nullptr);
    EXPECT_NE(faulty.OpenRead("C:\\target\\b"), nullptr);
    EXPECT_EQ(faulty.Calls(FaultKind::Open), 3);
}

} // namespace
} // namespace bs
