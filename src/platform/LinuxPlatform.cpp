#include "platform/LinuxPlatform.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/Attributes.h"
#include "platform/DriveDetect.h"
#include "platform/LinuxFile.h"
#include "platform/Listing.h"
#include "platform/PathMapping.h"
#include "platform/Profile.h"

namespace bs {
namespace {

bool StatPath(const ResolvedPath& p, struct stat& st) {
    return (p.followLinks ? ::stat(p.host.c_str(), &st) : ::lstat(p.host.c_str(), &st)) == 0;
}

// A plain file or a directory: what the layer treats as existing content.
bool IsFileOrDirectory(const struct stat& st) {
    return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

} // namespace

LinuxPlatform::LinuxPlatform(DriveMap map) : map_(std::move(map)) {}
LinuxPlatform::~LinuxPlatform() = default;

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

std::int64_t LinuxPlatform::DiskFree(char letter) {
    const auto index = DriveIndex(letter);
    if (!index || !map_.drives[static_cast<std::size_t>(*index)])
        return -1;
    struct statvfs vfs {};
    if (::statvfs(map_.drives[static_cast<std::size_t>(*index)]->directory.c_str(), &vfs) != 0)
        return -1;
    std::int64_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(vfs.f_bavail),
                               static_cast<std::uint64_t>(vfs.f_frsize), &bytes))
        return std::numeric_limits<std::int64_t>::max();
    return bytes;
}

bool LinuxPlatform::FindFiles(const std::string& pattern, int attr, std::vector<SearchRec>& out) {
    out.clear();
    std::string dir, mask;
    SplitPattern(pattern, dir, mask);
    const auto resolved = ResolvePath(map_, current_, dir.empty() ? current_ : dir);
    return resolved && ListDirectory(*resolved, mask, attr, out);
}

int LinuxPlatform::GetAttributes(const std::string& path) {
    const auto resolved = ResolvePath(map_, current_, path);
    struct stat st {};
    if (!resolved || !StatPath(*resolved, st))
        return -1;
    return DosAttributes(resolved->host, st, resolved->followLinks);
}

int LinuxPlatform::NewEntryMode(bool directory) {
    // The mask can only be read by setting it: it is put back at once.
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return (directory ? 0777 : 0666) & ~static_cast<int>(mask);
}

bool LinuxPlatform::SetAttributes(const std::string& path, int attr) {
    const auto resolved = ResolvePath(map_, current_, path);
    return resolved && SetDosAttributes(resolved->host, attr, resolved->followLinks);
}

bool LinuxPlatform::Exists(const std::string& path) {
    const auto resolved = ResolvePath(map_, current_, path);
    struct stat st {};
    return resolved && StatPath(*resolved, st);
}

int LinuxPlatform::LinkCount(const std::string& path) {
    const auto resolved = ResolvePath(map_, current_, path);
    struct stat st {};
    if (!resolved || !StatPath(*resolved, st))
        return -1;
    return static_cast<int>(st.st_nlink);
}

int LinuxPlatform::GetMode(const std::string& path) {
    const auto resolved = ResolvePath(map_, current_, path);
    struct stat st {};
    if (!resolved || !StatPath(*resolved, st))
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}

bool LinuxPlatform::SetMode(const std::string& path, int mode) {
    const auto resolved = ResolvePath(map_, current_, path);
    struct stat st {};
    if (!resolved || !StatPath(*resolved, st) || !IsFileOrDirectory(st))
        return false; // chmod would act on a link's target
    return ::chmod(resolved->host.c_str(), static_cast<mode_t>(mode & 07777)) == 0;
}

Ownership LinuxPlatform::GetOwnership(const std::string& path) {
    const auto resolved = ResolvePath(map_, current_, path);
    struct stat st {};
    if (!resolved || ::lstat(resolved->host.c_str(), &st) != 0)
        return resolved && errno == ENOENT ? Ownership::Missing : Ownership::Foreign;
    const bool own = (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) && st.st_uid == ::geteuid() &&
                     (st.st_mode & 022) == 0;
    return own ? Ownership::Own : Ownership::Foreign;
}

