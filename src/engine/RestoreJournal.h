// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A decryption writes every file under a private name of its own in the file's directory and
// gives the files their real names only after the definition files no longer hold the
// archives. Until then nothing plain carries a real name, so a run that stops for any reason
// (a failure, Cancel, a kill, a power cut) is undone by wiping those files.
//
// While it works, the run keeps a journal, <FileId>.RST, in the folder directory of every drive
// it restores. It names the folder's directories on that drive from the start; just before the
// archives are dropped it is replaced by one that also lists every private name with the real
// name it takes. Whoever finds a journal settles it: with the list and the archive gone, the
// files are moved to their real names; otherwise every private file of the run is wiped.
#include <string>
#include <vector>

#include "engine/Context.h"

namespace bs {

std::string RestoreJournalFile(char letter, const std::string& fileId); // X:\...\id.RST

// A run's private names carry a tag of its own, kRunTagDigits random digits, so that they
// cannot be chosen in advance: `.~bs<FileId>_<tag><n>` for the n-th file the run restores. A
// user's file named like an earlier run's (`.~bs<FileId>_1`) is then never one of them.
inline constexpr std::size_t kRunTagDigits = 9;
std::string NewRestoreTag();
std::string RestoringName(const std::string& fileId, const std::string& tag, std::size_t n);
// The untagged private name of journals written before runs had tags.
std::string RestoringName(const std::string& fileId, std::size_t n);
// Whether a file name is a private name of the folder's run with this tag; an empty tag (a
// journal from before tags) matches the prefix followed by digits.
bool IsRestoringName(const std::string& name, const std::string& fileId,
                     const std::string& tag = {});

// A private file and the real path it takes once the decryption commits.
struct RestoreMove {
    std::string from;
    std::string to;
};

// Written and flushed before the first private file on the drive; false when it cannot be.
// The tag is the run's (empty only for journals of the old form, as tests write them).
bool BeginRestoreJournal(const EngineContext& context, char letter, const std::string& fileId,
                         const std::vector<std::string>& directories, const std::string& tag = {});
// Replaces the journal with one that lists the moves; flushed. False when it cannot be.
bool ListRestoreMoves(const EngineContext& context, char letter, const std::string& fileId,
                      const std::vector<std::string>& directories,
                      const std::vector<RestoreMove>& moves, const std::string& tag = {});

// How settling a drive's journal ended.
enum class RestoreSettled {
    None,       // no journal
    MovedIn,    // the archive was gone: the files took their real names
    WipedOut,   // the archive is still there: the run's private files were wiped
    Waiting,    // a commit of the definition files is still pending: left for the next start
    Incomplete, // some file could not take its real name: the journal stays for another try
};

// Settles the journal of one drive of a folder (the caller holds the folder's lock). Marker
// files of the directories are removed when the files move in. failedPath names a file that
// could not be moved, for the caller's message.
RestoreSettled SettleRestore(const EngineContext& context, char letter, const std::string& fileId,
                             std::string* failedPath = nullptr);

// Settles every journal found on the fixed drives, skipping folders another run holds locked.
// Runs at every start, after interrupted commits are finished.
void RecoverInterruptedRestores(const EngineContext& context);

} // namespace bs
