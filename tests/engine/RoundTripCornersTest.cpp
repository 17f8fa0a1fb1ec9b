// SPDX-License-Identifier: GPL-3.0-or-later
// Trees that nobody chose on purpose still come back exactly: files named like the run's own
// private names, directories whose names differ only in case, directories shared through a
// group, and a run killed before its commit. Both formats.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "common/Cp1252.h"
#include "engine/EngineSupport.h"
#include "engine/ModeJournal.h"
#include "engine/RestoreJournal.h"
#include "engine/TwoDriveWorld.h"
#include "lang/GlobalTexts.h"
#include "support/PowerCutPlatform.h"
#include "support/SharedGroup.h"

namespace bs::test {
namespace {

class RoundTripCorners : public ::testing::TestWithParam<FolderFormat> {
protected:
    RoundTripCorners() : world(GetParam()) {}

    TFolder& Fresh() {
        set = world.Load(world.drives.Platform(), *world.ui);
        return *set->Folders[0].Folder;
    }

    // Encrypts and decrypts with fresh sets, as two commands would; no message either way.
    void RoundTrip() {
        Fresh().Encrypt();
        ASSERT_TRUE(world.ui->messages.empty()) << MessagesOf(*world.ui);
        ASSERT_TRUE(Fresh().IsEncrypted());
        world.ui->replace.defaultAnswer = rrNo;
        ASSERT_TRUE(Fresh().Decrypt("secret123"));
        ASSERT_TRUE(world.ui->messages.empty()) << MessagesOf(*world.ui);
        EXPECT_FALSE(Fresh().IsEncrypted());
    }

    int ModeOf(const std::string& dosPath) { return world.drives.Platform().GetMode(dosPath); }