bool LinuxPlatform::Identify(const std::string& path, FileIdentity& out) {
    const auto resolved = ResolvePath(map_, current_, path);
    struct stat st {};
    if (!resolved || ::lstat(resolved->host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    out = IdentityOf(st);
    return true;
}

bool LinuxPlatform::CreateDirectory(const std::string& path, bool privateDir) {
    const auto resolved = ResolvePath(map_, current_, path);
    return resolved && ::mkdir(resolved->host.c_str(), privateDir ? 0700 : 0777) == 0;
}

bool LinuxPlatform::RemoveDirectory(const std::string& path) {
    const auto resolved = ResolvePath(map_, current_, path);
    return resolved && ::rmdir(resolved->host.c_str()) == 0;
}

bool LinuxPlatform::ChangeDirectory(const std::string& path) {
    const auto resolved = ResolvePath(map_, current_, path);
    struct stat st {};
    if (!resolved || !StatPath(*resolved, st) || !S_ISDIR(st.st_mode))
        return false;
    std::string dir = path;
    while (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/'))
        dir.pop_back();
    if (dir.size() == 2 && dir[1] == ':')
        dir += '\\'; // a drive's root keeps its backslash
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
bool FlushDirectory(const std::string& host, bool wholeFileSystem) {
    const int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = (wholeFileSystem ? ::syncfs(fd) : ::fsync(fd)) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool LinuxPlatform::SyncDirectory(const std::string& path) {
    const auto resolved = ResolvePath(map_, current_, path);
    return resolved && FlushDirectory(resolved->host, false);
}

bool LinuxPlatform::SyncFileSystem(const std::string& path) {
    const auto resolved = ResolvePath(map_, current_, path);
    return resolved && FlushDirectory(resolved->host, true);
}

std::unique_ptr<File> LinuxPlatform::OpenRead(const std::string& path) {
    const auto resolved = ResolvePath(map_, current_, path);
    return resolved ? OpenHostFile(resolved->host, OpenMode::Read) : nullptr;
}

std::unique_ptr<File> LinuxPlatform::OpenWrite(const std::string& path) {
    const auto resolved = ResolvePath(map_, current_, path);
    return resolved ? OpenHostFile(resolved->host, OpenMode::Write) : nullptr;
}

std::unique_ptr<File> LinuxPlatform::Create(const std::string& path, int mode) {
    const auto resolved = ResolvePath(map_, current_, path);
    return resolved ? OpenHostFile(resolved->host, OpenMode::Create, mode) : nullptr;
}

bool LinuxPlatform::DeleteFile(const std::string& path) {
    const auto resolved = ResolvePath(map_, current_, path);
    struct stat st {};
    if (!resolved || !StatPath(*resolved, st) || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(resolved->host.c_str()) == 0;
}

bool LinuxPlatform::Rename(const std::string& from, const std::string& to) {
    const auto source = ResolvePath(map_, current_, from);
    const auto target = ResolvePath(map_, current_, to);
    return source && target && ::rename(source->host.c_str(), target->host.c_str()) == 0;
}

std::unique_ptr<Lock> LinuxPlatform::TryLock(const std::string& path) {
    const auto resolved = ResolvePath(map_, current_, path);
    return resolved ? LockHostFile(resolved->host) : nullptr;
}

std::string LinuxPlatform::ReadProfileString(const std::string& file, const std::string& section,
                                             const std::string& key,
                                             const std::string& defaultValue) {
    const auto resolved = ResolvePath(map_, current_, file);
    return resolved ? ReadProfile(resolved->host, section, key, defaultValue) : defaultValue;
}

bool LinuxPlatform::WriteProfileString(const std::string& file, const std::string& section,
                                       const std::string& key, const std::string& value) {
    const auto resolved = ResolvePath(map_, current_, file);
    return resolved && WriteProfile(resolved->host, section, key, value);
}

bool LinuxPlatform::GetWindowsDirectory(std::string& out) {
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

std::string LinuxPlatform::HostPath(const std::string& path) {
    const auto resolved = ResolvePath(map_, current_, path);
    return resolved ? resolved->host : std::string();
}

} // namespace bs
