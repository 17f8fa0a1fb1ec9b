// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration directory remembers each folder's format and key: an encryption of a
// folder whose definition file was replaced (another public key, or the given format in place
// of the strong one) is refused before anything is written or wiped.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/EngineFixture.h"
#include "engine/EngineSupport.h"
#include "engine/FolderPins.h"
#include "engine/StrongDefinition.h"
#include "lang/GlobalTexts.h"

namespace bs::test {
namespace {

const std::string kPassword = "the owner's strong password";

class FolderPins : public EngineTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
        ASSERT_TRUE(drives.WriteFile("D:\\pics\\b.bin", "beta"));
    }

    std::unique_ptr<TFolder> MakeStrong() {
        auto folder = std::make_unique<TFolder>(context, "Vault", "");
        folder->IsEncrypted();
        folder->Format = FolderFormat::Strong;
        folder->StrongKdf = strong::CheapestKdfParameters();
        EXPECT_TRUE(folder->SetStrongPassword(kPassword));
        folder->SetDirectories(Dirs());
        EXPECT_TRUE(folder->WriteDefinition()) << MessagesOf(ui);
        return folder;
    }

    static std::vector<std::string> Dirs() { return {"C:\\docs", "D:\\pics"}; }

    // Rewrites the folder's definition files as someone else would: not through the program's
    // own key or format choices (nothing is remembered by it).
    void Forge(const TFolder& forged) {
        for (char letter : {'C', 'D'}) {
            auto file = drives.Platform().Create(forged.DefinitionFile(letter), 0600);
            ASSERT_TRUE(file);
            ASSERT_TRUE(WriteDecryptedDefinition(*file, forged, forged.DirectoriesOnDrive(letter)));
        }
    }

    // Someone else's strong folder of that name and FileId, written in the folder's place.
    void ForgeStrong(const std::string& name, const std::string& fileId) {
        TFolder forged(context, name, fileId);
        forged.Format = FolderFormat::Strong;
        forged.StrongKdf = strong::CheapestKdfParameters();
        forged.State = fsDecrypted;
        ASSERT_TRUE(forged.SetStrongPassword("someone else's password"));
        forged.SetDirectories(Dirs());
        Forge(forged);
    }

    TFolder& Only(TFolderSet& set) {
        EXPECT_EQ(set.Folders.size(), 1u) << MessagesOf(ui);
        return *set.Folders.front().Folder;
    }

    // Encrypts the folder as a fresh start of the program would and expects the refusal,
    // with nothing on the disks changed.
    void ExpectRefused(const std::string& fileId) {
        const std::string c = drives.ReadFile("C:\\Brackenshade.DIR\\" + fileId + ".FLD");
        const std::string d = drives.ReadFile("D:\\Brackenshade.DIR\\" + fileId + ".FLD");
        ui.messages.clear();
        auto set = LoadSet();
        Only(*set).Encrypt();
        EXPECT_NE(Only(*set).State, fsEncrypted);
        ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
        EXPECT_EQ(ui.messages[0].text,
                  WithSubject(Texts().Msg_DefinitionReplaced.Text(), Only(*set).Name));
        EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha");
        EXPECT_EQ(drives.ReadFile("D:\\pics\\b.bin"), "beta");
        EXPECT_BYTES_EQ(drives.ReadFile("C:\\Brackenshade.DIR\\" + fileId + ".FLD"), c);
        EXPECT_BYTES_EQ(drives.ReadFile("D:\\Brackenshade.DIR\\" + fileId + ".FLD"), d);
    }

    std::string PinsFile() const { return drives.ConfigDir() + "/FolderKeys.INI"; }
};

TEST_F(FolderPins, AReplacedPublicKeyIsRefusedBeforeAnythingIsWrittenOrWiped) {
    auto folder = MakeStrong();
    ASSERT_NO_FATAL_FAILURE(ForgeStrong(folder->Name, folder->FileId));
    ExpectRefused(folder->FileId);

    // The owner's file back: encrypted as usual, and decrypted with the owner's password.
    Forge(*folder);
    auto set = LoadSet();
    Only(*set).Encrypt();
    ASSERT_EQ(Only(*set).State, fsEncrypted) << MessagesOf(ui);
    set = LoadSet();
    EXPECT_TRUE(Only(*set).Decrypt(kPassword)) << MessagesOf(ui);
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha");
}

// One drive's file replaced by one of another key pair while nothing is remembered (a new
// configuration directory): the drives disagree, and neither key is taken, so nothing is
// sealed to a key the owner may not have.
TEST_F(FolderPins, DrivesThatDisagreeOnTheKeyAreNotEncrypted) {
    auto folder = MakeStrong();
    TFolder other(context, "Vault", folder->FileId);
    other.Format = FolderFormat::Strong;
    other.StrongKdf = strong::CheapestKdfParameters();
    other.State = fsDecrypted;
    ASSERT_TRUE(other.SetStrongPassword("someone else's password"));
    other.SetDirectories(Dirs());
    {
        auto file = drives.Platform().Create(other.DefinitionFile('D'), 0600);
        ASSERT_TRUE(file);
        ASSERT_TRUE(WriteDecryptedDefinition(*file, other, other.DirectoriesOnDrive('D')));
    }
    ASSERT_EQ(::unlink(PinsFile().c_str()), 0);
    ExpectRefused(folder->FileId);
}

