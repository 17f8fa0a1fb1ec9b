// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <unistd.h>

#include "common/Cp1252.h"
#include "common/DosDateTime.h"
#include "common/Random.h"
#include "engine/EngineFixture.h"
#include "engine/EngineSupport.h"
#include "engine/RestoreJournal.h"
#include "lang/GlobalTexts.h"

namespace bs::test {
namespace {

// Written as C:\brief\desktop.ini beside a "Briefcase Database" file; the encryption test expects
// both to stay in place unenciphered, while note.txt in the same directory is taken into the
// archive.
const std::string kBriefcaseIni =
    "[.ShellClassInfo]\r\nCLSID={85BBD920-42A0-1069-A2E4-08002B30309D}\r\n";

// Builds one tree across C: and D: that every round-trip test starts from, and names its three
// root directories.
class RoundTrip : public EngineTest {
protected:
    void MakeTree() {
        // Each file is later stamped with t plus the seed after its increment (t+2, t+3, ...), so
        // every file has a different time and a restore that swapped two of them would show up.
        const std::int32_t t = PackDosDateTime(2019, 7, 4, 10, 30, 12);
        struct File {
            const char* path;
            std::size_t size;
            int attr;
        };
        // The sizes 8191, 8192 and 8193 sit around the 8192-byte piece the archive enciphers
        // separately, and the 3 MB file spans hundreds of pieces. The other entries cover an empty
        // file, a name with CP1252 bytes, the read-only, hidden and system attributes, a nested
        // subdirectory and a second drive.
        const File files[] = {
            {"C:\\docs\\empty.txt", 0, faArchive},
            {"C:\\docs\\s8191.bin", 8191, faArchive},
            {"C:\\docs\\s8192.bin", 8192, faArchive},
            {"C:\\docs\\s8193.bin", 8193, faArchive | faReadOnly},
            {"C:\\docs\\big.bin", 3 * 1024 * 1024 + 5, faArchive},
            {"C:\\docs\\Caf\xE9 \xC4pfel.txt", 40, faArchive | faHidden},
            {"C:\\docs\\sys.dat", 12, faSysFile},
            {"C:\\docs\\sub\\deeper\\x.txt", 100, faArchive},
            {"D:\\pics\\p.bin", 20000, faArchive},
            {"C:\\brief\\note.txt", 30, faArchive},
        };
        // The seed is distinct per file, so no two files share contents and a restore that mixed
        // them up would fail the byte comparison.
        unsigned seed = 1;
        for (const File& f : files) {
            ASSERT_TRUE(drives.WriteFile(f.path, RandomBytes(f.size, seed++)));
            // Touch runs after the write because it sets the time and then the attributes,
            // read-only among them.
            Touch(f.path, f.attr, t + static_cast<std::int32_t>(seed));
        }
        // The directory holds no files, so Snapshot records nothing for it; only the TrashFiles
        // test checks that it survives.
        ASSERT_TRUE(drives.MakeDirectory("C:\\docs\\emptydir"));
        // A mode other than the default, so the round trip also has to carry permission bits.
        drives.Platform().SetMode("C:\\docs\\sys.dat", 0640);
        ASSERT_TRUE(drives.WriteFile("C:\\brief\\desktop.ini", kBriefcaseIni));
        ASSERT_TRUE(drives.WriteFile("C:\\brief\\Briefcase Database", "db"));
    }

