// SPDX-License-Identifier: GPL-3.0-or-later
// A few random trees make the round trip through the real tool, in each format: both commands
// end with status 0 and say nothing on standard error, and the tree comes back as the format
// keeps it. The engine's tests run many more seeds (RandomTreeRoundTripTest); these seeds follow
// BS_ROUNDTRIP_SEED and BS_ROUNDTRIP_COUNT as those do.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <tuple>

#include "cli/RunProcess.h"
#include "support/RandomTree.h"
#include "support/TempDrives.h"
#include "support/TreeSnapshot.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

// Handed to RoundTripSeeds, and its list, crossed with both formats, gives the instances, named
// for example Given_seed29 and Strong_seed37.
const std::vector<std::uint64_t> kFixedSeeds = {29, 37};
const std::string kGivenPassword = "round-trip pw";
// Typed three times per round trip: as the new password and its confirmation at create, then once
// at decrypt.
const std::string kStrongPassword = "a round trip through the strong format, 0123456789";
// Two roots on two drives, so one folder spans C: and D:. Their order is relied on: snapshots are
// compared by index, and the first root is the one probed for what the file system can hold.
const std::vector<std::string> kRoots = {"C:\\A", "D:\\B"};

using Param = std::tuple<bool, std::uint64_t>; // strong, seed

class RandomTreeThroughTheTool : public ::testing::TestWithParam<Param> {
protected:
    // The configuration directory must exist before the first run. The global options in base go
    // before every command, so each run sees the same drives and configuration.
    RandomTreeThroughTheTool() {
        fs::create_directories(drives.ConfigDir());
        base = {
            "--config-dir", drives.ConfigDir(),          "--drive",    "C=" + drives.DriveDir('C'),
            "--drive",      "D=" + drives.DriveDir('D'), "--language", "english"};
    }

    bool Strong() const { return std::get<0>(GetParam()); }
    std::uint64_t Seed() const { return std::get<1>(GetParam()); }

    ProcessResult Run(std::vector<std::string> args, const std::string& input = {}) {
        std::vector<std::string> all = base;
        all.insert(all.end(), args.begin(), args.end());
        return RunProcess(BRACKENSHADE_CLI, all, input);
    }

    // Returns the roots' snapshots in the order of kRoots, so the before and after lists line up
    // index for index.
    std::vector<TreeSnapshot> SnapshotRoots() {
        std::vector<TreeSnapshot> trees;
        for (const std::string& root : kRoots)
            trees.push_back(TakeSnapshot(drives.HostPath(root)));
        return trees;
    }

    TempDrives drives{'C', 'D'};
    std::vector<std::string> base;
};

TEST_P(RandomTreeThroughTheTool, EndsWithStatusZeroAndGivesTheTreeBack) {
    // A master password has to be set first; create is refused without one.
    ASSERT_EQ(Run({"master-password"}, "master-pw\nmaster-pw\n").status, 0);
    std::vector<TreeRoot> roots;
    for (const std::string& root : kRoots) {
        ASSERT_TRUE(drives.MakeDirectory(root));
        roots.push_back({drives.HostPath(root), root.size()});
    }
    // A directory outside both roots, handed to MakeRandomTree as its only place outside the
    // folder.
    ASSERT_TRUE(drives.MakeDirectory("C:\\outside"));
    const std::string& password = Strong() ? kStrongPassword : kGivenPassword;
    std::vector<std::string> create = {"create", "Random", kRoots[0], kRoots[1]};
    // The options go right after "create". Without a recovery key, create's output holds only the
    // folder's id, whose first six characters are taken below.
    if (Strong())
        create.insert(create.begin() + 1, {"--strong", "--no-recovery-key"});
    ProcessResult r = Run(create, "master-pw\n" + password + "\n" + password + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string id = r.out.substr(0, 6);

    const std::vector<std::string> notes =
        MakeRandomTree(Seed(), id, roots, drives.HostPath("C:\\outside"),
                       ProbeAbilities(drives.HostPath(kRoots[0])));
    // Taken after the tree is made and before encryption, so any difference found later comes from
    // the round trip.
    const std::vector<TreeSnapshot> before = SnapshotRoots();
    std::string tree;
    for (const std::string& note : notes)
        tree += "  " + note + "\n";
    // Printed with every failure: the seed to rerun alone and the notes describing the tree.
    const std::string again = "seed " + std::to_string(Seed()) +
                              " (again: BS_ROUNDTRIP_SEED=" + std::to_string(Seed()) + ")\n" + tree;

    // With --quiet, any text on standard error (even a warning) fails the run.
    r = Run({"--quiet", "encrypt", "Random"});
    EXPECT_EQ(r.status, 0) << r.err << again;
    EXPECT_EQ(r.err, "") << again;
    r = Run({"--quiet", "decrypt", "Random"}, password + "\n");
    EXPECT_EQ(r.status, 0) << r.err << again;
    EXPECT_EQ(r.err, "") << again;

    const std::vector<TreeSnapshot> after = SnapshotRoots();
    RoundTripReport report;
    // Each root is checked against what its format keeps; the report gathers the faults and the
    // losses the format is allowed.
    for (std::size_t i = 0; i < kRoots.size(); ++i)
        CompareRoundTrip(before[i], after[i], Strong() ? kStrongFormatKeeps : kGivenFormatKeeps,
                         kRoots[i], report);
    std::string faults;
    for (const std::string& fault : report.faults)
        faults += "  " + fault + "\n";
    EXPECT_TRUE(report.faults.empty()) << faults << again;
    // Losses the format allows are only printed, never a failure.
    for (const auto& [what, count] : report.notKept)
        std::cout << "[ NOT KEPT ] " << (Strong() ? "strong" : "given") << " format, seed "
                  << Seed() << ": " << what << " (" << count << ")\n";
}

INSTANTIATE_TEST_SUITE_P(Formats, RandomTreeThroughTheTool,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::ValuesIn(RoundTripSeeds(kFixedSeeds))),
                         [](const ::testing::TestParamInfo<Param>& info) {
                             return std::string(std::get<0>(info.param) ? "Strong" : "Given") +
                                    "_seed" + std::to_string(std::get<1>(info.param));
                         });

} // namespace
} // namespace bs::test
