// SPDX-License-Identifier: GPL-3.0-or-later
// The wipe is part of the encryption's commit. A run stopped at any point (killed: the disk keeps
// everything; or a power cut: only what was flushed) is brought to a true state by the next start
// or by the next command on the folder: while the folder is encrypted no plain file of it is left
// and no file keeps its name half overwritten, and a decryption that answers No to every replace
// prompt restores every file byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/Commit.h"
#include "engine/EngineFixture.h"
#include "engine/EngineSupport.h"
#include "engine/FolderDiskState.h"
#include "engine/TwoDriveWorld.h"
#include "engine/WipeList.h"
#include "lang/GlobalTexts.h"
#include "support/FaultyPlatform.h"
#include "support/HostTree.h"
#include "support/PowerCutPlatform.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

enum class Stop { Kill, PowerCut };

// Larger than one wipe block: its wipe takes two writes, so a stop can fall between them.
constexpr const char* kBig = "C:\\docs\\big.bin";

class StoppedWipe {
public:
    explicit StoppedWipe(FolderFormat format) : world(format) {
        files = TwoDriveWorld::Files();
        files[kBig] = RandomBytes(2600000, 9);
        EXPECT_TRUE(world.drives.WriteFile(kBig, files[kBig]));
    }

    // Encrypts with a stop at point k (0: none); true when the stop came.
    bool Encrypt(long k, Stop stop) {
        PowerCutPlatform cut(world.drives.Platform());
        cut.CutAt(k);
        auto set = world.Load(cut, *world.ui);
        try {
            set->Folders[0].Folder->Encrypt();
        } catch (const PowerCut&) {
            if (stop == Stop::PowerCut)
                cut.LoseUnflushed();
            return true;
        }
        return false;
    }

    // Every regular file in the folder's directories, the marker files aside (host paths).
    std::vector<std::string> FilesLeft() const {
        std::vector<std::string> left;
        for (const std::string& dir :
             {world.drives.HostPath('C', "docs"), world.drives.HostPath('D', "pics")})
            for (const auto& entry : fs::recursive_directory_iterator(dir))
                if (entry.is_regular_file() &&
                    entry.path().filename().string().rfind("Brackenshade ", 0) != 0)
                    left.push_back(entry.path().string());
        return left;
    }

    bool ListLeft() {
        return world.drives.Platform().Exists(WipeListFile('C', world.fileId)) ||
               world.drives.Platform().Exists(WipeListFile('D', world.fileId));
    }

    // Decrypts (when encrypted) answering No to every prompt: nothing is asked, every file is
    // back as it was.
    void ExpectDecryptsAnsweringNo(TFolder& folder, ScriptedUi& ui, bool remnantsMayStay = false) {
        ui.replace.defaultAnswer = rrNo;
        if (folder.IsEncrypted()) {
            ASSERT_TRUE(folder.Decrypt("secret123")) << MessagesOf(ui);
            EXPECT_EQ(folder.State, fsDecrypted);
            EXPECT_TRUE(ui.promptedFiles.empty()) << ui.promptedFiles.front();
        }
        for (const auto& [path, bytes] : files)
            EXPECT_BYTES_EQ(world.drives.ReadFile(path), bytes);
        // Nothing else; after a power cut, remnants that it brought back as new files may stay
        // (see below), and they hold nothing of the plain files.
        const std::vector<std::string> left = FilesLeft();
        std::size_t remnants = 0;
        for (const std::string& path : left) {
            if (fs::path(path).filename().string().rfind("." + world.fileId + ".", 0) != 0)
                continue;
            ++remnants;
            std::ifstream in(path, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), {}};
            for (const auto& [name, plain] : files)
                EXPECT_TRUE(plain.empty() || bytes != plain) << path << " holds " << name;
        }
        EXPECT_EQ(left.size(), files.size() + remnants);
        EXPECT_TRUE(remnantsMayStay || remnants == 0) << remnants << " remnants stayed";
        world.ExpectDirectoriesKept();
    }

    TwoDriveWorld world;
    std::map<std::string, std::string> files;
};

class WipeStops : public ::testing::TestWithParam<std::tuple<FolderFormat, Stop>> {};