    // The same roots are given to the folder and to Snapshot, so the comparison covers exactly
    // what the folder manages.
    std::vector<std::string> Dirs() const { return {"C:\\docs", "C:\\brief", "D:\\pics"}; }
};

TEST_F(RoundTrip, RestoresContentsAttributesTimesAndModes) {
    MakeTree();
    const Tree before = Snapshot(Dirs());
    auto folder = MakeFolder("Docs", "secret123", Dirs());
    // Taken before encryption: after decryption the C: definition file must be byte-for-byte what
    // it was, with no archive left in it.
    const std::string definitionC = DefinitionBytes(*folder, 'C');

    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    // Only the briefcase's own files and the marker files are left in the directories, and the
    // emptied subdirectories are gone.
    const Tree encrypted = Snapshot(Dirs());
    // Paths come out in the tree's iteration order, which is the sorted order the expected list is
    // written in.
    std::vector<std::string> left;
    for (const auto& [path, state] : encrypted)
        left.push_back(path);
    EXPECT_EQ(left, (std::vector<std::string>{
                        "C:\\brief\\Brackenshade ENCRYPTED.txt", "C:\\brief\\Briefcase Database",
                        "C:\\brief\\desktop.ini", "C:\\docs\\Brackenshade ENCRYPTED.txt",
                        "D:\\pics\\Brackenshade ENCRYPTED.txt"}));
    EXPECT_EQ(encrypted.at("C:\\docs\\Brackenshade ENCRYPTED.txt").bytes,
              "The content of this directory is encrypted with Brackenshade\r\n");
    EXPECT_FALSE(drives.Platform().Exists("C:\\docs\\sub"));

    // The folder is reloaded from what was written to disk, so decryption works only from the
    // persisted definition and not from state held in the first TFolder.
    auto set = LoadSet();
    ASSERT_EQ(set->Folders.size(), 1u);
    TFolder& loaded = *set->Folders[0].Folder;
    EXPECT_TRUE(loaded.Decrypt("secret123"));
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    EXPECT_EQ(loaded.State, fsDecrypted);
    EXPECT_EQ(loaded.Password, "secret123");

    // Equal sizes also show that the marker files were removed, since none of them existed before.
    Tree after = Snapshot(Dirs());
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [path, state] : before) {
        ASSERT_TRUE(after.count(path)) << path;
        const FileState& got = after.at(path);
        EXPECT_TRUE(got.bytes == state.bytes) << path;
        EXPECT_EQ(got.attr, state.attr) << path;
        EXPECT_EQ(got.mode, state.mode) << path;
        EXPECT_EQ(got.time, state.time) << path;
    }
    EXPECT_BYTES_EQ(DefinitionBytes(loaded, 'C'), definitionC);
}

// Each round draws a piece from a generator with a fixed seed, so a failure reproduces with the
// same piece numbers.
TEST_F(RoundTrip, CancelAtRandomMomentsOfTheOverlappedRunRollsBack) {
    // The 3 MB file is read ahead and the archive written behind while the cipher works; a
    // Cancel at any piece stops both and rolls back as before.
    MakeTree();
    const Tree before = Snapshot(Dirs());
    auto folder = MakeFolder("Docs", "secret123", Dirs());
    const std::string sectionC = DefinitionBytes(*folder, 'C');
    std::mt19937 random(16);
    for (int round = 0; round < 4; ++round) {
        // The call counter is reset so that CancelAtPiece counts pieces from the start of this
        // run.
        ui.processMessagesCalls = 0;
        const int piece = std::uniform_int_distribution<int>(1, 400)(random);
        ui.CancelAtPiece(piece);
        folder->Encrypt();
        SCOPED_TRACE(piece);
        // A cancelled encryption must leave the state, every file and the definition file exactly
        // as they were.
        EXPECT_EQ(folder->State, fsDecrypted) << MessagesOf(ui);
        EXPECT_EQ(Snapshot(Dirs()), before);
        EXPECT_BYTES_EQ(DefinitionBytes(*folder, 'C'), sectionC);
    }
    // With piece 0 the run is not cancelled, as the assertion below requires it to finish.
    ui.CancelAtPiece(0);
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    const std::string archiveC = DefinitionBytes(*folder, 'C');
    const Tree left = Snapshot(Dirs()); // what encryption leaves: the briefcase's own files
    for (int round = 0; round < 4; ++round) {
        ui.processMessagesCalls = 0;
        const int piece = std::uniform_int_distribution<int>(1, 400)(random);
        ui.CancelAtPiece(piece);
        // Decrypt still returns true because the password is right; a cancelled run shows only in
        // the state and in the files.
        EXPECT_TRUE(folder->Decrypt("secret123"));
        SCOPED_TRACE(piece);
        EXPECT_NE(folder->State, fsDecrypted);
        // Each file present after the cancelled run was already there after encryption, so no
        // restored file is left behind.
        for (const auto& [path, state] : Snapshot(Dirs()))
            EXPECT_TRUE(left.contains(path)) << path << " stayed restored";
        EXPECT_BYTES_EQ(DefinitionBytes(*folder, 'C'), archiveC);
    }
    ui.CancelAtPiece(0);
    EXPECT_TRUE(folder->Decrypt("secret123"));
    // Even after four cancelled encryptions and four cancelled decryptions, a full decryption
    // brings back the original tree exactly.
    EXPECT_EQ(Snapshot(Dirs()), before);
}

TEST_F(RoundTrip, WithoutTrashFilesSubdirectoriesStayAndNoMarkerIsWritten) {
    MakeTree();
    // The setting is written before the folder is made and encrypted, so this run reads it as off.
    SetTrashFiles(false);
    auto folder = MakeFolder("Docs", "secret123", Dirs());
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    // Without trashing, the directories that encryption emptied, or that were empty already, are
    // not removed.
    EXPECT_TRUE(drives.Platform().Exists("C:\\docs\\sub\\deeper"));
    EXPECT_TRUE(drives.Platform().Exists("C:\\docs\\emptydir"));
    EXPECT_FALSE(drives.Platform().Exists("C:\\docs\\Brackenshade ENCRYPTED.txt"));
    EXPECT_TRUE(folder->Decrypt("secret123"));
    EXPECT_TRUE(drives.Platform().Exists("C:\\docs\\emptydir"));
    // The nested file is back at its full size after decryption.
    EXPECT_EQ(drives.ReadFile("C:\\docs\\sub\\deeper\\x.txt").size(), 100u);
}

// Builds a small folder by hand and parses the written C: file field by field with the fixture's
// parser.
TEST_F(RoundTrip, ArchiveIsLaidOutEntryByEntryWithItsChecksum) {
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "hello"));
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\b.bin", RandomBytes(8193, 7)));
    ASSERT_TRUE(drives.MakeDirectory("D:\\empty"));
    // 0604 octal is 388, or 0x184, stored little-endian as the bytes 0x84 0x01 checked below.
    drives.Platform().SetMode("C:\\docs\\a.txt", 0604);
    auto folder = MakeFolder("Docs", "pass-word", {"C:\\docs", "D:\\empty"});
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);

    // The C: file lists only C:'s directory: its 276 bytes are the 256-byte name, the 4-byte
    // directory count and the 16-byte password block, plus one 256-byte directory.
    const std::string bytes = DefinitionBytes(*folder, 'C');
    const ParsedDefinition def = ParseDefinition(bytes, "pass-word");
    ASSERT_TRUE(def.wellFormed);
    // The password block is a 16-byte short string: a length byte of 9, the nine characters, then
    // six zero bytes.
    EXPECT_EQ(def.passwordBlock, std::string("\x09pass-word") + std::string(6, '\0'));
    // D:\empty holds no files, so both entries are in C's archive, in the order a.txt then b.bin.
    ASSERT_EQ(def.entries.size(), 2u);
    EXPECT_EQ(def.entries[0].path, "C:\\docs\\a.txt");
    EXPECT_EQ(def.entries[0].data, "hello");
    EXPECT_EQ(def.entries[0].attr, faArchive);
    // The permission bits ride in the header's reserved bytes behind a tag.
    EXPECT_EQ(def.entries[0].tail.substr(0, 4), "LXMD");
    EXPECT_EQ(def.entries[0].tail[4], '\x84');
    EXPECT_EQ(def.entries[0].tail[5], '\x01');
    // At 8193 bytes, one byte past a full piece, b.bin's data is padded to 8200.
    EXPECT_EQ(def.entries[1].size, 8193);
    EXPECT_EQ(def.entries[1].data, RandomBytes(8193, 7));
    EXPECT_EQ(def.storedCount, 2);
    EXPECT_EQ(def.storedChecksum, def.computedChecksum);
    // 276 + 256 for the definition section, 304 + 8 and 304 + 8200 for the entries, 8.
    EXPECT_EQ(bytes.size(), 276u + 256u + 312u + 8504u + 8u);

    // A drive whose directories hold nothing gets an archive of just the two integers.
    const ParsedDefinition empty = ParseDefinition(DefinitionBytes(*folder, 'D'), "pass-word");
    // The archive exists because there are bytes after the password block: the trailer with a
    // count of 0 and a checksum over the definition alone.
    ASSERT_TRUE(empty.wellFormed);
    EXPECT_TRUE(empty.hasArchive);
    EXPECT_EQ(empty.storedCount, 0);
    EXPECT_EQ(empty.storedChecksum, empty.computedChecksum);
}

