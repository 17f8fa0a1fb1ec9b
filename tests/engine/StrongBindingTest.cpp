// SPDX-License-Identifier: GPL-3.0-or-later
// Strong definition files are bound to their folder, their drive and their encryption: files
// moved between folders or drives (swap), drives of two encryptions side by side (mix) and an
// older encryption put back (rollback) are refused before anything is restored or wiped. The
// cases run on committed files (tests/data/strong-v2): two folders A and B on drives C: and
// D:, each encrypted twice with the same password, and a decrypted A whose key or format was
// replaced by someone else.
//
// To write them anew (only when the format is meant to change, which it never should):
//   BRACKENSHADE_WRITE_FIXTURES=1 ./engine_tests --gtest_filter='StrongBinding.*'
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/CommittedFixture.h"
#include "engine/DefinitionReader.h"
#include "engine/EngineFixture.h"
#include "engine/EngineSupport.h"
#include "engine/FolderDiskState.h"
#include "engine/FolderPins.h"
#include "engine/StrongDefinition.h"
#include "lang/GlobalTexts.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

const std::string kPassword = "one password for both folders";
const char* const kA = "310001";
const char* const kB = "310002";

struct FolderPlan {
    const char* id;
    const char* name;
    std::vector<std::string> dirs;
    const char* fileC; // one file in each directory
    const char* fileD;
};

const FolderPlan kPlans[] = {
    {kA, "Alpha", {"C:\\alpha", "D:\\alpha2"}, "C:\\alpha\\a.txt", "D:\\alpha2\\a2.txt"},
    {kB, "Beta", {"C:\\beta", "D:\\beta2"}, "C:\\beta\\b.txt", "D:\\beta2\\b2.txt"},
};

// What a file holds after encryption run 1 or 2 of its folder.
std::string Contents(const std::string& path, int run) {
    return path + " as encrypted by run " + std::to_string(run);
}

fs::path FixtureDir() {
    return fs::path(BRACKENSHADE_TEST_DATA_DIR) / "strong-v2";
}

// "run1/C/310001.FLD" and the like.
std::string Rel(const std::string& set, char drive, const std::string& id) {
    return set + "/" + drive + "/" + id + ".FLD";
}

class StrongBinding : public EngineTest {
protected:
    void WriteFixtures() {
        for (const FolderPlan& plan : kPlans) {
            for (const std::string& dir : plan.dirs)
                ASSERT_TRUE(drives.MakeDirectory(dir));
            TFolder folder(context, plan.name, plan.id);
            folder.State = fsDecrypted;
            folder.Format = FolderFormat::Strong;
            folder.StrongKdf = strong::CheapestKdfParameters();
            ASSERT_TRUE(folder.SetStrongPassword(kPassword));
            folder.SetDirectories(plan.dirs);
            ASSERT_TRUE(folder.WriteDefinition()) << MessagesOf(ui);
            for (int run = 1; run <= 2; ++run) {
                if (run == 2) {
                    ASSERT_TRUE(folder.Decrypt(kPassword)) << MessagesOf(ui);
                    // Run 2 starts in a later second than run 1.
                    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
                }
                for (const char* file : {plan.fileC, plan.fileD})
                    ASSERT_TRUE(drives.WriteFile(file, Contents(file, run)));
                folder.Encrypt();
                ASSERT_EQ(folder.State, fsEncrypted) << MessagesOf(ui);
                for (char drive : {'C', 'D'})
                    Save(Rel("run" + std::to_string(run), drive, plan.id),
                         drives.ReadFile(folder.DefinitionFile(drive)));
            }
        }
        // Someone else's decrypted definition files for A: another key, and the given format.
        TFolder key(context, "Alpha", kA);
        key.State = fsDecrypted;
        key.Format = FolderFormat::Strong;
        key.StrongKdf = strong::CheapestKdfParameters();
        ASSERT_TRUE(key.SetStrongPassword("someone else's password"));
        key.SetDirectories(kPlans[0].dirs);
        TFolder given(context, "Alpha", kA);
        given.State = fsDecrypted;
        given.SetPassword("attacker1");
        given.SetDirectories(kPlans[0].dirs);
        for (const TFolder* forged : {&key, &given}) {
            for (char drive : {'C', 'D'}) {
                const std::string path = "C:\\forged.FLD";
                auto file = drives.Platform().Create(path, 0600);
                ASSERT_TRUE(file);
                ASSERT_TRUE(
                    WriteDecryptedDefinition(*file, *forged, forged->DirectoriesOnDrive(drive)));
                file.reset();
                Save(Rel(forged == &key ? "key" : "given", drive, kA), drives.ReadFile(path));
            }
        }
    }

