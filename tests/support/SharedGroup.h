// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Group write permission counts as someone else's only when the group is not the user's private
// group. Tests that need a directory or file others may write to through its group give it to a
// group that others share: nogroup for the superuser, else a supplementary group of the user's.
#include <optional>
#include <string>
#include <sys/types.h>

namespace bs::test {

std::optional<gid_t> SharedGroup();

// Gives the host path to the shared group; false (and nothing changed) when there is none.
bool GiveToSharedGroup(const std::string& hostPath);

} // namespace bs::test
