// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// DOS attributes on a Linux file system: directory from the file type, read-only from the
// owner's write permission, hidden, system and archive in the extended attribute
// user.DOSATTRIB, stored as "0x" followed by hexadecimal digits.
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace bs {

inline constexpr const char* kDosAttribName = "user.DOSATTRIB";

// The bits of a user.DOSATTRIB value. Accepts "0x" + hex digits, optionally ended by a NUL
// and anything after it (the form another file server writes); nullopt for anything else.
std::optional<int> ParseDosAttrib(std::string_view value);
std::string FormatDosAttrib(int bits);

// The attributes of an entry whose status is st. followLinks chooses whether the extended
// attribute is read through a link (a drive root) or from the entry itself.
int DosAttributes(const std::string& hostPath, const struct stat& st, bool followLinks);

// Sets read-only through the permission bits and hidden/system/archive through the extended
// attribute. Fails for links, special files, and hidden or system where the file system keeps
// no extended attributes. Without extended attributes a plain file always shows archive, so a
// change of the archive bit alone is accepted there.
bool SetDosAttributes(const std::string& hostPath, int attr, bool followLinks);
// The same through an open descriptor of a plain file or directory.
bool SetDosAttributesOf(int fd, int attr);

} // namespace bs
