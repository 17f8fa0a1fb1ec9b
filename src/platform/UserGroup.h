// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Debian gives every user a group of their own, named like the user, with no other member, and
// many users keep their files group-writable in it (umask 002). Such a group's write permission
// lets no one else write, so the program treats it as the user's own, in every check alike.
#include <sys/types.h>

namespace bs {

// True when gid is the effective user's primary group, named like the user, with no other
// member and the primary group of no other account.
bool IsUsersPrivateGroup(gid_t gid);

} // namespace bs
