// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Platform that forwards to another one, counts the calls by kind and makes a chosen call
// fail, so a test can walk every failure path of the engine.
//
//   FaultyPlatform faulty(drives.Platform());
//   faulty.FailAt(FaultKind::Write, 3);   // the third File::Write is short
//   faulty.FailCallNumber(17);            // or: the 17th counted call of any kind fails
//
// Failing calls do not reach the inner platform, except Read and Write: a failing Read gives
// half (rounded down) of the bytes the real read gives, a failing Write writes half of what
// was asked; both report that short count and leave the file position after it. FreeSpace fails by
// reporting 0 bytes free. Files it returns are wrapped and must not outlive it.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace bs {

enum class FaultKind {
    Open,            // OpenRead, OpenWrite, OpenToOverwrite
    Create,          // Create, CreateNew
    Read,            // File::Read
    Write,           // File::Write
    SetAttributes,   // SetAttributes
    Delete,          // DeleteFile, RemoveDirectory
    FreeSpace,       // DiskFree
    Listing,         // FindFiles
    Rename,          // Rename, RenameNoReplace
    Sync,            // File::Sync, SyncDirectory
    SetTime,         // File::SetDosTime, File::SetTime, SetTime
    CreateDirectory, // CreateDirectory
    Lock,            // TryLock
    ProfileWrite,    // WriteProfileString
};
inline constexpr int kFaultKindCount = 14;

const char* FaultKindName(FaultKind kind);

class FaultyPlatform : public Platform {
public:
    explicit FaultyPlatform(Platform& inner);

    // The n-th call (1-based) of this kind fails; 0 = never.
    void FailAt(FaultKind kind, int n);
    // The k-th counted call of any kind fails; 0 = never.
    void FailCallNumber(long k);
    // Calls n, n+1, ... of this kind fail, count of them (-1: every one from n on): a call
    // together with its retry, or a drive that goes away in the middle of a step.
    void FailFrom(FaultKind kind, int n, int count = -1);
    // Only calls whose path passes the filter can fail, and only they are numbered for FailAt
    // and FailCallNumber (Calls and TotalCalls still count every call). Rename passes when
    // either path does. An empty function removes the filter.
    void FailOnlyPaths(std::function<bool(const std::string&)> filter);

    long Calls(FaultKind kind) const;
    long TotalCalls() const;
    // The calls no fault is planned for (looking up names, attributes, modes, times and
    // identities; changing directory): with TotalCalls, every call the engine made.
    long Lookups() const { return lookups_; }
    // The flushes among the Sync calls, by what they flush.
    struct Flushes {
        long files = 0;       // File::Sync
        long directories = 0; // SyncDirectory
        long fileSystems = 0; // SyncFileSystem
    };
    Flushes FlushesMade() const;
    // Notes a lookup. Used by the wrapped files too.
    void CountLookup() { ++lookups_; }
    void CountFileFlush() { ++fileFlushes_; }
    // "Write #3 (C:\Brackenshade.DIR\123456.FLD)" for the last failed call; empty when none.
    std::string LastFailure() const;
    int Failures() const { return failures_; }
    // Runs action once, when the first call of this kind on exactly this path is counted and
    // before it is made: for races, such as a directory swapped for a link or a file written
    // to while another file is archived.
    void BeforeCall(FaultKind kind, std::string path, std::function<void()> action) {
        races_.push_back(Race{kind, std::move(path), std::move(action)});
    }

    // Runs action once, before the k-th counted call (of any kind, 1-based) is made, with the
    // call's kind and path: another process acting between two calls of a run.
    void BeforeCallNumber(long k, std::function<void(FaultKind, const std::string&)> action) {
        numberedRaces_.push_back(NumberedRace{k, std::move(action), {}, {}});
    }

    // Every counted call's kind and path, in order, while logging is on.
    struct LoggedCall {
        FaultKind kind;
        std::string path;
    };
    void LogCalls(bool on) { logCalls_ = on; }
    const std::vector<LoggedCall>& Log() const { return log_; }

