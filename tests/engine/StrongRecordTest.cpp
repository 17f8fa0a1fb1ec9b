// SPDX-License-Identifier: GPL-3.0-or-later
// A strong archive whose records the program could not have written (hand-made, damaged or
// hostile) restores nothing: every path and count is checked before the run uses it.
#include <gtest/gtest.h>

#include <filesystem>

#include "cipher/strong/Bytes.h"
#include "cipher/strong/KdfMemory.h"
#include "cipher/strong/SecretStream.h"
#include "engine/EngineFixture.h"
#include "engine/EngineSupport.h"
#include "engine/StrongDefinition.h"
#include "engine/StrongDriveArchive.h"
#include "engine/WriterKeys.h"
#include "lang/GlobalTexts.h"

namespace bs::test {
namespace {

const std::string kPassword = "a strong password for records";

// A file record's bytes, laid out as any writer of the format would.
std::string FileRecord(const std::string& utf8Path, const std::string& data) {
    std::vector<std::uint8_t> bytes{strong::kRecordFile};
    strong::AppendLE(bytes, utf8Path.size(), 2);
    bytes.insert(bytes.end(), utf8Path.begin(), utf8Path.end());
    strong::AppendLE(bytes, data.size(), 8);
    strong::AppendLE(bytes, 0x58210000, 4);
    strong::AppendLE(bytes, faArchive, 4);
    strong::AppendLE(bytes, 0644, 4);
    strong::AppendLE(bytes, 1704067200, 8); // 2024-01-01 00:00 UTC
    strong::AppendLE(bytes, 0, 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return {bytes.begin(), bytes.end()};
}

// Shaped like a file record, but a single four-byte zero stands where a file record has its
// eight-byte size and the four-byte field after it, and no data follows.
std::string DirectoryRecord(const std::string& utf8Path) {
    std::vector<std::uint8_t> bytes{strong::kRecordDirectory};
    strong::AppendLE(bytes, utf8Path.size(), 2);
    bytes.insert(bytes.end(), utf8Path.begin(), utf8Path.end());
    strong::AppendLE(bytes, 0, 4);
    strong::AppendLE(bytes, faDirectory, 4);
    strong::AppendLE(bytes, 0755, 4);
    strong::AppendLE(bytes, 1704067200, 8);
    strong::AppendLE(bytes, 0, 4);
    return {bytes.begin(), bytes.end()};
}

// The count is written as given, so a test can state fewer records than it wrote.
std::string EndRecord(std::uint64_t count) {
    std::vector<std::uint8_t> bytes{strong::kRecordEnd};
    strong::AppendLE(bytes, count, 8);
    return {bytes.begin(), bytes.end()};
}

// Collects the archive in memory; Write always succeeds.
class MemorySink : public strong::ByteSink {
public:
    bool Write(const std::uint8_t* data, std::size_t count) override {
        bytes.append(reinterpret_cast<const char*>(data), count);
        return true;
    }
    std::string bytes;
};

// SetUp leaves C:\docs holding keep.txt under a decrypted strong folder whose definition file is
// written; WriteArchive then expects KeptWriterKey to find a writer key for it.
class StrongRecords : public EngineTest {
protected:
    void SetUp() override {
        folder_ = std::make_unique<TFolder>(context, "Vault", "");
        folder_->IsEncrypted();
        folder_->Format = FolderFormat::Strong;
        folder_->StrongKdf = strong::CheapestKdfParameters();
        ASSERT_TRUE(folder_->SetStrongPassword(kPassword));
        folder_->SetDirectories({"C:\\docs"});
        ASSERT_TRUE(drives.WriteFile("C:\\docs\\keep.txt", "kept"));
        ASSERT_TRUE(folder_->WriteDefinition()) << MessagesOf(ui);
    }

    // C:'s definition file with an archive holding exactly these records, signed with the
    // writer key this computer keeps for the folder.
    std::string WriteArchive(const std::string& records) {
        // The plain part goes out first and the sealed stream begins after it; the signature
        // covers the stream's head followed by the records and is written sealed after them, then
        // Finish closes the stream. The bytes replace C:'s definition file and are returned so a
        // refused case can check the file was left untouched.
        MemorySink sink;
        const auto plain =
            StrongPlainPart(*folder_, {"C:\\docs"}, strong::NewRunIdentity(1704067200 + ++runs_));
        sink.Write(plain.data(), plain.size());
        strong::SealedStreamWriter writer;
        EXPECT_EQ(writer.Begin(sink, folder_->StrongKeys.publicKey, plain), strong::Status::Ok);
        const auto key = KeptWriterKey(context, *folder_);
        EXPECT_TRUE(key);
        strong::SignedHash hash;
        hash.Add(writer.Head().data(), writer.Head().size());
        hash.Add(reinterpret_cast<const std::uint8_t*>(records.data()), records.size());
        const strong::Signature signature = key->Sign(hash.Final());
        EXPECT_EQ(
            writer.Write(reinterpret_cast<const std::uint8_t*>(records.data()), records.size()),
            strong::Status::Ok);
        EXPECT_EQ(writer.Write(signature.data(), signature.size()), strong::Status::Ok);
        EXPECT_EQ(writer.Finish(), strong::Status::Ok);
        EXPECT_TRUE(drives.WriteFile(folder_->DefinitionFile('C'), sink.bytes));
        return sink.bytes;
    }

    std::unique_ptr<TFolder> folder_;
    std::uint64_t runs_ = 0; // each archive a later encryption than the one before
};

TEST_F(StrongRecords, PathsAtAndBeyondTheirBoundsAreCheckedBeforeUse) {
    const std::string name246(246, 'n'); // after "C:\docs\": 254 characters
    // 246 characters in two components, 492 bytes of UTF-8 (each within a host name's bounds).
    std::string accents;
    for (int i = 0; i < 246; ++i)
        accents += i == 120 ? "\\" : "\xC3\xA9";
    // count is the value written into the end record; accepted says whether the decryption must
    // restore the case's entry.
    struct Case {
        const char* name;
        std::string records; // the end record follows
        std::uint64_t count;
        bool accepted;
    };
    // Besides lengths, the refused cases cover a path without a drive, a bare drive root, bytes
    // that are not UTF-8 or outside code page 1252, a NUL or slash in a name, a duplicate path,
    // and an end count of 0 after one record.
    const Case cases[] = {
        {"an ordinary path", FileRecord("C:\\docs\\a.txt", "alpha"), 1, true},
        {"a path of 254 characters", FileRecord("C:\\docs\\" + name246, "alpha"), 1, true},
        {"a path of 254 characters in 499 bytes", FileRecord("C:\\docs\\" + accents, "a"), 1, true},
        {"a path of 255 characters", FileRecord("C:\\docs\\" + name246 + "x", "alpha"), 1, false},
        {"a path of 255 characters in 501 bytes",
         FileRecord("C:\\docs\\" + accents + "\xC3\xA9", "a"), 1, false},
        {"an empty path", FileRecord("", "alpha"), 1, false},
        {"an empty directory path", DirectoryRecord("") + FileRecord("C:\\docs\\a.txt", "a"), 2,
         false},
        {"a path without its drive", FileRecord("docs\\a.txt", "alpha"), 1, false},
        {"a drive and nothing else", DirectoryRecord("C:\\") + FileRecord("C:\\docs\\a", "a"), 2,
         false},
        {"a path that is not UTF-8", FileRecord("C:\\docs\\caf\xE9", "alpha"), 1, false},
        {"a path code page 1252 cannot hold", FileRecord("C:\\docs\\\xE6\x97\xA5", "alpha"), 1,
         false},
        {"a record count one short", FileRecord("C:\\docs\\a.txt", "alpha"), 0, false},
        {"the folder's own directory", DirectoryRecord("C:\\docs") + FileRecord("C:\\docs\\a", "a"),
         2, true},
        {"a NUL inside a name", FileRecord(std::string("C:\\docs\\a\0b", 11), "alpha"), 1, false},
        {"a slash inside a name", FileRecord("C:\\docs\\a/b", "alpha"), 1, false},
        {"the same path twice", FileRecord("C:\\docs\\a", "one") + FileRecord("C:\\docs\\a", "two"),
         2, false},
    };
    const std::string& damaged = Texts().Msg_StrongDamaged.Text();
    // Each case writes a new archive over the same folder and loads afresh; Decrypt returns true
    // whether or not the records are taken, and keep.txt, never archived, stays as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archive = WriteArchive(c.records + EndRecord(c.count));
        ui.messages.clear();
        auto set = LoadSet();
        ASSERT_EQ(set->Folders.size(), 1u) << MessagesOf(ui);
        TFolder& loaded = *set->Folders.front().Folder;
        ASSERT_TRUE(loaded.IsEncrypted()) << MessagesOf(ui);
        EXPECT_TRUE(loaded.Decrypt(kPassword)); // never taken for a wrong password
        EXPECT_EQ(drives.ReadFile("C:\\docs\\keep.txt"), "kept");
        std::vector<SearchRec> entries;
        // faAnyFile without faVolumeId also lists directories and hidden files, so a restored
        // directory counts as an entry.
        drives.Platform().FindFiles("C:\\docs\\*.*", faAnyFile & ~faVolumeId, entries);
        std::vector<std::string> restored;
        for (const SearchRec& rec : entries)
            if (rec.Name != "." && rec.Name != ".." && rec.Name != "keep.txt")
                restored.push_back("C:\\docs\\" + rec.Name);
        if (c.accepted) {
            EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
            EXPECT_EQ(loaded.State, fsDecrypted);
            EXPECT_EQ(restored.size(), 1u); // a file or the directory holding it
        } else {
            // A refused case must name the damage, leave the archive byte for byte, and restore no
            // entry under C:\docs.
            ASSERT_FALSE(ui.messages.empty());
            EXPECT_NE(ui.messages.back().text.find(damaged), std::string::npos) << MessagesOf(ui);
            EXPECT_BYTES_EQ(drives.ReadFile(folder_->DefinitionFile('C')), archive);
            EXPECT_TRUE(restored.empty()) << (restored.empty() ? "" : restored.front());
        }
        // Removing the restored entries returns C:\docs to keep.txt alone before the next case.
        for (const std::string& path : restored)
            std::filesystem::remove_all(drives.HostPath(path));
    }
}

// The archive reader itself refuses what no run may see, whatever the run does after it.
TEST_F(StrongRecords, TheDriveReaderHandsOutOnlyPathsOfADrive) {
    // The secret key is unwrapped directly, so the drive reader is opened with no folder
    // decryption around it.
    strong::SecretKey secret;
    ASSERT_EQ(strong::UnwrapSecretKey(folder_->StrongKeys, kPassword, secret), strong::Status::Ok);
    const std::string name246(246, 'n');
    // The reader takes a path of 254 characters and one on any drive letter, Z: included, and
    // refuses 255 characters, a bare root, a lowercase drive letter, a path without a drive, a
    // second character other than a colon, and forward slashes.
    const struct {
        std::string path;
        bool accepted;
    } cases[] = {
        {"C:\\docs\\" + name246, true},
        {"C:\\docs\\" + name246 + "x", false},
        {"Z:\\a", true},
        {"C:\\", false},
        {"c:\\docs\\a", false},
        {"docs\\a.txt", false},
        {"CC\\docs", false},
        {"C:/docs/a", false},
    };
    // Each path goes into a one-record archive of an empty file; only the first Next is checked,
    // and an accepted path must come back unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        WriteArchive(FileRecord(c.path, "") + EndRecord(1));
        BlockPool pool;
        StrongDriveArchive archive;
        ASSERT_EQ(
            archive.Open(drives.Platform(), folder_->DefinitionFile('C'), secret, pool, nullptr),
            strong::Status::Ok);
        ArchiveEntryInfo entry;
        bool atEnd = false;
        EXPECT_EQ(archive.Next(entry, atEnd),
                  c.accepted ? strong::Status::Ok : strong::Status::Damaged);
        if (c.accepted) {
            EXPECT_EQ(entry.path, c.path);
        }
    }
}

// A memory probe reporting zero bytes available: a known amount, not an empty optional.
std::optional<std::uint64_t> NoMemory() {
    return 0;
}

TEST_F(StrongRecords, TooLittleMemoryForTheKeyDerivationIsSaidAndRestoresNothing) {
    folder_->Encrypt();
    ASSERT_EQ(folder_->State, fsEncrypted) << MessagesOf(ui);
    const std::string archive = drives.ReadFile(folder_->DefinitionFile('C'));
    ui.messages.clear();
    {
        // SetMemoryProbe returns the probe it replaces, which is put back inside the block before
        // any check, so the later load and decryption see the real probe.
        const strong::MemoryProbe previous = strong::SetMemoryProbe(&NoMemory);
        auto set = LoadSet();
        // Not a wrong password: the user is told what is missing.
        EXPECT_TRUE(set->Folders.front().Folder->Decrypt(kPassword));
        strong::SetMemoryProbe(previous);
    }
    // The single message names the missing memory; nothing is restored and the archive is
    // unchanged, and with the probe back the same archive decrypts.
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, WithSubject(Texts().Msg_StrongNoMemory.Text(), folder_->Name));
    EXPECT_FALSE(drives.Platform().Exists("C:\\docs\\keep.txt"));
    EXPECT_BYTES_EQ(drives.ReadFile(folder_->DefinitionFile('C')), archive);
    auto set = LoadSet();
    EXPECT_TRUE(set->Folders.front().Folder->Decrypt(kPassword)) << MessagesOf(ui);
    EXPECT_EQ(drives.ReadFile("C:\\docs\\keep.txt"), "kept");
}

// A password checked before a change (the tool's passwd, the dialog's old password) with too
// little memory for the derivation is not a wrong password: the caller says what is missing.
TEST_F(StrongRecords, TooLittleMemoryToCheckAPasswordIsNoWrongPassword) {
    {
        const strong::MemoryProbe previous = strong::SetMemoryProbe(&NoMemory);
        // With no memory for the derivation the right and the wrong password both give
        // OutOfMemory, as neither can be checked.
        EXPECT_EQ(folder_->CheckStrongPassword(kPassword), strong::Status::OutOfMemory);
        EXPECT_EQ(folder_->CheckStrongPassword("not the password"), strong::Status::OutOfMemory);
        strong::SetMemoryProbe(previous);
    }
    // With the probe back, the same two calls tell the passwords apart.
    EXPECT_EQ(folder_->CheckStrongPassword(kPassword), strong::Status::Ok);
    EXPECT_EQ(folder_->CheckStrongPassword("not the password"), strong::Status::WrongPassword);
}

} // namespace
} // namespace bs::test
