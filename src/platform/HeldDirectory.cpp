// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/HeldDirectory.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Anchor.h"

namespace bs {
namespace {

// Resolves links and ".." in a drive's directory so it can be compared with kernel-reported paths;
// "" on failure skips that drive.
std::string RealDirectory(const std::string& dir) {
    char buffer[PATH_MAX];
    return ::realpath(dir.c_str(), buffer) ? std::string(buffer) : std::string();
}

class HostDirectoryHold : public DirectoryHold {
public:
    // Device and inode are recorded at open time; Path compares against them to recognise the same
    // directory later.
    HostDirectoryHold(const DriveMap& map, int fd, const struct stat& st)
        : map_(map), fd_(fd), device_(st.st_dev), inode_(st.st_ino) {}
    ~HostDirectoryHold() override { ::close(fd_); }

    std::string Path() override {
        // The kernel keeps the name an open directory has now; a removed one is marked.
        char buffer[PATH_MAX];
        const std::string link = "/proc/self/fd/" + std::to_string(fd_);
        const ssize_t length = ::readlink(link.c_str(), buffer, sizeof buffer);
        // A result that fills the whole buffer may be cut off, so it counts as a failure.
        if (length <= 0 || length >= ssize_t(sizeof buffer))
            return {};
        const std::string host(buffer, static_cast<std::size_t>(length));
        // A name not starting with "/" is not a path on the file system, and a removed directory
        // carries the " (deleted)" suffix.
        if (host.front() != '/' || host.ends_with(" (deleted)"))
            return {};
        // The host path is turned into a DOS path and resolved back, then checked by device and
        // inode, so any link or replaced directory on the way gives "".
        const std::string dos = DosPathOf(map_, host);
        // What the path leads to now, without links, must still be this very directory.
        const auto resolved = dos.empty() ? std::nullopt : ResolvePath(map_, {}, dos);
        const auto anchor = resolved ? Anchor::Open(*resolved) : std::nullopt;
        struct stat st {};
        if (!anchor ||
            ::fstatat(anchor->directory(), anchor->name().c_str(), &st,
                      anchor->followLinks() ? 0 : AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(st.st_mode) || st.st_dev != device_ || st.st_ino != inode_)
            return {};
        return dos;
    }

private:
    const DriveMap& map_;
    int fd_;
    dev_t device_;
    ino_t inode_;
};

} // namespace

std::string DosPathOf(const DriveMap& map, const std::string& hostPath) {
    std::size_t best = 0;
    std::string found;
    for (std::size_t i = 0; i < map.drives.size(); ++i) {
        if (!map.drives[i] || map.drives[i]->directory.empty())
            continue;
        // Each drive root is resolved on every call, so a drive whose directory has since moved or
        // vanished is judged by where it leads now.
        const std::string root = RealDirectory(map.drives[i]->directory);
        if (root.empty())
            continue;
        // The check on the next character keeps "/home/u" from matching "/home/user2"; root "/"
        // contains every absolute path.
        const bool inside =
            hostPath == root || (hostPath.size() > root.size() && hostPath.starts_with(root) &&
                                 (root == "/" || hostPath[root.size()] == '/'));
        // Example: C: at "/home/u" and D: at "/home/u/Docs" both contain "/home/u/Docs/a"; D:'s
        // longer root wins and gives "D:\a". With equal roots the earlier letter stays.
        if (!inside || (!found.empty() && root.size() <= best))
            continue;
        std::string dos = std::string(1, static_cast<char>('A' + i)) + ":";
        bool exact = true;
        // Root "/" already ends in a slash, so the names start at 1 instead of after a separator.
        for (std::size_t start = root == "/" ? 1 : root.size() + 1; start < hostPath.size();) {
            const std::size_t end = std::min(hostPath.find('/', start), hostPath.size());
            bool nameExact = true;
            dos += "\\" +
                   ListingName(std::string_view(hostPath).substr(start, end - start), &nameExact);
            exact = exact && nameExact;
            start = end + 1;
        }
        // One name that code page 1252 cannot spell exactly rules this drive out, and a shallower
        // drive can no longer give a path either.
        if (!exact)
            continue;
        best = root.size();
        // The host path equal to a root gives "C:", which is turned into "C:\".
        found = dos.size() == 2 ? dos + "\\" : dos;
    }
    return found;
}

std::unique_ptr<DirectoryHold> HoldHostDirectory(const DriveMap& map, const ResolvedPath& path) {
    const auto anchor = Anchor::Open(path);
    if (!anchor)
        return nullptr;
    // O_PATH needs no read permission on the directory itself; O_NOFOLLOW refuses a link in the
    // last place unless the path allows following.
    const int fd =
        ::openat(anchor->directory(), anchor->name().c_str(),
                 O_PATH | O_DIRECTORY | O_CLOEXEC | (anchor->followLinks() ? 0 : O_NOFOLLOW));
    struct stat st {};
    if (fd < 0)
        return nullptr;
    // The device and inode taken here are what Path later checks against.
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<HostDirectoryHold>(map, fd, st);
}

} // namespace bs
