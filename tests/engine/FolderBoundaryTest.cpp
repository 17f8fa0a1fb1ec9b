// SPDX-License-Identifier: GPL-3.0-or-later
// What belongs to a folder, in both formats: hidden and system subdirectories are encrypted like
// any other and come back with their attributes; a mount point below a folder's directory
// refuses the encryption before anything is written; a file with a POSIX ACL never comes back
// more open than it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <tuple>

#include "common/Cp1252.h"
#include "common/DosDateTime.h"
#include "engine/EngineFixture.h"
#include "engine/EngineSupport.h"
#include "lang/GlobalTexts.h"
#include "support/FaultyPlatform.h"
#include "support/HostTree.h"
#include "support/MountsAndAcls.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

const std::string kGivenPassword = "secret123";
const std::string kStrongPassword = "a strong password of some length";

class Boundaries : public EngineTest {
protected:
    virtual FolderFormat Format() const = 0;
    bool Strong() const { return Format() == FolderFormat::Strong; }
    const std::string& Password() const { return Strong() ? kStrongPassword : kGivenPassword; }

    // A folder of the test's format written to its definition files, working through
    // `on` (the test's context unless given).
    std::unique_ptr<TFolder> Folder(const std::vector<std::string>& directories,
                                    EngineContext* on = nullptr) {
        if (!Strong()) {
            auto made = MakeFolder("Docs", kGivenPassword, directories);
            if (!on)
                return made;
            auto folder = std::make_unique<TFolder>(*on, made->Name, made->FileId);
            folder->SetDirectories(made->Directories);
            folder->SetPassword(made->Password);
            return folder;
        }
        auto folder = std::make_unique<TFolder>(on ? *on : context, "Docs", "");
        folder->IsEncrypted();
        folder->Format = FolderFormat::Strong;
        folder->StrongKdf = strong::CheapestKdfParameters();
        EXPECT_TRUE(folder->SetStrongPassword(kStrongPassword));
        folder->SetDirectories(directories);
        EXPECT_TRUE(folder->WriteDefinition()) << MessagesOf(ui);
        return folder;
    }

    // The plain files below the directories that are not marker files.
    std::vector<std::string> PlainFiles(const std::vector<std::string>& directories) {
        std::vector<std::string> plain;
        for (const auto& [path, state] : Snapshot(directories))
            if (path.rfind("ENCRYPTED") == std::string::npos)
                plain.push_back(path);
        return plain;
    }
};

class FolderBoundaries : public Boundaries, public ::testing::WithParamInterface<FolderFormat> {
protected:
    FolderFormat Format() const override { return GetParam(); }
};

const auto kFormats = ::testing::Values(FolderFormat::Given, FolderFormat::Strong);
std::string FormatName(const ::testing::TestParamInfo<FolderFormat>& info) {
    return info.param == FolderFormat::Strong ? "Strong" : "Given";
}

// Nobody sees a hidden or system attribute on Linux: a subdirectory that has one is encrypted
// like any other, and the decryption gives it back its attributes and mode. One that holds only
// subdirectories has no entry to record them and stays, emptied.
TEST_P(FolderBoundaries, HiddenAndSystemSubdirectoriesAreEncryptedAndComeBackAsTheyWere) {
    SetTrashFiles(true);
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\hid\\h.txt", "hidden dir's file"));
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\hid\\deeper\\d.txt", "below a hidden dir"));
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\sys\\s.txt", "system dir's file"));
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\outer\\inner\\i.txt", "below a hidden dir of dirs"));
    Platform& p = drives.Platform();
    ASSERT_TRUE(p.SetMode("C:\\docs\\hid", 0750));
    ASSERT_TRUE(p.SetAttributes("C:\\docs\\hid", faHidden));
    ASSERT_TRUE(p.SetAttributes("C:\\docs\\sys", faSysFile | faHidden));
    ASSERT_TRUE(p.SetAttributes("C:\\docs\\outer", faHidden));
    const std::vector<std::string> dirs = {"C:\\docs"};
    const Tree before = Snapshot(dirs);
    ASSERT_EQ(before.size(), 5u);
    auto folder = Folder(dirs);

    folder->Encrypt();

    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    EXPECT_EQ(PlainFiles(dirs), std::vector<std::string>{});
    EXPECT_FALSE(p.Exists("C:\\docs\\hid"));
    EXPECT_FALSE(p.Exists("C:\\docs\\sys"));
    EXPECT_EQ(p.GetAttributes("C:\\docs\\outer"), faDirectory | faHidden);

    ASSERT_TRUE(folder->Decrypt(Password())) << MessagesOf(ui);
    EXPECT_EQ(folder->State, fsDecrypted);
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    EXPECT_EQ(Snapshot(dirs), before);
    EXPECT_EQ(p.GetAttributes("C:\\docs\\hid"), faDirectory | faHidden);
    EXPECT_EQ(p.GetMode("C:\\docs\\hid"), 0750);
    EXPECT_EQ(p.GetAttributes("C:\\docs\\sys"), faDirectory | faSysFile | faHidden);
    EXPECT_EQ(p.GetAttributes("C:\\docs\\hid\\deeper"), faDirectory);
}

