// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/UserGroup.h"

#include <grp.h>
#include <map>
#include <mutex>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bs {

namespace {

bool LookUp(gid_t gid) {
    const uid_t uid = ::geteuid();
    std::vector<char> buffer(16384);
    passwd user{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &user, buffer.data(), buffer.size(), &found) != 0 || !found ||
        user.pw_gid != gid)
        return false;
    const std::string userName = user.pw_name;
    std::vector<char> groupBuffer(65536);
    group entry{};
    group* groupFound = nullptr;
    if (::getgrgid_r(gid, &entry, groupBuffer.data(), groupBuffer.size(), &groupFound) != 0 ||
        !groupFound || userName != entry.gr_name)
        return false;
    for (char** member = entry.gr_mem; member && *member; ++member)
        if (userName != *member)
            return false;
    // No other account has the group as its primary one.
    bool alone = true;
    ::setpwent();
    while (const passwd* other = ::getpwent())
        if (other->pw_gid == gid && other->pw_uid != uid)
            alone = false;
    ::endpwent();
    return alone;
}

} // namespace

bool IsUsersPrivateGroup(gid_t gid) {
    // The account databases are read once per group: they do not change under a running run,
    // and getpwent is not safe to call from two threads at once.
    static std::mutex mutex;
    static std::map<std::pair<uid_t, gid_t>, bool> known;
    const std::lock_guard<std::mutex> lock(mutex);
    const std::pair<uid_t, gid_t> key{::geteuid(), gid};
    const auto it = known.find(key);
    if (it != known.end())
        return it->second;
    return known[key] = LookUp(gid);
}

} // namespace bs
