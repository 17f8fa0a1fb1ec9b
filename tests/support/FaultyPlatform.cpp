// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FaultyPlatform.h"

namespace bs {
namespace {

// Wraps another Platform so tests can make chosen calls fail and count what the code under test
// does. Each call that can fail goes through Count. Count tallies the call, runs any race action
// registered for it, applies the path filter, and then decides from the FailAt, FailFrom and
// FailCallNumber settings whether the call fails. A failing call returns without reaching the
// inner platform. Opened files are wrapped in FaultyFile, which sends reads, writes, time and
// attribute changes and syncs through the same counters. Lookups and flushes are counted
// separately and never fail.
std::size_t Index(FaultKind kind) {
    return static_cast<std::size_t>(kind);
}

// The owner is held by reference, so the FaultyPlatform must outlive every file it wrapped. The
// path is kept so that faults and filters can single out this file.
class FaultyFile final : public File {
public:
    FaultyFile(std::unique_ptr<File> inner, FaultyPlatform& owner, std::string path)
        : inner_(std::move(inner)), owner_(owner), path_(std::move(path)) {}

    std::int64_t Read(void* buffer, std::size_t count) override {
        if (!owner_.Count(FaultKind::Read, path_))
            return inner_->Read(buffer, count);
        // Half of what the read would really give, so it is short even near the end.
        const std::int64_t start = inner_->Position();
        const std::int64_t n = inner_->Read(buffer, count);
        if (n <= 0 || start < 0)
            return n;
        inner_->Seek(start + n / 2);
        return n / 2;
    }
    std::int64_t Write(const void* buffer, std::size_t count) override {
        if (owner_.Count(FaultKind::Write, path_))
            return count / 2 == 0 ? 0 : inner_->Write(buffer, count / 2);
        return inner_->Write(buffer, count);
    }
    bool Seek(std::int64_t position) override { return inner_->Seek(position); }
    std::int64_t Position() override { return inner_->Position(); }
    // Size, SetMode and Identify are counted as lookups only and never fail.
    std::int64_t Size() override {
        owner_.CountLookup();
        return inner_->Size();
    }
    // Both time setters share the SetTime kind, so a FailAt for SetTime counts calls to either
    // one.
    bool SetDosTime(std::int32_t dosTime) override {
        return !owner_.Count(FaultKind::SetTime, path_) && inner_->SetDosTime(dosTime);
    }
    bool SetTime(const FileTime& time) override {
        return !owner_.Count(FaultKind::SetTime, path_) && inner_->SetTime(time);
    }
    bool SetAttributes(int attr) override {
        return !owner_.Count(FaultKind::SetAttributes, path_) && inner_->SetAttributes(attr);
    }
    bool SetMode(int mode) override { // as the path call
        owner_.CountLookup();
        return inner_->SetMode(mode);
    }
    // The flush is counted before the fault check, so FlushesMade includes flushes that were made
    // to fail.
    bool Sync() override {
        owner_.CountFileFlush();
        return !owner_.Count(FaultKind::Sync, path_) && inner_->Sync();
    }
    bool Identify(FileIdentity& out) override {
        owner_.CountLookup();
        return inner_->Identify(out);
    }
    // Close is neither counted nor failed.
    bool Close() override { return inner_->Close(); }

private:
    std::unique_ptr<File> inner_;
    FaultyPlatform& owner_;
    std::string path_;
};

} // namespace

const char* FaultKindName(FaultKind kind) {
    // The names are listed in the enumerators' order, so Index(kind) picks each kind's own name.
    static const char* const kNames[kFaultKindCount] = {
        "Open",    "Create", "Read", "Write",   "SetAttributes",   "Delete", "FreeSpace",
        "Listing", "Rename", "Sync", "SetTime", "CreateDirectory", "Lock",   "ProfileWrite"};
    return kNames[Index(kind)];
}

FaultyPlatform::FaultyPlatform(Platform& inner) : inner_(inner) {}

// The n-th eligible call of this kind fails, counting from 1. Zero switches it off, because Count
// only checks values above zero.
void FaultyPlatform::FailAt(FaultKind kind, int n) {
    failAt_[Index(kind)] = n;
}
// For example, n 3 with count 2 makes the 3rd and 4th eligible calls fail. A negative count fails
// every call from n on, and a count of 0 fails none.
void FaultyPlatform::FailFrom(FaultKind kind, int n, int count) {
    failFrom_[Index(kind)] = n;
    failCount_[Index(kind)] = count;
}
// Counts eligible calls of every kind together, so it targets the k-th call whatever its kind.
void FaultyPlatform::FailCallNumber(long k) {
    failCallNumber_ = k;
}
// When set, a call counts towards the failure settings only if the filter accepts its path or its
// second path.
void FaultyPlatform::FailOnlyPaths(std::function<bool(const std::string&)> filter) {
    filter_ = std::move(filter);
}
long FaultyPlatform::Calls(FaultKind kind) const {
    return calls_[Index(kind)];
}
long FaultyPlatform::TotalCalls() const {
    return totalCalls_;
}
FaultyPlatform::Flushes FaultyPlatform::FlushesMade() const {
    return {fileFlushes_, directoryFlushes_, fileSystemFlushes_};
}
std::string FaultyPlatform::LastFailure() const {
    return lastFailure_;
}

// races_, the call log and logCalls_ are left as they are.
void FaultyPlatform::Reset() {
    calls_.fill(0);
    eligible_.fill(0);
    failAt_.fill(0);
    failFrom_.fill(0);
    failCount_.fill(0);
    totalCalls_ = eligibleTotal_ = failCallNumber_ = 0;
    lookups_ = fileFlushes_ = directoryFlushes_ = fileSystemFlushes_ = 0;
    failures_ = 0;
    filter_ = nullptr;
    lastFailure_.clear();
    numberedRaces_.clear();
}

bool FaultyPlatform::Count(FaultKind kind, const std::string& path, const std::string& otherPath) {
    // A race action run below may call back into this platform on the same thread and reach Count
    // again, which a recursive mutex allows.
    const std::lock_guard<std::recursive_mutex> hold(mutex_); // runs call from several threads
    const std::size_t k = Index(kind);
    // calls_ and totalCalls_ count every call. eligible_ is advanced only after the filter.
    ++calls_[k];
    ++totalCalls_;
    if (logCalls_)
        log_.push_back(LoggedCall{kind, path});
    for (Race& race : races_) {
        // Each action is moved out and cleared before it runs, so it fires once even if it reaches
        // Count again for the same path.
        if (race.action && race.kind == kind && race.path == path) {
            auto action = std::move(race.action);
            race.action = nullptr;
            action();
        }
    }
    for (NumberedRace& race : numberedRaces_) {
        // A race with a predicate fires on the first call that satisfies it. Otherwise it fires
        // when totalCalls_, which counts filtered-out calls too, reaches its call number.
        if (race.plain && race.when && race.when(kind, path)) {
            auto action = std::move(race.plain);
            race.plain = nullptr;
            action();
        } else if (race.action && race.callNumber == totalCalls_) {
            auto action = std::move(race.action);
            race.action = nullptr;
            action(kind, path);
        }
    }
    if (filter_ && !filter_(path) && (otherPath.empty() || !filter_(otherPath)))
        return false;
    ++eligible_[k];
    ++eligibleTotal_;
    // For example, FailFrom(Write, 2, 1) gives failFrom 2 and failCount 1, so only eligible write
    // 2 fails, since 2 >= 2 and 2 < 3.
    const bool fail = (failAt_[k] > 0 && eligible_[k] == failAt_[k]) ||
                      (failFrom_[k] > 0 && eligible_[k] >= failFrom_[k] &&
                       (failCount_[k] < 0 || eligible_[k] < failFrom_[k] + failCount_[k])) ||
                      (failCallNumber_ > 0 && eligibleTotal_ == failCallNumber_);
    if (fail) {
        ++failures_;
        // Gives, for example, "Rename #2 (a -> b)", numbered by eligible calls of that kind.
        lastFailure_ = std::string(FaultKindName(kind)) + " #" + std::to_string(eligible_[k]) +
                       " (" + path + (otherPath.empty() ? "" : " -> " + otherPath) + ")";
    }
    return fail;
}

std::unique_ptr<File> FaultyPlatform::Wrap(std::unique_ptr<File> file, const std::string& path) {
    // A failed inner open stays a null result instead of being wrapped.
    if (!file)
        return nullptr;
    return std::make_unique<FaultyFile>(std::move(file), *this, path);
}

DriveType FaultyPlatform::GetDriveType(char letter) {
    return inner_.GetDriveType(letter);
}

std::int64_t FaultyPlatform::DiskFree(char letter) {
    // A failed query reports no free space. It is counted against the drive's root path, so a path
    // filter can select drives.
    if (Count(FaultKind::FreeSpace, DriveRoot(letter)))
        return 0;
    return inner_.DiskFree(letter);
}

bool FaultyPlatform::FindFiles(const std::string& pattern, int attr, std::vector<SearchRec>& out) {
    if (Count(FaultKind::Listing, pattern)) {
        // The output is emptied so a caller that ignores the result sees no entries from an
        // earlier listing.
        out.clear();
        return false;
    }
    return inner_.FindFiles(pattern, attr, out);
}

// Lookups only advance the lookup count and always reach the inner platform.
int FaultyPlatform::GetAttributes(const std::string& path) {
    CountLookup();
    return inner_.GetAttributes(path);
}

bool FaultyPlatform::SetAttributes(const std::string& path, int attr) {
    return !Count(FaultKind::SetAttributes, path) && inner_.SetAttributes(path, attr);
}

bool FaultyPlatform::Exists(const std::string& path) {
    CountLookup();
    return inner_.Exists(path);
}
Ownership FaultyPlatform::GetOwnership(const std::string& path) {
    CountLookup();
    return inner_.GetOwnership(path);
}

bool FaultyPlatform::Identify(const std::string& path, FileIdentity& out) {
    CountLookup();
    return inner_.Identify(path, out);
}

int FaultyPlatform::LinkCount(const std::string& path) {
    CountLookup();
    return inner_.LinkCount(path);
}
int FaultyPlatform::GetMode(const std::string& path) {
    CountLookup();
    return inner_.GetMode(path);
}
bool FaultyPlatform::SetMode(const std::string& path, int mode) {
    CountLookup();
    return inner_.SetMode(path, mode);
}
bool FaultyPlatform::GetTime(const std::string& path, FileTime& out) {
    CountLookup();
    return inner_.GetTime(path, out);
}
bool FaultyPlatform::SetTime(const std::string& path, const FileTime& time) {
    return !Count(FaultKind::SetTime, path) && inner_.SetTime(path, time);
}

bool FaultyPlatform::CreateDirectory(const std::string& path, bool privateDir) {
    return !Count(FaultKind::CreateDirectory, path) && inner_.CreateDirectory(path, privateDir);
}

// Removing a directory shares the Delete kind with DeleteFile.
bool FaultyPlatform::RemoveDirectory(const std::string& path) {
    return !Count(FaultKind::Delete, path) && inner_.RemoveDirectory(path);
}

bool FaultyPlatform::ChangeDirectory(const std::string& path) {
    CountLookup();
    return inner_.ChangeDirectory(path);
}
// Neither counted nor failed.
std::string FaultyPlatform::CurrentDirectory() {
    return inner_.CurrentDirectory();
}

// Directory and file-system flushes share the Sync kind with file syncs, but each keeps its own
// flush count, advanced even when the call is made to fail.
bool FaultyPlatform::SyncDirectory(const std::string& path) {
    ++directoryFlushes_;
    return !Count(FaultKind::Sync, path) && inner_.SyncDirectory(path);
}

bool FaultyPlatform::SyncFileSystem(const std::string& path) {
    ++fileSystemFlushes_;
    return !Count(FaultKind::Sync, path) && inner_.SyncFileSystem(path);
}

bool FaultyPlatform::FileSystemOf(const std::string& path, std::uint64_t& out) {
    CountLookup();
    return inner_.FileSystemOf(path, out);
}

// All three open variants share the Open kind, while Create and CreateNew share Create.
std::unique_ptr<File> FaultyPlatform::OpenRead(const std::string& path) {
    if (Count(FaultKind::Open, path))
        return nullptr;
    return Wrap(inner_.OpenRead(path), path);
}

std::unique_ptr<File> FaultyPlatform::OpenWrite(const std::string& path) {
    if (Count(FaultKind::Open, path))
        return nullptr;
    return Wrap(inner_.OpenWrite(path), path);
}

std::unique_ptr<File> FaultyPlatform::OpenToOverwrite(const std::string& path) {
    if (Count(FaultKind::Open, path))
        return nullptr;
    return Wrap(inner_.OpenToOverwrite(path), path);
}

std::unique_ptr<File> FaultyPlatform::Create(const std::string& path, int mode) {
    if (Count(FaultKind::Create, path))
        return nullptr;
    return Wrap(inner_.Create(path, mode), path);
}

std::unique_ptr<File> FaultyPlatform::CreateNew(const std::string& path, int mode) {
    if (Count(FaultKind::Create, path))
        return nullptr;
    return Wrap(inner_.CreateNew(path, mode), path);
}

bool FaultyPlatform::DeleteFile(const std::string& path) {
    return !Count(FaultKind::Delete, path) && inner_.DeleteFile(path);
}

bool FaultyPlatform::Rename(const std::string& from, const std::string& to) {
    // Both paths are passed, so the filter can match either one and the failure message shows
    // both.
    return !Count(FaultKind::Rename, from, to) && inner_.Rename(from, to);
}

bool FaultyPlatform::RenameNoReplace(const std::string& from, const std::string& to) {
    return !Count(FaultKind::Rename, from, to) && inner_.RenameNoReplace(from, to);
}

std::unique_ptr<Lock> FaultyPlatform::TryLock(const std::string& path) {
    // The lock returned is not wrapped, so nothing done with it afterwards is counted.
    if (Count(FaultKind::Lock, path))
        return nullptr;
    return inner_.TryLock(path);
}

std::string FaultyPlatform::ReadProfileString(const std::string& file, const std::string& section,
                                              const std::string& key,
                                              const std::string& defaultValue) {
    // Reading a profile is never counted or failed.
    return inner_.ReadProfileString(file, section, key, defaultValue);
}

bool FaultyPlatform::WriteProfileString(const std::string& file, const std::string& section,
                                        const std::string& key, const std::string& value) {
    // A ProfileWrite fault refuses the whole write before the inner platform reads or changes the
    // file.
    return !Count(FaultKind::ProfileWrite, file) &&
           inner_.WriteProfileString(file, section, key, value);
}

bool FaultyPlatform::GetWindowsDirectory(std::string& out) {
    return inner_.GetWindowsDirectory(out);
}
bool FaultyPlatform::GetSystemDirectory(std::string& out) {
    return inner_.GetSystemDirectory(out);
}
std::string FaultyPlatform::HostPath(const std::string& path) {
    return inner_.HostPath(path);
}

} // namespace bs
