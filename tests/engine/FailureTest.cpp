// SPDX-License-Identifier: GPL-3.0-or-later
// Every failure row of the two runs, through the fault-injecting platform: the message, its
// caption, the outcome, and that no byte of user data is lost.
#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/Commit.h"
#include "engine/EngineFixture.h"
#include "engine/EngineSupport.h"
#include "engine/TwoDriveWorld.h"
#include "lang/GlobalTexts.h"
#include "support/FaultyPlatform.h"

namespace bs::test {
namespace {

class Failures : public EngineTest {
protected:
    Failures() : faulty(drives.Platform()) {}

    void SetUpFolder() {
        ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", RandomBytes(20000, 1)));
        ASSERT_TRUE(drives.WriteFile("C:\\docs\\sub\\b.txt", RandomBytes(100, 2)));
        ASSERT_TRUE(drives.WriteFile("D:\\pics\\c.bin", RandomBytes(9000, 3)));
        drives.Platform().SetAttributes("C:\\docs\\sub\\b.txt", faArchive | faHidden);
        folder = MakeFolder("Docs", "secret123", dirs);
        before = Snapshot(dirs);
        sections = {DefinitionBytes(*folder, 'C'), DefinitionBytes(*folder, 'D')};
        failing = context;
        failing.platform = &faulty;
        run = std::make_unique<TFolder>(failing, folder->Name, folder->FileId);
        run->SetDirectories(folder->Directories);
        run->SetPassword(folder->Password);
    }

    // Nothing happened to the user's files or the definition files.
    void ExpectUntouched() {
        const Tree now = Snapshot(dirs);
        EXPECT_TRUE(now == before) << "plain files changed";
        ExpectSectionsOnly();
    }

    // Both definition files hold their definition sections as before the run.
    void ExpectSectionsOnly() {
        EXPECT_TRUE(DefinitionBytes(*folder, 'C') == sections[0]) << "C: definition changed";
        EXPECT_TRUE(DefinitionBytes(*folder, 'D') == sections[1]) << "D: definition changed";
        EXPECT_FALSE(drives.Platform().Exists("C:\\Brackenshade.DIR\\" + folder->FileId + ".NEW"));
    }

    void ExpectOneMessage(const std::string& text, const std::string& caption,
                          MessageOwner owner = MessageOwner::MainWindow) {
        ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
        EXPECT_EQ(ui.messages[0].text, text);
        EXPECT_EQ(ui.messages[0].caption, caption);
        EXPECT_EQ(ui.messages[0].owner, owner);
    }

