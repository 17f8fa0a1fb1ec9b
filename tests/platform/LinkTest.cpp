// SPDX-License-Identifier: GPL-3.0-or-later
// Below a drive's root no symbolic link is followed: every call on a path that passes through a
// link, or ends in one, fails and leaves the link's target as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <tuple>

#include "platform/Anchor.h"
#include "support/HostTree.h"
#include "support/TempDrives.h"

namespace bs {
namespace {

using test::HostTree;
using test::ReadHostTree;

struct LinkCase {
    const char* label;
    // true when the call succeeded; dir is a directory link below C:\F ("C:\F\link")
    std::function<bool(Platform&, const std::string& dir)> call;
};

// Where the directory link leads: out of the drive, or to another directory of the same drive
// by a relative link (which a lookup that only stays beneath the drive's root would take).
struct LinkTarget {
    const char* label;
    const char* name; // below C:\F
};
const LinkTarget kTargets[] = {{"OutOfTheDrive", "link"}, {"SameDrive", "near"}};

// Paths below a drive's root are reached in one openat2 call, or one directory at a time on a
// kernel without it; both ways are tried.
enum class Lookup { OneCall, Stepwise };

class ThroughALink : public ::testing::TestWithParam<std::tuple<LinkCase, LinkTarget, Lookup>> {
protected:
    ThroughALink() {
        outside = drives.Root() + "/outside";
        EXPECT_TRUE(test::WriteHostFile(outside + "/x.txt", "outside"));
        EXPECT_TRUE(test::WriteHostFile(outside + "/sub/y.txt", "deep"));
        EXPECT_TRUE(drives.WriteFile("C:\\G\\x.txt", "another directory of the drive"));
        EXPECT_TRUE(drives.WriteFile("C:\\G\\sub\\y.txt", "deep on the drive"));
        std::filesystem::create_directories(outside + "/empty");
        std::filesystem::create_directories(drives.HostPath("C:\\G\\empty"));
        std::filesystem::create_directories(drives.HostPath("C:\\F"));
        std::filesystem::create_symlink(outside, drives.HostPath("C:\\F\\link"));
        std::filesystem::create_symlink("../G", drives.HostPath("C:\\F\\near"));
        std::filesystem::create_symlink(outside + "/x.txt", drives.HostPath("C:\\F\\file"));
        UseStepwiseLookup(std::get<Lookup>(GetParam()) == Lookup::Stepwise);
    }
    ~ThroughALink() override { UseStepwiseLookup(false); }
    TempDrives drives{'C'};
    std::string outside;
};

TEST_P(ThroughALink, FailsAndChangesNothing) {
    const auto& [call, target, lookup] = GetParam();
    const HostTree before = ReadHostTree(drives.Root());
    EXPECT_FALSE(call.call(drives.Platform(), std::string("C:\\F\\") + target.name));
    const HostTree after = ReadHostTree(drives.Root());
    EXPECT_EQ(before, after) << test::HostTreeDifference(before, after);
}

// The same calls through the directory the link stands for succeed: the failures above come
// from the link, not from the calls.
TEST_P(ThroughALink, SucceedThroughTheRealDirectory) {
    EXPECT_TRUE(std::get<LinkCase>(GetParam()).call(drives.Platform(), "C:\\G"));
}

std::vector<SearchRec> Listing(Platform& p, const std::string& pattern) {
    std::vector<SearchRec> out;
    p.FindFiles(pattern, faAnyFile, out);
    return out;
}

using P = Platform&;
using D = const std::string&;
const LinkCase kLinkCases[] = {
    {"OpenRead", [](P p, D d) { return p.OpenRead(d + "\\x.txt") != nullptr; }},
    {"OpenWrite", [](P p, D d) { return p.OpenWrite(d + "\\x.txt") != nullptr; }},
    {"Create", [](P p, D d) { return p.Create(d + "\\new.txt") != nullptr; }},
    {"CreateDeep", [](P p, D d) { return p.Create(d + "\\sub\\y.txt") != nullptr; }},
    {"DeleteFile", [](P p, D d) { return p.DeleteFile(d + "\\x.txt"); }},
    {"CreateDirectory", [](P p, D d) { return p.CreateDirectory(d + "\\d"); }},
    {"RemoveDirectory", [](P p, D d) { return p.RemoveDirectory(d + "\\empty"); }},
    {"SetAttributes", [](P p, D d) { return p.SetAttributes(d + "\\x.txt", faHidden); }},
    {"SetMode", [](P p, D d) { return p.SetMode(d + "\\x.txt", 0777); }},
    {"SetTime",
     [](P p, D d) {
         return p.SetTime(d + "\\x.txt", {86400, 5});
     }},
    {"GetTime",
     [](P p, D d) {
         FileTime time;
         return p.GetTime(d + "\\x.txt", time);
     }},
    {"Rename", [](P p, D d) { return p.Rename(d + "\\x.txt", "C:\\F\\got.txt"); }},
    {"Exists", [](P p, D d) { return p.Exists(d + "\\x.txt"); }},
    {"ChangeDirectory", [](P p, D d) { return p.ChangeDirectory(d + "\\sub"); }},
    {"FindFiles", [](P p, D d) { return !Listing(p, d + "\\*.*").empty(); }},
    {"TryLock", [](P p, D d) { return p.TryLock(d + "\\x.lck") != nullptr; }},
    {"WriteProfileString",
     [](P p, D d) { return p.WriteProfileString(d + "\\a.ini", "s", "k", "v"); }},
};

INSTANTIATE_TEST_SUITE_P(Calls, ThroughALink,
                         ::testing::Combine(::testing::ValuesIn(kLinkCases),
                                            ::testing::ValuesIn(kTargets),
                                            ::testing::Values(Lookup::OneCall, Lookup::Stepwise)),
                         [](const auto& info) {
                             const LinkCase& call = std::get<0>(info.param);
                             const LinkTarget& target = std::get<1>(info.param);
                             const bool stepwise = std::get<2>(info.param) == Lookup::Stepwise;
                             return std::string(call.label) + "_" + target.label +
                                    (stepwise ? "_Stepwise" : "_OneCall");
                         });

// A link to a file, as the last name of a path: neither read nor changed through.
class ALinkedFile : public ThroughALink {};

TEST_P(ALinkedFile, IsNeitherReadNorChanged) {
    const HostTree before = ReadHostTree(drives.Root());
    EXPECT_EQ(drives.Platform().OpenRead("C:\\F\\file"), nullptr);
    EXPECT_FALSE(drives.Platform().SetMode("C:\\F\\file", 0777));
    struct stat target {};
    ASSERT_EQ(::stat((outside + "/x.txt").c_str(), &target), 0);
    FileTime time;
    EXPECT_FALSE(drives.Platform().GetTime("C:\\F\\file", time));
    EXPECT_FALSE(drives.Platform().SetTime("C:\\F\\file", {86400, 5}));
    struct stat targetAfter {};
    ASSERT_EQ(::stat((outside + "/x.txt").c_str(), &targetAfter), 0);
    EXPECT_EQ(targetAfter.st_mtim.tv_sec, target.st_mtim.tv_sec);
    EXPECT_EQ(targetAfter.st_mtim.tv_nsec, target.st_mtim.tv_nsec);
    const HostTree after = ReadHostTree(drives.Root());
    EXPECT_EQ(before, after) << test::HostTreeDifference(before, after);
}

INSTANTIATE_TEST_SUITE_P(Calls, ALinkedFile,
                         ::testing::Combine(::testing::Values(kLinkCases[0]),
                                            ::testing::Values(kTargets[0]),
                                            ::testing::Values(Lookup::OneCall, Lookup::Stepwise)),
                         [](const auto& info) {
                             return std::get<2>(info.param) == Lookup::Stepwise ? "Stepwise"
                                                                                : "OneCall";
                         });

} // namespace
} // namespace bs
