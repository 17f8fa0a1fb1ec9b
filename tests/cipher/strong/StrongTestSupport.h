// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Memory streams and a whole-file encrypt/decrypt for the strong format's tests.
#include <cstring>
#include <string>
#include <vector>

#include "cipher/strong/ArchiveRecords.h"
#include "cipher/strong/KeySchedule.h"

namespace bs::test {

// Keeps every written byte in bytes, in order, and never reports a failed write; callers read
// bytes once the writer has finished.
class MemorySink : public strong::ByteSink {
public:
    bool Write(const std::uint8_t* data, std::size_t count) override {
        bytes.insert(bytes.end(), data, data + count);
        return true;
    }
    std::vector<std::uint8_t> bytes;
};

class MemorySource : public strong::ByteSource {
public:
    // Holds a reference, not a copy, so the vector must outlive the source; in DecryptFile the
    // caller's file does.
    explicit MemorySource(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    std::int64_t Read(std::uint8_t* buffer, std::size_t count) override {
        // Clamps the request to what remains, so position_ never passes the end and a read at the
        // end returns 0: with 10 bytes, position 8 and count 1000, take is 2.
        const std::size_t take = std::min(count, bytes_.size() - position_);
        std::memcpy(buffer, bytes_.data() + position_, take);
        position_ += take;
        return static_cast<std::int64_t>(take);
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t position_ = 0;
};

struct StoredEntry {
    strong::EntryRecord record;
    std::string data;
};

inline strong::PlainPart SamplePlainPart() {
    strong::PlainPart part;
    part.name = "Letters";
    part.directories = {"C:\\docs", "C:\\Übersicht"};
    part.fileId = "123456";
    part.driveLetter = 'C';
    return part;
}

// A complete encrypted definition file for the entries, signed when a writer key is given (the
// plain part must then name its public key).
inline std::vector<std::uint8_t> EncryptedFile(const strong::PlainPart& part,
                                               const std::vector<StoredEntry>& entries,
                                               const strong::WriterKey* writerKey = nullptr) {
    MemorySink sink;
    // The serialised plain part goes ahead of the stream and the same bytes are handed to Begin.
    const auto plain = strong::SerialisePlainPart(part);
    sink.Write(plain.data(), plain.size());
    strong::ArchiveWriter writer;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_EQ(writer.Begin(sink, part.publicKey, plain, writerKey), strong::Status::Ok);
    for (const auto& entry : entries) {
        EXPECT_EQ(writer.AddEntry(entry.record), strong::Status::Ok);
        EXPECT_EQ(writer.AddData(reinterpret_cast<const std::uint8_t*>(entry.data.data()),
                                 entry.data.size()),
                  strong::Status::Ok);
    }
    EXPECT_EQ(writer.Finish(), strong::Status::Ok);
    return sink.bytes;
}

// Reads a whole encrypted definition file with the password, as a decryption would.
inline strong::Status DecryptFile(const std::vector<std::uint8_t>& file,
                                  const std::string& password, std::vector<StoredEntry>& entries) {
    // Cleared first, so after a failing status entries holds only the entries read in full before
    // it.
    entries.clear();
    MemorySource source(file);
    strong::PlainPart part;
    std::vector<std::uint8_t> plain;
    // The plain part is read from the same source, leaving it positioned where the stream begins
    // for reader.Begin.
    if (auto s = strong::ReadPlainPart(source, part, plain); s != strong::Status::Ok)
        return s;
    strong::SecretKey secret;
    if (auto s = strong::UnwrapSecretKey(part, password, secret); s != strong::Status::Ok)
        return s;
    strong::ArchiveReader reader;
    if (auto s = reader.Begin(source, part, secret, plain); s != strong::Status::Ok)
        return s;
    for (;;) {
        StoredEntry entry;
        bool atEnd = false;
        if (auto s = reader.Next(entry.record, atEnd); s != strong::Status::Ok)
            return s;
        if (atEnd)
            return strong::Status::Ok;
        std::uint8_t buffer[1000];
        std::size_t got = 0;
        // Reads chunks of at most 1000 bytes until ReadData gives 0: an entry of 2500 bytes may
        // take 1000, 1000, 500, then 0; an empty one takes a single read of 0.
        do {
            if (auto s = reader.ReadData(buffer, sizeof buffer, got); s != strong::Status::Ok)
                return s;
            entry.data.append(reinterpret_cast<const char*>(buffer), got);
        } while (got > 0);
        // Pushed only after its data ended, so a failure mid-entry leaves that entry out.
        entries.push_back(entry);
    }
}

} // namespace bs::test