    const std::vector<std::string> dirs = {"C:\\docs", "D:\\pics"};
    FaultyPlatform faulty;
    EngineContext failing;
    std::unique_ptr<TFolder> folder;
    std::unique_ptr<TFolder> run;
    Tree before;
    std::vector<std::string> sections;
};

TEST_F(Failures, EncryptWriteFailuresRollBack) {
    SetUpFolder();
    for (FaultKind kind : {FaultKind::Create, FaultKind::Write, FaultKind::Sync}) {
        for (int n : {1, 2, 3}) {
            faulty.Reset();
            faulty.FailOnlyPaths([](const std::string& p) {
                return p.find("Brackenshade.DIR") != std::string::npos;
            });
            faulty.FailAt(kind, n);
            ui.messages.clear();
            run->State = fsDecrypted;
            run->Encrypt();
            if (faulty.Failures() == 0)
                continue;
            SCOPED_TRACE(faulty.LastFailure());
            EXPECT_EQ(run->State, fsDecrypted);
            ASSERT_GE(ui.messages.size(), 1u);
            // While a drive's archive is written the message names that drive; in the commit,
            // the folder.
            const std::string failed = faulty.LastFailure();
            const std::string drive = failed.substr(failed.find('(') + 1, 1);
            const std::string text = ui.messages[0].text;
            EXPECT_TRUE(text == "Error when writing to the folder\r\rDocs" ||
                        text == "Error when writing to the folder\r\rDocs: " + drive + ":")
                << text;
            EXPECT_EQ(ui.messages[0].caption, "Brackenshade - Write error");
            faulty.Reset();
            ExpectUntouched();
        }
    }
}

TEST_F(Failures, ACommitStepThatFailsOnceIsTriedAgain) {
    SetUpFolder();
    faulty.FailAt(FaultKind::Rename, 2); // D:'s archive, after C:'s is in place
    run->Encrypt();
    EXPECT_EQ(run->State, fsEncrypted) << MessagesOf(ui);
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    EXPECT_TRUE(ParseDefinition(DefinitionBytes(*folder, 'D'), "secret123").hasArchive);
}

TEST_F(Failures, APartialCommitIsFinishedAtTheNextStart) {
    SetUpFolder();
    faulty.FailOnlyPaths([](const std::string& p) { return p.rfind("D:", 0) == 0; });
    faulty.FailAt(FaultKind::Rename, 1);
    // The archive's flush, the mode note's, the directory's, the wipe list's and its
    // directory's: the sixth is the retry of D:'s step, which fails too.
    faulty.FailAt(FaultKind::Sync, 6);
    run->Encrypt();
    SCOPED_TRACE(faulty.LastFailure());
    EXPECT_NE(run->State, fsEncrypted);
    ExpectOneMessage("Error when writing to the folder\r\rDocs", "Brackenshade - Write error");
    EXPECT_TRUE(Snapshot(dirs) == before); // nothing wiped, attributes back
    faulty.Reset();
    auto set = LoadSet(); // finishes the commit: every drive holds its archive
    TFolder& loaded = *set->Folders[0].Folder;
    EXPECT_TRUE(loaded.IsEncrypted());
    EXPECT_TRUE(ParseDefinition(DefinitionBytes(*folder, 'D'), "secret123").hasArchive);
    ui.replace.defaultAnswer = rrYesToAll;
    EXPECT_TRUE(loaded.Decrypt("secret123"));
    EXPECT_TRUE(Snapshot(dirs) == before);
}

// A decryption whose commit is cut short after the first drive (the second drive's rename fails,
// and so does its retry): the first drive's archive is gone, so its restored files are the only
// copy and stay; the next start finishes the commit and gives every file its name.
TEST_F(Failures, ADecryptionCutShortBetweenDrivesInItsCommitLosesNoFile) {
    SetUpFolder();
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    const std::string staged = StagedFile('D', folder->FileId);
    faulty.FailOnlyPaths([&](const std::string& p) { return p == staged; });
    faulty.FailFrom(FaultKind::Rename, 1, 2);
    run->State = fsUnknown;
    ui.replace.defaultAnswer = rrNo;
    run->Decrypt("secret123");
    faulty.Reset();
    ui.messages.clear();
    auto set = LoadSet(); // the next start
    TFolder& loaded = *set->Folders[0].Folder;
    const Tree now = Snapshot(dirs);
    for (const auto& [path, state] : before)
        if (path[0] == 'C') {
            ASSERT_TRUE(now.contains(path)) << path;
            EXPECT_TRUE(now.at(path).bytes == state.bytes) << path;
        }
    EXPECT_FALSE(loaded.IsEncrypted()) << MessagesOf(ui);
    EXPECT_TRUE(Snapshot(dirs) == before);
}

TEST_F(Failures, EncryptReadFailureNamesTheFileAndRollsBack) {
    SetUpFolder();
    faulty.FailOnlyPaths([](const std::string& p) { return p == "C:\\docs\\sub\\b.txt"; });
    faulty.FailAt(FaultKind::Open, 1);
    run->Encrypt();
    ExpectOneMessage("Error when reading from the file\r\rC:\\docs\\sub\\b.txt",
                     "Brackenshade - Read error");
    faulty.Reset();
    ExpectUntouched();
}

TEST_F(Failures, AFileThatShrinksDuringTheRunIsAReadFailure) {
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\z.txt", RandomBytes(9000, 4)));
    SetUpFolder();
    // After the first piece of a.txt, z.txt (listed with it) loses half its bytes.
    ui.onProcessMessages = [&](int call) {
        if (call == 1) {
            ASSERT_EQ(::truncate(drives.HostPath("C:\\docs\\z.txt").c_str(), 4500), 0);
        }
    };
    run->Encrypt();
    ExpectOneMessage("Error when reading from the file\r\rC:\\docs\\z.txt",
                     "Brackenshade - Read error");
    EXPECT_EQ(run->State, fsDecrypted);
    EXPECT_TRUE(drives.ReadFile("C:\\docs\\a.txt") == before.at("C:\\docs\\a.txt").bytes);
    ExpectSectionsOnly();
}

// A subdirectory that cannot be listed (no read permission) would keep its files plain inside
// an "encrypted" folder: the run stops naming it, and nothing is wiped.
TEST_F(Failures, ADirectoryThatCannotBeListedStopsTheRun) {
    SetUpFolder();
    // Every listing of it fails, as one without read permission does.
    struct Unlistable : FaultyPlatform {
        using FaultyPlatform::FaultyPlatform;
        bool FindFiles(const std::string& pattern, int attr, std::vector<SearchRec>& out) override {
            out.clear();
            return pattern != "C:\\docs\\sub\\*.*" && FaultyPlatform::FindFiles(pattern, attr, out);
        }
    } unlistable(drives.Platform());
    EngineContext c = context;
    c.platform = &unlistable;
    TFolder folder(c, run->Name, run->FileId);
    folder.SetDirectories(dirs);
    folder.SetPassword("secret123");
    folder.Encrypt();
    EXPECT_NE(folder.State, fsEncrypted);
    ExpectOneMessage("Error when reading from the file\r\rC:\\docs\\sub",
                     "Brackenshade - Read error");
    ExpectUntouched();
}

// A drive whose root cannot hold the folder directory is left out of the folder: the user is
// told which one.
TEST_F(Failures, ADriveLeftOutOfAFolderIsNamed) {
    ASSERT_TRUE(drives.WriteFile("C:\\F\\a.txt", "alpha"));
    ASSERT_TRUE(drives.WriteFile("D:\\G\\b.txt", "beta"));
    faulty.FailOnlyPaths([](const std::string& p) { return p == "D:\\Brackenshade.DIR"; });
    faulty.FailAt(FaultKind::CreateDirectory, 1);
    failing = context;
    failing.platform = &faulty;
    TFolder made(failing, "Fold", "");
    made.IsEncrypted();
    made.SetPassword("secret123");
    made.SetDirectories({"C:\\F", "D:\\G"});
    EXPECT_TRUE(made.WriteDefinition());
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].caption, "Brackenshade - Drive left out");
    EXPECT_NE(ui.messages[0].text.find("Left out:\r\rFold: D:"), std::string::npos);
}

