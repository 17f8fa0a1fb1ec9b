// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "common/DosDateTime.h"
#include "engine/EngineFixture.h"

namespace bs::test {
namespace {

const std::string kPassword = "the password that was forgotten";
const std::string kNewPassword = "a new password, written down this time";

// Each test builds its folder and then works on sets from LoadSet, so the checks see the folder as
// loaded again rather than the object that wrote it.
class StrongRecovery : public EngineTest {
protected:
    // A strong folder over C: and D: with a recovery key (its text form in recoveryText) or
    // without one.
    std::unique_ptr<TFolder> MakeStrongFolder(std::string* recoveryText) {
        // Both files get the same time and attributes, so a restored tree can be compared with the
        // snapshot taken before encryption.
        const std::int32_t t = PackDosDateTime(2022, 5, 6, 7, 8, 10);
        // The files differ in size (70000 and 1234 bytes) and seed, and sit on different drives,
        // so the folder spans both C: and D:.
        EXPECT_TRUE(drives.WriteFile("C:\\docs\\letter.txt", RandomBytes(70000, 3)));
        EXPECT_TRUE(drives.WriteFile("D:\\pics\\photo.bin", RandomBytes(1234, 4)));
        Touch("C:\\docs\\letter.txt", faArchive, t);
        Touch("D:\\pics\\photo.bin", faArchive, t);
        auto folder = std::make_unique<TFolder>(context, "Vault", "");
        folder->IsEncrypted();
        folder->Format = FolderFormat::Strong;
        // The cheapest parameters keep key derivation short; nothing here depends on its cost.
        folder->StrongKdf = strong::CheapestKdfParameters();
        // A null recoveryText gives a folder with no recovery slot, which the second test relies
        // on.
        EXPECT_TRUE(folder->SetStrongPassword(kPassword, recoveryText));
        folder->SetDirectories(Dirs());
        EXPECT_TRUE(folder->WriteDefinition()) << MessagesOf(ui);
        return folder;
    }

    std::vector<std::string> Dirs() const { return {"C:\\docs", "D:\\pics"}; }

    TFolder& OnlyFolder(TFolderSet& set) {
        // The count check reports the UI messages when loading produced more or fewer folders than
        // one.
        EXPECT_EQ(set.Folders.size(), 1u) << MessagesOf(ui);
        return *set.Folders.front().Folder;
    }

