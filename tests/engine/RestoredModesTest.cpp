// SPDX-License-Identifier: GPL-3.0-or-later
// What a round trip keeps besides the files' bytes: directory modes and directories that were
// empty, and that nobody else can read a restored file before it is complete.
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/EngineSupport.h"
#include "engine/RestoreJournal.h"
#include "lang/GlobalTexts.h"

namespace bs::test {
namespace {

class RestoredModes : public EngineTest {
protected:
    RestoredModes() {
        EXPECT_TRUE(drives.WriteFile("C:\\F\\open\\a.txt", RandomBytes(30000, 1)));
        EXPECT_TRUE(drives.WriteFile("C:\\F\\private\\secret.txt", RandomBytes(40000, 2)));
        EXPECT_TRUE(drives.WriteFile("C:\\F\\group\\deep\\g.txt", "g"));
        EXPECT_TRUE(drives.WriteFile("C:\\F\\group\\h.txt", "h"));
        EXPECT_TRUE(drives.MakeDirectory("C:\\F\\empty"));
        Platform& platform = drives.Platform();
        for (const auto& [dir, mode] : kModes)
            EXPECT_TRUE(platform.SetMode(dir, mode));
        platform.SetMode("C:\\F\\private\\secret.txt", 0600);
        platform.SetMode("C:\\F\\open\\a.txt", 0644);
    }

    const std::vector<std::pair<std::string, int>> kModes = {{"C:\\F\\open", 0755},
                                                             {"C:\\F\\private", 0700},
                                                             {"C:\\F\\group", 0750},
                                                             {"C:\\F\\group\\deep", 0710},
                                                             {"C:\\F\\empty", 0750}};
};

TEST_F(RestoredModes, DirectoryModesAndEmptyDirectoriesSurviveARoundTrip) {
    auto folder = MakeFolder("Fold", "secret123", {"C:\\F"});
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    // The emptied subdirectories went; the one that was empty before stayed.
    EXPECT_FALSE(drives.Platform().Exists("C:\\F\\private"));
    EXPECT_TRUE(drives.Platform().Exists("C:\\F\\empty"));

    ASSERT_TRUE(folder->Decrypt("secret123"));
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    for (const auto& [dir, mode] : kModes)
        EXPECT_EQ(drives.Platform().GetMode(dir), mode) << dir;
}

TEST_F(RestoredModes, AFileIsPrivateUntilItIsComplete) {
    auto folder = MakeFolder("Fold", "secret123", {"C:\\F"});
    SetTrashFiles(false);
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    // One of them is replaced: the file in the way stays as it is until the run commits.
    ASSERT_TRUE(drives.WriteFile("C:\\F\\open\\a.txt", "old"));
    drives.Platform().SetMode("C:\\F\\open\\a.txt", 0644);
    std::vector<int> seen;
    bool replacedEarly = false;
    ui.onProcessMessages = [&](int) {
        if (ui.progress.caption != "Decrypting...")
            return;
        // Every file being written is a private file of the run.
        std::vector<SearchRec> entries;
        drives.Platform().FindFiles(ui.progress.directory + "\\*.*", faAnyFile & ~faVolumeId,
                                    entries);
        for (const SearchRec& rec : entries)
            if (IsRestoringName(rec.Name, folder->FileId))
                seen.push_back(drives.Platform().GetMode(ui.progress.directory + "\\" + rec.Name));
        replacedEarly = replacedEarly || drives.ReadFile("C:\\F\\open\\a.txt") != "old";
    };
    ASSERT_TRUE(folder->Decrypt("secret123"));
    ui.onProcessMessages = nullptr;
    ASSERT_FALSE(seen.empty());
    for (int mode : seen)
        EXPECT_EQ(mode, 0600);
    EXPECT_FALSE(replacedEarly);
    EXPECT_EQ(drives.Platform().GetMode("C:\\F\\open\\a.txt"), 0644);
}

// An archive written elsewhere records no directory modes: a directory it makes is never more
// open than the one holding it.
TEST_F(RestoredModes, AnUnrecordedDirectoryIsNoMoreOpenThanItsParent) {
    ASSERT_TRUE(drives.MakeDirectory("C:\\G"));
    drives.Platform().SetMode("C:\\G", 0700);
    ASSERT_TRUE(drives.WriteFile(
        "C:\\Brackenshade.DIR\\123456.FLD",
        BuildArchive("Other", {"C:\\G"}, "secret123", {{"C:\\G\\sub\\x.txt", "x"}})));
    auto set = LoadSet();
    ASSERT_EQ(set->Folders.size(), 1u) << MessagesOf(ui);
    ASSERT_TRUE(set->Folders[0].Folder->Decrypt("secret123"));
    EXPECT_EQ(drives.ReadFile("C:\\G\\sub\\x.txt"), "x");
    EXPECT_EQ(drives.Platform().GetMode("C:\\G\\sub") & ~0700, 0);
}

// Anyone can write an archive (a strong one is sealed to a public key): set-user-ID and
// set-group-ID bits are never restored from one, and the user learns which paths lost them.
TEST_F(RestoredModes, SetIdBitsAreNeverRestored) {
    Platform& platform = drives.Platform();
    ASSERT_TRUE(platform.SetMode("C:\\F\\open\\a.txt", 04755));
    ASSERT_TRUE(platform.SetMode("C:\\F\\group", 02750));
    ASSERT_EQ(platform.GetMode("C:\\F\\open\\a.txt"), 04755);
    auto folder = MakeFolder("Fold", "secret123", {"C:\\F"});
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    ASSERT_TRUE(folder->Decrypt("secret123"));
    EXPECT_EQ(platform.GetMode("C:\\F\\open\\a.txt"), 0755);
    EXPECT_EQ(platform.GetMode("C:\\F\\group"), 0750);
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text,
              WithSubject(Texts().Msg_SetIdBitsDropped.Text(), "C:\\F\\group\rC:\\F\\open\\a.txt"));
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Warning);
}

} // namespace
} // namespace bs::test
