// SPDX-License-Identifier: GPL-3.0-or-later
// Every way the command-line tool ends with a status other than 0 says what happened on
// standard error: a table over the real process.
#include <gtest/gtest.h>

#include <sys/vfs.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "cli/Command.h"
#include "cli/RunProcess.h"
#include "support/TempDrives.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

struct Failure {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string said; // a part of what standard error must hold
    // The words of the manual's EXIT STATUS entry for status that name this case.
    std::string manual;
    int lines = 1; // what standard error holds: one line for each thing wrong
};

const std::string kUsageHint = " (see brackenshade-cli --help)\n";
const std::string kGood = "master-pw\nsecret123\nsecret123\n";
const std::string kLongName(61, 'n');       // one more than a folder name may have
const std::string kLongMaster(32, '0');     // as long as a master password may be
const std::string kHugeMaster(100000, '0'); // far longer
const std::string kCyrillicName = "\xD0\x9F\xD0\xB8\xD1\x81\xD1\x8C\xD0\xBC\xD0\xB0"; // Письма

// The manual's words for each kind of status.
const std::string kNothingToDo = "nothing to do";
const std::string kRefused = "Refused or failed";
const std::string kUsage = "Wrong usage";
const std::string kOptionNotForCommand = "an option given to a command that does nothing with it";
const std::string kInputEnded = "standard input ended where a password or answer was expected";
const std::string kConfigDirMissing = "that does not exist, for a command that only reads";
const std::string kTooLong = "a password or folder name longer than it may be";
const std::string kNameCharacters = "a folder name with a character code page 1252 lacks";
const std::string kWrongPassword = "Wrong password";
const std::string kWrongMaster = "the master password";