    static void Save(const std::string& rel, const std::string& bytes) {
        fs::create_directories((FixtureDir() / rel).parent_path());
        std::ofstream(FixtureDir() / rel, std::ios::binary) << bytes;
    }

    // Puts the committed file at rel in place as the definition file of folder id on drive.
    void Install(const std::string& rel, char drive, const std::string& id) {
        const std::string bytes = ReadHostFile(FixtureDir() / rel);
        ASSERT_FALSE(bytes.empty()) << rel;
        ASSERT_TRUE(
            drives.WriteFile(std::string(1, drive) + ":\\Brackenshade.DIR\\" + id + ".FLD", bytes));
    }

    // Both folders' files of one run (or A's from run1 and run2 per drive), and their
    // directories, empty as an encryption leaves them.
    void InstallRun(const std::string& setC, const std::string& setD) {
        for (const FolderPlan& plan : kPlans) {
            for (const std::string& dir : plan.dirs)
                ASSERT_TRUE(drives.MakeDirectory(dir));
            Install(Rel(setC, 'C', plan.id), 'C', plan.id);
            Install(Rel(setD, 'D', plan.id), 'D', plan.id);
        }
    }

    std::string File(char drive, const std::string& id) {
        return drives.ReadFile(std::string(1, drive) + ":\\Brackenshade.DIR\\" + id + ".FLD");
    }

    // The run a committed file carries, as its plain part holds it.
    strong::RunIdentity RunOf(const std::string& rel) {
        const std::string path = "D:\\run.bin";
        EXPECT_TRUE(drives.WriteFile(path, ReadHostFile(FixtureDir() / rel)));
        StrongDefinition definition;
        auto file = drives.Platform().OpenRead(path);
        EXPECT_TRUE(file && ReadStrongDefinition(*file, definition) == strong::Status::Ok) << rel;
        file.reset();
        drives.Platform().DeleteFile(path);
        return definition.part.run;
    }

    // Decrypts A as a fresh start of the program would, and expects a refusal: one message
    // with this text and subject, nothing restored, every definition file as it was.
    void ExpectDecryptionRefused(const std::string& text, const std::string& subject) {
        const std::string before[] = {File('C', kA), File('D', kA), File('C', kB), File('D', kB)};
        ui.messages.clear();
        auto set = LoadSet();
        TFolder* a = set->FindByFileId(kA);
        ui.messages.clear(); // what loading said is another matter
        if (a != nullptr) {
            EXPECT_TRUE(a->Decrypt(kPassword));
            EXPECT_NE(a->State, fsDecrypted);
        }
        ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
        EXPECT_EQ(ui.messages[0].text, WithSubject(text, subject));
        for (const FolderPlan& plan : kPlans)
            for (const char* file : {plan.fileC, plan.fileD})
                EXPECT_FALSE(drives.Platform().Exists(file)) << file;
        const std::string after[] = {File('C', kA), File('D', kA), File('C', kB), File('D', kB)};
        for (int i = 0; i < 4; ++i)
            EXPECT_BYTES_EQ(after[i], before[i]);
    }

    void ExpectRestored(const FolderPlan& plan, int run) {
        for (const char* file : {plan.fileC, plan.fileD})
            EXPECT_EQ(drives.ReadFile(file), Contents(file, run)) << file;
    }

    const GlobalTexts& texts = Texts();
};

