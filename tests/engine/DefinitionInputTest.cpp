// SPDX-License-Identifier: GPL-3.0-or-later
// A definition file is input: its directory blocks are checked before anything is restored
// into them, and a file or folder directory that is not the user's own is not trusted.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/Cp1252.h"
#include "engine/EngineFixture.h"
#include "engine/EngineSupport.h"
#include "lang/GlobalTexts.h"
#include "support/HostTree.h"
#include "support/SharedGroup.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

// One hostile directory block, the entry the archive holds inside it, and a label that names the
// test instance.
struct BlockCase {
    const char* label;
    std::string directory; // the hostile directory block in C's definition file
    std::string entry;     // an entry inside it, as the reader would check it
};

// Each instance writes C's definition file afresh with a hostile directory block; its archive
// carries one entry beneath that directory.
class DirectoryBlocks : public EngineTest, public ::testing::WithParamInterface<BlockCase> {
protected:
    // C:\F is a folder of ours; its file is replaced by one whose directory is the hostile one.
    std::unique_ptr<TFolder> Replaced() {
        // C:\F must exist before MakeFolder so the genuine definition file and folder directory
        // get written on C.
        drives.MakeDirectory("C:\\F");
        auto folder = MakeFolder("Docs", "secret123", {"C:\\F"});
        const std::string path = folder->DefinitionFile('C');
        // The genuine file is read-only; clearing that lets the hostile archive replace it under
        // the same path.
        drives.Platform().SetAttributes(path, faArchive);
        EXPECT_TRUE(drives.WriteFile(path, BuildArchive("Docs", {GetParam().directory}, "secret123",
                                                        {{GetParam().entry, "x"}})));
        return folder;
    }
    // The message loading shows for a damaged file, with the folder name as its subject.
    std::string Damaged() const { return WithSubject(Texts().Msg_CannotReadFolder.Text(), "Docs"); }
};

TEST_P(DirectoryBlocks, MakeTheFileDamagedWhenLoaded) {
    Replaced();
    // The whole host tree is captured so the test can prove loading restored nothing into the
    // hostile directory.
    const HostTree before = ReadHostTree(drives.Root());
    auto set = LoadSet();
    EXPECT_TRUE(set->Folders.empty());
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, Damaged());
    EXPECT_EQ(ui.messages[0].caption, "Brackenshade - Read error");
    const HostTree after = ReadHostTree(drives.Root());
    EXPECT_EQ(before, after) << HostTreeDifference(before, after);
}

TEST_P(DirectoryBlocks, StopADecryptionWhoseFileWasReplacedAfterLoading) {
    auto folder = Replaced();
    // Resetting the state to unknown forces Decrypt to read the replaced file rather than trust
    // what was known at loading.
    folder->State = fsUnknown;
    const std::string archive = DefinitionBytes(*folder, 'C');
    const HostTree before = ReadHostTree(drives.Root(), kFolderDirName);
    folder->Decrypt("secret123");
    EXPECT_NE(folder->State, fsDecrypted);
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, WithSubject(Texts().Msg_ReadFolderError.Text(), "Docs"));
    const HostTree after = ReadHostTree(drives.Root(), kFolderDirName);
    EXPECT_EQ(before, after) << HostTreeDifference(before, after);
    // The archive must survive the refused decryption unchanged, so it can still be decrypted
    // later.
    EXPECT_BYTES_EQ(DefinitionBytes(*folder, 'C'), archive);
}

TEST_P(DirectoryBlocks, AreNotTakenWhenAFolderIsReadAgainBeforeACommand) {
    auto folder = Replaced();
    // Reading again must keep the directory list already held, C:\F, instead of taking the hostile
    // block.
    folder->ReadBack();
    EXPECT_EQ(folder->Directories, std::vector<std::string>{"C:\\F"});
    EXPECT_NE(folder->State, fsDecrypted);
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, WithSubject(Texts().Msg_ReadFolderError.Text(), "Docs"));
}

// Every block is refused: a bare drive, the drive root, ".." climbing out, "." or empty
// components, a forward slash, and a trailing backslash. So is a directory on a drive other than
// the file's own C, and the program's folder directory or anything below it, matched without
// regard to case.
const BlockCase kBlockCases[] = {
    {"DriveOnly", "C:", "C:\\Brackenshade.DIR\\x.FLD"},
    {"DriveRoot", "C:\\", "C:\\x.txt"},
    {"ClimbsAboveTheRoot", "C:\\F\\..\\..", "C:\\F\\..\\..\\x.txt"},
    {"DotComponent", "C:\\F\\.", "C:\\F\\.\\x.txt"},
    {"EmptyComponent", "C:\\F\\\\G", "C:\\F\\\\G\\x.txt"},
    {"Slash", "C:\\F/../..", "C:\\F/../..\\x.txt"},
    {"TrailingBackslash", "C:\\F\\", "C:\\F\\x.txt"},
    {"AnotherDrive", "D:\\F", "D:\\F\\x.txt"},
    {"TheFolderDirectory", "C:\\Brackenshade.DIR", "C:\\Brackenshade.DIR\\x.FLD"},
    {"BelowTheFolderDirectory", "C:\\brackenshade.dir\\sub", "C:\\brackenshade.dir\\sub\\x"},
};

