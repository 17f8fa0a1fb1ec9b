// SPDX-License-Identifier: GPL-3.0-or-later
// Someone else acting on the file system between two calls of a run: at sampled calls of an
// encryption and of a decryption of a two-drive folder, one act from a table (a directory moved
// away, a link or a pipe planted at the name the run creates next, a directory opened to others,
// a full disk or configuration, a file appended to). After the run and after the next command
// on the folder: no byte of the user's lost, nothing outside the folder touched, no file of the
// run left under a private name, and a folder said to be encrypted is encrypted on the disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "engine/TwoDriveWorld.h"
#include "lang/GlobalTexts.h"
#include "support/FaultyPlatform.h"
#include "support/HostTree.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

enum class Act {
    MoveFolderDirectory,    // C:\docs renamed away, an empty C:\docs in its place
    SubdirectoryToLink,     // C:\docs\sub renamed away, a link to outside in its place
    HardLinkAtNextName,     // at the name the run creates next: a hard link to an outside file
    SymbolicLinkAtNextName, // ... a symbolic link to it
    PipeAtNextName,         // ... a named pipe
    OpenToOthers,           // C:\docs\sub made writable by everyone
    DriveFull,              // every write from here on fails
    ConfigurationFull,      // every write of the configuration from here on fails
    AppendToAFile,          // a file of the folder grows
};

const char* ActName(Act act) {
    switch (act) {
    case Act::MoveFolderDirectory:
        return "folder directory moved away";
    case Act::SubdirectoryToLink:
        return "subdirectory swapped for a link";
    case Act::HardLinkAtNextName:
        return "hard link at the next name";
    case Act::SymbolicLinkAtNextName:
        return "symbolic link at the next name";
    case Act::PipeAtNextName:
        return "pipe at the next name";
    case Act::OpenToOthers:
        return "subdirectory opened to others";
    case Act::DriveFull:
        return "disk full";
    case Act::ConfigurationFull:
        return "configuration full";
    case Act::AppendToAFile:
        return "file appended to";
    }
    return "?";
}

bool PlantsAtTheNextName(Act act) {
    return act == Act::HardLinkAtNextName || act == Act::SymbolicLinkAtNextName ||
           act == Act::PipeAtNextName;
}

constexpr std::size_t kPointsPerAct = 12;

class Interference : public ::testing::TestWithParam<FolderFormat> {
protected:
    struct World {
        explicit World(FolderFormat format) : two(format) {
            outside = two.drives.Root() + "/outside";
            EXPECT_TRUE(WriteHostFile(outside + "/target.txt", "outside, never touched"));
            EXPECT_TRUE(WriteHostFile(outside + "/deep/file.txt", "outside, deep"));
        }
        TwoDriveWorld two;
        std::string outside;
    };

    // The calls of one undisturbed run, by kind and path.
    std::vector<FaultyPlatform::LoggedCall> CallsOf(bool encrypt) {
        World world(GetParam());
        if (!encrypt)
            RunAndSay(world, true, nullptr);
        std::vector<FaultyPlatform::LoggedCall> calls;
        RunAndSay(world, encrypt, nullptr, &calls);
        return calls;
    }

    // One run through a platform that lets `act` happen before call k (none when act is
    // empty); the state the run ends in.
    FolderState RunAndSay(World& world, bool encrypt,
                          std::function<void(FaultyPlatform&, FaultKind, const std::string&)> act,
                          std::vector<FaultyPlatform::LoggedCall>* log = nullptr, long k = 0,
                          ScriptedUi* seen = nullptr) {
        FaultyPlatform faulty(world.two.drives.Platform());
        ScriptedUi ownUi;
        ScriptedUi& ui = seen ? *seen : ownUi;
        ui.replace.defaultAnswer = rrYesToAll;
        auto set = world.two.Load(faulty, ui);
        TFolder& folder = *set->Folders[0].Folder;
        folder.IsEncrypted();
        faulty.Reset();
        faulty.LogCalls(log != nullptr);
        if (act)
            faulty.BeforeCallNumber(
                k, [&](FaultKind kind, const std::string& path) { act(faulty, kind, path); });
        if (encrypt)
            folder.Encrypt();
        else
            folder.Decrypt("secret123");
        if (log)
            *log = faulty.Log();
        return folder.State;
    }