const Failure kFailures[] = {
    {"NoCommand", {}, "", 2, "no command given" + kUsageHint, kUsage},
    {"UnknownCommand", {"frobnicate"}, "", 2, "unknown command 'frobnicate'" + kUsageHint, kUsage},
    {"UnknownOption", {"--frob", "list"}, "", 2, "unknown option '--frob'" + kUsageHint, kUsage},
    {"CreateWithoutDirectory",
     {"create", "Foo"},
     "",
     2,
     "create needs at least one directory" + kUsageHint,
     kUsage},
    {"EncryptWithoutFolder", {"encrypt"}, "", 2, "encrypt needs a FOLDER", kUsage},
    {"ListWithArgument", {"list", "x"}, "", 2, "list takes no arguments" + kUsageHint, kUsage},
    {"UnknownLanguage",
     {"--language", "klingon", "list"},
     "",
     2,
     "unknown language 'klingon' (english, dutch, german or spanish)" + kUsageHint,
     kUsage},
    {"UnknownReplaceAnswer",
     {"--replace", "maybe", "decrypt", "Docs"},
     "",
     2,
     "--replace takes ask, yes, all, no or cancel, not 'maybe'",
     kUsage},
    {"MalformedDrive",
     {"--drive", "CC=/tmp", "list"},
     "",
     2,
     "--drive CC=/tmp: expected X=DIR",
     kUsage},
    // An option the command does nothing with is not ignored without a word.
    {"NoRecoveryKeyWithoutStrong",
     {"create", "--no-recovery-key", "New", "C:\\new"},
     kGood,
     2,
     "brackenshade-cli: --no-recovery-key does nothing for create without --strong; it is for "
     "create --strong, passwd, recover, convert" +
         kUsageHint,
     kOptionNotForCommand},
    {"StrongForEncrypt",
     {"--strong", "encrypt", "Docs"},
     "",
     2,
     "--strong does nothing for encrypt; it is for create" + kUsageHint,
     kOptionNotForCommand},
    {"AcceptOlderForList",
     {"list", "--accept-older"},
     "",
     2,
     "--accept-older does nothing for list; it is for recover, decrypt" + kUsageHint,
     kOptionNotForCommand},
    {"DecryptWithEmptyInput",
     {"decrypt", "Docs"},
     "",
     2,
     "a password was expected (Password for Docs)",
     kInputEnded},
    {"CreateWithEmptyInput",
     {"create", "New", "C:\\new"},
     "",
     2,
     "a password was expected (Master password)",
     kInputEnded},
    {"MasterPasswordWithEmptyInput",
     {"master-password"},
     "",
     2,
     "a password was expected (Old master password)",
     kInputEnded},
    {"MasterPasswordWithTooFewLines",
     {"master-password"},
     "master-pw\nnew-master\n",
     2,
     "a password was expected (Confirm the new master password)",
     kInputEnded},
    {"ReplaceWithoutTerminal",
     {"decrypt", "Docs"},
     "secret123\n",
     1,
     "C:\\docs\\a.txt exists and no terminal can answer whether to replace it; the run is "
     "cancelled and "
     "rolled back (choose with --replace yes, all or no)",
     kRefused},
    {"ReplaceCancelChosen",
     {"--replace", "cancel", "decrypt", "Docs"},
     "secret123\n",
     1,
     "C:\\docs\\a.txt exists; the run is cancelled and rolled back, as --replace cancel asks",
     kRefused},
    // The prompt's three lines (the path and both versions) stand before the failure's one.
    {"ReplaceAnswerMissing",
     {"--replace", "ask", "decrypt", "Docs"},
     "secret123\n",
     2,
     "standard input ended before the answer whether to replace C:\\docs\\a.txt",
     kInputEnded,
     4},
    {"WrongPassword",
     {"decrypt", "Docs"},
     "wrong-pass\n",
     3,
     "Wrong password entered!",
     kWrongPassword},
    {"WrongMasterPasswordForCreate",
     {"create", "New", "C:\\new"},
     "master-px\nsecret123\nsecret123\n",
     3,
     "Wrong password: No new folder will be created because of incorrect password\n",
     kWrongMaster},
    {"WrongOldMasterPassword",
     {"master-password"},
     "master-px\nnew-master\nnew-master\n",
     3,
     "Wrong password: Can not change password, wrong password entered!\n",
     kWrongMaster},
    {"NoSuchFolder", {"encrypt", "Nope"}, "", 1, "no protected folder is named Nope", kRefused},
    {"DeleteEncrypted",
     {"delete", "Docs"},
     "",
     1,
     "Docs is encrypted; decrypt it before",
     kRefused},
    // A configuration directory named for a command that only reads, which would list nothing.
    {"ConfigDirMissing",
     {"--config-dir", "/nonexistent-brackenshade", "list"},
     "",
     2,
     "the configuration directory /nonexistent-brackenshade does not exist",
     kConfigDirMissing},
    {"SettingsConfigDirMissing",
     {"--config-dir", "/nonexistent-brackenshade", "settings"},
     "",
     2,
     "the configuration directory /nonexistent-brackenshade does not exist",
     kConfigDirMissing},
    // The given format would keep 15 characters and then open with any text beginning with them.
    {"StandardPasswordTooLong",
     {"create", "New", "C:\\new"},
     "master-pw\n1234567890123456\n1234567890123456\n",
     2,
     "a folder in the standard format keeps at most 15 characters of its password; choose a "
     "shorter one, or create the folder with --strong for up to 128",
     kTooLong},
    // Nothing typed is cut: a master password of 32 zeros and a "B" would open with 32 zeros
    // and a "C" once cut, and a name is kept whole or refused.
    {"MasterPasswordTooLong",
     {"master-password"},
     "master-pw\n" + kLongMaster + "B\n" + kLongMaster + "B\n",
     2,
     "Bad password: A master password has at most 32 characters, and the one typed is longer: "
     "type one of at most 32.\n",
     kTooLong},
    {"MasterPasswordFarTooLong",
     {"master-password"},
     "master-pw\n" + kHugeMaster + "\n" + kHugeMaster + "\n",
     2,
     "A master password has at most 32 characters",
     kTooLong},
    {"MasterPasswordTooLongForCreate",
     {"create", "New", "C:\\new"},
     kLongMaster + "C\nsecret123\nsecret123\n",
     2,
     "A master password has at most 32 characters",
     kTooLong},
    {"CreateNameTooLong",
     {"create", kLongName, "C:\\new"},
     kGood,
     2,
     "Brackenshade: A folder name has at most 60 characters. Choose a shorter name.\n",
     kTooLong},
    {"RenameNameTooLong",
     {"rename", "Open", kLongName},
     "",
     2,
     "Brackenshade: A folder name has at most 60 characters. Choose a shorter name.\n",
     kTooLong},
    {"CreateNameCharacters",
     {"create", kCyrillicName, "C:\\new"},
     kGood,
     2,
     "Brackenshade: A folder name can hold only the characters of code page 1252 (Western "
     "European). Choose another name.\n",
     kNameCharacters},
    {"RenameNameCharacters",
     {"rename", "Open", kCyrillicName},
     "",
     2,
     "A folder name can hold only the characters of code page 1252",
     kNameCharacters},
    // What is wrong with a new password, said as such after a right old one.
    {"PasswdConfirmationDiffers",
     {"passwd", "Open"},
     "secret123\nnewsecret1\nnewsecret2\n",
     1,
     "Bad password: You must confirm the entered password.\n",
     kRefused},
    {"PasswdTooShort",
     {"passwd", "Open"},
     "secret123\nshort\nshort\n",
     1,
     "Bad password: The password must be at least 8 characters.\n",
     kRefused},
    {"MasterPasswordConfirmationDiffers",
     {"master-password"},
     "master-pw\nnew-master-1\nnew-master-2\n",
     1,
     "Bad password: You must confirm the entered password.\n",
     kRefused},
    {"MasterPasswordTooShort",
     {"master-password"},
     "master-pw\nshort\nshort\n",
     1,
     "Bad password: The password must be at least 8 characters.\n",
     kRefused},
    // A directory of a folder, or one inside it, said as such.
    {"DirectoryOfAFolder",
     {"create", "New", "C:\\docs"},
     kGood,
     1,
     "Wrong directory selected: This directory already belongs to the folder: Docs\n",
     kRefused},
    {"DirectoryInsideAFolders",
     {"create", "New", "C:\\docs\\sub"},
     kGood,
     1,
     "Wrong directory selected: This directory lies inside a directory of the folder: Docs\n",
     kRefused},
    {"AddDirInsideItsOwn",
     {"add-dir", "Open", "C:\\open\\inner"},
     "",
     1,
     "Wrong directory selected: This directory lies inside a directory of the folder: Open\n",
     kRefused},
    {"RemoveLastDirectory",
     {"remove-dir", "Open", "C:\\open"},
     "",
     1,
     "Brackenshade: A folder keeps at least one directory, and this would remove its last. Add "
     "another directory first, or delete the folder. (Open)\n",
     kRefused},
    // A drive that is not a fixed one here, such as a directory on tmpfs: how to use it anyway.
    {"DriveNotFixed",
     {"--drive", "D=/tmp,ramdisk", "create", "New", "D:\\x"},
     kGood,
     1,
     "brackenshade-cli: drive D: stands for /tmp, which counts as ramdisk here; only fixed "
     "drives hold protected folders. To use it all the same, map it as fixed: --drive "
     "D=/tmp,fixed",
     kRefused},
    // An encrypted folder to encrypt: nothing to do, said, and done.
    {"EncryptEncrypted",
     {"encrypt", "Docs"},
     "",
     0,
     "brackenshade-cli: Docs is encrypted already; nothing was done\n",
     kNothingToDo},
    {"DecryptDecrypted",
     {"decrypt", "Open"},
     "",
     0,
     "brackenshade-cli: Open is not encrypted; nothing was done\n",
     kNothingToDo},
    // A drive given for a directory that is not there: said, and then it counts as missing.
    {"DriveDirectoryMissing",
     {"--drive", "D=/nonexistent-brackenshade", "create", "New", "D:\\x"},
     kGood,
     1,
     "brackenshade-cli: warning: drive D: stands for /nonexistent-brackenshade, which does not "
     "exist; the drive counts as missing\n",
     kRefused,
     2},
    {"PasswdEncrypted",
     {"passwd", "Docs"},
     "",
     1,
     "Docs is encrypted; decrypt it before changing",
     kRefused},
    {"RenameEncrypted",
     {"rename", "Docs", "Other"},
     "",
     1,
     "Docs is encrypted; decrypt it before",
     kRefused},
    {"AddDirEncrypted",
     {"add-dir", "Docs", "C:\\x"},
     "",
     1,
     "Docs is encrypted; decrypt it",
     kRefused},
    {"RemoveDirEncrypted",
     {"remove-dir", "Docs", "C:\\docs"},
     "",
     1,
     "Docs is encrypted; decrypt it before changing it",
     kRefused},
    {"RenameWithoutNewName",
     {"rename", "Docs"},
     "",
     2,
     "rename needs a FOLDER and its NEW name; put a name with spaces in quotes" + kUsageHint,
     kUsage},
    {"AddDirWithoutDirectory",
     {"add-dir", "Docs"},
     "",
     2,
     "add-dir needs a FOLDER and at least one directory" + kUsageHint,
     kUsage},
    {"SettingsUnknownValue",
     {"settings", "autoencrypt=maybe"},
     "",
     2,
     "settings takes autoencrypt=on|off and trashfiles=on|off, not 'autoencrypt=maybe'",
     kUsage},
    {"SettingsGivenTwice",
     {"settings", "trashfiles=on", "TrashFiles=off"},
     "",
     2,
     "settings: TrashFiles is given twice",
     kUsage},
    {"SettingsUnwritable",
     {"--config-dir", "/proc/brackenshade", "--language", "dutch", "settings", "trashfiles=off"},
     "",
     1,
     "Brackenshade: Kan niet schrijven naar /proc/brackenshade/Brackenshade.INI\n",
     kRefused},
    // A box's text with its subject: one line, the folder named at its end.
    {"ConvertEncrypted",
     {"convert", "Docs"},
     "",
     1,
     "Warning: Only a decrypted folder can be given strong protection. Decrypt the folder "
     "first. (Docs)\n",
     kRefused},
    {"HelpForUnknownCommand",
     {"help", "frob"},
     "",
     2,
     "help: unknown command 'frob'" + kUsageHint,
     kUsage},
    {"UnknownCommandHelp",
     {"frob", "--help"},
     "",
     2,
     "unknown command 'frob'" + kUsageHint,
     kUsage},
    // The tool's own lines speak the chosen language, usage errors included.
    {"GermanLine",
     {"--language", "german", "encrypt", "Nope"},
     "",
     1,
     "kein geschützter Ordner heißt Nope",
     kRefused},
    {"SpanishUsageError",
     {"--language", "spanish", "list", "x"},
     "",
     2,
     "brackenshade-cli: list no admite argumentos (véase brackenshade-cli --help)\n",
     kUsage},
};

