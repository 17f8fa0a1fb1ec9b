// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real mounts and POSIX ACLs for tests: a bind mount or a small tmpfs made for the life of an
// object (when the test runs as root and the system allows it), and the extended-attribute
// value of an access ACL, set without the acl tools.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bs::test {

// Mounted by the constructor, detached by the destructor. Declare it after the TempDrives it
// mounts into, so that it goes first.
class ScopedMount {
public:
    // source onto target (a directory or a file); with tmpfs set, a fresh tmpfs onto target.
    ScopedMount(const std::string& source, const std::string& target, bool tmpfs = false)
        : target_(target) {
        mounted_ = tmpfs ? ::mount("brackenshade-test", target.c_str(), "tmpfs", 0,
                                   "size=1m,mode=0755") == 0
                         : ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~ScopedMount() {
        if (mounted_)
            ::umount2(target_.c_str(), MNT_DETACH);
    }
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;
    bool Mounted() const { return mounted_; }

private:
    std::string target_;
    bool mounted_ = false;
};

// One entry of an access ACL: tag (1 owner, 2 named user, 4 owning group, 8 named group,
// 0x10 mask, 0x20 others), permission 0..7, and the id of a named user or group.
struct AclEntry {
    std::uint16_t tag;
    std::uint16_t permission;
    std::uint32_t id = 0xFFFFFFFF;
};

// The value the kernel keeps in system.posix_acl_access: version 2, then the entries.
inline std::string AccessAclValue(const std::vector<AclEntry>& entries) {
    std::string value;
    auto put = [&value](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            value.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put(2, 4);
    for (const AclEntry& e : entries) {
        put(e.tag, 2);
        put(e.permission, 2);
        put(e.id, 4);
    }
    return value;
}

// 0640 with read and write for the user nobody (65534): the mode then shows the mask, 0660.
inline std::vector<AclEntry> ReadWriteForNobody() {
    return {{0x01, 6}, {0x02, 6, 65534}, {0x04, 4}, {0x10, 6}, {0x20, 0}};
}

// Gives the host file that ACL; false where the file system keeps no ACLs.
inline bool SetAccessAcl(const std::string& hostPath, const std::vector<AclEntry>& entries) {
    const std::string value = AccessAclValue(entries);
    return ::setxattr(hostPath.c_str(), "system.posix_acl_access", value.data(), value.size(), 0) ==
           0;
}

} // namespace bs::test
