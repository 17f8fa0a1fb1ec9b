// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading one drive's strong definition file for a decryption: its plain part, then its
// records, with paths and texts in the engine's code page 1252.
#include <memory>
#include <string>

#include "cipher/strong/ArchiveRecords.h"
#include "engine/PipelinedFile.h"
#include "engine/StrongDefinition.h"

namespace bs {

struct ArchiveEntryInfo {
    bool directory = false;
    std::string path; // 1252, as stored (its drive letter is the writer's)
    std::int64_t size = 0;
    std::int32_t time = 0;  // packed DOS date-time, local
    bool exactTime = false; // utcTime holds the last write exactly: use it, not time
    FileTime utcTime;
    int attributes = 0;
    int mode = -1; // -1 when the entry has none
    // The given format's directory-mode field (kDirModeRecorded and the bits); 0: none.
    std::int32_t directoryMode = 0;
};

class StrongDriveArchive {
public:
    // Opens the file and starts its stream with the folder's secret key. The records are read
    // in blocks from the pool, the next one fetched ahead by the worker when there is one.
    strong::Status Open(Platform& platform, const std::string& path,
                        const strong::SecretKey& secret, BlockPool& pool, DiskWorker* worker);
    const StrongDefinition& Definition() const { return definition_; }
    std::int64_t FileSize() const { return file_ ? file_->Size() : 0; }
    // The next entry; atEnd once the archive has ended and proved complete. Its path is never
    // empty: it is a DOS path of a drive, at most kDirectoryPathMax characters of code page 1252
    // (anything else is damage).
    strong::Status Next(ArchiveEntryInfo& entry, bool& atEnd);
    // Exactly count bytes of the current file's data.
    strong::Status ReadData(std::uint8_t* buffer, std::size_t count);

private:
    std::unique_ptr<File> file_;
    std::unique_ptr<FileByteSource> source_;
    StrongDefinition definition_;
    strong::ArchiveReader reader_;
};

} // namespace bs