// A decryption stopped by a full disk keeps the archive and leaves no truncated file behind,
// so a later decryption that keeps existing files still restores this one whole.
TEST_F(Failures, AFileCutShortByAFailedWriteIsRemoved) {
    SetUpFolder();
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    // It is written under the run's private name in its directory.
    faulty.FailOnlyPaths([](const std::string& p) { return p.rfind("C:\\docs\\.~bs", 0) == 0; });
    faulty.FailAt(FaultKind::Write, 1); // the file goes out in one write: half of it arrives
    ui.messages.clear();
    run->State = fsUnknown;
    EXPECT_TRUE(run->Decrypt("secret123"));
    ExpectOneMessage("Error when writing to the file\r\rC:\\docs\\a.txt",
                     "Brackenshade - Write error");
    EXPECT_FALSE(drives.Platform().Exists("C:\\docs\\a.txt"));

    faulty.Reset();
    ui.replace.defaultAnswer = rrNo;
    run->State = fsUnknown;
    EXPECT_TRUE(run->Decrypt("secret123"));
    EXPECT_TRUE(Snapshot(dirs) == before) << MessagesOf(ui);
}

TEST_F(Failures, TooLittleFreeSpaceDoesNothing) {
    SetUpFolder();
    faulty.FailAt(FaultKind::FreeSpace, 2);
    run->Encrypt();
    ExpectOneMessage("Not enough free space on D: to continue.", "Not enough free diskspace",
                     MessageOwner::Application);
    EXPECT_TRUE(ui.progress.log.empty());
    faulty.Reset();
    ExpectUntouched();
}

TEST_F(Failures, AFullDriveWithoutFilesOfTheFolderDoesNotStopIt) {
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", RandomBytes(3000, 1)));
    auto only = MakeFolder("OnC", "secret123", {"C:\\docs"});
    EngineContext failing = context;
    failing.platform = &faulty;
    TFolder onC(failing, only->Name, only->FileId);
    onC.SetDirectories(only->Directories);
    onC.SetPassword(only->Password);
    // D: has no byte free and none of the folder's files.
    faulty.FailOnlyPaths([](const std::string& path) { return path == "D:\\"; });
    faulty.FailAt(FaultKind::FreeSpace, 1);
    onC.Encrypt();
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    EXPECT_EQ(onC.State, fsEncrypted);
    EXPECT_TRUE(drives.ReadFile("C:\\docs\\a.txt").empty());
}

TEST_F(Failures, AMissingDirectoryStopsTheRunWithItsWarning) {
    SetUpFolder();
    run->AddDirectory("C:\\gone");
    ASSERT_TRUE(run->WriteDefinition());
    run->Encrypt();
    ExpectOneMessage("The directory \"C:\\gone\" which belongs to the folder \"Docs\" does not "
                     "exist. Because of this the encryption can not be done until this is "
                     "corrected in the configuration.",
                     "Warning");
    // The roll-back writes the folder's definition as it stands, the missing directory with it.
    EXPECT_TRUE(Snapshot(dirs) == before);
    EXPECT_FALSE(ParseDefinition(DefinitionBytes(*folder, 'C'), "Pelmetgrab").hasArchive);
}

