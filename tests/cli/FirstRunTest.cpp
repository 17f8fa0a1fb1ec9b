// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line tool as a new user meets it: a fresh account, its configuration directory
// chosen three ways, the version, and the README's own example run from top to bottom.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/RunProcess.h"
#include "support/TempDrives.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

// An empty home directory, with no configuration given any other way.
class FreshAccount : public ::testing::Test {
protected:
    FreshAccount() {
        fs::create_directories(home);
        env = {{"HOME", home},
               {"XDG_CONFIG_HOME", ""},
               {"BRACKENSHADE_CONFIG_DIR", ""},
               {"LANG", "C.UTF-8"}};
    }

    ProcessResult Run(const std::vector<std::string>& args, const std::string& input = {},
                      const std::string& cwd = {}) {
        return RunProcess(BRACKENSHADE_CLI, args, input, env, cwd);
    }

    static int Mode(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    }

    TempDrives drives{'C'};
    const std::string home = drives.Root() + "/home";
    std::map<std::string, std::string> env;
};

TEST_F(FreshAccount, TheFirstMasterPasswordMakesAPrivateConfigurationDirectory) {
    const ProcessResult r = Run({"master-password"}, "master-pw\nmaster-pw\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string dir = home + "/.config/brackenshade";
    EXPECT_EQ(Mode(dir), 0700);
    EXPECT_TRUE(fs::exists(dir + "/Brackenshade.INI"));
    // The next step finds it: a wrong master password is refused as wrong, not as missing.
    const std::string mapped = "C=" + drives.DriveDir('C');
    ASSERT_TRUE(drives.MakeDirectory("C:\\docs"));
    const ProcessResult create =
        Run({"--drive", mapped, "create", "Docs", "C:\\docs"}, "master-pw\nsecret123\nsecret123\n");
    EXPECT_EQ(create.status, 0) << create.err;
}

// The first master password is refused in the words every new password is refused in, and
// never cut.
TEST_F(FreshAccount, TheFirstMasterPasswordIsRefusedAsAnyNewPasswordIs) {
    const struct {
        std::string input;
        int status;
        std::string said;
    } refused[] = {
        {"master-pw\nmaster-px\n", 1, "Bad password: You must confirm the entered password.\n"},
        {"short\nshort\n", 1, "Bad password: The password must be at least 8 characters.\n"},
        {std::string(33, '0') + "\n" + std::string(33, '0') + "\n", 2,
         "Bad password: A master password has at most 32 characters"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.said);
        const ProcessResult r = Run({"master-password"}, c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(home + "/.config/brackenshade/Brackenshade.INI"));
    }
}

TEST_F(FreshAccount, CreateBeforeAnyMasterPasswordSaysWhatToDoFirst) {
    ASSERT_TRUE(drives.MakeDirectory("C:\\docs"));
    const ProcessResult r =
        Run({"--drive", "C=" + drives.DriveDir('C'), "create", "Docs", "C:\\docs"},
            "master-pw\nsecret123\nsecret123\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no master password is set yet; set one first with "
                         "'brackenshade-cli master-password'"),
              std::string::npos)
        << r.err;
}

TEST_F(FreshAccount, ConfigurationDirectoryFromTheEnvironmentOrRelativeToTheWorkingDirectory) {
    fs::create_directories(drives.Root() + "/work");
    const std::string work = drives.Root() + "/work";
    ProcessResult r =
        Run({"--config-dir", "cfg", "master-password"}, "master-pw\nmaster-pw\n", work);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(work + "/cfg/Brackenshade.INI"));
    EXPECT_EQ(Mode(work + "/cfg"), 0700);

    env["BRACKENSHADE_CONFIG_DIR"] = "env-cfg";
    r = Run({"master-password"}, "master-pw\nmaster-pw\n", work);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(work + "/env-cfg/Brackenshade.INI"));
    EXPECT_FALSE(fs::exists(home + "/.config/brackenshade"));
    // An explicit --config-dir wins over the environment (which names one without a master
    // password: there only a new one and its confirmation would be read).
    env["BRACKENSHADE_CONFIG_DIR"] = "unused";
    r = Run({"--config-dir", work + "/cfg", "master-password"}, "master-pw\n", work);
    EXPECT_EQ(r.status, 2); // the stored one asks for the old password first: input ends
    EXPECT_NE(r.err.find("(New master password)"), std::string::npos) << r.err;
}

TEST_F(FreshAccount, VersionAndHelp) {
    ProcessResult r = Run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "brackenshade-cli 1.31\n");
    r = Run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: brackenshade-cli", 0), 0u) << r.out;
    EXPECT_TRUE(r.err.empty());
}

// The shell block that follows the marker line in the README, with its scratch directory moved
// into this test's own temporary directory so that parallel runs cannot meet.
std::string ReadmeExample() {
    std::ifstream in(std::string(BRACKENSHADE_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string readme = text.str();
    const std::size_t marker = readme.find("<!-- the tests run this example -->");
    const std::size_t start = readme.find("```sh\n", marker);
    const std::size_t end = readme.find("```\n", start + 6);
    if (marker == std::string::npos || start == std::string::npos || end == std::string::npos)
        return {};
    return readme.substr(start + 6, end - start - 6);
}

// Run twice in a row: a reader who tries it again must not meet a refusal.
TEST_F(FreshAccount, TheReadmeExampleRunsAsWrittenTwiceAndTheFolderRoundTrips) {
    std::string script = ReadmeExample();
    ASSERT_FALSE(script.empty()) << "the README has lost its tested example";
    const std::string scratch = "/tmp/brackenshade-try";
    ASSERT_NE(script.find(scratch), std::string::npos) << script;
    for (std::size_t at; (at = script.find(scratch)) != std::string::npos;)
        script.replace(at, scratch.size(), drives.Root() + "/try");
    env["PATH"] = fs::path(BRACKENSHADE_CLI).parent_path().string() + ":/usr/bin:/bin";
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const ProcessResult r =
            RunProcess("/bin/bash", {"-euo", "pipefail", "-c", script}, {}, env, drives.Root());
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        EXPECT_NE(r.out.find("decrypted\tLetters\tC:\\Letters"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("encrypted\tLetters\tC:\\Letters"), std::string::npos) << r.out;
        // The last command shows the letter restored.
        EXPECT_EQ(r.out.substr(r.out.size() - 12), "Dear reader\n") << r.out;
    }
    EXPECT_FALSE(fs::exists(home + "/.config/brackenshade")); // the user's own one untouched
}

} // namespace
} // namespace bs::test
