// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AccessAcl.h"

#include <cerrno>
#include <cstdint>
#include <sys/xattr.h>

namespace bs {
namespace {

// The value's layout: a 4-byte version (2), then 8-byte entries of a 2-byte tag, a 2-byte
// permission and a 4-byte id, all little-endian.
constexpr std::uint32_t kAclVersion = 2;
constexpr std::size_t kAclHeader = 4;
constexpr std::size_t kAclEntry = 8;
constexpr unsigned kTagGroupObj = 0x04;
constexpr unsigned kTagMask = 0x10;

unsigned Little(std::string_view bytes, std::size_t at, std::size_t width) {
    unsigned v = 0;
    for (std::size_t i = width; i-- > 0;)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

} // namespace

std::optional<int> OwningGroupPermission(std::string_view value) {
    if (value.size() < kAclHeader || (value.size() - kAclHeader) % kAclEntry != 0 ||
        Little(value, 0, 4) != kAclVersion)
        return std::nullopt;
    std::optional<int> group;
    int mask = 07;
    for (std::size_t at = kAclHeader; at < value.size(); at += kAclEntry) {
        const unsigned tag = Little(value, at, 2);
        const int permission = static_cast<int>(Little(value, at + 2, 2) & 07);
        if (tag == kTagGroupObj)
            group = permission;
        else if (tag == kTagMask)
            mask = permission;
    }
    if (!group)
        return std::nullopt;
    return *group & mask;
}

int KeptMode(const std::string& hostPath, mode_t mode, bool followLinks) {
    const int bits = static_cast<int>(mode & 07777);
    // A minimal ACL is the mode itself and has no attribute: most entries stop here.
    char buffer[512];
    const ssize_t n = followLinks
                          ? ::getxattr(hostPath.c_str(), kAccessAclName, buffer, sizeof buffer)
                          : ::lgetxattr(hostPath.c_str(), kAccessAclName, buffer, sizeof buffer);
    std::string value;
    if (n >= 0) {
        value.assign(buffer, static_cast<std::size_t>(n));
    } else if (errno == ERANGE) {
        // A long ACL (many named users): read at its size.
        const ssize_t size = followLinks
                                 ? ::getxattr(hostPath.c_str(), kAccessAclName, nullptr, 0)
                                 : ::lgetxattr(hostPath.c_str(), kAccessAclName, nullptr, 0);
        if (size <= 0)
            return bits & ~070; // unreadable: nothing for the group rather than too much
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got =
            followLinks ? ::getxattr(hostPath.c_str(), kAccessAclName, value.data(), value.size())
                        : ::lgetxattr(hostPath.c_str(), kAccessAclName, value.data(), value.size());
        if (got < 0)
            return bits & ~070;
        value.resize(static_cast<std::size_t>(got));
    } else {
        return bits;
    }
    const auto group = OwningGroupPermission(value);
    if (!group)
        return bits & ~070;
    return (bits & ~070) | (*group << 3);
}

} // namespace bs
