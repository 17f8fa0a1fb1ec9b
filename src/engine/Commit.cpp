// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Commit.h"

#include <algorithm>

#include "engine/Folders.h"

namespace bs {

namespace {

// Every path of a folder's files is its drive's folder directory, a backslash and the name.
std::string InFolderDirectory(char letter, const std::string& fileName) {
    return FolderDirectory(letter) + "\\" + fileName;
}

// Everything before the first dot. A name without a dot is taken whole.
std::string IdOf(const std::string& fileName) {
    return fileName.substr(0, fileName.find('.'));
}

// The journal holds the drive letters as bare bytes with no separator. It is created private,
// written, synced and closed, then the directory is synced so its name is on the disk too. Any
// failing step gives false.
bool WriteJournal(const EngineContext& context, char letter, const std::string& fileId,
                  const std::vector<char>& drives) {
    Platform& platform = *context.platform;
    const std::string path = JournalFile(letter, fileId);
    auto file = platform.Create(path, kModePrivate);
    if (!file)
        return false;
    const std::string letters(drives.begin(), drives.end());
    const bool ok =
        file->Write(letters.data(), letters.size()) == static_cast<std::int64_t>(letters.size()) &&
        file->Sync() && file->Close();
    return ok && platform.SyncDirectory(FolderDirectory(letter));
}

std::string ReadJournal(Platform& platform, const std::string& path) {
    auto file = platform.OpenRead(path);
    if (!file)
        return {};
    // One byte per drive letter, A to Z, fits in 26. Anything else read is dropped, and a missing
    // or unreadable journal gives an empty list.
    char letters[26];
    const std::int64_t n = file->Read(letters, sizeof letters);
    std::string result;
    for (std::int64_t i = 0; i < n; ++i)
        if (letters[i] >= 'A' && letters[i] <= 'Z')
            result.push_back(letters[i]);
    return result;
}

// The attributes are replaced by faArchive alone, so a read-only attribute does not block the
// delete. A path that does not exist is left alone.
void ForceDelete(Platform& platform, const std::string& path) {
    if (platform.Exists(path)) {
        platform.SetAttributes(path, faArchive);
        platform.DeleteFile(path);
    }
}

} // namespace

std::string StagedFile(char letter, const std::string& fileId) {
    return InFolderDirectory(letter, fileId + ".NEW");
}
std::string JournalFile(char letter, const std::string& fileId) {
    return InFolderDirectory(letter, fileId + ".CMT");
}
std::string LockFile(char letter, const std::string& fileId) {
    return InFolderDirectory(letter, fileId + ".LCK");
}

// Looks on every fixed drive from A to Z, not only the folder's drives, since the journal sits on
// whichever drive came first in the commit.
bool CommitPending(const EngineContext& context, const std::string& fileId) {
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (IsFixedDrive(context, letter) && context.platform->Exists(JournalFile(letter, fileId)))
            return true;
    return false;
}

CommitResult CommitStaged(const EngineContext& context, const std::string& fileId,
                          const std::vector<char>& drives) {
    Platform& platform = *context.platform;
    if (drives.empty())
        return CommitResult::Done;
    // The staged files' contents are on the disk; their names must be too before a journal
    // may promise them.
    for (char letter : drives)
        if (!platform.SyncDirectory(FolderDirectory(letter)))
            return CommitResult::Failed;
    // A single drive needs no journal: its one rename either happened or did not.
    const bool journal = drives.size() > 1;
    if (journal && !WriteJournal(context, drives.front(), fileId, drives))
        return CommitResult::Failed;

    // A staged file that is already gone counts as put in place, and only the directory is synced.
    // The rename replaces the drive's .FLD file.
    const auto putInPlace = [&](char letter) {
        const std::string staged = StagedFile(letter, fileId);
        if (platform.Exists(staged) &&
            !platform.Rename(staged, FolderDirectory(letter) + "\\" + fileId + ".FLD"))
            return false;
        return platform.SyncDirectory(FolderDirectory(letter));
    };
    bool started = false;
    for (char letter : drives) {
        // Each drive gets a second try before the commit stops.
        if (!putInPlace(letter) && !putInPlace(letter)) {
            // The result is partial when an earlier drive moved, or when this drive's staged file
            // is gone (its rename went through and only the sync failed). Only a commit with
            // nothing moved deletes its journal, so Failed leaves no journal behind.
            const bool partial = started || !platform.Exists(StagedFile(letter, fileId));
            if (!partial && journal) {
                platform.DeleteFile(JournalFile(drives.front(), fileId));
                platform.SyncDirectory(FolderDirectory(drives.front()));
            }
            return partial ? CommitResult::Partial : CommitResult::Failed;
        }
        started = true;
    }
    // The journal goes only after every drive is in place. The results of the delete and sync are
    // not checked.
    if (journal) {
        platform.DeleteFile(JournalFile(drives.front(), fileId));
        platform.SyncDirectory(FolderDirectory(drives.front()));
    }
    return CommitResult::Done;
}

// Tries the journal name on every listed drive, although CommitStaged writes one only on the
// first.
void RemoveStaged(const EngineContext& context, const std::string& fileId,
                  const std::vector<char>& drives) {
    Platform& platform = *context.platform;
    for (char letter : drives) {
        ForceDelete(platform, StagedFile(letter, fileId));
        ForceDelete(platform, JournalFile(letter, fileId));
    }
}

// Only drives whose folder directory the user owns take part, in both passes below.
void RecoverInterruptedCommits(const EngineContext& context) {
    Platform& platform = *context.platform;
    std::vector<char> fixed;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (IsFixedDrive(context, letter) &&
            platform.GetOwnership(FolderDirectory(letter)) == Ownership::Own)
            fixed.push_back(letter); // another user's files are never put in place

    // Journals first: their commits are finished on every drive they name.
    for (char letter : fixed) {
        // Journals are handled before staged files, so a staged file that a journal names is
        // renamed into place before the second pass would take it for an orphan.
        std::vector<SearchRec> journals;
        platform.FindFiles(InFolderDirectory(letter, "*.CMT"), faArchive | faHidden | faSysFile,
                           journals);
        for (const SearchRec& rec : journals) {
            const std::string id = IdOf(rec.Name);
            // Only this drive's lock is taken. A folder another run holds is skipped and left for
            // a later start. The lock is released at the end of each iteration.
            auto lock = FolderLock::Acquire(context, id, {letter});
            if (!lock)
                continue;
            const std::string journalPath = InFolderDirectory(letter, rec.Name);
            // A drive in the journal that is not an owned fixed drive is passed over.
            for (char drive : ReadJournal(platform, journalPath)) {
                if (std::find(fixed.begin(), fixed.end(), drive) == fixed.end())
                    continue;
                const std::string staged = StagedFile(drive, id);
                if (platform.Exists(staged)) {
                    platform.Rename(staged, InFolderDirectory(drive, id + ".FLD"));
                    platform.SyncDirectory(FolderDirectory(drive));
                }
            }
            platform.DeleteFile(journalPath);
            platform.SyncDirectory(FolderDirectory(letter));
        }
    }
    // Staged files that no journal names were never committed: their run rolled back.
    for (char letter : fixed) {
        // Any .NEW file still left after the journals is from a run that never committed, and it
        // is removed.
        std::vector<SearchRec> staged;
        platform.FindFiles(InFolderDirectory(letter, "*.NEW"), faArchive | faHidden | faSysFile,
                           staged);
        for (const SearchRec& rec : staged) {
            const std::string id = IdOf(rec.Name);
            auto lock = FolderLock::Acquire(context, id, {letter});
            if (!lock)
                continue;
            ForceDelete(platform, InFolderDirectory(letter, rec.Name));
        }
    }
}

std::unique_ptr<FolderLock> FolderLock::Acquire(const EngineContext& context,
                                                const std::string& fileId,
                                                const std::vector<char>& drives) {
    auto result = std::unique_ptr<FolderLock>(new FolderLock);
    result->fileId_ = fileId;
    std::vector<char> sorted(drives);
    // Sorted, so every run takes a folder's locks in the same drive order.
    std::sort(sorted.begin(), sorted.end());
    for (char letter : sorted) {
        Platform& platform = *context.platform;
        // ChangeDirectory also changes the current directory. A drive without a folder directory
        // is skipped, so a result that holds no lock at all is still returned rather than null.
        if (!platform.ChangeDirectory(FolderDirectory(letter)))
            continue; // nothing of the folder can be on a drive without a folder directory
        // TryLock does not wait. On the first lock another run holds, null is returned, and the
        // locks already taken are released as result is destroyed.
        auto lock = platform.TryLock(LockFile(letter, fileId));
        if (!lock)
            return nullptr;
        result->locks_.push_back(std::move(lock));
        result->letters_.push_back(letter);
    }
    return result;
}

// Deletes only the lock files of the drives whose lock is held, while they are still held.
void FolderLock::RemoveLockFiles(const EngineContext& context) const {
    for (char letter : letters_)
        context.platform->DeleteFile(LockFile(letter, fileId_));
}

} // namespace bs
