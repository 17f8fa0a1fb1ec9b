// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LinuxPlatform.h"

#include <filesystem>

#include "common/Cp1252.h"
#include "common/ShortString.h"
#include "platform/HostIo.h"
#include "platform/Locations.h"
#include "platform/PathMapping.h"
#include "platform/Profile.h"

namespace bs {
namespace {

// Trims spaces and tabs only; a blank string gives "".
std::string Trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t") - first + 1));
}

// "DIR[,TYPE]": the type is what follows the last comma when it names one, so directory
// names may hold commas. "~" stands for the home directory; a relative directory is taken
// from base.
std::optional<DriveMapping> ParseMapping(std::string_view value, const std::string& base) {
    DriveMapping mapping;
    std::string dir = Trimmed(value);
    // Example: "/mnt/a,b,cdrom" gives CdRom with "/mnt/a,b"; for "/mnt/a,b" the tail "b" names no
    // type, so the whole string stays the directory.
    if (const auto comma = dir.find_last_of(','); comma != std::string::npos) {
        if (const auto type = ParseDriveType(Trimmed(dir.substr(comma + 1)))) {
            mapping.type = type;
            dir = Trimmed(dir.substr(0, comma));
        }
    }
    // A value with no directory, such as ",fixed", maps nothing.
    if (dir.empty())
        return std::nullopt;
    // "~" and "~/x" are expanded; "~user" is left as it is and then treated as relative.
    if (dir == "~" || dir.rfind("~/", 0) == 0)
        dir = HomeDirectory() + dir.substr(1);
    // Example: base "/etc/bs" with "../d" gives "/etc/d".
    if (dir[0] != '/')
        dir = (std::filesystem::path(base) / dir).lexically_normal().string();
    // Trailing slashes are dropped, but "/" on its own stays.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    mapping.directory = dir;
    return mapping;
}

} // namespace

// Case-insensitive: "CDROM" and "CdRom" both give CdRom.
std::optional<DriveType> ParseDriveType(const std::string& name) {
    const std::string lower = AsciiLower(name);
    if (lower == "fixed")
        return DriveType::Fixed;
    if (lower == "removable")
        return DriveType::Removable;
    if (lower == "remote")
        return DriveType::Remote;
    if (lower == "cdrom")
        return DriveType::CdRom;
    if (lower == "ramdisk")
        return DriveType::RamDisk;
    return std::nullopt;
}

DriveMap DriveMap::Default() {
    DriveMap map;
    // Index 2 is drive C:, mapped to the home directory; every other letter is unmapped.
    map.drives[2] = DriveMapping{HomeDirectory(), DriveType::Fixed};
    return map;
}

bool DriveMap::Load(const std::string& iniPath, DriveMap& out) {
    std::string text;
    if (!ReadWholeFile(iniPath, text))
        return false;
    DriveMap map;
    // Relative drive directories in the file are taken from the file's own directory.
    const std::string base = HostParent(iniPath);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        // A letter missing from the file stays unmapped, and a present but empty value also stores
        // nullopt.
        if (const auto value = FindProfileValue(text, "Drives", std::string(1, letter)))
            map.drives[static_cast<std::size_t>(letter - 'A')] = ParseMapping(*value, base);
    }
    // The file is UTF-8 text; DOS paths are code page 1252 inside the program.
    map.windowsDirectory =
        Utf8ToCp1252(FindProfileValue(text, "System", "WindowsDirectory").value_or(std::string()));
    map.systemDirectory =
        Utf8ToCp1252(FindProfileValue(text, "System", "SystemDirectory").value_or(std::string()));
    // out is replaced only after the file was read, so on a read failure the caller's map is
    // untouched.
    out = std::move(map);
    return true;
}

bool DriveMap::AddMapping(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    // DriveIndex rejects anything but a drive letter, so "1=/x" and "C:/x" both fail.
    if (text.size() < 3 || text[1] != '=' || !DriveIndex(text[0]))
        return fail("expected X=DIR[,TYPE] with a drive letter A to Z: " + text);
    std::error_code ec;
    // Relative directories given this way are taken from the current working directory.
    const std::string cwd = std::filesystem::current_path(ec).string();
    auto mapping = ParseMapping(std::string_view(text).substr(2), cwd);
    if (!mapping)
        return fail("no directory given for drive " + text.substr(0, 1) + ":");
    // A mapping added this way without a type becomes Fixed, while Load leaves the type unset.
    if (!mapping->type)
        mapping->type = DriveType::Fixed;
    // Replaces any earlier mapping of the same letter.
    drives[static_cast<std::size_t>(*DriveIndex(text[0]))] = std::move(mapping);
    return true;
}

} // namespace bs
