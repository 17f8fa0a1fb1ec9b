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
    // How a chosen call fails: alone, together with the retry that follows it, or with every
    // later call of its kind (a drive that goes away in the middle of a step).
    enum class Span { Once, WithRetry, FromThenOn };

    // Runs one operation over a platform whose k-th call fails (0: none). With a span other
    // than Once, calls gives the kind of every call of an undisturbed run.
    static Outcome RunWithFault(TwoDriveWorld& world, long k, bool encrypt, Span span = Span::Once,
                                const std::vector<FaultyPlatform::LoggedCall>* calls = nullptr,
                                std::vector<FaultyPlatform::LoggedCall>* log = nullptr) {
        FaultyPlatform faulty(world.drives.Platform());
        ScriptedUi ui;
        ui.replace.defaultAnswer = rrYesToAll;
        auto set = world.Load(faulty, ui);
        TFolder& folder = *set->Folders[0].Folder;
        folder.IsEncrypted();
        faulty.Reset();
        faulty.LogCalls(log != nullptr);
        if (span == Span::Once) {
            faulty.FailCallNumber(k);
        } else if (k > 0) {
            // The k-th call is the n-th of its kind.
            const FaultKind kind = (*calls)[std::size_t(k - 1)].kind;
            int n = 0;
            for (long i = 0; i < k; ++i)
                n += (*calls)[std::size_t(i)].kind == kind;
            faulty.FailFrom(kind, n, span == Span::WithRetry ? 2 : -1);
        }
        if (encrypt)
            folder.Encrypt();
        else
            EXPECT_TRUE(folder.Decrypt("secret123"));
        for (const RecordedMessage& m : ui.messages)
            EXPECT_TRUE(kCaptions.count(m.caption)) << m.caption << ": " << m.text;
        if (log)
            *log = faulty.Log();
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

// A call that fails again when it is retried, or a kind of call that fails from one point on,
// at every call of both runs.
TEST_P(FaultMatrix, EveryCallFailingWithItsRetryOrFromThenOn) {
    for (const bool encrypt : {true, false}) {
        std::vector<FaultyPlatform::LoggedCall> calls;
        {
            TwoDriveWorld world(GetParam());
            if (!encrypt)
                RunWithFault(world, 0, true);
            RunWithFault(world, 0, encrypt, Span::Once, nullptr, &calls);
        }
        ASSERT_GT(calls.size(), 20u);
        for (const Span span : {Span::WithRetry, Span::FromThenOn}) {
            for (long k = 1; k <= long(calls.size()); ++k) {
                TwoDriveWorld world(GetParam());
                if (!encrypt)
                    RunWithFault(world, 0, true);
                const Outcome outcome = RunWithFault(world, k, encrypt, span, &calls);
                ExpectConsistent(world, std::string(encrypt ? "encrypt" : "decrypt") +
                                            (span == Span::WithRetry ? ", with its retry: "
                                                                     : ", from then on: ") +
                                            outcome.failure);
            }
        }
    }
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
