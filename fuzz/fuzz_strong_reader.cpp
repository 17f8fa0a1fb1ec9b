// SPDX-License-Identifier: GPL-3.0-or-later
// The strong format's reader, as a decryption meets a definition file. The first input byte
// says what the rest is:
//   even: a whole definition file, read as the decryption reads one (its plain part, then the
//         archive under the fixed folder's secret key);
//   odd:  the plain bytes of an archive, sealed to the fixed folder's public key before they
//         are read. Anyone who can read a definition file holds that public key and can write
//         such an archive, so the record parser behind the authentication is input too.
// Every record handed out is within the format's limits, a file hands out exactly its size,
// and the reader always ends.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "cipher/strong/ArchiveRecords.h"
#include "cipher/strong/KeySchedule.h"
#include "cipher/strong/PlainPart.h"

namespace {

using namespace bs::strong;

class MemorySource : public ByteSource {
public:
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::int64_t Read(std::uint8_t* buffer, std::size_t count) override {
        const std::size_t n = std::min(count, size_ - position_);
        std::copy_n(data_ + position_, n, buffer);
        position_ += n;
        return static_cast<std::int64_t>(n);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

class MemorySink : public ByteSink {
public:
    bool Write(const std::uint8_t* data, std::size_t count) override {
        bytes.insert(bytes.end(), data, data + count);
        return true;
    }
    std::vector<std::uint8_t> bytes;
};

// One folder's keys for the whole run (the cheapest key derivation: this is not about it).
struct Folder {
    Folder() {
        part.name = "Vault";
        part.directories = {"C:\\docs"};
        FUZZ_CHECK(CreateFolderKeys("fuzzing password", CheapestKdfParameters(), part, secret) ==
                       Status::Ok,
                   "no folder keys");
        plainPart = SerialisePlainPart(part);
    }
    PlainPart part;
    SecretKey secret;
    std::vector<std::uint8_t> plainPart;
};

const Folder& TheFolder() {
    static const Folder folder;
    return folder;
}

// Reads a whole definition file as the decryption does; every record is checked.
void ReadDefinition(const std::uint8_t* data, std::size_t size) {
    MemorySource source(data, size);
    PlainPart part;
    std::vector<std::uint8_t> bytes;
    if (ReadPlainPart(source, part, bytes) != Status::Ok)
        return;
    FUZZ_CHECK(bytes.size() <= size, "the plain part is longer than the file");
    FUZZ_CHECK(KdfParametersAcceptable(part.kdf), "parameters out of bounds were taken");
    ArchiveReader reader;
    if (reader.Begin(source, part, TheFolder().secret, bytes) != Status::Ok)
        return;
    std::vector<std::uint8_t> buffer(4096);
    // Each record costs at least one input byte: more records than bytes is a loop.
    for (std::size_t records = 0; records <= size; ++records) {
        EntryRecord entry;
        bool atEnd = false;
        if (reader.Next(entry, atEnd) != Status::Ok || atEnd)
            return;
        FUZZ_CHECK(!entry.path.empty(), "a record without a path");
        FUZZ_CHECK(entry.size <= kMaxEntrySize, "a size beyond the format's limit");
        FUZZ_CHECK(entry.time.nanoseconds < bs::kNanosecondsPerSecond, "a second of nanoseconds");
        if (entry.kind == EntryRecord::Kind::Directory)
            FUZZ_CHECK(entry.size == 0, "a directory with data");
        std::uint64_t handed = 0;
        for (;;) {
            std::size_t got = 0;
            if (reader.ReadData(buffer.data(), buffer.size(), got) != Status::Ok)
                return;
            if (got == 0)
                break;
            handed += got;
            FUZZ_CHECK(handed <= entry.size, "more data than the record's size");
        }
        FUZZ_CHECK(handed == entry.size, "a file ended before its size");
    }
    FUZZ_CHECK(false, "more records than input bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const Folder& folder = TheFolder();
    if (data[0] % 2 == 0) {
        ReadDefinition(data + 1, size - 1);
        return 0;
    }
    MemorySink sink;
    sink.bytes = folder.plainPart;
    SealedStreamWriter writer;
    FUZZ_CHECK(writer.Begin(sink, folder.part.publicKey, folder.plainPart) == Status::Ok &&
                   writer.Write(data + 1, size - 1) == Status::Ok && writer.Finish() == Status::Ok,
               "sealing failed");
    ReadDefinition(sink.bytes.data(), sink.bytes.size());
    return 0;
}