    static void Do(World& world, Act act, FaultyPlatform& faulty, FaultKind kind,
                   const std::string& path) {
        TempDrives& drives = world.two.drives;
        const std::string docs = drives.HostPath("C:\\docs");
        const std::string target = world.outside + "/target.txt";
        std::error_code ignored;
        switch (act) {
        case Act::MoveFolderDirectory:
            fs::rename(docs, docs + ".moved", ignored);
            fs::create_directory(docs, ignored);
            break;
        case Act::SubdirectoryToLink:
            fs::rename(docs + "/sub", docs + "/sub.moved", ignored);
            fs::create_directory_symlink(world.outside, docs + "/sub", ignored);
            break;
        case Act::HardLinkAtNextName:
        case Act::SymbolicLinkAtNextName:
        case Act::PipeAtNextName: {
            const std::string host = drives.HostPath(path);
            if (kind != FaultKind::Create || host.empty() || fs::exists(fs::symlink_status(host)))
                break;
            if (act == Act::HardLinkAtNextName)
                fs::create_hard_link(target, host, ignored);
            else if (act == Act::SymbolicLinkAtNextName)
                fs::create_symlink(target, host, ignored);
            else
                ::mkfifo(host.c_str(), 0600);
            break;
        }
        case Act::OpenToOthers:
            ::chmod((docs + "/sub").c_str(), 0777);
            break;
        case Act::DriveFull:
            faulty.FailFrom(FaultKind::Write, int(faulty.Calls(FaultKind::Write)) + 1);
            break;
        case Act::ConfigurationFull:
            faulty.FailFrom(FaultKind::ProfileWrite,
                            int(faulty.Calls(FaultKind::ProfileWrite)) + 1);
            break;
        case Act::AppendToAFile: {
            // Only while the file has its name: a file made anew is not an append.
            const int fd = ::open(drives.HostPath("C:\\docs\\sub\\b.bin").c_str(),
                                  O_WRONLY | O_APPEND | O_NOFOLLOW);
            if (fd >= 0) {
                EXPECT_EQ(::write(fd, "appended", 8), 8);
                ::close(fd);
            }
            break;
        }
        }
    }

    // Where a file of the folder may be after the act: its own path, or the same name in the
    // directory that was moved away.
    static std::string FindFile(World& world, const std::string& path) {
        TempDrives& drives = world.two.drives;
        for (const std::string& candidate :
             {path, std::string(path).replace(0, 7, "C:\\docs.moved"),
              std::string(path).replace(0, 11, "C:\\docs\\sub.moved")}) {
            const std::string host = drives.HostPath(candidate);
            if (!candidate.empty() && fs::is_regular_file(fs::symlink_status(host)))
                return drives.ReadFile(candidate);
        }
        return "(missing)";
    }

    // Every file of a run under a private name of the folder's (".~bs<FileId>_"), anywhere on
    // the drives. What was planted at such a name (a link, a pipe) is not the run's.
    static std::vector<std::string> PrivateFiles(World& world) {
        std::vector<std::string> found;
        const std::string prefix = ".~bs" + world.two.fileId + "_";
        for (char letter : {'C', 'D'})
            for (const auto& entry :
                 fs::recursive_directory_iterator(world.two.drives.DriveDir(letter),
                                                  fs::directory_options::skip_permission_denied))
                if (entry.path().filename().string().starts_with(prefix) &&
                    entry.is_regular_file() && !entry.is_symlink() && entry.hard_link_count() == 1)
                    found.push_back(entry.path().string());
        return found;
    }

