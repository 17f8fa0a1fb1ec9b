// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Linux backend of the platform layer: drive letters from a drive map, DOS attributes in
// permission bits and the user.DOSATTRIB extended attribute, DOS date-times, INI files.
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "platform/Platform.h"

namespace bs {

struct DriveMapping {
    std::string directory;         // host directory (UTF-8, absolute) the drive stands for
    std::optional<DriveType> type; // detected from the file system when not given
};

struct DriveMap {
    std::array<std::optional<DriveMapping>, 26> drives; // index 0 = A
    std::string windowsDirectory;                       // DOS paths; empty = none
    std::string systemDirectory;

    // Without a drives.ini: C: is the user's home directory, fixed.
    static DriveMap Default();
    // Reads drives.ini ([Drives] A..Z = DIR[,TYPE]; [System] WindowsDirectory, SystemDirectory).
    // False when the file does not exist (out is left alone).
    static bool Load(const std::string& iniPath, DriveMap& out);
    // One "X=DIR[,TYPE]" mapping as the command-line tool's --drive takes it; false when
    // malformed.
    bool AddMapping(const std::string& text, std::string* error = nullptr);
};

// "fixed", "removable", "remote", "cdrom", "ramdisk" (any case); nullopt otherwise.
std::optional<DriveType> ParseDriveType(const std::string& name);

class LinuxPlatform : public Platform {
public:
    explicit LinuxPlatform(DriveMap map);
    ~LinuxPlatform() override;

    DriveType GetDriveType(char letter) override;
    std::int64_t DiskFree(char letter) override;
    bool FindFiles(const std::string& pattern, int attr, std::vector<SearchRec>& out) override;
    int GetAttributes(const std::string& path) override;
    bool SetAttributes(const std::string& path, int attr) override;
    bool Exists(const std::string& path) override;
    int LinkCount(const std::string& path) override;
    int GetMode(const std::string& path) override;
    bool SetMode(const std::string& path, int mode) override;
    Ownership GetOwnership(const std::string& path) override;
    bool GetTime(const std::string& path, FileTime& out) override;
    bool SetTime(const std::string& path, const FileTime& time) override;
    bool Identify(const std::string& path, FileIdentity& out) override;
    bool IdentifyDirectory(const std::string& path, FileIdentity& out) override;
    int NewEntryMode(bool directory) override;
    std::size_t MaxNameBytes(const std::string& directory) override;
    bool CreateDirectory(const std::string& path, bool privateDir = false) override;
    bool RemoveDirectory(const std::string& path) override;
    bool ChangeDirectory(const std::string& path) override;
    std::string CurrentDirectory() override;
    bool SyncDirectory(const std::string& path) override;
    bool SyncFileSystem(const std::string& path) override;
    bool FileSystemOf(const std::string& path, std::uint64_t& out) override;
    std::unique_ptr<File> OpenRead(const std::string& path) override;
    std::unique_ptr<File> OpenWrite(const std::string& path) override;
    std::unique_ptr<File> OpenToOverwrite(const std::string& path) override;
    std::unique_ptr<File> Create(const std::string& path, int mode = kModeDefault) override;
    bool DeleteFile(const std::string& path) override;
    std::unique_ptr<File> CreateNew(const std::string& path, int mode = kModeDefault) override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool RenameNoReplace(const std::string& from, const std::string& to) override;
    std::unique_ptr<DirectoryHold> HoldDirectory(const std::string& path) override;
    std::unique_ptr<Lock> TryLock(const std::string& path) override;
    std::string ReadProfileString(const std::string& file, const std::string& section,
                                  const std::string& key, const std::string& defaultValue) override;
    bool WriteProfileString(const std::string& file, const std::string& section,
                            const std::string& key, const std::string& value) override;
    bool GetWindowsDirectory(std::string& out) override;
    bool GetSystemDirectory(std::string& out) override;
    bool GetConfigDirectory(std::string& out) override;
    std::string HostPath(const std::string& path) override;
    bool IsDriveRoot(const std::string& path) override;

    const DriveMap& Map() const { return map_; }
    // The configuration directory the program runs with (a host path).
    void SetConfigDirectory(std::string dir) { configDir_ = std::move(dir); }

private:
    // Identify for an entry of one type (S_IFREG, S_IFDIR), never through a link.
    bool IdentifyOfType(const std::string& path, unsigned type, FileIdentity& out);

    DriveMap map_;
    std::string configDir_;
    std::string current_;
};

// Where the program writes its own files: $BRACKENSHADE_CONFIG_DIR (relative to the working
// directory), else $XDG_CONFIG_HOME/brackenshade, by default ~/.config/brackenshade (a host
// path, not created here).
std::string ConfigDirectory();
// A host directory as an absolute path, relative ones taken from the working directory.
std::string AbsoluteDirectory(const std::string& dir);
// Read-only assets (splash, help): beside the executable, else ../share/brackenshade.
std::string AssetDirectory();
// Makes the configuration directory (0700) when it is missing; false on failure.
bool EnsureConfigDirectory(const std::string& dir);

} // namespace bs
