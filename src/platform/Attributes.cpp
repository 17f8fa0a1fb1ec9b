// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Attributes.h"

#include <fcntl.h>

#include <cerrno>
#include <sys/xattr.h>
#include <vector>

#include "platform/Platform.h"

namespace bs {
namespace {

// Hidden, system and archive are the only bits kept in user.DOSATTRIB; everything else a caller
// sees is worked out again from the file's type and mode on each call.
constexpr int kStoredBits = faHidden | faSysFile | faArchive;
// Directory, read-only and volume-id come from stat and are never written, so SetAttributesWith
// also strips them from any stored value it carries forward.
constexpr int kDerivedBits = faReadOnly | faDirectory | faVolumeId;

// Accepts digits in either case; -1 for any other character, which is what ends the digit run in
// ParseDosAttrib.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// supported stays true for every read failure except ENOTSUP, so an absent attribute still counts
// as a place where one can be written.
struct StoredValue {
    bool supported = true;   // false: the file system keeps no extended attributes
    std::optional<int> bits; // nullopt: absent or unreadable
};

// The calls an attribute change makes, on a path or on an open descriptor.
struct EntryCalls {
    // Lets SetAttributesWith apply one set of rules to both a path and an open descriptor.
    virtual ~EntryCalls() = default;
    virtual bool Stat(struct stat& st) = 0;
    virtual ssize_t GetXattr(void* buffer, std::size_t size) = 0;
    virtual int SetXattr(const std::string& value) = 0;
    virtual int ChangeMode(mode_t mode) = 0;
};

// A path: chmod and the extended attribute act on the entry itself, a link in its place is
// refused, not followed (unless followLinks).
struct PathCalls final : EntryCalls {
    // Holds a reference to the caller's string, so each PathCalls lives only inside the call that
    // built it, as in DosAttributes and SetDosAttributes.
    PathCalls(const std::string& path, bool follow) : hostPath(path), followLinks(follow) {}
    bool Stat(struct stat& st) override {
        return (followLinks ? ::stat(hostPath.c_str(), &st) : ::lstat(hostPath.c_str(), &st)) == 0;
    }
    ssize_t GetXattr(void* buffer, std::size_t size) override {
        return followLinks ? ::getxattr(hostPath.c_str(), kDosAttribName, buffer, size)
                           : ::lgetxattr(hostPath.c_str(), kDosAttribName, buffer, size);
    }
    int SetXattr(const std::string& value) override {
        return followLinks
                   ? ::setxattr(hostPath.c_str(), kDosAttribName, value.data(), value.size(), 0)
                   : ::lsetxattr(hostPath.c_str(), kDosAttribName, value.data(), value.size(), 0);
    }
    int ChangeMode(mode_t mode) override {
        return ::fchmodat(AT_FDCWD, hostPath.c_str(), mode, followLinks ? 0 : AT_SYMLINK_NOFOLLOW);
    }
    const std::string& hostPath;
    bool followLinks;
};

struct DescriptorCalls final : EntryCalls {
    explicit DescriptorCalls(int descriptor) : fd(descriptor) {}
    bool Stat(struct stat& st) override { return ::fstat(fd, &st) == 0; }
    ssize_t GetXattr(void* buffer, std::size_t size) override {
        return ::fgetxattr(fd, kDosAttribName, buffer, size);
    }
    int SetXattr(const std::string& value) override {
        return ::fsetxattr(fd, kDosAttribName, value.data(), value.size(), 0);
    }
    int ChangeMode(mode_t mode) override { return ::fchmod(fd, mode); }
    int fd;
};

StoredValue ReadStored(EntryCalls& calls) {
    StoredValue stored;
    std::vector<char> buffer(256);
    // Most values fit in 256 bytes; ERANGE means a larger stored value, so its size is asked for
    // with a null buffer and the read is made again.
    ssize_t n = calls.GetXattr(buffer.data(), buffer.size());
    if (n < 0 && errno == ERANGE) {
        const ssize_t size = calls.GetXattr(nullptr, 0);
        if (size > 0) {
            buffer.resize(static_cast<std::size_t>(size));
            n = calls.GetXattr(buffer.data(), buffer.size());
        }
    }
    // ENODATA (absent) or any other error except ENOTSUP leaves bits empty and supported true.
    if (n < 0) {
        stored.supported = errno != ENOTSUP;
        return stored;
    }
    // A value that does not parse is treated the same as an absent one.
    stored.bits = ParseDosAttrib(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    return stored;
}

} // namespace

// Example: "0x22" gives 0x22 (hidden and archive); "0x", "20" and "0x2g" give nullopt.
std::optional<int> ParseDosAttrib(std::string_view value) {
    if (value.size() < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X'))
        return std::nullopt;
    std::size_t i = 2;
    unsigned bits = 0;
    for (; i < value.size() && HexDigit(value[i]) >= 0; ++i) {
        // More than 8 digits cannot fit in 32 bits and is rejected: the ninth digit arrives at i
        // == 10.
        if (i - 2 >= 8)
            return std::nullopt;
        bits = bits * 16 + static_cast<unsigned>(HexDigit(value[i]));
    }
    // A NUL right after the digits, and whatever follows it, is accepted; any other trailing
    // character is not.
    if (i == 2 || (i < value.size() && value[i] != '\0'))
        return std::nullopt;
    // The top bit is cleared so that "0xffffffff" still gives a non-negative int, 0x7fffffff.
    return static_cast<int>(bits & 0x7FFFFFFF);
}

std::string FormatDosAttrib(int bits) {
    static const char kHex[] = "0123456789abcdef";
    std::string digits;
    auto v = static_cast<unsigned>(bits);
    // The do-while emits at least one digit, so 0 gives "0x0"; digits are lower case with no
    // padding, so 0x20 gives "0x20".
    do {
        digits.insert(digits.begin(), kHex[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    return "0x" + digits;
}

int DosAttributes(const std::string& hostPath, const struct stat& st, bool followLinks) {
    const bool isDir = S_ISDIR(st.st_mode);
    int attr = isDir ? faDirectory : 0;
    // Only the owner's write bit counts: mode 0444 or 0466 is read-only, 0644 is not.
    if ((st.st_mode & S_IWUSR) == 0)
        attr |= faReadOnly;
    PathCalls calls(hostPath, followLinks);
    const StoredValue stored = ReadStored(calls);
    // Only the stored hidden, system and archive bits are taken. With no usable value, a plain
    // file shows archive and a directory shows nothing extra.
    if (stored.bits)
        attr |= *stored.bits & kStoredBits;
    else if (!isDir)
        attr |= faArchive;
    return attr;
}

namespace {

bool SetAttributesWith(EntryCalls& calls, int attr) {
    struct stat st {};
    if (!calls.Stat(st))
        return false;
    // A link seen by lstat, or a device or pipe, is refused here before anything is changed.
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return false;
    const bool isDir = S_ISDIR(st.st_mode);
    const mode_t mode = st.st_mode & 07777;
    // Read-only clears all three write bits, while clearing it adds back only the owner's: 0644
    // becomes 0444, and 0444 becomes 0644.
    const mode_t finalMode = (attr & faReadOnly) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);

    const StoredValue stored = ReadStored(calls);
    // Uses the same defaults as DosAttributes, so asking for exactly what is shown writes nothing.
    const int current = stored.bits ? (*stored.bits & kStoredBits) : (isDir ? 0 : faArchive);
    const int wanted = attr & kStoredBits;
    if (wanted != current) {
        // Where nothing can be stored, a change of the archive bit alone falls through to the mode
        // change and succeeds.
        if (!stored.supported) {
            // Nowhere to keep hidden or system; a plain file shows archive whatever is asked.
            if (wanted & (faHidden | faSysFile))
                return false;
        } else {
            // Bits this layer does not own (set by other tools) are kept as they were.
            const int keep = stored.bits ? (*stored.bits & ~(kStoredBits | kDerivedBits)) : 0;
            // Example: stored 0x1020 and wanted archive alone (0x20) keeps 0x1000, since that bit
            // is in neither mask, and writes "0x1020".
            const std::string value = FormatDosAttrib(wanted | keep);
            // user.* attributes need write permission: lend the owner's write bit meanwhile.
            const bool lend = (mode & S_IWUSR) == 0;
            // If lending the write bit fails, nothing has been changed yet, so returning false
            // leaves the entry as it was.
            if (lend && calls.ChangeMode(mode | S_IWUSR) != 0)
                return false;
            // On failure the lent bit is taken back first, and errno is restored afterwards so the
            // caller sees the set failure, not the chmod's result.
            if (calls.SetXattr(value) != 0) {
                const int savedErrno = errno;
                if (lend)
                    calls.ChangeMode(mode);
                errno = savedErrno;
                // ENOTSUP with only archive wanted is the same case as unsupported above and
                // continues to the mode change.
                if (savedErrno != ENOTSUP || (wanted & (faHidden | faSysFile)))
                    return false;
            }
            // When the final mode differs from the original, the chmod below replaces the lent
            // mode anyway, so only the case with no mode change needs the original put back here.
            if (lend && finalMode == mode)
                return calls.ChangeMode(mode) == 0;
        }
    }
    // The mode is touched only when read-only actually changes the permission bits.
    if (finalMode != mode)
        return calls.ChangeMode(finalMode) == 0;
    return true;
}

} // namespace

bool SetDosAttributes(const std::string& hostPath, int attr, bool followLinks) {
    PathCalls calls(hostPath, followLinks);
    return SetAttributesWith(calls, attr);
}

bool SetDosAttributesOf(int fd, int attr) {
    DescriptorCalls calls(fd);
    return SetAttributesWith(calls, attr);
}

} // namespace bs
