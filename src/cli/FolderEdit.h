// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the commands that change a folder share with the configuration dialog's editor: only a
// decrypted folder can be changed, the rules come from src/config, and the change is written
// under the folder's lock against what the disk holds now.
#include <memory>
#include <string>
#include <vector>

#include "config/FolderRules.h"
#include "engine/Foldset.h"

namespace bs::cli {

class Session;

// The folders as the rules see them.
std::vector<FolderInfo> InfoOf(const TFolderSet& set);

// A folder of the set that may be changed.
struct EditTarget {
    std::unique_ptr<TFolderSet> set;
    TFolder* folder = nullptr;
    std::size_t index = 0; // in set->Folders
};

// Loads the set and finds the folder; false, with status and after a message, when there is no
// such folder, it cannot be read, or it is encrypted (the dialog's editor is disabled then).
bool OpenForEdit(Session& session, const std::string& nameOrId, EditTarget& target, int& status);

// What the dialog checks before it leaves the folder (its name, a password, a directory), then
// the folder's definition written under its lock. The exit status; written says whether the
// definition was written (a warning about a drive may still make the status a failure).
int SaveEdit(Session& session, EditTarget& target, bool* written = nullptr);

// A directory refused by CheckDirectory, said as the dialog says it; a drive letter that
// stands for nothing is said as such.
void ReportDirectoryRefusal(Session& session, const std::string& directory,
                            const DirectoryCheck& check);

} // namespace bs::cli
