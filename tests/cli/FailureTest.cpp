// SPDX-License-Identifier: GPL-3.0-or-later
// Every way the command-line tool ends with a status other than 0 says what happened on
// standard error: a table over the real process.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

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
    int lines = 1;    // what standard error holds: one line for each thing wrong
};

const std::string kUsageHint = " (see brackenshade-cli --help)\n";
const std::string kGood = "master-pw\nsecret123\nsecret123\n";

const Failure kFailures[] = {
    {"NoCommand", {}, "", 2, "no command given" + kUsageHint},
    {"UnknownCommand", {"frobnicate"}, "", 2, "unknown command 'frobnicate'" + kUsageHint},
    {"UnknownOption", {"--frob", "list"}, "", 2, "unknown option '--frob'" + kUsageHint},
    {"CreateWithoutDirectory",
     {"create", "Foo"},
     "",
     2,
     "create needs at least one directory" + kUsageHint},
    {"EncryptWithoutFolder", {"encrypt"}, "", 2, "encrypt needs a FOLDER"},
    {"ListWithArgument", {"list", "x"}, "", 2, "list takes no arguments" + kUsageHint},
    {"UnknownLanguage",
     {"--language", "klingon", "list"},
     "",
     2,
     "unknown language 'klingon' (english, dutch, german or spanish)" + kUsageHint},
    {"UnknownReplaceAnswer",
     {"--replace", "maybe", "decrypt", "Docs"},
     "",
     2,
     "--replace takes ask, yes, all, no or cancel, not 'maybe'"},
    {"MalformedDrive", {"--drive", "CC=/tmp", "list"}, "", 2, "--drive CC=/tmp: expected X=DIR"},
    {"DecryptWithEmptyInput",
     {"decrypt", "Docs"},
     "",
     2,
     "a password was expected (Password for Docs)"},
    {"CreateWithEmptyInput",
     {"create", "New", "C:\\new"},
     "",
     2,
     "a password was expected (Master password)"},
    {"MasterPasswordWithEmptyInput",
     {"master-password"},
     "",
     2,
     "a password was expected (Old master password)"},
    {"MasterPasswordWithTooFewLines",
     {"master-password"},
     "master-pw\nnew-master\n",
     2,
     "a password was expected (Confirm the new master password)"},
    {"ReplaceWithoutTerminal",
     {"decrypt", "Docs"},
     "secret123\n",
     1,
     "C:\\docs\\a.txt exists and no terminal can answer whether to replace it; the run is "
     "cancelled and "
     "rolled back (choose with --replace yes, all or no)"},
    {"ReplaceCancelChosen",
     {"--replace", "cancel", "decrypt", "Docs"},
     "secret123\n",
     1,
     "C:\\docs\\a.txt exists; the run is cancelled and rolled back, as --replace cancel asks"},
    // The prompt's three lines (the path and both versions) stand before the failure's one.
    {"ReplaceAnswerMissing",
     {"--replace", "ask", "decrypt", "Docs"},
     "secret123\n",
     1,
     "standard input ended before the answer whether to replace C:\\docs\\a.txt",
     4},
    {"WrongPassword", {"decrypt", "Docs"}, "wrong-pass\n", 3, "Wrong password entered!"},
    {"NoSuchFolder", {"encrypt", "Nope"}, "", 1, "no protected folder is named Nope"},
    {"DeleteEncrypted", {"delete", "Docs"}, "", 1, "Docs is encrypted; decrypt it before"},
    // A configuration directory named for a command that only reads, which would list nothing.
    {"ConfigDirMissing",
     {"--config-dir", "/nonexistent-brackenshade", "list"},
     "",
     2,
     "the configuration directory /nonexistent-brackenshade does not exist"},
    {"SettingsConfigDirMissing",
     {"--config-dir", "/nonexistent-brackenshade", "settings"},
     "",
     2,
     "the configuration directory /nonexistent-brackenshade does not exist"},
    // The given format would keep 15 characters and then open with any text beginning with them.
    {"StandardPasswordTooLong",
     {"create", "New", "C:\\new"},
     "master-pw\n1234567890123456\n1234567890123456\n",
     2,
     "a folder in the standard format keeps at most 15 characters of its password; choose a "
     "shorter one, or create the folder with --strong for up to 128"},
    // A drive given for a directory that is not there: said, and then it counts as missing.
    {"DriveDirectoryMissing",
     {"--drive", "D=/nonexistent-brackenshade", "create", "New", "D:\\x"},
     kGood,
     1,
     "brackenshade-cli: warning: drive D: stands for /nonexistent-brackenshade, which does not "
     "exist; the drive counts as missing\n",
     2},
    {"PasswdEncrypted", {"passwd", "Docs"}, "", 1, "Docs is encrypted; decrypt it before changing"},
    {"RenameEncrypted", {"rename", "Docs", "Other"}, "", 1, "Docs is encrypted; decrypt it before"},
    {"AddDirEncrypted", {"add-dir", "Docs", "C:\\x"}, "", 1, "Docs is encrypted; decrypt it"},
    {"RemoveDirEncrypted",
     {"remove-dir", "Docs", "C:\\docs"},
     "",
     1,
     "Docs is encrypted; decrypt it before changing it"},
    {"RenameWithoutNewName",
     {"rename", "Docs"},
     "",
     2,
     "rename needs a FOLDER and its NEW name; put a name with spaces in quotes" + kUsageHint},
    {"AddDirWithoutDirectory",
     {"add-dir", "Docs"},
     "",
     2,
     "add-dir needs a FOLDER and at least one directory" + kUsageHint},
    {"SettingsUnknownValue",
     {"settings", "autoencrypt=maybe"},
     "",
     2,
     "settings takes autoencrypt=on|off and trashfiles=on|off, not 'autoencrypt=maybe'"},
    {"SettingsGivenTwice",
     {"settings", "trashfiles=on", "TrashFiles=off"},
     "",
     2,
     "settings: TrashFiles is given twice"},
    {"SettingsUnwritable",
     {"--config-dir", "/proc/brackenshade", "--language", "dutch", "settings", "trashfiles=off"},
     "",
     1,
     "Brackenshade: Kan niet schrijven naar /proc/brackenshade/Brackenshade.INI\n"},
    // A box's text with its subject: one line, the folder named at its end.
    {"ConvertEncrypted",
     {"convert", "Docs"},
     "",
     1,
     "Warning: Only a decrypted folder can be given strong protection. Decrypt the folder "
     "first. (Docs)\n"},
    {"HelpForUnknownCommand", {"help", "frob"}, "", 2, "help: unknown command 'frob'" + kUsageHint},
    {"UnknownCommandHelp", {"frob", "--help"}, "", 2, "unknown command 'frob'" + kUsageHint},
    // The tool's own lines speak the chosen language, usage errors included.
    {"GermanLine",
     {"--language", "german", "encrypt", "Nope"},
     "",
     1,
     "kein geschützter Ordner heißt Nope"},
    {"SpanishUsageError",
     {"--language", "spanish", "list", "x"},
     "",
     2,
     "brackenshade-cli: list no admite argumentos (véase brackenshade-cli --help)\n"},
};

