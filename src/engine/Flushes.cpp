// SPDX-License-Identifier: GPL-3.0-or-later
// Making many files or names durable at once: one flush of each file system that holds them
// instead of one per file or per directory.
#include <cstdint>
#include <set>

#include "engine/EngineSupport.h"

namespace bs {

namespace {

// Flushes every file system that holds one of the directories, each once: a folder's directory
// may be the root of another file system than its drive's, and a flush of one file system
// writes out nothing of another. False when one cannot be told or flushed.
bool FlushFileSystemsOf(Platform& platform, const std::set<std::string>& directories) {
    std::set<std::uint64_t> flushed;
    for (const std::string& dir : directories) {
        std::uint64_t fileSystem = 0;
        if (!platform.FileSystemOf(dir, fileSystem))
            return false;
        if (flushed.insert(fileSystem).second && !platform.SyncFileSystem(dir))
            return false;
    }
    return true;
}

} // namespace

bool FlushFiles(const EngineContext& context, char letter, const std::vector<std::string>& paths) {
    constexpr std::size_t kFileSystemFlushFrom = 64;
    Platform& platform = *context.platform;
    // Every directory on the way to each file: a name (or a directory made for it) is only on
    // the disk once the directory that holds it has been flushed.
    std::set<std::string> directories;
    for (const std::string& path : paths) {
        for (std::size_t slash = path.rfind('\\'); slash != std::string::npos && slash > 2;
             slash = path.rfind('\\', slash - 1))
            if (!directories.insert(path.substr(0, slash)).second)
                break; // and every one above it, too
        directories.insert(DriveRoot(letter));
    }
    if (paths.size() >= kFileSystemFlushFrom && FlushFileSystemsOf(platform, directories))
        return true;
    bool ok = true;
    for (const std::string& path : paths) {
        auto file = platform.OpenRead(path);
        ok = file && file->Sync() && ok;
    }
    for (const std::string& dir : directories)
        ok = platform.SyncDirectory(dir) && ok;
    return ok;
}

bool FlushDirectories(const EngineContext& context, const std::set<std::string>& directories) {
    constexpr std::size_t kFileSystemFlushFrom = 8;
    Platform& platform = *context.platform;
    if (directories.size() >= kFileSystemFlushFrom && FlushFileSystemsOf(platform, directories))
        return true;
    bool ok = true;
    for (const std::string& dir : directories)
        ok = platform.SyncDirectory(dir) && ok;
    return ok;
}

} // namespace bs
