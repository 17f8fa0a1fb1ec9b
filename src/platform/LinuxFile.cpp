// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LinuxFile.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/DosDateTime.h"
#include "platform/Attributes.h"
#include "platform/HostIo.h"

namespace bs {
namespace {

class LinuxFile final : public File {
public:
    explicit LinuxFile(int fd) : fd_(fd) {}
    ~LinuxFile() override {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LinuxFile(const LinuxFile&) = delete;
    LinuxFile& operator=(const LinuxFile&) = delete;

    std::int64_t Read(void* buffer, std::size_t count) override {
        return fd_ < 0 || !ThroughCache() ? -1 : ReadFully(fd_, buffer, count);
    }
    std::int64_t Write(const void* buffer, std::size_t count) override {
        return fd_ < 0 || !ThroughCache() ? -1 : WriteFully(fd_, buffer, count);
    }
    std::int64_t ReadBlock(void* buffer, std::size_t count) override {
        if (fd_ < 0)
            return -1;
        auto* p = static_cast<char*>(buffer);
        std::size_t done = 0;
        if (Direct(p, count)) {
            for (;;) {
                const ssize_t n = ::read(fd_, p + done, count - done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n == 0)
                    return static_cast<std::int64_t>(done); // the end of the file
                if (n < 0) {
                    directAllowed_ = false; // refused: read through the cache from here
                    break;
                }
                done += static_cast<std::size_t>(n);
                // A short read is the end; the rest of a block must not be asked for at an
                // unaligned position.
                if (done == count || done % kDirectAlignment != 0)
                    return static_cast<std::int64_t>(done);
            }
        }
        return AfterDirect(done, Read(p + done, count - done));
    }
    std::int64_t WriteBlock(const void* buffer, std::size_t count) override {
        if (fd_ < 0)
            return -1;
        const auto* p = static_cast<const char*>(buffer);
        std::size_t done = 0;
        if (Direct(p, count)) {
            while (done < count) {
                const ssize_t n = ::write(fd_, p + done, count - done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                done += static_cast<std::size_t>(n);
            }
            // Refused (a file system without direct transfers, a stricter alignment) or cut
            // short: the rest, and every later write, goes through the cache, which reports
            // a real failure such as a full disk.
            if (done < count)
                directAllowed_ = false;
        }
        if (done == count)
            return static_cast<std::int64_t>(count);
        return AfterDirect(done, Write(p + done, count - done));
    }
    bool Seek(std::int64_t position) override {
        return fd_ >= 0 && position >= 0 && ::lseek(fd_, position, SEEK_SET) == position;
    }
    std::int64_t Position() override { return fd_ < 0 ? -1 : ::lseek(fd_, 0, SEEK_CUR); }
    std::int64_t Size() override {
        struct stat st {};
        return (fd_ >= 0 && ::fstat(fd_, &st) == 0) ? st.st_size : -1;
    }
    bool SetDosTime(std::int32_t dosTime) override {
        const std::time_t t = DosToUnixTime(dosTime);
        if (fd_ < 0 || t == static_cast<std::time_t>(-1))
            return false;
        const struct timespec times[2] = {{0, UTIME_OMIT}, {t, 0}}; // access time stays
        return ::futimens(fd_, times) == 0;
    }
    bool SetTime(const FileTime& time) override {
        struct timespec times[2];
        return fd_ >= 0 && LastWriteTimes(time, times) && ::futimens(fd_, times) == 0;
    }
    bool SetAttributes(int attr) override { return fd_ >= 0 && SetDosAttributesOf(fd_, attr); }
    bool SetMode(int mode) override {
        return fd_ >= 0 && ::fchmod(fd_, static_cast<mode_t>(mode & 07777)) == 0;
    }
    bool Sync() override { return fd_ >= 0 && ::fsync(fd_) == 0; }
    bool Identify(FileIdentity& out) override {
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0)
            return false;
        out = IdentityOf(st);
        return true;
    }
    bool Close() override {
        if (fd_ < 0)
            return false;
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0 || errno == EINTR; // after EINTR the descriptor is gone on Linux
    }

private:
    // Switches the file to direct transfers for an aligned block at an aligned position.
    bool Direct(const void* buffer, std::size_t count) {
        if (!directAllowed_ || reinterpret_cast<std::uintptr_t>(buffer) % kDirectAlignment != 0 ||
            count % kDirectAlignment != 0)
            return false;
        if (direct_)
            return true;
        const off_t at = ::lseek(fd_, 0, SEEK_CUR);
        const int flags = ::fcntl(fd_, F_GETFL);
        if (at < 0 || at % static_cast<off_t>(kDirectAlignment) != 0 || flags < 0)
            return false;
        if (::fcntl(fd_, F_SETFL, flags | O_DIRECT) != 0) {
            directAllowed_ = false;
            return false;
        }
        direct_ = true;
        return true;
    }
    // The result of a transfer whose first `done` bytes went directly and whose rest went
    // through the cache (rest: bytes, or -1 for a failure).
    static std::int64_t AfterDirect(std::size_t done, std::int64_t rest) {
        if (rest < 0)
            return done > 0 ? static_cast<std::int64_t>(done) : -1;
        return static_cast<std::int64_t>(done) + rest;
    }
    // Back to cached transfers, which take any length at any position.
    bool ThroughCache() {
        if (!direct_)
            return true;
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_DIRECT) != 0)
            return false;
        direct_ = false;
        return true;
    }

