// SPDX-License-Identifier: GPL-3.0-or-later
// A strong definition file is input like a standard one: a directory no folder could hold (the
// drive's root, the program's folder directory, another drive, a path that climbs) makes the file
// damaged. Nothing is archived from such a directory, and nothing in it is wiped.
#include <gtest/gtest.h>

#include "cipher/strong/PlainPart.h"
#include "engine/EngineFixture.h"
#include "engine/EngineSupport.h"
#include "engine/Folders.h"
#include "lang/GlobalTexts.h"
#include "support/HostTree.h"

namespace bs::test {
namespace {

struct StrongBlockCase {
    const char* label;
    std::vector<std::string> directories; // in C's definition file
};

class StrongDirectoryBlocks : public EngineTest,
                              public ::testing::WithParamInterface<StrongBlockCase> {
protected:
    // A strong folder Docs over C:\F with a file in it, and files in every place the hostile
    // directories name.
    void SetUp() override {
        for (const char* path : {"C:\\F\\a.txt", "C:\\top.txt", "C:\\G\\g.txt", "D:\\F\\d.txt"})
            ASSERT_TRUE(drives.WriteFile(path, std::string("bytes of ") + path));
        folder = MakeFolder("Docs", "secret123", {"C:\\F"});
        folder->StrongKdf = strong::CheapestKdfParameters();
        ASSERT_TRUE(folder->ConvertToStrong("a strong password"));
        ASSERT_TRUE(folder->WriteDefinition()) << MessagesOf(ui);
        ASSERT_TRUE(drives.WriteFile(FolderDirectory('C') + "\\notes.txt", "the program's"));
    }

    // C's definition file, as any writer of the format would make it, with the hostile
    // directories: a decrypted folder's, bound to its folder and drive.
    void Replace() {
        strong::PlainPart part = folder->StrongKeys;
        part.name = "Docs";
        part.fileId = folder->FileId;
        part.driveLetter = 'C';
        part.run = {};
        part.directories = GetParam().directories;
        const std::vector<std::uint8_t> bytes = strong::SerialisePlainPart(part);
        const std::string path = folder->DefinitionFile('C');
        drives.Platform().SetAttributes(path, faArchive);
        ASSERT_TRUE(drives.WriteFile(path, std::string(bytes.begin(), bytes.end())));
    }

    // Everything on the drives but the lock files a command leaves.
    HostTree Disk() const {
        HostTree tree = ReadHostTree(drives.Root());
        std::erase_if(tree, [](const auto& entry) { return entry.first.ends_with(".LCK"); });
        return tree;
    }

    std::unique_ptr<TFolder> folder;
};

TEST_P(StrongDirectoryBlocks, MakeTheFileDamagedWhenLoaded) {
    Replace();
    const HostTree before = Disk();
    auto set = LoadSet();
    EXPECT_TRUE(set->Folders.empty());
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    // Loading does not show a name from a strong file it cannot take: it names the file.
    EXPECT_EQ(ui.messages[0].text,
              WithSubject(Texts().Msg_CannotReadFolder.Text(), folder->DefinitionFile('C')));
    EXPECT_EQ(ui.messages[0].caption, "Brackenshade - Read error");
    const HostTree after = Disk();
    EXPECT_TRUE(before == after) << HostTreeDifference(before, after);
}

// Replaced after the folder was loaded: the encryption reads the file again and stops.
TEST_P(StrongDirectoryBlocks, StopAnEncryptionWhoseFileWasReplacedAfterLoading) {
    auto set = LoadSet();
    ASSERT_EQ(set->Folders.size(), 1u) << MessagesOf(ui);
    TFolder& loaded = *set->Folders[0].Folder;
    ASSERT_FALSE(loaded.IsEncrypted());
    Replace();
    const HostTree before = Disk();
    loaded.Encrypt();
    EXPECT_NE(loaded.State, fsEncrypted);
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, WithSubject(Texts().Msg_ReadFolderError.Text(), "Docs"));
    const HostTree after = Disk();
    EXPECT_TRUE(before == after) << HostTreeDifference(before, after);
}

const StrongBlockCase kStrongBlockCases[] = {
    {"DriveOnly", {"C:"}},
    {"DriveRoot", {"C:\\"}},
    {"ClimbsAboveTheRoot", {"C:\\F\\..\\.."}},
    {"ClimbsToASibling", {"C:\\F\\..\\G"}},
    {"DotComponent", {"C:\\F\\."}},
    {"EmptyComponent", {"C:\\F\\\\G"}},
    {"Slash", {"C:\\F/../G"}},
    {"TrailingBackslash", {"C:\\F\\"}},
    {"AnotherDrive", {"D:\\F"}},
    {"TheFolderDirectory", {"C:\\Brackenshade.DIR"}},
    {"TheFolderDirectoryInOtherCase", {"C:\\brackenshade.dir"}},
    {"SecondOfTwo", {"C:\\F", "C:\\"}},
};

INSTANTIATE_TEST_SUITE_P(Hostile, StrongDirectoryBlocks, ::testing::ValuesIn(kStrongBlockCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace bs::test
