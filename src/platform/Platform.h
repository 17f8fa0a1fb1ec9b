// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file and drive operations the engine is written against. Paths are either DOS paths
// ("X:\dir\file", code page 1252), resolved through the drive map, or absolute host paths
// ("/..."), used as they are (the configuration directory lives outside any drive).
//
// Everything here is virtual so that tests can wrap a platform and make a chosen call fail.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/FileTime.h"

namespace bs {

// File attributes as the directory listings report them.
enum : int {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeId = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
    faAnyFile = 0x3F,
};

// Drive types as the root of a drive reports them.
enum class DriveType : int {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6,
};

struct SearchRec {
    std::string Name;      // code page 1252; '?' stands for what 1252 cannot show
    std::string HostName;  // the name as the host stores it (UTF-8, or raw bytes)
    bool NameExact = true; // Name stands for HostName alone: no '?' stand-in, no backslash
    std::int64_t Size = 0; // bytes
    std::int32_t Time = 0; // last-write time, packed DOS date-time (local time)
    FileTime Modified;     // the same time exactly, in UTC
    int Attr = 0;
    int Mode = -1; // permission bits (07777); -1 when the platform does not tell
    // The bits a copy keeps without the entry's ACL: Mode with the group bits narrowed to what
    // the owning group may do; Mode itself without an extended ACL.
    int KeptMode = -1;
    // The entry is the root of a mount, or lies on another file system than the directory
    // listed: it leads out of that directory's file system. Never set for "." and "..".
    bool MountPoint = false;
};

// What tells one version of a file from another: a file replaced, written to or touched
// since it was identified no longer compares equal.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0; // last write
    std::int64_t changedNs = 0;  // last change of contents or metadata
    std::uint64_t links = 0;     // names the file has
    bool operator==(const FileIdentity&) const = default;
};

// The same file with the same contents as far as the file system tells: device, inode, size
// and last write (the change time moves with every attribute change, too).
inline bool SameContents(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedNs == b.modifiedNs;
}

// Whose an existing entry is, for the program's own directories and files.
enum class Ownership {
    Missing,
    Own,     // a plain file or directory of the user the program runs as; no one else may write
    Foreign, // a link, another user's, writable by group or others, or not a file or directory
};

// Permission bits for Platform::Create.
inline constexpr int kModeDefault = 0666; // a new user file: the umask applies
inline constexpr int kModePrivate = 0600; // what the program keeps for itself

// What WriteBlock needs aligned to bypass the cache: the largest logical block size of the
// disks it is meant for.
inline constexpr std::size_t kDirectAlignment = 4096;

// An open file. The destructor closes it; Close() closes it and reports the result.
class File {
public:
    virtual ~File() = default;
    virtual std::int64_t Read(void* buffer, std::size_t count) = 0;        // bytes read, -1 error
    virtual std::int64_t Write(const void* buffer, std::size_t count) = 0; // bytes written, -1
    // A large piece of a file written front to back and flushed later anyway (an archive, a
    // restored file): where buffer, count and the position are multiples of kDirectAlignment
    // the data may go to the disk without passing through the system's cache, which saves
    // copying it. The same result as Write.
    virtual std::int64_t WriteBlock(const void* buffer, std::size_t count) {
        return Write(buffer, count);
    }
    // The reading counterpart: a large piece of a file read front to back.
    virtual std::int64_t ReadBlock(void* buffer, std::size_t count) { return Read(buffer, count); }
    virtual bool Seek(std::int64_t position) = 0;
    virtual std::int64_t Position() = 0;
    virtual std::int64_t Size() = 0; // -1 on failure
    virtual bool SetDosTime(std::int32_t dosTime) = 0;
    // The last-write time exactly (the access time stays).
    virtual bool SetTime(const FileTime& time) = 0;
    // Attributes and permission bits through the open file, as Platform's path calls set them.
    virtual bool SetAttributes(int attr) = 0;
    virtual bool SetMode(int mode) = 0;
    virtual bool Sync() = 0;                      // its data reaches the disk
    virtual bool Identify(FileIdentity& out) = 0; // of the open file, whatever its name now
    virtual bool Close() = 0;
};

// A lock held until the object is destroyed.
class Lock {
public:
    virtual ~Lock() = default;
};

// A directory kept open while a run writes into it: moved elsewhere by someone else, it is still
// found where it went.
class DirectoryHold {
public:
    virtual ~DirectoryHold() = default;
    // The DOS path the directory has now: the path it was held at while it stays there, its new
    // path on a drive when it was moved; empty when it was removed or lies where no drive
    // reaches it by a name code page 1252 can spell.
    virtual std::string Path() = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Drives ----------------------------------------------------------------------------
    virtual DriveType GetDriveType(char letter) = 0;
    virtual std::int64_t DiskFree(char letter) = 0; // bytes free for the user; -1 on failure

    // Listings --------------------------------------------------------------------------
    // pattern is a directory followed by a mask with * and ? ("C:\docs\*.*"). Plain files are
    // always listed; hidden, system and directory entries only when their bits are in attr;
    // "." and ".." are part of every listing that asks for directories. Entries come sorted
    // by name ignoring case. Returns false when the directory cannot be listed (out is empty).
    virtual bool FindFiles(const std::string& pattern, int attr, std::vector<SearchRec>& out) = 0;