TEST_P(WipeStops, AtEveryPointTheNextStartLeavesATrueState) {
    const auto [format, stop] = GetParam();
    long points = 0;
    {
        StoppedWipe whole(format);
        PowerCutPlatform counter(whole.world.drives.Platform());
        auto set = whole.world.Load(counter, *whole.world.ui);
        set->Folders[0].Folder->Encrypt();
        points = counter.Points();
        ASSERT_TRUE(whole.FilesLeft().empty()) << "the encryption did not wipe";
    }
    ASSERT_GT(points, 20);
    int afterCommit = 0;
    for (long k = 1; k <= points; ++k) {
        SCOPED_TRACE("stopped at point " + std::to_string(k));
        StoppedWipe run(format);
        ASSERT_TRUE(run.Encrypt(k, stop));
        ScriptedUi ui;
        EngineContext context = run.world.context;
        context.ui = &ui;
        auto set = TFolderSet::Create(context); // the next start
        ASSERT_EQ(set->Folders.size(), 1u);
        TFolder& folder = *set->Folders[0].Folder;
        EXPECT_FALSE(run.ListLeft());
        if (folder.IsEncrypted()) {
            ++afterCommit;
            // Killed, the disk keeps every rename and unlink: nothing of the folder is left. (A
            // power cut that takes back an unlink brings the name back as a new file, which is no
            // longer known for ours: it is left alone, and holds no real name.)
            if (stop == Stop::Kill) {
                const std::vector<std::string> left = run.FilesLeft();
                EXPECT_TRUE(left.empty()) << left.size() << " files left, " << left.front();
            }
        }
        EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
        run.ExpectDecryptsAnsweringNo(folder, ui, stop == Stop::PowerCut);
    }
    EXPECT_GT(afterCommit, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WipeStops,
    ::testing::Combine(::testing::Values(FolderFormat::Given, FolderFormat::Strong),
                       ::testing::Values(Stop::Kill, Stop::PowerCut)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) == FolderFormat::Strong ? "Strong" : "Given") +
               (std::get<1>(info.param) == Stop::Kill ? "Killed" : "PowerCut");
    });

// The first point after which both drives hold their archives and no journal is left: a kill
// there stops the run right after its commit, before anything is wiped. No start comes in
// between (a start would finish the wipe itself).
long FirstPointAfterCommit(FolderFormat format) {
    for (long k = 1;; ++k) {
        StoppedWipe run(format);
        if (!run.Encrypt(k, Stop::Kill))
            return 0;
        Platform& platform = run.world.drives.Platform();
        const auto archived = [&](char letter) {
            return ReadDefinitionKind(platform, FolderDirectory(letter) + "\\" + run.world.fileId +
                                                    ".FLD") == DefinitionKind::Archive;
        };
        if (archived('C') && archived('D') && !platform.Exists(JournalFile('C', run.world.fileId)))
            return k;
    }
}

// Killed right after the commit, the folder is not loaded again (no start): the next command on
// it finishes the wipe under the folder's lock before it does anything else.
TEST(InterruptedWipe, EveryCommandOnTheFolderFinishesItFirst) {
    const long k = FirstPointAfterCommit(FolderFormat::Given);
    ASSERT_GT(k, 0);
    struct Command {
        const char* name;
        std::function<void(TFolder&)> run;
    } commands[] = {
        {"encrypt", [](TFolder& f) { f.Encrypt(); }},
        {"save", [](TFolder& f) { EXPECT_EQ(f.SaveDefinition(), DiskOutcome::Unchanged); }},
        {"delete", [](TFolder& f) { EXPECT_EQ(f.DeleteFromDisk(), DiskOutcome::Changed); }},
        {"decrypt", nullptr}, // the decryption below is the command
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        StoppedWipe run(FolderFormat::Given);
        ASSERT_TRUE(run.Encrypt(k, Stop::Kill));
        ASSERT_FALSE(run.FilesLeft().empty()); // the plain files are still there
        ScriptedUi ui;
        EngineContext context = run.world.context;
        context.ui = &ui;
        TFolder folder(context, "Docs", run.world.fileId);
        folder.State = fsEncrypted;
        if (command.run) {
            command.run(folder);
            EXPECT_TRUE(run.FilesLeft().empty());
            EXPECT_FALSE(run.ListLeft());
            EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
        }
        folder.State = fsUnknown;
        run.ExpectDecryptsAnsweringNo(folder, ui);
    }
}

