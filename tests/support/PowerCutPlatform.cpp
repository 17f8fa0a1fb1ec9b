// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PowerCutPlatform.h"

#include <algorithm>

namespace bs {

namespace {

// Returns the text before the last backslash or slash, or the whole path when it has neither:
// "C:\A\B" gives "C:\A". Name changes are keyed by this, and SyncDirectory matches that key
// exactly.
std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(0, slash);
}

// Returns the first character as the drive, or '\0' for an empty path.
char DriveOf(const std::string& path) {
    return path.empty() ? '\0' : path[0];
}

// Wraps a file from the inner platform. Its writes and flushes become cut points and keep the
// owner's record of durable contents up to date, while every other call passes straight through.
class PowerCutFile final : public File {
public:
    PowerCutFile(std::unique_ptr<File> inner, PowerCutPlatform& owner, std::string path)
        : inner_(std::move(inner)), owner_(owner), path_(std::move(path)) {}

    // Not a cut point: a read changes nothing that a cut would need to undo.
    std::int64_t Read(void* buffer, std::size_t count) override {
        return inner_->Read(buffer, count);
    }
    std::int64_t Write(const void* buffer, std::size_t count) override {
        // Holds the owner for the whole write, so that counting the point, saving the durable copy
        // and writing happen as one step.
        const auto hold = owner_.Hold();
        owner_.Point("Write " + path_);
        // Saves the bytes the file has before its first unflushed change, so that LoseUnflushed
        // can put them back.
        owner_.BeforeContentChange(path_);
        return inner_->Write(buffer, count);
    }
    bool Seek(std::int64_t position) override { return inner_->Seek(position); }
    std::int64_t Position() override { return inner_->Position(); }
    std::int64_t Size() override { return inner_->Size(); }
    bool SetDosTime(std::int32_t dosTime) override { return inner_->SetDosTime(dosTime); }
    bool SetTime(const FileTime& time) override { return inner_->SetTime(time); }
    bool SetAttributes(int attr) override { return inner_->SetAttributes(attr); }
    bool SetMode(int mode) override { return inner_->SetMode(mode); }
    bool Sync() override {
        const auto hold = owner_.Hold();
        owner_.Point("Sync " + path_);
        const bool ok = inner_->Sync();
        // Only a successful flush makes the contents durable. After a failed flush, the older
        // saved copy is still the one restored.
        if (ok)
            owner_.ContentDurable(path_);
        return ok;
    }
    bool Identify(FileIdentity& out) override { return inner_->Identify(out); }
    bool Close() override { return inner_->Close(); }

private:
    std::unique_ptr<File> inner_;
    PowerCutPlatform& owner_;
    std::string path_;
};

} // namespace

// Numbers cut points from 1. When the count reaches cutAt_, it throws PowerCut before the named
// operation runs, so the cut falls between two steps; lastPoint_ tells a test which step was next.
void PowerCutPlatform::Point(const std::string& what) {
    const auto hold = Hold();
    ++points_;
    lastPoint_ = what;
    if (points_ == cutAt_)
        throw PowerCut();
}

