// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's replace prompt: the full path and both versions, the file on the disk and the
// encrypted one, by size and last write, so that "no" is an informed answer; an empty answer
// replaces nothing and asks again.
#include <gtest/gtest.h>

#include <filesystem>

#include "cli/RunProcess.h"
#include "common/DosDateTime.h"
#include "support/TempDrives.h"

namespace bs::test {
namespace {

class TerminalReplacePrompt : public ::testing::Test {
protected:
    TerminalReplacePrompt() {
        std::filesystem::create_directories(drives.ConfigDir());
        base = {"--config-dir", drives.ConfigDir(), "--drive", "C=" + drives.DriveDir('C'),
                "--language",   "english",          "--quiet"};
    }

    ProcessResult Run(std::vector<std::string> args, const std::string& input = {}) {
        std::vector<std::string> all = base;
        all.insert(all.end(), args.begin(), args.end());
        return RunProcess(BRACKENSHADE_CLI, all, input);
    }

    void Write(const std::string& path, const std::string& bytes, std::int32_t dosTime) {
        ASSERT_TRUE(drives.WriteFile(path, bytes));
        auto file = drives.Platform().OpenWrite(path);
        ASSERT_TRUE(file && file->SetDosTime(dosTime));
    }

    TempDrives drives{'C'};
    std::vector<std::string> base;
};

TEST_F(TerminalReplacePrompt, ShowsThePathAndBothVersions) {
    Write("C:\\docs\\a.txt", "alpha", PackDosDateTime(2024, 1, 1, 10, 20, 30));
    ASSERT_EQ(Run({"master-password"}, "master-pw\nmaster-pw\n").status, 0);
    ASSERT_EQ(Run({"create", "Docs", "C:\\docs"}, "master-pw\nsecret123\nsecret123\n").status, 0);
    ASSERT_EQ(Run({"encrypt", "Docs"}).status, 0);
    Write("C:\\docs\\a.txt", "alpha, newer", PackDosDateTime(2026, 5, 6, 7, 8, 10));

    // An empty answer asks again; "n" keeps the file on the disk.
    const ProcessResult r = Run({"--replace", "ask", "decrypt", "Docs"}, "secret123\n\nn\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("C:\\docs\\a.txt\n"
                         "  On the disk: 12 bytes, 2026-05-06 07:08:10\n"
                         "  Encrypted:   5 bytes, 2024-01-01 10:20:30\n"
                         "Replace C:\\docs\\a.txt? y = yes, a = yes to all, n = no, c = cancel: "
                         "Replace C:\\docs\\a.txt?"),
              std::string::npos)
        << r.err;
    // What "n" kept and what it dropped.
    EXPECT_NE(r.err.find("brackenshade-cli: kept C:\\docs\\a.txt as it is on the disk; its "
                         "archived copy (5 bytes, 2024-01-01 10:20:30) is dropped\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha, newer");
    EXPECT_NE(Run({"list"}).out.find("\tdecrypted\tDocs\t"), std::string::npos);
}

} // namespace
} // namespace bs::test
