// SPDX-License-Identifier: GPL-3.0-or-later
// A folder spread over two drives while one of them is away: nothing it holds may be lost, and
// the user is told which drive still holds encrypted files.
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/EngineSupport.h"
#include "engine/FolderDiskState.h"
#include "lang/GlobalTexts.h"
#include "support/FaultyPlatform.h"

namespace bs::test {
namespace {

class MissingDrive : public EngineTest {
protected:
    MissingDrive() {
        EXPECT_TRUE(drives.WriteFile("C:\\F\\a.txt", "alpha"));
        EXPECT_TRUE(drives.WriteFile("D:\\G\\precious.txt", "precious"));
        folder_ = MakeFolder("Fold", "secret123", {"C:\\F", "D:\\G"});
        fileId_ = folder_->FileId;
        folder_->Encrypt();
        EXPECT_EQ(folder_->State, fsEncrypted) << MessagesOf(ui);
        ui.messages.clear();
    }

    // Unmounts D (its directory is elsewhere for a while) or mounts it again.
    void SetDriveAway(bool away) { EXPECT_TRUE(drives.SetDriveAway('D', away)); }

    TFolder& Loaded() {
        set_ = LoadSet();
        EXPECT_EQ(set_->Folders.size(), 1u);
        return *set_->Folders.front().Folder;
    }

    std::unique_ptr<TFolder> folder_;
    std::unique_ptr<TFolderSet> set_;
    std::string fileId_;
};

TEST_F(MissingDrive, TheDrivesOfTheLastWriteAreRemembered) {
    EXPECT_EQ(RememberedDrives(context, fileId_), "CD");
    SetDriveAway(true);
    TFolder& folder = Loaded();
    EXPECT_TRUE(folder.IsEncrypted());
    EXPECT_EQ(folder.MissingDrives, "D");
    SetDriveAway(false);
}

TEST_F(MissingDrive, DecryptionRestoresWhatIsThereAndNamesTheMissingDrive) {
    SetDriveAway(true);
    TFolder& folder = Loaded();
    EXPECT_TRUE(folder.Decrypt("secret123"));
    EXPECT_EQ(drives.ReadFile("C:\\F\\a.txt"), "alpha");
    // Still incomplete, and the user learns which drive holds encrypted files.
    EXPECT_EQ(folder.State, fsEncrypted);
    EXPECT_TRUE(folder.IsIncomplete());
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_NE(ui.messages[0].text.find("D:"), std::string::npos) << MessagesOf(ui);

    // An encryption now is refused, and the restored files stay as they are.
    ui.messages.clear();
    folder.Encrypt();
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].caption, "Brackenshade - Folder incomplete");
    EXPECT_EQ(drives.ReadFile("C:\\F\\a.txt"), "alpha");
    SetDriveAway(false);
}

TEST_F(MissingDrive, AnArchiveOnTheReturnedDriveIsNeitherOverwrittenNorLost) {
    SetDriveAway(true);
    ASSERT_TRUE(Loaded().Decrypt("secret123"));
    SetDriveAway(false);
    const std::string archiveD = DefinitionBytes(*folder_, 'D');

    // One drive holding an archive is enough: the folder counts as encrypted.
    TFolder& folder = Loaded();
    EXPECT_TRUE(folder.IsEncrypted());
    EXPECT_FALSE(folder.IsIncomplete());
    EXPECT_TRUE(folder.IsPartlyDecrypted());
    // A definition write from a copy that believes the folder decrypted is refused.
    TFolder stale(context, "Fold", fileId_);
    stale.State = fsDecrypted;
    stale.SetPassword("secret123");
    stale.SetDirectories({"C:\\F", "D:\\G"});
    EXPECT_FALSE(stale.WriteDefinition());
    EXPECT_BYTES_EQ(DefinitionBytes(*folder_, 'D'), archiveD);
    // An encryption encrypts C, where the files are plain, and leaves D's archive as it is.
    ui.messages.clear();
    folder.Encrypt();
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    EXPECT_BYTES_EQ(DefinitionBytes(*folder_, 'D'), archiveD);
    EXPECT_FALSE(drives.Platform().Exists("C:\\F\\a.txt"));

    ui.replace.defaultAnswer = rrYesToAll;
    EXPECT_TRUE(Loaded().Decrypt("secret123"));
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    EXPECT_EQ(drives.ReadFile("D:\\G\\precious.txt"), "precious");
    EXPECT_EQ(drives.ReadFile("C:\\F\\a.txt"), "alpha");
    EXPECT_FALSE(Loaded().IsEncrypted());
}