    TwoDriveWorld world;
    std::unique_ptr<TFolderSet> set;
};

// A file named as a private name of an earlier run (or of this one, had runs no tag of their
// own) is a file like any other: each file comes back with its own bytes.
TEST_P(RoundTripCorners, FilesNamedLikeTheRunsPrivateNamesKeepTheirOwnBytes) {
    std::map<std::string, std::string> files = TwoDriveWorld::Files();
    for (std::size_t n = 0; n < 4; ++n)
        files["C:\\docs\\" + RestoringName(world.fileId, n)] =
            "private-looking " + std::to_string(n);
    files["C:\\docs\\sub\\" + RestoringName(world.fileId, 1)] = "deeper";
    files["C:\\docs\\.~bs" + world.fileId + "_notes"] = "notes";
    files["C:\\docs\\." + world.fileId + ".0"] = "remnant-looking";
    files["C:\\docs\\" + world.fileId + ".RST"] = "journal-looking";
    for (const auto& [path, bytes] : files)
        ASSERT_TRUE(world.drives.WriteFile(path, bytes));
    RoundTrip();
    for (const auto& [path, bytes] : files)
        EXPECT_BYTES_EQ(world.drives.ReadFile(path), bytes);
    // Nothing else is left, under a private name or any other.
    std::size_t onDisk = 0, expected = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(world.drives.HostPath('C', "docs")))
        onDisk += entry.is_regular_file();
    for (const auto& [path, bytes] : files)
        expected += path[0] == 'C';
    EXPECT_EQ(onDisk, expected);
}

// "SUB" and "sub" are two directories: each keeps its own mode (and, where the format records
// it, its own time), and the private one never comes back readable by others.
TEST_P(RoundTripCorners, DirectoriesWhoseNamesDifferOnlyInCaseKeepTheirOwnModes) {
    Platform& platform = world.drives.Platform();
    ASSERT_TRUE(world.drives.WriteFile("C:\\docs\\SUB\\upper.txt", "upper"));
    ASSERT_TRUE(world.drives.WriteFile("C:\\docs\\sub\\lower.txt", "lower"));
    ASSERT_TRUE(platform.SetMode("C:\\docs\\SUB", 0755));
    ASSERT_TRUE(platform.SetMode("C:\\docs\\sub", 0700));
    const FileTime upperTime{946684800, 0};  // 2000-01-01
    const FileTime lowerTime{1262304000, 0}; // 2010-01-01
    ASSERT_TRUE(platform.SetTime("C:\\docs\\SUB", upperTime));
    ASSERT_TRUE(platform.SetTime("C:\\docs\\sub", lowerTime));
    Fresh().Encrypt();
    ASSERT_TRUE(world.ui->messages.empty()) << MessagesOf(*world.ui);
    ASSERT_FALSE(platform.Exists("C:\\docs\\SUB")); // made again by the decryption
    ASSERT_FALSE(platform.Exists("C:\\docs\\sub"));
    world.ui->replace.defaultAnswer = rrNo;
    ASSERT_TRUE(Fresh().Decrypt("secret123"));
    ASSERT_TRUE(world.ui->messages.empty()) << MessagesOf(*world.ui);
    EXPECT_EQ(world.drives.ReadFile("C:\\docs\\SUB\\upper.txt"), "upper");
    EXPECT_EQ(world.drives.ReadFile("C:\\docs\\sub\\lower.txt"), "lower");
    EXPECT_EQ(ModeOf("C:\\docs\\SUB"), 0755);
    EXPECT_EQ(ModeOf("C:\\docs\\sub"), 0700);
    if (GetParam() == FolderFormat::Strong) {
        FileTime upper, lower;
        ASSERT_TRUE(platform.GetTime("C:\\docs\\SUB", upper));
        ASSERT_TRUE(platform.GetTime("C:\\docs\\sub", lower));
        EXPECT_EQ(upper.seconds, upperTime.seconds);
        EXPECT_EQ(lower.seconds, lowerTime.seconds);
    }
}

// A group-writable directory that outlives the encryption (it holds an empty directory): what
// the decryption would refuse to write into, the encryption refuses before writing anything;
// what it accepts, the decryption accepts too. The user's private group is the user's own.
TEST_P(RoundTripCorners, WhatTheDecryptionWouldRefuseIsNeverEncrypted) {
    Platform& platform = world.drives.Platform();
    const std::string shared = "C:\\docs\\shared";
    ASSERT_TRUE(world.drives.WriteFile(shared + "\\inside.txt", "in a shared directory"));
    ASSERT_TRUE(world.drives.MakeDirectory(shared + "\\kept-empty"));
    const std::string host = world.drives.HostPath(shared);
    ASSERT_EQ(::chmod(host.c_str(), 0775), 0);

    struct Case {
        const char* group;
        bool shared;
    };
    for (const Case c : {Case{"the user's own group", false}, Case{"a shared group", true}}) {
        SCOPED_TRACE(c.group);
        world.ui->messages.clear();
        if (c.shared && !GiveToSharedGroup(host))
            continue; // the user is in no group that others share
        Fresh().Encrypt();
        if (Fresh().IsEncrypted()) {
            EXPECT_FALSE(c.shared) << "encrypted with a directory others may write to";
            EXPECT_TRUE(world.ui->messages.empty()) << MessagesOf(*world.ui);
            world.ui->replace.defaultAnswer = rrNo;
            ASSERT_TRUE(Fresh().Decrypt("secret123"));
            EXPECT_TRUE(world.ui->messages.empty()) << MessagesOf(*world.ui);
            EXPECT_EQ(world.drives.ReadFile(shared + "\\inside.txt"), "in a shared directory");
            EXPECT_EQ(ModeOf(shared), 0775);
            continue;
        }
        // Refused before anything was written, naming the directory.
        ASSERT_EQ(world.ui->messages.size(), 1u) << MessagesOf(*world.ui);
        EXPECT_EQ(world.ui->messages[0].text,
                  WithSubject(Texts().Msg_DirectoryNotOwn.Text(), Utf8ToCp1252Visible(host)));
        EXPECT_EQ(world.drives.ReadFile(shared + "\\inside.txt"), "in a shared directory");
        for (const auto& [path, bytes] : TwoDriveWorld::Files())
            EXPECT_BYTES_EQ(world.drives.ReadFile(path), bytes);
        EXPECT_FALSE(platform.Exists("C:\\docs\\Brackenshade ENCRYPTED.txt"));
        EXPECT_EQ(ModeOf(shared), 0775);
    }
}

// An encryption killed at any point: after the next start every file has its mode back, or
// (when the kill came after the commit) the folder decrypts to every file with its mode.
TEST_P(RoundTripCorners, AKillAtAnyPointLeavesEveryModeAsItWas) {
    const std::map<std::string, int> modes = {{"C:\\docs\\a.txt", 0640},
                                              {"C:\\docs\\sub\\b.bin", 0600},
                                              {"D:\\pics\\c.bin", 0755},
                                              {"D:\\pics\\d.txt", 0444}};
    long points = 0;
    {
        TwoDriveWorld whole(GetParam());
        PowerCutPlatform counter(whole.drives.Platform());
        whole.Load(counter, *whole.ui)->Folders[0].Folder->Encrypt();
        points = counter.Points();
    }
    ASSERT_GT(points, 10);
    for (long k = 1; k <= points; ++k) {
        SCOPED_TRACE("killed at point " + std::to_string(k));
        TwoDriveWorld run(GetParam());
        for (const auto& [path, mode] : modes)
            ASSERT_TRUE(run.drives.Platform().SetMode(path, mode));
        {
            PowerCutPlatform kill(run.drives.Platform());
            kill.CutAt(k);
            auto killed = run.Load(kill, *run.ui);
            try {
                killed->Folders[0].Folder->Encrypt();
            } catch (const PowerCut&) {
            }
        }
        ScriptedUi next;
        next.replace.defaultAnswer = rrNo;
        auto started = run.Load(run.drives.Platform(), next); // the next start
        TFolder& folder = *started->Folders[0].Folder;
        if (folder.IsEncrypted()) {
            ASSERT_TRUE(folder.Decrypt("secret123")) << MessagesOf(next);
        }
        for (const auto& [path, mode] : modes) {
            EXPECT_EQ(run.drives.Platform().GetMode(path), mode) << path;
            EXPECT_BYTES_EQ(run.drives.ReadFile(path), TwoDriveWorld::Files().at(path));
        }
        for (char letter : {'C', 'D'})
            EXPECT_FALSE(run.drives.Platform().Exists(ModeJournalFile(letter, run.fileId)));
        if (HasFailure())
            break; // one point tells the story
    }
}

// Files of a decryption that could not take their names wait under private names, named in the
// journal that stays: an encryption would archive them as files of the user's under those names,
// so it is refused, naming the first of them, and nothing is written.
TEST_P(RoundTripCorners, NoEncryptionWhileFilesWaitUnderPrivateNames) {
    Platform& platform = world.drives.Platform();
    const std::string waiting = "C:\\docs\\" + RestoringName(world.fileId, "123456789", 0);
    ASSERT_TRUE(world.drives.WriteFile(waiting, "restored, not yet named"));
    // Its real name is taken by a directory that is not empty: the move cannot be made.
    ASSERT_TRUE(world.drives.WriteFile("C:\\docs\\taken\\inside.txt", "in the way"));
    ASSERT_TRUE(BeginRestoreJournal(world.context, 'C', world.fileId, {"C:\\docs"}, "123456789"));
    ASSERT_TRUE(ListRestoreMoves(world.context, 'C', world.fileId, {"C:\\docs"},
                                 {{waiting, "C:\\docs\\taken"}}, "123456789"));
    Fresh().Encrypt();
    ASSERT_EQ(world.ui->messages.size(), 1u) << MessagesOf(*world.ui);
    EXPECT_EQ(world.ui->messages[0].text,
              WithSubject(Texts().Msg_RestorePending.Text(),
                          Utf8ToCp1252Visible(world.drives.HostPath("C:\\docs\\taken"))));
    EXPECT_FALSE(Fresh().IsEncrypted());
    EXPECT_EQ(world.drives.ReadFile(waiting), "restored, not yet named");
    for (const auto& [path, bytes] : TwoDriveWorld::Files())
        EXPECT_BYTES_EQ(world.drives.ReadFile(path), bytes);
    EXPECT_TRUE(platform.Exists(RestoreJournalFile('C', world.fileId)));
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTripCorners,
                         ::testing::Values(FolderFormat::Given, FolderFormat::Strong));

} // namespace
} // namespace bs::test
