// Other processes at work during a run: a directory swapped for a link, a file written to, a
// link planted where a decryption restores. Nothing outside the folder is touched, no file is
// wiped that is not the one archived, and the run says which files it left alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/EngineFixture.h"
#include "engine/EngineSupport.h"
#include "lang/GlobalTexts.h"
#include "support/FaultyPlatform.h"
#include "support/HostTree.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

class Races : public EngineTest {
protected:
    Races() : faulty(drives.Platform()) {
        racing = context;
        racing.platform = &faulty;
        outside = drives.Root() + "/outside";
        EXPECT_TRUE(WriteHostFile(outside + "/x.txt", "outside, never archived"));
        EXPECT_TRUE(WriteHostFile(outside + "/deep/file.txt", "outside, deep"));
    }

    // A folder on C:\F whose runs go through the racing platform.
    std::unique_ptr<TFolder> RacingFolder() {
        auto made = MakeFolder("Docs", "secret123", {"C:\\F"});
        auto folder = std::make_unique<TFolder>(racing, made->Name, made->FileId);
        folder->SetDirectories(made->Directories);
        folder->SetPassword(made->Password);
        return folder;
    }

    std::string Changed(const std::string& paths) const {
        return WithSubject(Texts().Msg_FilesChanged.Text(), paths);
    }

    FaultyPlatform faulty;
    EngineContext racing;
    std::string outside;
};

TEST_F(Races, ADirectorySwappedForALinkDuringEncryptionIsNotWipedThrough) {
    ASSERT_TRUE(drives.WriteFile("C:\\F\\a\\x.txt", "inside"));
    ASSERT_TRUE(drives.WriteFile("C:\\F\\b\\big.bin", RandomBytes(100000, 1)));
    auto folder = RacingFolder();
    const std::string a = drives.HostPath("C:\\F\\a");
    // While b\big.bin is archived, a (already archived) becomes a link to outside.
    faulty.BeforeCall(FaultKind::Open, "C:\\F\\b\\big.bin", [&] {
        fs::rename(a, a + ".moved");
        fs::create_symlink("../../outside", a);
    });
    const HostTree outsideBefore = ReadHostTree(outside);

    folder->Encrypt();

    EXPECT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    EXPECT_EQ(ReadHostTree(outside), outsideBefore);
    EXPECT_EQ(drives.ReadFile("C:\\F\\a.moved\\x.txt"), "inside");
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, Changed("C:\\F\\a\\x.txt"));
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Warning);
    const ParsedDefinition def = ParseDefinition(DefinitionBytes(*folder, 'C'), "secret123");
    ASSERT_EQ(def.entries.size(), 2u);
    EXPECT_EQ(def.entries[0].data, "inside");
    EXPECT_FALSE(fs::exists(drives.HostPath("C:\\F\\b\\big.bin")));
}

TEST_F(Races, AFileWrittenToDuringEncryptionKeepsItsNewBytesAndItsOldOnesAreArchived) {
    ASSERT_TRUE(drives.WriteFile("C:\\F\\a.txt", "first line\n"));
    ASSERT_TRUE(drives.WriteFile("C:\\F\\b.bin", RandomBytes(50000, 2)));
    auto folder = RacingFolder();
    // An open descriptor appends to a.txt (already archived) while b.bin is archived.
    std::ofstream appender(drives.HostPath("C:\\F\\a.txt"), std::ios::app);
    faulty.BeforeCall(FaultKind::Open, "C:\\F\\b.bin", [&] {
        appender << "second line\n";
        appender.flush();
    });

    folder->Encrypt();

    EXPECT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    EXPECT_EQ(drives.ReadFile("C:\\F\\a.txt"), "first line\nsecond line\n");
    EXPECT_FALSE(fs::exists(drives.HostPath("C:\\F\\b.bin")));
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, Changed("C:\\F\\a.txt"));
    const ParsedDefinition def = ParseDefinition(DefinitionBytes(*folder, 'C'), "secret123");
    ASSERT_EQ(def.entries.size(), 2u);
    EXPECT_EQ(def.entries[0].path, "C:\\F\\a.txt");
    EXPECT_EQ(def.entries[0].data, "first line\n");
    // The file keeps its attributes: it is not left read-only by the run.
    EXPECT_EQ(drives.Platform().GetAttributes("C:\\F\\a.txt") & faReadOnly, 0);
}

TEST_F(Races, DecryptionNeverWritesThroughALinkedDirectory) {
    SetTrashFiles(false);
    ASSERT_TRUE(drives.WriteFile("C:\\F\\sub\\deep\\file.txt", "archived"));
    auto folder = RacingFolder();
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    const std::string sub = drives.HostPath("C:\\F\\sub");
    fs::remove_all(sub);
    fs::create_symlink("../../outside", sub);
    const HostTree outsideBefore = ReadHostTree(outside);
    const std::string archive = DefinitionBytes(*folder, 'C');
    ui.replace.defaultAnswer = rrYesToAll;

    folder->Decrypt("secret123");

    EXPECT_EQ(ReadHostTree(outside), outsideBefore);
    EXPECT_NE(folder->State, fsDecrypted);
    EXPECT_BYTES_EQ(DefinitionBytes(*folder, 'C'), archive);
    ASSERT_FALSE(ui.messages.empty());
}

} // namespace
} // namespace bs::test
