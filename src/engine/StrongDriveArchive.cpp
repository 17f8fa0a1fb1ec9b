// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/StrongDriveArchive.h"

#include "common/Cp1252.h"
#include "config/FolderRules.h"

namespace bs {

namespace {

// The program writes only full DOS paths ("X:\..." on a drive A to Z) of at most
// kDirectoryPathMax characters, like the given format: anything else is not its archive. The
// run replaces the drive letter, so no entry may reach it without one.
bool WrittenPath(const std::string& path) {
    return path.size() > 3 && path.size() <= kDirectoryPathMax && path[0] >= 'A' &&
           path[0] <= 'Z' && path[1] == ':' && path[2] == '\\';
}

} // namespace

strong::Status StrongDriveArchive::Open(Platform& platform, const std::string& path,
                                        const strong::SecretKey& secret, BlockPool& pool,
                                        DiskWorker* worker) {
    file_ = platform.OpenRead(path);
    if (!file_)
        return strong::Status::ReadFailed;
    if (const strong::Status s = ReadStrongDefinition(*file_, definition_); s != strong::Status::Ok)
        return s;
    file_ = ReadInBlocks(std::move(file_), pool, worker);
    source_ = std::make_unique<FileByteSource>(*file_);
    return reader_.Begin(*source_, definition_.part, secret, definition_.bytes);
}

strong::Status StrongDriveArchive::Next(ArchiveEntryInfo& entry, bool& atEnd) {
    strong::EntryRecord record;
    if (const strong::Status s = reader_.Next(record, atEnd); s != strong::Status::Ok || atEnd)
        return s;
    // The program only writes paths 1252 can hold; anything else is not its archive.
    if (!Utf8ToCp1252(record.path, entry.path) || !WrittenPath(entry.path) ||
        record.size > static_cast<std::uint64_t>(INT64_MAX))
        return strong::Status::Damaged;
    entry.directory = record.kind == strong::EntryRecord::Kind::Directory;
    entry.size = static_cast<std::int64_t>(record.size);
    entry.time = record.dosTime;
    entry.exactTime = record.exactTime;
    entry.utcTime = record.time;
    entry.attributes = static_cast<int>(record.attributes & 0xFF);
    entry.mode = static_cast<int>(record.mode);
    return strong::Status::Ok;
}

strong::Status StrongDriveArchive::ReadData(std::uint8_t* buffer, std::size_t count) {
    std::size_t got = 0;
    if (const strong::Status s = reader_.ReadData(buffer, count, got); s != strong::Status::Ok)
        return s;
    return got == count ? strong::Status::Ok : strong::Status::Damaged;
}

} // namespace bs