// Drive E's root lies inside the folder's directory, so E's folder directory does too: it is
// the program's own and never taken into the folder. A directory of that name anywhere else is
// the user's and is encrypted like any other.
TEST_P(FolderBoundaries, AnotherDrivesFolderDirectoryInsideTheFolderIsLeftAlone) {
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\e\\on-e.txt", "on drive E too"));
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\e\\Brackenshade.DIR\\123456.FLD", "E's, not ours"));
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\Brackenshade.DIR\\mine.txt", "the user's own"));
    DriveMap map = drives.Platform().Map();
    map.drives['E' - 'A'] = DriveMapping{drives.HostPath("C:\\docs\\e"), DriveType::Fixed};
    LinuxPlatform nested(map);
    EngineContext nestedContext = context;
    nestedContext.platform = &nested;
    ASSERT_TRUE(nested.IsDriveRoot("C:\\docs\\e"));
    const std::vector<std::string> dirs = {"C:\\docs"};
    const Tree before = Snapshot(dirs);
    auto folder = Folder(dirs, &nestedContext);

    folder->Encrypt();

    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    EXPECT_EQ(PlainFiles(dirs),
              std::vector<std::string>{"C:\\docs\\e\\Brackenshade.DIR\\123456.FLD"});
    EXPECT_EQ(drives.ReadFile("C:\\docs\\e\\Brackenshade.DIR\\123456.FLD"), "E's, not ours");

    ASSERT_TRUE(folder->Decrypt(Password())) << MessagesOf(ui);
    EXPECT_EQ(Snapshot(dirs), before);
}

INSTANTIATE_TEST_SUITE_P(Formats, FolderBoundaries, kFormats, FormatName);

// How a mount point comes to be below the folder's directory C:\docs.
enum class Mount { BindOfADirectory, AnotherFileSystem, BindOfAFile, ReportedByThePlatform };

struct MountCase {
    const char* label;
    Mount how;
    const char* named; // below C:\docs, the entry the message names
};

class MountPoints : public Boundaries {
protected:
    MountPoints() : reporting(drives.Platform()) {
        reportingContext = context;
        reportingContext.platform = &reporting;
    }

    // A platform that says one entry is a mount point, as a listing would for a mount the test
    // cannot make.
    class ReportingPlatform : public FaultyPlatform {
    public:
        using FaultyPlatform::FaultyPlatform;
        bool FindFiles(const std::string& pattern, int attr, std::vector<SearchRec>& out) override {
            const bool ok = FaultyPlatform::FindFiles(pattern, attr, out);
            for (SearchRec& rec : out)
                rec.MountPoint = rec.MountPoint || rec.Name == mounted;
            return ok;
        }
        std::string mounted;
    };

    std::string Named(const std::string& below) const {
        return WithSubject(Texts().Msg_MountPointInFolder.Text(),
                           Utf8ToCp1252Visible(drives.HostPath('C', "docs") + "/" + below));
    }

    ReportingPlatform reporting;
    EngineContext reportingContext;
};

class MountPointsBelow : public MountPoints,
                         public ::testing::WithParamInterface<std::tuple<MountCase, FolderFormat>> {
protected:
    FolderFormat Format() const override { return std::get<FolderFormat>(GetParam()); }
};

class MountPointsOf : public MountPoints, public ::testing::WithParamInterface<FolderFormat> {
protected:
    FolderFormat Format() const override { return GetParam(); }
};

