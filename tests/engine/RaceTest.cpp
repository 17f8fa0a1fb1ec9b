// SPDX-License-Identifier: GPL-3.0-or-later
// Other processes at work during a run: a directory swapped for a link, a file written to, a
// link planted where a decryption restores. Nothing outside the folder is touched, no file is
// wiped that is not the one archived, and the run says which files it left alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/EngineFixture.h"
#include "engine/EngineSupport.h"
#include "lang/GlobalTexts.h"
#include "support/FaultyPlatform.h"
#include "support/HostTree.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

class Races : public EngineTest {
protected:
    Races() : faulty(drives.Platform()) {
        racing = context;
        racing.platform = &faulty;
        outside = drives.Root() + "/outside";
        EXPECT_TRUE(WriteHostFile(outside + "/x.txt", "outside, never archived"));
        EXPECT_TRUE(WriteHostFile(outside + "/deep/file.txt", "outside, deep"));
    }

    // A folder on C:\F whose runs go through the racing platform.
    std::unique_ptr<TFolder> RacingFolder() {
        auto made = MakeFolder("Docs", "secret123", {"C:\\F"});
        auto folder = std::make_unique<TFolder>(racing, made->Name, made->FileId);
        folder->SetDirectories(made->Directories);
        folder->SetPassword(made->Password);
        return folder;
    }

    std::string Changed(const std::string& paths) const {
        return WithSubject(Texts().Msg_FilesChanged.Text(), paths);
    }

    FaultyPlatform faulty;
    EngineContext racing;
    std::string outside;
};

TEST_F(Races, ADirectorySwappedForALinkDuringEncryptionIsNotWipedThrough) {
    ASSERT_TRUE(drives.WriteFile("C:\\F\\a\\x.txt", "inside"));
    ASSERT_TRUE(drives.WriteFile("C:\\F\\b\\big.bin", RandomBytes(100000, 1)));
    auto folder = RacingFolder();
    const std::string a = drives.HostPath("C:\\F\\a");
    // While b\big.bin is archived, a (already archived) becomes a link to outside.
    faulty.BeforeCall(FaultKind::Open, "C:\\F\\b\\big.bin", [&] {
        fs::rename(a, a + ".moved");
        fs::create_symlink("../../outside", a);
    });
    const HostTree outsideBefore = ReadHostTree(outside);

    folder->Encrypt();

    EXPECT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    EXPECT_EQ(ReadHostTree(outside), outsideBefore);
    EXPECT_EQ(drives.ReadFile("C:\\F\\a.moved\\x.txt"), "inside");
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, Changed("C:\\F\\a\\x.txt"));
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Warning);
    const ParsedDefinition def = ParseDefinition(DefinitionBytes(*folder, 'C'), "secret123");
    ASSERT_EQ(def.entries.size(), 2u);
    EXPECT_EQ(def.entries[0].data, "inside");
    EXPECT_FALSE(fs::exists(drives.HostPath("C:\\F\\b\\big.bin")));
}

TEST_F(Races, AFileWrittenToDuringEncryptionKeepsItsNewBytesAndItsOldOnesAreArchived) {
    ASSERT_TRUE(drives.WriteFile("C:\\F\\a.txt", "first line\n"));
    ASSERT_TRUE(drives.WriteFile("C:\\F\\b.bin", RandomBytes(50000, 2)));
    auto folder = RacingFolder();
    // An open descriptor appends to a.txt (already archived) while b.bin is archived.
    std::ofstream appender(drives.HostPath("C:\\F\\a.txt"), std::ios::app);
    faulty.BeforeCall(FaultKind::Open, "C:\\F\\b.bin", [&] {
        appender << "second line\n";
        appender.flush();
    });

    folder->Encrypt();

    EXPECT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    EXPECT_EQ(drives.ReadFile("C:\\F\\a.txt"), "first line\nsecond line\n");
    EXPECT_FALSE(fs::exists(drives.HostPath("C:\\F\\b.bin")));
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, Changed("C:\\F\\a.txt"));
    const ParsedDefinition def = ParseDefinition(DefinitionBytes(*folder, 'C'), "secret123");
    ASSERT_EQ(def.entries.size(), 2u);
    EXPECT_EQ(def.entries[0].path, "C:\\F\\a.txt");
    EXPECT_EQ(def.entries[0].data, "first line\n");
    // The file keeps its attributes: it is not left read-only by the run.
    EXPECT_EQ(drives.Platform().GetAttributes("C:\\F\\a.txt") & faReadOnly, 0);
}