TEST_F(StrongBinding, CommittedFilesOfOneRunDecryptAndTheRunIsRemembered) {
    if (std::getenv("BRACKENSHADE_WRITE_FIXTURES")) {
        WriteFixtures();
        GTEST_SKIP() << "fixtures written to " << FixtureDir();
    }
    // Every drive's file of one encryption carries its run; the second run is another one,
    // and later.
    const strong::RunIdentity run1 = RunOf(Rel("run1", 'C', kA));
    const strong::RunIdentity run2 = RunOf(Rel("run2", 'C', kA));
    EXPECT_FALSE(run1.Empty());
    EXPECT_EQ(RunOf(Rel("run1", 'D', kA)), run1);
    EXPECT_EQ(RunOf(Rel("run2", 'D', kA)), run2);
    EXPECT_NE(run1.id, run2.id);
    EXPECT_LT(run1.time, run2.time);

    InstallRun("run2", "run2");
    auto set = LoadSet();
    ASSERT_EQ(set->Folders.size(), 2u) << MessagesOf(ui);
    for (const FolderPlan& plan : kPlans) {
        TFolder* folder = set->FindByFileId(plan.id);
        ASSERT_NE(folder, nullptr);
        ASSERT_TRUE(folder->Decrypt(kPassword)) << MessagesOf(ui);
        EXPECT_EQ(folder->State, fsDecrypted) << MessagesOf(ui);
        ExpectRestored(plan, 2);
    }
    EXPECT_EQ(RememberedRun(context, kA), run2);
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
}

TEST_F(StrongBinding, AnEncryptionWritesOneNewRunToEveryDriveAndRemembersIt) {
    auto folder = MakeFolder("Fresh", "", {});
    folder->Format = FolderFormat::Strong;
    folder->StrongKdf = strong::CheapestKdfParameters();
    ASSERT_TRUE(folder->SetStrongPassword(kPassword));
    ASSERT_TRUE(drives.WriteFile("C:\\fresh\\f.txt", "f"));
    ASSERT_TRUE(drives.WriteFile("D:\\fresh\\g.txt", "g"));
    folder->SetDirectories({"C:\\fresh", "D:\\fresh"});
    ASSERT_TRUE(folder->WriteDefinition()) << MessagesOf(ui);
    auto runOn = [&](char drive) {
        return ReadDriveDefinition(drives.Platform(), drive, folder->DefinitionFile(drive))
            .strongKeys.run;
    };
    EXPECT_TRUE(runOn('C').Empty()); // a decrypted folder's files carry none
    strong::RunIdentity previous;
    for (int round = 0; round < 2; ++round) {
        folder->Encrypt();
        ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
        const strong::RunIdentity run = runOn('C');
        EXPECT_FALSE(run.Empty());
        EXPECT_EQ(runOn('D'), run);
        EXPECT_NE(run.id, previous.id);
        EXPECT_EQ(RememberedRun(context, folder->FileId), run);
        previous = run;
        ASSERT_TRUE(folder->Decrypt(kPassword)) << MessagesOf(ui);
        EXPECT_TRUE(runOn('D').Empty());
    }
}

TEST_F(StrongBinding, AnotherFoldersFileIsNeverDecryptedNorListedAsThisFolders) {
    // Swap: A's file on C: is B's (both of the same run and password).
    InstallRun("run2", "run2");
    Install(Rel("run2", 'C', kB), 'C', kA);
    ExpectDecryptionRefused(texts.Msg_DefinitionMisplaced.Text(), "Alpha: C:");

    // Loading says so and never takes B's directories for A's.
    ui.messages.clear();
    auto set = LoadSet();
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text,
              WithSubject(texts.Msg_DefinitionMisplaced.Text(),
                          "C:\\Brackenshade.DIR\\" + std::string(kA) + ".FLD"));
    ASSERT_NE(set->FindByFileId(kA), nullptr);
    EXPECT_EQ(set->FindByFileId(kA)->Directories, std::vector<std::string>{"D:\\alpha2"});

    // A's own file copied to the other drive is not that drive's either.
    InstallRun("run2", "run2");
    Install(Rel("run2", 'C', kA), 'D', kA);
    ExpectDecryptionRefused(texts.Msg_DefinitionMisplaced.Text(), "Alpha: D:");
}

