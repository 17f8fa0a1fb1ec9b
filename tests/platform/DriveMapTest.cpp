// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/statfs.h>
#include <unistd.h>

#include "platform/DriveDetect.h"
#include "platform/LinuxPlatform.h"
#include "support/TempDrives.h"

namespace bs {
namespace {

// The ini uses a lower-case letter, spaces around '=', relative and empty values, and a [System]
// section. Each parsed drive lands at index letter minus 'A', so C is 2, D is 3 and G is 6.
TEST(DriveMapTest, LoadReadsDrivesTypesAndSystemDirectories) {
    TempDrives drives;
    const std::string dir = drives.Root();
    const std::string ini = dir + "/drives.ini";
    // The ofstream is a temporary, so it is flushed and closed at the end of this full expression,
    // before Load opens the file.
    std::ofstream(ini) << "[drives]\n"
                          "c = "
                       << dir
                       << "/drive-c\n"
                          "D="
                       << dir
                       << "/d,e,REMOVABLE\n" // the last comma names the type
                          "E="
                       << dir
                       << "/x,y\n"       // not a type: part of the name
                          "F=sub/dir/\n" // relative to the file
                          "G=\n"
                          "[System]\n"
                          "WindowsDirectory = C:\\Wind\xC3\xB6ws\n";

    DriveMap map;
    ASSERT_TRUE(DriveMap::Load(ini, map));
    ASSERT_TRUE(map.drives[2]);
    EXPECT_EQ(map.drives[2]->directory, dir + "/drive-c");
    // No type was written for C, so the type stays empty, unlike AddMapping, which fills in Fixed.
    EXPECT_FALSE(map.drives[2]->type);
    ASSERT_TRUE(map.drives[3]);
    // Only the text after the last comma is tried as a type name: "/d,e,REMOVABLE" splits into the
    // directory "/d,e" and Removable, with the name's case ignored.
    EXPECT_EQ(map.drives[3]->directory, dir + "/d,e");
    EXPECT_EQ(map.drives[3]->type, DriveType::Removable);
    ASSERT_TRUE(map.drives[4]);
    // "y" parses as no type, so the comma and "y" stay in the directory.
    EXPECT_EQ(map.drives[4]->directory, dir + "/x,y");
    ASSERT_TRUE(map.drives[5]);
    // "sub/dir/" is resolved against the directory holding drives.ini, and its trailing slash is
    // dropped.
    EXPECT_EQ(map.drives[5]->directory, dir + "/sub/dir");
    // "G=" with nothing after it leaves G unmapped rather than mapping it to an empty directory.
    EXPECT_FALSE(map.drives[6]);
    EXPECT_FALSE(map.drives[0]);
    EXPECT_EQ(map.windowsDirectory, "C:\\Wind\xF6ws"); // UTF-8 in the file, 1252 inside
    // [System] gives no system directory, so the field keeps its empty value.
    EXPECT_EQ(map.systemDirectory, "");

    LinuxPlatform platform(map);
    std::string out = "unchanged";
    EXPECT_TRUE(platform.GetWindowsDirectory(out));
    EXPECT_EQ(out, "C:\\Wind\xF6ws");
    // An empty systemDirectory makes the getter return false.
    EXPECT_FALSE(platform.GetSystemDirectory(out));
    // drive-c was never created, so whether detection succeeds depends on the host. Only the two
    // failure results are ruled out, because the real type depends on the file system the
    // temporary root lies on.
    const DriveType detected = platform.GetDriveType('C'); // depends on where the root lies
    EXPECT_NE(detected, DriveType::NoRootDir);
    EXPECT_NE(detected, DriveType::Unknown);
    // A stated type is reported only when the mapped directory exists, and "/d,e" was never
    // created.
    EXPECT_EQ(platform.GetDriveType('D'), DriveType::NoRootDir); // mapped, but missing
    EXPECT_EQ(platform.GetDriveType('A'), DriveType::NoRootDir); // not mapped
}

// A failed Load returns false and keeps what the map already held, here the defaults with drive C.
TEST(DriveMapTest, MissingFileLeavesTheMapAlone) {
    DriveMap map = DriveMap::Default();
    EXPECT_FALSE(DriveMap::Load("/nonexistent/drives.ini", map));
    ASSERT_TRUE(map.drives[2]);
}

// Default maps exactly one letter, C, to $HOME as a Fixed drive, and the loop checks all 26
// letters.
TEST(DriveMapTest, DefaultIsTheHomeDirectoryAsFixedC) {
    const DriveMap map = DriveMap::Default();
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(map.drives[static_cast<std::size_t>(i)].has_value(), i == 2);
    EXPECT_EQ(map.drives[2]->directory, std::getenv("HOME"));
    EXPECT_EQ(map.drives[2]->type, DriveType::Fixed);
    EXPECT_TRUE(map.windowsDirectory.empty());
}

// AddMapping takes "letter=directory[,type]", and the type defaults to Fixed. Each bad entry below
// must return false and fill the error: empty text, no '=', no directory, a digit, two letters,
// ':' in place of '=', and a type with no directory before it.
TEST(DriveMapTest, AddMappingIsFixedUnlessStated) {
    DriveMap map;
    std::string error;
    EXPECT_TRUE(map.AddMapping("d=/srv/data", &error));
    EXPECT_EQ(map.drives[3]->directory, "/srv/data");
    EXPECT_EQ(map.drives[3]->type, DriveType::Fixed);
    // The error pointer is optional, and here it is left out.
    EXPECT_TRUE(map.AddMapping("E=/mnt/cd/,cdrom"));
    EXPECT_EQ(map.drives[4]->directory, "/mnt/cd");
    EXPECT_EQ(map.drives[4]->type, DriveType::CdRom);
    for (const char* bad : {"", "C", "C=", "1=/x", "CC=/x", "C:/x", "C=,fixed"}) {
        error.clear();
        EXPECT_FALSE(map.AddMapping(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    // Every rejected "C..." entry left drive C unmapped, so a failed AddMapping makes no partial
    // change.
    EXPECT_FALSE(map.drives[2]);
}

// Stated types win over detection for directories that exist. Letters are accepted in either case,
// while an unmapped letter ('H') or a non-letter ('?') gives NoRootDir.
TEST(DriveMapTest, StatedTypesAreReportedForExistingDirectories) {
    TempDrives drives({{'C', DriveType::Fixed},
                       {'D', DriveType::Removable},
                       {'E', DriveType::Remote},
                       {'F', DriveType::CdRom},
                       {'G', DriveType::RamDisk}});
    LinuxPlatform& p = drives.Platform();
    EXPECT_EQ(p.GetDriveType('C'), DriveType::Fixed);
    EXPECT_EQ(p.GetDriveType('d'), DriveType::Removable);
    EXPECT_EQ(p.GetDriveType('E'), DriveType::Remote);
    EXPECT_EQ(p.GetDriveType('F'), DriveType::CdRom);
    EXPECT_EQ(p.GetDriveType('G'), DriveType::RamDisk);
    EXPECT_EQ(p.GetDriveType('H'), DriveType::NoRootDir);
    EXPECT_EQ(p.GetDriveType('?'), DriveType::NoRootDir);
}

// ParseDriveType ignores case and returns an empty optional for unknown or empty names.
// DriveTypeFromFsName sorts host file system names into types, and any name it doesn't know,
// fuse-based or not, gives Unknown.
TEST(DriveMapTest, TypeNames) {
    EXPECT_EQ(ParseDriveType("Fixed"), DriveType::Fixed);
    EXPECT_EQ(ParseDriveType("ramdisk"), DriveType::RamDisk);
    EXPECT_EQ(ParseDriveType("RemotE"), DriveType::Remote);
    EXPECT_FALSE(ParseDriveType("network"));
    EXPECT_FALSE(ParseDriveType(""));

    const std::pair<const char*, DriveType> cases[] = {
        {"nfs4", DriveType::Remote},       {"cifs", DriveType::Remote},
        {"fuse.sshfs", DriveType::Remote}, {"smb3", DriveType::Remote},
        {"iso9660", DriveType::CdRom},     {"udf", DriveType::CdRom},
        {"tmpfs", DriveType::RamDisk},     {"ramfs", DriveType::RamDisk},
        {"ext4", DriveType::Unknown},      {"fuse.ntfs-3g", DriveType::Unknown},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(DriveTypeFromFsName(name), type) << name;
}

TEST(DriveMapTest, DetectionOfThisMachine) {
    EXPECT_EQ(DetectDriveType("/nonexistent-dir"), DriveType::NoRootDir);
    struct statfs sfs {};
    // The RamDisk check runs only when statfs reports /dev/shm with the expected type value, and
    // otherwise the rest is skipped.
    if (::statfs("/dev/shm", &sfs) != 0 || sfs.f_type != 0x01021994)
        GTEST_SKIP() << "/dev/shm is not a tmpfs here";
    EXPECT_EQ(DetectDriveType("/dev/shm"), DriveType::RamDisk);
}

// A drive's root is known however it is reached: as its own letter, or as a directory of another
// drive whose directory holds it, or through a link to it in the drive map.
TEST(DriveMapTest, IsDriveRootKnowsADriveInsideAnother) {
    TempDrives drives{'C'};
    ASSERT_TRUE(drives.MakeDirectory("C:\\outer\\inner"));
    ASSERT_TRUE(drives.MakeDirectory("C:\\plain"));
    const std::string link = drives.Root() + "/link-to-inner";
    // The link's target is the host path of C:\outer\inner, so E reaches that directory only
    // through the link.
    ASSERT_EQ(::symlink(drives.HostPath("C:\\outer\\inner").c_str(), link.c_str()), 0);
    // E is mapped after setup through Map(), and the expectations below rely on the platform
    // seeing this entry.
    drives.Map().drives['E' - 'A'] = DriveMapping{link, DriveType::Fixed};
    Platform& p = drives.Platform();
    for (const char* root : {"C:\\", "E:\\", "C:\\outer\\inner"})
        EXPECT_TRUE(p.IsDriveRoot(root)) << root;
    // C:\outer only contains a root and is not one itself, and missing paths on either drive are
    // never roots.
    for (const char* other : {"C:\\outer", "C:\\plain", "E:\\missing", "C:\\nowhere"})
        EXPECT_FALSE(p.IsDriveRoot(other)) << other;
}

} // namespace
} // namespace bs
