// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

#include "platform/LinuxPlatform.h"
#include "platform/Profile.h"
#include "support/TempDrives.h"

namespace bs {
namespace {

namespace fs = std::filesystem;

// Tests the settings-file code in two layers. FindProfileValue and SetProfileValue work on a whole
// file's text in memory. The Platform's ReadProfileString and WriteProfileString read a file from
// disk, edit it, and put a new file in its place. The file tests expect a write to create a file
// private to its owner, replace it with a new inode that keeps any changed permissions, leave no
// temporary file behind when it fails, and read back every value written, including for the
// committed fuzz inputs. ConfigDirectory and EnsureConfigDirectory are checked for their
// XDG_CONFIG_HOME handling and their private mode.
TEST(ProfileTest, LookupRules) {
    // The text mixes CRLF and LF line ends, and has spaces around names and values, an empty
    // value, a line with no '=', a padded section name and a repeated key, so each lookup rule
    // below has a line to act on.
    const std::string text = "\xEF\xBB\xBF; settings\r\n"
                             "[Settings]\r\n"
                             "AutoEncrypt = 1 \r\n"
                             "  trashfiles=0\r\n"
                             "Password=\r\n"
                             "noequals\r\n"
                             "[ .ShellClassInfo ]\n"
                             "CLSID={85BBD920-42A0-1069-A2E4-08002B30309D}\n"
                             "CLSID=second\n"
                             "[other]\n"
                             "AutoEncrypt=9";
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> value;
    };
    // Sections and keys match in any case and with surrounding spaces trimmed. A key with nothing
    // after '=' gives an empty string, while a line without '=' counts as absent, which
    // std::nullopt marks.
    const Case cases[] = {
        {"settings", "AUTOENCRYPT", "1"},
        {"Settings", "TrashFiles", "0"},
        {"Settings", "Password", ""},
        {"Settings", "noequals", std::nullopt},
        {"Settings", "Missing", std::nullopt},
        {".shellclassinfo", "clsid", "{85BBD920-42A0-1069-A2E4-08002B30309D}"}, // first wins
        {"other", "AutoEncrypt", "9"},
        {"absent", "AutoEncrypt", std::nullopt},
        // A key missing from its section is not taken from the section after it.
        {".ShellClassInfo", "AutoEncrypt", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindProfileValue(text, c.section, c.key), c.value) << c.section << "/" << c.key;
}

// The expectations show how SetProfileValue edits text. An existing line is rewritten as
// key=value, using the caller's spelling of the key and dropping the old spacing. A new key goes
// after its section's last key line, ahead of any blank lines. A new section is appended at the
// end. Added lines follow the file's own line ends.
TEST(ProfileTest, WritingChangesOnlyItsLine) {
    const std::string text = "; keep\r\n[Settings]\r\nAutoEncrypt=1\r\nTrashFiles = 0\r\n\r\n"
                             "[Other]\r\nX=y";
    EXPECT_EQ(SetProfileValue(text, "SETTINGS", "trashfiles", "1"),
              "; keep\r\n[Settings]\r\nAutoEncrypt=1\r\ntrashfiles=1\r\n\r\n[Other]\r\nX=y");
    EXPECT_EQ(SetProfileValue(text, "Settings", "Password", "abc"),
              "; keep\r\n[Settings]\r\nAutoEncrypt=1\r\nTrashFiles = 0\r\nPassword=abc\r\n\r\n"
              "[Other]\r\nX=y");
    // The file's last line has no break, so one in the file's style is added before the new line,
    // and none after it.
    EXPECT_EQ(SetProfileValue(text, "Other", "Z", "1"), text + "\r\nZ=1");
    // The same key in the next section is not the one written.
    EXPECT_EQ(SetProfileValue(text, "Settings", "X", "z"),
              "; keep\r\n[Settings]\r\nAutoEncrypt=1\r\nTrashFiles = 0\r\nX=z\r\n\r\n"
              "[Other]\r\nX=y");
    // With no section "New" anywhere in the text, the section header and key are appended together
    // at the end.
    EXPECT_EQ(SetProfileValue(text, "New", "K", "v"), text + "\r\n[New]\r\nK=v");
    // With no line end in the text to copy, each new line ends in LF.
    EXPECT_EQ(SetProfileValue("", "Settings", "K", "v"), "[Settings]\nK=v\n");
    EXPECT_EQ(SetProfileValue("[S]\n", "S", "K", "v"), "[S]\nK=v\n");
    // A carriage return alone does not end the last line: the new line starts after a break.
    EXPECT_EQ(SetProfileValue("[S]\r", "S", "K", "v"), "[S]\r\nK=v");
    // The completed break is CRLF, but the new section's own lines use LF.
    EXPECT_EQ(SetProfileValue("; note\r", "S", "K", "v"), "; note\r\n[S]\nK=v");
}

// Each test gets a fresh TempDrives, so the config directory starts empty and DirEntries can
// compare whole listings. Members are initialised in declaration order, and dir, ini and p all
// come from drives, so drives must stay declared first.
class ProfileFileTest : public ::testing::Test {
protected:
    // Sorted so the comparison does not depend on the order in which the directory is listed.
    std::vector<std::string> DirEntries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    TempDrives drives;
    std::string dir = drives.ConfigDir();
    std::string ini = dir + "/Brackenshade.INI";
    Platform& p = drives.Platform();
};

TEST_F(ProfileFileTest, WriteCreatesAPrivateFileAndReplacesItAtomically) {
    // A file that does not exist yet gives the default instead of an error.
    EXPECT_EQ(p.ReadProfileString(ini, "Settings", "AutoEncrypt", "dflt"), "dflt");
    ASSERT_TRUE(p.WriteProfileString(ini, "Settings", "AutoEncrypt", "1"));
    struct stat first {};
    ASSERT_EQ(::stat(ini.c_str(), &first), 0);
    // A newly created settings file can be read and written only by its owner.
    EXPECT_EQ(first.st_mode & 07777, 0600u);
    EXPECT_EQ(p.ReadProfileString(ini, "settings", "autoencrypt", "dflt"), "1");

    // The mode is changed by hand to check that the replacement copies the existing file's
    // permissions instead of falling back to 0600.
    ASSERT_EQ(::chmod(ini.c_str(), 0640), 0);
    ASSERT_TRUE(p.WriteProfileString(ini, "Settings", "TrashFiles", "0"));
    struct stat second {};
    ASSERT_EQ(::stat(ini.c_str(), &second), 0);
    EXPECT_NE(first.st_ino, second.st_ino);   // a new file took the old one's place
    EXPECT_EQ(second.st_mode & 07777, 0640u); // its permissions carried over
    EXPECT_EQ(drives.ReadFile(ini), "[Settings]\nAutoEncrypt=1\nTrashFiles=0\n");
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"Brackenshade.INI"}); // no leftovers
}