// After a kill right after the commit, a plain file its user changed before the next start is
// not what was archived: it stays, with its attributes back, and the start says so; the others go.
TEST(InterruptedWipe, AFileChangedSinceTheKillStays) {
    const long k = FirstPointAfterCommit(FolderFormat::Given);
    ASSERT_GT(k, 0);
    StoppedWipe run(FolderFormat::Given);
    ASSERT_TRUE(run.Encrypt(k, Stop::Kill));
    Platform& platform = run.world.drives.Platform();
    ASSERT_TRUE(platform.SetAttributes("D:\\pics\\c.bin", faArchive));
    ASSERT_TRUE(run.world.drives.WriteFile("D:\\pics\\c.bin", "changed since"));
    ScriptedUi ui;
    EngineContext context = run.world.context;
    context.ui = &ui;
    auto set = TFolderSet::Create(context);
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, Texts().Msg_FilesChanged.Text() + "\r\rD:\\pics\\c.bin");
    const std::vector<std::string> left = run.FilesLeft();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(run.world.drives.ReadFile("D:\\pics\\c.bin"), "changed since");
    EXPECT_EQ(platform.GetAttributes("D:\\pics\\c.bin") & faReadOnly, 0);
    EXPECT_TRUE(platform.Exists(MarkerFilePath("D:\\pics")));
}

// A list beside a definition file without an archive belongs to a run that never committed: it
// goes, and no file is touched.
TEST(InterruptedWipe, AListWithoutACommitIsOnlyDropped) {
    StoppedWipe run(FolderFormat::Given);
    WipeList list;
    list.directories = {"C:\\docs"};
    FileIdentity identity;
    ASSERT_TRUE(run.world.drives.Platform().Identify("C:\\docs\\a.txt", identity));
    list.files.push_back({"C:\\docs\\a.txt", identity, faArchive | faHidden, 0644});
    ASSERT_TRUE(WriteWipeList(run.world.context, 'C', run.world.fileId, list));
    auto set = run.world.Load(run.world.drives.Platform(), *run.world.ui);
    EXPECT_FALSE(run.ListLeft());
    EXPECT_EQ(run.world.drives.ReadFile("C:\\docs\\a.txt"), "alpha");
    EXPECT_EQ(set->Folders[0].Folder->IsEncrypted(), false);
}

// A list that stays (a wipe that could not finish) is read again by every later command: it gives
// the recorded mode back only to the file it recorded, never to a file the user made since under
// the same name.
TEST(InterruptedWipe, AListLeftBehindNeverWidensANewFileOfTheSameName) {
    StoppedWipe run(FolderFormat::Given);
    ASSERT_FALSE(run.Encrypt(0, Stop::Kill));
    Platform& platform = run.world.drives.Platform();
    ASSERT_FALSE(platform.Exists("C:\\docs\\a.txt"));
    WipeList list;
    list.directories = {"C:\\docs"};
    list.files.push_back({"C:\\docs\\a.txt", FileIdentity{1, 2, 5, 4, 5, 1}, faArchive, 0666});
    ASSERT_TRUE(WriteWipeList(run.world.context, 'C', run.world.fileId, list));
    ASSERT_TRUE(run.world.drives.WriteFile("C:\\docs\\a.txt", "new and private"));
    ASSERT_TRUE(platform.SetMode("C:\\docs\\a.txt", 0600));
    run.world.Load(platform, *run.world.ui); // the next start reads the list
    EXPECT_EQ(platform.GetMode("C:\\docs\\a.txt"), 0600);
    EXPECT_EQ(run.world.drives.ReadFile("C:\\docs\\a.txt"), "new and private");
}

