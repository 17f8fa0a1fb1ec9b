// SPDX-License-Identifier: GPL-3.0-or-later
// Archives that the decryption fuzz target found to break a promise, replayed the way the
// target runs them (tests/data/fuzz/decrypt: the folder "Docs" on C:\docs, the file as its
// definition file, the password "secret123"), and the hostile forms they stand for.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/EngineFixture.h"
#include "engine/FolderDiskState.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

class FuzzFindings : public EngineTest {
protected:
    FuzzFindings() {
        drives.MakeDirectory("C:\\docs");
        drives.WriteFile("C:\\outside.txt", "outside");
        drives.WriteFile("C:\\other\\a.txt", "elsewhere");
    }

    // Every file on C: but those of the folder's directory and of the folder directory.
    Tree Outside() {
        Tree tree = Snapshot({"C:"});
        std::erase_if(tree, [](const auto& entry) {
            return entry.first.starts_with("C:\\docs\\") ||
                   entry.first.starts_with("C:\\Brackenshade.DIR\\");
        });
        return tree;
    }

    // Decrypts a folder whose definition file holds the bytes; checks that nothing outside
    // the folder changed and that a run that did not decrypt kept the archive.
    void Replay(const std::string& bytes) {
        ui.messages.clear();
        const Tree before = Outside();
        const std::string definition = FolderDirectory('C') + "\\123456.FLD";
        drives.Platform().SetAttributes(definition, faArchive);
        ASSERT_TRUE(drives.WriteFile(definition, bytes));
        TFolder folder(context, "Docs", "123456");
        folder.Directories = {"C:\\docs"};
        folder.Decrypt("secret123");
        EXPECT_EQ(Outside(), before) << MessagesOf(ui);
        if (folder.State != fsDecrypted) {
            EXPECT_BYTES_EQ(drives.ReadFile(definition), bytes);
        }
    }
};

TEST_F(FuzzFindings, CommittedDecryptInputsStayInsideTheFolder) {
    const fs::path dir = fs::path(BRACKENSHADE_TEST_DATA_DIR) / "fuzz" / "decrypt";
    int replayed = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        Replay(std::string(std::istreambuf_iterator<char>(in), {}));
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << "no inputs in " << dir;
}

// The platform takes "/" for a separator as well as "\": a name holding "/../" climbed out
// of the folder's directory although no component between backslashes was "..".
TEST_F(FuzzFindings, ASlashInAnEntryPathIsDamageAndWritesNothing) {
    for (const char* path : {"C:\\docs\\/../outside.txt", "C:\\docs\\a/../../other\\a.txt",
                             "C:\\docs\\sub\\..//..//e.txt", "C:\\docs\\a/b.txt"}) {
        SCOPED_TRACE(path);
        Replay(BuildArchive("Docs", {"C:\\docs"}, "secret123", {{path, "escaped"}}));
        ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
        EXPECT_EQ(ui.messages[0].text, "Error when reading from the folder\r\rDocs");
        EXPECT_FALSE(drives.Platform().Exists("C:\\e.txt"));
    }
}

// A NUL ends the name the system sees early, and a second entry of one path would take the
// first one's place at the commit: no writer stores either, so the archive is damaged.
TEST_F(FuzzFindings, ANulInAPathOrAPathTwiceIsDamageAndRestoresNothing) {
    const struct {
        const char* name;
        std::vector<PlannedEntry> entries;
    } cases[] = {
        {"NUL", {{std::string("C:\\docs\\a\0b.txt", 15), "cut"}}},
        {"twice", {{"C:\\docs\\a.txt", "one"}, {"C:\\docs\\a.txt", "two"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = BuildArchive("Docs", {"C:\\docs"}, "secret123", c.entries);
        Replay(bytes);
        ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
        EXPECT_EQ(ui.messages[0].text, "Error when reading from the folder\r\rDocs");
        std::vector<SearchRec> left;
        drives.Platform().FindFiles("C:\\docs\\*.*", faAnyFile & ~faVolumeId, left);
        for (const SearchRec& rec : left)
            EXPECT_TRUE(rec.Name == "." || rec.Name == "..") << rec.Name;
    }
}

// With the folder's drive remembered, a definition file that lists no directory is still read
// and decrypted: an empty archive (here with a wrong checksum) leaves nothing to keep and the
// file goes, as it does for any drive without directories; one with entries restores nothing.
// Either way the state shown is the state on the disk.
struct NoDirectoryCase {
    const char* name;
    std::vector<PlannedEntry> entries;
    bool decrypted;
};

class NoDirectories : public FuzzFindings, public ::testing::WithParamInterface<NoDirectoryCase> {};

TEST_P(NoDirectories, TheStateShownIsTheStateOnTheDisk) {
    const std::string definition = FolderDirectory('C') + "\\123456.FLD";
    const std::string bytes = BuildArchive("Docs", {}, "secret123", GetParam().entries, 3);
    ASSERT_TRUE(drives.MakeDirectory(FolderDirectory('C')));
    ASSERT_TRUE(drives.WriteFile(definition, bytes));
    ASSERT_TRUE(RememberDrives(context, "123456", "C"));
    TFolder folder(context, "Docs", "123456");
    folder.Directories = {"C:\\docs"};
    folder.Decrypt("secret123");
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(folder.State, GetParam().decrypted ? fsDecrypted : fsEncrypted);
    EXPECT_EQ(ReadFolderDiskState(context, "123456", {"C:\\docs"}).Encrypted(),
              !GetParam().decrypted);
    if (GetParam().decrypted)
        EXPECT_FALSE(drives.Platform().Exists(definition));
    else
        EXPECT_BYTES_EQ(drives.ReadFile(definition), bytes);
    EXPECT_FALSE(drives.Platform().Exists("C:\\docs\\a.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    RememberedDrive, NoDirectories,
    ::testing::Values(NoDirectoryCase{"EmptyArchive", {}, true},
                      NoDirectoryCase{"ArchiveWithAFile", {{"C:\\docs\\a.txt", "abc"}}, false}),
    [](const ::testing::TestParamInfo<NoDirectoryCase>& info) { return info.param.name; });

} // namespace
} // namespace bs::test