// The rejected writes are a value with a line break, a key holding '=', a section holding ']', a
// missing parent directory and a directory standing at the path. None of them may touch the
// existing value.
TEST_F(ProfileFileTest, FailedWritesReturnFalseAndKeepTheOldFile) {
    ASSERT_TRUE(p.WriteProfileString(ini, "S", "K", "old"));
    EXPECT_FALSE(p.WriteProfileString(ini, "S", "K", "two\nlines"));
    EXPECT_FALSE(p.WriteProfileString(ini, "S", "A=B", "v"));
    EXPECT_FALSE(p.WriteProfileString(ini, "S]", "K", "v"));
    EXPECT_FALSE(p.WriteProfileString(dir + "/missing/x.ini", "S", "K", "v"));
    ASSERT_TRUE(drives.MakeDirectory("C:\\adir"));
    // The profile path here is a DOS path, which goes through the drive mapping like any other.
    EXPECT_FALSE(p.WriteProfileString("C:\\adir", "S", "K", "v")); // a directory stands there
    EXPECT_EQ(p.ReadProfileString(ini, "S", "K", ""), "old");

    // The directory still allows a rename here, so the failure shows that the write also respects
    // the file's own write permission.
    ASSERT_EQ(::chmod(ini.c_str(), 0400), 0); // a read-only settings file stays as it is
    EXPECT_FALSE(p.WriteProfileString(ini, "S", "K", "new"));
    ASSERT_EQ(::chmod(ini.c_str(), 0600), 0);
    EXPECT_EQ(p.ReadProfileString(ini, "S", "K", ""), "old");
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"Brackenshade.INI"}); // no temporary left
}

