// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers the engine's modules share: reading exact counts, message texts, paths.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/EngineUi.h"
#include "platform/Platform.h"

namespace bs {

// True when exactly count bytes were read (a short read is a failure for every reader here).
inline bool ReadExact(File& file, void* buffer, std::size_t count) {
    return file.Read(buffer, count) == static_cast<std::int64_t>(count);
}

inline bool WriteExact(File& file, const void* buffer, std::size_t count) {
    return file.Write(buffer, count) == static_cast<std::int64_t>(count);
}

// "text", two carriage returns, then what it is about (a name or a path).
inline std::string WithSubject(const std::string& text, const std::string& subject) {
    return text + "\r\r" + subject;
}

inline void ShowError(const EngineContext& context, const std::string& text,
                      const std::string& caption, MessageOwner owner = MessageOwner::MainWindow) {
    context.ui->Message(text, caption, MessageIcon::Error, owner);
}

inline void ShowWarning(const EngineContext& context, const std::string& text,
                        const std::string& caption) {
    context.ui->Message(text, caption, MessageIcon::Warning, MessageOwner::MainWindow);
}

// The free space of a drive as the space checks compare it: a failed query counts as the
// largest number.
std::int64_t FreeSpaceForCheck(const EngineContext& context, char letter);

// A second line for a message about a failed write on a drive: "Not enough free space on D: to
// continue." when the drive is full (or nearly), empty otherwise.
std::string DiskFullLine(const EngineContext& context, char letter);
// The subject of a message about a folder on one drive: "Docs: D:".
std::string FolderOnDrive(const std::string& folderName, char letter);

// Makes the contents of the given files on one drive durable, with their names: one flush of
// each file system that holds them for many files, one flush per file and directory for a few
// (a file-system flush also writes out everything else waiting on that disk, which costs more
// than a handful of file flushes).
bool FlushFiles(const EngineContext& context, char letter, const std::vector<std::string>& paths);
// Makes the names in these directories durable: each directory flushed once, or for more than
// a few, each file system that holds them once.
bool FlushDirectories(const EngineContext& context, const std::set<std::string>& directories);

// The marker file left in an encrypted directory.
std::string MarkerFilePath(const std::string& directory);
// Whether the file at path is a marker as the encryption writes it (in any language): a user's
// own file of that name is never taken for one, replaced or removed as one.
bool IsMarkerFile(Platform& platform, const std::string& path);

} // namespace bs
