// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line tool, run as a real process over two temporary drives.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "cli/RunProcess.h"
#include "support/TempDrives.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

class Cli : public ::testing::Test {
protected:
    Cli() {
        fs::create_directories(drives.ConfigDir());
        base = {
            "--config-dir", drives.ConfigDir(),          "--drive",    "C=" + drives.DriveDir('C'),
            "--drive",      "D=" + drives.DriveDir('D'), "--language", "english"};
    }

    ProcessResult Run(std::vector<std::string> args, const std::string& input = {}) {
        std::vector<std::string> all = base;
        all.insert(all.end(), args.begin(), args.end());
        return RunProcess(BRACKENSHADE_CLI, all, input);
    }

    // The tool on a terminal (a pseudo-terminal as its standard input, output and error), the
    // lines typed one by one as it asks (each prompt ends with ": "). What the terminal showed
    // is in out.
    ProcessResult RunOnTerminal(std::vector<std::string> args, std::vector<std::string> lines) {
        std::vector<std::string> all = {BRACKENSHADE_CLI};
        all.insert(all.end(), base.begin(), base.end());
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        int master = -1;
        const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
        if (pid == 0) {
            execv(argv[0], argv.data());
            _exit(127);
        }
        ProcessResult result;
        std::size_t typed = 0;
        char buffer[512];
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 30000) <= 0)
                break;
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0)
                break; // the tool ended (EIO once the terminal's other side is closed)
            result.out.append(buffer, static_cast<std::size_t>(n));
            // A prompt is whole once nothing more follows its ": " for a moment (a prompt may
            // hold ": " inside, and a line typed before the tool turns echo off is flushed).
            pollfd more{master, POLLIN, 0};
            if (typed < lines.size() && result.out.size() >= 2 &&
                result.out.compare(result.out.size() - 2, 2, ": ") == 0 &&
                poll(&more, 1, 300) == 0) {
                const std::string line = lines[typed++] + "\n";
                EXPECT_EQ(write(master, line.data(), line.size()),
                          static_cast<ssize_t>(line.size()));
            }
        }
        // A tool still waiting (for an answer never typed) is stopped: the test fails, not hangs.
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == 0) {
            for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i)
                usleep(100000);
            if (waitpid(pid, &status, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
        }
        close(master);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return result;
    }

    void SetMaster() {
        const ProcessResult r = Run({"master-password"}, "master-pw\nmaster-pw\n");
        ASSERT_EQ(r.status, 0) << r.err;
    }

    // The folder's definition files on both drives.
    std::vector<fs::path> DefinitionFiles() {
        std::vector<fs::path> files;
        for (char letter : {'C', 'D'}) {
            const fs::path dir = fs::path(drives.DriveDir(letter)) / "Brackenshade.DIR";
            if (!fs::exists(dir))
                continue;
            for (const auto& entry : fs::directory_iterator(dir))
                if (entry.path().extension() == ".FLD")
                    files.push_back(entry.path());
        }
        return files;
    }

    TempDrives drives{'C', 'D'};
    std::vector<std::string> base;
};

TEST_F(Cli, AMalformedMasterPasswordCodeIsReplacedWithoutTheOldPassword) {
    {
        std::ofstream ini(drives.ConfigDir() + "/Brackenshade.INI");
        ini << "[Settings]\r\nPassword=secret123\r\n";
    }
    const ProcessResult r = Run({"master-password"}, "new-master-1\nnew-master-1\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("The stored master password could not be read."), std::string::npos)
        << r.err;
    // The new one works: a folder can be created with it.
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "a"));
    const ProcessResult created =
        Run({"create", "Docs", "C:\\docs"}, "new-master-1\nfolder-pw-1\nfolder-pw-1\n");
    EXPECT_EQ(created.status, 0) << created.err;
}

