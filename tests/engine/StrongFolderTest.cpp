// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "common/DosDateTime.h"
#include "common/LittleEndian.h"
#include "engine/EngineFixture.h"
#include "lang/GlobalTexts.h"

namespace bs::test {
namespace {

// Forty characters and more, with characters code page 1252 lacks.
const std::string kPassword =
    "long strong password, forty plus: 0123456789 \xE6\x97\xA5\xE6\x9C\xAC";

// Builds strong folders over a fixed tree of random files on C: and D:, so each test can encrypt,
// reload and compare what comes back against a snapshot taken beforehand.
class StrongFolder : public EngineTest {
protected:
    // Makes a decrypted strong folder named Vault with no file id, the cheapest key-derivation
    // parameters and kPassword, then writes its definition files; callers that drop the returned
    // pointer reach the folder again only through LoadSet reading those files.
    std::unique_ptr<TFolder> MakeStrongFolder(const std::vector<std::string>& directories) {
        auto folder = std::make_unique<TFolder>(context, "Vault", "");
        folder->IsEncrypted();
        folder->Format = FolderFormat::Strong;
        folder->StrongKdf = strong::CheapestKdfParameters();
        EXPECT_TRUE(folder->SetStrongPassword(kPassword));
        folder->SetDirectories(directories);
        EXPECT_TRUE(folder->WriteDefinition()) << MessagesOf(ui);
        return folder;
    }

    // Five files cover an empty one, a read-only one, a hidden one with a non-ASCII name, one of 3
    // * 65536 + 11 bytes two directories deep, and one on D:. The first draws its bytes with seed
    // 11, after which seed is 12 and its time is t + 24; the next gets t + 26, and so on, always
    // whole even seconds apart.
    void MakeTree() {
        const std::int32_t t = PackDosDateTime(2021, 3, 14, 15, 9, 26);
        struct File {
            const char* path;
            std::size_t size;
            int attr;
        };
        const File files[] = {
            {"C:\\docs\\empty.txt", 0, faArchive},
            {"C:\\docs\\quarterly-report-zeta.txt", 123457, faArchive | faReadOnly},
            {"C:\\docs\\Caf\xE9 \xC4pfel.txt", 40, faArchive | faHidden},
            {"C:\\docs\\sub\\deeper\\chunked.bin", 3 * 65536 + 11, faArchive},
            {"D:\\pics\\holiday-photo-omega.bin", 20000, faArchive},
        };
        unsigned seed = 11;
        for (const File& f : files) {
            ASSERT_TRUE(drives.WriteFile(f.path, RandomBytes(f.size, seed++)));
            Touch(f.path, f.attr, t + static_cast<std::int32_t>(2 * seed));
        }
        // One file gets a mode of its own, so the snapshot comparison also covers a restored mode.
        drives.Platform().SetMode("C:\\docs\\empty.txt", 0640);
    }

    std::vector<std::string> Dirs() const { return {"C:\\docs", "D:\\pics"}; }

