// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Listing.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

#include "common/DosDateTime.h"
#include "common/ShortString.h"
#include "platform/AccessAcl.h"
#include "platform/Attributes.h"
#include "platform/LinuxFile.h"
#include "platform/Wildcard.h"

namespace bs {
namespace {

constexpr int kFilteredBits = faHidden | faSysFile | faDirectory;

SearchRec MakeRecord(std::string name, std::string_view hostName, bool exact, const struct stat& st,
                     int attr, int keptMode) {
    SearchRec rec;
    rec.Name = std::move(name);
    rec.HostName = hostName;
    rec.NameExact = exact;
    rec.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::int64_t>(st.st_size);
    rec.Time = UnixTimeToDos(st.st_mtime);
    rec.Modified = ModifiedTime(st);
    rec.Attr = attr;
    rec.Mode = static_cast<int>(st.st_mode & 07777);
    rec.KeptMode = keptMode;
    return rec;
}

// What tells where an entry's file system begins: its device, and the mount it belongs to and
// whether it is that mount's root, where the kernel tells (a bind mount of a directory of the
// same file system has the same device).
struct Placement {
    std::uint64_t device = 0;
    std::optional<std::uint64_t> mount; // the mount's id
    bool mountRoot = false;
};

// The entry's status and placement in one call; false when it cannot be looked at.
bool LookAt(int dirFd, const char* name, int flags, struct stat& st, Placement& where) {
    struct statx sx {};
    if (::statx(dirFd, name, flags | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_MNT_ID,
                &sx) != 0)
        return false;
    st = {};
    st.st_mode = sx.stx_mode;
    st.st_size = static_cast<off_t>(sx.stx_size);
    st.st_mtim.tv_sec = sx.stx_mtime.tv_sec;
    st.st_mtim.tv_nsec = sx.stx_mtime.tv_nsec;
    where.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    if (sx.stx_mask & STATX_MNT_ID)
        where.mount = sx.stx_mnt_id;
    where.mountRoot = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) &&
                      (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return true;
}

// A directory on another device is on another file system (or a btrfs subvolume); for other
// entries only the mount tells: an overlay file system reports the device of the layer a file
// comes from.
bool LeavesFileSystem(const Placement& entry, const Placement& directory, bool isDirectory) {
    return entry.mountRoot || (isDirectory && entry.device != directory.device) ||
           (entry.mount && directory.mount && *entry.mount != *directory.mount);
}

std::string Join(const std::string& dir, const char* name) {
    return (!dir.empty() && dir.back() == '/') ? dir + name : dir + "/" + name;
}

} // namespace

bool ListDirectory(const ResolvedPath& dir, std::string_view mask, int attr,
                   std::vector<SearchRec>& out) {
    out.clear();
    const int fd = ::open(dir.host.c_str(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | (dir.followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return false;
    DIR* stream = ::fdopendir(fd);
    if (stream == nullptr) {
        ::close(fd);
        return false;
    }

    // Entries are looked at through the open directory, never through its path again.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    struct stat dirSt {};
    Placement dirPlace;
    if (!LookAt(fd, "", AT_EMPTY_PATH, dirSt, dirPlace)) {
        ::closedir(stream);
        return false;
    }
    bool complete = true;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(stream);
        if (entry == nullptr) {
            complete = errno == 0;
            break;
        }
        const std::string_view raw = entry->d_name;
        if (raw == "." || raw == "..")
            continue;
        if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_REG && entry->d_type != DT_DIR)
            continue;
        bool exact = true;
        std::string name = ListingName(raw, &exact);
        if (!MatchesMask(mask, name))
            continue;
        struct stat st {};
        Placement place;
        if (!LookAt(fd, entry->d_name, AT_SYMLINK_NOFOLLOW, st, place))
            continue; // gone meanwhile
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            continue;
        const std::string path = Join(self, entry->d_name);
        const int entryAttr = DosAttributes(path, st, false);
        if (entryAttr & ~attr & kFilteredBits)
            continue;
        out.push_back(MakeRecord(std::move(name), raw, exact, st, entryAttr,
                                 KeptMode(path, st.st_mode, false)));
        out.back().MountPoint = LeavesFileSystem(place, dirPlace, S_ISDIR(st.st_mode));
    }

    if (complete && (attr & faDirectory)) {
        // The directory itself and its parent; they are listed whatever their attributes.
        for (const char* dots : {".", ".."}) {
            struct stat st {};
            if (!MatchesMask(mask, dots) || ::fstatat(fd, dots, &st, 0) != 0)
                continue;
            const std::string path = Join(self, dots);
            out.push_back(MakeRecord(dots, dots, true, st, DosAttributes(path, st, true),
                                     KeptMode(path, st.st_mode, true)));
        }
    }
    ::closedir(stream);
    if (!complete) {
        out.clear();
        return false;
    }
    // By name ignoring ASCII case, then by bytes, so the order never depends on the disk.
    std::vector<std::pair<std::string, SearchRec>> keyed;
    keyed.reserve(out.size());
    for (auto& rec : out)
        keyed.emplace_back(AsciiLower(rec.Name), std::move(rec));
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.Name < b.second.Name;
    });
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = std::move(keyed[i].second);
    return true;
}

} // namespace bs