// A folder none of whose files may be used is listed with the reason, not left out: under its
// FileId when the file is another folder's, under its name when it is its own from another
// drive.
TEST_F(StrongBinding, AFolderWithOnlyMisplacedFilesIsListedAsUnusable) {
    const struct {
        const char* label;
        const char* installed; // the committed file put in place as A's
        char drive;            // where it is put; A's files elsewhere are taken away
        const char* name;
    } cases[] = {
        {"another folder's file", kB, 'C', ""},
        {"its own file of another drive", kA, 'D', "Alpha"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        InstallRun("run2", "run2");
        Install(Rel("run2", 'C', c.installed), c.drive, kA);
        const char other = c.drive == 'C' ? 'D' : 'C';
        const std::string otherFile = std::string(1, other) + ":\\Brackenshade.DIR\\" + kA + ".FLD";
        ASSERT_TRUE(drives.Platform().DeleteFile(otherFile));
        ui.messages.clear();
        auto set = LoadSet();
        EXPECT_EQ(set->FindByFileId(kA), nullptr);
        ASSERT_NE(set->FindByFileId(kB), nullptr);
        ASSERT_EQ(set->Unusable.size(), 1u) << MessagesOf(ui);
        const UnusableFolder& unusable = set->Unusable[0];
        EXPECT_EQ(unusable.reason, UnusableFolder::Reason::Misplaced);
        EXPECT_EQ(unusable.fileId, kA);
        EXPECT_EQ(unusable.name, c.name);
        EXPECT_EQ(unusable.format, FolderFormat::Strong);
        EXPECT_EQ(unusable.path, std::string(1, c.drive) + ":\\Brackenshade.DIR\\" + kA + ".FLD");
        EXPECT_EQ(set->FindUnusable(kA), &unusable);
    }
}

TEST_F(StrongBinding, AnEncryptionNeverWritesOverAnotherFoldersFile) {
    InstallRun("run2", "run2");
    auto set = LoadSet();
    for (const char* id : {kA, kB})
        ASSERT_TRUE(set->FindByFileId(id)->Decrypt(kPassword)) << MessagesOf(ui);
    // B's decrypted file on C: put in place of A's.
    ASSERT_TRUE(
        drives.WriteFile("C:\\Brackenshade.DIR\\" + std::string(kA) + ".FLD", File('C', kB)));
    const std::string c = File('C', kA);
    ui.messages.clear();
    set = LoadSet();
    ui.messages.clear();
    TFolder* a = set->FindByFileId(kA);
    ASSERT_NE(a, nullptr);
    a->Encrypt();
    EXPECT_NE(a->State, fsEncrypted);
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, WithSubject(texts.Msg_DefinitionMisplaced.Text(), "Alpha: C:"));
    ExpectRestored(kPlans[0], 2);
    ExpectRestored(kPlans[1], 2);
    EXPECT_BYTES_EQ(File('C', kA), c);
}

TEST_F(StrongBinding, ArchivesOfTwoEncryptionsAreRefusedNamingTheDrives) {
    InstallRun("run1", "run2");
    ExpectDecryptionRefused(texts.Msg_ArchivesOfDifferentRuns.Text(), "Alpha: C: / D:");
    EXPECT_TRUE(ui.questions.empty());
}

// The runs are compared before the password is asked, and each drive's binding again once its
// stream has authenticated it: a file replaced by another run's in between (here while C: is
// being restored) is damage, and nothing of the run is kept.
TEST_F(StrongBinding, AFileReplacedByAnotherRunsDuringTheDecryptionRestoresNothing) {
    InstallRun("run2", "run2");
    const std::string archiveC = File('C', kA);
    const std::string older = ReadHostFile(FixtureDir() / Rel("run1", 'D', kA));
    auto set = LoadSet();
    TFolder* a = set->FindByFileId(kA);
    ASSERT_NE(a, nullptr);
    bool swapped = false;
    ui.onProcessMessages = [&](int) {
        if (!swapped && ui.progress.directory.rfind("C:", 0) == 0) {
            swapped = drives.WriteFile("D:\\Brackenshade.DIR\\" + std::string(kA) + ".FLD", older);
        }
    };
    ui.messages.clear();
    EXPECT_TRUE(a->Decrypt(kPassword));
    ui.onProcessMessages = nullptr;
    ASSERT_TRUE(swapped);
    EXPECT_NE(a->State, fsDecrypted);
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, WithSubject(texts.Msg_StrongDamaged.Text(), "Alpha"));
    for (const char* file : {kPlans[0].fileC, kPlans[0].fileD})
        EXPECT_FALSE(drives.Platform().Exists(file)) << file;
    EXPECT_BYTES_EQ(File('C', kA), archiveC);
    EXPECT_BYTES_EQ(File('D', kA), older);
}

