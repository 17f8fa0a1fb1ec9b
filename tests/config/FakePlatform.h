// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A platform for the configuration tests: profiles in memory (values kept exactly as written),
// a drive table, a set of existing directories and files, and the two system directories.
// Everything else fails.
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/ShortString.h"
#include "platform/Platform.h"

namespace bs::test {

// A Platform whose answers come only from the set-up calls below. A profile is found by its exact
// file name, with its section and key matched without regard to ASCII case. Every profile read and
// write is recorded for the tests to inspect.
class FakePlatform : public Platform {
public:
    // One recorded profile call, in the casing the caller used. The defaulted equality lets a test
    // compare whole records at once.
    struct Access {
        std::string file, section, key, value;
        bool operator==(const Access&) const = default;
    };

    // Every drive letter starts as NoRootDir, so a letter the test never sets looks like a drive
    // that is not there.
    FakePlatform() { drives_.fill(DriveType::NoRootDir); }

    // Set-up ----------------------------------------------------------------------------
    void SetDrive(char letter, DriveType type) { drives_[Index(letter)] = type; }
    // Paths are kept and matched as exact strings, with no case folding or trimming, so "C:\data"
    // and "C:\DATA" are two separate entries.
    void AddDirectory(const std::string& path) { directories_.insert(path); }
    void AddFile(const std::string& path) { files_.insert(path); }
    // Passing nullopt makes GetWindowsDirectory report failure, as if the system could not supply
    // the directory.
    void SetWindowsDirectory(std::optional<std::string> dir) { windows_ = std::move(dir); }
    void SetSystemDirectory(std::optional<std::string> dir) { system_ = std::move(dir); }
    // The file name is kept exactly, while the section and key are lowercased on the way in. A
    // second call for the same triple overwrites the value.
    void SetProfile(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value) {
        profiles_[{file, AsciiLower(section), AsciiLower(key)}] = value;
    }
    // Every write of this key fails (and changes nothing).
    void FailWritesOf(const std::string& key) { failingKey_ = AsciiLower(key); }

    // What happened -----------------------------------------------------------------------
    std::vector<Access> reads;  // value = the default passed
    // Value holds the value passed to the write. For reads, value holds the default instead.
    std::vector<Access> writes; // attempted writes, failed ones included
    // Looks a value up without recording a read, so tests can inspect the stored state without
    // adding to reads.
    std::optional<std::string> Profile(const std::string& file, const std::string& section,
                                       const std::string& key) const {
        // Lowercases the section and key the same way SetProfile does, so "CLSID" and "clsid" find
        // the same entry.
        const auto it = profiles_.find({file, AsciiLower(section), AsciiLower(key)});
        if (it == profiles_.end())
            return std::nullopt;
        return it->second;
    }

    // Platform --------------------------------------------------------------------------
    DriveType GetDriveType(char letter) override {
        // Rejects lower-case and other characters before they reach Index, which would otherwise
        // index outside the 26 slots. For example, 'z' gives NoRootDir.
        if (letter < 'A' || letter > 'Z')
            return DriveType::NoRootDir;
        return drives_[Index(letter)];
    }
    // This override and the other failing ones report "unknown" or failure, so a rule that reaches
    // the disk beyond the faked parts shows up as a failed check.
    std::int64_t DiskFree(char) override { return -1; }
    // Clears the output so a caller never sees entries left over from an earlier search.
    bool FindFiles(const std::string&, int, std::vector<SearchRec>& out) override {
        out.clear();
        return false;
    }
    // A path present in both sets counts as a directory. faArchive stands for any plain file, and
    // -1 means the path is not known.
    int GetAttributes(const std::string& path) override {
        if (directories_.count(path))
            return faDirectory;
        if (files_.count(path))
            return faArchive;
        return -1;
    }
    bool SetAttributes(const std::string&, int) override { return false; }
    // Both directories and files exist, so a file path passes Exists while GetAttributes still
    // tells it apart.
    bool Exists(const std::string& path) override { return GetAttributes(path) >= 0; }
    int LinkCount(const std::string&) override { return -1; }
    Ownership GetOwnership(const std::string&) override { return Ownership::Missing; }
    bool Identify(const std::string&, FileIdentity&) override { return false; }
    int GetMode(const std::string&) override { return -1; }
    bool SetMode(const std::string&, int) override { return false; }
    bool GetTime(const std::string&, FileTime&) override { return false; }
    bool SetTime(const std::string&, const FileTime&) override { return false; }
    bool CreateDirectory(const std::string&, bool) override { return false; }
    bool RemoveDirectory(const std::string&) override { return false; }
    bool ChangeDirectory(const std::string&) override { return false; }
    std::string CurrentDirectory() override { return {}; }
    bool SyncDirectory(const std::string&) override { return false; }
    std::unique_ptr<File> OpenRead(const std::string&) override { return nullptr; }
    std::unique_ptr<File> OpenWrite(const std::string&) override { return nullptr; }
    std::unique_ptr<File> Create(const std::string&, int) override { return nullptr; }
    bool DeleteFile(const std::string&) override { return false; }
    bool Rename(const std::string&, const std::string&) override { return false; }
    std::unique_ptr<Lock> TryLock(const std::string&) override { return nullptr; }

    std::string ReadProfileString(const std::string& file, const std::string& section,
                                  const std::string& key,
                                  const std::string& defaultValue) override {
        // The read is recorded before the lookup, so misses that return the default are visible
        // too.
        reads.push_back({file, section, key, defaultValue});
        return Profile(file, section, key).value_or(defaultValue);
    }
    bool WriteProfileString(const std::string& file, const std::string& section,
                            const std::string& key, const std::string& value) override {
        // The write is recorded before the failure check, so failed writes appear in writes as
        // well.
        writes.push_back({file, section, key, value});
        // Only the key decides the failure; the file and section are ignored, and the case of the
        // key does not matter.
        if (failingKey_ && *failingKey_ == AsciiLower(key))
            return false;
        // A successful write is stored through SetProfile, so a later ReadProfileString returns
        // it.
        SetProfile(file, section, key, value);
        return true;
    }

    bool GetWindowsDirectory(std::string& out) override { return Get(windows_, out); }
    bool GetSystemDirectory(std::string& out) override { return Get(system_, out); }
    std::string HostPath(const std::string&) override { return {}; }

private:
    // Maps 'A' to 0 through 'Z' to 25. The caller must pass an upper-case letter.
    static std::size_t Index(char letter) { return static_cast<std::size_t>(letter - 'A'); }
    // Leaves out untouched when the directory is unset, and returns false in that case.
    static bool Get(const std::optional<std::string>& dir, std::string& out) {
        if (!dir)
            return false;
        out = *dir;
        return true;
    }

    // Holds one slot per letter, from 'A' to 'Z'.
    std::array<DriveType, 26> drives_{};
    std::set<std::string> directories_;
    std::set<std::string> files_;
    std::optional<std::string> windows_;
    std::optional<std::string> system_;
    // The key is the exact file name, the lowercased section and the lowercased key.
    std::map<std::tuple<std::string, std::string, std::string>, std::string> profiles_;
    // Stored lowercased. Nullopt means every write succeeds. Only one key can fail at a time, and
    // a new FailWritesOf replaces the old key.
    std::optional<std::string> failingKey_;
};

} // namespace bs::test
