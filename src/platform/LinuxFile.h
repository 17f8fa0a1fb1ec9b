// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Open files and advisory locks on host paths.
#include <memory>
#include <string>
#include <sys/stat.h>

#include "platform/Platform.h"

namespace bs {

enum class OpenMode {
    Read,   // existing file, read only
    Write,  // existing file, read and write, not truncated
    Create, // created or truncated, read and write
    New,    // created; fails when anything has the name
};

// Only regular files open. Writing never follows a symbolic link in the last component, so a
// link planted where a file is expected cannot redirect a write or a wipe. A file created with
// a mode that grants nothing to group and others is narrowed to that even when it existed.
// Reading follows a link in the last component only when followLinks is set.
std::unique_ptr<File> OpenHostFile(const std::string& hostPath, OpenMode how, int mode = 0666,
                                   bool followLinks = true);

FileIdentity IdentityOf(const struct stat& st);

// The last-write time a status reports.
FileTime ModifiedTime(const struct stat& st);
// The two times futimens and utimensat take: the access time left alone, the last write set.
// False when the time is not one the system can represent.
bool LastWriteTimes(const FileTime& time, struct timespec (&times)[2]);

// An exclusive, non-blocking flock on a private lock file; nullptr when it is held elsewhere.
std::unique_ptr<Lock> LockHostFile(const std::string& hostPath);

} // namespace bs
