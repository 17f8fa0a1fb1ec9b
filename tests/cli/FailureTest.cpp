// Every way the command-line tool ends with a status other than 0 says what happened on
// standard error: a table over the real process.
#include <gtest/gtest.h>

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
    {"DecryptWithEmptyInput", {"decrypt", "Docs"}, "", 2, "a password was expected (Password)"},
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
    {"ReplaceAnswerMissing",
     {"--replace", "ask", "decrypt", "Docs"},
     "secret123\n",
     1,
     "standard input ended before the answer whether to replace C:\\docs\\a.txt"},
    {"WrongPassword", {"decrypt", "Docs"}, "wrong-pass\n", 3, "Wrong password entered!"},
    {"NoSuchFolder", {"encrypt", "Nope"}, "", 1, "no protected folder is named Nope"},
    {"DeleteEncrypted", {"delete", "Docs"}, "", 1, "Docs is encrypted; decrypt it before"},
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
    if (failure.status == 2) { // usage errors: one line, no whole usage text
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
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
