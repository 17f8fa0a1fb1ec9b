// SPDX-License-Identifier: GPL-3.0-or-later
// Committed definition files of the strong format (tests/data/strong) load, encrypt and
// decrypt: a change that left files already written unreadable cannot pass unnoticed. Each
// encryption draws fresh keys, so the fixtures are compared by what they restore, not by bytes.
//
// To write them anew (only when the format is meant to change, which it never should):
//   BRACKENSHADE_WRITE_FIXTURES=1 ./engine_tests --gtest_filter='StrongFixture.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/DosDateTime.h"
#include "engine/CommittedFixture.h"
#include "engine/EngineFixture.h"
#include "engine/EngineSupport.h"
#include "lang/GlobalTexts.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

// Forty characters and more, two of them outside code page 1252.
const std::string kPassword = "fixture password with forty-odd characters \xE2\x82\xAC\xE6\x97\xA5";

const FixtureFile kTree[] = {
    {"C:\\vault\\a.txt", 40, faArchive, 0644},
    {"C:\\vault\\sub\\Caf\xE9.bin", 3000, faArchive | faReadOnly, 0640},
    {"D:\\more\\empty.txt", 0, faArchive | faHidden, 0600},
};
const char* const kEncryptedId = "234567";
const char* const kDecryptedId = "765432";
const char* const kFiles[] = {"C/234567.FLD", "D/234567.FLD", "D/765432.FLD"};

fs::path FixtureDir() {
    return fs::path(BRACKENSHADE_TEST_DATA_DIR) / "strong";
}

class StrongFixture : public EngineTest {
protected:
    void MakeTree() {
        unsigned seed = 300;
        for (const FixtureFile& f : kTree) {
            ASSERT_TRUE(drives.WriteFile(f.path, RandomBytes(f.size, seed++)));
            drives.Platform().SetMode(f.path, f.mode);
            Touch(f.path, f.attr, PackDosDateTime(2024, 2, 29, 23, 59, 58));
        }
        // Directory modes are recorded too: fixed here, whatever the umask.
        ASSERT_TRUE(drives.Platform().SetMode("C:\\vault\\sub", 0710));
        ASSERT_TRUE(drives.MakeDirectory("D:\\open"));
    }

    std::unique_ptr<TFolder> StrongFolder(const std::string& id, const std::string& name,
                                          const std::vector<std::string>& dirs) {
        auto folder = std::make_unique<TFolder>(context, name, id);
        folder->State = fsDecrypted;
        folder->Format = FolderFormat::Strong;
        folder->StrongKdf = strong::CheapestKdfParameters();
        EXPECT_TRUE(folder->SetStrongPassword(kPassword));
        folder->SetDirectories(dirs);
        EXPECT_TRUE(folder->WriteDefinition()) << MessagesOf(ui);
        return folder;
    }

    void WriteFixtures() {
        MakeTree();
        auto encrypted = StrongFolder(kEncryptedId, "Strong \xC4rger", {"C:\\vault", "D:\\more"});
        encrypted->Encrypt();
        ASSERT_EQ(encrypted->State, fsEncrypted) << MessagesOf(ui);
        StrongFolder(kDecryptedId, "Open", {"D:\\open"});
        for (const char* rel : kFiles) {
            fs::create_directories((FixtureDir() / rel).parent_path());
            std::ofstream(FixtureDir() / rel, std::ios::binary)
                << drives.ReadFile(DefinitionPath(rel));
        }
    }

    void ExpectTreeRestored() {
        unsigned seed = 300;
        const Tree tree = Snapshot({"C:\\vault", "D:\\more"});
        EXPECT_EQ(tree.size(), std::size(kTree));
        for (const FixtureFile& f : kTree) {
            SCOPED_TRACE(f.path);
            ASSERT_TRUE(tree.count(f.path));
            const FileState& got = tree.at(f.path);
            EXPECT_BYTES_EQ(got.bytes, RandomBytes(f.size, seed++));
            EXPECT_EQ(got.attr, f.attr);
            EXPECT_EQ(got.time, PackDosDateTime(2024, 2, 29, 23, 59, 58));
            EXPECT_EQ(got.mode, (f.attr & faReadOnly) ? (f.mode & ~0222) : f.mode);
        }
        // The subdirectory was made by the decryption: it has its recorded mode.
        EXPECT_EQ(drives.Platform().GetMode("C:\\vault\\sub"), 0710);
    }
};