void PrintTo(const Failure& failure, std::ostream* out) {
    *out << failure.name;
}

// The manual page's EXIT STATUS section: each status with its text, the markup taken out.
std::map<int, std::string> ManualExitStatuses() {
    std::ifstream page(std::string(BRACKENSHADE_SOURCE_DIR) + "/docs/man/brackenshade-cli.1");
    std::map<int, std::string> statuses;
    std::string line;
    bool inSection = false;
    int status = -1;
    while (std::getline(page, line)) {
        if (line.rfind(".SH", 0) == 0) {
            inSection = line == ".SH EXIT STATUS";
            continue;
        }
        if (!inSection || line == ".TP")
            continue;
        // A request's arguments are text; quotes and escapes go.
        std::string text =
            line[0] == '.' ? line.substr(std::min(line.find(' '), line.size())) : line;
        std::string plain;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '"')
                continue;
            if (text[i] == '\\' && i + 1 < text.size()) {
                if (text[i + 1] == 'f' && i + 2 < text.size()) { // a font change
                    i += 2;
                    continue;
                }
                plain.push_back(text[++i]); // "\-" is "-"
                continue;
            }
            plain.push_back(text[i]);
        }
        while (!plain.empty() && plain.front() == ' ')
            plain.erase(plain.begin());
        if (line.rfind(".B ", 0) == 0 && !plain.empty() &&
            plain.find_first_not_of("0123456789") == std::string::npos &&
            (status < 0 || statuses[status].size() > 0)) {
            status = std::stoi(plain);
            statuses[status];
            continue;
        }
        if (status >= 0)
            statuses[status] += (statuses[status].empty() ? "" : " ") + plain;
    }
    return statuses;
}

