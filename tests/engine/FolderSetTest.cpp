// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/LittleEndian.h"
#include "engine/EngineFixture.h"
#include "support/FaultyPlatform.h"

namespace bs::test {
namespace {

using FolderSet = EngineTest;

// When no drive has a folder directory, loading yields an empty set and shows no message: a
// missing directory is treated as having no folders.
TEST_F(FolderSet, NoFolderDirectoryGivesAnEmptySetWithoutMessages) {
    auto set = LoadSet();
    EXPECT_TRUE(set->Folders.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(FolderSet, MergesTheDrivesOfOneFolderCFirst) {
    for (const char* dir : {"C:\\a", "C:\\b", "D:\\x"})
        drives.MakeDirectory(dir);
    // The directories are given with D's first, but the loaded folder lists C's directories before
    // D's (checked below). Each drive's definition file holds only that drive's directories.
    auto made = MakeFolder("Mine", "password1", {"D:\\x", "C:\\a", "C:\\b"});
    drives.MakeDirectory("D:\\other");
    auto other = MakeFolder("Other", "password2", {"D:\\other"});

    auto set = LoadSet();
    ASSERT_EQ(set->Folders.size(), 2u) << MessagesOf(ui);
    EXPECT_EQ(set->Folders[0].Name, "Mine");
    TFolder& mine = *set->Folders[0].Folder;
    EXPECT_EQ(mine.Directories, (std::vector<std::string>{"C:\\a", "C:\\b", "D:\\x"}));
    EXPECT_EQ(mine.FileId, made->FileId);
    EXPECT_EQ(mine.Password, "password1");
    // Loading reads the definition files only, so the state stays fsUnknown until an operation
    // checks the disks.
    EXPECT_EQ(mine.State, fsUnknown);
    EXPECT_EQ(set->FindByFileId(other->FileId), set->Folders[1].Folder.get());
    // An unknown FileId gives nullptr, not an error.
    EXPECT_EQ(set->FindByFileId("999999"), nullptr);

    auto clone = set->Clone();
    ASSERT_EQ(clone->Folders.size(), 2u);
    // Clone copies deeply: each folder is a new object with the same directories.
    EXPECT_NE(clone->Folders[0].Folder.get(), set->Folders[0].Folder.get());
    EXPECT_EQ(clone->Folders[0].Folder->Directories, mine.Directories);
}

TEST_F(FolderSet, SkipsEmptyNamesZeroCountsAndHiddenFiles) {
    drives.MakeDirectory("C:\\a");
    auto folder = MakeFolder("F", "password1", {"C:\\a"});
    const std::string good = DefinitionBytes(*folder, 'C');
    auto put = [&](const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(drives.WriteFile("C:\\Brackenshade.DIR\\" + name, bytes));
    };
    std::string noName = good;
    // A zero first byte makes the 256-byte name field empty, so this file is skipped.
    noName[0] = 0;
    put("111111.FLD", noName);
    std::string zeroCount = good;
    // The directory count is a little-endian int32 at offset 256, right after the name field.
    PutInt32LE(reinterpret_cast<std::uint8_t*>(zeroCount.data()) + 256, 0);
    // The first 260 bytes (name and count) are joined to the good file's last 16 bytes, and the
    // directory blocks are dropped. A count of zero makes the set skip the file.
    put("111112.FLD", zeroCount.substr(0, 260) + good.substr(good.size() - 16));
    put("111113.FLD", good);
    // This copy holds valid bytes, but the hidden attribute keeps it out of the set. Only the
    // original folder remains, and no message is shown for any of the three files.
    drives.Platform().SetAttributes("C:\\Brackenshade.DIR\\111113.FLD", faHidden | faArchive);

    auto set = LoadSet();
    ASSERT_EQ(set->Folders.size(), 1u);
    EXPECT_EQ(set->Folders[0].Folder->FileId, folder->FileId);
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
}

TEST_F(FolderSet, DamagedFilesAreReportedAndWhatCanBeReadIsKept) {
    for (const char* dir : {"C:\\a", "C:\\b"})
        drives.MakeDirectory(dir);
    auto folder = MakeFolder("F", "password1", {"C:\\a", "C:\\b"});
    const std::string good = DefinitionBytes(*folder, 'C');
    const std::string path = folder->DefinitionFile('C');
    drives.Platform().SetAttributes(path, faArchive);

    struct Case {
        std::size_t keep;
        std::size_t folders;
        std::size_t directories;
        std::vector<std::string> messages;
    };
    const std::string cannot = "Could not read from the folder\r\rF";
    // The file is cut after keep bytes. A cut inside the name (100 < 256) drops the folder. A cut
    // inside the count (258 < 260) also drops it. A cut 10 bytes into the second 256-byte
    // directory block keeps one directory and reports twice. A cut 5 bytes into the block after
    // both directories keeps both directories and reports once.
    const Case cases[] = {
        {100, 0, 0, {"Could not read the name of the folder."}},
        {258, 0, 0, {cannot}},                    // short count: no directory
        {260 + 256 + 10, 1, 1, {cannot, cannot}}, // second block short: one directory
        {260 + 512 + 5, 1, 2, {cannot}},          // password block short: empty password
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(drives.WriteFile(path, good.substr(0, c.keep)));
        ui.messages.clear();
        auto set = LoadSet();
        ASSERT_EQ(set->Folders.size(), c.folders) << c.keep;
        std::vector<std::string> texts;
        for (const auto& m : ui.messages) {
            texts.push_back(m.text);
            // Every read error uses the same caption, whatever part failed.
            EXPECT_EQ(m.caption, "Brackenshade - Read error");
        }
        EXPECT_EQ(texts, c.messages) << c.keep;
        if (c.folders) {
            EXPECT_EQ(set->Folders[0].Folder->Directories.size(), c.directories);
            // In each case where the folder survives, the cut also loses the password, which stays
            // empty.
            EXPECT_EQ(set->Folders[0].Folder->Password, "") << c.keep;
        }
    }
}

TEST_F(FolderSet, AnEncryptedFolderLoadsWithoutItsPassword) {
    drives.MakeDirectory("C:\\a");
    ASSERT_TRUE(drives.WriteFile("C:\\a\\f.txt", "data"));
    auto folder = MakeFolder("F", "password1", {"C:\\a"});
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);

    auto set = LoadSet();
    ASSERT_EQ(set->Folders.size(), 1u);
    TFolder& loaded = *set->Folders[0].Folder;
    // An encrypted folder loads with an empty password, and SetPassword does not change it.
    EXPECT_EQ(loaded.Password, "");
    EXPECT_EQ(loaded.State, fsUnknown);
    EXPECT_TRUE(loaded.IsEncrypted());
    loaded.SetPassword("ignored1");
    EXPECT_EQ(loaded.Password, "");
}

// A definition file the set cannot take is listed with the reason instead of vanishing: the
// name when it can be read without trusting the file, else its FileId.
struct UnusableCase {
    // The label becomes the test name suffix at INSTANTIATE_TEST_SUITE_P.
    const char* label;
    // Spoils C's definition file of folder F (C:\\a); returns false to skip the case.
    bool (*spoil)(TempDrives& drives, const TFolder& folder, const std::string& good);
    UnusableFolder::Reason reason;
    const char* name;
    // name is the expected UnusableFolder name, which is empty when the name field cannot be read.
    std::size_t messages; // what loading says besides
};

// The uid and gid given to the file so that another user owns it. chown to them succeeds only for
// root.
constexpr uid_t kNobody = 65534;

bool IsRoot() {
    return ::geteuid() == 0;
}

const UnusableCase kUnusableCases[] = {
    {"AnotherUsersFile",
     [](TempDrives& d, const TFolder& f, const std::string&) {
         // Outside root, && skips chown and the case is skipped rather than failed.
         return IsRoot() &&
                ::chown(d.HostPath(f.DefinitionFile('C')).c_str(), kNobody, kNobody) == 0;
     },
     UnusableFolder::Reason::Foreign, "F", 0},
    // A backup restored by root: the folder directory and every file in it are root's.
    {"AnotherUsersFolderDirectory",
     [](TempDrives& d, const TFolder& f, const std::string&) {
         return IsRoot() &&
                ::chown(d.HostPath(FolderDirectory('C')).c_str(), kNobody, kNobody) == 0 &&
                ::chown(d.HostPath(f.DefinitionFile('C')).c_str(), kNobody, kNobody) == 0;
     },
     UnusableFolder::Reason::Foreign, "F", 0},
    {"WritableByOthers",
     [](TempDrives& d, const TFolder& f, const std::string&) {
         // Mode 0666 lets other users write the file. That makes it Foreign without a change of
         // owner, so this case also runs without root.
         return ::chmod(d.HostPath(f.DefinitionFile('C')).c_str(), 0666) == 0;
     },
     UnusableFolder::Reason::Foreign, "F", 0},
    {"NameCutShort",
     [](TempDrives& d, const TFolder& f, const std::string& good) {
         // A name cut off at 100 bytes gives no name and one message, as in
         // DamagedFilesAreReportedAndWhatCanBeReadIsKept.
         return d.WriteFile(f.DefinitionFile('C'), good.substr(0, 100));
     },
     UnusableFolder::Reason::Damaged, "", 1},
    {"CountCutShort",
     [](TempDrives& d, const TFolder& f, const std::string& good) {
         return d.WriteFile(f.DefinitionFile('C'), good.substr(0, 258));
     },
     UnusableFolder::Reason::Damaged, "F", 1},
    {"NegativeCount",
     [](TempDrives& d, const TFolder& f, const std::string& good) {
         std::string bytes = good;
         // A count of -1 is Damaged but silent. The name still reads, so the entry keeps "F".
         PutInt32LE(reinterpret_cast<std::uint8_t*>(bytes.data()) + 256, -1);
         return d.WriteFile(f.DefinitionFile('C'), bytes);
     },
     UnusableFolder::Reason::Damaged, "F", 0},
    {"NoName",
     [](TempDrives& d, const TFolder& f, const std::string& good) {
         std::string bytes = good;
         bytes[0] = 0;
         return d.WriteFile(f.DefinitionFile('C'), bytes);
     },
     UnusableFolder::Reason::Damaged, "", 0},
};

class UnusableFolders : public EngineTest, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(UnusableFolders, AreListedWithTheirReasonAndNeverAsFolders) {
    drives.MakeDirectory("C:\\a");
    auto folder = MakeFolder("F", "password1", {"C:\\a"});
    const std::string path = folder->DefinitionFile('C');
    drives.Platform().SetAttributes(path, faArchive);
    // The good bytes are taken before spoiling, so each case starts from the unspoiled file.
    if (!GetParam().spoil(drives, *folder, DefinitionBytes(*folder, 'C')))
        GTEST_SKIP() << "giving a file to another user needs root";

    auto set = LoadSet();
    EXPECT_TRUE(set->Folders.empty());
    EXPECT_EQ(ui.messages.size(), GetParam().messages) << MessagesOf(ui);
    ASSERT_EQ(set->Unusable.size(), 1u);
    const UnusableFolder& unusable = set->Unusable[0];
    EXPECT_EQ(unusable.reason, GetParam().reason);
    EXPECT_EQ(unusable.fileId, folder->FileId);
    EXPECT_EQ(unusable.name, GetParam().name);
    EXPECT_EQ(unusable.path, path);
    // ShownName uses the name when there is one, else the FileId.
    EXPECT_EQ(ShownName(unusable), *GetParam().name ? GetParam().name : folder->FileId);
    // A command names it by its FileId (or its name), and is told why, not that it is missing.
    EXPECT_EQ(set->FindUnusable(folder->FileId), &unusable);
    if (*GetParam().name) {
        // Lookup by name is only checked when the name could be read. An empty name is never
        // looked up.
        EXPECT_EQ(set->FindUnusable(GetParam().name), &unusable);
    }
    // Clone carries the unusable entries as well as the folders.
    EXPECT_EQ(set->Clone()->Unusable.size(), 1u);
    // The reason text names the file by its host path, not the drive-letter path.
    EXPECT_NE(UnusableReasonText(context, unusable).find(drives.HostPath(path)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableFolders, ::testing::ValuesIn(kUnusableCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The folder's other drive gives it: it is a folder of the set (its commands refuse and say
// why), not an unusable one as well.
TEST_F(FolderSet, AFolderAnotherDriveGivesIsNotListedAsUnusable) {
    for (const char* dir : {"C:\\a", "D:\\b"})
        drives.MakeDirectory(dir);
    auto folder = MakeFolder("F", "password1", {"C:\\a", "D:\\b"});
    // Only C's file is made writable by others. D's file still gives the folder, with D's
    // directory alone.
    ASSERT_EQ(::chmod(drives.HostPath(folder->DefinitionFile('C')).c_str(), 0666), 0);
    auto set = LoadSet();
    ASSERT_EQ(set->Folders.size(), 1u);
    EXPECT_EQ(set->Folders[0].Folder->Directories, std::vector<std::string>{"D:\\b"});
    // The spoiled C file adds no unusable entry, because the folder is already in the set.
    EXPECT_TRUE(set->Unusable.empty());
}

// A drive's folder directory that cannot be listed (no read permission) may hold folders: that
// they cannot be seen is listed, naming the directory, and the other drive's folders load.
TEST_F(FolderSet, AFolderDirectoryThatCannotBeListedIsListedAsUnusable) {
    for (const char* dir : {"C:\\a", "D:\\b"})
        drives.MakeDirectory(dir);
    MakeFolder("OnC", "password1", {"C:\\a"});
    auto onD = MakeFolder("OnD", "password2", {"D:\\b"});
    // Every listing of C's definition files fails, as one without read permission does.
    struct Unlistable : FaultyPlatform {
        using FaultyPlatform::FaultyPlatform;
        // out is cleared first, so the failed listing leaves no stale entries for the caller.
        bool FindFiles(const std::string& pattern, int attr, std::vector<SearchRec>& out) override {
            out.clear();
            // Only the exact pattern for C's definition files fails. Every other listing, D's
            // included, goes to the wrapped platform.
            return pattern != "C:\\Brackenshade.DIR\\*.FLD" &&
                   FaultyPlatform::FindFiles(pattern, attr, out);
        }
    } faulty(drives.Platform());
    // A copy of the context with its platform swapped. The other members, such as ui, are copied
    // as they are.
    EngineContext unlistable = context;
    unlistable.platform = &faulty;
    auto set = TFolderSet::Create(unlistable);
    ASSERT_EQ(set->Folders.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(set->Folders[0].Folder->FileId, onD->FileId);
    ASSERT_EQ(set->Unusable.size(), 1u);
    const UnusableFolder& unusable = set->Unusable[0];
    EXPECT_EQ(unusable.reason, UnusableFolder::Reason::Unreadable);
    // An unlistable directory has no file behind it, so fileId and name are empty and path is the
    // directory.
    EXPECT_EQ(unusable.fileId, "");
    EXPECT_EQ(unusable.name, "");
    EXPECT_EQ(unusable.path, FolderDirectory('C'));
    // With no name or FileId, ShownName falls back to the path.
    EXPECT_EQ(ShownName(unusable), FolderDirectory('C'));
    // An empty FileId matches nothing, so the directory entry cannot be found as a folder.
    EXPECT_EQ(set->FindUnusable(""), nullptr);
    EXPECT_EQ(UnusableReasonText(context, unusable),
              "Could not open the folder\r\r" + drives.HostPath(FolderDirectory('C')));
    // The failure appears only as the unusable entry, never as a message.
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
}

} // namespace
} // namespace bs::test
