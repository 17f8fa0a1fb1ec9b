// SPDX-License-Identifier: GPL-3.0-or-later
// A decryption that does not commit leaves the folder exactly as encrypted as it was: no file it
// restored stays plain (under its own name or the run's private one), the marker files stay,
// the archives are kept, and a later decryption needs nothing more than the first. Only a
// decryption that commits gives the files their names, and it writes only into directories of
// the user's own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "common/Cp1252.h"
#include "engine/EngineSupport.h"
#include "engine/RestoreJournal.h"
#include "engine/TwoDriveWorld.h"
#include "lang/GlobalTexts.h"
#include "support/FaultyPlatform.h"
#include "support/SharedGroup.h"

namespace bs::test {
namespace {

constexpr const char* kMarkerC = "C:\\docs\\Brackenshade ENCRYPTED.txt";
constexpr const char* kMarkerD = "D:\\pics\\Brackenshade ENCRYPTED.txt";

class DecryptionRollBack : public ::testing::TestWithParam<FolderFormat> {
protected:
    DecryptionRollBack() : world(GetParam()) {
        world.Load(world.drives.Platform(), *world.ui)->Folders[0].Folder->Encrypt();
        EXPECT_TRUE(world.ui->messages.empty()) << MessagesOf(*world.ui);
        archiveC = world.drives.ReadFile(DefinitionPath('C'));
        archiveD = world.drives.ReadFile(DefinitionPath('D'));
    }

    std::string DefinitionPath(char letter) const {
        return std::string(1, letter) + ":\\Brackenshade.DIR\\" + world.fileId + ".FLD";
    }

    // Every file in the folder's directories, whatever its name.
    std::set<std::string> FilesOnDisk() {
        std::set<std::string> files;
        std::vector<std::string> pending = {"C:\\docs", "D:\\pics"};
        Platform& platform = world.drives.Platform();
        while (!pending.empty()) {
            const std::string dir = pending.back();
            pending.pop_back();
            std::vector<SearchRec> entries;
            platform.FindFiles(dir + "\\*.*", faAnyFile & ~faVolumeId, entries);
            for (const SearchRec& rec : entries) {
                if (rec.Name == "." || rec.Name == "..")
                    continue;
                if (rec.Attr & faDirectory)
                    pending.push_back(dir + "\\" + rec.Name);
                else
                    files.insert(dir + "\\" + rec.Name);
            }
        }
        return files;
    }

    // The folder is as the encryption left it: markers only, archives unchanged, no journal,
    // and a fresh look at the disk says encrypted.
    void ExpectStillEncrypted() {
        EXPECT_EQ(FilesOnDisk(), (std::set<std::string>{kMarkerC, kMarkerD}));
        EXPECT_BYTES_EQ(world.drives.ReadFile(DefinitionPath('C')), archiveC);
        EXPECT_BYTES_EQ(world.drives.ReadFile(DefinitionPath('D')), archiveD);
        for (char letter : {'C', 'D'})
            EXPECT_FALSE(world.drives.Platform().Exists(RestoreJournalFile(letter, world.fileId)));
        ScriptedUi quiet;
        auto set = world.Load(world.drives.Platform(), quiet);
        EXPECT_TRUE(set->Folders[0].Folder->IsEncrypted());
    }

    // Decrypts with a fresh set, answering every replace prompt with answer.
    bool Decrypt(const std::string& password, int answer = rrYesToAll) {
        world.ui->messages.clear();
        world.ui->replace.defaultAnswer = answer;
        auto set = world.Load(world.drives.Platform(), *world.ui);
        return set->Folders[0].Folder->Decrypt(password);
    }

    void ExpectEveryFileBack() {
        for (const auto& [path, bytes] : TwoDriveWorld::Files())
            EXPECT_BYTES_EQ(world.drives.ReadFile(path), bytes);
        EXPECT_FALSE(world.drives.Platform().Exists(kMarkerC));
    }

