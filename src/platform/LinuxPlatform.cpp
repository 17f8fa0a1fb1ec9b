// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LinuxPlatform.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/AccessAcl.h"
#include "platform/Anchor.h"
#include "platform/Attributes.h"
#include "platform/DriveDetect.h"
#include "platform/HeldDirectory.h"
#include "platform/LinuxFile.h"
#include "platform/Listing.h"
#include "platform/PathMapping.h"
#include "platform/Profile.h"
#include "platform/UserGroup.h"

namespace bs {
namespace {

// A path reached without following a link below its drive's root; nullopt when it cannot be.
std::optional<Anchor> Reach(const DriveMap& map, const std::string& current,
                            const std::string& path) {
    // ResolvePath turns the path into a host path using the drive map and the current directory.
    // Anchor::Open then provides a directory descriptor and a final name, and every caller acts
    // through them with the *at calls.
    const auto resolved = ResolvePath(map, current, path);
    if (!resolved)
        return std::nullopt;
    return Anchor::Open(*resolved);
}

// This gives the flag for fstatat, fchmodat and utimensat. It is zero only when the anchor allows
// links, so the last component is followed just in that case.
int NoFollow(const Anchor& a) {
    return a.followLinks() ? 0 : AT_SYMLINK_NOFOLLOW;
}

// On failure errno is left as fstatat set it. RenameNoReplace relies on this when it tests for
// ENOENT.
bool StatAt(const Anchor& a, struct stat& st) {
    return ::fstatat(a.directory(), a.name().c_str(), &st, NoFollow(a)) == 0;
}

// A plain file or a directory: what the layer treats as existing content.
bool IsFileOrDirectory(const struct stat& st) {
    // SetMode, GetTime and SetTime use this to refuse links, devices, pipes and sockets before
    // acting on an entry.
    return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

} // namespace

// current_ starts empty and changes only in ChangeDirectory.
LinuxPlatform::LinuxPlatform(DriveMap map) : map_(std::move(map)) {}
LinuxPlatform::~LinuxPlatform() = default;

// An unknown letter, an unmapped drive, or a host directory that is missing or is not a directory
// all give NoRootDir. A type given in the map wins over detection.
DriveType LinuxPlatform::GetDriveType(char letter) {
    const auto index = DriveIndex(letter);
    if (!index || !map_.drives[static_cast<std::size_t>(*index)])
        return DriveType::NoRootDir;
    const DriveMapping& mapping = *map_.drives[static_cast<std::size_t>(*index)];
    struct stat st {};
    if (mapping.directory.empty() || ::stat(mapping.directory.c_str(), &st) != 0 ||
        !S_ISDIR(st.st_mode))
        return DriveType::NoRootDir;
    return mapping.type ? *mapping.type : DetectDriveType(mapping.directory);
}

// Free space is the blocks available to unprivileged users times the fragment size, for example
// 1,000,000 × 4096 = 4,096,000,000. The result is -1 when the drive is unmapped or statvfs fails.
std::int64_t LinuxPlatform::DiskFree(char letter) {
    const auto index = DriveIndex(letter);
    if (!index || !map_.drives[static_cast<std::size_t>(*index)])
        return -1;
    struct statvfs vfs {};
    if (::statvfs(map_.drives[static_cast<std::size_t>(*index)]->directory.c_str(), &vfs) != 0)
        return -1;
    std::int64_t bytes = 0;
    // A product above the int64 range is clamped to its maximum instead of wrapping to a negative
    // size.
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(vfs.f_bavail),
                               static_cast<std::uint64_t>(vfs.f_frsize), &bytes))
        return std::numeric_limits<std::int64_t>::max();
    return bytes;
}