TEST_F(StrongFixture, CommittedDefinitionFilesLoadEncryptAndDecrypt) {
    if (std::getenv("BRACKENSHADE_WRITE_FIXTURES")) {
        WriteFixtures();
        GTEST_SKIP() << "fixtures written to " << FixtureDir();
    }
    for (const char* rel : kFiles) {
        const std::string bytes = ReadHostFile(FixtureDir() / rel);
        ASSERT_FALSE(bytes.empty()) << rel;
        ASSERT_TRUE(drives.WriteFile(DefinitionPath(rel), bytes));
    }
    ASSERT_TRUE(drives.MakeDirectory("C:\\vault"));
    ASSERT_TRUE(drives.MakeDirectory("D:\\more"));
    ASSERT_TRUE(drives.MakeDirectory("D:\\open"));
    ASSERT_TRUE(drives.WriteFile("D:\\open\\note.txt", "an open note"));

    auto set = LoadSet();
    ASSERT_EQ(set->Folders.size(), 2u) << MessagesOf(ui);
    TFolder* folder = set->FindByFileId(kEncryptedId);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->Format, FolderFormat::Strong);
    EXPECT_EQ(folder->Name, "Strong \xC4rger");
    EXPECT_EQ(folder->Directories, (std::vector<std::string>{"C:\\vault", "D:\\more"}));
    ASSERT_TRUE(folder->IsEncrypted());
    EXPECT_FALSE(folder->Decrypt(kPassword.substr(0, kPassword.size() - 1)));
    ASSERT_TRUE(folder->Decrypt(kPassword)) << MessagesOf(ui);
    EXPECT_EQ(folder->State, fsDecrypted);
    ExpectTreeRestored();

    // The decrypted fixture holds only its public key: it encrypts without its password. This
    // computer never had its password, so it keeps no writer key for it: the archive is
    // written unsigned, the run says so, and it is decrypted only with the user's consent.
    TFolder* open = set->FindByFileId(kDecryptedId);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->Format, FolderFormat::Strong);
    ASSERT_FALSE(open->IsEncrypted());
    EXPECT_TRUE(open->Password.empty());
    ui.messages.clear();
    open->Encrypt();
    ASSERT_EQ(open->State, fsEncrypted) << MessagesOf(ui);
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, WithSubject(Texts().Msg_WrittenUnsigned.Text(), open->Name));
    EXPECT_FALSE(drives.Platform().Exists("D:\\open\\note.txt"));
    ui.messages.clear();
    EXPECT_TRUE(open->Decrypt(kPassword)) << MessagesOf(ui); // declined: not a wrong password
    EXPECT_EQ(ui.questionsAsked, std::vector<Question>{Question::DecryptUnsignedArchive});
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text,
              WithSubject(Texts().Msg_UnsignedArchiveRefused.Text(), open->Name));
    EXPECT_FALSE(drives.Platform().Exists("D:\\open\\note.txt"));
    ui.questionAnswers = {true};
    ASSERT_TRUE(open->Decrypt(kPassword)) << MessagesOf(ui);
    EXPECT_EQ(drives.ReadFile("D:\\open\\note.txt"), "an open note");
    // The password has now been used here: the next encryption is signed and asks nothing.
    ui.messages.clear();
    ui.questionsAsked.clear();
    open->Encrypt();
    ASSERT_EQ(open->State, fsEncrypted) << MessagesOf(ui);
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    ASSERT_TRUE(open->Decrypt(kPassword)) << MessagesOf(ui);
    EXPECT_TRUE(ui.questionsAsked.empty());
    EXPECT_EQ(drives.ReadFile("D:\\open\\note.txt"), "an open note");
}

} // namespace
} // namespace bs::test