    TFolder& OnlyFolder(TFolderSet& set) {
        EXPECT_EQ(set.Folders.size(), 1u) << MessagesOf(ui);
        return *set.Folders.front().Folder;
    }
};

// The tree is snapshotted before the folder exists, and the folder object is dropped at once:
// every later step works only from the definition files on disk.
TEST_F(StrongFolder, RoundTripsOverTwoDrivesAndEncryptsWithoutAPassword) {
    MakeTree();
    const Tree before = Snapshot(Dirs());
    MakeStrongFolder(Dirs());

    // A fresh start knows no password: encrypting all folders still encrypts this one.
    auto set = LoadSet();
    ASSERT_EQ(OnlyFolder(*set).Format, FolderFormat::Strong);
    // EncryptAll runs with no password known; the strong folder must still end encrypted with no
    // message, and every original file must be gone.
    set->EncryptAll();
    ASSERT_EQ(OnlyFolder(*set).State, fsEncrypted) << MessagesOf(ui);
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    for (const auto& [path, state] : before)
        EXPECT_FALSE(drives.Platform().Exists(path)) << path;

    // A fresh set again, so decryption starts from the encrypted definition files alone; the
    // result must equal the first snapshot in every field it records.
    set = LoadSet();
    TFolder& folder = OnlyFolder(*set);
    ASSERT_TRUE(folder.IsEncrypted());
    ASSERT_TRUE(folder.Decrypt(kPassword)) << MessagesOf(ui);
    EXPECT_EQ(folder.State, fsDecrypted);
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    EXPECT_EQ(Snapshot(Dirs()), before);

    // Decrypted, it is still strong and encrypts again without its password.
    set = LoadSet();
    EXPECT_FALSE(OnlyFolder(*set).IsEncrypted());
    OnlyFolder(*set).Encrypt();
    EXPECT_EQ(OnlyFolder(*set).State, fsEncrypted) << MessagesOf(ui);
}

// Every form in which a name, path or size could show in a file.
std::vector<std::string> Traces(const std::string& path, std::int64_t size) {
    const std::string name = path.substr(path.rfind('\\') + 1);
    const std::string relative = path.substr(3);
    std::string le32(4, '\0'), le64(8, '\0');
    PutInt32LE(reinterpret_cast<std::uint8_t*>(le32.data()), static_cast<std::int32_t>(size));
    for (int i = 0; i < 8; ++i)
        le64[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return {name, relative, path, std::to_string(size), le32, le64};
}

TEST_F(StrongFolder, ItsDefinitionFilesHoldNoNamePathSizeOrPassword) {
    MakeTree();
    const Tree before = Snapshot(Dirs());
    auto folder = MakeStrongFolder(Dirs());
    auto look = [&](const char* state) {
        for (char letter : {'C', 'D'}) {
            const std::string bytes = DefinitionBytes(*folder, letter);
            ASSERT_FALSE(bytes.empty());
            // Only traces of four bytes or more, from the three files over 1000 bytes, are sought,
            // since shorter strings could turn up by chance in random-looking bytes; the empty and
            // 40-byte files yield no trace.
            for (const auto& [path, file] : before)
                for (const std::string& trace :
                     Traces(path, static_cast<std::int64_t>(file.bytes.size())))
                    if (trace.size() >= 4 && file.bytes.size() > 1000) {
                        EXPECT_EQ(bytes.find(trace), std::string::npos)
                            << state << " file on " << letter << " shows " << path;
                    }
            // Fragments of two file names and the password's opening words are sought whatever the
            // size filter left out.
            EXPECT_EQ(bytes.find("quarterly"), std::string::npos) << state;
            EXPECT_EQ(bytes.find("holiday"), std::string::npos) << state;
            EXPECT_EQ(bytes.find("long strong password"), std::string::npos) << state;
        }
    };
    look("decrypted");
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    look("encrypted");
}

TEST_F(StrongFolder, APasswordDifferingInItsFortiethCharacterRestoresNothing) {
    MakeTree();
    const Tree before = Snapshot(Dirs());
    MakeStrongFolder(Dirs())->Encrypt();
    const std::string archive =
        drives.ReadFile(LoadSet()->Folders.front().Folder->DefinitionFile('C'));
    // kPassword[39] is '5', the sixth digit, so wrong holds 'x' there; the 39-character prefix is
    // refused too, so neither a changed nor a missing fortieth character goes unnoticed.
    std::string wrong = kPassword;
    wrong[39] = wrong[39] == 'x' ? 'y' : 'x';
    auto set = LoadSet();
    EXPECT_FALSE(OnlyFolder(*set).Decrypt(wrong));
    EXPECT_FALSE(OnlyFolder(*set).Decrypt(kPassword.substr(0, 39)));
    for (const auto& [path, state] : before)
        EXPECT_FALSE(drives.Platform().Exists(path)) << path;
    EXPECT_BYTES_EQ(drives.ReadFile(OnlyFolder(*set).DefinitionFile('C')), archive);
    EXPECT_EQ(OnlyFolder(*set).State, fsEncrypted);
}

TEST_F(StrongFolder, EverySingleByteFlipOfAnEncryptedDefinitionFileIsRefused) {
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
    auto folder = MakeStrongFolder({"C:\\docs"});
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    const std::string path = folder->DefinitionFile('C');
    const std::string good = drives.ReadFile(path);
    // Keeping the file under 600 bytes bounds the loop below to as many loads and decryption
    // attempts.
    ASSERT_LT(good.size(), 600u);
    const std::string& damagedText = Texts().Msg_StrongDamaged.Text();
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::string flipped = good;
        // XOR with 0x20 flips one bit of byte i, e.g. 'a' (0x61) becomes 'A' (0x41); each damaged
        // copy is loaded afresh and every folder the load yields is asked to decrypt, which may be
        // none when the load itself refuses the file.
        flipped[i] = static_cast<char>(flipped[i] ^ 0x20);
        ASSERT_TRUE(drives.WriteFile(path, flipped));
        ui.messages.clear();
        auto set = LoadSet();
        for (auto& item : set->Folders)
            item.Folder->Decrypt(kPassword);
        EXPECT_FALSE(drives.Platform().Exists("C:\\docs\\a.txt")) << "byte " << i;
        EXPECT_BYTES_EQ(drives.ReadFile(path), flipped);
        // Refused with a message that says so, never as a wrong password alone.
        ASSERT_FALSE(ui.messages.empty()) << "byte " << i;
        const RecordedMessage& last = ui.messages.back();
        // Either the decryption reports the damage, or the load refused the file under the
        // read-error caption.
        EXPECT_TRUE(last.text.find(damagedText) != std::string::npos ||
                    last.caption == Texts().Title_FolderReadError.Text())
            << "byte " << i << ": " << MessagesOf(ui);
    }
    // With the original bytes back the folder still decrypts, so each refusal above came from its
    // flipped byte alone.
    ASSERT_TRUE(drives.WriteFile(path, good));
    auto set = LoadSet();
    EXPECT_TRUE(OnlyFolder(*set).Decrypt(kPassword)) << MessagesOf(ui);
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha");
}

TEST_F(StrongFolder, AnArchiveCutShortRestoresNothingAndStays) {
    MakeTree();
    auto folder = MakeStrongFolder(Dirs());
    folder->Encrypt();
    const std::string path = folder->DefinitionFile('C');
    const std::string good = drives.ReadFile(path);
    // Cutting the last 100 bytes drops the archive's end; Decrypt still returns true because the
    // damage is reported by message, not as a wrong password, and nothing on either drive is
    // restored.
    const std::string cut = good.substr(0, good.size() - 100);
    ASSERT_TRUE(drives.WriteFile(path, cut));
    auto set = LoadSet();
    EXPECT_TRUE(OnlyFolder(*set).Decrypt(kPassword));
    EXPECT_FALSE(drives.Platform().Exists("C:\\docs\\empty.txt"));
    EXPECT_FALSE(drives.Platform().Exists("D:\\pics\\holiday-photo-omega.bin"));
    EXPECT_BYTES_EQ(drives.ReadFile(path), cut);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find(Texts().Msg_StrongDamaged.Text()), std::string::npos);
}

// A folder of the given format is converted by switching its format, setting a strong password and
// clearing the old one before rewriting its definition; reloaded, it holds no password, encrypts,
// and opens only with the strong password, not the old one.
TEST_F(StrongFolder, AGivenFolderConvertsWhileDecrypted) {
    MakeTree();
    const Tree before = Snapshot(Dirs());
    MakeFolder("Docs", "secret123", Dirs());
    auto set = LoadSet();
    TFolder& given = OnlyFolder(*set);
    ASSERT_EQ(given.Format, FolderFormat::Given);
    given.Format = FolderFormat::Strong;
    given.StrongKdf = strong::CheapestKdfParameters();
    ASSERT_TRUE(given.SetStrongPassword(kPassword));
    given.Password.clear();
    ASSERT_TRUE(given.WriteDefinition());

    set = LoadSet();
    ASSERT_EQ(OnlyFolder(*set).Format, FolderFormat::Strong);
    EXPECT_TRUE(OnlyFolder(*set).Password.empty());
    OnlyFolder(*set).Encrypt();
    ASSERT_EQ(OnlyFolder(*set).State, fsEncrypted) << MessagesOf(ui);
    set = LoadSet();
    EXPECT_FALSE(OnlyFolder(*set).Decrypt("secret123"));
    EXPECT_TRUE(OnlyFolder(*set).Decrypt(kPassword));
    EXPECT_EQ(Snapshot(Dirs()), before);
}

} // namespace
} // namespace bs::test