// A file of the user's named like the marker file, kept because it changed while it was read:
// the marker written after the wipe never takes its place or its bytes.
TEST_F(Races, AKeptFileNamedLikeTheMarkerIsNeverWrittenOver) {
    const std::string named = "C:\\F\\Brackenshade ENCRYPTED.txt";
    ASSERT_TRUE(drives.WriteFile(named, "my notes\n"));
    ASSERT_TRUE(drives.WriteFile("C:\\F\\c.bin", RandomBytes(50000, 3)));
    auto folder = RacingFolder();
    std::ofstream appender(drives.HostPath(named), std::ios::app);
    faulty.BeforeCall(FaultKind::Open, "C:\\F\\c.bin", [&] {
        appender << "more notes\n";
        appender.flush();
    });

    folder->Encrypt();

    EXPECT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    EXPECT_EQ(drives.ReadFile(named), "my notes\nmore notes\n");
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, Changed(named));
}

TEST_F(Races, DecryptionNeverWritesThroughALinkedDirectory) {
    SetTrashFiles(false);
    ASSERT_TRUE(drives.WriteFile("C:\\F\\sub\\deep\\file.txt", "archived"));
    auto folder = RacingFolder();
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    const std::string sub = drives.HostPath("C:\\F\\sub");
    fs::remove_all(sub);
    fs::create_symlink("../../outside", sub);
    const HostTree outsideBefore = ReadHostTree(outside);
    const std::string archive = DefinitionBytes(*folder, 'C');
    ui.replace.defaultAnswer = rrYesToAll;

    folder->Decrypt("secret123");

    EXPECT_EQ(ReadHostTree(outside), outsideBefore);
    EXPECT_NE(folder->State, fsDecrypted);
    EXPECT_BYTES_EQ(DefinitionBytes(*folder, 'C'), archive);
    ASSERT_FALSE(ui.messages.empty());
}

// Bytes appended while the file is being read are not in the archive: the file is kept as it
// is, not wiped with them. Whether or not the run could make it read-only before reading it
// (when it could not, the change time moves with the later attempt and cannot tell).
class AppendedWhileRead : public Races, public ::testing::WithParamInterface<bool> {};

TEST_P(AppendedWhileRead, TheFileIsKept) {
    ASSERT_TRUE(drives.WriteFile("C:\\F\\a.txt", "first line\n"));
    auto folder = RacingFolder();
    if (GetParam()) {
        faulty.FailOnlyPaths([](const std::string& path) { return path == "C:\\F\\a.txt"; });
        faulty.FailAt(FaultKind::SetAttributes, 1);
    }
    std::ofstream appender(drives.HostPath("C:\\F\\a.txt"), std::ios::app);
    // After the file was opened and identified, before its first byte is read.
    faulty.BeforeCall(FaultKind::Read, "C:\\F\\a.txt", [&] {
        appender << "appended meanwhile\n";
        appender.flush();
    });

    folder->Encrypt();

    EXPECT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    EXPECT_EQ(faulty.Failures(), GetParam() ? 1 : 0);
    EXPECT_EQ(drives.ReadFile("C:\\F\\a.txt"), "first line\nappended meanwhile\n");
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, Changed("C:\\F\\a.txt"));
    const ParsedDefinition def = ParseDefinition(DefinitionBytes(*folder, 'C'), "secret123");
    ASSERT_EQ(def.entries.size(), 1u);
    EXPECT_EQ(def.entries[0].data, "first line\n");
}

INSTANTIATE_TEST_SUITE_P(Races, AppendedWhileRead, ::testing::Bool(), [](const auto& info) {
    return info.param ? "ReadOnlyOnlyAfterReading" : "ReadOnlyFirst";
});