// An encrypted folder "Docs" whose file a.txt has come back meanwhile, with a directory made
// inside its directory since, and a decrypted folder "Open" over C:\open.
class EveryFailureSaysWhy : public ::testing::TestWithParam<Failure> {
protected:
    void SetUp() override {
        base = {"--config-dir", drives.ConfigDir(), "--drive", "C=" + drives.DriveDir('C'),
                "--language",   "english"};
        ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
        ASSERT_TRUE(drives.MakeDirectory("C:\\open\\inner"));
        ASSERT_EQ(Run({"master-password"}, "master-pw\nmaster-pw\n").status, 0);
        ASSERT_EQ(Run({"create", "Docs", "C:\\docs"}, kGood).status, 0);
        ASSERT_EQ(Run({"create", "Open", "C:\\open"}, kGood).status, 0);
        ASSERT_EQ(Run({"--quiet", "encrypt", "Docs"}).status, 0);
        ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha again"));
        ASSERT_TRUE(drives.MakeDirectory("C:\\docs\\sub"));
        listed = Run({"list"}).out;
        settings = ReadSettings();
    }

    ProcessResult Run(std::vector<std::string> args, const std::string& input = {}) {
        std::vector<std::string> all = base;
        all.insert(all.end(), args.begin(), args.end());
        return RunProcess(BRACKENSHADE_CLI, all, input);
    }

