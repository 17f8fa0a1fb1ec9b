// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/FolderRules.h"

#include <gtest/gtest.h>

#include "FakePlatform.h"

namespace bs {
namespace {

using test::FakePlatform;

// The desktop.ini inside the briefcase directory. The fixture stores kBriefcaseClassId under it,
// which is what IsBriefcaseDirectory looks for.
const char* const kBriefcaseIni = "C:\\WINDOWS\\Profiles\\ann\\Briefcase\\desktop.ini";

// Drives of every kind, a Windows directory with a briefcase below it, and three folders.
class FolderRulesTest : public ::testing::Test {
protected:
    // Drive letters: A is removable, C and D are fixed, E is a CD-ROM, N is remote and R is a RAM
    // disk. Every other letter, such as Q, stays NoRootDir. The system directory lies below the
    // Windows directory.
    FolderRulesTest() {
        platform.SetDrive('A', DriveType::Removable);
        platform.SetDrive('C', DriveType::Fixed);
        platform.SetDrive('D', DriveType::Fixed);
        platform.SetDrive('E', DriveType::CdRom);
        platform.SetDrive('N', DriveType::Remote);
        platform.SetDrive('R', DriveType::RamDisk);
        platform.SetWindowsDirectory("C:\\WINDOWS");
        platform.SetSystemDirectory("C:\\WINDOWS\\SYSTEM32");
        // The list holds look-alike pairs that the rules must keep apart: data/DATA/database,
        // Docs/Docs.old, WINDOWS/WINDOWSX and Brackenshade.DIR/.DIRS at the root and below it.
        for (const char* dir : {"C:\\Users",
                                "C:\\Users\\ann",
                                "C:\\Users\\ann\\Docs",
                                "C:\\Users\\ann\\Docs\\Letters",
                                "C:\\Users\\ann\\Docs.old",
                                "C:\\Users\\ann\\Music",
                                "C:\\Users\\ann\\Music\\Rock",
                                "C:\\data",
                                "C:\\DATA",
                                "C:\\database",
                                "C:\\WINDOWS",
                                "C:\\WINDOWS\\Temp",
                                "C:\\WINDOWSX",
                                "C:\\WINDOWS\\Profiles\\ann\\Briefcase",
                                "C:\\WINDOWS\\Profiles\\ann\\FakeCase",
                                "C:\\Brackenshade.DIR",
                                "C:\\Brackenshade.DIRS",
                                "C:\\Users\\ann\\Brackenshade.DIR",
                                "D:\\Photos",
                                "D:\\Photos\\2020",
                                "D:\\Photos\\2020\\jan",
                                "A:\\floppy",
                                "N:\\share"})
            platform.AddDirectory(dir);
        // A plain file, so that the directory check can be shown to refuse a path that exists but
        // is not a directory.
        platform.AddFile("C:\\Users\\ann\\notes.txt");
        platform.SetProfile(kBriefcaseIni, ".ShellClassInfo", "CLSID", kBriefcaseClassId);
        // FakeCase gets a desktop.ini with a different class id, so a briefcase is recognised only
        // by an exact match.
        platform.SetProfile("C:\\WINDOWS\\Profiles\\ann\\FakeCase\\desktop.ini", ".ShellClassInfo",
                            "CLSID", "{85bbd920-42a0-1069-a2e4-08002b30309d}");
        // The folders are Work (index 0), Photos (index 1, which has two directories) and Old
        // photos (index 2). D:\Photos\2020\jan lies inside Photos' D:\Photos\2020, so list order
        // decides which folder an overlap names.
        folders = {
            {"Work", {"C:\\data"}, "00000001"},
            {"Photos", {"D:\\Photos\\2020", "C:\\Users\\ann\\Docs"}, "00000002"},
            {"Old photos", {"D:\\Photos\\2020\\jan"}, "00000003"},
        };
    }

