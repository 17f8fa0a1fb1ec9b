// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Anchor.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace bs {
namespace {

int OpenDirectory(int at, const char* name, bool followLinks) {
    return ::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
}

// The directories below a drive's root in one call: no link is followed on the way and nothing
// above the root is reached. -1 with ENOSYS where the kernel lacks openat2.
int OpenBelow(int root, const std::string& relative) {
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
    for (;;) {
        const long fd = ::syscall(SYS_openat2, root, relative.c_str(), &how, sizeof how);
        if (fd >= 0 || errno != EAGAIN)
            return static_cast<int>(fd);
        // EAGAIN: a rename raced the lookup; it is simply tried again.
    }
}

std::atomic<bool> openat2Missing{false}; // set once the kernel has said it has no openat2
std::atomic<bool> stepwiseChosen{false}; // UseStepwiseLookup

} // namespace

std::optional<Anchor> Anchor::Open(const ResolvedPath& path) {
    if (path.driveDirectory.empty()) {
        // A host path: its parent as the system finds it.
        const std::size_t slash = path.host.rfind('/');
        if (slash == std::string::npos) {
            errno = EINVAL;
            return std::nullopt;
        }
        const std::string parent = slash == 0 ? "/" : path.host.substr(0, slash);
        std::string name = path.host.substr(slash + 1);
        const int dir = OpenDirectory(AT_FDCWD, parent.c_str(), true);
        if (dir < 0)
            return std::nullopt;
        return Anchor(dir, name.empty() ? "." : std::move(name), path.followLinks);
    }
    // The drive's own directory may be a link (a mapping to /home/u); nothing below it may be.
    int dir = OpenDirectory(AT_FDCWD, path.driveDirectory.c_str(), true);
    if (dir >= 0 && path.below.size() > 1 && !openat2Missing && !stepwiseChosen) {
        std::string relative = path.below.front();
        for (std::size_t i = 1; i + 1 < path.below.size(); ++i)
            relative += "/" + path.below[i];
        const int below = OpenBelow(dir, relative);
        const int savedErrno = errno;
        if (below >= 0 || savedErrno != ENOSYS) {
            ::close(dir);
            errno = savedErrno;
            if (below < 0)
                return std::nullopt;
            return Anchor(below, path.below.back(), false);
        }
        openat2Missing = true;
    }
    // One directory at a time (a kernel without openat2).
    for (std::size_t i = 0; dir >= 0 && i + 1 < path.below.size(); ++i) {
        const int next = OpenDirectory(dir, path.below[i].c_str(), false);
        const int savedErrno = errno;
        ::close(dir);
        errno = savedErrno;
        dir = next;
    }
    if (dir < 0)
        return std::nullopt;
    if (path.below.empty())
        return Anchor(dir, ".", true);
    return Anchor(dir, path.below.back(), false);
}

void UseStepwiseLookup(bool on) {
    stepwiseChosen = on;
}

Anchor::Anchor(int dir, std::string name, bool followLinks)
    : dir_(dir), name_(std::move(name)), followLinks_(followLinks),
      path_("/proc/self/fd/" + std::to_string(dir) + "/" + name_) {}

Anchor::Anchor(Anchor&& other) noexcept
    : dir_(other.dir_), name_(std::move(other.name_)), followLinks_(other.followLinks_),
      path_(std::move(other.path_)) {
    other.dir_ = -1;
}

Anchor::~Anchor() {
    if (dir_ >= 0)
        ::close(dir_);
}

} // namespace bs