TEST_F(FolderPins, AFormatReplacedEitherWayIsRefused) {
    // Downgrade: the strong folder's files replaced by given-format ones.
    auto strongFolder = MakeStrong();
    TFolder given(context, strongFolder->Name, strongFolder->FileId);
    given.State = fsDecrypted;
    given.SetPassword("attacker1");
    given.SetDirectories(Dirs());
    Forge(given);
    ExpectRefused(strongFolder->FileId);
    strongFolder->DeleteDefinitionFiles();

    // Upgrade: a given folder's files replaced by strong ones (sealed to someone's key).
    auto givenFolder = MakeFolder("Plain", "secret123", Dirs());
    ASSERT_NO_FATAL_FAILURE(ForgeStrong(givenFolder->Name, givenFolder->FileId));
    ExpectRefused(givenFolder->FileId);
}

TEST_F(FolderPins, ANewKeyPairOrAConversionByTheProgramIsRemembered) {
    auto folder = MakeStrong();
    // A password change makes a new key pair: the program's own, so encrypting goes on.
    auto set = LoadSet();
    ASSERT_FALSE(Only(*set).IsEncrypted());
    Only(*set).StrongKdf = strong::CheapestKdfParameters();
    ASSERT_TRUE(Only(*set).SetStrongPassword("a changed strong password"));
    ASSERT_EQ(Only(*set).SaveDefinition(), DiskOutcome::Done) << MessagesOf(ui);
    set = LoadSet();
    Only(*set).Encrypt();
    ASSERT_EQ(Only(*set).State, fsEncrypted) << MessagesOf(ui);
    EXPECT_TRUE(LoadSet()->Folders.front().Folder->Decrypt("a changed strong password"));

    // A given folder converted by the program.
    folder->DeleteDefinitionFiles();
    auto given = MakeFolder("Plain", "secret123", Dirs());
    set = LoadSet();
    ASSERT_FALSE(Only(*set).IsEncrypted());
    Only(*set).StrongKdf = strong::CheapestKdfParameters();
    ASSERT_TRUE(Only(*set).ConvertToStrong(kPassword));
    ASSERT_EQ(Only(*set).SaveDefinition(), DiskOutcome::Done) << MessagesOf(ui);
    set = LoadSet();
    Only(*set).Encrypt();
    EXPECT_EQ(Only(*set).State, fsEncrypted) << MessagesOf(ui);
}

TEST_F(FolderPins, ADecryptionProvesTheKeyAndAnUnrememberedFolderIsRememberedAtItsEncryption) {
    auto folder = MakeStrong();
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    // Something else remembered (a configuration from a backup, say): the password proves the
    // key, and the next encryption goes on.
    ASSERT_TRUE(drives.Platform().WriteProfileString(PinsFile(), "FolderKeys", folder->FileId,
                                                     "strong 00"));
    auto set = LoadSet();
    ASSERT_TRUE(Only(*set).Decrypt(kPassword)) << MessagesOf(ui);
    EXPECT_EQ(MatchFolderPin(context, Only(*set)), PinMatch::Same);

    // Nothing remembered (a folder from before this was kept): its first encryption remembers
    // it, so a key replaced after that is refused.
    std::remove(PinsFile().c_str());
    set = LoadSet();
    Only(*set).Encrypt();
    ASSERT_EQ(Only(*set).State, fsEncrypted) << MessagesOf(ui);
    EXPECT_EQ(MatchFolderPin(context, Only(*set)), PinMatch::Same);
    set = LoadSet();
    ASSERT_TRUE(Only(*set).Decrypt(kPassword)) << MessagesOf(ui);
    ASSERT_NO_FATAL_FAILURE(ForgeStrong(folder->Name, folder->FileId));
    ExpectRefused(folder->FileId);

    // The file is private, and a deleted folder is forgotten.
    struct stat info {};
    ASSERT_EQ(::stat(PinsFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    set = LoadSet();
    ASSERT_EQ(Only(*set).DeleteFromDisk(), DiskOutcome::Done);
    EXPECT_EQ(MatchFolderPin(context, *folder), PinMatch::NoneRemembered);
}

// [FolderRuns] takes only the form it writes: anything else remembers nothing.
TEST(FolderRunValue, OnlyTheWrittenFormIsTaken) {
    strong::RunIdentity run;
    run.time = 1797207570;
    for (std::size_t i = 0; i < run.id.size(); ++i)
        run.id[i] = static_cast<std::uint8_t>(0xA0 + i);
    const std::string hex = "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf";
    EXPECT_EQ(RunValue(run, 2), hex + " 1797207570");
    EXPECT_EQ(RunValue(run, 3), hex + " 1797207570 3");
    struct Case {
        std::string text;
        bool taken;
        unsigned version;
    };
    const Case cases[] = {
        {hex + " 1797207570", true, 2},
        {hex + " 1797207570 3", true, 3},
        {"A0A1A2A3A4A5A6A7A8A9AAABACADAEAF 1797207570", false, 0},
        {"a0a1a2a3a4a5a6a7a8a9aaabacadaeAf 1797207570", false, 0},
        {hex + " 0", false, 0},
        {hex + " 01797207570", false, 0},
        {hex + " ", false, 0},
        {hex + " 1797207570 2", false, 0},
        {hex + " 1797207570 03", false, 0},
        {hex + " 1797207570 ", false, 0},
        {hex + "  1797207570", false, 0},
        {hex + " -1", false, 0},
        {hex + " 18446744073709551616", false, 0},
        {std::string(32, '0') + " 1797207570", false, 0},
        {hex.substr(2) + " 1797207570", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        strong::RunIdentity parsed;
        unsigned version = 0;
        EXPECT_EQ(ParseRunValue(c.text, parsed, &version), c.taken);
        if (c.taken) {
            EXPECT_EQ(parsed, run);
            EXPECT_EQ(version, c.version);
        }
    }
}

} // namespace
} // namespace bs::test