// D goes away after its files were restored, just as the definition files are rewritten: its
// archive is still there (on the drive that is away), so the folder must not be shown
// decrypted. Everything comes back with the next decryption once D is back.
TEST_F(MissingDrive, ADriveGoneWhileTheDefinitionsAreWrittenLeavesTheFolderEncrypted) {
    FaultyPlatform faulty(drives.Platform());
    faulty.BeforeCall(FaultKind::Create, FolderDirectory('C') + "\\" + fileId_ + ".NEW",
                      [&] { SetDriveAway(true); });
    EngineContext watched = context;
    watched.platform = &faulty;
    TFolder folder(watched, "Fold", fileId_);
    folder.Decrypt("secret123");
    EXPECT_EQ(folder.State, fsEncrypted) << MessagesOf(ui);
    // A failed write of the folder, not a drive "left out" of it; and the files restored on D
    // are out of reach until it is back.
    ASSERT_EQ(ui.messages.size(), 2u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].caption, "Brackenshade - Write error");
    EXPECT_EQ(ui.messages[1].text, WithSubject(Texts().Msg_PlainCopiesLeft.Text(), "D:\\G"));
    SetDriveAway(false);

    ui.messages.clear();
    ui.replace.defaultAnswer = rrYesToAll;
    TFolder& again = Loaded();
    EXPECT_TRUE(again.IsEncrypted());
    EXPECT_TRUE(again.Decrypt("secret123"));
    EXPECT_EQ(again.State, fsDecrypted) << MessagesOf(ui);
    EXPECT_EQ(drives.ReadFile("C:\\F\\a.txt"), "alpha");
    EXPECT_EQ(drives.ReadFile("D:\\G\\precious.txt"), "precious");
    EXPECT_FALSE(Loaded().IsEncrypted());
}

// Loaded while both drives were there and decrypted, the folder loses D before the encryption:
// nothing is encrypted (D's files could not be), nothing is written, and the user is told.
TEST_F(MissingDrive, EncryptingAfterADriveWentAwaySinceLoadingIsRefused) {
    ui.replace.defaultAnswer = rrYesToAll;
    ASSERT_TRUE(Loaded().Decrypt("secret123"));
    TFolder& folder = Loaded();
    ASSERT_FALSE(folder.IsEncrypted());
    const std::string definitionC = DefinitionBytes(*folder_, 'C');
    SetDriveAway(true);
    ui.messages.clear();
    folder.Encrypt();
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].caption, "Brackenshade - Folder incomplete");
    EXPECT_EQ(drives.ReadFile("C:\\F\\a.txt"), "alpha");
    EXPECT_BYTES_EQ(DefinitionBytes(*folder_, 'C'), definitionC);
    SetDriveAway(false);
}

// A folder object made afresh while D is away counts as encrypted (D may hold its files), and
// writing its definition changes nothing on the disk.
TEST_F(MissingDrive, AFreshObjectOfAnIncompleteFolderCountsAsEncryptedAndWritesNothing) {
    ui.replace.defaultAnswer = rrYesToAll;
    ASSERT_TRUE(Loaded().Decrypt("secret123"));
    SetDriveAway(true);
    const std::string definitionC = DefinitionBytes(*folder_, 'C');
    TFolder fresh(context, "Fold", fileId_);
    fresh.SetDirectories({"C:\\F", "D:\\G"});
    EXPECT_TRUE(fresh.IsEncrypted());
    EXPECT_EQ(fresh.MissingDrives, "D");
    fresh.SetName("Renamed");
    fresh.SetDirectories({"C:\\F"});
    EXPECT_TRUE(fresh.WriteDefinition());
    EXPECT_BYTES_EQ(DefinitionBytes(*folder_, 'C'), definitionC);
    SetDriveAway(false);
}

} // namespace
} // namespace bs::test
