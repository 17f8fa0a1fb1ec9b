// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RestoreJournal.h"

#include <set>

#include "common/ParallelFor.h"
#include "common/Random.h"
#include "engine/Commit.h"
#include "engine/EngineSupport.h"
#include "engine/FolderDiskState.h"
#include "engine/Folders.h"

namespace bs {

namespace {

// The journal is text in code page 1252, one item a line. Neither '|' nor a line break can be
// part of a DOS path, so they separate.
constexpr const char* kHeader = "BSRST 1";
constexpr const char* kMovesLine = "MOVES";
constexpr const char* kTagPrefix = "T ";
constexpr const char* kEndLine = "END";
constexpr std::int64_t kLargestJournal = std::int64_t(1) << 30;

struct Journal {
    bool valid = false; // complete: the header and the end line are there
    bool listed = false;
    std::string tag; // the run's; empty in journals from before tags
    std::vector<std::string> directories;
    std::vector<RestoreMove> moves;
};

std::string IdPrefix(const std::string& fileId) {
    return ".~bs" + fileId + "_";
}

std::string Compose(const std::string& tag, const std::vector<std::string>& directories,
                    const std::vector<RestoreMove>* moves) {
    std::string text = std::string(kHeader) + "\n";
    if (!tag.empty())
        text += kTagPrefix + tag + "\n";
    for (const std::string& dir : directories)
        text += "D " + dir + "\n";
    if (moves) {
        text += std::string(kMovesLine) + "\n";
        for (const RestoreMove& move : *moves)
            text += "M " + move.from + "|" + move.to + "\n";
    }
    return text + kEndLine + "\n";
}

Journal Parse(const std::string& text) {
    Journal journal;
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            return journal; // cut short
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (first) {
            if (line != kHeader)
                return journal;
            first = false;
        } else if (line == kEndLine) {
            journal.valid = start == text.size();
            return journal;
        } else if (line == kMovesLine) {
            journal.listed = true;
        } else if (line.rfind(kTagPrefix, 0) == 0 && journal.tag.empty() &&
                   journal.directories.empty() && !journal.listed) {
            journal.tag = line.substr(2);
            if (journal.tag.size() != kRunTagDigits ||
                journal.tag.find_first_not_of("0123456789") != std::string::npos)
                return journal;
        } else if (line.rfind("D ", 0) == 0) {
            journal.directories.push_back(line.substr(2));
        } else if (line.rfind("M ", 0) == 0 && journal.listed) {
            const std::size_t bar = line.find('|');
            if (bar == std::string::npos)
                return journal;
            journal.moves.push_back({line.substr(2, bar - 2), line.substr(bar + 1)});
        } else {
            return journal;
        }
    }
    return journal;
}

bool ReadWhole(Platform& platform, const std::string& path, std::string& out) {
    auto file = platform.OpenRead(path);
    if (!file)
        return false;
    const std::int64_t size = file->Size();
    if (size < 0 || size > kLargestJournal)
        return false;
    out.resize(static_cast<std::size_t>(size));
    return size == 0 || ReadExact(*file, out.data(), out.size());
}

// The new contents go beside the journal, reach the disk, and take its place in one rename.
bool WriteJournal(const EngineContext& context, char letter, const std::string& fileId,
                  const std::string& text) {
    Platform& platform = *context.platform;
    const std::string path = RestoreJournalFile(letter, fileId);
    const std::string next = path.substr(0, path.size() - 3) + "RSN";
    platform.DeleteFile(next); // a leftover of a run cut short
    auto file = platform.CreateNew(next, kModePrivate);
    const bool written =
        file && WriteExact(*file, text.data(), text.size()) && file->Sync() && file->Close();
    file.reset();
    if (!written || !platform.Rename(next, path)) {
        platform.DeleteFile(next);
        return false;
    }
    return platform.SyncDirectory(FolderDirectory(letter));
}

std::string ParentOf(const std::string& path) {
    return path.substr(0, path.rfind('\\'));
}

// Every private file of the folder's run below the directory (subdirectories of every kind
// included; the platform does not follow links).
void CollectRestoring(Platform& platform, const std::string& directory, const std::string& fileId,
                      const std::string& tag, std::set<std::string>& out) {
    std::vector<SearchRec> entries;
    platform.FindFiles(directory + "\\*.*", faAnyFile & ~faVolumeId, entries);
    for (const SearchRec& rec : entries) {
        if (rec.Name == "." || rec.Name == "..")
            continue;
        const std::string path = directory + "\\" + rec.Name;
        if (rec.Attr & faDirectory)
            CollectRestoring(platform, path, fileId, tag, out);
        else if (IsRestoringName(rec.Name, fileId, tag))
            out.insert(path);
    }
}

RestoreSettled MoveIn(const EngineContext& context, char letter, const std::string& fileId,
                      const Journal& journal, std::string* failedPath) {
    Platform& platform = *context.platform;
    std::vector<RestoreMove> left;
    std::set<std::string> directories;
    // The markers go first: a file of the user's archived under a marker's name takes that name
    // with the others, and is not removed as a marker afterwards.
    for (const std::string& dir : journal.directories) {
        const std::string marker = MarkerFilePath(dir);
        if (platform.Exists(marker) && IsMarkerFile(platform, marker))
            platform.DeleteFile(marker);
    }
    // Renaming waits on the file system more than on the processor: several at once. A file
    // no longer under its private name was moved in before an interruption when its real name is
    // there. With neither name there it is not accounted for (its directory moved away, say):
    // the journal keeps its line, the only map from the private name back to the real one.
    enum : char { kLeft, kMoved, kMovedBefore };
    std::vector<char> outcome(journal.moves.size(), kLeft);
    ParallelFor(journal.moves.size(), kRemovalThreads, [&](std::size_t i) {
        const RestoreMove& move = journal.moves[i];
        if (platform.Rename(move.from, move.to))
            outcome[i] = kMoved;
        else if (!platform.Exists(move.from) && platform.GetAttributes(move.to) >= 0)
            outcome[i] = kMovedBefore;
    });
    for (std::size_t i = 0; i < journal.moves.size(); ++i) {
        const RestoreMove& move = journal.moves[i];
        if (outcome[i] == kMoved) {
            directories.insert(ParentOf(move.to));
        } else if (outcome[i] == kLeft) {
            left.push_back(move);
            if (failedPath && failedPath->empty())
                *failedPath = move.to;
        }
    }
    FlushDirectories(context, directories);
    if (!left.empty()) {
        WriteJournal(context, letter, fileId, Compose(journal.tag, journal.directories, &left));
        return RestoreSettled::Incomplete;
    }
    platform.DeleteFile(RestoreJournalFile(letter, fileId));
    platform.SyncDirectory(FolderDirectory(letter));
    return RestoreSettled::MovedIn;
}

RestoreSettled WipeOut(const EngineContext& context, char letter, const std::string& fileId,
                       const Journal& journal) {
    Platform& platform = *context.platform;
    std::set<std::string> files;
    for (const RestoreMove& move : journal.moves)
        if (platform.Exists(move.from))
            files.insert(move.from);
    for (const std::string& dir : journal.directories)
        CollectRestoring(platform, dir, fileId, journal.tag, files);
    TFolder owner(context, "", fileId);
    bool left = false;
    for (const std::string& path : files)
        if (!owner.WipeFile(path) && platform.GetAttributes(path) >= 0)
            left = true;
    // A plain file that could not be removed keeps the journal, so that the next start tries
    // again rather than forgetting the file.
    if (left)
        return RestoreSettled::Incomplete;
    platform.DeleteFile(RestoreJournalFile(letter, fileId));
    platform.SyncDirectory(FolderDirectory(letter));
    return RestoreSettled::WipedOut;
}

} // namespace

