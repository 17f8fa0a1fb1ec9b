// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// From the program's paths to host paths and from host names back to listing names.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LinuxPlatform.h"

namespace bs {

struct ResolvedPath {
    std::string host;         // UTF-8 host path
    bool followLinks = false; // a drive root or a host path given as such: links are followed
    // For a path on a drive: the drive's host directory and the host names below it, each of
    // which is looked up without following a link (see Anchor.h). Empty for a host path.
    std::string driveDirectory;
    std::vector<std::string> below;
};

// 0 for A, 25 for Z; lower-case letters count too. nullopt for anything else.
std::optional<int> DriveIndex(char letter);

// Resolves "X:\a\b" through the map (names converted from 1252 to UTF-8; "." and ".." are
// folded and never climb above the drive's root), an absolute host path "/..." as it is, and
// a relative path against currentDir (a DOS path). nullopt when the drive is not mapped or
// the path is not one of these forms.
std::optional<ResolvedPath> ResolvePath(const DriveMap& map, const std::string& currentDir,
                                        const std::string& path);

// The name a host entry has in listings: code page 1252 with '?' for every character that is
// not valid UTF-8, that 1252 lacks, or that is a backslash. exact (when given) tells whether
// no such stand-in was needed, i.e. whether the DOS name leads back to this host name only.
std::string ListingName(std::string_view hostName, bool* exact = nullptr);

// Splits "DIR\MASK" (or a host "DIR/MASK") into the directory part and the mask.
void SplitPattern(const std::string& pattern, std::string& dir, std::string& mask);

} // namespace bs