// The list's format: what is written reads back; a list cut short, of another version, or
// naming a path outside its directories is refused.
TEST(WipeListFormat, ReadsBackAndRefusesWhatNoWriterMakes) {
    TempDrives drives{'C'};
    EngineContext context;
    context.platform = &drives.Platform();
    ASSERT_TRUE(drives.MakeDirectory("C:\\Brackenshade.DIR"));
    WipeList list;
    list.directories = {"C:\\docs", "C:\\more"};
    FileIdentity id{1, 2, 3, 4, 5, 6};
    list.files.push_back({"C:\\docs\\a b.txt", id, faHidden, 0640});
    list.files.push_back({"C:\\more\\sub\\c", std::nullopt, faArchive, -1});
    ASSERT_TRUE(WriteWipeList(context, 'C', "123456", list));
    WipeList back;
    ASSERT_TRUE(ReadWipeList(drives.Platform(), 'C', "123456", back));
    EXPECT_EQ(back.directories, list.directories);
    ASSERT_EQ(back.files.size(), 2u);
    EXPECT_EQ(back.files[0].path, "C:\\docs\\a b.txt");
    EXPECT_EQ(back.files[0].identity, id);
    EXPECT_EQ(back.files[0].attributes, faHidden);
    EXPECT_EQ(back.files[0].mode, 0640);
    EXPECT_FALSE(back.files[1].identity.has_value());
    EXPECT_EQ(back.files[1].mode, -1);
    EXPECT_TRUE(back.tag.empty());
    EXPECT_EQ(RemnantPath("C:\\docs\\a b.txt", "123456", 0), "C:\\docs\\.123456.0");
    // A run's list carries its tag (leading zeros kept), and its remnant names with it.
    list.tag = "012345678";
    ASSERT_TRUE(WriteWipeList(context, 'C', "123456", list));
    ASSERT_TRUE(ReadWipeList(drives.Platform(), 'C', "123456", back));
    EXPECT_EQ(back.tag, "012345678");
    EXPECT_EQ(back.files[0].path, "C:\\docs\\a b.txt");
    EXPECT_EQ(RemnantPath("C:\\docs\\a b.txt", "123456", 7, back.tag),
              "C:\\docs\\.123456.012345678.7");
    list.tag = "1234";
    EXPECT_FALSE(WriteWipeList(context, 'C', "123456", list)); // not a tag of nine digits
    list.tag.clear();
    ASSERT_TRUE(WriteWipeList(context, 'C', "123456", list));

    const std::string bytes = drives.ReadFile(WipeListFile('C', "123456"));
    const auto refused = [&](const std::string& changed) {
        EXPECT_TRUE(drives.WriteFile("C:\\Brackenshade.DIR\\123456.WIP", changed));
        WipeList out;
        return !ReadWipeList(drives.Platform(), 'C', "123456", out);
    };
    EXPECT_TRUE(refused(bytes.substr(0, bytes.size() - 1)));
    std::string version = bytes;
    version[4] = 3;
    EXPECT_TRUE(refused(version));
    for (const char* outside :
         {"C:\\other\\x", "C:\\docs\\..\\x", "C:\\docs/../x", "D:\\docs\\x"}) {
        WipeList bad = list;
        bad.files[0].path = outside;
        ASSERT_TRUE(WriteWipeList(context, 'C', "123456", bad));
        WipeList out;
        EXPECT_FALSE(ReadWipeList(drives.Platform(), 'C', "123456", out)) << outside;
    }
}

struct Killed {};

// An encryption killed as another process would kill it, before the named call of the run on
// the named path; true when the kill came.
bool KilledBefore(StoppedWipe& run, FaultKind kind, const std::string& path) {
    FaultyPlatform faulty(run.world.drives.Platform());
    faulty.BeforeCall(kind, path, [] { throw Killed{}; });
    auto set = run.world.Load(faulty, *run.world.ui);
    try {
        set->Folders[0].Folder->Encrypt();
    } catch (const Killed&) {
        return true;
    }
    return false;
}

// Killed as the wipe of D:\pics\c.bin begins, after the commit: every list is still there.
void KillAtTheWipe(StoppedWipe& run) {
    ASSERT_TRUE(KilledBefore(run, FaultKind::Rename, "D:\\pics\\c.bin"));
    ASSERT_TRUE(run.world.drives.Platform().Exists(WipeListFile('D', run.world.fileId)));
    ASSERT_EQ(run.world.drives.ReadFile("D:\\pics\\c.bin"), run.files.at("D:\\pics\\c.bin"));
}

