// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the encryption walk enters, and the entries that refuse an encryption before anything
// is written:
//  - host names that a DOS path cannot stand for: a character code page 1252 lacks, bytes that
//    are not UTF-8, a backslash, or a DOS name that two entries of one directory share. Such an
//    entry could be neither archived as itself nor restored to itself;
//  - mount points below a folder's directory (another file system, a bind mount): its files
//    would be wiped in their real place and, once it is unmounted, restored onto the folder's
//    own drive. A folder's own directory may be a mount point.
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace bs {

struct RefusedEntry {
    enum class Reason { UnstorableName, MountPoint };
    Reason reason;
    std::string hostPath; // spelt for a message (Utf8ToCp1252Visible)
};

// Whether the walk enters a subdirectory that the listing of directory returned: every one,
// hidden and system ones too (on Linux nobody sees those attributes), but "." and ".." and the
// program's own folder directory, which another drive's root inside the folder may hold.
bool WalkEnters(Platform& platform, const std::string& directory, const SearchRec& rec);

// The first entry of one directory's listing that refuses the encryption; nullopt when none.
std::optional<RefusedEntry> RefusedEntryOf(Platform& platform, const std::string& directory,
                                           const std::vector<SearchRec>& entries);

// The same for every directory the encryption walk visits below the given directories.
std::optional<RefusedEntry> FindRefusedEntry(Platform& platform,
                                             const std::vector<std::string>& directories);

} // namespace bs
