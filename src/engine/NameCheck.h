// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the encryption walk enters, and the entries that refuse an encryption before anything
// is written:
//  - host names that a DOS path cannot stand for: a character code page 1252 lacks, bytes that
//    are not UTF-8, a backslash, or a DOS name that two entries of one directory share. Such an
//    entry could be neither archived as itself nor restored to itself;
//  - mount points below a folder's directory (another file system, a bind mount): its files
//    would be wiped in their real place and, once it is unmounted, restored onto the folder's
//    own drive. A folder's own directory may be a mount point;
//  - directories that are not the user's alone (another user's, writable by others, a link)
//    and stay after the encryption: the decryption refuses to write into them, so a folder
//    encrypted with one could not be decrypted. One the clean-up removes is made again, the
//    user's own, by the decryption.
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace bs {

struct RefusedEntry {
    enum class Reason { UnstorableName, MountPoint, NotOwnDirectory };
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

// What decides which subdirectories stay after an encryption: with the setting on, the
// clean-up removes those it emptied, except ones empty before the run, hidden or system ones
// without files (no entry records their attributes) and, in the given format, ones without
// files that KeptForItsMode.
struct StayingRules {
    bool subdirectoriesRemoved = true; // the TrashFiles setting
    bool modesOnlyWithFiles = false;   // the given format: no directory records
};

// Whether a subdirectory that holds no file of its own must stay for its mode: the given format
// records a directory's mode only with its files, and one made again gets a new directory's
// mode within its parent's, which would be more open than its own.
bool KeptForItsMode(Platform& platform, const std::string& directory, const SearchRec& self);

// The same for every directory the encryption walk visits below the given directories, and
// every directory of the folder that stays after the encryption and is not the user's alone.
std::optional<RefusedEntry> FindRefusedEntry(Platform& platform,
                                             const std::vector<std::string>& directories,
                                             const StayingRules& rules);

} // namespace bs