// Nothing is written or wiped, and the message names the mount point.
TEST_P(MountPointsBelow, RefuseTheEncryptionBeforeAnythingIsWritten) {
    const MountCase& c = std::get<MountCase>(GetParam());
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\sub\\deep\\file.txt", "file to bind onto"));
    ASSERT_TRUE(drives.WriteFile("C:\\elsewhere\\b.txt", "not the folder's"));
    ASSERT_TRUE(drives.WriteFile("C:\\elsewhere\\c.txt", "bound onto a file"));
    ASSERT_TRUE(drives.MakeDirectory("C:\\docs\\sub\\deep\\mnt"));
    std::optional<ScopedMount> mount;
    const std::string target = drives.HostPath('C', std::string("docs\\") + c.named);
    switch (c.how) {
    case Mount::BindOfADirectory:
        mount.emplace(drives.HostPath("C:\\elsewhere"), target);
        break;
    case Mount::AnotherFileSystem:
        mount.emplace("", target, true);
        break;
    case Mount::BindOfAFile:
        mount.emplace(drives.HostPath("C:\\elsewhere\\c.txt"), target);
        break;
    case Mount::ReportedByThePlatform:
        reporting.mounted = c.named; // an entry of C:\\docs
        break;
    }
    if (mount && !mount->Mounted())
        GTEST_SKIP() << "mounting is not allowed here";
    if (mount && c.how == Mount::AnotherFileSystem) {
        ASSERT_TRUE(WriteHostFile(target + "/t.txt", "on the tmpfs"));
    }
    auto folder = Folder({"C:\\docs"}, &reportingContext);
    const std::string definition = DefinitionBytes(*folder, 'C');
    const HostTree before = ReadHostTree(drives.Root(), kFolderDirName);

    folder->Encrypt();

    EXPECT_NE(folder->State, fsEncrypted);
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    std::string named = c.named;
    std::replace(named.begin(), named.end(), '\\', '/');
    EXPECT_EQ(ui.messages[0].text, Named(named));
    EXPECT_EQ(ui.messages[0].caption, "Brackenshade - Error");
    const HostTree after = ReadHostTree(drives.Root(), kFolderDirName);
    EXPECT_EQ(before, after) << HostTreeDifference(before, after);
    EXPECT_BYTES_EQ(DefinitionBytes(*folder, 'C'), definition);
}

const MountCase kMountCases[] = {
    {"BindMountOfADirectory", Mount::BindOfADirectory, "sub\\deep\\mnt"},
    {"AnotherFileSystem", Mount::AnotherFileSystem, "sub\\deep\\mnt"},
    {"BindMountOfAFile", Mount::BindOfAFile, "sub\\deep\\file.txt"},
    {"ReportedByThePlatform", Mount::ReportedByThePlatform, "sub"},
};

INSTANTIATE_TEST_SUITE_P(Mounts, MountPointsBelow,
                         ::testing::Combine(::testing::ValuesIn(kMountCases), kFormats),
                         [](const auto& info) {
                             return std::string(std::get<MountCase>(info.param).label) +
                                    (std::get<FolderFormat>(info.param) == FolderFormat::Strong
                                         ? "_Strong"
                                         : "_Given");
                         });

// A folder's own directory may be a mount point: it is encrypted and decrypted as usual.
TEST_P(MountPointsOf, AFolderDirectoryThatIsAMountPointIsEncrypted) {
    ASSERT_TRUE(drives.WriteFile("C:\\elsewhere\\a.txt", "alpha"));
    ASSERT_TRUE(drives.WriteFile("C:\\elsewhere\\sub\\b.txt", "beta"));
    ASSERT_TRUE(drives.MakeDirectory("C:\\docs"));
    ScopedMount mount(drives.HostPath("C:\\elsewhere"), drives.HostPath("C:\\docs"));
    if (!mount.Mounted())
        GTEST_SKIP() << "mounting is not allowed here";
    const std::vector<std::string> dirs = {"C:\\docs"};
    const Tree before = Snapshot(dirs);
    auto folder = Folder(dirs);
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    EXPECT_EQ(PlainFiles(dirs), std::vector<std::string>{});
    ASSERT_TRUE(folder->Decrypt(Password())) << MessagesOf(ui);
    EXPECT_EQ(Snapshot(dirs), before);
}

