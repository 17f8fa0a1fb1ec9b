// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File managers on Linux desktops (GNOME Files, Dolphin, Thunar) hide the names listed in a
// directory's ".hidden" file, one a line: the folder directory is listed there so that it is
// not offered for deletion beside the user's own files.
#include "platform/Platform.h"

namespace bs {

// Appends kFolderDirName to the ".hidden" file at the root of the drive, creating the file when
// there is none, unless a line already names it. The user's own lines are never rewritten. A
// file that cannot be read or written is left alone: hiding is a courtesy, not a protection.
void ListInHiddenFile(Platform& platform, char letter);

} // namespace bs