TEST_F(Failures, PathLengthLimits) {
    // A directory path and a file name that together make 254 characters pass; 255 do not.
    const std::string dir = "C:\\" + std::string(240, 'd');
    ASSERT_TRUE(drives.WriteFile(dir + "\\" + std::string(10, 'f'), "ok"));
    auto fits = MakeFolder("Fits", "secret123", {dir});
    fits->Encrypt();
    EXPECT_EQ(fits->State, fsEncrypted) << MessagesOf(ui);
    ASSERT_TRUE(fits->Decrypt("secret123"));

    ASSERT_TRUE(drives.WriteFile(dir + "\\" + std::string(11, 'g'), "too long"));
    fits->Encrypt();
    EXPECT_EQ(fits->State, fsDecrypted);
    ASSERT_EQ(ui.messages.size(), 2u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, "The path is too long. At most 254 characters can be used.\r" +
                                       dir + "\\" + std::string(11, 'g'));
    EXPECT_EQ(ui.messages[0].caption, "Brackenshade - Bad path");
    EXPECT_EQ(ui.messages[1].caption, "Brackenshade - Read error");
    EXPECT_EQ(drives.ReadFile(dir + "\\" + std::string(10, 'f')), "ok");
}

TEST_F(Failures, AFileTooLargeForTheFormatIsRefusedBeforeAnythingIsWiped) {
    SetUpFolder();
    const std::string huge = drives.HostPath("D:\\pics\\huge.img");
    ASSERT_TRUE(drives.WriteFile("D:\\pics\\huge.img", ""));
    ASSERT_EQ(::truncate(huge.c_str(), 0x80000000LL), 0); // sparse: no space is used
    before = Snapshot({"C:\\docs"});
    run->Encrypt();
    ExpectOneMessage("This file is too large to be encrypted (2 GB or more). Nothing was changed."
                     "\r\rD:\\pics\\huge.img",
                     "Brackenshade - Error");
    EXPECT_EQ(run->State, fsDecrypted);
    EXPECT_TRUE(Snapshot({"C:\\docs"}) == before);
    EXPECT_BYTES_EQ(DefinitionBytes(*folder, 'C'), sections[0]);
}

TEST_F(Failures, CancelAtAnyPieceRollsBackEncryption) {
    SetUpFolder();
    for (int piece = 1; piece <= 5; ++piece) {
        ui.processMessagesCalls = 0;
        ui.CancelAtPiece(piece);
        run->State = fsDecrypted;
        run->Encrypt();
        SCOPED_TRACE(piece);
        EXPECT_EQ(run->State, fsDecrypted);
        EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
        ExpectUntouched();
    }
}

TEST_F(Failures, CancelAtAnyPieceOfDecryptionWipesWhatWasRestored) {
    SetUpFolder();
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    const std::string c = DefinitionBytes(*folder, 'C');
    const std::string d = DefinitionBytes(*folder, 'D');
    for (int piece = 1; piece <= 5; ++piece) {
        ui.processMessagesCalls = 0;
        ui.CancelAtPiece(piece);
        TFolder again(context, "Docs", folder->FileId);
        again.SetDirectories(dirs);
        EXPECT_TRUE(again.Decrypt("secret123"));
        SCOPED_TRACE(piece);
        EXPECT_EQ(again.State, fsEncrypted);
        for (const auto& [path, state] : before)
            EXPECT_FALSE(drives.Platform().Exists(path)) << path;
        EXPECT_BYTES_EQ(DefinitionBytes(*folder, 'C'), c);
        EXPECT_BYTES_EQ(DefinitionBytes(*folder, 'D'), d);
    }
    ui.CancelAtPiece(0);
    TFolder last(context, "Docs", folder->FileId);
    last.SetDirectories(dirs);
    EXPECT_TRUE(last.Decrypt("secret123"));
    EXPECT_EQ(last.State, fsDecrypted);
    const Tree after = Snapshot(dirs);
    for (const auto& [path, state] : before)
        EXPECT_EQ(after.at(path).bytes, state.bytes) << path;
}

