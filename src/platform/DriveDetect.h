// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drive type of a mapped directory whose type the drive map does not state.
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace bs {

// What a file-system type name says: network file systems are remote, iso9660/udf CD-ROM,
// tmpfs/ramfs RAM disks; Unknown for the rest (they live on a block device).
DriveType DriveTypeFromFsName(std::string_view fsType);

// NoRootDir when dir is not an existing directory; else from its file system, then from the
// sysfs "removable" flag of its block device; Fixed when nothing says otherwise.
DriveType DetectDriveType(const std::string& dir);

} // namespace bs