// Killed between its drives' commit steps, C holds its archive and D not yet; the journal says the
// commit is to be finished. A command on the folder before the next start (here the dialog's save,
// in an instance running since before) leaves every wipe list alone: D's list is what wipes D's
// plain files once the start has put D's archive in place.
TEST(InterruptedWipe, AWipeWaitsForTheCommitToBeFinished) {
    StoppedWipe run(FolderFormat::Given);
    Platform& platform = run.world.drives.Platform();
    ASSERT_TRUE(KilledBefore(run, FaultKind::Rename, StagedFile('D', run.world.fileId)));
    const auto kind = [&](char letter) {
        return ReadDefinitionKind(platform,
                                  FolderDirectory(letter) + "\\" + run.world.fileId + ".FLD");
    };
    ASSERT_EQ(kind('C'), DefinitionKind::Archive);
    ASSERT_EQ(kind('D'), DefinitionKind::Plain);
    ASSERT_TRUE(platform.Exists(JournalFile('C', run.world.fileId)));

    ScriptedUi ui;
    EngineContext context = run.world.context;
    context.ui = &ui;
    TFolder folder(context, "Docs", run.world.fileId);
    folder.State = fsEncrypted;
    folder.SaveDefinition();
    EXPECT_TRUE(platform.Exists(WipeListFile('C', run.world.fileId)));
    EXPECT_TRUE(platform.Exists(WipeListFile('D', run.world.fileId)));

    auto set = TFolderSet::Create(context); // the next start finishes the commit, then the wipe
    ASSERT_EQ(set->Folders.size(), 1u);
    TFolder& loaded = *set->Folders[0].Folder;
    EXPECT_TRUE(loaded.IsEncrypted());
    EXPECT_FALSE(run.ListLeft());
    const std::vector<std::string> left = run.FilesLeft();
    EXPECT_TRUE(left.empty()) << left.size() << " files left, " << left.front();
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    run.ExpectDecryptsAnsweringNo(loaded, ui);
}

// A file the finishing wipe cannot remove (here its rename fails) keeps the list: the start says
// so, and a later start wipes it. Without the list it would stay plain beside its archive.
TEST(InterruptedWipe, AFileThatCannotBeWipedKeepsTheListForTheNextStart) {
    StoppedWipe run(FolderFormat::Given);
    KillAtTheWipe(run);
    ScriptedUi ui;
    {
        FaultyPlatform faulty(run.world.drives.Platform());
        faulty.FailOnlyPaths([](const std::string& p) { return p == "D:\\pics\\c.bin"; });
        faulty.FailFrom(FaultKind::Rename, 1);
        run.world.Load(faulty, ui);
        ASSERT_GT(faulty.Failures(), 0);
    }
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, Texts().Msg_CannotRemoveEncrypted.Text());
    EXPECT_TRUE(run.world.drives.Platform().Exists(WipeListFile('D', run.world.fileId)));

    ui.messages.clear();
    auto set = run.world.Load(run.world.drives.Platform(), ui); // a later start
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    EXPECT_FALSE(run.ListLeft());
    const std::vector<std::string> left = run.FilesLeft();
    EXPECT_TRUE(left.empty()) << left.size() << " files left, " << left.front();
    run.ExpectDecryptsAnsweringNo(*set->Folders[0].Folder, ui);
}

// A wipe list that is not the user's own (someone else's, or one others may write to) could name
// any file of the user's: it is not read, and no file it names is touched.
TEST(InterruptedWipe, AListThatIsNotTheUsersOwnWipesNothing) {
    const struct {
        const char* label;
        bool needsRoot; // only root can give a file to another user
        int (*spoil)(const char* hostPath);
    } cases[] = {
        {"writable by others", false, [](const char* p) { return ::chmod(p, 0666); }},
        {"another user's", true, [](const char* p) { return ::chown(p, 65534, 65534); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        StoppedWipe run(FolderFormat::Given);
        KillAtTheWipe(run);
        const std::string list = WipeListFile('D', run.world.fileId);
        const std::string listBytes = run.world.drives.ReadFile(list);
        ASSERT_EQ(c.spoil(run.world.drives.HostPath(list).c_str()), 0);
        // The wipe renames its files on several threads: a name or two may have gone to its
        // remnant before the kill. Whatever the kill left is what the next start leaves.
        const HostTree before = ReadHostTree(run.world.drives.HostPath("D:\\pics"));
        ASSERT_EQ(run.world.drives.ReadFile("D:\\pics\\c.bin"), run.files.at("D:\\pics\\c.bin"));
        ScriptedUi ui;
        run.world.Load(run.world.drives.Platform(), ui); // the next start
        const HostTree after = ReadHostTree(run.world.drives.HostPath("D:\\pics"));
        EXPECT_EQ(after, before) << HostTreeDifference(before, after);
        EXPECT_BYTES_EQ(run.world.drives.ReadFile(list), listBytes);
    }
}

} // namespace
} // namespace bs::test
