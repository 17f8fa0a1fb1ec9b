// SPDX-License-Identifier: GPL-3.0-or-later
// A power cut at every write or flush point of both runs: after the restart the program itself
// brings the folder to a consistent state, and every file's contents can still be had, plain or
// by decrypting.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "engine/Commit.h"
#include "engine/EngineFixture.h"
#include "engine/TwoDriveWorld.h"
#include "lang/Catalogue.h"
#include "support/PowerCutPlatform.h"

namespace bs::test {
namespace {

class PowerCuts : public ::testing::TestWithParam<FolderFormat> {
protected:
    using World = TwoDriveWorld;
    static std::map<std::string, std::string> Files() { return World::Files(); }

    // Runs one operation with a cut at point k (0: none); returns the points it passed.
    static long RunWithCut(World& world, long k, bool encrypt) {
        PowerCutPlatform cut(world.drives.Platform());
        cut.CutAt(k);
        auto set = world.Load(cut, *world.ui);
        TFolder& folder = *set->Folders[0].Folder;
        try {
            if (encrypt)
                folder.Encrypt();
            else
                EXPECT_TRUE(folder.Decrypt("secret123"));
        } catch (const PowerCut&) {
            cut.LoseUnflushed();
            if (std::getenv("BS_TRACE_CUTS"))
                std::fprintf(stderr, "cut at %ld: %s\n", k, cut.LastPoint().c_str());
        }
        return cut.Points();
    }

    // The restart: load the set (which finishes or undoes an interrupted commit), then check.
    static void ExpectRecoverable(World& world, const std::string& trace) {
        SCOPED_TRACE(trace);
        ScriptedUi ui;
        ui.replace.defaultAnswer = rrYesToAll;
        EngineContext context = world.context;
        context.ui = &ui;
        auto set = TFolderSet::Create(context);
        ASSERT_EQ(set->Folders.size(), 1u) << MessagesOf(ui);
        TFolder& folder = *set->Folders[0].Folder;
        Platform& platform = world.drives.Platform();
        for (char letter : {'C', 'D'}) {
            EXPECT_FALSE(platform.Exists(StagedFile(letter, world.fileId)));
            EXPECT_FALSE(platform.Exists(JournalFile(letter, world.fileId)));
        }
        world.ExpectNothingPlainBesideAnArchive(folder);
        if (folder.IsEncrypted()) {
            // Every drive holds a complete archive: it decrypts without a complaint.
            ASSERT_TRUE(folder.Decrypt("secret123"));
            EXPECT_EQ(folder.State, fsDecrypted);
        } else {
            // Still decrypted: no drive holds an archive that would need the password.
            for (char letter : {'C', 'D'})
                EXPECT_FALSE(world.HasArchive(folder, letter)) << letter;
        }
        EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
        for (const auto& [path, bytes] : Files())
            EXPECT_BYTES_EQ(world.drives.ReadFile(path), bytes);
        world.ExpectDirectoriesKept();
    }
};

TEST_P(PowerCuts, AtEveryPointOfEncryption) {
    long points = 0;
    {
        World world(GetParam());
        points = RunWithCut(world, 0, true);
    }
    ASSERT_GT(points, 10);
    for (long k = 1; k <= points; ++k) {
        World world(GetParam());
        RunWithCut(world, k, true);
        ExpectRecoverable(world, "encrypt, cut at point " + std::to_string(k));
    }
    RecordProperty("crash_points_encrypt", static_cast<int>(points));
}

TEST_P(PowerCuts, AtEveryPointOfDecryption) {
    long points = 0;
    {
        World world(GetParam());
        RunWithCut(world, 0, true);
        points = RunWithCut(world, 0, false);
    }
    ASSERT_GT(points, 10);
    for (long k = 1; k <= points; ++k) {
        World world(GetParam());
        RunWithCut(world, 0, true);
        RunWithCut(world, k, false);
        ExpectRecoverable(world, "decrypt, cut at point " + std::to_string(k));
    }
    RecordProperty("crash_points_decrypt", static_cast<int>(points));
}

// D is away while the folder is decrypted and the power goes: after the restart with D back,
// the folder decrypts whole.
TEST_P(PowerCuts, AtEveryPointOfADecryptionWithADriveAway) {
    long points = 0;
    {
        World world(GetParam());
        RunWithCut(world, 0, true);
        ASSERT_TRUE(world.drives.SetDriveAway('D', true));
        points = RunWithCut(world, 0, false);
        ASSERT_TRUE(world.drives.SetDriveAway('D', false));
    }
    ASSERT_GT(points, 5);
    for (long k = 1; k <= points; ++k) {
        World world(GetParam());
        RunWithCut(world, 0, true);
        ASSERT_TRUE(world.drives.SetDriveAway('D', true));
        RunWithCut(world, k, false);
        ASSERT_TRUE(world.drives.SetDriveAway('D', false));
        ExpectRecoverable(world, "decrypt with D away, cut at point " + std::to_string(k));
    }
}

// Enough files in enough directories that both runs flush whole file systems rather than file
// by file and directory by directory: a cut at every seventh point of both runs (every point
// would take minutes), after the restart every file can be had.
TEST_P(PowerCuts, AtEverySeventhPointOfRunsThatFlushWholeFileSystems) {
    std::map<std::string, std::string> many;
    for (int i = 0; i < 72; ++i)
        many["C:\\docs\\m" + std::to_string(i % 9) + "\\f" + std::to_string(i) + ".txt"] =
            RandomBytes(100 + static_cast<std::size_t>(i), static_cast<unsigned>(i));
    const auto makeWorld = [&](World& world) {
        for (const auto& [path, bytes] : many)
            ASSERT_TRUE(world.drives.WriteFile(path, bytes));
    };
    const auto expectMany = [&](World& world) {
        for (const auto& [path, bytes] : many)
            EXPECT_BYTES_EQ(world.drives.ReadFile(path), bytes);
    };
    for (const bool encrypt : {true, false}) {
        long points = 0;
        {
            World world(GetParam());
            makeWorld(world);
            if (!encrypt)
                RunWithCut(world, 0, true);
            points = RunWithCut(world, 0, encrypt);
        }
        ASSERT_GT(points, 200);
        std::printf("%s with many files: %ld cut points, every seventh tried\n",
                    encrypt ? "encryption" : "decryption", points);
        for (long k = 1; k <= points; k += 7) {
            World world(GetParam());
            makeWorld(world);
            if (!encrypt)
                RunWithCut(world, 0, true);
            RunWithCut(world, k, encrypt);
            const std::string trace = (encrypt ? "encrypt" : "decrypt") +
                                      std::string(", cut at point ") + std::to_string(k);
            ExpectRecoverable(world, trace);
            SCOPED_TRACE(trace);
            expectMany(world);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PowerCuts,
                         ::testing::Values(FolderFormat::Given, FolderFormat::Strong),
                         [](const auto& info) {
                             return info.param == FolderFormat::Strong ? "Strong" : "Given";
                         });

} // namespace
} // namespace bs::test
