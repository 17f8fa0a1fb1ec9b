// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "cipher/strong/ArchiveRecords.h"
#include "cipher/strong/StrongTestSupport.h"

namespace bs::strong {
namespace {

using test::DecryptFile;
using test::EncryptedFile;
using test::StoredEntry;

// This password is shared by every Folder and every DecryptFile call that expects success.
const std::string kPassword = "a sound password";

// Each Folder makes its own keys for a fresh sample plain part. Two Folders in one test therefore
// hold independent secrets.
struct Folder {
    PlainPart part = test::SamplePlainPart();
    SecretKey secret;
    Folder() {
        EXPECT_EQ(CreateFolderKeys(kPassword, CheapestKdfParameters(), part, secret), Status::Ok);
    }
};

// The metadata is fixed so that ExpectSame can compare every field. The time has negative seconds
// and the largest nanosecond value to test signed seconds and the full nanosecond range.
StoredEntry File(const std::string& path, std::string data, std::uint32_t mode = 0644) {
    StoredEntry entry;
    entry.record.kind = EntryRecord::Kind::File;
    entry.record.path = path;
    entry.record.size = data.size();
    entry.record.dosTime = 0x5A8C6B21;
    entry.record.attributes = 0x21;
    entry.record.mode = mode;
    entry.record.time = {-1234567890123, 999999999}; // before 1970, the last nanosecond
    entry.data = std::move(data);
    return entry;
}

// A directory carries no data and leaves size at its default. Its time has a nanosecond value of
// 1, so the smallest non-zero fraction must survive too.
StoredEntry Directory(const std::string& path) {
    StoredEntry entry;
    entry.record.kind = EntryRecord::Kind::Directory;
    entry.record.path = path;
    entry.record.dosTime = 0x5A8C0000;
    entry.record.attributes = 0x10;
    entry.record.mode = 0755;
    entry.record.time = {4102444800, 1}; // 2100-01-01
    return entry;
}

// The bytes are deterministic and vary with position, so a misplaced or repeated chunk changes the
// content. For example, i = 1 gives 7919 >> 3 = 989, kept as its low byte 221.
std::string Pattern(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7919) >> 3);
    return data;
}

// Entries are compared in order. Every read record must carry exactTime, whatever the written
// record held.
void ExpectSame(const std::vector<StoredEntry>& read, const std::vector<StoredEntry>& written) {
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        const auto& r = read[i].record;
        const auto& w = written[i].record;
        EXPECT_EQ(r.kind, w.kind);
        EXPECT_EQ(r.path, w.path);
        EXPECT_EQ(r.size, w.size);
        EXPECT_EQ(r.dosTime, w.dosTime);
        EXPECT_EQ(r.attributes, w.attributes);
        EXPECT_EQ(r.mode, w.mode);
        EXPECT_TRUE(r.exactTime);
        EXPECT_EQ(r.time, w.time);
        EXPECT_TRUE(read[i].data == written[i].data) << r.path;
    }
}

// The sizes cover empty data, a few bytes, exactly one chunk, and two chunks plus 5 bytes. A
// directory sits among the files, and paths with non-ASCII characters are included.
TEST(StrongArchive, RoundTripsFilesOfEverySizeAroundTheChunkSize) {
    Folder folder;
    const std::vector<StoredEntry> written = {
        File("C:\\docs\\empty.txt", ""),
        File("C:\\docs\\letter.txt", "Dear reader", 0600),
        Directory("C:\\docs\\kept empty"),
        File("C:\\Übersicht\\one chunk.bin", Pattern(kChunkSize)),
        File("C:\\Übersicht\\more.bin", Pattern(2 * kChunkSize + 5)),
    };
    std::vector<StoredEntry> read;
    ASSERT_EQ(DecryptFile(EncryptedFile(folder.part, written), kPassword, read), Status::Ok);
    ExpectSame(read, written);
}