std::string RestoreJournalFile(char letter, const std::string& fileId) {
    return FolderDirectory(letter) + "\\" + fileId + ".RST";
}

std::string NewRestoreTag() {
    std::string tag;
    for (std::size_t i = 0; i < kRunTagDigits; ++i)
        tag += static_cast<char>('0' + Random(10));
    return tag;
}

std::string RestoringName(const std::string& fileId, const std::string& tag, std::size_t n) {
    return IdPrefix(fileId) + tag + std::to_string(n);
}

std::string RestoringName(const std::string& fileId, std::size_t n) {
    return RestoringName(fileId, std::string(), n);
}

bool IsRestoringName(const std::string& name, const std::string& fileId, const std::string& tag) {
    const std::string prefix = IdPrefix(fileId) + tag;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

bool BeginRestoreJournal(const EngineContext& context, char letter, const std::string& fileId,
                         const std::vector<std::string>& directories, const std::string& tag) {
    return WriteJournal(context, letter, fileId, Compose(tag, directories, nullptr));
}

bool ListRestoreMoves(const EngineContext& context, char letter, const std::string& fileId,
                      const std::vector<std::string>& directories,
                      const std::vector<RestoreMove>& moves, const std::string& tag) {
    return WriteJournal(context, letter, fileId, Compose(tag, directories, &moves));
}

RestoreSettled SettleRestore(const EngineContext& context, char letter, const std::string& fileId,
                             std::string* failedPath) {
    Platform& platform = *context.platform;
    const std::string path = RestoreJournalFile(letter, fileId);
    if (!platform.Exists(path))
        return RestoreSettled::None;
    // A journal is only ever replaced whole: one that cannot be read or makes no sense is
    // left as it is (with the files it may name) rather than guessed at.
    std::string text;
    if (!ReadWhole(platform, path, text))
        return RestoreSettled::Waiting;
    const Journal journal = Parse(text);
    if (!journal.valid)
        return RestoreSettled::Waiting;
    if (!journal.listed)
        return WipeOut(context, letter, fileId, journal);
    const std::string definition = FolderDirectory(letter) + "\\" + fileId + ".FLD";
    switch (ReadDefinitionKind(platform, definition)) {
    case DefinitionKind::Plain:
    case DefinitionKind::Absent:
        // The archive is gone: the private files are the only copy, and take their names.
        return MoveIn(context, letter, fileId, journal, failedPath);
    case DefinitionKind::Archive:
        if (CommitPending(context, fileId))
            return RestoreSettled::Waiting; // the next start finishes the commit first
        return WipeOut(context, letter, fileId, journal);
    case DefinitionKind::Unopenable:
    case DefinitionKind::Damaged:
    case DefinitionKind::Misplaced:
        break;
    }
    // Whether the archive is still there cannot be told: nothing is wiped or moved.
    return RestoreSettled::Waiting;
}

void RecoverInterruptedRestores(const EngineContext& context) {
    Platform& platform = *context.platform;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!IsFixedDrive(context, letter) ||
            platform.GetOwnership(FolderDirectory(letter)) != Ownership::Own)
            continue;
        std::vector<SearchRec> journals;
        platform.FindFiles(FolderDirectory(letter) + "\\*.RST", faArchive | faHidden | faSysFile,
                           journals);
        for (const SearchRec& rec : journals) {
            const std::string id = rec.Name.substr(0, rec.Name.find('.'));
            auto lock = FolderLock::Acquire(context, id, {letter});
            if (lock)
                SettleRestore(context, letter, id);
        }
    }
}

} // namespace bs
