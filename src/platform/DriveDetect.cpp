// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DriveDetect.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <utility>

#include "common/ShortString.h"

namespace bs {
namespace {

// Magic numbers of statfs for the file systems the type name decides; FUSE and the rest are
// looked up by name in the mount table.
std::string FsNameFromMagic(unsigned long magic) {
    // statfs f_type values matched exactly; both afs numbers give the same name, and the names are
    // then classed by DriveTypeFromFsName.
    static const std::pair<unsigned long, const char*> kKnown[] = {
        {0x6969, "nfs"},       {0x517B, "smbfs"},    {0xFF534D42, "cifs"}, {0xFE534D42, "smb2"},
        {0x564C, "ncpfs"},     {0x73757245, "coda"}, {0x5346414F, "afs"},  {0x6B414653, "afs"},
        {0x00C36400, "ceph"},  {0x9660, "iso9660"},  {0x15013346, "udf"},  {0x01021994, "tmpfs"},
        {0x858458F6, "ramfs"},
    };
    for (const auto& [number, name] : kKnown) {
        if (number == magic)
            return name;
    }
    return {};
}

// The type column of /proc/self/mountinfo for the mount whose device is dev.
std::string FsNameFromMountInfo(dev_t dev) {
    std::ifstream in("/proc/self/mountinfo");
    // The major:minor form that the third mountinfo field uses, for example "8:1" for major 8,
    // minor 1.
    const std::string wanted = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, devField;
        fields >> id >> parent >> devField;
        if (devField != wanted)
            continue;
        // A variable number of optional fields comes before the " - " separator, so the type is
        // found after it instead of at a fixed field index.
        const auto dash = line.find(" - ");
        if (dash == std::string::npos)
            continue;
        std::istringstream tail(line.substr(dash + 3));
        std::string type;
        tail >> type;
        // The first mount line with this device decides.
        return type;
    }
    // Empty when the table is unreadable or no line matches; DriveTypeFromFsName then gives
    // Unknown.
    return {};
}

bool IsRemovableBlockDevice(dev_t dev) {
    namespace fs = std::filesystem;
    if (major(dev) == 0)
        return false; // no block device behind it
    std::error_code ec;
    const fs::path link =
        "/sys/dev/block/" + std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
    // The sysfs entry is a link; resolving it gives the device's own directory, whose parent is
    // the whole disk when the device is a partition.
    const fs::path device = fs::canonical(link, ec);
    if (ec)
        return false;
    // A partition has no flag of its own; its disk is the parent directory.
    for (const fs::path& dir : {device, device.parent_path()}) {
        // The first readable flag decides, so a partition with a flag of its own never reaches its
        // disk's.
        std::ifstream flag(dir / "removable");
        char c = 0;
        if (flag >> c)
            return c == '1';
    }
    return false;
}

} // namespace

DriveType DriveTypeFromFsName(std::string_view fsType) {
    std::string name = AsciiLower(fsType);
    // FUSE types are "fuse.<name>", so "fuse.sshfs" is matched as "sshfs".
    if (name.rfind("fuse.", 0) == 0)
        name = name.substr(5);
    static const char* const kRemote[] = {
        "nfs",    "nfs4", "cifs",  "smb3",   "smbfs",     "smb2",      "ncpfs",
        "ncp",    "afs",  "coda",  "ceph",   "lustre",    "glusterfs", "sshfs",
        "rclone", "s3fs", "davfs", "davfs2", "curlftpfs", "smbnetfs",  "afpfs"};
    for (const char* remote : kRemote) {
        if (name == remote)
            return DriveType::Remote;
    }
    if (name == "iso9660" || name == "udf")
        return DriveType::CdRom;
    if (name == "tmpfs" || name == "ramfs")
        return DriveType::RamDisk;
    return DriveType::Unknown;
}

DriveType DetectDriveType(const std::string& dir) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return DriveType::NoRootDir;
    struct statfs sfs {};
    std::string fsName;
    // Only the low 32 bits are compared, so a magic that was sign-extended in a wider f_type field
    // still matches the table.
    if (::statfs(dir.c_str(), &sfs) == 0)
        fsName = FsNameFromMagic(static_cast<unsigned long>(sfs.f_type) & 0xFFFFFFFFUL);
    // Types the table does not know, such as FUSE mounts, are looked up by device in the mount
    // table.
    if (fsName.empty())
        fsName = FsNameFromMountInfo(st.st_dev);
    const DriveType byName = DriveTypeFromFsName(fsName);
    if (byName != DriveType::Unknown)
        return byName;
    // Only a block device whose flag reads '1' is Removable; a missing or unreadable flag falls
    // back to Fixed.
    return IsRemovableBlockDevice(st.st_dev) ? DriveType::Removable : DriveType::Fixed;
}

} // namespace bs