TEST_F(Failures, DecryptFailureRows) {
    SetUpFolder();
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted);
    const std::string archiveC = DefinitionBytes(*folder, 'C');
    const Tree encrypted = Snapshot(dirs);
    struct Case {
        FaultKind kind;
        int n;
        std::function<bool(const std::string&)> only;
        std::string text;
        std::string caption;
    };
    auto onArchive = [](const std::string& p) { return p.find(".FLD") != std::string::npos; };
    // a.txt is restored first, under the run's private name in its directory.
    auto onFile = [](const std::string& p) { return p.rfind("C:\\docs\\.~bs", 0) == 0; };
    auto onSub = [](const std::string& p) { return p == "C:\\docs\\sub"; };
    const Case cases[] = {
        // The run reads the folder back from both files first (one open and two reads each),
        // then reads 5 to 8 classify both drives' files (the same two reads each) before
        // anything is restored; read 9 is the name block of C's archive and read 14 the first
        // block of its entries.
        {FaultKind::Open, 3, onArchive, "Could not open the folder", "Brackenshade - Read error"},
        {FaultKind::Open, 5, onArchive, "Could not open the folder", "Brackenshade - Read error"},
        {FaultKind::Read, 6, onArchive, "Error when reading from the folder\r\rDocs",
         "Brackenshade - Read error"},
        {FaultKind::Read, 9, onArchive, "Could not read the name of the folder.",
         "Brackenshade - Read error"},
        {FaultKind::Read, 14, onArchive, "Error when reading from the folder\r\rDocs",
         "Brackenshade - Read error"},
        {FaultKind::Create, 1, onFile, "Error when writing to the file\r\rC:\\docs\\a.txt",
         "Brackenshade - Write error"},
        {FaultKind::Write, 1, onFile, "Error when writing to the file\r\rC:\\docs\\a.txt",
         "Brackenshade - Write error"},
        {FaultKind::CreateDirectory, 1, onSub, "Could not create directory\r\rC:\\docs\\sub",
         "Brackenshade - Error"},
    };
    for (const Case& c : cases) {
        TFolder again(failing, "Docs", folder->FileId);
        again.SetDirectories(dirs);
        ASSERT_TRUE(again.IsEncrypted());
        faulty.Reset();
        faulty.FailOnlyPaths(c.only);
        faulty.FailAt(c.kind, c.n);
        ui.messages.clear();
        EXPECT_TRUE(again.Decrypt("secret123"));
        SCOPED_TRACE(faulty.LastFailure());
        ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
        EXPECT_EQ(ui.messages[0].text, c.text);
        EXPECT_EQ(ui.messages[0].caption, c.caption);
        EXPECT_NE(again.State, fsDecrypted);
        // The archives are kept, and nothing the run restored stays plain: the directories
        // hold their marker files alone, as the encryption left them.
        EXPECT_BYTES_EQ(DefinitionBytes(*folder, 'C'), archiveC);
        EXPECT_TRUE(Snapshot(dirs) == encrypted) << "files left behind";
    }
}

TEST_F(Failures, ASecondRunOnALockedFolderIsRefused) {
    SetUpFolder();
    auto lock = drives.Platform().TryLock("C:\\Brackenshade.DIR\\" + folder->FileId + ".LCK");
    ASSERT_TRUE(lock);
    // flock locks belong to the open file: a second open in this process conflicts too.
    folder->Encrypt();
    ExpectOneMessage("Another encryption or decryption is already working on this folder. Please "
                     "wait until it has finished and try again.\r\rDocs",
                     "Brackenshade - Folder in use");
    lock.reset();
    ExpectUntouched();
}

} // namespace
} // namespace bs::test

namespace bs::test {
namespace {

// A strong folder's encryption records its run (an older archive put back later is then
// refused); when the configuration's file system takes no more, the run stops before anything
// is wiped, says so, and the folder stays as it was.
TEST(StrongFailures, ARunThatCannotBeRecordedWipesNothing) {
    TwoDriveWorld world(FolderFormat::Strong);
    FaultyPlatform full(world.drives.Platform());
    full.FailOnlyPaths(
        [](const std::string& p) { return p.find("FolderKeys.INI") != std::string::npos; });
    full.FailFrom(FaultKind::ProfileWrite, 1);
    auto set = world.Load(full, *world.ui);
    set->Folders[0].Folder->Encrypt();
    ASSERT_EQ(world.ui->messages.size(), 1u) << MessagesOf(*world.ui);
    EXPECT_EQ(world.ui->messages[0].text.rfind(Texts().Msg_RunNotRemembered.Text(), 0), 0u);
    for (const auto& [path, bytes] : TwoDriveWorld::Files())
        EXPECT_BYTES_EQ(world.drives.ReadFile(path), bytes);
    ScriptedUi quiet;
    EXPECT_FALSE(world.Load(world.drives.Platform(), quiet)->Folders[0].Folder->IsEncrypted());
    EXPECT_FALSE(world.drives.Platform().Exists(MarkerFilePath("C:\\docs")));
}

} // namespace
} // namespace bs::test
