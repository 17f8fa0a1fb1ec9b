// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A platform that keeps what a power cut would lose apart from what has reached the disk. A
// file's contents become durable when the file is flushed; a name made, removed or renamed in a
// directory becomes durable when the directory is flushed; a flush of the whole file system
// makes everything on that drive durable. Metadata (attributes, modes, times) counts as durable
// at once.
//
//   PowerCutPlatform cut(drives.Platform());
//   cut.CutAt(17);                            // the 17th write or flush point never happens
//   try { folder.Encrypt(); } catch (const PowerCut&) {}
//   cut.LoseUnflushed();                      // the disk as the machine finds it on restart
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace bs {

struct PowerCut : std::runtime_error {
    PowerCut() : std::runtime_error("power cut") {}
};

class PowerCutPlatform : public Platform {
public:
    explicit PowerCutPlatform(Platform& inner) : inner_(inner) {}

    // Point n (1-based: every write, create, delete, rename, directory change and flush is one)
    // throws PowerCut instead of happening; 0 = never.
    void CutAt(long n) { cutAt_ = n; }
    long Points() const { return points_; }
    std::string LastPoint() const { return lastPoint_; }
    // Throws away everything not yet durable.
    void LoseUnflushed();

    // Counts a point; throws when it is the one to cut at.
    void Point(const std::string& what);
    // Before a file's contents change: remember what is durable.
    void BeforeContentChange(const std::string& path);
    void ContentDurable(const std::string& path) {
        const auto hold = Hold();
        durableContent_.erase(path);
    }
    // Runs may call from several threads: every change to the bookkeeping holds this.
    std::unique_lock<std::recursive_mutex> Hold() { return std::unique_lock(mutex_); }

    DriveType GetDriveType(char letter) override { return inner_.GetDriveType(letter); }
    std::int64_t DiskFree(char letter) override { return inner_.DiskFree(letter); }
    bool FindFiles(const std::string& pattern, int attr, std::vector<SearchRec>& out) override {
        return inner_.FindFiles(pattern, attr, out);
    }
    int GetAttributes(const std::string& path) override { return inner_.GetAttributes(path); }
    bool SetAttributes(const std::string& path, int attr) override {
        return inner_.SetAttributes(path, attr);
    }
    bool Exists(const std::string& path) override { return inner_.Exists(path); }
    int LinkCount(const std::string& path) override { return inner_.LinkCount(path); }
    Ownership GetOwnership(const std::string& path) override { return inner_.GetOwnership(path); }
    bool Identify(const std::string& path, FileIdentity& out) override {
        return inner_.Identify(path, out);
    }
    bool IdentifyDirectory(const std::string& path, FileIdentity& out) override {
        return inner_.IdentifyDirectory(path, out);
    }
    std::unique_ptr<DirectoryHold> HoldDirectory(const std::string& path) override {
        return inner_.HoldDirectory(path);
    }
    int GetMode(const std::string& path) override { return inner_.GetMode(path); }
    bool SetMode(const std::string& path, int mode) override { return inner_.SetMode(path, mode); }
    bool GetTime(const std::string& path, FileTime& out) override {
        return inner_.GetTime(path, out);
    }
    bool SetTime(const std::string& path, const FileTime& time) override {
        return inner_.SetTime(path, time);
    }
    int NewEntryMode(bool directory) override { return inner_.NewEntryMode(directory); }
    std::size_t MaxNameBytes(const std::string& directory) override {
        return inner_.MaxNameBytes(directory);
    }
    bool CreateDirectory(const std::string& path, bool privateDir) override;
    bool RemoveDirectory(const std::string& path) override;
    bool ChangeDirectory(const std::string& path) override { return inner_.ChangeDirectory(path); }
    std::string CurrentDirectory() override { return inner_.CurrentDirectory(); }
    bool SyncDirectory(const std::string& path) override;
    bool SyncFileSystem(const std::string& path) override;
    bool FileSystemOf(const std::string& path, std::uint64_t& out) override {
        return inner_.FileSystemOf(path, out);
    }
    std::unique_ptr<File> OpenRead(const std::string& path) override;
    std::unique_ptr<File> OpenWrite(const std::string& path) override;
    std::unique_ptr<File> OpenToOverwrite(const std::string& path) override;
    std::unique_ptr<File> Create(const std::string& path, int mode) override;
    bool DeleteFile(const std::string& path) override;
    bool Rename(const std::string& from, const std::string& to) override;
    std::unique_ptr<Lock> TryLock(const std::string& path) override { return inner_.TryLock(path); }
    std::string ReadProfileString(const std::string& file, const std::string& section,
                                  const std::string& key, const std::string& def) override {
        return inner_.ReadProfileString(file, section, key, def);
    }
    bool WriteProfileString(const std::string& file, const std::string& section,
                            const std::string& key, const std::string& value) override {
        return inner_.WriteProfileString(file, section, key, value);
    }
    bool GetWindowsDirectory(std::string& out) override { return inner_.GetWindowsDirectory(out); }
    bool GetSystemDirectory(std::string& out) override { return inner_.GetSystemDirectory(out); }
    bool GetConfigDirectory(std::string& out) override { return inner_.GetConfigDirectory(out); }
    std::string HostPath(const std::string& path) override { return inner_.HostPath(path); }
    bool IsDriveRoot(const std::string& path) override { return inner_.IsDriveRoot(path); }

private:
    struct NameChange {
        std::string directory;      // the directory whose flush makes it durable
        std::function<void()> undo; // what a power cut does to it
    };
    std::optional<std::string> ReadAll(const std::string& path);
    void WriteAll(const std::string& path, const std::string& bytes);
    std::string DurableBytes(const std::string& path);
    void RemoveTree(const std::string& path);

    Platform& inner_;
    std::recursive_mutex mutex_;
    long points_ = 0;
    long cutAt_ = 0;
    std::string lastPoint_;
    std::map<std::string, std::string> durableContent_; // by path: contents on the disk
    std::vector<NameChange> nameChanges_;               // in the order they happened
};

} // namespace bs
