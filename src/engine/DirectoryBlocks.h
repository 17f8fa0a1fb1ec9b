// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The directory blocks of a definition file are input like any other: a file that names a
// directory the folder could not hold is damaged, whoever wrote it.
#include <string>

namespace bs {

// True when dir is a plain full path on the drive of the definition file that holds it (the
// drive letter as written, "X:\" and components with nothing empty, no "." or "..", no '/'),
// is not that drive's root and lies neither in nor below the folder directory.
bool IsValidDirectoryBlock(char letter, const std::string& dir);

} // namespace bs