// An encrypted folder "Docs" whose file a.txt has come back meanwhile.
class EveryFailureSaysWhy : public ::testing::TestWithParam<Failure> {
protected:
    void SetUp() override {
        base = {"--config-dir", drives.ConfigDir(), "--drive", "C=" + drives.DriveDir('C'),
                "--language",   "english"};
        ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
        ASSERT_EQ(Run({"master-password"}, "master-pw\nmaster-pw\n").status, 0);
        ASSERT_EQ(Run({"create", "Docs", "C:\\docs"}, kGood).status, 0);
        ASSERT_EQ(Run({"--quiet", "encrypt", "Docs"}).status, 0);
        ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha again"));
    }

    ProcessResult Run(std::vector<std::string> args, const std::string& input = {}) {
        std::vector<std::string> all = base;
        all.insert(all.end(), args.begin(), args.end());
        return RunProcess(BRACKENSHADE_CLI, all, input);
    }

    TempDrives drives{'C'};
    std::vector<std::string> base;
};

TEST_P(EveryFailureSaysWhy, WithItsStatusAndOneLine) {
    const Failure& failure = GetParam();
    const ProcessResult r = Run(failure.args, failure.input);
    EXPECT_EQ(r.status, failure.status) << r.err;
    EXPECT_NE(r.err.find(failure.said), std::string::npos) << r.err;
    // One line for each thing wrong, never a box's text broken over several.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), failure.lines) << r.err;
    EXPECT_EQ(r.err.back(), '\n') << r.err;
    if (failure.status == 2) { // usage errors: the tool's own line, no whole usage text
        EXPECT_EQ(r.err.rfind("brackenshade-cli: ", 0), 0u) << r.err;
    }
    // Whatever was refused, the folder is still encrypted and the returned file untouched.
    EXPECT_NE(Run({"list"}).out.find("\tencrypted\tDocs\t"), std::string::npos);
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha again");
}

INSTANTIATE_TEST_SUITE_P(Cli, EveryFailureSaysWhy, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bs::test
