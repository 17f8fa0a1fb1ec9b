// SPDX-License-Identifier: GPL-3.0-or-later
// What the encryption walk takes from a folder's directories and what its wipe leaves: a file
// with a second name elsewhere (hidden and system subdirectories and mount points: see
// FolderBoundaryTest).
#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/EngineFixture.h"

namespace bs::test {
namespace {

class Walk : public EngineTest {
protected:
    std::vector<std::string> ArchivedPaths(const TFolder& folder) {
        std::vector<std::string> paths;
        for (const ArchiveEntry& e :
             ParseDefinition(DefinitionBytes(folder, 'C'), "secret123").entries)
            paths.push_back(e.path);
        return paths;
    }
};

// The archive holds the data and the folder's name goes; the other name is not the folder's,
// so its data must not be overwritten by the wipe.
TEST_F(Walk, AHardLinkedFileLosesOnlyItsNameInTheFolder) {
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\linked.txt", "shared data"));
    ASSERT_TRUE(drives.MakeDirectory("C:\\elsewhere"));
    ASSERT_EQ(::link(drives.HostPath("C:\\docs\\linked.txt").c_str(),
                     drives.HostPath("C:\\elsewhere\\other.txt").c_str()),
              0);
    auto folder = MakeFolder("Docs", "secret123", {"C:\\docs"});
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    EXPECT_FALSE(drives.Platform().Exists("C:\\docs\\linked.txt"));
    EXPECT_EQ(drives.ReadFile("C:\\elsewhere\\other.txt"), "shared data");
    EXPECT_EQ(drives.Platform().LinkCount("C:\\elsewhere\\other.txt"), 1);
    EXPECT_EQ(ArchivedPaths(*folder), std::vector<std::string>{"C:\\docs\\linked.txt"});

    EXPECT_TRUE(folder->Decrypt("secret123"));
    EXPECT_EQ(drives.ReadFile("C:\\docs\\linked.txt"), "shared data");
    EXPECT_EQ(drives.ReadFile("C:\\elsewhere\\other.txt"), "shared data");
}

} // namespace
} // namespace bs::test
