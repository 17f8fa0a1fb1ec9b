// SPDX-License-Identifier: GPL-3.0-or-later
// The real command-line tool killed with SIGKILL at random moments of real runs, and right after
// an encryption's commit: the next start brings the folder to a true state (while it is said to
// be encrypted, no plain file of it is left), and every file can still be had, by a decryption
// that answers No to every replace prompt.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include "cli/RunProcess.h"
#include "support/TempDrives.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Bytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(gen());
    return s;
}

// Over both folder formats (the parameter: strong).
class Kills : public ::testing::TestWithParam<bool> {
protected:
    Kills() : password(GetParam() ? "a strong password, \xE2\x82\xAC and more" : "secret123") {
        fs::create_directories(drives.ConfigDir());
        base = {
            "--config-dir", drives.ConfigDir(),          "--drive",    "C=" + drives.DriveDir('C'),
            "--drive",      "D=" + drives.DriveDir('D'), "--language", "english",
            "--quiet"};
        for (int i = 0; i < 12; ++i) {
            const std::string dir = i % 2 ? "C:\\docs\\" : "D:\\pics\\sub\\";
            files[dir + "f" + std::to_string(i) + ".bin"] = Bytes(150000 + 7919 * i, i);
        }
        for (const auto& [path, bytes] : files)
            EXPECT_TRUE(drives.WriteFile(path, bytes));
        EXPECT_TRUE(drives.Platform().SetMode("D:\\pics\\sub", kSubMode));
        EXPECT_EQ(Run({"master-password"}, "master-pw\nmaster-pw\n").status, 0);
        std::vector<std::string> create{"create", "Docs", "C:\\docs", "D:\\pics"};
        if (GetParam())
            create.insert(create.begin() + 1, "--strong");
        EXPECT_EQ(Run(create, "master-pw\n" + password + "\n" + password + "\n").status, 0);
    }

    ProcessResult Run(std::vector<std::string> args, const std::string& input = {}) {
        std::vector<std::string> all = base;
        all.insert(all.end(), args.begin(), args.end());
        return RunProcess(BRACKENSHADE_CLI, all, input);
    }

    // Starts the tool and kills it after delay; returns whether it was still running then.
    bool RunAndKill(const std::vector<std::string>& args, const std::string& input,
                    std::chrono::microseconds delay) {
        const auto until = Clock::now() + delay;
        return RunAndKillWhen(args, input, [&] { return Clock::now() >= until; });
    }

    // Starts the tool and kills it as soon as ready() says so (checked without pause, given up
    // after 60 s); returns whether it was still running then.
    bool RunAndKillWhen(const std::vector<std::string>& args, const std::string& input,
                        const std::function<bool()>& ready) {
        std::vector<std::string> all = base;
        all.insert(all.end(), args.begin(), args.end());
        int in[2];
        if (pipe(in) != 0)
            return false;
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(in[0], 0);
            close(in[1]);
            // What a killed run says is not looked at (it may warn of a drive away).
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            std::vector<char*> argv{const_cast<char*>(BRACKENSHADE_CLI)};
            for (auto& a : all)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(BRACKENSHADE_CLI, argv.data());
            _exit(127);
        }
        close(in[0]);
        if (!input.empty() && write(in[1], input.data(), input.size()) < 0)
            ADD_FAILURE() << "could not write the input";
        close(in[1]);
        const auto giveUp = Clock::now() + std::chrono::seconds(60);
        while (!ready() && Clock::now() < giveUp && waitpid(pid, nullptr, WNOHANG) == 0) {
        }
        const bool running = waitpid(pid, nullptr, WNOHANG) == 0;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return running;
    }

    // Every regular file in the folder's directories, the marker files aside (host paths).
    std::vector<std::string> FilesLeft() const {
        std::vector<std::string> left;
        for (const std::string& dir : {drives.HostPath('C', "docs"), drives.HostPath('D', "pics")})
            for (const auto& entry : fs::recursive_directory_iterator(dir))
                if (entry.is_regular_file() &&
                    entry.path().filename().string().rfind("Brackenshade ", 0) != 0)
                    left.push_back(entry.path().string());
        return left;
    }

    // After a kill: list (which finishes or undoes an interrupted commit, and finishes an
    // interrupted wipe), then decrypt when it says encrypted, answering No to every replace
    // prompt; every file must be back. After a killed encryption, an encrypted folder has no plain
    // file left.
    void ExpectRecoverable(const std::string& trace, bool encrypting) {
        SCOPED_TRACE(trace);
        const ProcessResult list = Run({"list"});
        ASSERT_EQ(list.status, 0) << list.err;
        const bool encrypted = list.out.find("\tencrypted\t") != std::string::npos;
        // Partly: a decryption with D away restored C: and left D:'s archive for later.
        if (encrypted || list.out.find("\tpartly\t") != std::string::npos) {
            if (encrypting && encrypted) {
                const std::vector<std::string> left = FilesLeft();
                EXPECT_TRUE(left.empty()) << left.size() << " files left, " << left.front();
            }
            const ProcessResult r = Run({"--replace", "no", "decrypt", "Docs"}, password + "\n");
            ASSERT_EQ(r.status, 0) << r.err;
        } else {
            ASSERT_NE(list.out.find("\tdecrypted\t"), std::string::npos) << list.out;
        }
        for (const auto& [path, bytes] : files)
            EXPECT_TRUE(drives.ReadFile(path) == bytes) << path;
        // Its mode, or still private when a killed run made it; never more open.
        const int mode = drives.Platform().GetMode("D:\\pics\\sub");
        EXPECT_TRUE(mode == kSubMode || mode == 0700) << std::oct << mode;
    }

    Clock::duration Timed(const std::vector<std::string>& args, const std::string& input = {}) {
        const auto start = Clock::now();
        EXPECT_EQ(Run(args, input).status, 0);
        return Clock::now() - start;
    }

    static constexpr int kSubMode = 0750;
    const std::string password;
    TempDrives drives{'C', 'D'};
    std::vector<std::string> base;
    std::map<std::string, std::string> files;
};

