// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/HostIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bs {

std::int64_t ReadFully(int fd, void* buffer, std::size_t count) {
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // When bytes already arrived before the error, their count is returned so the caller
            // keeps them, and errno still says what failed.
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        }
        // A read of 0 is end of file, so the count can be short without any error.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t WriteFully(int fd, const void* buffer, std::size_t count) {
    const auto* p = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, p + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        }
        // A write of 0 ends the loop instead of retrying it forever.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

bool ReadWholeFile(const std::string& hostPath, std::string& out) {
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    out.clear();
    char buffer[8192];
    bool ok = true;
    for (;;) {
        // Reads in 8 KiB chunks; a chunk shorter than the buffer means the end of the file.
        const std::int64_t n = ReadFully(fd, buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            break;
        }
        out.append(buffer, static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < sizeof buffer)
            break;
    }
    // errno is saved so that close cannot overwrite the reason for a read failure.
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return ok;
}

std::string HostParent(const std::string& hostPath) {
    const auto slash = hostPath.find_last_of('/');
    // Examples: "a" gives "." and "/a" gives "/".
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return hostPath.substr(0, slash);
}

bool ReplaceFileAtomically(const std::string& hostPath, std::string_view content, int mode) {
    const std::string dir = HostParent(hostPath);
    const auto slash = hostPath.find_last_of('/');
    const std::string name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
    // The temporary file sits in the target's directory, so the rename stays on one file system;
    // the leading dot hides it from plain listings.
    std::string temp = dir + "/." + name + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // created 0600
    if (fd < 0)
        return false;
    // mkostemp already creates the file 0600, so the chmod is made only for other modes.
    bool ok = (mode & 07777) == 0600 || ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0;
    ok = ok && WriteFully(fd, content.data(), content.size()) ==
                   static_cast<std::int64_t>(content.size());
    ok = ok && ::fsync(fd) == 0;
    // close runs even after an earlier failure, so the descriptor is always released, and a
    // failing close also fails the whole call.
    ok = (::close(fd) == 0) && ok;
    // rename replaces the target in one step, so readers never see a half-written file.
    ok = ok && ::rename(temp.c_str(), hostPath.c_str()) == 0;
    // The temporary file is removed on any failure, with errno kept from the step that failed.
    if (!ok) {
        const int savedErrno = errno;
        ::unlink(temp.c_str());
        errno = savedErrno;
        return false;
    }
    // The rename itself reaches the disk with the directory; best effort, the file is in place.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace bs