    TwoDriveWorld world;
    std::string archiveC, archiveD;
};

// A directory where the last file goes: the files restored before it do not stay plain.
TEST_P(DecryptionRollBack, AWriteFailureAfterOtherFilesWipesThem) {
    ASSERT_TRUE(world.drives.MakeDirectory("D:\\pics\\d.txt"));
    EXPECT_TRUE(Decrypt("secret123"));
    ASSERT_EQ(world.ui->messages.size(), 1u) << MessagesOf(*world.ui);
    EXPECT_EQ(world.ui->messages[0].text,
              WithSubject(Texts().Msg_WriteFileError.Text(), "D:\\pics\\d.txt"));
    std::filesystem::remove(world.drives.HostPath("D:\\pics\\d.txt"));
    ExpectStillEncrypted();

    // Nothing is left that a second try would need room or an answer for.
    EXPECT_TRUE(Decrypt("secret123", rrNo));
    EXPECT_TRUE(world.ui->messages.empty()) << MessagesOf(*world.ui);
    ExpectEveryFileBack();
}

TEST_P(DecryptionRollBack, AWrongPasswordOrCancelKeepsTheMarkers) {
    EXPECT_FALSE(Decrypt("wrong password"));
    ExpectStillEncrypted();
    // Cancel at the n-th piece the progress dialog shows (a strong archive is checked whole
    // before the dialog appears).
    for (int piece : {1, 2, 4}) {
        SCOPED_TRACE(piece);
        int shownPieces = 0;
        world.ui->onProcessMessages = [&](int) {
            if (world.ui->progress.shown && ++shownPieces == piece)
                world.ui->progress.Cancelled = true;
        };
        EXPECT_TRUE(Decrypt("secret123"));
        EXPECT_GE(shownPieces, piece);
        ExpectStillEncrypted();
    }
    world.ui->onProcessMessages = nullptr;
    EXPECT_TRUE(Decrypt("secret123"));
    ExpectEveryFileBack();
}

// A decryption killed at any moment leaves a journal and private files; the next start wipes
// them while the archive is there, and gives them their names once it is gone.
TEST_P(DecryptionRollBack, AnInterruptedRunIsSettledAtTheNextStart) {
    Platform& platform = world.drives.Platform();
    const std::vector<std::string> dirs = {"C:\\docs"};
    const std::string ours = "C:\\docs\\" + RestoringName(world.fileId, 0);
    const std::string deeper = "C:\\docs\\sub\\" + RestoringName(world.fileId, 1);
    const std::string another = "C:\\docs\\" + RestoringName("999999", 0);
    ASSERT_TRUE(BeginRestoreJournal(world.context, 'C', world.fileId, dirs));
    ASSERT_TRUE(world.drives.WriteFile(ours, "alpha"));
    ASSERT_TRUE(world.drives.WriteFile(deeper, "b"));
    ASSERT_TRUE(world.drives.WriteFile(another, "not this folder's"));
    ScriptedUi quiet;
    world.Load(platform, quiet);
    EXPECT_FALSE(platform.Exists(ours));
    EXPECT_FALSE(platform.Exists(deeper));
    EXPECT_EQ(world.drives.ReadFile(another), "not this folder's");
    ASSERT_TRUE(platform.DeleteFile(another));
    ASSERT_TRUE(platform.RemoveDirectory("C:\\docs\\sub"));
    ExpectStillEncrypted();

    // The same journal listing its moves after the archive went: the files take their names.
    EXPECT_TRUE(Decrypt("secret123"));
    ASSERT_TRUE(world.drives.WriteFile(ours, "newer alpha"));
    ASSERT_TRUE(world.drives.WriteFile(kMarkerC, "Encrypted with Brackenshade\r\n"));
    ASSERT_TRUE(
        ListRestoreMoves(world.context, 'C', world.fileId, dirs, {{ours, "C:\\docs\\a.txt"}}));
    world.Load(platform, quiet);
    EXPECT_EQ(world.drives.ReadFile("C:\\docs\\a.txt"), "newer alpha");
    EXPECT_FALSE(platform.Exists(ours));
    EXPECT_FALSE(platform.Exists(kMarkerC));
    EXPECT_FALSE(platform.Exists(RestoreJournalFile('C', world.fileId)));
    EXPECT_TRUE(quiet.messages.empty()) << MessagesOf(quiet);
}

// A directory moved away during the run takes its restored file with it: the archive must not
// go, since that file would then be nowhere under the folder.
TEST_P(DecryptionRollBack, ADirectoryMovedAwayDuringTheRunKeepsTheArchives) {
    const std::string sub = world.drives.HostPath("C:\\docs\\sub");
    const std::string away = world.drives.HostPath("C:\\away");
    world.ui->onProcessMessages = [&](int) {
        if (world.ui->progress.directory.rfind("D:", 0) == 0 && std::filesystem::exists(sub))
            std::filesystem::rename(sub, away);
    };
    EXPECT_TRUE(Decrypt("secret123"));
    world.ui->onProcessMessages = nullptr;
    ASSERT_FALSE(std::filesystem::exists(sub));
    ASSERT_EQ(world.ui->messages.size(), 1u) << MessagesOf(*world.ui);
    EXPECT_EQ(world.ui->messages[0].text,
              WithSubject(Texts().Msg_DirectoryMoved.Text(), "C:\\docs\\sub"));
    // The run found the file it wrote there where the directory went, and wiped it.
    EXPECT_TRUE(std::filesystem::is_empty(away));
    std::filesystem::remove_all(away);
    ExpectStillEncrypted();
}

// Every level from the folder's directory down to a file's directory must be the user's own
// with no one else allowed to write: otherwise nothing is restored, and the path is named.
TEST_P(DecryptionRollBack, DirectoriesOthersMayWriteToAreNotWrittenInto) {
    struct Case {
        const char* what;
        int mode;
        bool otherOwner;
        bool sharedGroup = false; // the group is one others share, not the user's own
    };
    const Case cases[] = {
        {"writable by all", 0777, false},
        {"shared with the sticky bit", 01777, false},
        {"writable by a shared group", 0770, false, true},
        {"another user's", 0755, true},
    };
    Platform& platform = world.drives.Platform();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherOwner && geteuid() != 0)
            continue; // only the superuser can give a directory away
        ASSERT_TRUE(world.drives.MakeDirectory("C:\\docs\\sub"));
        const std::string host = world.drives.HostPath("C:\\docs\\sub");
        ASSERT_EQ(::chmod(host.c_str(), static_cast<mode_t>(c.mode)), 0);
        if (c.otherOwner) {
            ASSERT_EQ(::chown(host.c_str(), 65534, 65534), 0);
        }
        if (c.sharedGroup && !GiveToSharedGroup(host)) {
            std::filesystem::remove_all(host);
            continue; // the user is in no group others share
        }
        EXPECT_TRUE(Decrypt("secret123"));
        ASSERT_EQ(world.ui->messages.size(), 1u) << MessagesOf(*world.ui);
        EXPECT_EQ(world.ui->messages[0].text,
                  WithSubject(Texts().Msg_TargetDirUnsafe.Text(), Utf8ToCp1252Visible(host)));
        EXPECT_TRUE(platform.Exists("C:\\docs\\sub"));
        ExpectStillEncrypted();
        std::filesystem::remove_all(host);
    }
    EXPECT_TRUE(Decrypt("secret123"));
    ExpectEveryFileBack();
}