// Two files, one exactly 8192 bytes and one of 100, are small enough to pin the whole sequence of
// progress events.
TEST_F(RoundTrip, GaugeCountsPiecesAndTheCleanUpCountsFiles) {
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.bin", RandomBytes(8192, 1)));
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\b.bin", RandomBytes(100, 2)));
    auto folder = MakeFolder("Docs", "secret123", {"C:\\docs"});
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);

    std::vector<std::string> seen;
    // Directory events are left out, so the expectation does not depend on how directories are
    // reported.
    for (const ProgressEvent& e : ui.progress.log) {
        switch (e.kind) {
        case ProgressEvent::Caption:
            seen.push_back("caption " + e.text);
            break;
        case ProgressEvent::FileName:
            seen.push_back("file " + e.text);
            break;
        case ProgressEvent::GaugeMax:
            seen.push_back("max " + std::to_string(e.value));
            break;
        case ProgressEvent::GaugePos:
            seen.push_back("pos " + std::to_string(e.value));
            break;
        case ProgressEvent::CancelEnabled:
            seen.push_back("cancel " + std::to_string(e.value));
            break;
        case ProgressEvent::Show:
            seen.push_back("show");
            break;
        case ProgressEvent::Close:
            seen.push_back("close");
            break;
        case ProgressEvent::Directory:
            break;
        }
    }
    // Each file gets its name, then a gauge reset, its maximum and its end position. The clean-up
    // turns Cancel off before its positions step once per file (1, 2), so the removal of files
    // cannot be cancelled halfway.
    const std::vector<std::string> expected = {"caption Encrypting...",
                                               "cancel 1",
                                               "show",
                                               "file a.bin",
                                               "pos 0",
                                               "max 1",
                                               "pos 1",
                                               "file b.bin",
                                               "pos 0",
                                               "max 0",
                                               "pos 1",
                                               "file Cleaning...",
                                               "pos 0",
                                               "max 1",
                                               "cancel 0",
                                               "pos 1",
                                               "pos 2",
                                               "close"};
    EXPECT_EQ(seen, expected);
}

