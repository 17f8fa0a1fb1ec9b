// SPDX-License-Identifier: GPL-3.0-or-later
// The encryption's wipe from its list, as the user meets it: a file at a remnant name is never
// written over, a remnant that stays is reported and finished later, and no remnant comes back
// after a power cut once the run is over.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Commit.h"
#include "engine/EngineSupport.h"
#include "engine/TwoDriveWorld.h"
#include "engine/WipeList.h"
#include "lang/GlobalTexts.h"
#include "support/FaultyPlatform.h"
#include "support/PowerCutPlatform.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

class ListedWipe : public ::testing::TestWithParam<FolderFormat> {
protected:
    ListedWipe() : world(GetParam()) {}

    // Every regular file in the folder's directories but the marker files (host paths).
    std::vector<std::string> FilesLeft() const {
        std::vector<std::string> left;
        for (const std::string& dir :
             {world.drives.HostPath('C', "docs"), world.drives.HostPath('D', "pics")})
            for (const auto& entry : fs::recursive_directory_iterator(dir))
                if (entry.is_regular_file() && entry.path().filename() != kMarkerFileName)
                    left.push_back(entry.path().string());
        return left;
    }

    bool ListLeft() {
        return world.drives.Platform().Exists(WipeListFile('C', world.fileId)) ||
               world.drives.Platform().Exists(WipeListFile('D', world.fileId));
    }

    // The next start, over the unchanged disk; returns what it said.
    std::string NextStart() {
        ScriptedUi quiet;
        world.Load(world.drives.Platform(), quiet);
        return MessagesOf(quiet);
    }

    static constexpr const char* kMarkerFileName = "Brackenshade ENCRYPTED.txt";
    TwoDriveWorld world;
};

// Another process puts a file at the name a listed file is to be wiped under (as the run
// commits, its list written): that file is not the run's, and is never renamed over; the listed
// file stays, and the wipe says it failed.
TEST_P(ListedWipe, AFileAtTheRemnantNameIsNeverDestroyed) {
    Platform& platform = world.drives.Platform();
    FaultyPlatform faulty(platform);
    std::string planted;
    faulty.BeforeCall(FaultKind::Rename, StagedFile('C', world.fileId), [&] {
        WipeList list;
        ASSERT_TRUE(ReadWipeList(platform, 'C', world.fileId, list));
        for (std::size_t i = 0; i < list.files.size(); ++i)
            if (list.files[i].path == "C:\\docs\\a.txt")
                planted = RemnantPath("C:\\docs\\a.txt", world.fileId, i, list.tag);
        ASSERT_FALSE(planted.empty());
        ASSERT_TRUE(world.drives.WriteFile(planted, "someone else's"));
    });
    world.Load(faulty, *world.ui)->Folders[0].Folder->Encrypt();
    ASSERT_FALSE(planted.empty()) << "the run never committed";
    EXPECT_EQ(world.drives.ReadFile(planted), "someone else's");
    EXPECT_EQ(world.drives.ReadFile("C:\\docs\\a.txt"), "alpha");
    ASSERT_EQ(world.ui->messages.size(), 1u) << MessagesOf(*world.ui);
    EXPECT_EQ(world.ui->messages[0].text, Texts().Msg_CannotRemoveEncrypted.Text());
}

// A remnant whose removal fails is a wipe that did not finish: the run says so and keeps its
// list, and the next start removes the remnant. Otherwise it would stay for good.
TEST_P(ListedWipe, ARemnantThatCannotBeRemovedIsReportedAndRemovedLater) {
    FaultyPlatform faulty(world.drives.Platform());
    const std::string remnants = "C:\\docs\\." + world.fileId + ".";
    faulty.FailOnlyPaths([&](const std::string& p) { return p.rfind(remnants, 0) == 0; });
    faulty.FailFrom(FaultKind::Delete, 1);
    world.Load(faulty, *world.ui)->Folders[0].Folder->Encrypt();
    ASSERT_GT(faulty.Failures(), 0);
    ASSERT_EQ(world.ui->messages.size(), 1u) << MessagesOf(*world.ui);
    EXPECT_EQ(world.ui->messages[0].text, Texts().Msg_CannotRemoveEncrypted.Text());
    EXPECT_TRUE(ListLeft());
    EXPECT_FALSE(FilesLeft().empty());

    EXPECT_EQ(NextStart(), "");
    const std::vector<std::string> left = FilesLeft();
    EXPECT_TRUE(left.empty()) << left.front();
    EXPECT_FALSE(ListLeft());
}

// The machine loses power right after an encryption ended: the removal of every remnant had
// reached the disk before the list that names them went, so none comes back.
TEST_P(ListedWipe, NoRemnantComesBackAfterAPowerCutOnceTheRunIsOver) {
    PowerCutPlatform cut(world.drives.Platform());
    world.Load(cut, *world.ui)->Folders[0].Folder->Encrypt();
    ASSERT_TRUE(world.ui->messages.empty()) << MessagesOf(*world.ui);
    cut.LoseUnflushed();
    EXPECT_EQ(NextStart(), "");
    const std::vector<std::string> left = FilesLeft();
    EXPECT_TRUE(left.empty()) << left.size() << " files left, " << left.front();
    EXPECT_FALSE(ListLeft());
}

INSTANTIATE_TEST_SUITE_P(Formats, ListedWipe,
                         ::testing::Values(FolderFormat::Given, FolderFormat::Strong),
                         [](const auto& info) {
                             return std::string(info.param == FolderFormat::Strong ? "Strong"
                                                                                   : "Given");
                         });

} // namespace
} // namespace bs::test
