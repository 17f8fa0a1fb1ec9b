// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A directory below a drive kept open, and found again by its DOS path wherever it was moved.
#include <memory>
#include <string>

#include "platform/LinuxPlatform.h"
#include "platform/PathMapping.h"

namespace bs {

// nullptr when the directory cannot be opened (a link, missing, no descriptor left).
std::unique_ptr<DirectoryHold> HoldHostDirectory(const DriveMap& map, const ResolvedPath& path);

// The DOS path of a host path on one of the map's drives ("" when none reaches it by names
// code page 1252 spells exactly). The deepest drive wins when drives lie inside each other.
std::string DosPathOf(const DriveMap& map, const std::string& hostPath);

} // namespace bs