// The committed first-version folder (tests/data/strong) carries no run: beside a drive of a
// later encryption it is a mix, and behind a remembered run it is older.
TEST_F(StrongBinding, FirstVersionFilesBesideOrBehindARunAreRefused) {
    const std::string password =
        "fixture password with forty-odd characters \xE2\x82\xAC\xE6\x97\xA5";
    const fs::path v1 = fs::path(BRACKENSHADE_TEST_DATA_DIR) / "strong";
    const std::string c = "C:\\Brackenshade.DIR\\234567.FLD";
    const std::string d = "D:\\Brackenshade.DIR\\234567.FLD";
    ASSERT_TRUE(drives.WriteFile(c, ReadHostFile(v1 / "C/234567.FLD")));
    ASSERT_TRUE(drives.WriteFile(d, ReadHostFile(v1 / "D/234567.FLD")));
    ASSERT_TRUE(drives.MakeDirectory("C:\\vault"));
    ASSERT_TRUE(drives.MakeDirectory("D:\\more"));
    auto set = LoadSet();
    TFolder* folder = set->FindByFileId("234567");
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(folder->Decrypt(password)) << MessagesOf(ui);
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    const strong::RunIdentity run = RememberedRun(context, "234567");
    ASSERT_FALSE(run.Empty());

    // C: of the first version, D: of the encryption just made.
    ASSERT_TRUE(drives.WriteFile(c, ReadHostFile(v1 / "C/234567.FLD")));
    const std::string name = folder->Name;
    for (int round = 0; round < 2; ++round) {
        const std::string before[] = {drives.ReadFile(c), drives.ReadFile(d)};
        ui.messages.clear();
        set = LoadSet();
        folder = set->FindByFileId("234567");
        EXPECT_TRUE(folder->Decrypt(password));
        EXPECT_NE(folder->State, fsDecrypted);
        ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
        EXPECT_EQ(ui.messages[0].text,
                  round == 0
                      ? WithSubject(texts.Msg_ArchivesOfDifferentRuns.Text(), name + ": C: / D:")
                      : WithSubject(texts.Msg_OlderArchiveRefused.Text(), name));
        EXPECT_FALSE(drives.Platform().Exists("C:\\vault\\a.txt"));
        EXPECT_BYTES_EQ(drives.ReadFile(c), before[0]);
        EXPECT_BYTES_EQ(drives.ReadFile(d), before[1]);
        // Then both drives of the first version, while a run is remembered.
        ASSERT_TRUE(drives.WriteFile(d, ReadHostFile(v1 / "D/234567.FLD")));
    }
    EXPECT_EQ(RememberedRun(context, "234567"), run);
}

