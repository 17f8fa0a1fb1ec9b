// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/FolderRules.h"

#include <cstring>

#include "common/Cp1252.h"
#include "common/ShortString.h"
#include "platform/Locations.h"
#include "config/PasswordRules.h"
#include "platform/Platform.h"

namespace bs {
namespace {

// Only capital letters count here, so "c:\" fails HasDrivePrefix unless NormalizeDirectoryPath has
// raised the letter first.
bool IsDriveLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool HasDrivePrefix(std::string_view path) {
    return path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && path[2] == '\\';
}

bool IsNameCharacter(char c) {
    // Control characters below 32 and the listed characters are refused. The cast keeps bytes
    // 128-255, the 1252 letters, from being taken as negative and refused.
    return static_cast<unsigned char>(c) >= 32 && std::strchr("<>:\"/|?*", c) == nullptr;
}

// The components after "X:\" are separated by single backslashes; none is empty, "." or ".."
// (which would let a path reach a directory that the overlap test does not see) or holds a
// character that a DOS name cannot hold.
bool HasPlainComponents(std::string_view path) {
    // This skips the "X:\" that callers have already checked with HasDrivePrefix.
    std::string_view rest = path.substr(3);
    while (true) {
        const std::size_t end = rest.find('\\');
        const std::string_view component = rest.substr(0, end);
        // An empty component comes from a doubled or trailing backslash: "C:\a\\b" and "C:\a\"
        // both fail, as does a bare "C:\".
        if (component.empty() || component == "." || component == "..")
            return false;
        for (char c : component)
            if (!IsNameCharacter(c))
                return false;
        // npos means the component just checked was the last one.
        if (end == std::string_view::npos)
            return true;
        rest.remove_prefix(end + 1);
    }
}

// The separator keeps "C:\ab" from being found inside "C:\abc" in the overlap tests, and it also
// builds the desktop.ini path.
std::string WithTrailingBackslash(const std::string& path) {
    if (!path.empty() && path.back() == '\\')
        return path;
    return path + '\\';
}

// A system directory as the comparison uses it: without a trailing backslash unless it is a
// root, so that the directory itself is found; empty when the platform gives none.
std::string SystemDirectoryForCompare(bool got, std::string directory) {
    if (!got)
        return {};
    // The loop stops at 3 characters so a root keeps its "X:\". For example, "C:\WINDOWS\" becomes
    // "C:\WINDOWS".
    while (directory.size() > 3 && directory.back() == '\\')
        directory.pop_back();
    return directory;
}

bool IsWithin(std::string_view path, const std::string& directory) {
    // EqualsIgnoringAsciiCase of two empty views is true, so without this check a missing
    // directory would match every path.
    if (directory.empty())
        return false;
    // A path shorter than the directory is cut to its own length and then fails on the size test.
    return EqualsIgnoringAsciiCase(path.substr(0, directory.size()), directory);
}

// This ties the name limit to the width of the dialog's name field at compile time.
static_assert(kFolderNameMaxLength == kFolderNameFieldWidth,
              "the name field holds exactly the longest name");

} // namespace

RuleResult ConvertTypedFolderName(std::string_view typed, std::string& cp1252) {
    // The conversion is checked first. The length is then counted in 1252 bytes, one per
    // character, not in UTF-8 bytes.
    if (!Utf8ToCp1252(typed, cp1252))
        return RuleResult::NameCharacters;
    return cp1252.size() > kFolderNameMaxLength ? RuleResult::NameTooLong : RuleResult::Ok;
}

RuleResult CheckFolderCount(std::size_t count) {
    // A list of exactly kFolderListLimit folders is already full: 199999 passes and 200000 is
    // refused.
    return count >= kFolderListLimit ? RuleResult::FolderListFull : RuleResult::Ok;
}

RuleResult CheckFolderName(std::string_view name, const std::vector<FolderInfo>& folders,
                           std::optional<std::size_t> self) {
    if (name.empty())
        return RuleResult::NameMissing;
    for (std::size_t i = 0; i < folders.size(); ++i)
        if (i != self && folders[i].name == name)
            return RuleResult::NameExists;
    return RuleResult::Ok;
}

RuleResult ValidateFolder(std::string_view name, bool hasPassword, std::size_t directoryCount,
                          const std::vector<FolderInfo>& folders, std::optional<std::size_t> self) {
    // The order of the checks decides which single result is reported when several rules fail.
    if (const RuleResult named = CheckFolderName(name, folders, self); named != RuleResult::Ok)
        return named;
    if (!hasPassword)
        return RuleResult::NoPassword;
    if (directoryCount == 0)
        return RuleResult::NoDirectories;
    return RuleResult::Ok;
}

RuleResult CheckDrive(Platform& platform, char letter) {
    // A drive of any type other than Fixed is refused.
    return platform.GetDriveType(AsciiUpper(letter)) == DriveType::Fixed
               ? RuleResult::Ok
               : RuleResult::LocalDisksOnly;
}

bool IsSystemDirectory(Platform& platform, std::string_view path) {
    std::string windows;
    std::string system;
    // The Windows directory is compared first; the system directory is fetched only when that
    // comparison fails.
    const bool gotWindows = platform.GetWindowsDirectory(windows);
    if (IsWithin(path, SystemDirectoryForCompare(gotWindows, windows)))
        return true;
    const bool gotSystem = platform.GetSystemDirectory(system);
    return IsWithin(path, SystemDirectoryForCompare(gotSystem, system));
}

bool OverlapsConfigDirectory(Platform& platform, const std::string& path,
                             const std::string& configDir) {
    if (configDir.empty())
        return false;
    // A path the platform cannot map to the host yields an empty string and is not compared.
    const std::string host = platform.HostPath(path);
    if (host.empty())
        return false;
    // The '/' keeps "/a/cfg" from matching "/a/cfg2". Testing starts_with both ways covers inside,
    // around and equal.
    const auto withSlash = [](std::string p) { return p.back() == '/' ? p : p + '/'; };
    const std::string directory = withSlash(ResolvedHostPath(host));
    const std::string config = withSlash(ResolvedHostPath(configDir));
    return config.starts_with(directory) || directory.starts_with(config);
}

bool IsConfigDirectory(Platform& platform, const std::string& path) {
    std::string configDir;
    // A platform that gives no configuration directory short-circuits to false.
    return platform.GetConfigDirectory(configDir) &&
           OverlapsConfigDirectory(platform, path, configDir);
}

bool IsInFolderDirectory(std::string_view path) {
    if (!HasDrivePrefix(path))
        return false;
    const std::string_view rest = path.substr(3);
    // With no further backslash, find returns npos and the whole rest is compared. The first
    // component must match in full, so a longer name or the same name deeper down does not count.
    return EqualsIgnoringAsciiCase(rest.substr(0, rest.find('\\')), kFolderDirName);
}

bool IsBriefcaseDirectory(Platform& platform, const std::string& dir) {
    const std::string iniPath = WithTrailingBackslash(dir) + "desktop.ini";
    // A missing file or key returns the default string, which is not the class id, so the result
    // is false.
    return platform.ReadProfileString(iniPath, ".ShellClassInfo", "CLSID", "* TOM *") ==
           kBriefcaseClassId;
}

bool DirectoriesOverlap(const std::string& folderDir, const std::string& path) {
    const std::string a = WithTrailingBackslash(folderDir);
    const std::string b = WithTrailingBackslash(path);
    // Both sides end in a backslash, so "C:\ab\" and "C:\abc\" are not found in each other.
    return a.find(b) != std::string::npos || b.find(a) != std::string::npos;
}

DirectoryOverlap OverlapOf(const std::string& folderDir, const std::string& path) {
    const std::string a = WithTrailingBackslash(folderDir);
    const std::string b = WithTrailingBackslash(path);
    // Equal strings also contain each other, so Same must be tested before Inside and Around.
    if (a == b)
        return DirectoryOverlap::Same;
    // If "C:\d\" lies in "C:\d\e\", the path is Inside that folder's directory; the reverse is
    // Around.
    if (b.find(a) != std::string::npos)
        return DirectoryOverlap::Inside;
    if (a.find(b) != std::string::npos)
        return DirectoryOverlap::Around;
    return DirectoryOverlap::None;
}

std::optional<std::size_t> FindOverlappingFolder(const std::vector<FolderInfo>& folders,
                                                 const std::string& path) {
    // The index returned is the folder's, found at its first overlapping directory.
    for (std::size_t i = 0; i < folders.size(); ++i)
        for (const std::string& directory : folders[i].directories)
            if (DirectoriesOverlap(directory, path))
                return i;
    return std::nullopt;
}

std::string NormalizeDirectoryPath(std::string_view path) {
    std::string out(path);
    // Only a letter followed by ':' changes case, so "c:\Data\\" becomes "C:\Data" and "c:\"
    // becomes "C:\".
    if (out.size() >= 2 && out[1] == ':')
        out[0] = AsciiUpper(out[0]);
    while (out.size() > 3 && out.back() == '\\')
        out.pop_back();
    return out;
}

bool IsPlainFullDirectoryPath(std::string_view path) {
    // The && keeps HasPlainComponents from running unless a prefix and at least one more character
    // are present.
    return HasDrivePrefix(path) && path.size() > 3 && HasPlainComponents(path) &&
           path.size() <= kDirectoryPathMax;
}

DirectoryCheck CheckDirectory(Platform& platform, const std::string& path,
                              const std::vector<FolderInfo>& folders) {
    DirectoryCheck check;
    // The first failed rule decides the result. The later rules, which ask the platform and the
    // disk, run only when all earlier ones pass.
    if (!HasDrivePrefix(path))
        check.result = RuleResult::NotFullPath;
    else if (CheckDrive(platform, path[0]) != RuleResult::Ok)
        check.result = RuleResult::LocalDisksOnly;
    else if (path.size() == 3)
        check.result = RuleResult::RootDir;
    else if (!HasPlainComponents(path))
        check.result = RuleResult::NotFullPath;
    else if (path.size() > kDirectoryPathMax)
        check.result = RuleResult::PathTooLong;
    else if (IsInFolderDirectory(path))
        check.result = RuleResult::ProgramDir;
    else if (const int attr = platform.GetAttributes(path); attr < 0 || !(attr & faDirectory))
        check.result = RuleResult::DirectoryMissing;
    else if (IsConfigDirectory(platform, path))
        check.result = RuleResult::ConfigDir;
    else if (IsSystemDirectory(platform, path) && !IsBriefcaseDirectory(platform, path))
        check.result = RuleResult::WindowsDir;
    else if (const auto folder = FindOverlappingFolder(folders, path)) {
        check.result = RuleResult::DirInOtherFolder;
        check.folder = folder;
        check.folderName = folders[*folder].name;
        // OverlapOf uses the same containment tests as DirectoriesOverlap, so this loop finds the
        // directory that matched and records how it meets the path.
        for (const std::string& directory : folders[*folder].directories)
            if (const DirectoryOverlap how = OverlapOf(directory, path);
                how != DirectoryOverlap::None) {
                check.overlap = how;
                break;
            }
    }
    return check;
}

DirectoriesCheck CheckNewFolderDirectories(Platform& platform, std::string_view newName,
                                           const std::vector<std::string>& directories,
                                           const std::vector<FolderInfo>& folders) {
    DirectoriesCheck check;
    if (directories.empty()) {
        check.result = RuleResult::NoDirectories;
        return check;
    }
    // The new folder sits at index folders.size() with no directories, so a clash among the given
    // directories names it and newName.
    std::vector<FolderInfo> withNew = folders;
    withNew.push_back(FolderInfo{std::string(newName), {}, {}});
    for (std::size_t i = 0; i < directories.size(); ++i) {
        DirectoryCheck one = CheckDirectory(platform, directories[i], withNew);
        if (one.result != RuleResult::Ok) {
            // The base part is copied into check, and then the index of the refused directory is
            // set.
            static_cast<DirectoryCheck&>(check) = std::move(one);
            check.directory = i;
            return check;
        }
        // A directory is added only after it passes, so later ones are checked against it: after
        // "C:\a", a second entry "C:\a\b" is refused as Inside the new folder, with directory 1.
        withNew.back().directories.push_back(directories[i]);
    }
    return check;
}

} // namespace bs