TEST_F(RoundTrip, AFolderWithoutItsPasswordIsNotEncrypted) {
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "hello"));
    // An empty password makes encryption fail with a single write-error message, leaving the state
    // and the file untouched.
    auto folder = MakeFolder("Docs", "", {"C:\\docs"});
    folder->Encrypt();
    EXPECT_EQ(folder->State, fsDecrypted);
    EXPECT_BYTES_EQ(drives.ReadFile("C:\\docs\\a.txt"), "hello");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Brackenshade - Write error");
}

TEST_F(RoundTrip, MoreFilesThanOnceFittedTheAttributeTableEncryptAndDecrypt) {
    // 32,768 files once stopped a run; the format has no such limit. Empty files keep it
    // quick: the count is what matters.
    constexpr int kFiles = 32770;
    // The files are created directly in the host directory behind C:\many through POSIX open, and
    // left empty, because only their number matters.
    const std::string dir = drives.HostPath('C', "many");
    ASSERT_TRUE(drives.MakeDirectory("C:\\many"));
    for (int i = 0; i < kFiles; ++i) {
        const int fd = ::open((dir + "/f" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    auto many = MakeFolder("Many", "secret123", {"C:\\many"});

    many->Encrypt();
    ASSERT_EQ(many->State, fsEncrypted) << MessagesOf(ui);
    // f32769 is the last file created; it too is gone after encryption.
    EXPECT_FALSE(drives.Platform().Exists("C:\\many\\f32769"));
    // One saved attribute for each file, past the 32,768 mark.
    EXPECT_EQ(many->SavedAttributes.size(), std::size_t(kFiles));

    // Any replace prompt is answered Yes to all, so the count below is not cut short by a
    // question.
    ui.replace.defaultAnswer = rrYesToAll;
    EXPECT_TRUE(many->Decrypt("secret123"));
    EXPECT_EQ(many->State, fsDecrypted) << MessagesOf(ui);
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    std::vector<SearchRec> restored;
    // Every file restored carries the archive attribute, so this listing counts all of them.
    ASSERT_TRUE(drives.Platform().FindFiles("C:\\many\\*.*", faArchive, restored));
    EXPECT_EQ(restored.size(), std::size_t(kFiles));
}

// Writes both definition files itself with BuildArchive, so tests can plant entries and checksums
// that the engine would not produce.
class Decrypting : public EngineTest {
protected:
    // A folder on C:\docs and D:\docs written by hand: its entries name C:\docs even in D's
    // file, as another writer may have put them.
    std::unique_ptr<TFolder> HandMade(const std::vector<PlannedEntry>& entriesOnD,
                                      std::int32_t checksumDelta = 0) {
        drives.MakeDirectory("C:\\docs");
        drives.MakeDirectory("D:\\docs");
        auto folder = MakeFolder("Docs", "secret123", {"C:\\docs", "D:\\docs"});
        for (char letter : {'C', 'D'}) {
            const std::string path = folder->DefinitionFile(letter);
            // Set to plain archive before the file is overwritten, the same step the other tests
            // take before rewriting a file the engine wrote.
            drives.Platform().SetAttributes(path, faArchive);
            const std::string dir = std::string(1, letter) + ":\\docs";
            // C:'s archive is always empty; only D:'s carries the planned entries and the checksum
            // offset.
            const auto entries = letter == 'D' ? entriesOnD : std::vector<PlannedEntry>{};
            EXPECT_TRUE(drives.WriteFile(path, BuildArchive("Docs", {dir}, "secret123", entries,
                                                            letter == 'D' ? checksumDelta : 0)));
        }
        // The state is reset so that Decrypt has to find out from the files what the folder is in.
        folder->State = fsUnknown;
        return folder;
    }
};

TEST_F(Decrypting, RestoresOnTheDriveOfTheFileThatHoldsTheEntry) {
    // The entry names C:\docs and two directories that do not exist yet, but it is stored in D:'s
    // file.
    PlannedEntry e{"C:\\docs\\new\\deep\\a.txt", "abc"};
    e.mode = 0600;
    PlannedEntry plain{"C:\\docs\\b.txt", std::string(5000, 'b')};
    auto folder = HandMade({e, plain});
    EXPECT_TRUE(folder->Decrypt("secret123"));
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    // The file is restored on D:, and the missing directories are created on the way; C: gets
    // nothing.
    EXPECT_BYTES_EQ(drives.ReadFile("D:\\docs\\new\\deep\\a.txt"), "abc");
    EXPECT_FALSE(drives.Platform().Exists("C:\\docs\\new"));
    // The mode comes from the tag that PlannedEntry::mode puts in the header.
    EXPECT_EQ(drives.Platform().GetMode("D:\\docs\\new\\deep\\a.txt"), 0600);
    // Without the tag the file gets the mode a new file gets.
    EXPECT_BYTES_EQ(drives.ReadFile("D:\\docs\\b.txt"), std::string(5000, 'b'));
    EXPECT_EQ(folder->State, fsDecrypted);
}

// The files come back as read, and the archive, their only other copy, is kept beside the
// definition file: a read that went wrong once may go right the next time.
TEST_F(Decrypting, AWrongChecksumIsReportedTheFolderDecryptedAndTheArchiveKept) {
    // A checksum off by one; the entry itself is intact.
    auto folder = HandMade({{"D:\\docs\\a.txt", "abc"}}, 1);
    const std::string archive = DefinitionBytes(*folder, 'D');
    // The kept copy goes under D:\Brackenshade.DIR, named after the folder's FileId with a .BAD
    // extension.
    const std::string kept = "D:\\Brackenshade.DIR\\" + folder->FileId + ".BAD";
    EXPECT_TRUE(folder->Decrypt("secret123"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Wrong checksum on the folder.\r" +
                                       Texts().Msg_DamagedArchiveKept.Text() + "\r" +
                                       drives.HostPath(kept));
    // The kept copy is the archive exactly as it was before the run, and it is readable only by
    // its owner.
    EXPECT_BYTES_EQ(drives.ReadFile(kept), archive);
    EXPECT_EQ(drives.Platform().GetMode(kept), 0600);
    EXPECT_EQ(ui.messages[0].caption, "Brackenshade - Checksummafel");
    EXPECT_EQ(ui.messages[0].owner, MessageOwner::Application);
    EXPECT_EQ(folder->State, fsDecrypted);
    EXPECT_BYTES_EQ(drives.ReadFile("D:\\docs\\a.txt"), "abc");
}

// An archive from another system may hold a name that fits the format but not this file
// system (two-byte characters in UTF-8 past NAME_MAX): the file comes back under a shorter name
// of its own, named in a warning, and nothing waits under a private name.
TEST_F(Decrypting, ANameTooLongForTheFileSystemIsRestoredShorterAndNamed) {
    // 240 bytes of 0xE9 take two bytes each in UTF-8, so the name is 480 + 4 = 484 bytes, well
    // past 255.
    const std::string longName = std::string(240, '\xE9') + ".txt"; // 484 bytes in UTF-8
    // This name is already taken by another entry, so the engine must choose a short name that
    // does not overwrite it.
    const std::string takenName = std::string(120, '\xE9') + "~1.txt";
    auto folder = HandMade({{"D:\\docs\\" + longName, "long"},
                            {"D:\\docs\\" + takenName, "already the first short name"},
                            {"D:\\docs\\b.txt", "bee"}});
    EXPECT_TRUE(folder->Decrypt("secret123"));
    EXPECT_EQ(folder->State, fsDecrypted);
    std::vector<SearchRec> files;
    ASSERT_TRUE(drives.Platform().FindFiles("D:\\docs\\*.*", faArchive, files));
    ASSERT_EQ(files.size(), 3u) << MessagesOf(ui);
    // Whatever file is neither the taken name nor b.txt is the one the engine made for the long
    // name.
    std::string given;
    for (const SearchRec& rec : files)
        if (rec.Name != takenName && rec.Name != "b.txt")
            given = "D:\\docs\\" + rec.Name;
    ASSERT_FALSE(given.empty());
    EXPECT_EQ(drives.ReadFile(given), "long");
    // substr(8) drops "D:\docs\", leaving the file name, which must fit 255 bytes once converted
    // to UTF-8.
    EXPECT_LE(Cp1252ToUtf8(given.substr(8)).size(), 255u);
    EXPECT_EQ(given.substr(given.size() - 4), ".txt");
    EXPECT_EQ(drives.ReadFile("D:\\docs\\" + takenName), "already the first short name");
    EXPECT_EQ(drives.ReadFile("D:\\docs\\b.txt"), "bee");
    // No restore journal is left on D: after a successful run.
    EXPECT_FALSE(drives.Platform().Exists(RestoreJournalFile('D', folder->FileId)));
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    // A single warning lists the original name and the name it was given.
    EXPECT_EQ(ui.messages[0].text, WithSubject(Texts().Msg_NamesShortened.Text(),
                                               "D:\\docs\\" + longName + "\r  -> " + given));
}

// An entry whose real name is the private name another entry of the run is written under (an
// archive made to match the run's tag, here foreseen through the generator's seed) takes it only
// after that file has moved out of its way: each file keeps its own bytes.
TEST_F(Decrypting, AnEntryNamedLikeAnotherEntrysPrivateFileTakesNothingFromIt) {
    // With the seed fixed, NewRestoreTag yields the tag the run will draw later.
    RandSeed(4242);
    const std::string tag = NewRestoreTag();
    // The first HandMade only supplies the FileId; both archives are rewritten below with the name
    // that collides.
    auto folder = HandMade({});
    const std::string collides = RestoringName(folder->FileId, tag, 1);
    for (char letter : {'C', 'D'}) {
        const std::string dir = std::string(1, letter) + ":\\docs";
        const std::vector<PlannedEntry> entries =
            letter == 'D' ? std::vector<PlannedEntry>{{"D:\\docs\\" + collides, "first entry"},
                                                      {"D:\\docs\\a.txt", "second entry"}}
                          : std::vector<PlannedEntry>{};
        ASSERT_TRUE(drives.WriteFile(folder->DefinitionFile(letter),
                                     BuildArchive("Docs", {dir}, "secret123", entries)));
    }
    // The generator is reseeded so that the run draws the same tag that was used to compute
    // collides.
    RandSeed(4242); // the run draws the same tag
    EXPECT_TRUE(folder->Decrypt("secret123"));
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    EXPECT_EQ(drives.ReadFile("D:\\docs\\" + collides), "first entry");
    EXPECT_EQ(drives.ReadFile("D:\\docs\\a.txt"), "second entry");
    std::vector<SearchRec> files;
    ASSERT_TRUE(drives.Platform().FindFiles("D:\\docs\\*.*", faArchive, files));
    // Exactly two files: nothing is left under a private name.
    EXPECT_EQ(files.size(), 2u);
}

// A display of the whole run is told how many files it has where the run knows it before it
// starts: the encryption from its listing, the decryption of a standard archive from its last
// bytes (the entries of every drive together).
TEST_F(Decrypting, TheWholeRunsNumberOfFilesIsToldBeforeItStarts) {
    // Asks the run to report its total number of files up front.
    ui.progress.wantsRunProgress = true;
    auto folder = HandMade({{"D:\\docs\\a.txt", "a"}, {"D:\\docs\\b.txt", "b"}});
    // A file that is not in the archive must not be counted in the decryption total.
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\skip.txt", "not the archive's"));
    EXPECT_TRUE(folder->Decrypt("secret123"));
    EXPECT_EQ(ui.progress.fileTotal, 2);
    // Reset to -1 so that the encryption's value is known to be freshly reported.
    ui.progress.fileTotal = -1;
    ASSERT_TRUE(drives.WriteFile("D:\\docs\\sub\\c.txt", "c"));
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    EXPECT_EQ(ui.progress.fileTotal, 4); // a, b, sub\c and C:'s skip.txt
}

// Each case is an entry with a path that leads out of D:\docs, or names D:\docs itself, or an
// entry with a size larger than its data; each case must fail the whole run.
TEST_F(Decrypting, HostileOrDamagedEntriesRestoreNothingMoreAndKeepTheArchives) {
    const std::vector<std::vector<PlannedEntry>> cases = {
        {{"D:\\docs\\..\\escape.txt", "x"}},
        {{"D:\\docs\\.\\dot.txt", "x"}},
        {{"D:\\elsewhere\\a.txt", "x"}},
        {{"D:\\docsX\\a.txt", "x"}},
        {{"D:\\docs-old\\a.txt", "x"}}, // a sibling that shares the directory's prefix
        {{"D:\\docs", "x"}},
        {{"D:\\docs\\a.txt", "x", 0, faArchive, -1, 1 << 30}}, // more data than the file has
    };
    for (const auto& entries : cases) {
        // Messages are cleared, and HandMade rewrites both archives, so the cases do not affect
        // one another.
        ui.messages.clear();
        auto folder = HandMade(entries);
        const std::string archive = DefinitionBytes(*folder, 'D');
        EXPECT_TRUE(folder->Decrypt("secret123"));
        ASSERT_EQ(ui.messages.size(), 1u) << entries[0].path;
        EXPECT_EQ(ui.messages[0].text, "Error when reading from the folder\r\rDocs");
        // The damaged archive is left byte-for-byte as it was, and nothing is created outside
        // D:\docs.
        EXPECT_BYTES_EQ(DefinitionBytes(*folder, 'D'), archive) << entries[0].path;
        EXPECT_NE(folder->State, fsDecrypted);
        EXPECT_FALSE(drives.Platform().Exists("D:\\escape.txt"));
        EXPECT_FALSE(drives.Platform().Exists("D:\\elsewhere"));
        EXPECT_FALSE(drives.Platform().Exists("D:\\docs-old"));
        EXPECT_FALSE(drives.Platform().Exists("D:\\docsX"));
    }
}

TEST_F(Decrypting, ATrailerThatDisagreesWithItselfIsDamage) {
    // One entry, so the trailer holds a count of 1.
    auto folder = HandMade({{"D:\\docs\\a.txt", "abc"}});
    const std::string path = folder->DefinitionFile('D');
    std::string bytes = drives.ReadFile(path);
    bytes.insert(bytes.size() - 8, std::string(8, '\0')); // the counts no longer line up
    // Attributes are reset before the engine's file is rewritten with the damaged bytes.
    drives.Platform().SetAttributes(path, faArchive);
    ASSERT_TRUE(drives.WriteFile(path, bytes));
    EXPECT_TRUE(folder->Decrypt("secret123"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Error when reading from the folder\r\rDocs");
    // The damaged file is left exactly as it is.
    EXPECT_BYTES_EQ(drives.ReadFile(path), bytes);
}

// The trailer ends the archive: bytes after it (here a second copy of it, so that the last
// eight bytes still agree with the entries) mean the file is not what was written.
TEST_F(Decrypting, BytesAfterTheTrailerAreDamage) {
    auto folder = HandMade({{"D:\\docs\\a.txt", "abc"}});
    const std::string path = folder->DefinitionFile('D');
    std::string bytes = drives.ReadFile(path);
    // The last eight bytes still read as a count of 1 with a matching checksum, so only the extra
    // bytes show the damage.
    bytes += bytes.substr(bytes.size() - 8);
    drives.Platform().SetAttributes(path, faArchive);
    ASSERT_TRUE(drives.WriteFile(path, bytes));
    EXPECT_TRUE(folder->Decrypt("secret123"));
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, "Error when reading from the folder\r\rDocs");
    EXPECT_BYTES_EQ(drives.ReadFile(path), bytes);
    EXPECT_NE(folder->State, fsDecrypted);
}

TEST_F(Decrypting, AWrongOrEmptyPasswordRestoresNothing) {
    auto folder = HandMade({{"D:\\docs\\a.txt", "abc"}});
    const std::string archive = DefinitionBytes(*folder, 'D');
    // Wrong, case-changed and empty passwords all fail without a message and leave the folder
    // encrypted.
    for (const char* wrong : {"secret12", "Secret123", ""}) {
        EXPECT_FALSE(folder->Decrypt(wrong)) << wrong;
        EXPECT_FALSE(drives.Platform().Exists("D:\\docs\\a.txt"));
        EXPECT_BYTES_EQ(DefinitionBytes(*folder, 'D'), archive);
        EXPECT_EQ(folder->State, fsEncrypted);
    }
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
}

TEST_F(Decrypting, ReplacePromptAnswers) {
    // c.txt is deleted before each run, so only a.txt and b.txt, which exist already, lead to
    // prompts.
    const std::vector<PlannedEntry> entries = {
        {"D:\\docs\\a.txt", "new a"}, {"D:\\docs\\b.txt", "new b"}, {"D:\\docs\\c.txt", "new c"}};
    struct Case {
        // Answers are taken in order, one for each prompt.
        std::deque<int> answers;
        std::vector<std::string> prompted;
        const char* a;
        const char* b;
        bool decrypted;
    };
    // In the first case a.txt is skipped and b.txt replaced; in the second, Yes to all ends the
    // prompts after a.txt; in the third, Cancel at b.txt undoes the Yes already given for a.txt.
    const Case cases[] = {
        {{rrNo, rrYes}, {"a.txt", "b.txt"}, "old a", "new b", true},
        {{rrYesToAll}, {"a.txt"}, "new a", "new b", true},
        // A file is replaced only when the run commits: Cancel keeps both as they were.
        {{rrYes, rrCancel}, {"a.txt", "b.txt"}, "old a", "old b", false},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        ui.replace.prompted.clear();
        ui.replaceAnswers = c.answers;
        auto folder = HandMade(entries, 5); // a wrong checksum: shown only when nothing is skipped
        // Attributes are cleared so that the earlier case's restored c.txt can be deleted.
        drives.Platform().SetAttributes("D:\\docs\\c.txt", faArchive);
        drives.Platform().DeleteFile("D:\\docs\\c.txt");
        ASSERT_TRUE(drives.WriteFile("D:\\docs\\a.txt", "old a"));
        ASSERT_TRUE(drives.WriteFile("D:\\docs\\b.txt", "old b"));
        const std::string archive = DefinitionBytes(*folder, 'D');

        EXPECT_TRUE(folder->Decrypt("secret123"));
        EXPECT_EQ(ui.replace.prompted, c.prompted);
        EXPECT_BYTES_EQ(drives.ReadFile("D:\\docs\\a.txt"), c.a);
        EXPECT_BYTES_EQ(drives.ReadFile("D:\\docs\\b.txt"), c.b);
        EXPECT_EQ(folder->State == fsDecrypted, c.decrypted);
        if (c.decrypted) {
            EXPECT_BYTES_EQ(drives.ReadFile("D:\\docs\\c.txt"), "new c");
            // Only when the first answer was No is a file skipped, and only then is the
            // wrong-checksum message withheld.
            const bool skipped = c.answers.front() == rrNo;
            EXPECT_EQ(ui.messages.size(), skipped ? 0u : 1u) << MessagesOf(ui);
        } else {
            // After Cancel, c.txt is not restored, the archive is unchanged and no message is
            // shown.
            EXPECT_FALSE(drives.Platform().Exists("D:\\docs\\c.txt"));
            EXPECT_BYTES_EQ(DefinitionBytes(*folder, 'D'), archive);
            EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
        }
        // Attributes are reset before the next case rewrites these files.
        drives.Platform().SetAttributes("D:\\docs\\a.txt", faArchive);
        drives.Platform().SetAttributes("D:\\docs\\b.txt", faArchive);
    }
}

} // namespace
} // namespace bs::test
