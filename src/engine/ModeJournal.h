// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The encryption takes each file's write permission away while it reads it, so that nothing
// changes the file between its reading and its wipe. Before it does, it notes the file's mode,
// attributes and identity in <FileId>.MOD in the drive's folder directory. A run that commits
// wipes the files and drops the note; one that does not gives the modes back itself, and one
// that was killed first has them given back by the next start or command on the folder: the
// note beside a definition file without an archive says which files are read-only only because
// of the run.
#include <memory>
#include <string>

#include "engine/Context.h"
#include "platform/Platform.h"

namespace bs {

std::string ModeJournalFile(char letter, const std::string& fileId); // X:\...\id.MOD

// One drive's note, written as the run goes. Each line reaches the file system before the mode
// of its file changes (a kill keeps it); Finish makes the whole note durable.
class ModeJournal {
public:
    static std::unique_ptr<ModeJournal> Begin(const EngineContext& context, char letter,
                                              const std::string& fileId);
    bool Record(const std::string& path, int mode, int attributes, const FileIdentity& identity);
    bool Finish();

private:
    explicit ModeJournal(std::unique_ptr<File> file) : file_(std::move(file)) {}
    std::unique_ptr<File> file_;
};

// The next start's part, under the folder's lock: beside a definition file without an archive
// every noted file that is still the same file and still without write permission gets its mode
// and attributes back; beside an archive the note is only dropped (the wipe list has the rest).
// A definition file that cannot be read leaves the note for later.
void SettleModeJournal(const EngineContext& context, char letter, const std::string& fileId);

void RemoveModeJournal(const EngineContext& context, char letter, const std::string& fileId);

} // namespace bs