// A mount that appears below the folder while the encryption works is refused when the walk
// comes to it: the run rolls back and nothing is wiped.
TEST_P(MountPointsOf, AMountThatAppearsDuringTheRunIsRefusedWhenTheWalkReachesIt) {
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\sub\\b.txt", "beta"));
    ASSERT_TRUE(drives.WriteFile("C:\\elsewhere\\x.txt", "not the folder's"));
    std::optional<ScopedMount> mount;
    reporting.BeforeCall(FaultKind::Open, "C:\\docs\\a.txt", [&] {
        mount.emplace(drives.HostPath("C:\\elsewhere"), drives.HostPath("C:\\docs\\sub"));
    });
    auto folder = Folder({"C:\\docs"}, &reportingContext);
    const std::string definition = DefinitionBytes(*folder, 'C');

    folder->Encrypt();

    ASSERT_TRUE(mount && mount->Mounted()) << "mounting is not allowed here";
    EXPECT_NE(folder->State, fsEncrypted);
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, Named("sub"));
    EXPECT_EQ(drives.ReadFile("C:\\docs\\a.txt"), "alpha");
    EXPECT_EQ(drives.ReadFile("C:\\elsewhere\\x.txt"), "not the folder's");
    EXPECT_EQ(drives.Platform().GetAttributes("C:\\docs\\a.txt"), faArchive);
    EXPECT_BYTES_EQ(DefinitionBytes(*folder, 'C'), definition);
}

INSTANTIATE_TEST_SUITE_P(Formats, MountPointsOf, kFormats, FormatName);

// The mode's group bits of a file with an extended ACL are the ACL's mask: the file is stored
// with its owning group's permission instead, and a directory the decryption makes likewise.
TEST_P(FolderBoundaries, AFileWithAnAclNeverComesBackMoreOpen) {
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\shared.txt", "readable by nobody too"));
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\sub\\inner.txt", "in a directory with an ACL"));
    Platform& p = drives.Platform();
    ASSERT_TRUE(p.SetMode("C:\\docs\\shared.txt", 0640));
    ASSERT_TRUE(p.SetMode("C:\\docs\\sub", 0750));
    if (!SetAccessAcl(drives.HostPath("C:\\docs\\shared.txt"), ReadWriteForNobody()))
        GTEST_SKIP() << "no POSIX ACLs where the temporary drives are";
    ASSERT_TRUE(SetAccessAcl(drives.HostPath("C:\\docs\\sub"),
                             {{0x01, 7}, {0x02, 7, 65534}, {0x04, 5}, {0x10, 7}, {0x20, 0}}));
    ASSERT_EQ(p.GetMode("C:\\docs\\shared.txt"), 0660); // the mask shows
    ASSERT_EQ(p.GetMode("C:\\docs\\sub"), 0770);
    SetTrashFiles(true);
    auto folder = Folder({"C:\\docs"});

    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    ASSERT_FALSE(p.Exists("C:\\docs\\sub"));
    ASSERT_TRUE(folder->Decrypt(Password())) << MessagesOf(ui);

    EXPECT_EQ(drives.ReadFile("C:\\docs\\shared.txt"), "readable by nobody too");
    EXPECT_EQ(p.GetMode("C:\\docs\\shared.txt"), 0640);
    EXPECT_EQ(p.GetMode("C:\\docs\\sub"), 0750);
}

// A run that rolls back gives an ACL's file its mode back without narrowing the mask: the named
// user keeps what the ACL gave.
TEST_P(FolderBoundaries, ARollBackLeavesTheAclAsItWas) {
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\shared.txt", std::string(3 * 8192, 's')));
    ASSERT_TRUE(drives.Platform().SetMode("C:\\docs\\shared.txt", 0640));
    if (!SetAccessAcl(drives.HostPath("C:\\docs\\shared.txt"), ReadWriteForNobody()))
        GTEST_SKIP() << "no POSIX ACLs where the temporary drives are";
    auto folder = Folder({"C:\\docs"});
    ui.CancelAtPiece(2);
    folder->Encrypt();
    ASSERT_NE(folder->State, fsEncrypted);
    EXPECT_EQ(drives.Platform().GetMode("C:\\docs\\shared.txt"), 0660);
    char value[64];
    const ssize_t n = ::getxattr(drives.HostPath("C:\\docs\\shared.txt").c_str(),
                                 "system.posix_acl_access", value, sizeof value);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(value, static_cast<std::size_t>(n)),
              AccessAclValue(ReadWriteForNobody()));
}

} // namespace
} // namespace bs::test