    // After a refused decryption neither file may be present on its drive.
    void ExpectNothingRestored() {
        EXPECT_FALSE(drives.Platform().Exists("C:\\docs\\letter.txt"));
        EXPECT_FALSE(drives.Platform().Exists("D:\\pics\\photo.bin"));
    }
};

TEST_F(StrongRecovery, ALostPasswordIsReplacedWithTheRecoveryKey) {
    std::string text;
    // The lambda discards the folder MakeStrongFolder returns, so that object is gone before
    // LoadSet, and the snapshot is taken while both files are still plain.
    const Tree before = [&] {
        MakeStrongFolder(&text);
        return Snapshot(Dirs());
    }();
    // SetStrongPassword must have filled in the text, and it must parse back into a key.
    ASSERT_FALSE(text.empty());
    auto key = strong::ParseRecoveryKey(text);
    ASSERT_TRUE(key.has_value()) << text;
    // Every drive's definition carries the slot; the key itself is in none of them.
    auto set = LoadSet();
    EXPECT_TRUE(OnlyFolder(*set).StrongKeys.hasRecovery);
    for (const char letter : {'C', 'D'}) {
        const std::string bytes = DefinitionBytes(OnlyFolder(*set), letter);
        // The first 16 raw bytes of the key are searched for in each drive's definition bytes, so
        // the key itself is never stored there.
        EXPECT_EQ(bytes.find(std::string(reinterpret_cast<const char*>(key->data()), 16)),
                  std::string::npos);
    }
    OnlyFolder(*set).Encrypt();
    ASSERT_EQ(OnlyFolder(*set).State, fsEncrypted) << MessagesOf(ui);
    // The archive's bytes are kept to show that a wrong key leaves them byte for byte unchanged.
    const std::string archiveC = drives.ReadFile(OnlyFolder(*set).DefinitionFile('C'));

    // Another key restores nothing and leaves the archives as they are.
    set = LoadSet();
    // A freshly made key stands for a wrong one: the slot exists, so the result is WrongKey rather
    // than NoRecoveryKey.
    EXPECT_EQ(OnlyFolder(*set).DecryptWithRecoveryKey(strong::NewRecoveryKey()),
              TFolder::Recovery::WrongKey);
    ExpectNothingRestored();
    EXPECT_BYTES_EQ(drives.ReadFile(OnlyFolder(*set).DefinitionFile('C')), archiveC);

    set = LoadSet();
    TFolder& folder = OnlyFolder(*set);
    ASSERT_EQ(folder.DecryptWithRecoveryKey(*key), TFolder::Recovery::Opened) << MessagesOf(ui);
    EXPECT_EQ(folder.State, fsDecrypted) << MessagesOf(ui);
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    EXPECT_EQ(Snapshot(Dirs()), before);

    // Then a new password: a new key pair and a new recovery key.
    const auto oldPublic = folder.StrongKeys.publicKey;
    folder.StrongKdf = strong::CheapestKdfParameters();
    std::string newText;
    ASSERT_TRUE(folder.SetStrongPassword(kNewPassword, &newText));
    // The new keys reach the drives only once SaveDefinition reports Done; the reload below reads
    // them from there.
    ASSERT_EQ(folder.SaveDefinition(), DiskOutcome::Done) << MessagesOf(ui);
    EXPECT_NE(newText, text);

    set = LoadSet();
    EXPECT_NE(OnlyFolder(*set).StrongKeys.publicKey, oldPublic);
    EXPECT_FALSE(OnlyFolder(*set).IsStrongPassword(kPassword));
    EXPECT_TRUE(OnlyFolder(*set).IsStrongPassword(kNewPassword));
    // The old recovery key opens nothing any more; the new one does.
    EXPECT_EQ(OnlyFolder(*set).DecryptWithRecoveryKey(*key), TFolder::Recovery::WrongKey);
    EXPECT_EQ(OnlyFolder(*set).DecryptWithRecoveryKey(*strong::ParseRecoveryKey(newText)),
              TFolder::Recovery::Opened);
    OnlyFolder(*set).Encrypt();
    ASSERT_EQ(OnlyFolder(*set).State, fsEncrypted) << MessagesOf(ui);
    set = LoadSet();
    // The old password must fail and restore nothing, while the new one brings back the original
    // tree.
    EXPECT_FALSE(OnlyFolder(*set).Decrypt(kPassword));
    ExpectNothingRestored();
    EXPECT_TRUE(OnlyFolder(*set).Decrypt(kNewPassword)) << MessagesOf(ui);
    EXPECT_EQ(Snapshot(Dirs()), before);
}

TEST_F(StrongRecovery, AFolderMadeWithoutARecoveryKeyHasNoSlot) {
    MakeStrongFolder(nullptr)->Encrypt();
    auto set = LoadSet();
    EXPECT_FALSE(OnlyFolder(*set).StrongKeys.hasRecovery);
    // Without a slot the result is NoRecoveryKey, and the folder stays encrypted with nothing
    // restored.
    EXPECT_EQ(OnlyFolder(*set).DecryptWithRecoveryKey(strong::NewRecoveryKey()),
              TFolder::Recovery::NoRecoveryKey);
    ExpectNothingRestored();
    EXPECT_EQ(OnlyFolder(*set).State, fsEncrypted);
}

TEST_F(StrongRecovery, AConvertedFolderGetsARecoveryKey) {
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
    // A folder made by MakeFolder, still unencrypted, is converted to the strong format with a new
    // password, which yields a recovery key.
    MakeFolder("Docs", "secret123", {"C:\\docs"});
    auto set = LoadSet();
    TFolder& given = OnlyFolder(*set);
    ASSERT_FALSE(given.IsEncrypted());
    given.StrongKdf = strong::CheapestKdfParameters();
    std::string text;
    ASSERT_TRUE(given.ConvertToStrong(kPassword, &text));
    ASSERT_EQ(given.SaveDefinition(), DiskOutcome::Done) << MessagesOf(ui);
    given.Encrypt();
    ASSERT_EQ(given.State, fsEncrypted) << MessagesOf(ui);
    set = LoadSet();
    ASSERT_EQ(OnlyFolder(*set).DecryptWithRecoveryKey(*strong::ParseRecoveryKey(text)),
              TFolder::Recovery::Opened);
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha");
}

} // namespace
} // namespace bs::test
