// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "common/LittleEndian.h"
#include "engine/EngineFixture.h"

namespace bs::test {
namespace {

using FolderSet = EngineTest;

TEST_F(FolderSet, NoFolderDirectoryGivesAnEmptySetWithoutMessages) {
    auto set = LoadSet();
    EXPECT_TRUE(set->Folders.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(FolderSet, MergesTheDrivesOfOneFolderCFirst) {
    for (const char* dir : {"C:\\a", "C:\\b", "D:\\x"})
        drives.MakeDirectory(dir);
    auto made = MakeFolder("Mine", "password1", {"D:\\x", "C:\\a", "C:\\b"});
    drives.MakeDirectory("D:\\other");
    auto other = MakeFolder("Other", "password2", {"D:\\other"});

    auto set = LoadSet();
    ASSERT_EQ(set->Folders.size(), 2u) << MessagesOf(ui);
    EXPECT_EQ(set->Folders[0].Name, "Mine");
    TFolder& mine = *set->Folders[0].Folder;
    EXPECT_EQ(mine.Directories, (std::vector<std::string>{"C:\\a", "C:\\b", "D:\\x"}));
    EXPECT_EQ(mine.FileId, made->FileId);
    EXPECT_EQ(mine.Password, "password1");
    EXPECT_EQ(mine.State, fsUnknown);
    EXPECT_EQ(set->FindByFileId(other->FileId), set->Folders[1].Folder.get());
    EXPECT_EQ(set->FindByFileId("999999"), nullptr);

    auto clone = set->Clone();
    ASSERT_EQ(clone->Folders.size(), 2u);
    EXPECT_NE(clone->Folders[0].Folder.get(), set->Folders[0].Folder.get());
    EXPECT_EQ(clone->Folders[0].Folder->Directories, mine.Directories);
}

TEST_F(FolderSet, SkipsEmptyNamesZeroCountsAndHiddenFiles) {
    drives.MakeDirectory("C:\\a");
    auto folder = MakeFolder("F", "password1", {"C:\\a"});
    const std::string good = DefinitionBytes(*folder, 'C');
    auto put = [&](const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(drives.WriteFile("C:\\Brackenshade.DIR\\" + name, bytes));
    };
    std::string noName = good;
    noName[0] = 0;
    put("111111.FLD", noName);
    std::string zeroCount = good;
    PutInt32LE(reinterpret_cast<std::uint8_t*>(zeroCount.data()) + 256, 0);
    put("111112.FLD", zeroCount.substr(0, 260) + good.substr(good.size() - 16));
    put("111113.FLD", good);
    drives.Platform().SetAttributes("C:\\Brackenshade.DIR\\111113.FLD", faHidden | faArchive);

    auto set = LoadSet();
    ASSERT_EQ(set->Folders.size(), 1u);
    EXPECT_EQ(set->Folders[0].Folder->FileId, folder->FileId);
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
}

TEST_F(FolderSet, DamagedFilesAreReportedAndWhatCanBeReadIsKept) {
    for (const char* dir : {"C:\\a", "C:\\b"})
        drives.MakeDirectory(dir);
    auto folder = MakeFolder("F", "password1", {"C:\\a", "C:\\b"});
    const std::string good = DefinitionBytes(*folder, 'C');
    const std::string path = folder->DefinitionFile('C');
    drives.Platform().SetAttributes(path, faArchive);

    struct Case {
        std::size_t keep;
        std::size_t folders;
        std::size_t directories;
        std::vector<std::string> messages;
    };
    const std::string cannot = "Could not read from the folder\r\rF";
    const Case cases[] = {
        {100, 0, 0, {"Could not read the name of the folder."}},
        {258, 0, 0, {cannot}},                    // short count: no directory
        {260 + 256 + 10, 1, 1, {cannot, cannot}}, // second block short: one directory
        {260 + 512 + 5, 1, 2, {cannot}},          // password block short: empty password
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(drives.WriteFile(path, good.substr(0, c.keep)));
        ui.messages.clear();
        auto set = LoadSet();
        ASSERT_EQ(set->Folders.size(), c.folders) << c.keep;
        std::vector<std::string> texts;
        for (const auto& m : ui.messages) {
            texts.push_back(m.text);
            EXPECT_EQ(m.caption, "Brackenshade - Read error");
        }
        EXPECT_EQ(texts, c.messages) << c.keep;
        if (c.folders) {
            EXPECT_EQ(set->Folders[0].Folder->Directories.size(), c.directories);
            EXPECT_EQ(set->Folders[0].Folder->Password, "") << c.keep;
        }
    }
}

TEST_F(FolderSet, AnEncryptedFolderLoadsWithoutItsPassword) {
    drives.MakeDirectory("C:\\a");
    ASSERT_TRUE(drives.WriteFile("C:\\a\\f.txt", "data"));
    auto folder = MakeFolder("F", "password1", {"C:\\a"});
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);

    auto set = LoadSet();
    ASSERT_EQ(set->Folders.size(), 1u);
    TFolder& loaded = *set->Folders[0].Folder;
    EXPECT_EQ(loaded.Password, "");
    EXPECT_EQ(loaded.State, fsUnknown);
    EXPECT_TRUE(loaded.IsEncrypted());
    loaded.SetPassword("ignored1");
    EXPECT_EQ(loaded.Password, "");
}

} // namespace
} // namespace bs::test
