// SPDX-License-Identifier: GPL-3.0-or-later
// What the configuration dialog does, done with the command-line tool: a folder's password,
// name and directories, the two settings, and the help of each command; run as real processes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "cli/RunProcess.h"
#include "support/TempDrives.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

// A long non-ASCII password, used where a folder is given the strong format.
const std::string kStrong = "a long strong password, ünïcödé";

// Two temporary drives are set up, and every test starts with a master password and one decrypted
// folder Docs over C:\docs holding a.txt. Files for C:\more and D:\pics are already in place for
// tests that add those directories.
class EditCommands : public ::testing::Test {
protected:
    // The files are written first so the directories exist when create runs, and master-password
    // comes before create, whose input starts with the master password.
    void SetUp() override {
        base = {
            "--config-dir", drives.ConfigDir(),          "--drive",    "C=" + drives.DriveDir('C'),
            "--drive",      "D=" + drives.DriveDir('D'), "--language", "english"};
        ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
        ASSERT_TRUE(drives.WriteFile("C:\\more\\b.txt", "beta"));
        ASSERT_TRUE(drives.WriteFile("D:\\pics\\p.txt", "pic"));
        ASSERT_EQ(Run({"master-password"}, "master-pw\nmaster-pw\n").status, 0);
        const ProcessResult r =
            Run({"create", "Docs", "C:\\docs"}, "master-pw\nsecret123\nsecret123\n");
        ASSERT_EQ(r.status, 0) << r.err;
        // The first six characters of create's output are kept as the folder's FileId, so tests
        // can name the folder by it as well as by Docs.
        id = r.out.substr(0, 6);
    }

    // Every call gets base first, so it uses the test's configuration directory, both drive
    // mappings and English texts; input is fed to the process's stdin.
    ProcessResult Run(std::vector<std::string> args, const std::string& input = {}) {
        std::vector<std::string> all = base;
        all.insert(all.end(), args.begin(), args.end());
        return RunProcess(BRACKENSHADE_CLI, all, input);
    }

    // The list output is used as a snapshot of the configuration, to show that a refused command
    // changed nothing.
    std::string List() { return Run({"list"}).out; }

    // The folder encrypted, then decrypted with this password: whether it opens it. The
    // folder is left decrypted with its actual password.
    bool Opens(const std::string& password, const std::string& actual) {
        EXPECT_EQ(Run({"--quiet", "encrypt", "Docs"}).status, 0);
        const bool opened = Run({"--quiet", "decrypt", "Docs"}, password + "\n").status == 0;
        // On a refused password the folder is still encrypted, so it is decrypted with the actual
        // password to leave it as the next call expects.
        if (!opened) {
            EXPECT_EQ(Run({"--quiet", "decrypt", "Docs"}, actual + "\n").status, 0);
        }
        return opened;
    }

    TempDrives drives{'C', 'D'};
    std::vector<std::string> base;
    std::string id;
};