// A directory the archive records that is there but others may write to is left as it is: with
// no file to go into it the folder decrypts, and the directory keeps its own time.
TEST_P(DecryptionRollBack, ARecordedDirectoryOthersMayWriteToKeepsItsTime) {
    if (GetParam() != FolderFormat::Strong)
        GTEST_SKIP() << "the given format records no directory times";
    Platform& platform = world.drives.Platform();
    ASSERT_TRUE(Decrypt("secret123"));
    ASSERT_TRUE(world.drives.MakeDirectory("C:\\docs\\empty"));
    world.Load(platform, *world.ui)->Folders[0].Folder->Encrypt();
    ASSERT_TRUE(world.ui->messages.empty()) << MessagesOf(*world.ui);
    const std::string host = world.drives.HostPath("C:\\docs\\empty");
    ASSERT_EQ(::chmod(host.c_str(), 0777), 0);
    const FileTime own{981173106, 5};
    ASSERT_TRUE(platform.SetTime("C:\\docs\\empty", own));
    EXPECT_TRUE(Decrypt("secret123"));
    EXPECT_TRUE(world.ui->messages.empty()) << MessagesOf(*world.ui);
    ExpectEveryFileBack();
    FileTime now;
    ASSERT_TRUE(platform.GetTime("C:\\docs\\empty", now));
    EXPECT_EQ(now, own);
}

