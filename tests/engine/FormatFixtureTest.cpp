// SPDX-License-Identifier: GPL-3.0-or-later
// The file format never drifts unnoticed: definition files written once and committed are
// loaded and decrypted, and a fresh encryption of the same tree (with the folder's id fixed)
// must give the same bytes as those under tests/data/format-utc. The files under
// tests/data/format were written before entry headers carried the UTC time: they must go on
// decrypting as they always did.
//
// To write the current fixtures anew (only when the format is meant to change, which it never
// should):
//   BRACKENSHADE_WRITE_FIXTURES=1 ./engine_tests --gtest_filter='FormatFixture.*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/DosDateTime.h"
#include "engine/CommittedFixture.h"
#include "engine/EngineFixture.h"
#include "support/TimeZone.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

const FixtureFile kTree[] = {
    {"C:\\docs\\empty.txt", 0, faArchive, 0644},
    {"C:\\docs\\s8193.bin", 8193, faArchive, 0644},
    {"C:\\docs\\hidden.txt", 17, faArchive | faHidden, 0600},
    {"C:\\docs\\readonly.txt", 23, faArchive | faReadOnly, 0644},
    {"C:\\docs\\sub\\Caf\xE9 \xF1o\xF1o.txt", 300, faArchive, 0640},
    {"D:\\pics\\p\xE4\xF6.bin", 5000, faArchive | faSysFile, 0644},
};

const std::pair<const char*, int> kDirectoryModes[] = {
    {"C:\\docs", 0755}, {"C:\\docs\\sub", 0750}, {"D:\\pics", 0700}};

const char* const kEncryptedId = "123456";
const char* const kDecryptedId = "654321";

const char* const kCurrentSet = "format-utc";
const char* const kFixtureSets[] = {"format", kCurrentSet};

fs::path FixtureDir(const char* set = kCurrentSet) {
    return fs::path(BRACKENSHADE_TEST_DATA_DIR) / set;
}

class FormatFixture : public EngineTest {
protected:
    // The tree's DOS times are local times: the UTC times in the headers depend on the zone.
    ScopedTimeZone utc_{"UTC"};

    void MakeTree() {
        unsigned seed = 100;
        for (const FixtureFile& f : kTree) {
            ASSERT_TRUE(drives.WriteFile(f.path, RandomBytes(f.size, seed++)));
            drives.Platform().SetMode(f.path, f.mode);
            Touch(f.path, f.attr, PackDosDateTime(2020, 2, 29, 12, 34, 56));
        }
        ASSERT_TRUE(drives.MakeDirectory("D:\\plain"));
        // Directory modes are recorded too: fixed here, whatever the umask.
        for (const auto& [dir, mode] : kDirectoryModes)
            ASSERT_TRUE(drives.Platform().SetMode(dir, mode));
    }

    std::unique_ptr<TFolder> FolderWithId(const std::string& id, const std::string& name,
                                          const std::vector<std::string>& dirs) {
        auto folder = std::make_unique<TFolder>(context, name, id);
        folder->State = fsDecrypted;
        folder->SetPassword("fixture-pass");
        folder->SetDirectories(dirs);
        EXPECT_TRUE(folder->WriteDefinition());
        return folder;
    }

    // The fixture's definition files, as (relative path, bytes).
    std::vector<std::pair<std::string, std::string>> Produce() {
        MakeTree();
        auto encrypted = FolderWithId(kEncryptedId, "Fixture \xC4rger", {"C:\\docs", "D:\\pics"});
        encrypted->Encrypt();
        EXPECT_EQ(encrypted->State, fsEncrypted) << MessagesOf(ui);
        FolderWithId(kDecryptedId, "Plain", {"D:\\plain"});
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& [letter, id] : std::vector<std::pair<char, std::string>>{
                 {'C', kEncryptedId}, {'D', kEncryptedId}, {'D', kDecryptedId}}) {
            const std::string rel = std::string(1, letter) + "/" + id + ".FLD";
            files.emplace_back(rel, drives.ReadFile(DefinitionPath(rel)));
        }
        return files;
    }
};

TEST_F(FormatFixture, AFreshEncryptionGivesTheCommittedBytes) {
    const auto produced = Produce();
    if (std::getenv("BRACKENSHADE_WRITE_FIXTURES")) {
        for (const auto& [rel, bytes] : produced) {
            fs::create_directories((FixtureDir() / rel).parent_path());
            std::ofstream(FixtureDir() / rel, std::ios::binary) << bytes;
        }
        GTEST_SKIP() << "fixtures written to " << FixtureDir();
    }
    for (const auto& [rel, bytes] : produced) {
        const std::string committed = ReadHostFile(FixtureDir() / rel);
        ASSERT_FALSE(committed.empty()) << rel;
        EXPECT_BYTES_EQ(bytes, committed);
    }
}

class CommittedFormatFixture : public FormatFixture,
                               public ::testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Sets, CommittedFormatFixture, ::testing::ValuesIn(kFixtureSets),
                         [](const auto& info) {
                             return std::string(info.param) == kCurrentSet ? "Current"
                                                                           : "WithoutUtcTimes";
                         });

TEST_P(CommittedFormatFixture, DefinitionFilesLoadAndDecrypt) {
    for (const char* rel : {"C/123456.FLD", "D/123456.FLD", "D/654321.FLD"}) {
        const std::string bytes = ReadHostFile(FixtureDir(GetParam()) / rel);
        ASSERT_FALSE(bytes.empty()) << rel;
        ASSERT_TRUE(drives.WriteFile(DefinitionPath(rel), bytes));
    }
    ASSERT_TRUE(drives.MakeDirectory("C:\\docs"));
    ASSERT_TRUE(drives.MakeDirectory("D:\\pics"));
    ASSERT_TRUE(drives.MakeDirectory("D:\\plain"));

    auto set = LoadSet();
    ASSERT_EQ(set->Folders.size(), 2u) << MessagesOf(ui);
    TFolder* plain = set->FindByFileId(kDecryptedId);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Name, "Plain");
    EXPECT_EQ(plain->Password, "fixture-pass");
    EXPECT_FALSE(plain->IsEncrypted());

    TFolder* folder = set->FindByFileId(kEncryptedId);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->Name, "Fixture \xC4rger");
    EXPECT_EQ(folder->Directories, (std::vector<std::string>{"C:\\docs", "D:\\pics"}));
    ASSERT_TRUE(folder->IsEncrypted());
    ASSERT_TRUE(folder->Decrypt("fixture-pass"));
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);

    unsigned seed = 100;
    const std::int32_t time = PackDosDateTime(2020, 2, 29, 12, 34, 56);
    const Tree tree = Snapshot({"C:\\docs", "D:\\pics"});
    EXPECT_EQ(tree.size(), std::size(kTree));
    for (const FixtureFile& f : kTree) {
        SCOPED_TRACE(f.path);
        ASSERT_TRUE(tree.count(f.path));
        const FileState& got = tree.at(f.path);
        EXPECT_BYTES_EQ(got.bytes, RandomBytes(f.size, seed++));
        EXPECT_EQ(got.attr, f.attr);
        EXPECT_EQ(got.time, time);
        EXPECT_EQ(got.mode, (f.attr & faReadOnly) ? (f.mode & ~0222) : f.mode);
    }
    // The subdirectory was made by the decryption: it has its recorded mode.
    EXPECT_EQ(drives.Platform().GetMode("C:\\docs\\sub"), 0750);
}

} // namespace
} // namespace bs::test