// Rewritten in place with the same size and its modification time put back: only the change
// time tells, and that is enough to keep it, whether it happens while the file is read or
// after it was archived.
class SameSizeRewrite : public Races, public ::testing::WithParamInterface<bool> {
protected:
    // "REWRITE!" over the file's 8 bytes, its mode and modification time as they were.
    static void Rewrite(const std::string& path) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0); // the run may have made it read-only
        {
            std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
            out << "REWRITE!";
        }
        ASSERT_EQ(::chmod(path.c_str(), st.st_mode & 07777), 0);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        struct stat now {};
        ASSERT_EQ(::stat(path.c_str(), &now), 0);
        ASSERT_EQ(now.st_size, st.st_size);
        ASSERT_EQ(now.st_mtim.tv_sec, st.st_mtim.tv_sec);
        ASSERT_EQ(now.st_mtim.tv_nsec, st.st_mtim.tv_nsec);
        ASSERT_EQ(now.st_ino, st.st_ino);
    }
};

TEST_P(SameSizeRewrite, TheFileIsKept) {
    const bool whileRead = GetParam();
    ASSERT_TRUE(drives.WriteFile("C:\\F\\a.txt", "original"));
    ASSERT_TRUE(drives.WriteFile("C:\\F\\b.bin", RandomBytes(50000, 3)));
    auto folder = RacingFolder();
    const std::string a = drives.HostPath("C:\\F\\a.txt");
    if (whileRead)
        faulty.BeforeCall(FaultKind::Read, "C:\\F\\a.txt", [&] { Rewrite(a); });
    else
        faulty.BeforeCall(FaultKind::Open, "C:\\F\\b.bin", [&] { Rewrite(a); });

    folder->Encrypt();

    EXPECT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    EXPECT_EQ(drives.ReadFile("C:\\F\\a.txt"), "REWRITE!");
    EXPECT_FALSE(fs::exists(drives.HostPath("C:\\F\\b.bin")));
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, Changed("C:\\F\\a.txt"));
    const ParsedDefinition def = ParseDefinition(DefinitionBytes(*folder, 'C'), "secret123");
    ASSERT_EQ(def.entries.size(), 2u);
    EXPECT_EQ(def.entries[0].data, whileRead ? "REWRITE!" : "original");
}

INSTANTIATE_TEST_SUITE_P(Races, SameSizeRewrite, ::testing::Bool(), [](const auto& info) {
    return info.param ? "WhileRead" : "AfterArchiving";
});

// A file put in the archived one's place after the wipe identified it, before it is opened for
// overwriting: the file opened is not the one identified, so nothing of it is overwritten.
TEST_F(Races, AFileReplacedBetweenIdentifyingAndOverwritingIsKept) {
    class ReplacingPlatform : public FaultyPlatform {
    public:
        using FaultyPlatform::FaultyPlatform;
        // The wipe identifies the file, moves it to its remnant name and checks the open file
        // again before it writes: the file is replaced in that moment, just before the move.
        bool RenameNoReplace(const std::string& from, const std::string& to) override {
            if (from == target && replace) {
                replace();
                replace = nullptr;
            }
            return FaultyPlatform::RenameNoReplace(from, to);
        }
        std::string target;
        std::function<void()> replace;
    };
    ReplacingPlatform replacing(drives.Platform());
    EngineContext replacingContext = context;
    replacingContext.platform = &replacing;
    ASSERT_TRUE(drives.WriteFile("C:\\F\\a.txt", "archived"));
    ASSERT_TRUE(drives.WriteFile("C:\\F\\b.txt", "bravo"));
    auto made = MakeFolder("Docs", "secret123", {"C:\\F"});
    TFolder folder(replacingContext, made->Name, made->FileId);
    folder.SetDirectories(made->Directories);
    folder.SetPassword(made->Password);
    const std::string a = drives.HostPath("C:\\F\\a.txt");
    replacing.target = "C:\\F\\a.txt";
    replacing.replace = [&] {
        ASSERT_TRUE(WriteHostFile(a + ".new", "NEW ONE!"));
        fs::rename(a + ".new", a);
    };

    folder.Encrypt();

    EXPECT_EQ(folder.State, fsEncrypted) << MessagesOf(ui);
    EXPECT_EQ(replacing.replace, nullptr); // the replacement happened
    EXPECT_EQ(drives.ReadFile("C:\\F\\a.txt"), "NEW ONE!");
    EXPECT_FALSE(fs::exists(drives.HostPath("C:\\F\\b.txt")));
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, Changed("C:\\F\\a.txt"));
}

} // namespace
} // namespace bs::test