// First-version archives accepted as older and decrypted are the last known: the run
// remembered goes, so that the same archives put back are not refused as older than themselves.
TEST_F(StrongBinding, AcceptedFirstVersionArchivesAreRememberedAsTheLastKnown) {
    const std::string password =
        "fixture password with forty-odd characters \xE2\x82\xAC\xE6\x97\xA5";
    const fs::path v1 = fs::path(BRACKENSHADE_TEST_DATA_DIR) / "strong";
    const std::string c = "C:\\Brackenshade.DIR\\234567.FLD";
    const std::string d = "D:\\Brackenshade.DIR\\234567.FLD";
    ASSERT_TRUE(drives.MakeDirectory("C:\\vault"));
    ASSERT_TRUE(drives.MakeDirectory("D:\\more"));
    ASSERT_TRUE(RememberRun(context, "234567", strong::NewRunIdentity(1800000000)));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(drives.WriteFile(c, ReadHostFile(v1 / "C/234567.FLD")));
        ASSERT_TRUE(drives.WriteFile(d, ReadHostFile(v1 / "D/234567.FLD")));
        ui.messages.clear();
        ui.questionsAsked.clear();
        ui.questionAnswers = {true};
        auto set = LoadSet();
        TFolder* folder = set->FindByFileId("234567");
        ASSERT_NE(folder, nullptr);
        ASSERT_TRUE(folder->Decrypt(password)) << MessagesOf(ui);
        EXPECT_EQ(folder->State, fsDecrypted) << MessagesOf(ui);
        // Asked the first time only: once decrypted they are the last archives known here.
        EXPECT_EQ(ui.questionsAsked.size(), round == 0 ? 1u : 0u);
        EXPECT_TRUE(RememberedRun(context, "234567").Empty());
    }
}

// The run a reader compares before anything is restored is the one the stream authenticates: a
// plain part rewritten to claim the other drive's run (its unkeyed hash recomputed) makes the
// archive fail as damaged, and what was restored of the other drive goes again.
TEST_F(StrongBinding, APlainPartRewrittenToJoinTheRunFailsAsDamagedAndRestoresNothing) {
    InstallRun("run1", "run2");
    const std::string path = "D:\\Brackenshade.DIR\\" + std::string(kA) + ".FLD";
    StrongDefinition definition;
    {
        auto file = drives.Platform().OpenRead(path);
        ASSERT_TRUE(file && ReadStrongDefinition(*file, definition) == strong::Status::Ok);
    }
    definition.part.run = RunOf(Rel("run1", 'C', kA));
    const std::vector<std::uint8_t> forged =
        strong::SerialisePlainPart(definition.part, definition.part.version);
    ASSERT_EQ(forged.size(), definition.bytes.size());
    std::string bytes = File('D', kA);
    bytes.replace(0, forged.size(), std::string(forged.begin(), forged.end()));
    ASSERT_TRUE(drives.WriteFile(path, bytes));
    ExpectDecryptionRefused(texts.Msg_StrongDamaged.Text(), "Alpha");
}

// A folder decrypted while a drive was away, then encrypted on the plain drive only: the new
// archive joins the run of the one still there, so that the folder decrypts as one run.
TEST_F(StrongBinding, AnEncryptionOfThePlainDrivesJoinsTheRunOfTheArchivesThere) {
    const strong::RunIdentity run2 = RunOf(Rel("run2", 'C', kA));
    InstallRun("run2", "run2");
    ASSERT_TRUE(drives.SetDriveAway('D', true));
    ASSERT_TRUE(LoadSet()->FindByFileId(kA)->Decrypt(kPassword)) << MessagesOf(ui);
    ASSERT_TRUE(drives.SetDriveAway('D', false));
    EXPECT_EQ(drives.ReadFile(kPlans[0].fileC), Contents(kPlans[0].fileC, 2));
    ui.messages.clear();

    auto set = LoadSet();
    TFolder* a = set->FindByFileId(kA);
    ASSERT_TRUE(a->IsPartlyEncrypted());
    a->Encrypt();
    ASSERT_EQ(a->State, fsEncrypted) << MessagesOf(ui);
    const DriveDefinition c = ReadDriveDefinition(drives.Platform(), 'C', a->DefinitionFile('C'));
    EXPECT_TRUE(c.archive);
    EXPECT_EQ(c.strongKeys.run, run2);
    EXPECT_EQ(RememberedRun(context, kA), run2);

    ASSERT_TRUE(LoadSet()->FindByFileId(kA)->Decrypt(kPassword)) << MessagesOf(ui);
    ExpectRestored(kPlans[0], 2);
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
}