// An empty directory part means the current directory. ListDirectory does the mask matching,
// attribute filtering and sorting, and out is cleared first so a failure leaves it empty.
bool LinuxPlatform::FindFiles(const std::string& pattern, int attr, std::vector<SearchRec>& out) {
    out.clear();
    std::string dir, mask;
    SplitPattern(pattern, dir, mask);
    const auto a = Reach(map_, current_, dir.empty() ? current_ : dir);
    return a && ListDirectory(a->Resolved(), mask, attr, out);
}

// Returns -1 when the path cannot be reached or the entry cannot be looked at.
int LinuxPlatform::GetAttributes(const std::string& path) {
    const auto a = Reach(map_, current_, path);
    struct stat st {};
    if (!a || !StatAt(*a, st))
        return -1;
    return DosAttributes(a->path(), st, a->followLinks());
}

// The process umask can only be read by setting it.
int LinuxPlatform::NewEntryMode(bool directory) {
    // The mask can only be read by setting it: it is put back at once.
    const mode_t mask = ::umask(077);
    ::umask(mask);
    // With a umask of 022 this gives 0644 for a file and 0755 for a directory.
    return (directory ? 0777 : 0666) & ~static_cast<int>(mask);
}

bool LinuxPlatform::SetAttributes(const std::string& path, int attr) {
    const auto a = Reach(map_, current_, path);
    return a && SetDosAttributes(a->path(), attr, a->followLinks());
}

bool LinuxPlatform::Exists(const std::string& path) {
    const auto a = Reach(map_, current_, path);
    struct stat st {};
    return a && StatAt(*a, st);
}

int LinuxPlatform::LinkCount(const std::string& path) {
    const auto a = Reach(map_, current_, path);
    struct stat st {};
    if (!a || !StatAt(*a, st))
        return -1;
    return static_cast<int>(st.st_nlink);
}

