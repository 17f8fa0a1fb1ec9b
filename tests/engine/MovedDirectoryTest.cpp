// SPDX-License-Identifier: GPL-3.0-or-later
// A folder's directory renamed away (and an empty one put in its place) while a decryption
// works: before the archives go the run undoes itself and still reaches the files it wrote; after
// they went, the files take their names in their own directory wherever it is now; where the run
// cannot follow, the journal that maps the private names stays and the message says so.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Commit.h"
#include "engine/EngineSupport.h"
#include "engine/RestoreJournal.h"
#include "engine/TwoDriveWorld.h"
#include "lang/GlobalTexts.h"
#include "support/FaultyPlatform.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

class MovedDirectory : public ::testing::TestWithParam<FolderFormat> {
protected:
    MovedDirectory() : world(GetParam()), faulty(world.drives.Platform()) {
        auto set = world.Load(world.drives.Platform(), *world.ui);
        set->Folders[0].Folder->Encrypt();
        EXPECT_EQ(set->Folders[0].Folder->State, fsEncrypted) << MessagesOf(*world.ui);
        world.ui->messages.clear();
    }

    // C:\docs becomes `to` (a host path), and an empty C:\docs takes its place.
    void MoveDocsTo(const std::string& to) {
        const std::string docs = world.drives.HostPath("C:\\docs");
        fs::rename(docs, to);
        fs::create_directory(docs);
    }

    // Decrypts through the faulty platform; the folder's state after the run.
    FolderState Decrypt() {
        set = world.Load(faulty, *world.ui);
        TFolder& folder = *set->Folders[0].Folder;
        folder.IsEncrypted();
        EXPECT_TRUE(folder.Decrypt("secret123"));
        return folder.State;
    }

    // Before the first private file of drive D: C's files are written, nothing is listed.
    void BeforeDriveD(std::function<void()> act) {
        faulty.BeforeCallWhere(
            [](FaultKind kind, const std::string& path) {
                return kind == FaultKind::Create && path.starts_with("D:\\pics\\.~bs");
            },
            std::move(act));
    }

    // After every journal lists its moves, before the definition files are rewritten.
    void BeforeTheCommit(std::function<void()> act) {
        faulty.BeforeCall(FaultKind::Create, StagedFile('C', world.fileId), std::move(act));
    }

    // Every file of the run under a private name below a host directory.
    static std::vector<std::string> PrivateFilesBelow(const std::string& host) {
        std::vector<std::string> found;
        if (!fs::exists(host))
            return found;
        for (const auto& entry : fs::recursive_directory_iterator(host))
            if (entry.path().filename().string().starts_with(".~bs"))
                found.push_back(entry.path().string());
        return found;
    }

    std::string FirstMessage() const {
        return world.ui->messages.empty() ? std::string() : world.ui->messages[0].text;
    }

    TwoDriveWorld world;
    FaultyPlatform faulty;
    std::unique_ptr<TFolderSet> set;
};

TEST_P(MovedDirectory, BeforeTheListTheRunUndoesItselfAndWipesWhatItWroteWhereItWent) {
    const std::string old = world.drives.HostPath("C:\\docs.old");
    BeforeDriveD([&] { MoveDocsTo(old); });

    EXPECT_EQ(Decrypt(), fsEncrypted);

    EXPECT_EQ(FirstMessage(), WithSubject(Texts().Msg_DirectoryMoved.Text(), "C:\\docs"))
        << MessagesOf(*world.ui);
    EXPECT_EQ(PrivateFilesBelow(old), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(old + "/a.txt"));
    // The archives are whole: the folder decrypts once the run is left alone.
    world.ui->messages.clear();
    auto again = world.Load(world.drives.Platform(), *world.ui);
    TFolder& folder = *again->Folders[0].Folder;
    ASSERT_TRUE(folder.IsEncrypted());
    EXPECT_TRUE(folder.Decrypt("secret123"));
    EXPECT_EQ(folder.State, fsDecrypted) << MessagesOf(*world.ui);
    for (const auto& [path, bytes] : TwoDriveWorld::Files())
        EXPECT_BYTES_EQ(world.drives.ReadFile(path), bytes);
}