    std::string ReadSettings() const {
        std::ifstream in(drives.ConfigDir() + "/Brackenshade.INI");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempDrives drives{'C'};
    std::vector<std::string> base;
    std::string listed;   // the folders as they were before the case
    std::string settings; // the settings file (the master password's code) before the case
};

TEST_P(EveryFailureSaysWhy, WithItsStatusAndOneLine) {
    const Failure& failure = GetParam();
    const ProcessResult r = Run(failure.args, failure.input);
    EXPECT_EQ(r.status, failure.status) << r.err;
    EXPECT_NE(r.err.find(failure.said), std::string::npos) << r.err;
    // One line for each thing wrong, never a box's text broken over several.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), failure.lines) << r.err;
    EXPECT_EQ(r.err.back(), '\n') << r.err;
    if (failure.status == 2) { // usage errors: a line of their own, no whole usage text
        EXPECT_EQ(r.err.find("commands:"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // Whatever was refused, nothing changed: the folders, the master password, the file.
    EXPECT_EQ(Run({"list"}).out, listed);
    EXPECT_NE(listed.find("\tencrypted\tDocs\t"), std::string::npos);
    EXPECT_EQ(ReadSettings(), settings);
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha again");
}

INSTANTIATE_TEST_SUITE_P(Cli, EveryFailureSaysWhy, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// A directory on tmpfs in the drive map without a type counts as a RAM disk: the refusal says
// how to use it all the same.
TEST_F(EveryFailureSaysWhy, ADriveOnTmpfsIsRefusedWithTheWayToUseItAnyway) {
    struct statfs fs {};
    if (::statfs("/dev/shm", &fs) != 0 || fs.f_type != 0x01021994) // TMPFS_MAGIC
        GTEST_SKIP() << "/dev/shm is not a tmpfs here";
    std::ofstream(drives.ConfigDir() + "/drives.ini")
        << "[Drives]\nC=" << drives.DriveDir('C') << "\nD=/dev/shm\n";
    const ProcessResult r = RunProcess(
        BRACKENSHADE_CLI,
        {"--config-dir", drives.ConfigDir(), "--language", "english", "create", "New", "D:\\x"},
        kGood);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brackenshade-cli: drive D: stands for /dev/shm, which counts as ramdisk "
                     "here; only fixed drives hold protected folders. To use it all the same, map "
                     "it as fixed: --drive D=/dev/shm,fixed (or D=/dev/shm,fixed in " +
                         drives.ConfigDir() + "/drives.ini)\n");
}

// Each case's status is the one the manual gives for what went wrong, and one its command's
// help lists.
TEST(FailureStatuses, AreTheManualsAndTheirCommandsHelps) {
    const std::map<int, std::string> manual = ManualExitStatuses();
    ASSERT_FALSE(manual.empty());
    for (const Failure& failure : kFailures) {
        SCOPED_TRACE(failure.name);
        const auto entry = manual.find(failure.status);
        ASSERT_NE(entry, manual.end()) << "the manual has no status " << failure.status;
        EXPECT_FALSE(failure.manual.empty());
        EXPECT_NE(entry->second.find(failure.manual), std::string::npos)
            << "status " << failure.status << " in the manual: " << entry->second;
        for (const std::string& arg : failure.args)
            if (const bs::cli::CommandInfo* command = bs::cli::FindCommand(arg)) {
                const std::vector<int> statuses = bs::cli::StatusesOf(*command);
                EXPECT_NE(std::find(statuses.begin(), statuses.end(), failure.status),
                          statuses.end())
                    << arg << " does not list status " << failure.status;
                break;
            }
    }
}

// The help lists every status the manual lists, and each command's help only statuses the
// manual explains, with the same words for each as the whole usage.
TEST(FailureStatuses, TheHelpListsTheManualsStatuses) {
    const std::map<int, std::string> manual = ManualExitStatuses();
    std::vector<int> inManual;
    for (const auto& [status, text] : manual)
        inManual.push_back(status);
    std::vector<int> known(std::begin(bs::cli::kExitStatuses), std::end(bs::cli::kExitStatuses));
    std::sort(known.begin(), known.end());
    EXPECT_EQ(inManual, known);

    const ProcessResult usage = RunProcess(BRACKENSHADE_CLI, {"--language", "english", "--help"});
    ASSERT_EQ(usage.status, 0);
    const std::size_t statusAt = usage.out.find("exit status:\n");
    ASSERT_NE(statusAt, std::string::npos) << usage.out;
    for (int status : known)
        EXPECT_NE(usage.out.find("\n  " + std::to_string(status) + " ", statusAt),
                  std::string::npos)
            << status;
    for (const bs::cli::CommandInfo& command : bs::cli::CommandTable()) {
        SCOPED_TRACE(command.name);
        const ProcessResult help =
            RunProcess(BRACKENSHADE_CLI, {"--language", "english", "help", command.name});
        ASSERT_EQ(help.status, 0);
        const std::size_t at = help.out.find("exit status:\n");
        ASSERT_NE(at, std::string::npos) << help.out;
        for (int status : bs::cli::StatusesOf(command)) {
            EXPECT_NE(std::find(known.begin(), known.end(), status), known.end());
            const std::string line = "\n  " + std::to_string(status) + " ";
            const std::size_t in = help.out.find(line, at);
            ASSERT_NE(in, std::string::npos) << help.out;
            // The same line as in the whole usage.
            const std::string whole = help.out.substr(in, help.out.find('\n', in + 1) - in);
            EXPECT_NE(usage.out.find(whole, statusAt), std::string::npos) << whole;
        }
    }
}

} // namespace
} // namespace bs::test