// S_IFMT is dropped but setuid, setgid and sticky are kept. A regular file with st_mode 0100644
// gives 0644.
int LinuxPlatform::GetMode(const std::string& path) {
    const auto a = Reach(map_, current_, path);
    struct stat st {};
    if (!a || !StatAt(*a, st))
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

// The requested mode is cut to 07777, so type bits passed in have no effect.
bool LinuxPlatform::SetMode(const std::string& path, int mode) {
    const auto a = Reach(map_, current_, path);
    struct stat st {};
    if (!a || !StatAt(*a, st) || !IsFileOrDirectory(st))
        return false; // chmod would act on a link's target
    return ::fchmodat(a->directory(), a->name().c_str(), static_cast<mode_t>(mode & 07777),
                      NoFollow(*a)) == 0;
}

bool LinuxPlatform::GetTime(const std::string& path, FileTime& out) {
    const auto a = Reach(map_, current_, path);
    struct stat st {};
    if (!a || !StatAt(*a, st) || !IsFileOrDirectory(st))
        return false;
    out = ModifiedTime(st);
    return true;
}

// LastWriteTimes fails for a time the system cannot represent, and in that case nothing is
// changed.
bool LinuxPlatform::SetTime(const std::string& path, const FileTime& time) {
    const auto a = Reach(map_, current_, path);
    struct stat st {};
    struct timespec times[2];
    if (!a || !StatAt(*a, st) || !IsFileOrDirectory(st) || !LastWriteTimes(time, times))
        return false; // a link's target is never touched
    return ::utimensat(a->directory(), a->name().c_str(), times, NoFollow(*a)) == 0;
}

std::size_t LinuxPlatform::MaxNameBytes(const std::string& directory) {
    const std::string host = HostPath(directory);
    // pathconf returns -1 both on error and for no limit. Both cases, and an unresolvable path
    // (empty host), fall back to the base class value.
    errno = 0;
    const long limit = host.empty() ? -1 : ::pathconf(host.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : Platform::MaxNameBytes(directory);
}

// Unlike the other queries, this one never follows a link, whatever the anchor allows. The result
// is Missing only when resolution fails or fstatat reports ENOENT.
Ownership LinuxPlatform::GetOwnership(const std::string& path) {
    const auto resolved = ResolvePath(map_, current_, path);
    if (!resolved)
        return Ownership::Missing;
    const auto a = Anchor::Open(*resolved);
    struct stat st {};
    if (!a || ::fstatat(a->directory(), a->name().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Ownership::Missing : Ownership::Foreign;
    // Group write is no one else's write when the group is the user's private group, unless an
    // extended ACL makes the group bits a mask over named users and groups.
    const auto groupWriteIsOwn = [&] {
        // The attribute is queried through the held directory descriptor with a zero size, so only
        // its existence is asked. ENODATA (no ACL) or ENOTSUP (no extended attributes) means the
        // group bits are plain group permissions.
        const std::string entry =
            "/proc/self/fd/" + std::to_string(a->directory()) + "/" + a->name();
        return IsUsersPrivateGroup(st.st_gid) &&
               ::lgetxattr(entry.c_str(), kAccessAclName, nullptr, 0) < 0 &&
               (errno == ENODATA || errno == ENOTSUP);
    };
    // Own requires a regular file or directory, owned by the effective user, with no write bit for
    // others. Thanks to short-circuiting, the ACL lambda runs only when the group write bit is
    // set. For example, 0664 in the user's private group with no ACL is Own, and 0666 is Foreign.
    const bool own = (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) && st.st_uid == ::geteuid() &&
                     (st.st_mode & 002) == 0 && ((st.st_mode & 020) == 0 || groupWriteIsOwn());
    return own ? Ownership::Own : Ownership::Foreign;
}

bool LinuxPlatform::Identify(const std::string& path, FileIdentity& out) {
    return IdentifyOfType(path, S_IFREG, out);
}

bool LinuxPlatform::IdentifyDirectory(const std::string& path, FileIdentity& out) {
    return IdentifyOfType(path, S_IFDIR, out);
}

bool LinuxPlatform::IdentifyOfType(const std::string& path, unsigned type, FileIdentity& out) {
    const auto a = Reach(map_, current_, path);
    struct stat st {};
    // S_IFMT must equal the wanted type exactly. A link that is not followed reports S_IFLNK and
    // so fails both identifications.
    if (!a || !StatAt(*a, st) || (st.st_mode & S_IFMT) != type)
        return false;
    out = IdentityOf(st);
    return true;
}

bool LinuxPlatform::CreateDirectory(const std::string& path, bool privateDir) {
    const auto a = Reach(map_, current_, path);
    // The kernel still applies the umask to 0700 or 0777. The call fails when anything already has
    // the name.
    return a && ::mkdirat(a->directory(), a->name().c_str(), privateDir ? 0700 : 0777) == 0;
}

bool LinuxPlatform::RemoveDirectory(const std::string& path) {
    const auto a = Reach(map_, current_, path);
    // AT_REMOVEDIR removes only an empty directory.
    return a && ::unlinkat(a->directory(), a->name().c_str(), AT_REMOVEDIR) == 0;
}

bool LinuxPlatform::ChangeDirectory(const std::string& path) {
    const auto a = Reach(map_, current_, path);
    struct stat st {};
    if (!a || !StatAt(*a, st) || !S_ISDIR(st.st_mode))
        return false;
    std::string dir = path;
    // Trailing separators are trimmed, so "C:\GAMES\" becomes "C:\GAMES". A lone "\" is kept.
    while (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/'))
        dir.pop_back();
    if (dir.size() == 2 && dir[1] == ':')
        dir += '\\'; // a drive's root keeps its backslash
    // With current "D:\X", "\TOOLS" becomes "D:\TOOLS" and "SUB" becomes "D:\X\SUB". Paths
    // beginning with '/' or a drive letter are stored as given.
    if (dir[0] != '/' && !(dir.size() >= 2 && dir[1] == ':')) {
        // Relative to the current directory: remember the full path.
        dir = (dir[0] == '\\') ? current_.substr(0, 2) + dir
                               : current_ + (current_.back() == '\\' ? "" : "\\") + dir;
    }
    current_ = dir;
    return true;
}

std::string LinuxPlatform::CurrentDirectory() {
    return current_;
}

namespace {

// Flushes a directory (its entries) or, with wholeFileSystem, everything on its file system.
bool FlushDirectory(const Anchor& a, bool wholeFileSystem) {
    // O_NOFOLLOW is added only when the anchor refuses links, matching NoFollow for the other
    // calls.
    const int fd =
        ::openat(a.directory(), a.name().c_str(),
                 O_RDONLY | O_DIRECTORY | O_CLOEXEC | (a.followLinks() ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return false;
    // fsync flushes this directory's entries, while syncfs flushes the whole file system holding
    // it. The descriptor is closed whichever succeeds.
    const bool ok = (wholeFileSystem ? ::syncfs(fd) : ::fsync(fd)) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool LinuxPlatform::SyncDirectory(const std::string& path) {
    const auto a = Reach(map_, current_, path);
    return a && FlushDirectory(*a, false);
}

bool LinuxPlatform::SyncFileSystem(const std::string& path) {
    const auto a = Reach(map_, current_, path);
    return a && FlushDirectory(*a, true);
}

// Two paths giving the same st_dev are on the same device.
bool LinuxPlatform::FileSystemOf(const std::string& path, std::uint64_t& out) {
    const auto a = Reach(map_, current_, path);
    struct stat st {};
    if (!a || !StatAt(*a, st))
        return false;
    out = static_cast<std::uint64_t>(st.st_dev);
    return true;
}

std::unique_ptr<File> LinuxPlatform::OpenRead(const std::string& path) {
    const auto a = Reach(map_, current_, path);
    // Only reading passes the anchor's link choice along. The mode plays no part because Read
    // never creates.
    return a ? OpenHostFile(a->path(), OpenMode::Read, 0, a->followLinks()) : nullptr;
}

std::unique_ptr<File> LinuxPlatform::OpenWrite(const std::string& path) {
    const auto a = Reach(map_, current_, path);
    return a ? OpenHostFile(a->path(), OpenMode::Write) : nullptr;
}

std::unique_ptr<File> LinuxPlatform::OpenToOverwrite(const std::string& path) {
    const auto a = Reach(map_, current_, path);
    if (!a)
        return nullptr;
    // On failure errno still holds the reason from this open. The condition below tests errno
    // first, before StatAt can change it.
    if (auto file = OpenHostFile(a->path(), OpenMode::Write))
        return file;
    // Only the owner's missing write permission is mended, on the entry itself.
    struct stat st {};
    // Only a regular file with the owner write bit clear, refused with EACCES, is changed. Its
    // other bits are kept, so 0444 becomes 0644 before the second open.
    if (errno != EACCES || !StatAt(*a, st) || !S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) ||
        ::fchmodat(a->directory(), a->name().c_str(), (st.st_mode & 07777) | S_IWUSR,
                   NoFollow(*a)) != 0)
        return nullptr;
    return OpenHostFile(a->path(), OpenMode::Write);
}

std::unique_ptr<File> LinuxPlatform::Create(const std::string& path, int mode) {
    const auto a = Reach(map_, current_, path);
    return a ? OpenHostFile(a->path(), OpenMode::Create, mode) : nullptr;
}

std::unique_ptr<File> LinuxPlatform::CreateNew(const std::string& path, int mode) {
    const auto a = Reach(map_, current_, path);
    return a ? OpenHostFile(a->path(), OpenMode::New, mode) : nullptr;
}

bool LinuxPlatform::DeleteFile(const std::string& path) {
    // Without AT_REMOVEDIR a directory is refused (EISDIR): no look first.
    const auto a = Reach(map_, current_, path);
    // unlinkat removes a link itself, never its target.
    return a && ::unlinkat(a->directory(), a->name().c_str(), 0) == 0;
}

// Both paths are reached before either is used. renameat replaces an existing target.
bool LinuxPlatform::Rename(const std::string& from, const std::string& to) {
    const auto source = Reach(map_, current_, from);
    const auto target = Reach(map_, current_, to);
    return source && target &&
           ::renameat(source->directory(), source->name().c_str(), target->directory(),
                      target->name().c_str()) == 0;
}

bool LinuxPlatform::RenameNoReplace(const std::string& from, const std::string& to) {
    const auto source = Reach(map_, current_, from);
    const auto target = Reach(map_, current_, to);
    if (!source || !target)
        return false;
    // With RENAME_NOREPLACE an existing target fails with EEXIST. EINVAL or ENOSYS means the flag
    // is unsupported.
    if (::renameat2(source->directory(), source->name().c_str(), target->directory(),
                    target->name().c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: looked at first, as close to the rename as can be.
    struct stat st {};
    // A target that can be looked at, or a lookup failing for any reason other than ENOENT,
    // refuses the rename.
    if (StatAt(*target, st) || errno != ENOENT)
        return false;
    return ::renameat(source->directory(), source->name().c_str(), target->directory(),
                      target->name().c_str()) == 0;
}

std::unique_ptr<DirectoryHold> LinuxPlatform::HoldDirectory(const std::string& path) {
    const auto resolved = ResolvePath(map_, current_, path);
    // This goes through ResolvePath without an anchor and hands the map to HoldHostDirectory.
    return resolved ? HoldHostDirectory(map_, *resolved) : nullptr;
}

std::unique_ptr<Lock> LinuxPlatform::TryLock(const std::string& path) {
    const auto a = Reach(map_, current_, path);
    // Returns nullptr when the path cannot be reached or the lock is held elsewhere.
    return a ? LockHostFile(a->path()) : nullptr;
}

std::string LinuxPlatform::ReadProfileString(const std::string& file, const std::string& section,
                                             const std::string& key,
                                             const std::string& defaultValue) {
    const auto a = Reach(map_, current_, file);
    // The default value is returned when the file's path cannot be reached.
    return a ? ReadProfile(a->path(), section, key, defaultValue) : defaultValue;
}

bool LinuxPlatform::WriteProfileString(const std::string& file, const std::string& section,
                                       const std::string& key, const std::string& value) {
    const auto a = Reach(map_, current_, file);
    return a && WriteProfile(a->path(), section, key, value);
}

bool LinuxPlatform::GetWindowsDirectory(std::string& out) {
    // An empty entry in the map means none, and out is left unchanged.
    if (map_.windowsDirectory.empty())
        return false;
    out = map_.windowsDirectory;
    return true;
}

bool LinuxPlatform::GetSystemDirectory(std::string& out) {
    if (map_.systemDirectory.empty())
        return false;
    out = map_.systemDirectory;
    return true;
}

bool LinuxPlatform::GetConfigDirectory(std::string& out) {
    if (configDir_.empty())
        return false;
    out = configDir_;
    return true;
}

bool LinuxPlatform::IsDriveRoot(const std::string& path) {
    const auto a = Reach(map_, current_, path);
    struct stat st {};
    if (!a || !StatAt(*a, st) || !S_ISDIR(st.st_mode))
        return false;
    // Each mapped drive's directory is compared by device and inode through stat, which follows
    // links, so a root reached by another route still counts.
    for (const auto& drive : map_.drives) {
        struct stat root {};
        if (drive && ::stat(drive->directory.c_str(), &root) == 0 && root.st_dev == st.st_dev &&
            root.st_ino == st.st_ino)
            return true;
    }
    return false;
}

std::string LinuxPlatform::HostPath(const std::string& path) {
    const auto resolved = ResolvePath(map_, current_, path);
    // An empty string means the path could not be resolved. MaxNameBytes relies on this.
    return resolved ? resolved->host : std::string();
}

} // namespace bs
