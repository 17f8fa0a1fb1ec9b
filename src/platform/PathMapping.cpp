// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PathMapping.h"

#include <vector>

#include "common/Cp1252.h"

namespace bs {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// A letter followed by a colon: "c:x" qualifies, "1:x" and "C" do not.
bool HasDrivePrefix(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' && DriveIndex(path[0]).has_value();
}

// "X:\a\..\b" -> {"b"}: the components below the root, dots folded.
std::vector<std::string> Components(std::string_view rest) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    // Each pass skips a run of separators and takes the next part. Empty parts and "." are
    // dropped. ".." removes the last part and is ignored at the root: "\..\a\.\b" gives {"a","b"}.
    while (i < rest.size()) {
        while (i < rest.size() && IsSeparator(rest[i]))
            ++i;
        std::size_t end = i;
        while (end < rest.size() && !IsSeparator(rest[end]))
            ++end;
        const std::string_view part = rest.substr(i, end - i);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        i = end;
    }
    return parts;
}

} // namespace

std::optional<int> DriveIndex(char letter) {
    if (letter >= 'A' && letter <= 'Z')
        return letter - 'A';
    if (letter >= 'a' && letter <= 'z')
        return letter - 'a';
    return std::nullopt;
}

std::optional<ResolvedPath> ResolvePath(const DriveMap& map, const std::string& currentDir,
                                        const std::string& path) {
    // An embedded NUL would cut the host path short once it is handed to the system as a C string.
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::nullopt;
    // An absolute host path keeps followLinks set, with empty driveDirectory and below.
    if (path[0] == '/')
        return ResolvedPath{path, true, {}, {}};

    std::string full = path;
    // A relative path needs a current directory with a drive. "\x" takes that drive's root, "x" is
    // appended: with currentDir "C:\docs", "\a" gives "C:\a" and "a" gives "C:\docs\a".
    if (!HasDrivePrefix(full)) {
        if (!HasDrivePrefix(currentDir))
            return std::nullopt;
        if (IsSeparator(full[0]))
            full = currentDir.substr(0, 2) + full; // root of the current drive
        else
            full = currentDir + "\\" + full;
    }
    // After the drive prefix only nothing or a separator may follow. So "C:" alone resolves to the
    // drive's root.
    const std::string_view rest = std::string_view(full).substr(2);
    if (!rest.empty() && !IsSeparator(rest[0]))
        return std::nullopt; // "X:name" (relative to a drive's own directory) is not used

    // The dereference holds: full always starts with a drive prefix here, either its own or
    // currentDir's.
    const auto& mapping = map.drives[static_cast<std::size_t>(*DriveIndex(full[0]))];
    if (!mapping || mapping->directory.empty())
        return std::nullopt;

    ResolvedPath resolved;
    resolved.host = mapping->directory;
    const auto parts = Components(rest);
    resolved.driveDirectory = mapping->directory;
    // Each part is converted to UTF-8 and joined with exactly one '/'. For example, a drive mapped
    // to "/srv/c" and "C:\Docs\a.txt" give host "/srv/c/Docs/a.txt" and below {"Docs","a.txt"}.
    for (const auto& part : parts) {
        if (resolved.host.empty() || resolved.host.back() != '/')
            resolved.host += '/';
        resolved.below.push_back(Cp1252ToUtf8(part));
        resolved.host += resolved.below.back();
    }
    // Links are followed only for the drive's root itself. Every name below it is kept in below
    // for lookup without following.
    resolved.followLinks = parts.empty();
    return resolved;
}

std::string ListingName(std::string_view hostName, bool* exact) {
    std::string name;
    bool converted = Utf8ToCp1252(hostName, name);
    for (char& c : name) {
        // A backslash inside a host name would read as a separator in a DOS path. So it becomes
        // '?' and the name is marked inexact.
        if (c == '\\') {
            c = '?';
            converted = false;
        }
    }
    if (exact)
        *exact = converted;
    return name;
}

// Splits at the last separator of either kind. "C:\docs\*.*" gives "C:\docs" and "*.*", "C:*.txt"
// gives "C:" and "*.txt", "*.txt" gives an empty dir, and "\*.*" keeps "\" as dir.
void SplitPattern(const std::string& pattern, std::string& dir, std::string& mask) {
    const auto sep = pattern.find_last_of("\\/");
    if (sep == std::string::npos) {
        if (HasDrivePrefix(pattern)) {
            dir = pattern.substr(0, 2);
            mask = pattern.substr(2);
        } else {
            dir.clear();
            mask = pattern;
        }
        return;
    }
    dir = pattern.substr(0, sep == 0 ? 1 : sep);
    mask = pattern.substr(sep + 1);
}

} // namespace bs