std::optional<std::string> PowerCutPlatform::ReadAll(const std::string& path) {
    auto file = inner_.OpenRead(path);
    if (!file)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    std::int64_t n;
    // Reads in 64 KiB chunks. A failed read ends the loop just as end of file does.
    while ((n = file->Read(buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

// Rewrites a file directly on the inner platform, with no cut points. Read-only is cleared first
// so that Create can truncate the file. A negative attr or mode means the lookup failed, and that
// value is left alone.
void PowerCutPlatform::WriteAll(const std::string& path, const std::string& bytes) {
    const int attr = inner_.GetAttributes(path);
    const int mode = inner_.GetMode(path);
    if (attr >= 0)
        inner_.SetAttributes(path, attr & ~faReadOnly);
    auto file = inner_.Create(path, kModeDefault);
    if (file)
        file->Write(bytes.data(), bytes.size());
    // Closes the file before the mode and the read-only attribute are put back.
    file.reset();
    if (mode >= 0)
        inner_.SetMode(path, mode);
    if (attr >= 0)
        inner_.SetAttributes(path, attr);
}

// Returns the bytes a cut would leave: the saved copy if the file changed since its last flush,
// otherwise what the disk holds now, or empty if it cannot be read.
std::string PowerCutPlatform::DurableBytes(const std::string& path) {
    const auto it = durableContent_.find(path);
    if (it != durableContent_.end())
        return it->second;
    return ReadAll(path).value_or(std::string());
}

void PowerCutPlatform::BeforeContentChange(const std::string& path) {
    const auto hold = Hold();
    // Only the first change after a flush is saved. Later writes must not replace that older,
    // durable copy.
    if (durableContent_.count(path) == 0)
        durableContent_[path] = ReadAll(path).value_or(std::string());
}

// Removes a directory and everything below it, depth first, through the inner platform. Each
// child's attributes are reset first so that read-only entries can be deleted. Failures are
// ignored.
void PowerCutPlatform::RemoveTree(const std::string& path) {
    std::vector<SearchRec> entries;
    inner_.FindFiles(path + "\\*.*", faAnyFile & ~faVolumeId, entries);
    for (const SearchRec& rec : entries) {
        if (rec.Name == "." || rec.Name == "..")
            continue;
        const std::string child = path + "\\" + rec.Name;
        inner_.SetAttributes(child, (rec.Attr & faDirectory) ? faDirectory : faArchive);
        if (rec.Attr & faDirectory)
            RemoveTree(child);
        else
            inner_.DeleteFile(child);
    }
    inner_.RemoveDirectory(path);
}

bool PowerCutPlatform::CreateDirectory(const std::string& path, bool privateDir) {
    const auto hold = Hold();
    Point("CreateDirectory " + path);
    // A directory that already existed is not removed by an undo, since this call did not create
    // it.
    const bool existed = inner_.Exists(path);
    const bool ok = inner_.CreateDirectory(path, privateDir);
    if (ok && !existed)
        nameChanges_.push_back({ParentOf(path), [this, path] { RemoveTree(path); }});
    return ok;
}

bool PowerCutPlatform::RemoveDirectory(const std::string& path) {
    const auto hold = Hold();
    Point("RemoveDirectory " + path);
    // Reads the mode before the removal, while the directory can still be asked.
    const int mode = inner_.GetMode(path);
    const bool ok = inner_.RemoveDirectory(path);
    // A removal the disk never saw leaves the directory as it was, its permissions included.
    if (ok)
        nameChanges_.push_back({ParentOf(path), [this, path, mode] {
                                    if (inner_.CreateDirectory(path, false) && mode >= 0)
                                        inner_.SetMode(path, mode);
                                }});
    return ok;
}

bool PowerCutPlatform::SyncDirectory(const std::string& path) {
    const auto hold = Hold();
    Point("SyncDirectory " + path);
    const bool ok = inner_.SyncDirectory(path);
    if (ok) {
        // A successful flush makes every name change recorded under exactly this parent permanent.
        // Changes inside its subdirectories can still be undone.
        nameChanges_.erase(std::remove_if(nameChanges_.begin(), nameChanges_.end(),
                                          [&](const NameChange& c) { return c.directory == path; }),
                           nameChanges_.end());
    }
    return ok;
}

// Treats everything on the path's drive as durable and drops the saved contents and name changes
// there. It returns true without calling the inner SyncFileSystem.
bool PowerCutPlatform::SyncFileSystem(const std::string& path) {
    const auto hold = Hold();
    Point("SyncFileSystem " + path);
    const char drive = DriveOf(path);
    for (auto it = durableContent_.begin(); it != durableContent_.end();)
        it = DriveOf(it->first) == drive ? durableContent_.erase(it) : std::next(it);
    nameChanges_.erase(
        std::remove_if(nameChanges_.begin(), nameChanges_.end(),
                       [&](const NameChange& c) { return DriveOf(c.directory) == drive; }),
        nameChanges_.end());
    return true;
}

// Opening is not a cut point. The wrapper only makes the file's later writes and flushes count.
std::unique_ptr<File> PowerCutPlatform::OpenRead(const std::string& path) {
    auto file = inner_.OpenRead(path);
    if (!file)
        return nullptr;
    return std::make_unique<PowerCutFile>(std::move(file), *this, path); // its flush counts
}

std::unique_ptr<File> PowerCutPlatform::OpenWrite(const std::string& path) {
    auto file = inner_.OpenWrite(path);
    if (!file)
        return nullptr;
    return std::make_unique<PowerCutFile>(std::move(file), *this, path);
}

std::unique_ptr<File> PowerCutPlatform::OpenToOverwrite(const std::string& path) {
    auto file = inner_.OpenToOverwrite(path);
    if (!file)
        return nullptr;
    return std::make_unique<PowerCutFile>(std::move(file), *this, path);
}

std::unique_ptr<File> PowerCutPlatform::Create(const std::string& path, int mode) {
    const auto hold = Hold();
    Point("Create " + path);
    // If Create truncates an existing file, that file's old contents are saved first. A new file
    // gets a name change instead.
    const bool existed = inner_.Exists(path);
    if (existed)
        BeforeContentChange(path);
    auto file = inner_.Create(path, mode);
    if (!file)
        return nullptr;
    if (!existed) {
        // A new file written but never flushed comes back empty on a cut, or is deleted if its
        // parent directory was not flushed.
        durableContent_[path] = std::string(); // nothing of it has reached the disk
        nameChanges_.push_back({ParentOf(path), [this, path] {
                                    inner_.SetAttributes(path, faArchive);
                                    inner_.DeleteFile(path);
                                }});
    }
    return std::make_unique<PowerCutFile>(std::move(file), *this, path);
}

bool PowerCutPlatform::DeleteFile(const std::string& path) {
    const auto hold = Hold();
    Point("Delete " + path);
    // Taken before the delete, so that undoing it restores the last durable contents rather than
    // the latest unflushed writes.
    const std::string bytes = DurableBytes(path);
    const int attr = inner_.GetAttributes(path);
    const int mode = inner_.GetMode(path);
    const bool ok = inner_.DeleteFile(path);
    if (ok) {
        durableContent_.erase(path);
        nameChanges_.push_back({ParentOf(path), [this, path, bytes, attr, mode] {
                                    WriteAll(path, bytes);
                                    if (mode >= 0)
                                        inner_.SetMode(path, mode);
                                    if (attr >= 0)
                                        inner_.SetAttributes(path, attr);
                                }});
    }
    return ok;
}

bool PowerCutPlatform::Rename(const std::string& from, const std::string& to) {
    const auto hold = Hold();
    Point("Rename " + from + " -> " + to);
    // Records whether the rename replaces a file, with that file's durable bytes and attributes,
    // so that an undo can recreate it.
    const bool replaced = inner_.Exists(to);
    const std::string oldBytes = replaced ? DurableBytes(to) : std::string();
    const int oldAttr = inner_.GetAttributes(to);
    const bool ok = inner_.Rename(from, to);
    if (!ok)
        return false;
    // Unflushed contents move with the name.
    durableContent_.erase(to);
    const auto it = durableContent_.find(from);
    if (it != durableContent_.end()) {
        durableContent_[to] = it->second;
        durableContent_.erase(from);
    }
    // The undo renames back and, if a file was replaced, rewrites it. It is keyed by the
    // destination's parent, so only flushing that directory makes the rename permanent.
    nameChanges_.push_back({ParentOf(to), [this, from, to, replaced, oldBytes, oldAttr] {
                                inner_.Rename(to, from);
                                if (replaced) {
                                    WriteAll(to, oldBytes);
                                    inner_.SetAttributes(to, oldAttr);
                                }
                            }});
    return true;
}

// Simulates the cut. Contents are restored first, under the names they have now, because the name
// undos move or delete files by those names. Names are undone newest first, so a create followed
// by a rename is unwound in reverse.
void PowerCutPlatform::LoseUnflushed() {
    const auto hold = Hold();
    // Contents first, under the names they have now; then the names, newest first.
    for (const auto& [path, bytes] : durableContent_)
        if (inner_.Exists(path))
            WriteAll(path, bytes);
    durableContent_.clear();
    for (auto it = nameChanges_.rbegin(); it != nameChanges_.rend(); ++it)
        it->undo();
    nameChanges_.clear();
}

} // namespace bs
