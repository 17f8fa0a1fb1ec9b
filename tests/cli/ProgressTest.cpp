// SPDX-License-Identifier: GPL-3.0-or-later
// The progress line of the command-line tool on a real terminal (a pseudo-terminal of a given
// width), and its silence elsewhere.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "cli/RunProcess.h"
#include "support/TempDrives.h"

namespace bs::test {
namespace {

constexpr unsigned short kColumns = 90;

class Progress : public ::testing::Test {
protected:
    void SetUp() override {
        base = {"--config-dir", drives.ConfigDir(), "--drive", "C=" + drives.DriveDir('C'),
                "--language",   "english"};
        // One file only, so that the first frame certainly shows it.
        ASSERT_TRUE(drives.WriteFile(kFile, std::string(3 * 1024 * 1024, 'x')));
        ASSERT_EQ(RunProcess(BRACKENSHADE_CLI, Args({"master-password"}), "master-pw\nmaster-pw\n")
                      .status,
                  0);
        ASSERT_EQ(RunProcess(BRACKENSHADE_CLI, Args({"create", "Docs", "C:\\docs"}),
                             "master-pw\nsecret123\nsecret123\n")
                      .status,
                  0);
    }

    std::vector<std::string> Args(std::vector<std::string> more) const {
        std::vector<std::string> all = base;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }

    // Everything the tool writes to a terminal kColumns wide, and its exit status. With input,
    // standard input is a pipe that carries it (standard error stays the terminal).
    std::pair<std::string, int> OnTerminal(const std::vector<std::string>& args,
                                           const std::string& input = {}) {
        winsize size{};
        size.ws_col = kColumns;
        size.ws_row = 24;
        int pipeEnds[2] = {-1, -1};
        if (!input.empty() && pipe(pipeEnds) != 0)
            return {"pipe failed", -1};
        int master = -1;
        const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid == 0) {
            if (!input.empty()) {
                dup2(pipeEnds[0], STDIN_FILENO);
                close(pipeEnds[0]);
                close(pipeEnds[1]);
            }
            std::vector<char*> argv{const_cast<char*>(BRACKENSHADE_CLI)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(BRACKENSHADE_CLI, argv.data());
            _exit(127);
        }
        if (!input.empty()) {
            close(pipeEnds[0]);
            const bool written = write(pipeEnds[1], input.data(), input.size()) ==
                                 static_cast<ssize_t>(input.size());
            close(pipeEnds[1]);
            if (!written)
                return {"write failed", -1};
        }
        std::string output;
        char buffer[4096];
        for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<std::size_t>(n));
        close(master);
        int status = 0;
        waitpid(pid, &status, 0);
        return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }

    const std::string kFile = "C:\\docs\\a rather long directory name\\and within it a file "
                              "whose name is far too long to fit beside the bar.bin";
    TempDrives drives{'C'};
    std::vector<std::string> base;
};

TEST_F(Progress, OneLineRedrawnInPlaceThatFitsTheTerminalThenASummary) {
    const auto [output, status] = OnTerminal(Args({"encrypt", "Docs"}));
    ASSERT_EQ(status, 0) << output;
    // Frames begin with a carriage return and an erase to the end of the line.
    std::vector<std::string> frames;
    const std::string redraw = "\r\033[K";
    for (std::size_t at = output.find(redraw); at != std::string::npos;) {
        const std::size_t next = output.find(redraw, at + redraw.size());
        frames.push_back(output.substr(at + redraw.size(), next - at - redraw.size()));
        at = next;
    }
    ASSERT_GE(frames.size(), 2u) << output;
    const std::string& first = frames.front();
    EXPECT_EQ(first.rfind("Encrypting... [", 0), 0u) << first;
    EXPECT_NE(first.find("0 B/3.00 MiB"), std::string::npos) << first; // the whole run's bytes
    // The file shortened in its middle: its directory's start and the name's end are kept.
    EXPECT_NE(first.find("left C:\\docs\\a r"), std::string::npos) << first;
    EXPECT_NE(first.find("..."), std::string::npos) << first;
    EXPECT_EQ(first.substr(first.size() - 7), "bar.bin") << first;
    for (const std::string& frame : frames)
        EXPECT_LT(frame.substr(0, frame.find('\r')).size(), std::size_t(kColumns)) << frame;
    // The last thing on the screen: the summary, in the past tense, on a cleared line.
    EXPECT_EQ(frames.back().rfind("Encrypted 1 file, 3.00 MiB in 0:0", 0), 0u) << frames.back();
}

// A decryption's summary counts the files it wrote back and their bytes, not the archive's, and
// names the one kept as it was on the disk.
TEST_F(Progress, TheDecryptionsSummaryCountsTheFilesWrittenBack) {
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\small.txt", "hello world")); // 11 bytes
    ASSERT_EQ(RunProcess(BRACKENSHADE_CLI, Args({"--quiet", "encrypt", "Docs"})).status, 0);
    ASSERT_TRUE(drives.WriteFile(kFile, "back again"));
    const auto [output, status] =
        OnTerminal(Args({"--replace", "no", "decrypt", "Docs"}), "secret123\n");
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("brackenshade-cli: kept " + kFile +
                          " as it is on the disk; its archived copy (3145728 bytes, "),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("Decrypted 1 file, 11 B in 0:0"), std::string::npos) << output;
    EXPECT_NE(output.find("; 1 file kept as on the disk (archived copy dropped)\r\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(drives.ReadFile(kFile), "back again");
    EXPECT_EQ(drives.ReadFile("C:\\docs\\small.txt"), "hello world");
}

TEST_F(Progress, QuietOrOffATerminalNothingButErrors) {
    const auto [quiet, status] = OnTerminal(Args({"--quiet", "encrypt", "Docs"}));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(quiet, "");
    const ProcessResult piped =
        RunProcess(BRACKENSHADE_CLI, Args({"decrypt", "Docs"}), "secret123\n");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(piped.out, "");
}

} // namespace
} // namespace bs::test
