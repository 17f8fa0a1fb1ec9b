// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Random host trees for round-trip tests, the same tree for the same seed: files and
// directories whose names differ only in case, names shaped like the program's own (restoring
// names, wipe remnants, markers, journals) for a given FileId, the longest names the paths allow
// in one-, two- and three-byte characters, modes from 0400 to 0777, POSIX ACLs, user.*
// attributes and DOS attributes, hard links (inside the tree and to a name outside it), empty
// directories, times before 1970, after 2038 and with nanoseconds, sizes at the piece and
// chunk bounds, and sparse files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bs::test {

// What the host lets a tree have; the generator leaves out what is false.
struct TreeAbilities {
    bool userAttrs = false; // user.* extended attributes, the DOS attribute among them
    bool acls = false;      // POSIX access ACLs
    // Directories without the owner's write bit: only root can empty them.
    bool readOnlyDirectories = false;
};
TreeAbilities ProbeAbilities(const std::string& hostDir);

struct TreeRoot {
    std::string hostPath;  // an existing directory
    std::size_t dosLength; // the length of its DOS path ("C:\A": 4), for the path limit
};

// Fills the roots with a tree drawn from seed; names shaped like the program's own use fileId.
// Files that share their data with a name outside the tree get that name in outsideDir (an
// existing directory). Returns what the tree holds, one line per feature, for failure output.
std::vector<std::string> MakeRandomTree(std::uint64_t seed, const std::string& fileId,
                                        const std::vector<TreeRoot>& roots,
                                        const std::string& outsideDir,
                                        const TreeAbilities& abilities);

// The seeds a round-trip test runs: the fixed ones, unless BS_ROUNDTRIP_SEED (the first seed,
// 1 without it) or BS_ROUNDTRIP_COUNT (how many seeds from there, 1 without it) is set.
std::vector<std::uint64_t> RoundTripSeeds(const std::vector<std::uint64_t>& fixed);

// The longest name length (in characters) a file may have in a directory whose DOS path is
// dosLength characters long: the formats store paths of at most 254 characters.
std::size_t LongestFileName(std::size_t dosLength);

} // namespace bs::test