TEST_P(Kills, AtRandomMomentsOfEncryptionAndDecryption) {
    // How long one run of each takes here, to spread the kills over it.
    const auto encrypt = Timed({"encrypt", "Docs"});
    const auto decrypt = Timed({"decrypt", "Docs"}, password + "\n");
    std::mt19937 gen(20261212);
    const auto deadline = Clock::now() + std::chrono::seconds(40);
    int killed = 0;
    for (int round = 0; round < 16 && Clock::now() < deadline; ++round) {
        const bool encrypting = round % 2 == 0;
        // Every other decryption runs with D away (an incomplete folder), D back afterwards.
        const bool driveAway = round % 4 == 3;
        const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
            (encrypting ? encrypt : decrypt) * 12 / 10);
        std::uniform_int_distribution<long> pick(0, span.count());
        const std::chrono::microseconds delay(pick(gen));
        if (!encrypting) {
            // Decryption needs an encrypted folder to start from.
            const ProcessResult r = Run({"encrypt", "Docs"});
            ASSERT_EQ(r.status, 0) << r.err;
        }
        ASSERT_TRUE(!driveAway || drives.SetDriveAway('D', true));
        if (RunAndKill(encrypting ? std::vector<std::string>{"encrypt", "Docs"}
                                  : std::vector<std::string>{"--replace", "all", "decrypt", "Docs"},
                       encrypting ? "" : password + "\n", delay))
            ++killed;
        ASSERT_TRUE(!driveAway || drives.SetDriveAway('D', false));
        ExpectRecoverable(std::string(encrypting ? "encrypt" : "decrypt") +
                              (driveAway ? " with D away" : "") + " killed after " +
                              std::to_string(delay.count()) + " us",
                          encrypting);
    }
    EXPECT_GT(killed, 0) << "no run was still going when its kill came";
    RecordProperty("kills", killed);
}

// Killed right after the commit, while it wipes many files and a large one: the next start
// finishes the wipe (no plain file is left, no file keeps its name half overwritten, the folder
// is encrypted), and a decryption answering No to every prompt restores every file.
TEST_P(Kills, RightAfterTheCommitOfAnEncryption) {
    for (int i = 0; i < 300; ++i)
        files["C:\\docs\\many\\n" + std::to_string(i) + ".txt"] = Bytes(1000 + i, 100 + i);
    files["D:\\pics\\large.bin"] = Bytes(20 << 20, 7);
    for (const auto& [path, bytes] : files)
        ASSERT_TRUE(drives.WriteFile(path, bytes));
    const fs::path folderDir = drives.HostPath('C', "Brackenshade.DIR");
    fs::path definition;
    for (const auto& entry : fs::directory_iterator(folderDir))
        if (entry.path().extension() == ".FLD")
            definition = entry.path();
    ASSERT_FALSE(definition.empty());
    const auto sectionOnly = fs::file_size(definition);
    int duringWipe = 0;
    for (int attempt = 0; attempt < 5 && duringWipe < 2; ++attempt) {
        // The moment the archive is in place on C: (its commit comes first).
        const bool running = RunAndKillWhen({"encrypt", "Docs"}, "", [&] {
            std::error_code error;
            const auto size = fs::file_size(definition, error);
            return !error && size > sectionOnly;
        });
        ASSERT_TRUE(running) << "the encryption ended before its commit was seen";
        ASSERT_GT(fs::file_size(definition), sectionOnly);
        if (!FilesLeft().empty())
            ++duringWipe;
        ExpectRecoverable("killed after the commit, attempt " + std::to_string(attempt), true);
        if (HasFailure())
            return;
    }
    EXPECT_GT(duringWipe, 0) << "no kill came before the wipe was done";
}

INSTANTIATE_TEST_SUITE_P(Formats, Kills, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Strong" : "Given";
                         });

} // namespace
} // namespace bs::test
