// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The archive inside the secret stream: one record per file (its path, size, time, attributes
// and mode, then its bytes) or per directory, closed by an end record with the record count.
// Nothing may follow the end record, but in version 3 the writer key's signature when the plain
// part names a writer key. From version 2 on, records end with the exact UTC time.
#include <cstdint>
#include <memory>
#include <string>

#include "cipher/strong/SecretStream.h"
#include "cipher/strong/WriterKey.h"
#include "common/FileTime.h"

namespace bs::strong {

struct EntryRecord {
    enum class Kind : std::uint8_t { File = kRecordFile, Directory = kRecordDirectory };
    Kind kind = Kind::File;
    std::string path;       // UTF-8 DOS path
    std::uint64_t size = 0; // files only
    std::int32_t dosTime = 0;
    std::uint32_t attributes = 0; // DOS attributes
    std::uint32_t mode = 0;       // permission bits (mode & 07777)
    // The last write exactly (version 2 on); a version 1 record has only the DOS time.
    bool exactTime = false;
    FileTime time;
};

inline constexpr std::uint64_t kMaxEntrySize = std::uint64_t(INT64_MAX);

class ArchiveWriter {
public:
    // With a writer key the archive is signed: plainPart must then name its public key (and
    // must not without one).
    Status Begin(ByteSink& sink, const std::array<std::uint8_t, kKeySize>& publicKey,
                 const std::vector<std::uint8_t>& plainPart, const WriterKey* writer = nullptr);
    // Records are laid out as kVersion has them (the plain part a writer writes is always of
    // that version). A file's record must be followed by exactly its size in AddData calls.
    Status AddEntry(const EntryRecord& entry);
    Status AddData(const std::uint8_t* data, std::size_t count);
    Status Finish();

private:
    Status Emit(const std::uint8_t* data, std::size_t count); // hashed when signing

    SealedStreamWriter stream_;
    const WriterKey* writer_ = nullptr;
    std::unique_ptr<SignedHash> hash_;
    std::uint64_t records_ = 0;
    std::uint64_t pending_ = 0; // data bytes the current file still owes
};

class ArchiveReader {
public:
    // Forged when a version-3 plain part names a writer key that is not the one the secret key
    // derives.
    Status Begin(ByteSource& source, const PlainPart& part, const SecretKey& secret,
                 const std::vector<std::uint8_t>& plainPart);
    // The next record; atEnd is set (and the stream proved complete) at the end record. The
    // data a file record leaves unread is skipped. A signed archive whose signature is not
    // the folder's writer key's ends with Forged instead.
    Status Next(EntryRecord& entry, bool& atEnd);
    // Up to count bytes of the current file's data; got is 0 once it is all read.
    Status ReadData(std::uint8_t* out, std::size_t count, std::size_t& got);

private:
    Status Exact(std::uint8_t* out, std::size_t count);

    Status CheckSignature();

    SealedStreamReader stream_;
    WriterPublicKey writerKey_{}; // derived from the secret key; zero: unsigned
    std::unique_ptr<SignedHash> hash_;
    std::uint16_t version_ = kVersion;
    std::uint64_t records_ = 0;
    std::uint64_t remaining_ = 0;
};

} // namespace bs::strong
