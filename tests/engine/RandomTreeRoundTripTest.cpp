// SPDX-License-Identifier: GPL-3.0-or-later
// Random trees make a round trip through each format: after an encryption and a decryption
// every name, byte, mode, time and attribute the format keeps is as before, nothing is more open
// than before, the runs said nothing, and no name of the program's is left. What a format does
// not keep (README, "What is not kept"; docs/format.md) is checked against its weaker promise
// and listed in the output.
//
// A fixed set of seeds runs by default. More on demand:
//   BS_ROUNDTRIP_SEED=1000 BS_ROUNDTRIP_COUNT=200 engine_tests --gtest_filter='*RandomTree*'
// and one failing seed again with BS_ROUNDTRIP_SEED=<seed> alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <tuple>

#include "cipher/strong/PlainPart.h"
#include "common/Cp1252.h"
#include "engine/EngineFixture.h"
#include "lang/GlobalTexts.h"
#include "support/RandomTree.h"
#include "support/TreeSnapshot.h"

namespace bs::test {
namespace {

const std::string kGivenPassword = "round-trip pw";
const std::string kStrongPassword = "a round trip through the strong format, 0123456789";
const std::vector<std::uint64_t> kFixedSeeds = {1, 3, 4, 5, 29, 37, 56, 104};

// The folder's directories (short, leaving the paths' limit to the names) and a directory
// beside them for the other names of hard-linked files.
const std::vector<std::string> kRoots = {"C:\\A", "D:\\B"};
const std::string kOutside = "C:\\outside";

const char* FormatName(FolderFormat format) {
    return format == FolderFormat::Strong ? "Strong" : "Given";
}

const FormatKeeps& KeepsOf(FolderFormat format) {
    return format == FolderFormat::Strong ? kStrongFormatKeeps : kGivenFormatKeeps;
}

using Param = std::tuple<FolderFormat, std::uint64_t>;

class RandomTreeRoundTrip : public EngineTest, public ::testing::WithParamInterface<Param> {
protected:
    FolderFormat Format() const { return std::get<0>(GetParam()); }
    std::uint64_t Seed() const { return std::get<1>(GetParam()); }
    const std::string& Password() const {
        return Format() == FolderFormat::Strong ? kStrongPassword : kGivenPassword;
    }

    // The FileId follows from the seed, so the program-shaped names of a seed are the same on
    // every run.
    std::unique_ptr<TFolder> MakeSeededFolder(const std::string& fileId) {
        auto folder = std::make_unique<TFolder>(context, "Random", "");
        folder->IsEncrypted();
        folder->FileId = fileId;
        if (Format() == FolderFormat::Strong) {
            folder->Format = FolderFormat::Strong;
            folder->StrongKdf = strong::CheapestKdfParameters();
            EXPECT_TRUE(folder->SetStrongPassword(kStrongPassword));
        } else {
            folder->SetPassword(kGivenPassword);
        }
        folder->SetDirectories(kRoots);
        EXPECT_TRUE(folder->WriteDefinition()) << MessagesOf(ui);
        return folder;
    }

    std::vector<TreeSnapshot> SnapshotRoots() {
        std::vector<TreeSnapshot> trees;
        for (const std::string& root : kRoots)
            trees.push_back(TakeSnapshot(drives.HostPath(root)));
        return trees;
    }

    // The program's journals of this folder must be gone once a run has ended.
    std::vector<std::string> LeftJournals(const std::string& fileId) {
        std::vector<std::string> left;
        for (const char letter : {'C', 'D'})
            for (const char* ext : {".RST", ".RSN", ".WIP", ".NEW", ".CMT"}) {
                const std::string path =
                    std::string(1, letter) + ":\\Brackenshade.DIR\\" + fileId + ext;
                if (drives.Platform().Exists(path))
                    left.push_back(path + ": left behind");
            }
        return left;
    }

