// SPDX-License-Identifier: GPL-3.0-or-later
// Every platform call of both runs made to fail in turn: after each run the user's files are
// intact (or inside complete archives that decrypt), the definition files are definition
// sections only or complete archives, the folder's state agrees with them, and every message
// shown is one of the runs' own.
#include <gtest/gtest.h>

#include <set>

#include "engine/TwoDriveWorld.h"
#include "support/FaultyPlatform.h"

namespace bs::test {
namespace {

const std::set<std::string> kCaptions = {
    "Brackenshade - Read error",    "Brackenshade - Write error",      "Brackenshade - Error",
    "Not enough free diskspace",    "Brackenshade - Checksummafel",    "Warning",
    "Brackenshade - Folder in use", "Brackenshade - Folder incomplete"};

struct Outcome {
    long calls = 0;
    std::string failure; // which call failed
    FolderState state = fsUnknown;
};

class FaultMatrix : public ::testing::TestWithParam<FolderFormat> {
protected:
    // Runs one operation over a platform whose k-th call fails (0: none).
    static Outcome RunWithFault(TwoDriveWorld& world, long k, bool encrypt) {
        FaultyPlatform faulty(world.drives.Platform());
        ScriptedUi ui;
        ui.replace.defaultAnswer = rrYesToAll;
        auto set = world.Load(faulty, ui);
        TFolder& folder = *set->Folders[0].Folder;
        folder.IsEncrypted();
        faulty.Reset();
        faulty.FailCallNumber(k);
        if (encrypt)
            folder.Encrypt();
        else
            EXPECT_TRUE(folder.Decrypt("secret123"));
        for (const RecordedMessage& m : ui.messages)
            EXPECT_TRUE(kCaptions.count(m.caption)) << m.caption << ": " << m.text;
        return {faulty.TotalCalls(), faulty.LastFailure(), folder.State};
    }

    // The definition files and the folder's state agree, and every file can be had. After a
    // run with a drive away, the drives may differ: one restored, the other still encrypted.
    static void ExpectConsistent(TwoDriveWorld& world, const std::string& failure,
                                 bool drivesMayDiffer = false) {
        SCOPED_TRACE(failure);
        Platform& platform = world.drives.Platform();
        ScriptedUi ui;
        ui.replace.defaultAnswer = rrYesToAll;
        auto set = world.Load(platform, ui);
        TFolder& folder = *set->Folders[0].Folder;
        const bool encrypted = folder.IsEncrypted();
        world.ExpectNothingPlainBesideAnArchive(folder);
        for (char letter : {'C', 'D'}) {
            const bool archive = world.HasArchive(folder, letter);
            EXPECT_TRUE(encrypted || !archive) << letter;
            world.ExpectSoundDefinition(folder, letter, drivesMayDiffer ? archive : encrypted);
        }
        if (encrypted) {
            ASSERT_TRUE(folder.Decrypt("secret123"));
        }
        EXPECT_EQ(folder.State, fsDecrypted);
        EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
        // A failed attribute or time call may leave its mark; contents never differ.
        const bool attributesMayDiffer = failure.find("SetAttributes") != std::string::npos;
        for (const auto& [path, bytes] : TwoDriveWorld::Files()) {
            EXPECT_BYTES_EQ(world.drives.ReadFile(path), bytes);
            if (!attributesMayDiffer) {
                const int attr = platform.GetAttributes(path);
                EXPECT_EQ(attr, path == "C:\\docs\\a.txt" ? faArchive | faHidden : faArchive)
                    << path;
            }
        }
        world.ExpectDirectoriesKept();
    }
};

TEST_P(FaultMatrix, EveryCallOfEncryption) {
    long calls = 0;
    {
        TwoDriveWorld world(GetParam());
        calls = RunWithFault(world, 0, true).calls;
    }
    ASSERT_GT(calls, 20);
    long failed = 0;
    for (long k = 1; k <= calls; ++k) {
        TwoDriveWorld world(GetParam());
        const Outcome outcome = RunWithFault(world, k, true);
        if (!outcome.failure.empty())
            ++failed;
        ExpectConsistent(world, "encrypt: " + outcome.failure);
    }
    std::printf("encryption fault points covered: %ld of %ld calls\n", failed, calls);
    RecordProperty("fault_points_encrypt", static_cast<int>(failed));
}

TEST_P(FaultMatrix, EveryCallOfDecryption) {
    long calls = 0;
    {
        TwoDriveWorld world(GetParam());
        RunWithFault(world, 0, true);
        calls = RunWithFault(world, 0, false).calls;
    }
    ASSERT_GT(calls, 20);
    long failed = 0;
    for (long k = 1; k <= calls; ++k) {
        TwoDriveWorld world(GetParam());
        RunWithFault(world, 0, true);
        const Outcome outcome = RunWithFault(world, k, false);
        if (!outcome.failure.empty())
            ++failed;
        ExpectConsistent(world, "decrypt: " + outcome.failure);
    }
    std::printf("decryption fault points covered: %ld of %ld calls\n", failed, calls);
    RecordProperty("fault_points_decrypt", static_cast<int>(failed));
}

// D is away while the folder is decrypted: whatever call fails, the folder stays encrypted
// (D still holds its archive), and once D is back everything decrypts.
TEST_P(FaultMatrix, EveryCallOfADecryptionWithADriveAway) {
    long calls = 0;
    {
        TwoDriveWorld world(GetParam());
        RunWithFault(world, 0, true);
        ASSERT_TRUE(world.drives.SetDriveAway('D', true));
        const Outcome outcome = RunWithFault(world, 0, false);
        EXPECT_EQ(outcome.state, fsEncrypted);
        calls = outcome.calls;
        ASSERT_TRUE(world.drives.SetDriveAway('D', false));
    }
    ASSERT_GT(calls, 10);
    for (long k = 1; k <= calls; ++k) {
        TwoDriveWorld world(GetParam());
        RunWithFault(world, 0, true);
        ASSERT_TRUE(world.drives.SetDriveAway('D', true));
        const Outcome outcome = RunWithFault(world, k, false);
        EXPECT_NE(outcome.state, fsDecrypted) << outcome.failure;
        ASSERT_TRUE(world.drives.SetDriveAway('D', false));
        ExpectConsistent(world, "decrypt with D away: " + outcome.failure, true);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, FaultMatrix,
                         ::testing::Values(FolderFormat::Given, FolderFormat::Strong),
                         [](const auto& info) {
                             return info.param == FolderFormat::Strong ? "Strong" : "Given";
                         });

} // namespace
} // namespace bs::test