    // Attributes and metadata -----------------------------------------------------------
    virtual int GetAttributes(const std::string& path) = 0; // -1 when it does not exist
    virtual bool SetAttributes(const std::string& path, int attr) = 0;
    virtual bool Exists(const std::string& path) = 0;   // file or directory, any attributes
    virtual int LinkCount(const std::string& path) = 0; // -1 on failure
    virtual int GetMode(const std::string& path) = 0;   // permission bits (07777), -1 failure
    virtual bool SetMode(const std::string& path, int mode) = 0;
    virtual Ownership GetOwnership(const std::string& path) = 0;
    // The last-write time of a file or directory, exactly; never through a link.
    virtual bool GetTime(const std::string& path, FileTime& out) = 0;
    virtual bool SetTime(const std::string& path, const FileTime& time) = 0;
    virtual bool Identify(const std::string& path, FileIdentity& out) = 0; // false when missing
    // The same for a directory (never through a link); false when there is none at path.
    virtual bool IdentifyDirectory(const std::string& path, FileIdentity& out) {
        (void)path;
        (void)out;
        return false;
    }
    // The longest name, in bytes of its host spelling (UTF-8), that the file system holding the
    // directory takes.
    virtual std::size_t MaxNameBytes(const std::string& directory) {
        (void)directory;
        return 255;
    }
    // The permission bits a new file (or directory) gets from the user's file-creation mask.
    virtual int NewEntryMode(bool directory) { return directory ? 0755 : 0644; }

    // Directories -----------------------------------------------------------------------
    virtual bool CreateDirectory(const std::string& path, bool privateDir = false) = 0;
    virtual bool RemoveDirectory(const std::string& path) = 0;
    // "Changing into" a directory tests that it exists and remembers it; the process's
    // working directory never changes.
    virtual bool ChangeDirectory(const std::string& path) = 0;
    virtual std::string CurrentDirectory() = 0;
    virtual bool SyncDirectory(const std::string& path) = 0;
    // Flushes everything written to the file system that holds path (one call per drive
    // instead of one per file). False when the platform cannot: callers then sync each file.
    virtual bool SyncFileSystem(const std::string& path) {
        (void)path;
        return false;
    }
    // Which file system holds the entry at path: the same number for entries of the same one
    // (a directory below a drive's root may be the root of another). False when the platform
    // cannot tell.
    virtual bool FileSystemOf(const std::string& path, std::uint64_t& out) {
        (void)path;
        (void)out;
        return false;
    }

    // Files -----------------------------------------------------------------------------
    virtual std::unique_ptr<File> OpenRead(const std::string& path) = 0;
    virtual std::unique_ptr<File> OpenWrite(const std::string& path) = 0; // no truncation
    // An existing file opened to be overwritten (it is about to be wiped): one its owner may not
    // write is made writable first. Nothing else about it changes.
    virtual std::unique_ptr<File> OpenToOverwrite(const std::string& path) {
        if (auto file = OpenWrite(path))
            return file;
        const int attr = GetAttributes(path);
        if (attr < 0 || !(attr & faReadOnly) || !SetAttributes(path, attr & ~faReadOnly))
            return nullptr;
        return OpenWrite(path);
    }
    virtual std::unique_ptr<File> Create(const std::string& path, int mode = kModeDefault) = 0;
    // A file that must be new: nullptr when anything (a file, a link, a pipe) has the name,
    // with no window between the look and the create where the platform allows it.
    virtual std::unique_ptr<File> CreateNew(const std::string& path, int mode = kModeDefault) {
        if (GetAttributes(path) >= 0 || LinkCount(path) >= 0)
            return nullptr;
        return Create(path, mode);
    }
    virtual bool DeleteFile(const std::string& path) = 0;
    virtual bool Rename(const std::string& from, const std::string& to) = 0; // replaces `to`
    // A rename that fails when anything has the name `to` already.
    virtual bool RenameNoReplace(const std::string& from, const std::string& to) {
        return GetAttributes(to) < 0 && LinkCount(to) < 0 && Rename(from, to);
    }
    // The directory at path kept open (without following a link); nullptr when it cannot be.
    virtual std::unique_ptr<DirectoryHold> HoldDirectory(const std::string& path) {
        (void)path;
        return nullptr;
    }
    // An exclusive advisory lock on the file at path (created, private, when missing);
    // nullptr when another holder has it or it cannot be taken.
    virtual std::unique_ptr<Lock> TryLock(const std::string& path) = 0;

    // Private profiles (INI) ------------------------------------------------------------
    virtual std::string ReadProfileString(const std::string& file, const std::string& section,
                                          const std::string& key,
                                          const std::string& defaultValue) = 0;
    // Replaces the file atomically; false when it cannot be written.
    virtual bool WriteProfileString(const std::string& file, const std::string& section,
                                    const std::string& key, const std::string& value) = 0;

    // System directories (DOS paths); false when the platform has none.
    virtual bool GetWindowsDirectory(std::string& out) = 0;
    virtual bool GetSystemDirectory(std::string& out) = 0;
    // The program's own configuration directory (a host path): its settings, the master
    // password and what it remembers of each folder. False when the platform was given none.
    virtual bool GetConfigDirectory(std::string& out) {
        (void)out;
        return false;
    }

    // The host path (UTF-8) that a DOS path stands for; empty when its drive is not mapped.
    virtual std::string HostPath(const std::string& path) = 0;
    // Whether the directory at path is the root of a drive, by whatever path it is reached: a
    // drive's directory may lie inside another drive ("D:\" may be "C:\data").
    virtual bool IsDriveRoot(const std::string& path) {
        return path.size() >= 2 && path[1] == ':' &&
               path.find_first_not_of('\\', 2) == std::string::npos;
    }
};

// Helpers on top of the interface.
inline std::string DriveRoot(char letter) {
    return std::string(1, letter) + ":\\";
}

} // namespace bs