// A file in the way is replaced by a new file, never written through: another name of the same
// file (a hard link someone else made) keeps what it held.
TEST_P(DecryptionRollBack, AFileInTheWayIsReplacedNotTruncated) {
    ASSERT_TRUE(world.drives.WriteFile("C:\\docs\\a.txt", "someone else's"));
    ASSERT_TRUE(world.drives.MakeDirectory("C:\\elsewhere"));
    const std::string link = world.drives.HostPath("C:\\elsewhere\\link");
    ASSERT_EQ(::link(world.drives.HostPath("C:\\docs\\a.txt").c_str(), link.c_str()), 0);
    EXPECT_TRUE(Decrypt("secret123"));
    EXPECT_TRUE(world.ui->messages.empty()) << MessagesOf(*world.ui);
    ExpectEveryFileBack();
    EXPECT_EQ(world.drives.ReadFile("C:\\elsewhere\\link"), "someone else's");
}

// The disk fails as D's files are restored and no file opens any more: C's private files cannot
// be wiped by the run. Their journal stays, and the next start wipes them.
TEST_P(DecryptionRollBack, PrivateFilesTheRollBackCannotWipeKeepTheirJournal) {
    // Private files refuse to open once the disk failed; everything else still works.
    class StuckPlatform : public FaultyPlatform {
    public:
        using FaultyPlatform::FaultyPlatform;
        std::unique_ptr<File> OpenToOverwrite(const std::string& path) override {
            if (stuck && path.find(".~bs") != std::string::npos)
                return nullptr;
            return FaultyPlatform::OpenToOverwrite(path);
        }
        bool stuck = false;
    };
    StuckPlatform faulty(world.drives.Platform());
    faulty.BeforeCallWhere(
        [](FaultKind kind, const std::string& path) {
            return kind == FaultKind::Create && path.starts_with("D:\\pics\\.~bs");
        },
        [&] {
            faulty.FailFrom(FaultKind::Create, int(faulty.Calls(FaultKind::Create)));
            faulty.stuck = true;
        });
    auto set = world.Load(faulty, *world.ui);
    TFolder& folder = *set->Folders[0].Folder;
    EXPECT_TRUE(folder.Decrypt("secret123"));
    EXPECT_EQ(folder.State, fsEncrypted) << MessagesOf(*world.ui);
    ASSERT_GT(FilesOnDisk().size(), 2u); // the run said it could not remove them
    EXPECT_TRUE(world.drives.Platform().Exists(RestoreJournalFile('C', world.fileId)));

    RecoverInterruptedRestores(world.context);
    ExpectStillEncrypted();
}

INSTANTIATE_TEST_SUITE_P(Formats, DecryptionRollBack,
                         ::testing::Values(FolderFormat::Given, FolderFormat::Strong),
                         [](const auto& info) {
                             return info.param == FolderFormat::Strong ? "Strong" : "Given";
                         });

} // namespace
} // namespace bs::test
