// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DirectoryBlocks.h"

#include "config/FolderRules.h"

namespace bs {

bool IsValidDirectoryBlock(char letter, const std::string& dir) {
    // The empty test comes first so dir[0] is read only when it exists; the letter must match
    // exactly, case included.
    return !dir.empty() && dir[0] == letter && IsPlainFullDirectoryPath(dir) &&
           !IsInFolderDirectory(dir);
}

} // namespace bs
