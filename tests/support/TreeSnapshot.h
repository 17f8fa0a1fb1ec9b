// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything a round trip must give back about a host tree, links not followed: names, bytes,
// permission bits, last-write times with nanoseconds, DOS attributes, other user.* attributes,
// the access ACL, hard links and holes. CompareRoundTrip tells what came back different; what
// the format does not keep is checked against the weaker promise it makes and counted apart.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bs::test {

struct NodeState {
    char type = '?'; // 'f' file, 'd' directory, 'l' link, '?' anything else
    std::string bytes;
    int mode = 0; // & 07777
    std::int64_t seconds = 0;
    long nanoseconds = 0;
    std::uint64_t device = 0, inode = 0, links = 0;
    std::int64_t allocated = 0;                   // bytes the file system gave it
    int dosAttr = -1;                             // user.DOSATTRIB as bits; -1 without
    std::map<std::string, std::string> userAttrs; // user.* but user.DOSATTRIB
    std::string acl;                              // system.posix_acl_access; empty without
    bool holdsFile = false;                       // a directory with a file of its own
};

// Keyed by the path below the root ("" is the root itself, "/"-separated).
using TreeSnapshot = std::map<std::string, NodeState>;
TreeSnapshot TakeSnapshot(const std::string& hostRoot);

// What a format keeps beyond bytes, names and file modes.
struct FormatKeeps {
    bool fileNanoseconds = false; // else whole seconds, the nanoseconds dropped
    bool directoryTimes = false;
    // Else only directories that hold a file of their own, or that the encryption leaves in
    // place (empty ones, hidden or system ones without files); the others come back no more
    // open than their parent.
    bool everyDirectoryMode = false;
};

// The given format keeps file times to the second and records no directory times; it records a
// directory's mode only with a file the directory holds (docs/format.md). The strong format
// keeps every time to the nanosecond and every directory's mode.
inline constexpr FormatKeeps kGivenFormatKeeps{};
inline constexpr FormatKeeps kStrongFormatKeeps{
    .fileNanoseconds = true, .directoryTimes = true, .everyDirectoryMode = true};

struct RoundTripReport {
    std::vector<std::string> faults;    // one readable line each
    std::map<std::string, int> notKept; // documented losses seen, by what was lost
};

// Compares the tree after an encryption and a decryption with the tree before; label names the
// root in the lines.
void CompareRoundTrip(const TreeSnapshot& before, const TreeSnapshot& after,
                      const FormatKeeps& keeps, const std::string& label, RoundTripReport& report);

// The owning group's permission in an access ACL value (0..7); -1 when it has none.
int AclOwningGroup(const std::string& acl);

} // namespace bs::test
