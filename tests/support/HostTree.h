// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything below a host directory as the file system holds it, links not followed: for
// tests that must show that nothing was created, changed or removed.
#include <map>
#include <string>

namespace bs::test {

struct HostEntry {
    char type = '?';   // 'f' file, 'd' directory, 'l' link, '?' anything else
    std::string bytes; // a file's contents, a link's target
    int mode = 0;
    bool operator==(const HostEntry&) const = default;
};

// Keyed by the path below root; entries named skip (and what is below them) are left out.
using HostTree = std::map<std::string, HostEntry>;
HostTree ReadHostTree(const std::string& root, const std::string& skip = {});

// Writes a host file (parent directories made); false on failure.
bool WriteHostFile(const std::string& path, const std::string& bytes);

// The keys of the entries that differ between two trees, for failure output.
std::string HostTreeDifference(const HostTree& a, const HostTree& b);

} // namespace bs::test