TEST_P(MovedDirectory, OutOfReachBeforeTheListTheRunSaysWherePlainCopiesMayRemain) {
    const std::string away = world.drives.Root() + "/away";
    BeforeDriveD([&] { MoveDocsTo(away); });

    EXPECT_EQ(Decrypt(), fsEncrypted);

    ASSERT_EQ(world.ui->messages.size(), 2u) << MessagesOf(*world.ui);
    EXPECT_EQ(world.ui->messages[0].text,
              WithSubject(Texts().Msg_DirectoryMoved.Text(), "C:\\docs"));
    EXPECT_EQ(world.ui->messages[1].text,
              WithSubject(Texts().Msg_PlainCopiesLeft.Text(), "C:\\docs\r"
                                                              "C:\\docs\\sub"));
    EXPECT_FALSE(PrivateFilesBelow(away).empty()); // what was said is what is there
}

TEST_P(MovedDirectory, AfterTheListTheFilesTakeTheirNamesInTheirOwnDirectory) {
    const std::string old = world.drives.HostPath("C:\\docs.old");
    BeforeTheCommit([&] { MoveDocsTo(old); });

    EXPECT_EQ(Decrypt(), fsDecrypted);

    EXPECT_TRUE(world.ui->messages.empty()) << MessagesOf(*world.ui);
    EXPECT_EQ(world.drives.ReadFile("C:\\docs.old\\a.txt"), "alpha");
    EXPECT_BYTES_EQ(world.drives.ReadFile("C:\\docs.old\\sub\\b.bin"),
                    TwoDriveWorld::Files().at("C:\\docs\\sub\\b.bin"));
    EXPECT_BYTES_EQ(world.drives.ReadFile("D:\\pics\\c.bin"),
                    TwoDriveWorld::Files().at("D:\\pics\\c.bin"));
    EXPECT_EQ(PrivateFilesBelow(old), std::vector<std::string>{});
    EXPECT_FALSE(world.drives.Platform().Exists(RestoreJournalFile('C', world.fileId)));
}

TEST_P(MovedDirectory, OutOfReachAfterTheListTheJournalStaysUntilTheDirectoryIsBack) {
    const std::string docs = world.drives.HostPath("C:\\docs");
    const std::string away = world.drives.Root() + "/away";
    BeforeTheCommit([&] { MoveDocsTo(away); });

    Decrypt();

    EXPECT_EQ(FirstMessage(),
              WithSubject(Texts().Msg_FilesWaitUnderPrivateNames.Text(), "C:\\docs\\a.txt"))
        << MessagesOf(*world.ui);
    EXPECT_TRUE(world.drives.Platform().Exists(RestoreJournalFile('C', world.fileId)));
    EXPECT_FALSE(PrivateFilesBelow(away).empty());
    // Put back, the directory's files take their names at the next start.
    fs::remove(docs);
    fs::rename(away, docs);
    world.ui->messages.clear();
    RecoverInterruptedRestores(world.context);
    for (const auto& [path, bytes] : TwoDriveWorld::Files())
        EXPECT_BYTES_EQ(world.drives.ReadFile(path), bytes);
    EXPECT_EQ(PrivateFilesBelow(docs), std::vector<std::string>{});
    EXPECT_FALSE(world.drives.Platform().Exists(RestoreJournalFile('C', world.fileId)));
}

INSTANTIATE_TEST_SUITE_P(Formats, MovedDirectory,
                         ::testing::Values(FolderFormat::Given, FolderFormat::Strong),
                         [](const auto& info) {
                             return info.param == FolderFormat::Strong ? "Strong" : "Given";
                         });

} // namespace
} // namespace bs::test
