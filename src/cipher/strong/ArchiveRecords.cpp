// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/strong/ArchiveRecords.h"

#include <algorithm>
#include <unistr.h>

#include "cipher/strong/Bytes.h"

namespace bs::strong {

namespace {

// 07777 covers the permission bits together with the set-user-ID, set-group-ID and sticky bits.
constexpr std::uint32_t kMaxMode = 07777;
constexpr std::uint32_t kMaxAttributes = 0xFFFF;
constexpr std::size_t kTailSize = 12;      // DOS time, attributes, mode
constexpr std::size_t kExactTimeSize = 12; // version 2 on: UTC seconds and nanoseconds

// u8_check returns null only for well-formed UTF-8. A path must be non-empty, at most kMaxTextSize
// bytes long and valid UTF-8, both when written and when read.
bool ValidPath(const std::string& path) {
    return !path.empty() && path.size() <= kMaxTextSize &&
           u8_check(reinterpret_cast<const std::uint8_t*>(path.data()), path.size()) == nullptr;
}

} // namespace

Status ArchiveWriter::Begin(ByteSink& sink, const std::array<std::uint8_t, kKeySize>& publicKey,
                            const std::vector<std::uint8_t>& plainPart, const WriterKey* writer) {
    records_ = 0;
    pending_ = 0;
    writer_ = writer;
    hash_.reset();
    if (Status s = stream_.Begin(sink, publicKey, plainPart); s != Status::Ok)
        return s;
    // The head is hashed before any record, and the reader hashes the same head first, so both
    // sides hash the same sequence of bytes.
    if (writer_ != nullptr) {
        hash_ = std::make_unique<SignedHash>();
        hash_->Add(stream_.Head().data(), stream_.Head().size());
    }
    return Status::Ok;
}

// Every record, data and end-record byte passes through here. The signature is written in Finish
// straight to the stream, so it is not part of the hash it signs.
Status ArchiveWriter::Emit(const std::uint8_t* data, std::size_t count) {
    if (hash_)
        hash_->Add(data, count);
    return stream_.Write(data, count);
}

Status ArchiveWriter::AddEntry(const EntryRecord& entry) {
    // Refused while the previous file still owes data, and otherwise checked against the same
    // limits Next applies after reading.
    if (pending_ != 0 || !ValidPath(entry.path) || entry.mode > kMaxMode ||
        entry.attributes > kMaxAttributes || entry.size > kMaxEntrySize ||
        entry.time.nanoseconds >= kNanosecondsPerSecond)
        return Status::Damaged;
    // Layout is the kind byte, a 2-byte path length, the path, an 8-byte size for files only, then
    // DOS time, attributes and mode at 4 bytes each, then seconds (8) and nanoseconds (4). A file
    // named "a" takes 1+2+1+8+12+12 = 36 bytes.
    std::vector<std::uint8_t> bytes;
    bytes.push_back(static_cast<std::uint8_t>(entry.kind));
    AppendLE(bytes, entry.path.size(), 2);
    bytes.insert(bytes.end(), entry.path.begin(), entry.path.end());
    if (entry.kind == EntryRecord::Kind::File)
        AppendLE(bytes, entry.size, 8);
    AppendLE(bytes, static_cast<std::uint32_t>(entry.dosTime), 4);
    AppendLE(bytes, entry.attributes, 4);
    AppendLE(bytes, entry.mode, 4);
    AppendLE(bytes, static_cast<std::uint64_t>(entry.time.seconds), 8);
    AppendLE(bytes, entry.time.nanoseconds, 4);
    ++records_;
    pending_ = entry.kind == EntryRecord::Kind::File ? entry.size : 0;
    return Emit(bytes.data(), bytes.size());
}

Status ArchiveWriter::AddData(const std::uint8_t* data, std::size_t count) {
    // Data beyond the declared size is refused. With size 5, writing 3 bytes and then 3 more fails
    // on the second call and leaves pending_ at 2.
    if (count > pending_)
        return Status::Damaged;
    pending_ -= count;
    return Emit(data, count);
}

Status ArchiveWriter::Finish() {
    if (pending_ != 0)
        return Status::Damaged;
    // The end record is the kRecordEnd byte followed by the 8-byte number of records written,
    // which Next compares with its own count.
    std::vector<std::uint8_t> bytes{kRecordEnd};
    AppendLE(bytes, records_, 8);
    if (Status s = Emit(bytes.data(), bytes.size()); s != Status::Ok)
        return s;
    if (writer_ != nullptr) {
        const Signature signature = writer_->Sign(hash_->Final());
        if (Status s = stream_.Write(signature.data(), signature.size()); s != Status::Ok)
            return s;
    }
    return stream_.Finish();
}

Status ArchiveReader::Begin(ByteSource& source, const PlainPart& part, const SecretKey& secret,
                            const std::vector<std::uint8_t>& plainPart) {
    records_ = 0;
    remaining_ = 0;
    version_ = part.version;
    hash_.reset();
    writerKey_ = {};
    if (part.Signed()) {
        // The writer key named in the plain part must be the folder's own, which only the
        // secret key (so the password or the recovery key) gives.
        // The plain part's hash rules out accidental damage, and any other key named is a
        // claim only a forger makes.
        writerKey_ = WriterKey::FromFolderSecret(secret).PublicKey();
        if (sodium_memcmp(writerKey_.data(), part.writerPublicKey.data(), kWriterKeySize) != 0)
            return Status::Forged;
    }
    // The writer-key check runs before stream_.Begin, so a claim naming another key fails first.
    if (Status s = stream_.Begin(source, part, secret, plainPart); s != Status::Ok)
        return s;
    if (part.Signed()) {
        hash_ = std::make_unique<SignedHash>();
        hash_->Add(stream_.Head().data(), stream_.Head().size());
    }
    return Status::Ok;
}

// A short read is Damaged, not an end. Only bytes that were fully read are hashed, in the same
// order ArchiveWriter::Emit hashed them.
Status ArchiveReader::Exact(std::uint8_t* out, std::size_t count) {
    std::size_t got = 0;
    if (Status s = stream_.Read(out, count, got); s != Status::Ok)
        return s;
    if (got != count)
        return Status::Damaged;
    if (hash_)
        hash_->Add(out, count);
    return Status::Ok;
}

// After the end record: the signature over everything before it, by the folder's writer key.
Status ArchiveReader::CheckSignature() {
    if (!hash_)
        return Status::Ok;
    Signature signature{};
    std::size_t got = 0;
    if (Status s = stream_.Read(signature.data(), signature.size(), got); s != Status::Ok)
        return s;
    // The stream authenticated every byte up to its final tag: a signature missing from it was
    // left out on purpose, by a writer without the key.
    if (got != signature.size())
        return Status::Forged;
    return VerifySignature(writerKey_, hash_->Final(), signature) ? Status::Ok : Status::Forged;
}

Status ArchiveReader::Next(EntryRecord& entry, bool& atEnd) {
    atEnd = false;
    std::uint8_t skip[4096];
    // Data of the previous entry that the caller did not read is pulled through Exact in chunks,
    // so the hash still covers it. For example, 10000 unread bytes go as 4096, 4096 and 1808.
    while (remaining_ > 0) {
        const auto take =
            static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, sizeof skip));
        if (Status s = Exact(skip, take); s != Status::Ok)
            return s;
        remaining_ -= take;
    }
    std::uint8_t head[3];
    if (Status s = Exact(head, 1); s != Status::Ok)
        return s;
    if (head[0] == kRecordEnd) {
        std::uint8_t count[8];
        if (Status s = Exact(count, sizeof count); s != Status::Ok)
            return s;
        // The count must match the records returned, so a dropped or added record is Damaged even
        // when every record parses.
        if (GetLE(count, 8) != records_)
            return Status::Damaged;
        if (Status s = CheckSignature(); s != Status::Ok)
            return s;
        // After the signature, one more read must yield nothing and the stream must report its
        // end. Any trailing byte makes the archive Damaged.
        std::size_t got = 0;
        if (Status s = stream_.Read(skip, 1, got); s != Status::Ok)
            return s;
        if (got != 0 || !stream_.AtEnd())
            return Status::Damaged;
        atEnd = true;
        return Status::Ok;
    }
    if (head[0] != kRecordFile && head[0] != kRecordDirectory)
        return Status::Damaged;
    entry.kind = static_cast<EntryRecord::Kind>(head[0]);
    if (Status s = Exact(head + 1, 2); s != Status::Ok)
        return s;
    // The length comes from two bytes, so up to 65535 bytes are read before ValidPath can reject a
    // path longer than kMaxTextSize.
    entry.path.assign(GetLE(head + 1, 2), '\0');
    if (Status s = Exact(reinterpret_cast<std::uint8_t*>(entry.path.data()), entry.path.size());
        s != Status::Ok)
        return s;
    // Sized for the largest tail: size 8 + 12 + exact time 12 = 32 bytes. A directory below
    // version 2 reads only 12.
    std::uint8_t tail[8 + kTailSize + kExactTimeSize];
    const bool isFile = entry.kind == EntryRecord::Kind::File;
    entry.exactTime = version_ >= 2;
    const std::size_t tailSize =
        (isFile ? 8 : 0) + kTailSize + (entry.exactTime ? kExactTimeSize : 0);
    if (Status s = Exact(tail, tailSize); s != Status::Ok)
        return s;
    // t points past the size when there is one, so the fixed fields sit at the same offsets for
    // files and directories.
    const std::uint8_t* t = isFile ? tail + 8 : tail;
    entry.size = isFile ? GetLE(tail, 8) : 0;
    entry.dosTime = static_cast<std::int32_t>(GetLE(t, 4));
    entry.attributes = static_cast<std::uint32_t>(GetLE(t + 4, 4));
    entry.mode = static_cast<std::uint32_t>(GetLE(t + 8, 4));
    entry.time = {};
    if (entry.exactTime)
        entry.time = {static_cast<std::int64_t>(GetLE(t + kTailSize, 8)),
                      static_cast<std::uint32_t>(GetLE(t + kTailSize + 8, 4))};
    // Checked only after the whole record is read, so a rejected record has already been consumed
    // and hashed.
    if (!ValidPath(entry.path) || entry.size > kMaxEntrySize || entry.mode > kMaxMode ||
        entry.attributes > kMaxAttributes || entry.time.nanoseconds >= kNanosecondsPerSecond)
        return Status::Damaged;
    ++records_;
    remaining_ = entry.size;
    return Status::Ok;
}

Status ArchiveReader::ReadData(std::uint8_t* out, std::size_t count, std::size_t& got) {
    got = 0;
    // Never reads past the current entry's data. Once remaining_ is 0, got stays 0 with Ok, which
    // marks the end of that file's data.
    const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, count));
    if (take == 0)
        return Status::Ok;
    if (Status s = Exact(out, take); s != Status::Ok)
        return s;
    remaining_ -= take;
    got = take;
    return Status::Ok;
}

} // namespace bs::strong