TEST(StrongArchive, AnEmptyArchiveRoundTrips) {
    Folder folder;
    // read starts non-empty, so the check shows that DecryptFile clears it rather than appending
    // to it.
    std::vector<StoredEntry> read{File("C:\\x", "y")};
    ASSERT_EQ(DecryptFile(EncryptedFile(folder.part, {}), kPassword, read), Status::Ok);
    EXPECT_TRUE(read.empty());
}

TEST(StrongArchive, TheWrongPasswordIsReportedAsSuch) {
    Folder folder;
    std::vector<StoredEntry> read;
    EXPECT_EQ(
        DecryptFile(EncryptedFile(folder.part, {File("C:\\docs\\a", "b")}), "not it at all", read),
        Status::WrongPassword);
    // A refused password must leave no partial entries behind.
    EXPECT_TRUE(read.empty());
}

TEST(StrongArchive, NothingOfTheFilesIsVisibleInTheFile) {
    Folder folder;
    const auto file =
        EncryptedFile(folder.part, {File("C:\\docs\\secret-plan.txt", "the contents of the plan")});
    // The search runs over the raw bytes of the file, so any path fragment, content or password
    // stored as plain text would be found.
    const std::string text(file.begin(), file.end());
    EXPECT_EQ(text.find("secret-plan"), std::string::npos);
    EXPECT_EQ(text.find("contents of the plan"), std::string::npos);
    EXPECT_EQ(text.find(kPassword), std::string::npos);
}

TEST(StrongArchive, AnEditedDirectoryInThePlainPartIsDetected) {
    // Even with its hash recomputed (as a deliberate edit would), the plain part is bound to
    // the stream.
    Folder folder;
    auto file = EncryptedFile(folder.part, {File("C:\\docs\\a.txt", "alpha")});
    // The copy overwrites the first plainSize bytes of the file, which relies on the serialised
    // plain part opening the file. The equal-size assertion keeps every later byte at its original
    // offset.
    const std::size_t plainSize = SerialisePlainPart(folder.part).size();
    PlainPart edited = folder.part;
    edited.directories[0] = "C:\\dacs";
    const auto editedPlain = SerialisePlainPart(edited);
    ASSERT_EQ(editedPlain.size(), plainSize);
    std::copy(editedPlain.begin(), editedPlain.end(), file.begin());
    std::vector<StoredEntry> read;
    EXPECT_EQ(DecryptFile(file, kPassword, read), Status::Damaged);
    EXPECT_TRUE(read.empty());
}

TEST(StrongArchive, EverySingleByteFlipIsRefusedAsDamage) {
    Folder folder;
    const auto file = EncryptedFile(
        folder.part, {File("C:\\docs\\a.txt", "alpha"), File("C:\\Übersicht\\b.txt", "beta")});
    // Every byte position is flipped in turn, with one full decryption each. Any of the four
    // refusals passes; no flip may give Ok or WrongPassword.
    for (std::size_t i = 0; i < file.size(); ++i) {
        auto flipped = file;
        flipped[i] ^= 0x01;
        std::vector<StoredEntry> read;
        const Status status = DecryptFile(flipped, kPassword, read);
        EXPECT_TRUE(status == Status::Damaged || status == Status::NotStrong ||
                    status == Status::Unsupported || status == Status::NewerVersion)
            << "byte " << i << " gave status " << static_cast<int>(status);
    }
}

TEST(StrongArchive, AnArchiveSealedToAnotherFolderDoesNotOpen) {
    Folder mine;
    Folder other;
    const auto theirs = EncryptedFile(other.part, {File("C:\\docs\\a", "b")});
    // The plain part is read from the other folder's file, then the reader is given this folder's
    // part and secret. The sealed key must fail to open against them.
    test::MemorySource source(theirs);
    PlainPart part;
    std::vector<std::uint8_t> plain;
    ASSERT_EQ(ReadPlainPart(source, part, plain), Status::Ok);
    ArchiveReader reader;
    EXPECT_EQ(reader.Begin(source, mine.part, mine.secret, plain), Status::Damaged);
}