    FakePlatform platform;
    std::vector<FolderInfo> folders;
};

// Names are compared exactly: case and trailing spaces make a different name. The optional third
// argument is the index of the folder being renamed, which is left out of the comparison.
TEST_F(FolderRulesTest, FolderNameMustBeGivenAndUnique) {
    EXPECT_EQ(CheckFolderName("", folders), RuleResult::NameMissing);
    EXPECT_EQ(CheckFolderName("Photos", folders), RuleResult::NameExists);
    EXPECT_EQ(CheckFolderName("photos", folders), RuleResult::Ok); // case differs
    EXPECT_EQ(CheckFolderName("Photos ", folders), RuleResult::Ok);
    EXPECT_EQ(CheckFolderName("Music", folders), RuleResult::Ok);
    // The folder being named is not "another" folder.
    EXPECT_EQ(CheckFolderName("Photos", folders, 1), RuleResult::Ok);
    // Skipping index 1 still finds Work at index 0.
    EXPECT_EQ(CheckFolderName("Work", folders, 1), RuleResult::NameExists);
    EXPECT_EQ(CheckFolderName("", folders, 1), RuleResult::NameMissing);
}

// The arguments are the name, whether a password is set, the number of directories, the folders
// and the index to skip. A name error wins even when the password and directories are also
// missing; only then are the password and, after it, the directory count checked.
TEST_F(FolderRulesTest, ValidateFolderChecksNameThenPasswordThenDirectories) {
    EXPECT_EQ(ValidateFolder("Work", false, 0, folders, 1), RuleResult::NameExists);
    EXPECT_EQ(ValidateFolder("", false, 0, folders, 1), RuleResult::NameMissing);
    EXPECT_EQ(ValidateFolder("Photos", false, 0, folders, 1), RuleResult::NoPassword);
    EXPECT_EQ(ValidateFolder("Photos", true, 0, folders, 1), RuleResult::NoDirectories);
    EXPECT_EQ(ValidateFolder("Photos", true, 2, folders, 1), RuleResult::Ok);
}

// The boundary cases: 199999 folders still leave room for one more, while 200000 is full.
TEST_F(FolderRulesTest, FolderListTakesFewerThanTwoHundredThousand) {
    EXPECT_EQ(CheckFolderCount(0), RuleResult::Ok);
    EXPECT_EQ(CheckFolderCount(199999), RuleResult::Ok);
    EXPECT_EQ(CheckFolderCount(200000), RuleResult::FolderListFull);
}

// 'd' is accepted although the fake knows only upper-case letters, while 'z' lands on a letter
// that was never set. Removable, CD-ROM, remote, RAM-disk and absent drives are all refused.
TEST_F(FolderRulesTest, OnlyFixedDrivesMayBeChosen) {
    EXPECT_EQ(CheckDrive(platform, 'C'), RuleResult::Ok);
    EXPECT_EQ(CheckDrive(platform, 'd'), RuleResult::Ok);
    for (char letter : {'A', 'E', 'N', 'R', 'Q', 'z'})
        EXPECT_EQ(CheckDrive(platform, letter), RuleResult::LocalDisksOnly) << letter;
}

// Trailing backslashes are ignored. Two directories overlap when they are equal or when one is a
// leading part of the other followed by a backslash. For example, C:\data against C:\database
// continues with 'b', so the two do not overlap. The match is case-sensitive and anchored at the
// start.
TEST(DirectoriesOverlapTest, SubstringEitherWayAfterTrailingBackslash) {
    struct Case {
        const char* folderDir;
        const char* path;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"C:\\a", "C:\\a", true},
        {"C:\\a", "C:\\a\\", true},
        {"C:\\a\\", "C:\\a", true},
        {"C:\\a", "C:\\a\\b", true},
        {"C:\\a\\b", "C:\\a", true},
        {"C:\\data", "C:\\database", false},
        {"C:\\database", "C:\\data", false},
        {"C:\\a", "C:\\A", false},
        {"C:\\a", "D:\\a", false},
        {"C:\\x\\a", "C:\\a", false},
        {"C:\\a b", "C:\\a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DirectoriesOverlap(c.folderDir, c.path), c.expected)
            << c.folderDir << " ~ " << c.path;
}

// Uppercases the drive letter and drops every trailing backslash except the one a root needs. A
// relative path is only trimmed.
TEST(NormalizeDirectoryPathTest, UpperCaseDriveAndNoTrailingBackslash) {
    EXPECT_EQ(NormalizeDirectoryPath("c:\\Users\\ann\\"), "C:\\Users\\ann");
    EXPECT_EQ(NormalizeDirectoryPath("c:\\Users\\\\"), "C:\\Users");
    EXPECT_EQ(NormalizeDirectoryPath("d:\\"), "D:\\");
    EXPECT_EQ(NormalizeDirectoryPath("d:\\\\\\"), "D:\\");
    EXPECT_EQ(NormalizeDirectoryPath("C:\\Users\\ann"), "C:\\Users\\ann");
    EXPECT_EQ(NormalizeDirectoryPath("docs\\"), "docs");
}

// Each path is compared, ignoring case, with the Windows directory C:\WINDOWS and the system
// directory C:\WINDOWS\SYSTEM32. C:\WIN is shorter than either, so neither is a prefix of it.
// D:\WINDOWS differs in the drive letter.
TEST_F(FolderRulesTest, SystemDirectoryIsAPrefixIgnoringCase) {
    struct Case {
        const char* path;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"C:\\WINDOWS", true},
        {"c:\\windows\\temp", true},
        {"C:\\WINDOWS\\SYSTEM32\\drivers", true},
        {"C:\\WINDOWSX", true}, // the comparison is on characters only
        {"C:\\WIN", false},
        {"C:\\Users", false},
        {"D:\\WINDOWS", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSystemDirectory(platform, c.path), c.expected) << c.path;
}

// Each directory that can be got is compared on its own, so SYSTEM32 paths stay refused until the
// system directory is also unavailable.
TEST_F(FolderRulesTest, SystemDirectoriesThatCannotBeGotAreNotCompared) {
    platform.SetWindowsDirectory(std::nullopt);
    EXPECT_FALSE(IsSystemDirectory(platform, "C:\\WINDOWS\\Temp"));
    EXPECT_TRUE(IsSystemDirectory(platform, "C:\\WINDOWS\\SYSTEM32\\x"));
    platform.SetSystemDirectory(std::nullopt);
    EXPECT_FALSE(IsSystemDirectory(platform, "C:\\WINDOWS\\SYSTEM32\\x"));
    // An empty answer is no directory, not a prefix of every path.
    platform.SetWindowsDirectory("");
    EXPECT_FALSE(IsSystemDirectory(platform, "C:\\Users"));
    // A trailing backslash does not let the directory itself through.
    platform.SetWindowsDirectory("C:\\WINDOWS\\");
    EXPECT_TRUE(IsSystemDirectory(platform, "C:\\WINDOWS"));
}

// Reads CLSID from the directory's desktop.ini. A trailing backslash on the directory still leads
// to the same file, and a directory with no stored profile gets the default back.
TEST_F(FolderRulesTest, BriefcaseIsRecognisedByItsExactClassId) {
    EXPECT_TRUE(IsBriefcaseDirectory(platform, "C:\\WINDOWS\\Profiles\\ann\\Briefcase"));
    EXPECT_TRUE(IsBriefcaseDirectory(platform, "C:\\WINDOWS\\Profiles\\ann\\Briefcase\\"));
    EXPECT_FALSE(IsBriefcaseDirectory(platform, "C:\\WINDOWS\\Profiles\\ann\\FakeCase"));
    EXPECT_FALSE(IsBriefcaseDirectory(platform, "C:\\WINDOWS\\Temp"));
    // The file is asked for the one key, with the default that never matches.
    platform.reads.clear();
    IsBriefcaseDirectory(platform, "C:\\WINDOWS\\Temp");
    ASSERT_EQ(platform.reads.size(), 1u);
    // The file name is the directory joined to desktop.ini with one backslash.
    EXPECT_EQ(platform.reads[0].file, "C:\\WINDOWS\\Temp\\desktop.ini");
    EXPECT_EQ(platform.reads[0].section, ".ShellClassInfo");
    EXPECT_EQ(platform.reads[0].key, "CLSID");
    EXPECT_EQ(platform.reads[0].value, "* TOM *");
}

// Each case shows which rule wins when several apply. A malformed path, a lower-case drive or a
// trailing backslash is NotFullPath; only fixed drives pass; roots are refused. The program
// directory is refused even below it and in lower case, while it is absent from the fake.
TEST_F(FolderRulesTest, CheckDirectoryAppliesEveryRuleInOrder) {
    struct Case {
        std::string path;
        RuleResult expected;
        std::optional<std::size_t> folder;
    };
    // One more character gives 255, which is refused as PathTooLong, while 254 characters pass on
    // to the existence check.
    const std::string longName(251, 'x'); // "C:\" + 251 = 254 characters
    // FakeCase is refused as a Windows directory because its class id does not match. The real
    // briefcase is let through. For D:\Photos\2020\jan, both Photos and Old photos overlap, and
    // Photos, as index 1, is named first.
    const std::vector<Case> cases = {
        {"docs", RuleResult::NotFullPath, {}},
        {"C:", RuleResult::NotFullPath, {}},
        {"C:docs", RuleResult::NotFullPath, {}},
        {"c:\\Users\\ann\\Music", RuleResult::NotFullPath, {}},
        {"/home/ann", RuleResult::NotFullPath, {}},
        {"Q:\\x", RuleResult::LocalDisksOnly, {}},
        {"A:\\floppy", RuleResult::LocalDisksOnly, {}},
        {"N:\\share", RuleResult::LocalDisksOnly, {}},
        {"E:\\x", RuleResult::LocalDisksOnly, {}},
        {"R:\\x", RuleResult::LocalDisksOnly, {}},
        {"C:\\", RuleResult::RootDir, {}},
        {"D:\\", RuleResult::RootDir, {}},
        {"C:\\Users\\ann\\Music\\", RuleResult::NotFullPath, {}},
        {"C:\\Users\\\\ann", RuleResult::NotFullPath, {}},
        {"C:\\Users\\.\\ann", RuleResult::NotFullPath, {}},
        {"C:\\Users\\ann\\Docs\\..\\Music", RuleResult::NotFullPath, {}},
        {"C:\\Users\\a?n", RuleResult::NotFullPath, {}},
        {"C:\\Users\\a*", RuleResult::NotFullPath, {}},
        {"C:\\Users/ann", RuleResult::NotFullPath, {}},
        {"C:\\Users\\a:b", RuleResult::NotFullPath, {}},
        {"C:\\Users\\a\tb", RuleResult::NotFullPath, {}},
        {"C:\\" + longName + "y", RuleResult::PathTooLong, {}},
        {"C:\\" + longName, RuleResult::DirectoryMissing, {}},
        {"C:\\Users\\bob", RuleResult::DirectoryMissing, {}},
        {"C:\\Users\\ann\\notes.txt", RuleResult::DirectoryMissing, {}},
        {"C:\\Brackenshade.DIR", RuleResult::ProgramDir, {}},
        // Refused before the disk is asked whether it exists.
        {NormalizeDirectoryPath("c:\\brackenshade.dir\\sub\\"), RuleResult::ProgramDir, {}},
        {"C:\\Brackenshade.DIRS", RuleResult::Ok, {}},
        {"C:\\Users\\ann\\Brackenshade.DIR", RuleResult::Ok, {}}, // not at the root
        {"C:\\WINDOWS", RuleResult::WindowsDir, {}},
        {"C:\\WINDOWS\\Temp", RuleResult::WindowsDir, {}},
        {"C:\\WINDOWSX", RuleResult::WindowsDir, {}},
        {"C:\\WINDOWS\\Profiles\\ann\\FakeCase", RuleResult::WindowsDir, {}},
        {"C:\\WINDOWS\\Profiles\\ann\\Briefcase", RuleResult::Ok, {}},
        {"C:\\data", RuleResult::DirInOtherFolder, 0},                      // the same
        {"C:\\Users\\ann", RuleResult::DirInOtherFolder, 1},                // around
        {"C:\\Users", RuleResult::DirInOtherFolder, 1},                     // further around
        {"C:\\Users\\ann\\Docs\\Letters", RuleResult::DirInOtherFolder, 1}, // inside
        {"D:\\Photos\\2020\\jan", RuleResult::DirInOtherFolder, 1},         // first in list order
        {"D:\\Photos", RuleResult::DirInOtherFolder, 1},
        {"C:\\database", RuleResult::Ok, {}},             // begins like C:\data
        {"C:\\Users\\ann\\Docs.old", RuleResult::Ok, {}}, // begins like C:\Users\ann\Docs
        {"C:\\DATA", RuleResult::Ok, {}},                 // case-sensitive
        {"C:\\Users\\ann\\Music", RuleResult::Ok, {}},
    };
    for (const Case& c : cases) {
        // Runs all the rules at once and returns the result together with which folder, if any,
        // caused it.
        const DirectoryCheck check = CheckDirectory(platform, c.path, folders);
        EXPECT_EQ(check.result, c.expected) << c.path;
        EXPECT_EQ(check.folder, c.folder) << c.path;
        // The folder name is checked only for overlap results; the other cases expect no folder.
        if (c.folder) {
            EXPECT_EQ(check.folderName, folders[*c.folder].name) << c.path;
        }
    }
}

// How a refused directory meets the folder's directory: the messages say it as it is.
TEST_F(FolderRulesTest, AnOverlapSaysWhetherTheDirectoryIsInsideAroundOrTheSame) {
    // The overlap is told from the folder directory's side: Inside means the checked path lies
    // below it, and Around means the path encloses it. Letters lies below Photos'
    // C:\Users\ann\Docs, while C:\Users\ann encloses it.
    const struct {
        std::string path;
        DirectoryOverlap overlap;
    } cases[] = {
        {"C:\\data", DirectoryOverlap::Same},
        {"C:\\Users\\ann\\Docs\\Letters", DirectoryOverlap::Inside},
        {"C:\\Users\\ann", DirectoryOverlap::Around},
        {"C:\\database", DirectoryOverlap::None},
    };
    for (const auto& c : cases) {
        const DirectoryCheck check = CheckDirectory(platform, c.path, folders);
        EXPECT_EQ(check.overlap, c.overlap) << c.path;
    }
    // The trailing backslash is ignored, and C:\ab is not below C:\a because no backslash follows
    // the shared part.
    EXPECT_EQ(OverlapOf("C:\\a", "C:\\a\\"), DirectoryOverlap::Same);
    EXPECT_EQ(OverlapOf("C:\\a", "C:\\ab"), DirectoryOverlap::None);
}

// A typed name is kept whole or refused: never cut to the field's width, never given a '?'.
TEST(TypedFolderNameTest, LongerOrWithCharacters1252LacksIsRefused) {
    // The UTF-8 input is converted to code page 1252, and the limit of 60 is counted after
    // conversion.
    std::string name;
    EXPECT_EQ(ConvertTypedFolderName(std::string(60, 'n'), name), RuleResult::Ok);
    EXPECT_EQ(name, std::string(60, 'n'));
    // 61 characters are refused rather than cut down to 60.
    EXPECT_EQ(ConvertTypedFolderName(std::string(61, 'n'), name), RuleResult::NameTooLong);
    // Sixty characters of code page 1252 are more bytes in UTF-8, and still fit.
    std::string umlauts;
    // 60 two-byte UTF-8 sequences, 120 bytes in all, become 60 single bytes.
    for (int i = 0; i < 60; ++i)
        umlauts += "\xC3\xBC";
    EXPECT_EQ(ConvertTypedFolderName(umlauts, name), RuleResult::Ok);
    EXPECT_EQ(name, std::string(60, '\xFC'));
    EXPECT_EQ(ConvertTypedFolderName("Letters \xE2\x82\xAC", name),
              RuleResult::Ok); // the euro sign
    EXPECT_EQ(name, "Letters \x80");
    // Characters code page 1252 lacks give NameCharacters rather than a replacement character.
    EXPECT_EQ(ConvertTypedFolderName("\xD0\x9F\xD0\xB8", name), RuleResult::NameCharacters);
}

// Letting the briefcase through the Windows-directory rule does not skip the overlap rule after
// it, so the folder that holds it is still named.
TEST_F(FolderRulesTest, BriefcaseInsideAnotherFolderStillOverlaps) {
    folders.push_back({"Case", {"C:\\WINDOWS\\Profiles\\ann\\Briefcase"}, "00000004"});
    const DirectoryCheck check =
        CheckDirectory(platform, "C:\\WINDOWS\\Profiles\\ann\\Briefcase", folders);
    EXPECT_EQ(check.result, RuleResult::DirInOtherFolder);
    EXPECT_EQ(check.folderName, "Case");
}

// An empty list is NoDirectories. Each directory is checked against the existing folders and
// against the new folder's earlier entries. The index of the first failing entry is reported.
TEST_F(FolderRulesTest, NewFolderDirectoriesAreCheckedAgainstEachOther) {
    const auto none = CheckNewFolderDirectories(platform, "New", {}, folders);
    EXPECT_EQ(none.result, RuleResult::NoDirectories);

    const auto fine = CheckNewFolderDirectories(platform, "New",
                                                {"C:\\database", "C:\\Users\\ann\\Music"}, folders);
    EXPECT_EQ(fine.result, RuleResult::Ok);

    const auto nested = CheckNewFolderDirectories(
        platform, "New", {"C:\\Users\\ann\\Music", "C:\\Users\\ann\\Music\\Rock"}, folders);
    EXPECT_EQ(nested.result, RuleResult::DirInOtherFolder);
    EXPECT_EQ(nested.directory, 1u);
    // A clash inside the new folder reports folders.size(), one past the last existing folder,
    // under the new folder's name.
    EXPECT_EQ(nested.folder, folders.size());
    EXPECT_EQ(nested.folderName, "New");

    // A repeated directory overlaps its earlier copy, so the second entry is the one refused.
    const auto twice =
        CheckNewFolderDirectories(platform, "New", {"C:\\database", "C:\\database"}, folders);
    EXPECT_EQ(twice.result, RuleResult::DirInOtherFolder);
    EXPECT_EQ(twice.directory, 1u);

    // C:\Users encloses Photos' C:\Users\ann\Docs. The check stops at that entry, so the missing
    // C:\Nowhere is never reached.
    const auto other = CheckNewFolderDirectories(
        platform, "New", {"C:\\database", "C:\\Users", "C:\\Nowhere"}, folders);
    EXPECT_EQ(other.result, RuleResult::DirInOtherFolder);
    EXPECT_EQ(other.directory, 1u);
    EXPECT_EQ(other.folderName, "Photos");

    // A missing directory is not an overlap, so no folder is reported.
    const auto missing =
        CheckNewFolderDirectories(platform, "New", {"C:\\database", "C:\\Nowhere"}, folders);
    EXPECT_EQ(missing.result, RuleResult::DirectoryMissing);
    EXPECT_EQ(missing.directory, 1u);
    EXPECT_EQ(missing.folder, std::nullopt);
}

} // namespace
} // namespace bs

namespace bs {
namespace {

// "A control character" in a directory's name is one of the C0 set, 0x00 to 0x1F. DEL and the
// bytes 0x80 to 0x9F (code page 1252's printable characters there, and the five it leaves
// unassigned, which stand for the Unicode characters of the same number) are ordinary name
// characters: Linux names may hold them, and definition files already written hold them.
TEST(PlainDirectoryPath, AControlCharacterIsOneOfTheC0Set) {
    struct Case {
        std::string path;
        bool plain;
    };
    // The tab is 0x09 and falls inside the C0 set. DEL and the bytes from 0x80 to 0x9F pass as
    // name characters. '<' is refused, though it is not a control character.
    const Case cases[] = {
        {"C:\\a\x01", false},
        {"C:\\a\x1F"
         "b",
         false},
        {"C:\\a\tb", false},
        {"C:\\a\x7F", true},
        {"C:\\a\x81", true},
        {"C:\\a\x8D\x8F\x90\x9D", true},
        {"C:\\a\x80\x9F", true},
        {"C:\\a b", true},
        {"C:\\a<b", false},
    };
    // The failing path is printed with each mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(IsPlainFullDirectoryPath(c.path), c.plain) << c.path;
}

} // namespace
} // namespace bs