// Each refused change must exit with its own status and say why on stderr. After all of them the
// old password must still open the folder, and after the accepted change only the new one does.
TEST_F(EditCommands, PasswdChangesAStandardFolderPasswordByTheDialogsRules) {
    struct Case {
        const char* name;
        std::string input;
        int status;
        std::string said;
    };
    // Status 3 is only for a wrong old password; 1 is for a rule the new password breaks; and 2 is
    // for input the standard format can't keep or input that ends early.
    const Case refused[] = {
        {"old wrong", "secret124\nnewsecret1\nnewsecret1\n", 3,
         "Wrong password: Can not change password, wrong password entered!\n"},
        // After a right old password, what is wrong with the new one (not "Wrong password").
        {"confirmation differs", "secret123\nnewsecret1\nnewsecret2\n", 1,
         "Bad password: You must confirm the entered password.\n"},
        {"too short", "secret123\nshort\nshort\n", 1,
         "Bad password: The password must be at least 8 characters.\n"},
        {"longer than the format keeps", "secret123\n1234567890123456\n1234567890123456\n", 2,
         "keeps at most 15 characters of its password; choose a shorter one, or give Docs the "
         "strong format (brackenshade-cli convert, like --strong)"},
        {"input ends", "secret123\nnewsecret1\n", 2,
         "a password was expected (Confirm the new password)"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const ProcessResult r = Run({"passwd", "Docs"}, c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    }
    EXPECT_TRUE(Opens("secret123", "secret123"));

    // The accepted change names the folder by its FileId, and nothing may be written to stderr.
    const ProcessResult r = Run({"passwd", id}, "secret123\nnewsecret1\nnewsecret1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(Opens("secret123", "newsecret1"));
    EXPECT_TRUE(Opens("newsecret1", "newsecret1"));
    // The password change leaves the folder's file content as it was.
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha");
}

// Input is the standard password, then the new strong one twice; after this, Docs is in the strong
// format and its password is kStrong.
TEST_F(EditCommands, PasswdGivesAStrongFolderANewKeyPairUnderTheNewPassword) {
    ASSERT_EQ(Run({"convert", "Docs"}, "secret123\n" + kStrong + "\n" + kStrong + "\n").status, 0);
    // A wrong old password is refused with status 3, just as in the standard format.
    ProcessResult r = Run({"passwd", "Docs"}, "wrong password\nanother one\nanother one\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("Can not change password, wrong password entered!"), std::string::npos);
    // No cut at 15 for the strong format, and its own length rule.
    const std::string longer = "a password of more than fifteen characters";
    r = Run({"passwd", "Docs"}, kStrong + "\n" + longer + "\n" + longer + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The list line ends with the format column, which must still say strong after the new key
    // pair.
    EXPECT_NE(List().find("\tdecrypted\tDocs\tC:\\docs\tstrong\n"), std::string::npos);
    ASSERT_EQ(Run({"--quiet", "encrypt", "Docs"}).status, 0);
    // The old strong password is refused with status 3 once the new one is in place.
    EXPECT_EQ(Run({"--quiet", "decrypt", "Docs"}, kStrong + "\n").status, 3);
    r = Run({"--quiet", "decrypt", "Docs"}, longer + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha");
}

// Other over C:\more and Deep over D:\around\deep let the cases meet the same directory, one
// inside another folder's directory and one containing one.
TEST_F(EditCommands, RenameAndTheDirectoriesFollowTheDialogsRules) {
    ASSERT_EQ(Run({"create", "Other", "C:\\more"}, "master-pw\nsecret123\nsecret123\n").status, 0);
    ASSERT_TRUE(drives.MakeDirectory("C:\\more\\inner"));
    ASSERT_TRUE(drives.MakeDirectory("D:\\around\\deep"));
    ASSERT_EQ(
        Run({"create", "Deep", "D:\\around\\deep"}, "master-pw\nsecret123\nsecret123\n").status, 0);
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    // Every refusal must exit with status 1 and leave the list exactly as before.
    const Case refused[] = {
        {{"rename", "Docs", "Other"}, "Brackenshade: This foldername already exists!\n"},
        {{"rename", "Docs", ""}, "Brackenshade: You must enter a name to the folder.\n"},
        // The same directory, one inside it, one around it: each said as it is.
        {{"add-dir", "Docs", "C:\\more"},
         "Wrong directory selected: This directory already belongs to the folder: Other\n"},
        {{"add-dir", "Docs", "C:\\docs"},
         "Wrong directory selected: This directory already belongs to the folder: Docs\n"},
        {{"add-dir", "Docs", "C:\\more\\inner"},
         "Wrong directory selected: This directory lies inside a directory of the folder: "
         "Other\n"},
        {{"add-dir", "Docs", "D:\\around"},
         "Wrong directory selected: This directory contains at least one directory that "
         "already exists in the folder: Deep\n"},
        {{"add-dir", "Docs", "D:\\"}, "You can not encrypt the root of a drive!\n"},
        // All or none: the good directory before the refused one is not added either.
        {{"add-dir", "Docs", "D:\\pics", "D:\\missing"},
         "brackenshade-cli: no such directory: D:\\missing\n"},
        {{"add-dir", "Docs", "E:\\x"}, "drive E: is not in the drive map"},
        {{"remove-dir", "Docs", "C:\\more"}, "C:\\more is not a directory of Docs"},
        {{"remove-dir", "Docs", "C:\\docs"},
         "Brackenshade: A folder keeps at least one directory, and this would remove its last. "
         "Add another directory first, or delete the folder. (Docs)\n"},
    };
    // Snapshot taken after the extra folders exist, so each case is compared with it.
    const std::string before = List();
    for (const Case& c : refused) {
        SCOPED_TRACE(c.said);
        const ProcessResult r = Run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(List(), before);
    }

    ProcessResult r = Run({"rename", "Docs", "Letters and more"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The drive letter in lower case with a trailing backslash is accepted, but C:\docs2 does not
    // exist yet, so the whole command is refused and D:\pics is not added either.
    r = Run({"add-dir", "Letters and more", "d:\\pics\\", "C:\\docs2"});
    EXPECT_EQ(r.status, 1); // C:\docs2 does not exist
    ASSERT_TRUE(drives.MakeDirectory("C:\\docs2"));
    r = Run({"add-dir", "Letters and more", "d:\\pics\\", "C:\\docs2"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Read back from the disks drive by drive.
    EXPECT_NE(List().find(id + "\tdecrypted\tLetters and more\tC:\\docs;C:\\docs2;D:\\pics\t"),
              std::string::npos)
        << List();
    // The new drive's directory is encrypted with the rest, and comes back.
    ASSERT_EQ(Run({"--quiet", "encrypt", id}).status, 0);
    // After encryption, the plain file on the newly added drive is gone.
    EXPECT_FALSE(fs::exists(drives.HostPath("D:\\pics\\p.txt")));
    ASSERT_EQ(Run({"--quiet", "decrypt", id}, "secret123\n").status, 0);
    EXPECT_EQ(drives.ReadFile("D:\\pics\\p.txt"), "pic");

    // Both directories are removed in one call, one named with a lower-case drive letter.
    r = Run({"remove-dir", id, "D:\\pics", "c:\\docs2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(List().find(id + "\tdecrypted\tLetters and more\tC:\\docs\t"), std::string::npos);
    ASSERT_EQ(Run({"--quiet", "encrypt", id}).status, 0);
    EXPECT_EQ(drives.ReadFile("D:\\pics\\p.txt"), "pic"); // no longer part of the folder
}

// Another run holds the folder: the change waits for nothing and says so in one line.
TEST_F(EditCommands, AFolderInUseIsRefusedInOneLine) {
    // The lock file lives in drive C's Brackenshade.DIR, named after the FileId with .LCK; an
    // exclusive flock held here stands for another run working on the folder.
    const fs::path lockPath = fs::path(drives.DriveDir('C')) / "Brackenshade.DIR" / (id + ".LCK");
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes the test fail at once, rather than wait, if the lock can't be taken.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    // The command runs while the lock is held, and the lock is only released after the process has
    // ended.
    const ProcessResult r = Run({"add-dir", "Docs", "C:\\more"});
    ::close(fd);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.err,
        "Brackenshade - Folder in use: Another encryption or decryption is already working on this "
        "folder. Please wait until it has finished and try again. (Docs)\n");
    // The refused add-dir left Docs with C:\docs as its only directory.
    EXPECT_NE(List().find("\tDocs\tC:\\docs\t"), std::string::npos);
}

TEST_F(EditCommands, SettingsPrintsAndWritesOnlyWhatIsGiven) {
    // A TrashFiles never written counts as on for the encryption, and is printed so.
    ProcessResult r = Run({"settings"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "autoencrypt=off\ntrashfiles=on\n");
    r = Run({"settings", "autoencrypt=on"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Run({"settings"}).out, "autoencrypt=on\ntrashfiles=on\n");
    // The INI file is read directly to see which keys were written, not only what settings prints
    // back.
    std::ifstream ini(drives.ConfigDir() + "/Brackenshade.INI");
    const std::string text((std::istreambuf_iterator<char>(ini)), {});
    EXPECT_NE(text.find("AutoEncrypt=1"), std::string::npos) << text;
    // trashfiles was not given, so no TrashFiles key may be written.
    EXPECT_EQ(text.find("TrashFiles"), std::string::npos) << text;
    EXPECT_NE(text.find("Password=*"), std::string::npos) << text; // the master password stays

    // Two settings in one call, given in an order other than the one printed.
    r = Run({"settings", "trashfiles=off", "autoencrypt=off"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Run({"settings"}).out, "autoencrypt=off\ntrashfiles=off\n");
    // The engine reads it: with trashfiles off the encrypted directory stays.
    ASSERT_EQ(Run({"--quiet", "encrypt", "Docs"}).status, 0);
    // With trashfiles off, encryption does not remove the encrypted directory.
    EXPECT_TRUE(fs::is_directory(drives.HostPath("C:\\docs")));
}

TEST_F(EditCommands, EachCommandHasItsOwnHelp) {
    const ProcessResult viaOption = Run({"passwd", "--help"});
    const ProcessResult viaCommand = Run({"help", "passwd"});
    ASSERT_EQ(viaOption.status, 0) << viaOption.err;
    EXPECT_EQ(viaOption.out, viaCommand.out);
    // rfind with position 0 only matches at the very start, so the help must begin with this usage
    // line.
    EXPECT_EQ(viaOption.out.rfind("usage: brackenshade-cli [OPTIONS] passwd FOLDER\n", 0), 0u)
        << viaOption.out;
    EXPECT_NE(viaOption.out.find("change a decrypted folder's password"), std::string::npos);
    EXPECT_EQ(viaOption.out.find("encrypt-all"), std::string::npos); // only its own
    EXPECT_EQ(Run({"help"}).out, Run({"--help"}).out);
    for (const char* command : {"list", "master-password", "create", "passwd", "recover", "rename",
                                "add-dir", "remove-dir", "convert", "delete", "encrypt", "decrypt",
                                "encrypt-all", "settings", "texts", "help"}) {
        SCOPED_TRACE(command);
        // The general help lists each command on a line indented by two spaces.
        EXPECT_NE(Run({"--help"}).out.find("\n  " + std::string(command)), std::string::npos);
        const ProcessResult r = Run({"help", command});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("[OPTIONS] " + std::string(command)), std::string::npos) << r.out;
    }
    // Each command's own options, and only those, with its exit statuses.
    struct Own {
        const char* command;
        std::vector<std::string> options;
        std::vector<std::string> statuses;
    };
    // Each of these options must be listed in a command's help exactly when it is in that
    // command's own list.
    const std::vector<std::string> commandOptions = {"--strong", "--no-recovery-key",
                                                     "--replace ask|yes|all|no|cancel",
                                                     "--accept-older", "--accept-unsigned"};
    const Own own[] = {
        {"create", {"--strong", "--no-recovery-key"}, {"0", "1", "2", "3"}},
        {"decrypt",
         {"--replace ask|yes|all|no|cancel", "--accept-older", "--accept-unsigned"},
         {"0", "1", "2", "3", "130"}},
        {"recover",
         {"--replace ask|yes|all|no|cancel", "--accept-older", "--accept-unsigned",
          "--no-recovery-key"},
         {"0", "1", "2", "3", "130"}},
        {"passwd", {"--no-recovery-key"}, {"0", "1", "2", "3"}},
        {"list", {}, {"0", "1", "2"}},
        {"encrypt", {}, {"0", "1", "2", "130"}},
    };
    for (const Own& c : own) {
        SCOPED_TRACE(c.command);
        const std::string help = Run({"help", c.command}).out;
        for (const std::string& option : commandOptions) {
            // An option counts as listed only on its own indented line, not where it is mentioned
            // in running text.
            const bool listed = help.find("\n  " + option + "\n") != std::string::npos;
            const bool its =
                std::find(c.options.begin(), c.options.end(), option) != c.options.end();
            EXPECT_EQ(listed, its) << option << "\n" << help;
        }
        EXPECT_NE(help.find("every command also takes --config-dir, --drive, --language and "
                            "--quiet"),
                  std::string::npos)
            << help;
        // Status numbers are searched only from the exit status heading on, so numbers earlier in
        // the help don't count.
        const std::size_t statuses = help.find("\nexit status:\n");
        ASSERT_NE(statuses, std::string::npos) << help;
        for (const char* status : {"0", "1", "2", "3", "130"}) {
            const bool listed =
                help.find("\n  " + std::string(status) + " ", statuses) != std::string::npos;
            const bool its =
                std::find(c.statuses.begin(), c.statuses.end(), status) != c.statuses.end();
            EXPECT_EQ(listed, its) << status << "\n" << help;
        }
    }
    // create's help explains status 3 as a wrong password.
    EXPECT_NE(Run({"help", "create"}).out.find("  3    wrong password"), std::string::npos);
    // Where the configuration lives without --config-dir, XDG_CONFIG_HOME included.
    EXPECT_NE(Run({"--help"}).out.find("$XDG_CONFIG_HOME/brackenshade"), std::string::npos);
    // What trashfiles does: the emptied subdirectories go and the marker files come.
    const std::string settings = Run({"help", "settings"}).out;
    EXPECT_NE(settings.find("remove the emptied subdirectories"), std::string::npos) << settings;
    EXPECT_NE(settings.find("marker file"), std::string::npos) << settings;

    // With German texts the usage line is translated, while the option and argument placeholders
    // stay as they are.
    const ProcessResult german = Run({"--language", "german", "help", "rename"});
    EXPECT_EQ(german.out.rfind("Aufruf: brackenshade-cli [OPTIONS] rename FOLDER NEW\n", 0), 0u)
        << german.out;
}

// Deleting the last folder of a drive leaves its folder directory empty (the lock files go
// too), so that the uninstall's last step, removing that directory, works.
TEST_F(EditCommands, DeleteLeavesTheFolderDirectoryEmpty) {
    // Adding D:\pics and encrypting and decrypting once makes the folder use Brackenshade.DIR on
    // both drives, with whatever lock files those runs leave.
    ASSERT_EQ(Run({"add-dir", "Docs", "D:\\pics"}).status, 0);
    ASSERT_EQ(Run({"--quiet", "encrypt", "Docs"}).status, 0);
    ASSERT_EQ(Run({"--quiet", "decrypt", "Docs"}, "secret123\n").status, 0);
    const ProcessResult r = Run({"delete", "Docs"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // For each drive, the folder directory must still exist but hold nothing, and fs::remove,
    // which removes only an empty directory, must succeed.
    for (char drive : {'C', 'D'}) {
        SCOPED_TRACE(drive);
        const fs::path dir = fs::path(drives.DriveDir(drive)) / "Brackenshade.DIR";
        ASSERT_TRUE(fs::is_directory(dir));
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir))
            left.push_back(entry.path().filename().string());
        EXPECT_TRUE(left.empty()) << left.front();
        std::error_code ec;
        EXPECT_TRUE(fs::remove(dir, ec)) << ec.message();
    }
    // After the delete, no folder is left in the list.
    EXPECT_EQ(List(), "");
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha"); // its files stay
}

// The folder directory is listed in the drive root's .hidden file when it is made: the user's
// lines stay as they are, and a line already there is not added again.
TEST_F(EditCommands, TheFolderDirectoryIsHiddenFromFileManagers) {
    // create in SetUp made C's folder directory, and with it a .hidden holding just its name.
    EXPECT_EQ(drives.ReadFile("C:\\.hidden"), "Brackenshade.DIR\n");
    // A user's .hidden with CRLF line ends and no final line end.
    ASSERT_TRUE(drives.WriteFile("D:\\.hidden", "photos\r\nnotes")); // no line end at the end
    ASSERT_EQ(Run({"add-dir", "Docs", "D:\\pics"}).status, 0);
    // The user's lines keep their CRLF, and a line end is added before the new line rather than
    // joining it onto notes.
    EXPECT_EQ(drives.ReadFile("D:\\.hidden"), "photos\r\nnotes\nBrackenshade.DIR\n");
    // Made again (it was removed): the line is there already.
    ASSERT_EQ(Run({"remove-dir", "Docs", "D:\\pics"}).status, 0);
    // The folder directory on D is removed, so the next add-dir has to make it again.
    fs::remove_all(fs::path(drives.DriveDir('D')) / "Brackenshade.DIR");
    ASSERT_EQ(Run({"add-dir", "Docs", "D:\\pics"}).status, 0);
    EXPECT_TRUE(fs::is_directory(fs::path(drives.DriveDir('D')) / "Brackenshade.DIR"));
    // The line was already there, so it is not added a second time.
    EXPECT_EQ(drives.ReadFile("D:\\.hidden"), "photos\r\nnotes\nBrackenshade.DIR\n");
}

} // namespace
} // namespace bs::test
