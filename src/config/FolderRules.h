// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules for protected folders shared by the configuration dialog and the command-line
// tool: names, completeness, drives and the directories a folder may hold. Plain data in, a
// RuleResult out; nothing here shows a message.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/RuleResult.h"

namespace bs {

class Platform;

// What the rules need to know of a folder.
struct FolderInfo {
    std::string name;
    std::vector<std::string> directories;
    std::string fileId;
};

// The folder list refuses a new folder once it holds this many.
inline constexpr std::size_t kFolderListLimit = 200000;
// The longest folder name: what the configuration dialog's name field holds.
inline constexpr std::size_t kFolderNameMaxLength = 60;
// The longest directory path a folder may hold (a file path may have at most 254 characters).
inline constexpr std::size_t kDirectoryPathMax = 254;
// The directory at each drive's root that holds the definition files of every folder.
inline constexpr const char* kFolderDirName = "Brackenshade.DIR";
// The class id that marks a Windows briefcase in a directory's desktop.ini.
inline constexpr const char* kBriefcaseClassId = "{85BBD920-42A0-1069-A2E4-08002B30309D}";

// FolderListFull when a list of count folders can take no new one.
RuleResult CheckFolderCount(std::size_t count);

// A folder name as typed (UTF-8, the command-line tool's arguments) in code page 1252, whole:
// NameCharacters when a character has no 1252 form (it would be stored as '?'), NameTooLong
// when it has more than kFolderNameMaxLength characters. Nothing is cut.
RuleResult ConvertTypedFolderName(std::string_view typed, std::string& cp1252);

// A folder's name: not empty (NameMissing), and not equal to the name of another folder of
// folders, compared exactly, upper and lower case differing (NameExists). self is the index
// in folders of the folder being named, which is skipped; nullopt for a folder not in the list.
RuleResult CheckFolderName(std::string_view name, const std::vector<FolderInfo>& folders,
                           std::optional<std::size_t> self = std::nullopt);

// Whether the folder being edited may be left: its name (CheckFolderName), then a password
// (NoPassword), then at least one directory (NoDirectories). Encrypted folders are not checked
// at all; the caller skips them.
RuleResult ValidateFolder(std::string_view name, bool hasPassword, std::size_t directoryCount,
                          const std::vector<FolderInfo>& folders, std::optional<std::size_t> self);

// A drive may be chosen only when it is a fixed disk (LocalDisksOnly); the letter in either case.
RuleResult CheckDrive(Platform& platform, char letter);

// True when the path, cut to the length of the Windows directory or of the system directory,
// equals it, ignoring the case of a-z. A path that begins with the directory's name followed
// by more letters counts as inside too. A directory that cannot be got is not compared.
bool IsSystemDirectory(Platform& platform, std::string_view path);

// True when the directory (a DOS path) is the configuration directory configDir (a host
// path), holds it or lies inside it, both as the host resolves them (links followed): a
// folder there would encrypt and wipe the program's settings, its master password and what
// it remembers of each folder. An empty configDir, or a path the platform cannot map, is not
// compared.
bool OverlapsConfigDirectory(Platform& platform, const std::string& path,
                             const std::string& configDir);
// The same against the platform's configuration directory.
bool IsConfigDirectory(Platform& platform, const std::string& path);

// True when the first component of path below "X:\" is kFolderDirName, ignoring the case of
// a-z: the folder directory itself or anything below it.
bool IsInFolderDirectory(std::string_view path);

// True when dir + "\desktop.ini" names the briefcase class under ".ShellClassInfo", key
// "CLSID", exactly (case-sensitive).
bool IsBriefcaseDirectory(Platform& platform, const std::string& dir);

// True when, after both are given a trailing backslash if they lack one, either occurs within
// the other (case-sensitive).
bool DirectoriesOverlap(const std::string& folderDir, const std::string& path);

// The index of the first folder, in list order, one of whose directories overlaps path.
std::optional<std::size_t> FindOverlappingFolder(const std::vector<FolderInfo>& folders,
                                                 const std::string& path);

// The plain form of a DOS directory path as typed: the drive letter in upper case and no
// trailing backslash (a drive root keeps its one backslash). Nothing else changes.
std::string NormalizeDirectoryPath(std::string_view path);

// The form CheckDirectory requires of a path, without looking at the disk: "X:\" with X a
// letter A-Z, not the root, plain components, at most 254 characters.
bool IsPlainFullDirectoryPath(std::string_view path);

// How a directory meets a directory of a folder.
enum class DirectoryOverlap {
    None,
    Same,   // it is that directory
    Inside, // it lies inside it
    Around, // it holds it
};

// How path meets folderDir, after both are given a trailing backslash (case-sensitive).
DirectoryOverlap OverlapOf(const std::string& folderDir, const std::string& path);

struct DirectoryCheck {
    RuleResult result = RuleResult::Ok;
    // For DirInOtherFolder: how the directory meets that folder's directory.
    DirectoryOverlap overlap = DirectoryOverlap::None;
    // For DirInOtherFolder: the folder whose directory it overlaps (its index in the folders
    // passed, or folders.size() for the new folder of CheckNewFolderDirectories) and its name.
    std::optional<std::size_t> folder;
    std::string folderName;
};

// A directory to add to a folder, in this order:
//  - "X:\" with X a letter A-Z, else NotFullPath;
//  - drive X a fixed disk, else LocalDisksOnly;
//  - not the drive's root, else RootDir;
//  - plain form: components separated by one backslash, none empty, "." or "..", none with a
//    character a DOS name cannot hold, no trailing backslash; else NotFullPath;
//  - at most 254 characters, else PathTooLong;
//  - not IsInFolderDirectory, else ProgramDir;
//  - an existing directory, else DirectoryMissing;
//  - not IsConfigDirectory, else ConfigDir;
//  - not IsSystemDirectory unless IsBriefcaseDirectory, else WindowsDir;
//  - overlapping no directory of any folder (the folder being edited included), else
//    DirInOtherFolder with that folder.
// Paths are stored as checked, so pass NormalizeDirectoryPath of what the user typed.
DirectoryCheck CheckDirectory(Platform& platform, const std::string& path,
                              const std::vector<FolderInfo>& folders);

struct DirectoriesCheck : DirectoryCheck {
    std::size_t directory = 0; // index of the refused directory
};

// The directories of a new folder named newName, in order: NoDirectories when there is none;
// each must pass CheckDirectory against folders and against the directories before it.
DirectoriesCheck CheckNewFolderDirectories(Platform& platform, std::string_view newName,
                                           const std::vector<std::string>& directories,
                                           const std::vector<FolderInfo>& folders);

} // namespace bs