    // Runs action once, before the first call for which when(kind, path) holds.
    void BeforeCallWhere(std::function<bool(FaultKind, const std::string&)> when,
                         std::function<void()> action) {
        BeforeCallNumber(-1, [](FaultKind, const std::string&) {});
        numberedRaces_.back().when = std::move(when);
        numberedRaces_.back().plain = std::move(action);
    }

    // Forgets counts, plans, the filter and the last failure.
    void Reset();

    // Counts a call and tells whether it must fail. Used by the wrapped files too.
    bool Count(FaultKind kind, const std::string& path, const std::string& otherPath = {});

    Platform& Inner() { return inner_; }

    DriveType GetDriveType(char letter) override;
    std::int64_t DiskFree(char letter) override;
    bool FindFiles(const std::string& pattern, int attr, std::vector<SearchRec>& out) override;
    int GetAttributes(const std::string& path) override;
    bool SetAttributes(const std::string& path, int attr) override;
    bool Exists(const std::string& path) override;
    int LinkCount(const std::string& path) override;
    int GetMode(const std::string& path) override;
    bool SetMode(const std::string& path, int mode) override;
    bool GetTime(const std::string& path, FileTime& out) override;
    bool SetTime(const std::string& path, const FileTime& time) override;
    Ownership GetOwnership(const std::string& path) override;
    bool Identify(const std::string& path, FileIdentity& out) override;
    int NewEntryMode(bool directory) override { return inner_.NewEntryMode(directory); }
    std::size_t MaxNameBytes(const std::string& directory) override {
        return inner_.MaxNameBytes(directory);
    }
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
    std::unique_ptr<File> CreateNew(const std::string& path, int mode = kModeDefault) override;
    bool DeleteFile(const std::string& path) override;
    bool Rename(const std::string& from, const std::string& to) override;
    bool RenameNoReplace(const std::string& from, const std::string& to) override;
    bool IdentifyDirectory(const std::string& path, FileIdentity& out) override {
        return inner_.IdentifyDirectory(path, out);
    }
    std::unique_ptr<DirectoryHold> HoldDirectory(const std::string& path) override {
        return inner_.HoldDirectory(path);
    }
    std::unique_ptr<Lock> TryLock(const std::string& path) override;
    std::string ReadProfileString(const std::string& file, const std::string& section,
                                  const std::string& key, const std::string& defaultValue) override;
    bool WriteProfileString(const std::string& file, const std::string& section,
                            const std::string& key, const std::string& value) override;
    bool GetWindowsDirectory(std::string& out) override;
    bool GetSystemDirectory(std::string& out) override;
    bool GetConfigDirectory(std::string& out) override { return inner_.GetConfigDirectory(out); }
    std::string HostPath(const std::string& path) override;
    bool IsDriveRoot(const std::string& path) override { return inner_.IsDriveRoot(path); }

private:
    std::unique_ptr<File> Wrap(std::unique_ptr<File> file, const std::string& path);

    Platform& inner_;
    std::recursive_mutex mutex_;
    std::array<long, kFaultKindCount> calls_{};
    std::array<long, kFaultKindCount> eligible_{};
    std::array<int, kFaultKindCount> failAt_{};
    std::array<int, kFaultKindCount> failFrom_{};
    std::array<int, kFaultKindCount> failCount_{};
    long totalCalls_ = 0;
    std::atomic<long> lookups_{0}; // runs call from several threads
    std::atomic<long> fileFlushes_{0};
    std::atomic<long> directoryFlushes_{0};
    std::atomic<long> fileSystemFlushes_{0};
    long eligibleTotal_ = 0;
    long failCallNumber_ = 0;
    int failures_ = 0;
    std::function<bool(const std::string&)> filter_;
    struct Race {
        FaultKind kind;
        std::string path;
        std::function<void()> action;
    };
    std::vector<Race> races_;
    struct NumberedRace {
        long callNumber; // -1: the first call `when` picks
        std::function<void(FaultKind, const std::string&)> action;
        std::function<bool(FaultKind, const std::string&)> when;
        std::function<void()> plain;
    };
    std::vector<NumberedRace> numberedRaces_;
    bool logCalls_ = false;
    std::vector<LoggedCall> log_;
    std::string lastFailure_;
};

} // namespace bs
