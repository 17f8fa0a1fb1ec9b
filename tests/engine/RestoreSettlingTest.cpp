// SPDX-License-Identifier: GPL-3.0-or-later
// Settling a decryption's restore journal: the commit of the definition files comes first, only
// the run's own private files are ever wiped, and a journal no writer makes is left alone.
#include <gtest/gtest.h>

#include <map>

#include "common/Cp1252.h"
#include "engine/Commit.h"
#include "engine/EngineSupport.h"
#include "engine/FolderDiskState.h"
#include "engine/Folders.h"
#include "engine/RestoreJournal.h"
#include "engine/TwoDriveWorld.h"
#include "lang/GlobalTexts.h"
#include "support/FaultyPlatform.h"

namespace bs::test {
namespace {

struct Killed {};

class RestoreSettling : public ::testing::TestWithParam<FolderFormat> {};

// A decryption killed between its drives' commit steps has dropped C's archive but not yet D's:
// both drives' restored files wait under private names, and the next start finishes the commit
// and gives them their names. Another instance that settles the restores before that start (its
// encryption asks first) must not take D's archive for one that stays: D's files are then the
// only copy once the commit is finished.
TEST_P(RestoreSettling, APendingCommitIsFinishedBeforeAnyRestoreIsSettled) {
    TwoDriveWorld world(GetParam());
    Platform& platform = world.drives.Platform();
    world.Load(platform, *world.ui)->Folders[0].Folder->Encrypt();
    ASSERT_TRUE(world.ui->messages.empty()) << MessagesOf(*world.ui);
    ScriptedUi otherUi;
    auto other = world.Load(platform, otherUi); // running since before the decryption

    FaultyPlatform faulty(platform);
    faulty.BeforeCall(FaultKind::Rename, StagedFile('D', world.fileId), [] { throw Killed{}; });
    {
        auto set = world.Load(faulty, *world.ui);
        world.ui->replace.defaultAnswer = rrNo;
        EXPECT_THROW(set->Folders[0].Folder->Decrypt("secret123"), Killed);
    }
    const auto kind = [&](char letter) {
        return ReadDefinitionKind(platform, FolderDirectory(letter) + "\\" + world.fileId + ".FLD");
    };
    ASSERT_EQ(kind('C'), DefinitionKind::Plain);
    ASSERT_EQ(kind('D'), DefinitionKind::Archive);
    ASSERT_TRUE(platform.Exists(JournalFile('C', world.fileId)));

    other->Folders[0].Folder->Encrypt();
    // Refused, naming the drive whose files wait; the test goes on to what the files became.
    EXPECT_EQ(otherUi.messages.size(), 1u) << MessagesOf(otherUi);
    EXPECT_EQ(otherUi.messages.empty() ? std::string() : otherUi.messages[0].text,
              WithSubject(Texts().Msg_RestorePending.Text(),
                          Utf8ToCp1252Visible(
                              world.drives.HostPath(RestoreJournalFile('D', world.fileId)))));

    ScriptedUi quiet;
    auto next = world.Load(platform, quiet); // the next start
    EXPECT_FALSE(next->Folders[0].Folder->IsEncrypted()) << MessagesOf(quiet);
    for (const auto& [path, bytes] : TwoDriveWorld::Files())
        EXPECT_BYTES_EQ(world.drives.ReadFile(path), bytes);
    EXPECT_FALSE(platform.Exists(RestoreJournalFile('D', world.fileId)));
}

INSTANTIATE_TEST_SUITE_P(Formats, RestoreSettling,
                         ::testing::Values(FolderFormat::Given, FolderFormat::Strong));

// A journal that never listed its moves belongs to a run stopped before its commit: the next
// start wipes that run's private files, and no file of the user's that only looks like one.
// Journals from before runs had tags name their files by the prefix and digits alone.
TEST(RestoreSettlingNames, OnlyTheRunsOwnPrivateFilesAreWiped) {
    TwoDriveWorld world;
    Platform& platform = world.drives.Platform();
    const std::string prefix = ".~bs" + world.fileId + "_";
    for (const std::string tag : {"", "123456789"}) {
        SCOPED_TRACE("tag \"" + tag + "\"");
        const std::map<std::string, bool> wiped = {
            {"C:\\docs\\" + RestoringName(world.fileId, tag, 0), true},
            {"C:\\docs\\sub\\" + RestoringName(world.fileId, tag, 12), true},
            {"C:\\docs\\" + prefix + tag + "notes", false},
            {"C:\\docs\\" + prefix + tag + "7.txt", false},
            {"C:\\docs\\" + prefix + tag + "12a", false},
            {"C:\\docs\\" + prefix + tag + "-1", false},
            {"C:\\docs\\sub\\" + prefix + tag, false},
            {"C:\\docs\\" + prefix + "9" + tag, tag.empty()}, // an untagged run's, or the user's
        };
        for (const auto& [path, gone] : wiped)
            ASSERT_TRUE(world.drives.WriteFile(path, "bytes of " + path));
        ASSERT_TRUE(BeginRestoreJournal(world.context, 'C', world.fileId, {"C:\\docs"}, tag));
        ScriptedUi quiet;
        world.Load(platform, quiet); // the next start
        for (const auto& [path, gone] : wiped) {
            if (gone) {
                EXPECT_FALSE(platform.Exists(path)) << path;
            } else {
                EXPECT_EQ(world.drives.ReadFile(path), "bytes of " + path);
            }
        }
        EXPECT_FALSE(platform.Exists(RestoreJournalFile('C', world.fileId)));
        for (const auto& [path, bytes] : TwoDriveWorld::Files())
            EXPECT_BYTES_EQ(world.drives.ReadFile(path), bytes);
        for (const auto& [path, gone] : wiped)
            platform.DeleteFile(path);
    }
}

// A journal is only ever replaced whole: one that does not read as a writer leaves it (bytes
// after its end included) is not guessed at. It stays, and so does every file it may name.
TEST(RestoreSettlingNames, AJournalNoWriterMakesIsLeftAlone) {
    TwoDriveWorld world;
    Platform& platform = world.drives.Platform();
    const std::string journal = RestoreJournalFile('C', world.fileId);
    const std::string priv = "C:\\docs\\" + RestoringName(world.fileId, "123456789", 0);
    ASSERT_TRUE(BeginRestoreJournal(world.context, 'C', world.fileId, {"C:\\docs"}, "123456789"));
    const std::string written = world.drives.ReadFile(journal);
    ASSERT_EQ(written.substr(written.size() - 4), "END\n");
    const std::string body = written.substr(0, written.size() - 4);
    const struct {
        const char* label;
        std::string bytes;
        bool settled;
    } cases[] = {
        {"as written", written, true},
        {"bytes after its end", written + "D C:\\docs\\sub\n", false},
        {"a second end", written + "END\n", false},
        {"a line after its end cut short", written + "D C:", false},
        {"no end", body, false},
        {"its end cut short", body + "EN", false},
        {"another header", "BSRST 2\n" + written.substr(written.find('\n') + 1), false},
        {"a line no writer makes", body + "X C:\\docs\nEND\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_TRUE(world.drives.WriteFile(priv, "restored"));
        ASSERT_TRUE(world.drives.WriteFile(journal, c.bytes));
        ScriptedUi quiet;
        world.Load(platform, quiet); // the next start
        if (c.settled) {
            EXPECT_FALSE(platform.Exists(priv));
            EXPECT_FALSE(platform.Exists(journal));
        } else {
            EXPECT_EQ(world.drives.ReadFile(priv), "restored");
            EXPECT_BYTES_EQ(world.drives.ReadFile(journal), c.bytes);
        }
        for (const auto& [path, bytes] : TwoDriveWorld::Files())
            EXPECT_BYTES_EQ(world.drives.ReadFile(path), bytes);
    }
}

} // namespace
} // namespace bs::test