    // Everything said about the failure of one seed, with how to run it again.
    std::string Failure(const std::vector<std::string>& notes,
                        const std::vector<std::string>& faults) {
        std::ostringstream out;
        out << FormatName(Format()) << " format, seed " << Seed()
            << " (again: BS_ROUNDTRIP_SEED=" << Seed()
            << " engine_tests --gtest_filter='*RandomTree*" << FormatName(Format()) << "*')\n";
        const std::size_t shown = std::min<std::size_t>(faults.size(), 40);
        for (std::size_t i = 0; i < shown; ++i)
            out << "  " << faults[i] << "\n";
        if (shown < faults.size())
            out << "  ... and " << faults.size() - shown << " more\n";
        out << " messages:\n" << MessagesOf(ui) << " the tree:\n";
        for (const std::string& note : notes)
            out << "  " << note << "\n";
        return out.str();
    }
};

TEST_P(RandomTreeRoundTrip, GivesBackEverythingTheFormatKeeps) {
    const std::string fileId = std::to_string(100000 + Seed() % 65535);
    std::vector<TreeRoot> roots;
    for (const std::string& root : kRoots) {
        ASSERT_TRUE(drives.MakeDirectory(root));
        roots.push_back({drives.HostPath(root), root.size()});
    }
    ASSERT_TRUE(drives.MakeDirectory(kOutside));
    const TreeAbilities abilities = ProbeAbilities(drives.HostPath(kRoots[0]));
    if (!abilities.userAttrs || !abilities.acls || !abilities.readOnlyDirectories)
        std::cout << "[ RANDOM   ] left out here:"
                  << (abilities.userAttrs ? "" : " user.* attributes")
                  << (abilities.acls ? "" : " POSIX ACLs")
                  << (abilities.readOnlyDirectories ? "" : " read-only directories (not root)")
                  << "\n";
    const std::vector<std::string> notes =
        MakeRandomTree(Seed(), fileId, roots, drives.HostPath(kOutside), abilities);
    std::vector<TreeSnapshot> before = SnapshotRoots();
    const TreeSnapshot outsideBefore = TakeSnapshot(drives.HostPath(kOutside));
    auto folder = MakeSeededFolder(fileId);
    std::vector<std::string> faults;

    // A directory that stays after the encryption and that others may write to (world-writable,
    // or a named user's ACL) is refused before anything is written, naming it: the decryption
    // would not write into it. The user narrows it and encrypts again, as the message says.
    const std::string unsafe = Texts().Msg_DirectoryNotOwn.Text();
    for (int refusals = 0; refusals < 50; ++refusals) {
        folder->Encrypt();
        if (ui.messages.size() != 1 || ui.messages[0].text.rfind(unsafe, 0) != 0)
            break;
        const std::string& text = ui.messages[0].text;
        const std::string named = Cp1252ToUtf8(text.substr(text.rfind('\r') + 1));
        const std::vector<TreeSnapshot> now = SnapshotRoots();
        for (std::size_t r = 0; r < kRoots.size(); ++r) {
            const auto same = [](const NodeState& a, const NodeState& b) {
                return a.type == b.type && a.bytes == b.bytes && a.mode == b.mode &&
                       a.seconds == b.seconds && a.nanoseconds == b.nanoseconds &&
                       a.dosAttr == b.dosAttr && a.userAttrs == b.userAttrs && a.acl == b.acl;
            };
            if (now[r].size() != before[r].size() ||
                !std::equal(now[r].begin(), now[r].end(), before[r].begin(),
                            [&](const auto& a, const auto& b) {
                                return a.first == b.first && same(a.second, b.second);
                            }))
                faults.push_back("a refused encryption changed " + kRoots[r]);
        }
        struct stat st {};
        ASSERT_EQ(::lstat(named.c_str(), &st), 0) << "the refusal names " << named;
        ASSERT_TRUE(S_ISDIR(st.st_mode)) << named;
        std::cout << "[ REFUSED  ] " << FormatName(Format()) << " format, seed " << Seed()
                  << ": a directory others may write to, narrowed: " << named << "\n";
        ::removexattr(named.c_str(), "system.posix_acl_access");
        ASSERT_EQ(::chmod(named.c_str(), st.st_mode & 07755), 0);
        ui.messages.clear();
        before = SnapshotRoots();
    }
    if (folder->State != fsEncrypted || !ui.messages.empty())
        faults.push_back("the encryption did not end quietly (state " +
                         std::to_string(static_cast<int>(folder->State)) + ")\n" + MessagesOf(ui));
    // Only the markers stay, in the folder's own directories.
    const std::vector<TreeSnapshot> encrypted = SnapshotRoots();
    const std::string marker = "Brackenshade " + Texts().Text_EncryptedMarker.Text() + ".txt";
    for (std::size_t r = 0; r < kRoots.size(); ++r)
        for (const auto& [rel, node] : encrypted[r])
            if (node.type != 'd' && rel != marker) {
                std::string shown = kRoots[r] + "\\" + rel;
                std::replace(shown.begin(), shown.end(), '/', '\\');
                faults.push_back(shown + ": still plain after the encryption");
            }

    if (folder->State == fsEncrypted) {
        auto set = LoadSet();
        TFolder* loaded = set->FindByFileId(fileId);
        ASSERT_NE(loaded, nullptr) << MessagesOf(ui);
        if (!loaded->Decrypt(Password()) || loaded->State != fsDecrypted)
            faults.push_back("the decryption failed");
        if (!ui.messages.empty())
            faults.push_back("the runs showed messages");
        for (const std::string& prompt : ui.replace.prompted)
            faults.push_back("asked whether to replace " + prompt);
    }

    const std::vector<TreeSnapshot> after = SnapshotRoots();
    RoundTripReport report;
    for (std::size_t r = 0; r < kRoots.size(); ++r)
        CompareRoundTrip(before[r], after[r], KeepsOf(Format()), kRoots[r], report);
    // A name outside the folder keeps everything but the other name.
    RoundTripReport outside;
    CompareRoundTrip(outsideBefore, TakeSnapshot(drives.HostPath(kOutside)), kStrongFormatKeeps,
                     kOutside, outside);
    faults.insert(faults.end(), outside.faults.begin(), outside.faults.end());
    const std::vector<std::string> journals = LeftJournals(fileId);
    faults.insert(faults.end(), journals.begin(), journals.end());
    faults.insert(faults.end(), report.faults.begin(), report.faults.end());

    for (const auto& [what, count] : report.notKept)
        std::cout << "[ NOT KEPT ] " << FormatName(Format()) << " format, seed " << Seed() << ": "
                  << what << " (" << count << ")\n";
    EXPECT_TRUE(faults.empty()) << Failure(notes, faults);
}

std::string ParamName(const ::testing::TestParamInfo<Param>& info) {
    return std::string(FormatName(std::get<0>(info.param))) + "_seed" +
           std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Formats, RandomTreeRoundTrip,
                         ::testing::Combine(::testing::Values(FolderFormat::Given,
                                                              FolderFormat::Strong),
                                            ::testing::ValuesIn(RoundTripSeeds(kFixedSeeds))),
                         ParamName);

// A name of 255 one-byte characters is the longest the file system takes, but no format stores
// its path (254 characters at most): the encryption refuses before anything is written.
class LongestOneByteName : public EngineTest, public ::testing::WithParamInterface<FolderFormat> {};

TEST_P(LongestOneByteName, IsRefusedBeforeAnythingIsWritten) {
    const std::string path = "C:\\A\\" + std::string(255, 'L');
    ASSERT_TRUE(drives.WriteFile(path, "too long a path"));
    const TreeSnapshot before = TakeSnapshot(drives.HostPath("C:\\A"));
    std::unique_ptr<TFolder> folder;
    if (GetParam() == FolderFormat::Strong) {
        folder = std::make_unique<TFolder>(context, "Long", "");
        folder->IsEncrypted();
        folder->Format = FolderFormat::Strong;
        folder->StrongKdf = strong::CheapestKdfParameters();
        ASSERT_TRUE(folder->SetStrongPassword(kStrongPassword));
        folder->SetDirectories({"C:\\A"});
        ASSERT_TRUE(folder->WriteDefinition()) << MessagesOf(ui);
    } else {
        folder = MakeFolder("Long", kGivenPassword, {"C:\\A"});
    }
    folder->Encrypt();
    EXPECT_NE(folder->State, fsEncrypted);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0].caption, Texts().Title_BadPath.Text()) << MessagesOf(ui);
    RoundTripReport report;
    CompareRoundTrip(before, TakeSnapshot(drives.HostPath("C:\\A")), kStrongFormatKeeps, "C:\\A",
                     report);
    EXPECT_TRUE(report.faults.empty()) << report.faults.front();
    EXPECT_TRUE(report.notKept.empty());
}

INSTANTIATE_TEST_SUITE_P(Formats, LongestOneByteName,
                         ::testing::Values(FolderFormat::Given, FolderFormat::Strong),
                         [](const auto& info) { return std::string(FormatName(info.param)); });

} // namespace
} // namespace bs::test
