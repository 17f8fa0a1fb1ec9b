#pragma once
// Host names that a DOS path cannot stand for: a character code page 1252 lacks, bytes that
// are not UTF-8, a backslash, or a DOS name that two entries of one directory share. Such an
// entry could be neither archived as itself nor restored to itself, so an encryption that
// meets one is refused before anything is written.
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace bs {

// The host path of the first entry of one directory's listing that cannot be stored, spelt
// for a message (Utf8ToCp1252Visible); nullopt when every entry can.
std::optional<std::string> UnstorableEntry(Platform& platform, const std::string& directory,
                                           const std::vector<SearchRec>& entries);

// The same for every directory the encryption walk visits below the given directories.
std::optional<std::string> FindUnstorableName(Platform& platform,
                                              const std::vector<std::string>& directories);

} // namespace bs
