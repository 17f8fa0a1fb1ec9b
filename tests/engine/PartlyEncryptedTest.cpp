// SPDX-License-Identifier: GPL-3.0-or-later
// A folder plain on one drive while another drive still holds its archive (a decryption with a
// drive away, or another configuration sharing the drive) is a state of its own: it is not shown
// encrypted, an encryption encrypts the plain drive without touching the archive, and a
// decryption restores the archived drive.
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/Foldset.h"

namespace bs::test {
namespace {

class PartlyEncrypted : public EngineTest {
protected:
    PartlyEncrypted() {
        EXPECT_TRUE(drives.WriteFile("C:\\F\\a.txt", "alpha"));
        EXPECT_TRUE(drives.WriteFile("D:\\G\\b.txt", "beta"));
        auto folder = MakeFolder("Fold", "secret123", {"C:\\F", "D:\\G"});
        fileId = folder->FileId;
        folder->Encrypt();
        EXPECT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
        // Decrypted while D was away: C is plain, D still holds its archive.
        EXPECT_TRUE(drives.SetDriveAway('D', true));
        EXPECT_TRUE(Loaded().Decrypt("secret123"));
        EXPECT_TRUE(drives.SetDriveAway('D', false));
        ui.messages.clear();
        archiveD = DefinitionBytes(*folder, 'D');
        definition = std::move(folder);
    }

    TFolder& Loaded() {
        set = LoadSet();
        EXPECT_EQ(set->Folders.size(), 1u);
        return *set->Folders.front().Folder;
    }

    std::string fileId;
    std::string archiveD;
    std::unique_ptr<TFolder> definition; // for reading the definition files
    std::unique_ptr<TFolderSet> set;
};

TEST_F(PartlyEncrypted, IsAStateOfItsOwn) {
    TFolder& folder = Loaded();
    EXPECT_TRUE(folder.IsEncrypted()); // an archive is there: it needs the password
    EXPECT_TRUE(folder.IsPartlyEncrypted());
    EXPECT_EQ(folder.PlainDrives, "C");
    EXPECT_EQ(drives.ReadFile("C:\\F\\a.txt"), "alpha");
}

TEST_F(PartlyEncrypted, EncryptionEncryptsThePlainDriveAndLeavesTheArchiveAlone) {
    TFolder& folder = Loaded();
    folder.Encrypt();
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    EXPECT_EQ(folder.State, fsEncrypted);
    EXPECT_FALSE(folder.IsPartlyEncrypted());
    EXPECT_FALSE(drives.Platform().Exists("C:\\F\\a.txt"));
    EXPECT_BYTES_EQ(DefinitionBytes(*definition, 'D'), archiveD);
    EXPECT_FALSE(Loaded().IsPartlyEncrypted());

    ui.replace.defaultAnswer = rrYesToAll;
    EXPECT_TRUE(Loaded().Decrypt("secret123"));
    EXPECT_EQ(drives.ReadFile("C:\\F\\a.txt"), "alpha");
    EXPECT_EQ(drives.ReadFile("D:\\G\\b.txt"), "beta");
    EXPECT_FALSE(Loaded().IsEncrypted());
}

TEST_F(PartlyEncrypted, DecryptionRestoresTheArchivedDrive) {
    TFolder& folder = Loaded();
    EXPECT_TRUE(folder.Decrypt("secret123"));
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    EXPECT_EQ(folder.State, fsDecrypted);
    EXPECT_EQ(drives.ReadFile("C:\\F\\a.txt"), "alpha");
    EXPECT_EQ(drives.ReadFile("D:\\G\\b.txt"), "beta");
}

// The session end (and encrypt-all) encrypts such a folder like any other.
TEST_F(PartlyEncrypted, EncryptAllIncludesIt) {
    Loaded();
    set->EncryptAll();
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    TFolder& after = Loaded();
    EXPECT_TRUE(after.IsEncrypted());
    EXPECT_FALSE(after.IsPartlyEncrypted());
    EXPECT_FALSE(drives.Platform().Exists("C:\\F\\a.txt"));
}

// The plain drive's stored password is used only when it opens the archive already there: a
// folder never ends with archives under two passwords.
TEST_F(PartlyEncrypted, APlainDrivePasswordThatDoesNotOpenTheArchiveIsNotUsed) {
    ASSERT_TRUE(drives.WriteFile("C:\\H\\x.txt", "x"));
    auto other = MakeFolder("Other", "different", {"C:\\H"});
    const std::string path = "C:\\Brackenshade.DIR\\" + fileId + ".FLD";
    ASSERT_TRUE(drives.Platform().SetAttributes(path, faArchive));
    ASSERT_TRUE(drives.WriteFile(path, DefinitionBytes(*other, 'C')));
    const std::string otherPath = "C:\\Brackenshade.DIR\\" + other->FileId + ".FLD";
    ASSERT_TRUE(drives.Platform().SetAttributes(otherPath, faArchive));
    ASSERT_TRUE(drives.Platform().DeleteFile(otherPath));
    TFolder& folder = Loaded();
    ASSERT_TRUE(folder.IsPartlyEncrypted());
    folder.Encrypt();
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].caption, "Brackenshade - Write error");
    EXPECT_BYTES_EQ(DefinitionBytes(*definition, 'D'), archiveD);
    EXPECT_EQ(drives.ReadFile("C:\\H\\x.txt"), "x");
    EXPECT_EQ(drives.ReadFile("C:\\F\\a.txt"), "alpha");
}

} // namespace
} // namespace bs::test