    void CheckPoint(bool encrypt, Act act, long k) {
        World world(GetParam());
        if (!encrypt)
            RunAndSay(world, true, nullptr);
        const HostTree outsideBefore = ReadHostTree(world.outside);
        ScriptedUi ui;
        std::string call;
        const FolderState said = RunAndSay(
            world, encrypt,
            [&](FaultyPlatform& faulty, FaultKind kind, const std::string& path) {
                call = std::string(FaultKindName(kind)) + " " + path;
                Do(world, act, faulty, kind, path);
            },
            nullptr, k, &ui);
        SCOPED_TRACE(std::string(encrypt ? "encryption" : "decryption") + ", " + ActName(act) +
                     " before call " + std::to_string(k) + " (" + call + ")\n" + MessagesOf(ui));
        ::chmod(world.two.drives.HostPath("C:\\docs\\sub").c_str(), 0750);

        // Nothing outside the folder written, truncated, renamed or opened; no plain copy of a
        // run under a private name unless the run said so.
        EXPECT_EQ(ReadHostTree(world.outside), outsideBefore);
        const std::vector<std::string> left = PrivateFiles(world);
        if (!left.empty()) {
            const GlobalTexts& texts = Texts();
            bool said = false;
            for (const RecordedMessage& m : ui.messages)
                for (const T255* text :
                     {&texts.Msg_PlainCopiesLeft, &texts.Msg_FilesWaitUnderPrivateNames})
                    said = said || m.text.starts_with(text->Text());
            EXPECT_TRUE(said) << left.front();
        }
        // What was planted is not the run's: it is neither wiped nor complained about.
        if (PlantsAtTheNextName(act)) {
            for (const RecordedMessage& m : ui.messages) {
                EXPECT_FALSE(m.text.starts_with(Texts().Msg_CannotRemoveFile.Text())) << m.text;
            }
        }
        // What the run said is on the disk: encrypted means archives and nothing plain of the
        // folder where the run worked (a run that said nothing left nothing behind).
        ScriptedUi freshUi;
        auto fresh = world.two.Load(world.two.drives.Platform(), freshUi);
        TFolder& folder = *fresh->Folders[0].Folder;
        const bool encrypted = folder.IsEncrypted();
        if (said == fsEncrypted) {
            EXPECT_TRUE(encrypted);
        }
        if (said == fsDecrypted) {
            EXPECT_FALSE(encrypted);
        }
        if (encrypted && ui.messages.empty() && act != Act::MoveFolderDirectory &&
            act != Act::SubdirectoryToLink)
            world.two.ExpectNothingPlainBesideAnArchive(folder);

        // The next command: every byte of the user's comes back, under its own name (in its
        // own directory wherever that went), and no private file of a run is left.
        if (encrypted) {
            freshUi.replace.defaultAnswer = rrYesToAll;
            folder.Decrypt("secret123");
            if (folder.State != fsDecrypted && act == Act::SubdirectoryToLink) {
                // The link left where a directory was stands in the way; the archives hold every
                // file until the user takes it away.
                EXPECT_TRUE(folder.IsEncrypted()) << MessagesOf(freshUi);
                fs::remove(world.two.drives.HostPath("C:\\docs\\sub"));
                freshUi.messages.clear();
                folder.Decrypt("secret123");
            }
            EXPECT_EQ(folder.State, fsDecrypted) << MessagesOf(freshUi);
        }
        for (const auto& [path, bytes] : TwoDriveWorld::Files()) {
            const std::string now = FindFile(world, path);
            const bool grew = act == Act::AppendToAFile && path == "C:\\docs\\sub\\b.bin";
            EXPECT_TRUE(now == bytes || (grew && now == bytes + "appended"))
                << path << " is " << (now == "(missing)" ? now : "changed");
        }
        EXPECT_EQ(PrivateFiles(world), std::vector<std::string>{});
        EXPECT_EQ(ReadHostTree(world.outside), outsideBefore);
    }

    void RunMatrix(bool encrypt) {
        const auto calls = CallsOf(encrypt);
        ASSERT_GT(calls.size(), 20u);
        std::size_t points = 0;
        for (Act act : {Act::MoveFolderDirectory, Act::SubdirectoryToLink, Act::HardLinkAtNextName,
                        Act::SymbolicLinkAtNextName, Act::PipeAtNextName, Act::OpenToOthers,
                        Act::DriveFull, Act::ConfigurationFull, Act::AppendToAFile}) {
            // Calls where the act means something: a create for what is planted at its name.
            std::vector<long> candidates;
            for (std::size_t i = 0; i < calls.size(); ++i)
                if (!PlantsAtTheNextName(act) || calls[i].kind == FaultKind::Create)
                    candidates.push_back(long(i) + 1);
            const std::size_t step = std::max<std::size_t>(1, candidates.size() / kPointsPerAct);
            for (std::size_t i = 0; i < candidates.size(); i += step) {
                CheckPoint(encrypt, act, candidates[i]);
                ++points;
            }
        }
        std::printf("%s: %zu points of %zu calls\n", encrypt ? "encryption" : "decryption", points,
                    calls.size());
    }
};

TEST_P(Interference, DuringAnEncryption) {
    RunMatrix(true);
}

TEST_P(Interference, DuringADecryption) {
    RunMatrix(false);
}

INSTANTIATE_TEST_SUITE_P(Formats, Interference,
                         ::testing::Values(FolderFormat::Given, FolderFormat::Strong),
                         [](const auto& info) {
                             return info.param == FolderFormat::Strong ? "Strong" : "Given";
                         });

} // namespace
} // namespace bs::test