    int fd_;
    bool direct_ = false;
    bool directAllowed_ = true;
};

class FileLock final : public Lock {
public:
    explicit FileLock(int fd) : fd_(fd) {}
    ~FileLock() override { ::close(fd_); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

} // namespace

FileIdentity IdentityOf(const struct stat& st) {
    constexpr std::int64_t kNs = 1000000000;
    FileIdentity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * kNs + st.st_mtim.tv_nsec;
    id.changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * kNs + st.st_ctim.tv_nsec;
    id.links = st.st_nlink;
    return id;
}

FileTime ModifiedTime(const struct stat& st) {
    return {static_cast<std::int64_t>(st.st_mtim.tv_sec),
            static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
}

bool LastWriteTimes(const FileTime& time, struct timespec (&times)[2]) {
    if (time.nanoseconds >= kNanosecondsPerSecond ||
        time.seconds != static_cast<std::int64_t>(static_cast<time_t>(time.seconds)))
        return false;
    times[0] = {0, UTIME_OMIT};
    times[1] = {static_cast<time_t>(time.seconds), static_cast<long>(time.nanoseconds)};
    return true;
}

std::unique_ptr<File> OpenHostFile(const std::string& hostPath, OpenMode how, int mode,
                                   bool followLinks) {
    // Non-blocking so that a pipe or device in a file's place cannot hang the open; it changes
    // nothing for the plain files that are the only ones kept open.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (how) {
    case OpenMode::Read:
        flags |= O_RDONLY | (followLinks ? 0 : O_NOFOLLOW);
        break;
    case OpenMode::Write:
        flags |= O_RDWR | O_NOFOLLOW;
        break;
    case OpenMode::Create: {
        struct stat st {};
        if (::lstat(hostPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            errno = S_ISDIR(st.st_mode) ? EISDIR : ELOOP;
            return nullptr; // never truncate anything but a plain file
        }
        // Nor one with another name somewhere (a hard link planted at the name): truncating
        // it would empty that other file too.
        if (S_ISREG(st.st_mode) && st.st_nlink > 1) {
            errno = EMLINK;
            return nullptr;
        }
        flags |= O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW;
        break;
    }
    case OpenMode::New:
        // O_EXCL: a link, a pipe or a file planted at the name makes the open fail.
        flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
        break;
    }
    const int fd = ::open(hostPath.c_str(), flags, static_cast<mode_t>(mode & 07777));
    if (fd < 0)
        return nullptr;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ok = false;
    }
    // A private file that existed with wider permissions is narrowed: it may hold secrets.
    if (ok && how == OpenMode::Create && (mode & 077) == 0 && (st.st_mode & 077) != 0)
        ok = ::fchmod(fd, st.st_mode & 07700) == 0;
    if (!ok) {
        const int savedErrno = errno;
        ::close(fd);
        errno = savedErrno;
        return nullptr;
    }
    return std::make_unique<LinuxFile>(fd);
}

std::unique_ptr<Lock> LockHostFile(const std::string& hostPath) {
    int fd = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A lock file made read-only (a copy, a backup put back) is locked all the same: flock needs
    // no write permission, and "in use" must mean that another run holds it.
    if (fd < 0 && errno == EACCES)
        fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<FileLock>(fd);
}

} // namespace bs
