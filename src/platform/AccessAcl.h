// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The permission bits a copy of an entry keeps when its POSIX access ACL is not kept. With an
// extended ACL the mode's group bits are the ACL's mask, the most that any named user or group
// may do, not what the owning group may: a copy with those bits would open the file to the
// owning group. The copy gets the owning group's effective permission instead (its ACL entry
// under the mask), so it never comes back more open than it was.
//
// The ACL is read straight from its extended attribute (system.posix_acl_access, the kernel's
// stable layout) rather than through libacl: two entries are all that is needed.
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace bs {

inline constexpr const char* kAccessAclName = "system.posix_acl_access";

// The owning group's effective permission (0 to 7) in an access ACL's extended-attribute
// value; nullopt when the value is not a well-formed ACL with an owning-group entry.
std::optional<int> OwningGroupPermission(std::string_view value);

// mode & 07777 with the group bits narrowed as above when the entry at hostPath has an
// extended ACL; mode & 07777 as it is otherwise. followLinks as in DosAttributes.
int KeptMode(const std::string& hostPath, mode_t mode, bool followLinks);

} // namespace bs