// The label becomes each instance's name, so a failure names its case.
INSTANTIATE_TEST_SUITE_P(Hostile, DirectoryBlocks, ::testing::ValuesIn(kBlockCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Someone else's hand in a drive's folder directory; returns the DOS path the refusal names.
using Spoil = std::string (*)(TempDrives& drives, const TFolder& folder);

// The uid that files are handed to; chown to it works only as root.
constexpr uid_t kNobody = 65534;

std::string HostOf(TempDrives& drives, const std::string& dos) {
    return drives.HostPath(dos);
}

// A way to spoil a drive's folder directory, and whether that way needs root.
struct TrustCase {
    const char* label;
    Spoil spoil;
    bool needsRoot; // only root can give a file to another user
};

const TrustCase kTrustCases[] = {
    {"AnotherUsersDirectory",
     [](TempDrives& d, const TFolder&) {
         EXPECT_EQ(::chown(HostOf(d, FolderDirectory('C')).c_str(), kNobody, kNobody), 0);
         return FolderDirectory('C');
     },
     true},
    {"GroupWritable",
     [](TempDrives& d, const TFolder&) {
         // Mode 0770 with a shared group lets another user write it without owning it.
         EXPECT_EQ(::chmod(HostOf(d, FolderDirectory('C')).c_str(), 0770), 0);
         EXPECT_TRUE(GiveToSharedGroup(HostOf(d, FolderDirectory('C'))));
         return FolderDirectory('C');
     },
     false},
    // Another user made it, world-writable, on a shared drive root.
    {"WorldWritableOnASharedRoot",
     [](TempDrives& d, const TFolder&) {
         // 01777 makes the drive root world-writable with the sticky bit; the folder directory is
         // then world-writable and owned by another user.
         EXPECT_EQ(::chmod(d.DriveDir('C').c_str(), 01777), 0);
         EXPECT_EQ(::chmod(HostOf(d, FolderDirectory('C')).c_str(), 0777), 0);
         EXPECT_EQ(::chown(HostOf(d, FolderDirectory('C')).c_str(), kNobody, kNobody), 0);
         return FolderDirectory('C');
     },
     true},
    {"ALink",
     [](TempDrives& d, const TFolder&) {
         // The real directory is moved aside and a symbolic link to it takes its path, so the
         // files look the same but the path no longer names a real directory.
         const std::string dir = HostOf(d, FolderDirectory('C'));
         EXPECT_EQ(::rename(dir.c_str(), (d.Root() + "/elsewhere").c_str()), 0);
         EXPECT_EQ(::symlink((d.Root() + "/elsewhere").c_str(), dir.c_str()), 0);
         return FolderDirectory('C');
     },
     false},
    {"AnotherUsersDefinitionFile",
     [](TempDrives& d, const TFolder& folder) {
         // Only the definition file changes owner; the directory around it stays ours.
         EXPECT_EQ(::chown(HostOf(d, folder.DefinitionFile('C')).c_str(), kNobody, kNobody), 0);
         return folder.DefinitionFile('C');
     },
     true},
};

class ForeignFolderDirectory : public EngineTest, public ::testing::WithParamInterface<TrustCase> {
protected:
    void SetUp() override {
        // Cases that chown need root; they are skipped, not failed, for other users.
        if (GetParam().needsRoot && ::geteuid() != 0)
            GTEST_SKIP() << "giving a file to another user needs root";
        ASSERT_TRUE(drives.WriteFile("C:\\F\\a.txt", "alpha"));
        folder = MakeFolder("Docs", "secret123", {"C:\\F"});
    }

    // The refusal names the spoiled path as a host path, converted for display as CP-1252.
    void ExpectRefusal(const std::string& named) {
        ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
        EXPECT_EQ(ui.messages[0].text, WithSubject(Texts().Msg_FolderDirUnsafe.Text(),
                                                   Utf8ToCp1252Visible(drives.HostPath(named))));
        EXPECT_EQ(ui.messages[0].caption, Texts().Title_FolderDirUnsafe.Text());
    }

    std::unique_ptr<TFolder> folder;
};

TEST_P(ForeignFolderDirectory, RefusesEncryptionBeforeAnythingIsWritten) {
    // The spoiling happens after MakeFolder but before Encrypt, so the check must come before any
    // file is written.
    const std::string named = GetParam().spoil(drives, *folder);
    const HostTree before = ReadHostTree(drives.Root());
    folder->Encrypt();
    EXPECT_NE(folder->State, fsEncrypted);
    ExpectRefusal(named);
    const HostTree after = ReadHostTree(drives.Root());
    EXPECT_EQ(before, after) << HostTreeDifference(before, after);
}

TEST_P(ForeignFolderDirectory, RefusesDecryptionAndKeepsTheArchive) {
    // Encrypting first leaves an archive in place before the spoiling.
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    ui.messages.clear();
    const std::string named = GetParam().spoil(drives, *folder);
    const HostTree before = ReadHostTree(drives.Root());
    // Decrypt returns true here, yet the state stays encrypted and nothing on disk moves.
    EXPECT_TRUE(folder->Decrypt("secret123"));
    EXPECT_EQ(folder->State, fsEncrypted);
    ExpectRefusal(named);
    const HostTree after = ReadHostTree(drives.Root());
    EXPECT_EQ(before, after) << HostTreeDifference(before, after);
}

INSTANTIATE_TEST_SUITE_P(Cases, ForeignFolderDirectory, ::testing::ValuesIn(kTrustCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(EngineTest, OurFolderDirectoryIsPrivateAndAnotherUsersDefinitionIsNotLoaded) {
    drives.MakeDirectory("C:\\F");
    auto folder = MakeFolder("Docs", "secret123", {"C:\\F"});
    // The program's own folder directory is created with mode exactly 0700.
    EXPECT_EQ(drives.Platform().GetMode(FolderDirectory('C')), 0700);
    EXPECT_EQ(LoadSet()->Folders.size(), 1u);
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    // A definition file owned by another user is left out of the loaded set without any message.
    ASSERT_EQ(::chown(drives.HostPath(folder->DefinitionFile('C')).c_str(), kNobody, kNobody), 0);
    EXPECT_TRUE(LoadSet()->Folders.empty());
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
}

// A definition made elsewhere (or before the rule) may name a directory that holds the
// configuration directory: the encryption refuses it before anything is written, since it
// would wipe the settings, the master password and what is remembered of every folder.
struct ConfigCase {
    // The folder's directories, where the configuration directory is taken from, and whether
    // encryption must refuse.
    const char* label;
    std::vector<std::string> directories;
    bool viaPlatform; // the platform names the configuration directory, else the settings file
    bool refused;
};

// In each refused case the last directory is the one that holds, is, or lies in the configuration
// directory, and the message names that one. "BesideIt" is a sibling and is encrypted normally.
const ConfigCase kConfigCases[] = {
    {"HoldsIt", {"C:\\Docs", "C:\\.config"}, false, true},
    {"IsIt", {"C:\\.config\\brackenshade"}, false, true},
    {"LiesInIt", {"C:\\.config\\brackenshade\\sub"}, false, true},
    {"HoldsThePlatformsOne", {"C:\\.config"}, true, true},
    {"BesideIt", {"C:\\Docs"}, false, false},
};

class ConfigDirectoryInFolder : public EngineTest,
                                public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigDirectoryInFolder, IsNeverEncrypted) {
    const ConfigCase& c = GetParam();
    ASSERT_TRUE(drives.WriteFile("C:\\Docs\\a.txt", "alpha"));
    ASSERT_TRUE(drives.WriteFile("C:\\.config\\brackenshade\\sub\\b.txt", "beta"));
    const std::string configDir = drives.HostPath("C:\\.config\\brackenshade");
    // The configuration directory comes either from the platform or from the directory of the
    // settings file path.
    if (c.viaPlatform)
        drives.Platform().SetConfigDirectory(configDir);
    else
        context.settingsFile = configDir + "/Brackenshade.INI";
    ASSERT_TRUE(drives.WriteFile("C:\\.config\\brackenshade\\Brackenshade.INI",
                                 "[Settings]\r\nTrashFiles=0\r\n"));
    auto folder = MakeFolder("Home", "secret123", c.directories);
    const std::string definition = DefinitionBytes(*folder, 'C');
    const HostTree before = ReadHostTree(drives.Root(), kFolderDirName);
    folder->Encrypt();
    // When allowed, the encryption must succeed and the settings file beside the folder must keep
    // its exact text.
    if (!c.refused) {
        EXPECT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
        EXPECT_EQ(drives.ReadFile("C:\\.config\\brackenshade\\Brackenshade.INI"),
                  "[Settings]\r\nTrashFiles=0\r\n");
        return;
    }
    EXPECT_NE(folder->State, fsEncrypted);
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text,
              WithSubject(Texts().Msg_ConfigDirInFolder.Text(), c.directories.back()));
    EXPECT_EQ(ui.messages[0].caption, Texts().Title_EncryptError.Text());
    // The tree, the settings and the definition bytes must all be exactly as before the refused
    // encryption.
    const HostTree after = ReadHostTree(drives.Root(), kFolderDirName);
    EXPECT_EQ(before, after) << HostTreeDifference(before, after);
    EXPECT_BYTES_EQ(DefinitionBytes(*folder, 'C'), definition);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigDirectoryInFolder, ::testing::ValuesIn(kConfigCases),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace bs::test
