// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SharedGroup.h"

#include <unistd.h>
#include <vector>

namespace bs::test {

// For the superuser a fixed gid is returned without consulting the group list. Otherwise the
// result is the first supplementary group that differs from the effective group.
std::optional<gid_t> SharedGroup() {
    if (::geteuid() == 0)
        return gid_t(65534);
    // The first call with zero only asks for the count. A negative count leaves the vector empty,
    // and a second call that returns a different count gives no group.
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(count > 0 ? count : 0));
    if (count > 0 && ::getgroups(count, groups.data()) == count)
        for (gid_t gid : groups)
            if (gid != ::getegid())
                return gid;
    return std::nullopt;
}

bool GiveToSharedGroup(const std::string& hostPath) {
    const auto gid = SharedGroup();
    return gid && ::chown(hostPath.c_str(), static_cast<uid_t>(-1), *gid) == 0;
}

} // namespace bs::test