TEST_F(Cli, CreatesListsEncryptsAndDecryptsAFolderOnTwoDrives) {
    SetMaster();
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\sub\\Caf\xE9.txt", std::string(8193, 'c')));
    ASSERT_TRUE(drives.WriteFile("D:\\pics\\p.bin", std::string(9000, 'p')));

    ProcessResult r =
        Run({"create", "Docs", "C:\\docs", "d:\\pics\\"}, "master-pw\nsecret123\nsecret123\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string id = r.out.substr(0, 6);
    EXPECT_EQ(DefinitionFiles().size(), 2u);

    r = Run({"list"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, id + "\tdecrypted\tDocs\tC:\\docs;D:\\pics\tstandard\n");

    r = Run({"--quiet", "encrypt", "Docs"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(drives.HostPath("C:\\docs\\a.txt")));
    EXPECT_EQ(Run({"list"}).out, id + "\tencrypted\tDocs\tC:\\docs;D:\\pics\tstandard\n");

    r = Run({"decrypt", id}, "wrong-pass\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("Wrong password: Wrong password entered!"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(drives.HostPath("C:\\docs\\a.txt")));

    r = Run({"decrypt", "Docs"}, "secret123\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha");
    EXPECT_EQ(drives.ReadFile("C:\\docs\\sub\\Caf\xE9.txt"), std::string(8193, 'c'));
    EXPECT_EQ(drives.ReadFile("D:\\pics\\p.bin"), std::string(9000, 'p'));
    EXPECT_TRUE(fs::exists(fs::path(drives.DriveDir('C')) / "docs" / "sub" / "Caf\xC3\xA9.txt"));

    r = Run({"encrypt-all"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = Run({"delete", "Docs"});
    EXPECT_EQ(r.status, 1); // an encrypted folder is not deleted
    r = Run({"decrypt", "Docs"}, "secret123\n");
    ASSERT_EQ(r.status, 0) << r.err;
    r = Run({"delete", "Docs"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(DefinitionFiles().empty());
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha");
}

// Forty characters and more, one of them outside code page 1252.
const std::string kStrongPassword =
    "a strong password of forty-five characters \xE2\x82\xAC\xE6\x97\xA5";

// The definition files' bytes, all drives together.
std::string AllBytes(const std::vector<fs::path>& files) {
    std::string all;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
}

TEST_F(Cli, AStrongFolderRoundTripsOverTwoDrivesWithoutAPasswordToEncrypt) {
    SetMaster();
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\tax-secret-name.txt", "plaintext-marker-alpha"));
    ASSERT_TRUE(drives.WriteFile("D:\\pics\\p.bin", std::string(9000, 'p')));
    ProcessResult r = Run({"create", "--strong", "Vault", "C:\\docs", "D:\\pics"},
                          "master-pw\n" + kStrongPassword + "\n" + kStrongPassword + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string id = r.out.substr(0, 6);
    EXPECT_EQ(Run({"list"}).out, id + "\tdecrypted\tVault\tC:\\docs;D:\\pics\tstrong\n");

    r = Run({"--quiet", "encrypt-all"}); // no password on stdin
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(drives.HostPath("C:\\docs\\tax-secret-name.txt")));
    const std::string stored = AllBytes(DefinitionFiles());
    for (const std::string& plain :
         {std::string("plaintext-marker-alpha"), std::string("tax-secret-name"),
          std::string(64, 'p'), kStrongPassword.substr(0, 16)})
        EXPECT_EQ(stored.find(plain), std::string::npos) << plain;

    std::string wrong = kStrongPassword;
    wrong[39] = 'X';
    r = Run({"decrypt", "Vault"}, wrong + "\n");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_FALSE(fs::exists(drives.HostPath("C:\\docs\\tax-secret-name.txt")));
    r = Run({"--quiet", "decrypt", "Vault"}, kStrongPassword + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(drives.ReadFile("C:\\docs\\tax-secret-name.txt"), "plaintext-marker-alpha");
    EXPECT_EQ(drives.ReadFile("D:\\pics\\p.bin"), std::string(9000, 'p'));
    // Decrypted, its files still hold no password.
    EXPECT_EQ(AllBytes(DefinitionFiles()).find(kStrongPassword.substr(0, 16)), std::string::npos);
}

// The last write of a file or directory exactly, as the host keeps it.
std::pair<long long, long> HostTime(const std::string& hostPath) {
    struct stat st {};
    EXPECT_EQ(::lstat(hostPath.c_str(), &st), 0) << hostPath;
    return {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

void SetHostTime(const std::string& hostPath, long long seconds, long nanoseconds) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, hostPath.c_str(), times, 0), 0) << hostPath;
}

// Encrypted by a process in UTC and decrypted by one in New York: 2026-07-01 12:00:01.7 UTC
// comes back as it was (to the second in the standard format), not as the DOS time 12:00:00
// read in New York (16:00:00 UTC).
TEST_F(Cli, TimesSurviveARoundTripThroughAnotherTimeZone) {
    SetMaster();
    const long long noon = 1782907201; // 2026-07-01 12:00:01 UTC
    const long long directoryTime = 1700000000;
    struct Case {
        const char* name;
        std::vector<std::string> create;
        std::string password;
        bool exact; // nanoseconds and directory times too
    };
    const Case cases[] = {
        {"Docs", {"create", "Docs", "C:\\docs"}, "secret123", false},
        {"Vault", {"create", "--strong", "Vault", "D:\\vault"}, kStrongPassword, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string root = c.exact ? "D:\\vault" : "C:\\docs";
        const std::string file = drives.HostPath(root + "\\sub\\a.txt");
        const std::string sub = drives.HostPath(root + "\\sub");
        ASSERT_TRUE(drives.WriteFile(root + "\\sub\\a.txt", "alpha"));
        SetHostTime(file, noon, 700000000);
        SetHostTime(sub, directoryTime, 123456789);
        ProcessResult r = Run(c.create, "master-pw\n" + c.password + "\n" + c.password + "\n");
        ASSERT_EQ(r.status, 0) << r.err;

        std::vector<std::string> args = base;
        args.insert(args.end(), {"--quiet", "encrypt", c.name});
        r = RunProcess(BRACKENSHADE_CLI, args, {}, {{"TZ", "UTC"}});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_FALSE(fs::exists(file));
        args = base;
        args.insert(args.end(), {"--quiet", "decrypt", c.name});
        r = RunProcess(BRACKENSHADE_CLI, args, c.password + "\n", {{"TZ", "America/New_York"}});
        ASSERT_EQ(r.status, 0) << r.err;

        EXPECT_EQ(HostTime(file), std::make_pair(noon, c.exact ? 700000000L : 0L));
        if (c.exact) {
            EXPECT_EQ(HostTime(sub), std::make_pair(directoryTime, 123456789L));
        }
    }
}

TEST_F(Cli, ConvertGivesADecryptedFolderTheStrongFormatOnce) {
    SetMaster();
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
    ASSERT_EQ(Run({"create", "Docs", "C:\\docs"}, "master-pw\nsecret123\nsecret123\n").status, 0);
    const std::string newPasswords = kStrongPassword + "\n" + kStrongPassword + "\n";
    ProcessResult r = Run({"convert", "Docs"}, "not-the-one\n" + newPasswords);
    EXPECT_EQ(r.status, 3) << r.err;
    r = Run({"convert", "Docs"}, "secret123\n" + kStrongPassword + "\nshort\n");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(Run({"list"}).out.find("\tstandard\n"), std::string::npos);

    r = Run({"convert", "Docs"}, "secret123\n" + newPasswords);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Run({"list"}).out.find("\tdecrypted\tDocs\tC:\\docs\tstrong\n"), std::string::npos);
    r = Run({"convert", "Docs"}, "secret123\n" + newPasswords);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("This folder already has strong protection."), std::string::npos) << r.err;

    ASSERT_EQ(Run({"--quiet", "encrypt", "Docs"}).status, 0);
    EXPECT_EQ(Run({"decrypt", "Docs"}, "secret123\n").status, 3);
    r = Run({"--quiet", "decrypt", "Docs"}, kStrongPassword + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha");
}

// A drive that is away while the folder is decrypted: the folder is listed as incomplete, its
// encryption is refused, and once the drive is back its files are restored, not overwritten.
TEST_F(Cli, AMissingDriveLosesNothingAndIsNamed) {
    SetMaster();
    ASSERT_TRUE(drives.WriteFile("C:\\F\\a.txt", "alpha"));
    ASSERT_TRUE(drives.WriteFile("D:\\G\\precious.txt", "precious"));
    ProcessResult r =
        Run({"create", "Fold", "C:\\F", "D:\\G"}, "master-pw\nsecret123\nsecret123\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string id = r.out.substr(0, 6);
    ASSERT_EQ(Run({"--quiet", "encrypt", "Fold"}).status, 0);

    const std::string dirD = drives.DriveDir('D');
    fs::rename(dirD, dirD + ".away");
    EXPECT_EQ(Run({"list"}).out, id + "\tincomplete\tFold\tC:\\F\tstandard\tmissing D:\n");
    r = Run({"--quiet", "decrypt", "Fold"}, "secret123\n");
    EXPECT_NE(r.status, 0); // not everything came back
    EXPECT_NE(r.err.find("Still encrypted: Fold: D:\n"), std::string::npos) << r.err;
    EXPECT_EQ(drives.ReadFile("C:\\F\\a.txt"), "alpha");
    EXPECT_EQ(Run({"list"}).out, id + "\tincomplete\tFold\tC:\\F\tstandard\tmissing D:\n");
    r = Run({"--quiet", "encrypt", "Fold"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("Folder incomplete"), std::string::npos) << r.err;
    EXPECT_EQ(drives.ReadFile("C:\\F\\a.txt"), "alpha");

    fs::rename(dirD + ".away", dirD);
    // C is plain and D encrypted: a state of its own, which encrypt-all completes.
    EXPECT_EQ(Run({"list"}).out, id + "\tpartly\tFold\tC:\\F;D:\\G\tstandard\tplain C:\n");
    r = Run({"--quiet", "encrypt-all"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(drives.HostPath("C:\\F\\a.txt")));
    EXPECT_EQ(Run({"list"}).out, id + "\tencrypted\tFold\tC:\\F;D:\\G\tstandard\n");
    r = Run({"--quiet", "decrypt", "Fold"}, "secret123\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(drives.ReadFile("C:\\F\\a.txt"), "alpha");
    EXPECT_EQ(drives.ReadFile("D:\\G\\precious.txt"), "precious");
    EXPECT_EQ(Run({"list"}).out, id + "\tdecrypted\tFold\tC:\\F;D:\\G\tstandard\n");
}

// A drive whose root cannot hold the folder directory is left out of a new folder: create names
// it and fails. Root writes anywhere, so as root the tool runs as another user who may not
// write to D's root (and owns everything else of the test).
TEST_F(Cli, CreateNamesADriveItLeftOutAndFails) {
    ASSERT_TRUE(drives.WriteFile("C:\\F\\a.txt", "alpha"));
    ASSERT_TRUE(drives.WriteFile("D:\\G\\b.txt", "beta"));
    const std::string rootD = drives.DriveDir('D');
    int user = -1;
    if (::geteuid() == 0) {
        constexpr int kNobody = 65534;
        user = kNobody;
        ASSERT_EQ(::lchown(drives.Root().c_str(), kNobody, kNobody), 0);
        for (const auto& entry : fs::recursive_directory_iterator(drives.Root()))
            ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
        ASSERT_EQ(::chown(rootD.c_str(), 0, 0), 0);
        ASSERT_EQ(::chmod(rootD.c_str(), 0755), 0);
    } else {
        ASSERT_EQ(::chmod(rootD.c_str(), 0555), 0);
    }
    auto run = [&](std::vector<std::string> args, const std::string& input) {
        std::vector<std::string> all = base;
        all.insert(all.end(), args.begin(), args.end());
        return RunProcess(BRACKENSHADE_CLI, all, input, {}, {}, user);
    };
    ProcessResult r = run({"master-password"}, "master-pw\nmaster-pw\n");
    ASSERT_EQ(r.status, 0) << r.err;
    r = run({"create", "Fold", "C:\\F", "D:\\G"}, "master-pw\nsecret123\nsecret123\n");
    ::chmod(rootD.c_str(), 0755);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("Left out: Fold: D:\n"), std::string::npos) << r.err;
    EXPECT_EQ(DefinitionFiles().size(), 1u);
    EXPECT_FALSE(fs::exists(rootD + "/Brackenshade.DIR"));
}

// The configuration directory inside a drive (C: the home directory): neither a new folder nor
// a folder's new directory may hold it, lie in it or be it.
TEST_F(Cli, TheConfigurationDirectoryIsNeverAFoldersDirectory) {
    const std::string configDir = drives.HostPath("C:\\.config\\brackenshade");
    fs::create_directories(configDir);
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
    std::vector<std::string> home = base;
    home[1] = configDir;
    auto run = [&](std::vector<std::string> args, const std::string& input = {}) {
        std::vector<std::string> all = home;
        all.insert(all.end(), args.begin(), args.end());
        return RunProcess(BRACKENSHADE_CLI, all, input);
    };
    ASSERT_EQ(run({"master-password"}, "master-pw\nmaster-pw\n").status, 0);
    const std::string refusal = "This directory holds the settings of Brackenshade";
    for (const char* dir : {"C:\\.config", "C:\\.config\\brackenshade"}) {
        const ProcessResult r =
            run({"create", "Home", "C:\\docs", dir}, "master-pw\nsecret123\nsecret123\n");
        EXPECT_NE(r.status, 0) << dir;
        EXPECT_NE(r.err.find(refusal), std::string::npos) << r.err;
        EXPECT_TRUE(DefinitionFiles().empty()) << dir;
    }
    ProcessResult r = run({"create", "Docs", "C:\\docs"}, "master-pw\nsecret123\nsecret123\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string id = r.out.substr(0, 6);
    r = run({"add-dir", "Docs", "C:\\.config"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(refusal), std::string::npos) << r.err;
    EXPECT_EQ(run({"list"}).out, id + "\tdecrypted\tDocs\tC:\\docs\tstandard\n");
}

// A folder whose definition file is another user's (a backup restored as root) is listed with
// the reason, and a command on it says why it cannot act.
TEST_F(Cli, AFolderOfAnotherUsersFileIsListedWithTheReason) {
    SetMaster();
    ASSERT_TRUE(drives.WriteFile("C:\\F\\a.txt", "alpha"));
    ProcessResult r = Run({"create", "Fold", "C:\\F"}, "master-pw\nsecret123\nsecret123\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string id = r.out.substr(0, 6);
    ASSERT_EQ(Run({"--quiet", "encrypt", "Fold"}).status, 0);
    const std::string file = drives.HostPath("C:\\Brackenshade.DIR\\" + id + ".FLD");
    // Root gives it to another user; anyone else makes it writable by others, which makes it
    // just as little the user's own.
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    else
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);

    r = Run({"list"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, id + "\tunusable\tFold\t\t\tforeign C:\\Brackenshade.DIR\\" + id + ".FLD\n");
    EXPECT_EQ(r.err, "");
    for (const std::string& named : {std::string("Fold"), id}) {
        r = Run({"decrypt", named}, "secret123\n");
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.err.find("no protected folder is named"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("The program's hidden directory on this drive is not safe"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(drives.HostPath("C:\\F\\a.txt")));
}

TEST_F(Cli, PasswordsWithCharactersCodePage1252LacksAreRefused) {
    const std::string cyrillic = "\xD1\x81\xD0\xB5\xD0\xBA\xD1\x80\xD0\xB5\xD1\x82\xD0\xBD"
                                 "\xD1\x8B\xD0\xB9";
    ProcessResult r = Run({"master-password"}, cyrillic + "\n" + cyrillic + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("holds a character that Brackenshade cannot store"), std::string::npos)
        << r.err;
    SetMaster();
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
    r = Run({"create", "Docs", "C:\\docs"}, "master-pw\n" + cyrillic + "\n" + cyrillic + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("holds a character that Brackenshade cannot store"), std::string::npos)
        << r.err;
    EXPECT_TRUE(DefinitionFiles().empty());

    r = Run({"create", "Docs", "C:\\docs"}, "master-pw\nsecret123\nsecret123\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(Run({"--quiet", "encrypt", "Docs"}).status, 0);
    r = Run({"decrypt", "Docs"}, cyrillic + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("holds a character that Brackenshade cannot store"), std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(drives.HostPath("C:\\docs\\a.txt")));
}

// While another run holds the folder (its lock, as a second brackenshade-cli or the desktop
// program holds it), the disks do not yet say what the folder will be: encrypt and decrypt say
// "Folder in use" and fail, without asking for a password. A lock file left read-only with no
// run behind it is no run.
TEST_F(Cli, AFolderAnotherRunHoldsIsInUse) {
    SetMaster();
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
    ProcessResult r = Run({"create", "Docs", "C:\\docs"}, "master-pw\nsecret123\nsecret123\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string id = r.out.substr(0, 6);
    const std::string lockFile = drives.HostPath("C:\\Brackenshade.DIR\\" + id + ".LCK");
    const int held = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    for (const char* command : {"decrypt", "encrypt"}) {
        r = Run({command, "Docs"}, "secret123\n");
        EXPECT_EQ(r.status, 1) << command << ": " << r.out << r.err;
        EXPECT_NE(r.err.find("Folder in use"), std::string::npos) << command << ": " << r.err;
    }
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha");
    ::close(held);
    ASSERT_EQ(::chmod(lockFile.c_str(), 0400), 0);
    r = Run({"--quiet", "encrypt", "Docs"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(drives.HostPath("C:\\docs\\a.txt")));
}

TEST_F(Cli, ARoundTripKeepsContentsTimesAttributesAndModes) {
    SetMaster();
    // Emptied subdirectories are kept when "TrashFiles" is off (the format stores files only).
    Platform& platform = drives.Platform();
    ASSERT_TRUE(platform.WriteProfileString(drives.ConfigDir() + "/Brackenshade.INI", "Settings",
                                            "TrashFiles", "0"));
    struct Made {
        std::string path;
        std::string bytes;
        int attr;
        int mode;
    };
    std::vector<Made> made = {
        {"C:\\docs\\empty.txt", "", faArchive, 0644},
        {"C:\\docs\\s8191.bin", std::string(8191, 'a'), faArchive | faReadOnly, 0644},
        {"C:\\docs\\s8192.bin", std::string(8192, 'b'), faArchive | faHidden, 0600},
        {"C:\\docs\\s8193.bin", std::string(8193, 'c'), faSysFile, 0640},
        {"C:\\docs\\nested\\deeper\\Caf\xE9 \xF1.txt", "accents", faArchive, 0644},
        {"D:\\pics\\big.bin", std::string(3 * 1024 * 1024 + 3, 'd'), faArchive, 0644},
        {"D:\\brief\\note.txt", "note", faArchive, 0644},
    };
    for (std::size_t i = 0; i < made.size(); ++i) {
        for (std::size_t k = 0; k < made[i].bytes.size(); k += 997)
            made[i].bytes[k] = static_cast<char>(k * 7 + i);
        ASSERT_TRUE(drives.WriteFile(made[i].path, made[i].bytes));
        ASSERT_TRUE(platform.SetMode(made[i].path, made[i].mode));
        ASSERT_TRUE(platform.SetAttributes(made[i].path, made[i].attr));
    }
    ASSERT_TRUE(drives.MakeDirectory("C:\\docs\\emptydir"));
    const std::string ini = "[.ShellClassInfo]\r\nCLSID={85BBD920-42A0-1069-A2E4-08002B30309D}\r\n";
    ASSERT_TRUE(drives.WriteFile("D:\\brief\\desktop.ini", ini));
    ASSERT_TRUE(drives.WriteFile("D:\\brief\\Briefcase Database", "db"));
    std::map<std::string, SearchRec> before;
    for (const Made& m : made) {
        std::vector<SearchRec> recs;
        ASSERT_TRUE(platform.FindFiles(m.path, faAnyFile & ~faVolumeId, recs));
        before[m.path] = recs.at(0);
    }

    ASSERT_EQ(Run({"create", "All", "C:\\docs", "D:\\pics", "D:\\brief"},
                  "master-pw\nsecret123\nsecret123\n")
                  .status,
              0);
    ProcessResult r = Run({"--quiet", "encrypt", "All"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const Made& m : made)
        EXPECT_FALSE(platform.Exists(m.path)) << m.path;
    EXPECT_EQ(drives.ReadFile("D:\\brief\\desktop.ini"), ini);
    EXPECT_EQ(drives.ReadFile("D:\\brief\\Briefcase Database"), "db");

    r = Run({"--quiet", "decrypt", "All"}, "secret123\n");
    ASSERT_EQ(r.status, 0) << r.err;
    for (const Made& m : made) {
        SCOPED_TRACE(m.path);
        EXPECT_TRUE(drives.ReadFile(m.path) == m.bytes);
        std::vector<SearchRec> recs;
        ASSERT_TRUE(platform.FindFiles(m.path, faAnyFile & ~faVolumeId, recs));
        EXPECT_EQ(recs.at(0).Attr, before[m.path].Attr);
        EXPECT_EQ(recs.at(0).Time, before[m.path].Time);
        EXPECT_EQ(recs.at(0).Size, before[m.path].Size);
        EXPECT_EQ(platform.GetMode(m.path), (m.attr & faReadOnly) ? (m.mode & ~0222) : m.mode);
    }
    EXPECT_TRUE(platform.Exists("C:\\docs\\emptydir"));
}

TEST_F(Cli, RefusesWhatTheRulesRefuseAndWritesNothing) {
    SetMaster();
    ASSERT_TRUE(drives.MakeDirectory("C:\\docs\\inner"));
    ASSERT_TRUE(drives.MakeDirectory("D:\\other"));
    ASSERT_EQ(Run({"create", "First", "C:\\docs"}, "master-pw\nsecret123\nsecret123\n").status, 0);
    const std::size_t before = DefinitionFiles().size();

    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string message;
        int status = 1;
    };
    const std::string good = "master-pw\nsecret123\nsecret123\n";
    const Case cases[] = {
        {{"create", "New", "D:\\other"},
         "master-px\nsecret123\nsecret123\n",
         "Wrong password: No new folder will be created because of incorrect password",
         3},
        {{"create", "New", "D:\\other"},
         "master-pw\nshort\nshort\n",
         "Bad password: The password must be at least 8 characters."},
        {{"create", "New", "D:\\other"},
         "master-pw\nsecret123\nsecret124\n",
         "Bad password: You must confirm the entered password."},
        {{"create", "First", "D:\\other"}, good, "Brackenshade: This foldername already exists!"},
        {{"create", "New", "D:\\"},
         good,
         "Wrong directory selected: You can not encrypt the root of a drive!"},
        {{"create", "New", "C:\\docs\\inner"},
         good,
         "Wrong directory selected: This directory lies inside a directory of the folder: "
         "First\n"},
        {{"create", "New", "E:\\x"},
         good,
         "drive E: is not in the drive map; map it with --drive E=DIR"},
        {{"create", "New", "D:\\missing"}, good, "no such directory: D:\\missing\n"},
        {{"create", "New", "C:\\Brackenshade.DIR"},
         good,
         "Wrong directory selected: This directory holds the encrypted folders of Brackenshade "
         "and cannot be protected itself."},
    };
    for (const Case& c : cases) {
        const ProcessResult r = Run(c.args, c.input);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(DefinitionFiles().size(), before) << c.message;
    }
    // Nothing refused left a folder behind that the tool could no longer read.
    const ProcessResult list = Run({"list"});
    EXPECT_EQ(list.status, 0) << list.err;
}

TEST_F(Cli, TextsListsTheCatalogueOfALanguage) {
    const ProcessResult r = RunProcess(
        BRACKENSHADE_CLI, {"--config-dir", drives.ConfigDir(), "texts", "--language", "GERMAN"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Global.Text_Encrypting\tVerschl\xC3\xBCssele...\n"), std::string::npos);
    EXPECT_NE(r.out.find("Global.Msg_PathTooLong\tDer Pfad ist zu lang. Es k\xC3\xB6nnen maximal "
                         "256 Zeichen verwendet werden.\\r\n"),
              std::string::npos);
}

// Ctrl-C presses Cancel: here while the replace prompt waits, so the moment is certain. The
// file already restored is wiped again, the archive stays, and the tool exits with 130.
TEST_F(Cli, AnInterruptCancelsTheRunAndRollsBack) {
    SetMaster();
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\b.txt", "beta"));
    ASSERT_EQ(Run({"create", "Docs", "C:\\docs"}, "master-pw\nsecret123\nsecret123\n").status, 0);
    ASSERT_EQ(Run({"--quiet", "encrypt", "Docs"}).status, 0);
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\b.txt", "newer beta"));

    int in[2], err[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(err), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(err[1], 2);
        close(in[1]);
        close(err[0]);
        std::vector<std::string> args = base;
        for (const char* a : {"--replace", "ask", "--quiet", "decrypt", "Docs"})
            args.push_back(a);
        std::vector<char*> argv{const_cast<char*>(BRACKENSHADE_CLI)};
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(BRACKENSHADE_CLI, argv.data());
        _exit(127);
    }
    close(in[0]);
    close(err[1]);
    ASSERT_EQ(write(in[1], "secret123\n", 10), 10);
    std::string seen;
    char buffer[256];
    while (seen.find("Replace") == std::string::npos) {
        pollfd p{err[0], POLLIN, 0};
        ASSERT_GT(poll(&p, 1, 30000), 0) << seen;
        const ssize_t n = read(err[0], buffer, sizeof buffer);
        ASSERT_GT(n, 0) << seen;
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    // a.txt was restored before the prompt, under the run's private name until the commit.
    auto privateFiles = [&] {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(drives.HostPath("C:\\docs")))
            n += entry.path().filename().string().rfind(".~bs", 0) == 0;
        return n;
    };
    ASSERT_EQ(privateFiles(), 1);
    ASSERT_FALSE(fs::exists(drives.HostPath("C:\\docs\\a.txt")));
    kill(pid, SIGINT);
    kill(pid, SIGINT); // a second one changes nothing
    ASSERT_EQ(write(in[1], "y\n", 2), 2);
    close(in[1]);
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;)
        seen.append(buffer, static_cast<std::size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    close(err[0]);
    EXPECT_NE(seen.find("brackenshade-cli: cancelled; the interrupted run was rolled back\n"),
              std::string::npos)
        << seen;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    // Nothing restored stays, and the file the answer would have replaced is kept.
    EXPECT_FALSE(fs::exists(drives.HostPath("C:\\docs\\a.txt")));
    EXPECT_EQ(privateFiles(), 0);
    EXPECT_EQ(drives.ReadFile("C:\\docs\\b.txt"), "newer beta");
    const ProcessResult list = Run({"list"});
    EXPECT_NE(list.out.find("\tencrypted\t"), std::string::npos);
    const ProcessResult again = Run({"--replace", "all", "decrypt", "Docs"}, "secret123\n");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(drives.ReadFile("C:\\docs\\b.txt"), "beta");
}

// An older encryption of a strong folder put back (committed files of two runs of one folder,
// tests/data/strong-v2) is refused with a hint, and decrypted only with --accept-older.
TEST_F(Cli, AnOlderArchiveIsDecryptedOnlyWithAcceptOlder) {
    const fs::path fixtures = fs::path(BRACKENSHADE_TEST_DATA_DIR) / "strong-v2";
    const std::string password = "one password for both folders\n";
    auto install = [&](const std::string& run) {
        for (char letter : {'C', 'D'}) {
            const std::string bytes =
                AllBytes({fixtures / run / std::string(1, letter) / "310001.FLD"});
            ASSERT_FALSE(bytes.empty());
            ASSERT_TRUE(drives.WriteFile(std::string(1, letter) + ":\\Brackenshade.DIR\\310001.FLD",
                                         bytes));
        }
    };
    ASSERT_TRUE(drives.MakeDirectory("C:\\alpha"));
    ASSERT_TRUE(drives.MakeDirectory("D:\\alpha2"));
    install("run2");
    ProcessResult r = Run({"--quiet", "decrypt", "Alpha"}, password);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(drives.ReadFile("C:\\alpha\\a.txt"), "C:\\alpha\\a.txt as encrypted by run 2");

    // Run 1's archives put back while run 2 is remembered.
    install("run1");
    r = Run({"--quiet", "decrypt", "Alpha"}, password);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("older than its last encryption on this computer"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("--accept-older"), std::string::npos) << r.err;
    EXPECT_EQ(drives.ReadFile("C:\\alpha\\a.txt"), "C:\\alpha\\a.txt as encrypted by run 2");
    EXPECT_NE(Run({"list"}).out.find("encrypted\tAlpha"), std::string::npos);

    r = Run({"--quiet", "--accept-older", "--replace", "yes", "decrypt", "Alpha"}, password);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(drives.ReadFile("C:\\alpha\\a.txt"), "C:\\alpha\\a.txt as encrypted by run 1");
    EXPECT_EQ(drives.ReadFile("D:\\alpha2\\a2.txt"), "D:\\alpha2\\a2.txt as encrypted by run 1");

    // The option is in the help.
    EXPECT_NE(Run({"--help"}).out.find("--accept-older"), std::string::npos);
}

// A strong folder encrypted by the tool on a computer that does not keep its writer key (its
// password never used here) is written unsigned, with a warning; its decryption is refused with
// a hint, and goes on only with --accept-unsigned. Once decrypted with the password here, the
// key is kept and the next encryption is signed.
TEST_F(Cli, AnUnsignedArchiveIsDecryptedOnlyWithAcceptUnsigned) {
    SetMaster();
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
    ProcessResult r = Run({"create", "--strong", "--no-recovery-key", "Vault", "C:\\docs"},
                          "master-pw\n" + kStrongPassword + "\n" + kStrongPassword + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path keys = fs::path(drives.ConfigDir()) / "WriterKeys.INI";
    ASSERT_TRUE(fs::exists(keys));
    EXPECT_EQ(fs::status(keys).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Another computer: the configuration directory without the writer key.
    fs::remove(keys);
    r = Run({"--quiet", "encrypt", "Vault"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("written unsigned"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(drives.HostPath("C:\\docs\\a.txt")));

    r = Run({"--quiet", "decrypt", "Vault"}, kStrongPassword + "\n");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cannot be proved to be yours"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--accept-unsigned"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(drives.HostPath("C:\\docs\\a.txt")));

    r = Run({"--quiet", "--accept-unsigned", "decrypt", "Vault"}, kStrongPassword + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha");
    EXPECT_TRUE(fs::exists(keys));

    r = Run({"--quiet", "encrypt", "Vault"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = Run({"--quiet", "decrypt", "Vault"}, kStrongPassword + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha");
    EXPECT_NE(Run({"--help"}).out.find("--accept-unsigned"), std::string::npos);
}

// On a terminal, encrypting a strong folder whose writer key this computer does not keep asks
// for the password once, keeps the key and signs; a wrong password encrypts nothing; an empty
// answer encrypts unsigned and says so.
TEST_F(Cli, OnATerminalTheToolAsksForThePasswordToSign) {
    SetMaster();
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
    ProcessResult r = Run({"create", "--strong", "--no-recovery-key", "Vault", "C:\\docs"},
                          "master-pw\n" + kStrongPassword + "\n" + kStrongPassword + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path keys = fs::path(drives.ConfigDir()) / "WriterKeys.INI";
    ASSERT_TRUE(fs::remove(keys));

    r = RunOnTerminal({"--quiet", "encrypt", "Vault"}, {"not the password at all"});
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_NE(r.out.find("to sign its archive"), std::string::npos) << r.out;
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha");
    EXPECT_FALSE(fs::exists(keys));

    r = RunOnTerminal({"--quiet", "encrypt", "Vault"}, {kStrongPassword});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("written unsigned"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(keys));
    EXPECT_FALSE(fs::exists(drives.HostPath("C:\\docs\\a.txt")));
    // Signed: decrypted without --accept-unsigned.
    r = Run({"--quiet", "decrypt", "Vault"}, kStrongPassword + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha");

    // Kept: no question; gone again and the answer empty: unsigned, and said.
    r = RunOnTerminal({"--quiet", "encrypt", "Vault"}, {});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("to sign its archive"), std::string::npos) << r.out;
    r = Run({"--quiet", "decrypt", "Vault"}, kStrongPassword + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(fs::remove(keys));
    r = RunOnTerminal({"--quiet", "encrypt", "Vault"}, {""});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("written unsigned"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(drives.HostPath("C:\\docs\\a.txt")));
}

} // namespace
} // namespace bs::test
