// Below a drive's root no symbolic link is followed: every call on a path that passes through a
// link, or ends in one, fails and leaves the link's target as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/HostTree.h"
#include "support/TempDrives.h"

namespace bs {
namespace {

using test::HostTree;
using test::ReadHostTree;

struct LinkCase {
    const char* label;
    std::function<bool(Platform&)> call; // true when the call succeeded
};

class ThroughALink : public ::testing::TestWithParam<LinkCase> {
protected:
    ThroughALink() {
        outside = drives.Root() + "/outside";
        EXPECT_TRUE(test::WriteHostFile(outside + "/x.txt", "outside"));
        EXPECT_TRUE(test::WriteHostFile(outside + "/sub/y.txt", "deep"));
        std::filesystem::create_directories(drives.HostPath("C:\\F"));
        std::filesystem::create_symlink(outside, drives.HostPath("C:\\F\\link"));
        std::filesystem::create_symlink(outside + "/x.txt", drives.HostPath("C:\\F\\file"));
    }
    TempDrives drives{'C'};
    std::string outside;
};

TEST_P(ThroughALink, FailsAndChangesNothing) {
    const HostTree before = ReadHostTree(drives.Root());
    EXPECT_FALSE(GetParam().call(drives.Platform()));
    const HostTree after = ReadHostTree(drives.Root());
    EXPECT_EQ(before, after) << test::HostTreeDifference(before, after);
}

std::vector<SearchRec> Listing(Platform& p, const std::string& pattern) {
    std::vector<SearchRec> out;
    p.FindFiles(pattern, faAnyFile, out);
    return out;
}

const LinkCase kLinkCases[] = {
    {"OpenRead", [](Platform& p) { return p.OpenRead("C:\\F\\link\\x.txt") != nullptr; }},
    {"OpenReadOfALinkedFile", [](Platform& p) { return p.OpenRead("C:\\F\\file") != nullptr; }},
    {"OpenWrite", [](Platform& p) { return p.OpenWrite("C:\\F\\link\\x.txt") != nullptr; }},
    {"Create", [](Platform& p) { return p.Create("C:\\F\\link\\new.txt") != nullptr; }},
    {"CreateDeep", [](Platform& p) { return p.Create("C:\\F\\link\\sub\\y.txt") != nullptr; }},
    {"DeleteFile", [](Platform& p) { return p.DeleteFile("C:\\F\\link\\x.txt"); }},
    {"CreateDirectory", [](Platform& p) { return p.CreateDirectory("C:\\F\\link\\d"); }},
    {"RemoveDirectory", [](Platform& p) { return p.RemoveDirectory("C:\\F\\link\\sub"); }},
    {"SetAttributes", [](Platform& p) { return p.SetAttributes("C:\\F\\link\\x.txt", faHidden); }},
    {"SetMode", [](Platform& p) { return p.SetMode("C:\\F\\link\\x.txt", 0777); }},
    {"SetModeOfALinkedFile", [](Platform& p) { return p.SetMode("C:\\F\\file", 0777); }},
    {"Rename", [](Platform& p) { return p.Rename("C:\\F\\link\\x.txt", "C:\\F\\got.txt"); }},
    {"Exists", [](Platform& p) { return p.Exists("C:\\F\\link\\x.txt"); }},
    {"ChangeDirectory", [](Platform& p) { return p.ChangeDirectory("C:\\F\\link\\sub"); }},
    {"FindFiles", [](Platform& p) { return !Listing(p, "C:\\F\\link\\*.*").empty(); }},
    {"TryLock", [](Platform& p) { return p.TryLock("C:\\F\\link\\x.lck") != nullptr; }},
    {"WriteProfileString",
     [](Platform& p) { return p.WriteProfileString("C:\\F\\link\\a.ini", "s", "k", "v"); }},
};

INSTANTIATE_TEST_SUITE_P(Calls, ThroughALink, ::testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace bs