// Changes to the chunk sequence of an archive of four chunks.
struct StreamEdit {
    // name labels the instantiated test and its printed parameter.
    const char* name;
    // The edits are captureless lambdas, which convert to this function pointer. firstChunk is the
    // offset of the first sealed chunk.
    void (*apply)(std::vector<std::uint8_t>& file, std::size_t firstChunk);
};

std::vector<std::uint8_t> Chunk(const std::vector<std::uint8_t>& file, std::size_t first,
                                std::size_t index) {
    // The end is clipped to the file end, so the short final chunk comes out shorter than
    // kSealedChunkSize.
    const auto begin = file.begin() + static_cast<std::ptrdiff_t>(first + index * kSealedChunkSize);
    const auto end = std::min(begin + static_cast<std::ptrdiff_t>(kSealedChunkSize), file.end());
    return {begin, end};
}

// The archive has three full sealed chunks and a short fourth one. Offsets count from the first
// chunk, so "2 * kSealedChunkSize" keeps chunks 0 and 1, and "3 *" drops only the short final
// chunk.
const StreamEdit kStreamEdits[] = {
    {"CutAtAChunkBoundary",
     [](auto& f, std::size_t first) { f.resize(first + 2 * kSealedChunkSize); }},
    {"CutInsideTheFinalChunk", [](auto& f, std::size_t) { f.resize(f.size() - 1); }},
    {"CutToTheKeyAndHeader", [](auto& f, std::size_t first) { f.resize(first); }},
    {"TwoChunksSwapped",
     [](auto& f, std::size_t first) {
         // The first range is chunk 0 and the second starts at chunk 1, so chunks 0 and 1 trade
         // places and the file size stays the same.
         std::swap_ranges(f.begin() + static_cast<std::ptrdiff_t>(first),
                          f.begin() + static_cast<std::ptrdiff_t>(first + kSealedChunkSize),
                          f.begin() + static_cast<std::ptrdiff_t>(first + kSealedChunkSize));
     }},
    {"AChunkRepeated",
     [](auto& f, std::size_t first) {
         const auto second = Chunk(f, first, 1);
         // The copy of chunk 1 goes in after chunk 0, so chunk 1 appears twice in a row.
         f.insert(f.begin() + static_cast<std::ptrdiff_t>(first + kSealedChunkSize), second.begin(),
                  second.end());
     }},
    {"AChunkAppended",
     [](auto& f, std::size_t first) {
         const auto second = Chunk(f, first, 1);
         f.insert(f.end(), second.begin(), second.end());
     }},
    {"AByteAppended", [](auto& f, std::size_t) { f.push_back(0); }},
    {"TheFinalChunkDropped",
     [](auto& f, std::size_t first) { f.resize(first + 3 * kSealedChunkSize); }},
};

// googletest calls this to print a parameter, so failures show the edit's name instead of raw
// bytes.
void PrintTo(const StreamEdit& edit, std::ostream* os) {
    *os << edit.name;
}

class StrongStreamEdit : public ::testing::TestWithParam<StreamEdit> {};

TEST_P(StrongStreamEdit, IsDetected) {
    Folder folder;
    const std::vector<StoredEntry> written = {File("C:\\docs\\big.bin", Pattern(3 * kChunkSize))};
    auto file = EncryptedFile(folder.part, written);
    // first skips the serialised plain part, the sealed key and the stream header.
    const std::size_t first =
        SerialisePlainPart(folder.part).size() + kSealedKeySize + kStreamHeaderSize;
    // The record (35 bytes and the path) and the end record (9) spill into a fourth chunk.
    ASSERT_EQ(file.size(), first + 3 * kSealedChunkSize + 35 + written[0].record.path.size() + 9 +
                               kChunkTagSize);
    GetParam().apply(file, first);
    std::vector<StoredEntry> read;
    EXPECT_EQ(DecryptFile(file, kPassword, read), Status::Damaged);
}

// The name generator gives each instance the edit's name, such as
// Edits/StrongStreamEdit.IsDetected/TwoChunksSwapped.
INSTANTIATE_TEST_SUITE_P(Edits, StrongStreamEdit, ::testing::ValuesIn(kStreamEdits),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bs::strong
