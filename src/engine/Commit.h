// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Definition files are never rewritten in place: the new content of every drive's file is
// written beside it as <FileId>.NEW, flushed, and the set is put in place in one commit. A
// commit that spans several drives first writes a journal (<FileId>.CMT, on the first of
// them) naming the drives, so that a commit cut short by a crash is finished at the next
// start; staged files without a journal belong to a run that never committed and are removed.
#include <memory>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "platform/Platform.h"

namespace bs {

std::string StagedFile(char letter, const std::string& fileId);  // X:\Brackenshade.DIR\id.NEW
std::string JournalFile(char letter, const std::string& fileId); // X:\Brackenshade.DIR\id.CMT
std::string LockFile(char letter, const std::string& fileId);    // X:\Brackenshade.DIR\id.LCK

enum class CommitResult {
    Done,    // every staged file is in place
    Failed,  // nothing was put in place: the caller drops the staged files
    Partial, // some drives are in place and the rest could not be: the journal stays, and the
             // next start finishes the commit
};

// Puts the staged files of the given drives in place. A rename or flush that fails is tried
// once more before the commit counts as partial.
CommitResult CommitStaged(const EngineContext& context, const std::string& fileId,
                          const std::vector<char>& drives);

// Whether a commit journal of the folder is left on a fixed drive: a commit cut short, which the
// next start finishes.
bool CommitPending(const EngineContext& context, const std::string& fileId);

// Removes staged files (and a journal) of an abandoned run.
void RemoveStaged(const EngineContext& context, const std::string& fileId,
                  const std::vector<char>& drives);

// Finishes interrupted commits and removes abandoned staged files on every fixed drive,
// skipping folders that another run holds locked.
void RecoverInterruptedCommits(const EngineContext& context);

// Locks a folder for one run: a lock file per drive in its folder directories. Empty when
// another run holds the folder.
class FolderLock {
public:
    static std::unique_ptr<FolderLock> Acquire(const EngineContext& context,
                                               const std::string& fileId,
                                               const std::vector<char>& drives);

    // For a folder that is being deleted: its lock files go while they are still held, so
    // that nothing of it is left in the folder directories. A run that opened one before
    // finds no definition file once it gets the lock.
    void RemoveLockFiles(const EngineContext& context) const;

private:
    std::string fileId_;
    std::vector<char> letters_; // the drives whose lock file is held
    std::vector<std::unique_ptr<Lock>> locks_;
};

} // namespace bs