// A directory without write permission allows neither a temporary file nor a rename inside it.
TEST_F(ProfileFileTest, ReadOnlyDirectoryMakesTheWriteFail) {
    ASSERT_TRUE(p.WriteProfileString(ini, "S", "K", "old"));
    ASSERT_EQ(::chmod(dir.c_str(), 0500), 0);
    // Root ignores permission bits, so the refusal can only be seen from another user.
    if (::geteuid() != 0) {
        EXPECT_FALSE(p.WriteProfileString(ini, "S", "K", "new"));
    } else {
        // A read-only directory does not stop root: the write is tried by a child that runs as
        // another user, who owns the directory and the file.
        constexpr int kNobody = 65534;
        ASSERT_EQ(::chown(drives.Root().c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(ini.c_str(), kNobody, kNobody), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The group is dropped first, because once the user is no longer root the process can
            // no longer change its group. Exit codes: 2 means dropping privileges failed, 1 means
            // the write wrongly succeeded, and 0 means it was refused.
            const bool dropped = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
            ::_exit(!dropped ? 2 : p.WriteProfileString(ini, "S", "K", "new") ? 1 : 0);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // Write permission is restored before reading, so the check below sees the file as the failed
    // write left it.
    ASSERT_EQ(::chmod(dir.c_str(), 0700), 0);
    EXPECT_EQ(p.ReadProfileString(ini, "S", "K", ""), "old");
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"Brackenshade.INI"});
}

// Settings files that the fuzz target found to lose a written value (tests/data/fuzz/settings):
// every write must read back.
TEST_F(ProfileFileTest, CommittedInputsReadBackWhatWasWritten) {
    // The data directory comes from a build-time macro, not from the working directory.
    const fs::path inputs = fs::path(BRACKENSHADE_TEST_DATA_DIR) / "fuzz" / "settings";
    int replayed = 0;
    for (const auto& input : fs::directory_iterator(inputs)) {
        SCOPED_TRACE(input.path().filename().string());
        // The same settings path is overwritten with each input, so every round of writes starts
        // from that input's text.
        fs::copy_file(input.path(), ini, fs::copy_options::overwrite_existing);
        // The writes cover an existing section, a value holding '*' and '#', and a section that
        // may not exist yet.
        for (const auto& [section, key, value] :
             {std::tuple{"Settings", "AutoEncrypt", "1"}, std::tuple{"Settings", "Password", "*#a"},
              std::tuple{"New", "K", "v"}}) {
            ASSERT_TRUE(p.WriteProfileString(ini, section, key, value));
            EXPECT_EQ(p.ReadProfileString(ini, section, key, "missing"), value) << key;
        }
        ++replayed;
    }
    // Keeps an empty or missing input directory from passing without testing anything.
    EXPECT_GT(replayed, 0) << "no inputs in " << inputs;
}

// Both a missing file and the unmapped drive Q: give back the caller's default.
TEST_F(ProfileFileTest, DosPathsWorkToo) {
    ASSERT_TRUE(
        drives.WriteFile("C:\\docs\\desktop.ini",
                         "[.ShellClassInfo]\r\nCLSID={85BBD920-42A0-1069-A2E4-08002B30309D}\r\n"));
    EXPECT_EQ(p.ReadProfileString("C:\\docs\\desktop.ini", ".ShellClassInfo", "CLSID", "* TOM *"),
              "{85BBD920-42A0-1069-A2E4-08002B30309D}");
    EXPECT_EQ(p.ReadProfileString("C:\\none\\desktop.ini", ".ShellClassInfo", "CLSID", "* TOM *"),
              "* TOM *");
    EXPECT_EQ(p.ReadProfileString("Q:\\desktop.ini", "S", "K", "d"), "d");
}

// An absolute XDG_CONFIG_HOME is used with brackenshade appended to it. A relative value, or none
// at all, falls back to HOME/.config. The variable's earlier value is put back afterwards so later
// tests see the same environment.
TEST(ConfigDirectoryTest, FollowsXdgConfigHomeAndIsPrivate) {
    TempDrives drives;
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = oldXdg ? oldXdg : "";
    ::setenv("XDG_CONFIG_HOME", (drives.Root() + "/xdg").c_str(), 1);
    EXPECT_EQ(ConfigDirectory(), drives.Root() + "/xdg/brackenshade");
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(ConfigDirectory(), std::string(std::getenv("HOME")) + "/.config/brackenshade");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ConfigDirectory(), std::string(std::getenv("HOME")) + "/.config/brackenshade");
    // If the variable was unset before the test, the unsetenv above already leaves it that way.
    if (oldXdg)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);

    const std::string made = drives.Root() + "/a/b/brackenshade";
    // The intermediate directories a and b do not exist yet, so this also checks that missing
    // parents are created.
    ASSERT_TRUE(EnsureConfigDirectory(made));
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // Calling it again for an existing directory still succeeds.
    EXPECT_TRUE(EnsureConfigDirectory(made)); // already there
    ASSERT_TRUE(drives.WriteFile("C:\\file", "x"));
    // Fails when a component of the path is a regular file.
    EXPECT_FALSE(EnsureConfigDirectory(drives.HostPath("C:\\file") + "/sub"));
}

} // namespace
} // namespace bs
