// SPDX-License-Identifier: GPL-3.0-or-later
// The bash completion of the command-line tool, run by bash itself as it would complete a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cli/RunProcess.h"
#include "support/TempDrives.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary drive C, and Complete runs the real completion script under
// bash against the built tool, so any folder names or FileIds it offers come from whatever
// configuration the typed line points at.
class Completion : public ::testing::Test {
protected:
    // What the completion offers for the line up to the cursor, one a line, sorted.
    std::string Complete(const std::string& line) {
        // The script sources the completion file given as $1 and fills COMP_LINE from $2, with the
        // cursor at its end. When the line ends in a space, an empty word is appended so the
        // completion works on a new word and not on the last typed one. It then calls the
        // completion function and prints the replies one per line, sorted, or nothing at all when
        // there are none.
        const std::string script =
            "source \"$1\"\n"
            "COMP_LINE=$2; COMP_POINT=${#COMP_LINE}\n"
            "read -ra COMP_WORDS <<< \"$COMP_LINE\"\n"
            "[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=('')\n"
            "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
            "_brackenshade_cli brackenshade-cli\n"
            "[[ ${#COMPREPLY[@]} -eq 0 ]] || printf '%s\\n' \"${COMPREPLY[@]}\" | sort\n";
        // The built tool's directory comes first in PATH, so a call of brackenshade-cli from
        // within the completion reaches this build; if PATH is unset, /usr/bin:/bin stands in for
        // the rest.
        const std::string path = fs::path(BRACKENSHADE_CLI).parent_path().string() + ":" +
                                 (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
        // With -c, the word after the script becomes $0, so the completion file's path is $1 and
        // the typed line is $2.
        const ProcessResult r =
            RunProcess("/bin/bash",
                       {"-c", script, "bash",
                        BRACKENSHADE_SOURCE_DIR "/resources/completion/brackenshade-cli", line},
                       {}, {{"PATH", path}});
        // A nonzero status means the script itself failed, and its stderr is shown; the output is
        // still returned for the caller's checks.
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    TempDrives drives{'C'};
};

TEST_F(Completion, CommandsOptionsAndTheirValues) {
    EXPECT_EQ(Complete("brackenshade-cli encr"), "encrypt\nencrypt-all\n");
    EXPECT_EQ(Complete("brackenshade-cli --quiet de"), "decrypt\ndelete\n");
    EXPECT_EQ(Complete("brackenshade-cli --la"), "--language\n");
    EXPECT_EQ(Complete("brackenshade-cli --language "), "dutch\nenglish\ngerman\nspanish\n");
    EXPECT_EQ(Complete("brackenshade-cli --replace a"), "all\nask\n");
    EXPECT_EQ(Complete("brackenshade-cli re"), "recover\nremove-dir\nrename\n");
    EXPECT_EQ(Complete("brackenshade-cli --no"), "--no-recovery-key\n");
    EXPECT_EQ(Complete("brackenshade-cli help pa"), "passwd\n");
    EXPECT_EQ(Complete("brackenshade-cli settings tr"), "trashfiles=off\ntrashfiles=on\n");
}

// base points the tool at the fixture's configuration directory and maps drive C to its host
// directory, so these calls and the completion see the same list.
TEST_F(Completion, FolderNamesAndFileIdsFromTheListOfTheChosenConfiguration) {
    const std::vector<std::string> base = {"--config-dir", drives.ConfigDir(), "--drive",
                                           "C=" + drives.DriveDir('C')};
    auto run = [&](std::vector<std::string> args, const std::string& input) {
        args.insert(args.begin(), base.begin(), base.end());
        return RunProcess(BRACKENSHADE_CLI, args, input);
    };
    ASSERT_TRUE(drives.MakeDirectory("C:\\letters"));
    ASSERT_TRUE(drives.MakeDirectory("C:\\lists"));
    // The master password is set before any create, since create reads the master password first
    // from its input.
    ASSERT_EQ(run({"master-password"}, "master-pw\nmaster-pw\n").status, 0);
    // create prints the new folder's FileId followed by a line end, which is why letters compares
    // directly with one completion line, and why dropping its last character below leaves the bare
    // FileId.
    const std::string letters =
        run({"create", "My Letters", "C:\\letters"}, "master-pw\nsecret123\nsecret123\n").out;
    const std::string lists =
        run({"create", "Lists", "C:\\lists"}, "master-pw\nsecret123\nsecret123\n").out;
    ASSERT_FALSE(lists.empty());
    // FileIds made a moment apart may share their first digits: both are then offered.
    const std::string prefix = letters.substr(0, 3);
    // When both FileIds share the first three characters, both are offered; each ends in a line
    // end, so the smaller followed by the larger matches what sort prints.
    const std::string expectedIds =
        lists.rfind(prefix, 0) == 0 ? std::min(letters, lists) + std::max(letters, lists) : letters;
    // The same --config-dir and --drive appear on the typed line, so the completion reads the list
    // of this test's configuration and not the user's.
    const std::string typed = "brackenshade-cli --config-dir " + drives.ConfigDir() +
                              " --drive C=" + drives.DriveDir('C');
    // The space in the folder name comes back escaped, as bash needs it to stay one word.
    EXPECT_EQ(Complete(typed + " decrypt My"), "My\\ Letters\n");
    EXPECT_EQ(Complete(typed + " encrypt " + prefix), expectedIds);
    // The whole FileId is typed, and it is offered back as the only match.
    EXPECT_EQ(Complete(typed + " encrypt " + letters.substr(0, letters.size() - 1)), letters);
    EXPECT_EQ(Complete(typed + " --quiet delete L"), "Lists\n");
    EXPECT_EQ(Complete(typed + " passwd L"), "Lists\n");
    EXPECT_EQ(Complete(typed + " rename Lists "), "");  // the new name is not a folder's
    EXPECT_EQ(Complete(typed + " encrypt Lists "), ""); // one FOLDER only
}

} // namespace
} // namespace bs::test