TEST_F(StrongBinding, AnOlderEncryptionIsRefusedUnlessAccepted) {
    const strong::RunIdentity run1 = RunOf(Rel("run1", 'C', kA));
    const strong::RunIdentity run2 = RunOf(Rel("run2", 'C', kA));
    InstallRun("run1", "run1");
    ASSERT_TRUE(RememberRun(context, kA, run2));
    ExpectDecryptionRefused(texts.Msg_OlderArchiveRefused.Text(), "Alpha");
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questionsAsked[0], Question::DecryptOlderArchive);
    EXPECT_EQ(ui.questions[0].text, WithSubject(texts.Msg_AskDecryptOlder.Text(), "Alpha"));
    EXPECT_EQ(ui.questions[0].caption, texts.Title_OlderArchive.Text());
    EXPECT_EQ(RememberedRun(context, kA), run2);

    // Another run of the same second is no newer either.
    ASSERT_TRUE(RememberRun(context, kA, strong::RunIdentity{run2.id, run1.time}));
    ui.questions.clear();
    ExpectDecryptionRefused(texts.Msg_OlderArchiveRefused.Text(), "Alpha");
    EXPECT_EQ(ui.questions.size(), 1u);

    // Accepted: run 1's files come back, and run 1 is the run remembered from now on.
    ASSERT_TRUE(RememberRun(context, kA, run2));
    ui.messages.clear();
    ui.questionAnswers = {true};
    auto set = LoadSet();
    TFolder* a = set->FindByFileId(kA);
    ASSERT_TRUE(a->Decrypt(kPassword)) << MessagesOf(ui);
    EXPECT_EQ(a->State, fsDecrypted) << MessagesOf(ui);
    ExpectRestored(kPlans[0], 1);
    EXPECT_EQ(RememberedRun(context, kA), run1);
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
}

TEST_F(StrongBinding, ALaterEncryptionElsewhereOrNothingRememberedGoesOn) {
    const strong::RunIdentity run1 = RunOf(Rel("run1", 'C', kA));
    const strong::RunIdentity run2 = RunOf(Rel("run2", 'C', kA));
    // Remembered: run 1; the archives: run 2, later (an encryption on another computer). Both
    // are of the second format version.
    InstallRun("run2", "run2");
    ASSERT_TRUE(RememberRun(context, kA, run1, 2));
    auto set = LoadSet();
    ASSERT_TRUE(set->FindByFileId(kA)->Decrypt(kPassword)) << MessagesOf(ui);
    ExpectRestored(kPlans[0], 2);
    EXPECT_EQ(RememberedRun(context, kA), run2);
    // Nothing remembered (B): decrypted, and remembered.
    ASSERT_TRUE(set->FindByFileId(kB)->Decrypt(kPassword)) << MessagesOf(ui);
    ExpectRestored(kPlans[1], 2);
    EXPECT_EQ(RememberedRun(context, kB), RunOf(Rel("run2", 'C', kB)));
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
}

TEST_F(StrongBinding, AReplacedKeyOrFormatIsRefusedAtTheNextEncryption) {
    for (const char* forged : {"key", "given"}) {
        SCOPED_TRACE(forged);
        for (const FolderPlan& plan : kPlans)
            for (const char* file : {plan.fileC, plan.fileD})
                std::remove(drives.Platform().HostPath(file).c_str());
        InstallRun("run2", "run2");
        // The owner's decryption proves the key: it is remembered.
        auto set = LoadSet();
        ASSERT_TRUE(set->FindByFileId(kA)->Decrypt(kPassword)) << MessagesOf(ui);
        Install(Rel(forged, 'C', kA), 'C', kA);
        Install(Rel(forged, 'D', kA), 'D', kA);
        const std::string c = File('C', kA);
        ui.messages.clear();
        set = LoadSet();
        TFolder* a = set->FindByFileId(kA);
        ASSERT_NE(a, nullptr);
        a->Encrypt();
        EXPECT_NE(a->State, fsEncrypted);
        ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
        EXPECT_EQ(ui.messages[0].text, WithSubject(texts.Msg_DefinitionReplaced.Text(), "Alpha"));
        ExpectRestored(kPlans[0], 2);
        EXPECT_BYTES_EQ(File('C', kA), c);
    }
}

} // namespace
} // namespace bs::test
