// SPDX-License-Identifier: GPL-3.0-or-later
// Messages about a failure say where and why: the drive whose archive refused a password
// another drive took, the drive that is full, the directory that could not be made.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/EngineSupport.h"
#include "engine/TwoDriveWorld.h"
#include "lang/GlobalTexts.h"
#include "support/FaultyPlatform.h"
#include "support/HostTree.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

class MessageSubjects : public ::testing::Test {
protected:
    MessageSubjects() : world(FolderFormat::Given) {}

    TFolder& Folder(Platform& platform) {
        set = world.Load(platform, *world.ui);
        TFolder& folder = *set->Folders[0].Folder;
        folder.IsEncrypted();
        return folder;
    }

    TwoDriveWorld world;
    std::unique_ptr<TFolderSet> set;
};

// D: holds an archive of an encryption under another password: the password opens C: only.
TEST_F(MessageSubjects, APasswordOneDriveRefusesNamesThatDrive) {
    TFolder& first = Folder(world.drives.Platform());
    first.Encrypt();
    ASSERT_EQ(first.State, fsEncrypted) << MessagesOf(*world.ui);
    const std::string definitionD = first.DefinitionFile('D');
    const std::string olderD = world.drives.ReadFile(definitionD);
    ASSERT_TRUE(first.Decrypt("secret123"));
    first.SetPassword("other456");
    ASSERT_TRUE(first.WriteDefinition());
    first.Encrypt();
    ASSERT_EQ(first.State, fsEncrypted) << MessagesOf(*world.ui);
    const std::string host = world.drives.HostPath(definitionD);
    fs::permissions(host, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_TRUE(WriteHostFile(host, olderD));

    TFolder& folder = Folder(world.drives.Platform());
    EXPECT_FALSE(folder.Decrypt("other456"));
    EXPECT_EQ(folder.PasswordRefusedOn, 'D');
    EXPECT_EQ(WrongPasswordText(folder),
              WithSubject(Texts().Msg_WrongPasswordEntered.Text(), "Docs: D:"));
    // A password no drive takes is simply wrong.
    EXPECT_FALSE(folder.Decrypt("nothing1"));
    EXPECT_EQ(WrongPasswordText(folder), Texts().Msg_WrongPasswordEntered.Text());
}

// The disk fills while the archive of C: is written: the message names the drive and that it
// is full.
TEST_F(MessageSubjects, AFullDiskIsNamedWithItsDrive) {
    class FillingPlatform : public FaultyPlatform {
    public:
        using FaultyPlatform::FaultyPlatform;
        std::int64_t DiskFree(char letter) override {
            return full ? 4096 : FaultyPlatform::DiskFree(letter);
        }
        bool full = false;
    };
    FillingPlatform filling(world.drives.Platform());
    TFolder& folder = Folder(filling);
    filling.BeforeCallWhere(
        [](FaultKind kind, const std::string& path) {
            return kind == FaultKind::Write && path.find(".NEW") != std::string::npos;
        },
        [&] {
            filling.full = true;
            filling.FailFrom(FaultKind::Write, int(filling.Calls(FaultKind::Write)));
        });
    folder.Encrypt();
    EXPECT_EQ(folder.State, fsDecrypted);
    ASSERT_FALSE(world.ui->messages.empty());
    const GlobalTexts& texts = Texts();
    EXPECT_EQ(world.ui->messages[0].text,
              WithSubject(texts.Msg_WriteFolderError.Text(), "Docs: C:") + "\r" +
                  texts.Text_NoSpace1.Text() + "C:" + texts.Text_NoSpace2.Text());
}

// A file stands where a directory of the archive goes: the message names the directory.
TEST_F(MessageSubjects, ADirectoryThatCannotBeMadeIsNamed) {
    TFolder& folder = Folder(world.drives.Platform());
    folder.Encrypt();
    ASSERT_EQ(folder.State, fsEncrypted) << MessagesOf(*world.ui);
    fs::remove_all(world.drives.HostPath("C:\\docs\\sub"));
    ASSERT_TRUE(world.drives.WriteFile("C:\\docs\\sub", "a file in the way"));

    EXPECT_TRUE(folder.Decrypt("secret123"));
    EXPECT_EQ(folder.State, fsEncrypted);
    ASSERT_FALSE(world.ui->messages.empty());
    EXPECT_EQ(world.ui->messages[0].text,
              WithSubject(Texts().Msg_CannotCreateDir.Text(), "C:\\docs\\sub"));
}

} // namespace
} // namespace bs::test
