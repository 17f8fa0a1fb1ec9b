// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/PathMapping.h"
#include "platform/Wildcard.h"
#include "support/TempDrives.h"

namespace bs {
namespace {

// Checks how LinuxPlatform turns DOS paths into host paths, how relative paths follow a current
// directory that the platform keeps for itself, how host file names become single-byte listing
// names, and how MatchesMask compares a wildcard mask with a name. The table-driven tests stream
// the input after each expectation, so a failure names its own case.
TEST(PathMappingTest, DosPathsMapBelowTheDriveDirectory) {
    DriveMap map;
    // Drive slots count from A at index zero, so index 2 is C: and index 25 is Z:, as the C: and
    // Z: rows below show.
    map.drives[2] = DriveMapping{"/home/u", DriveType::Fixed};
    map.drives[25] = DriveMapping{"/", DriveType::Fixed};
    // D: has no slot in this map, so its row expects an empty result.
    LinuxPlatform p(map);
    // The rows show the expected rules: empty and "." components are dropped, ".." stops at the
    // drive's directory instead of climbing above it, a trailing separator is removed, and the
    // drive letter is matched in either case. An empty expected string marks a path the platform
    // refuses to map.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\a\\b", "/home/u/a/b"},
        {"c:\\a", "/home/u/a"},
        {"C:\\", "/home/u"},
        {"C:", "/home/u"},
        {"C:\\dir\\", "/home/u/dir"},
        {"C:\\a\\\\b\\.\\c", "/home/u/a/b/c"},
        {"C:\\a\\..\\..\\..\\etc\\passwd", "/home/u/etc/passwd"}, // never above the root
        {"C:\\..\\etc", "/home/u/etc"},
        {"C:\\..", "/home/u"},
        {"C:\\caf\xE9\\\x80.txt", "/home/u/caf\xC3\xA9/\xE2\x82\xAC.txt"},
        {"Z:\\tmp", "/tmp"},
        {"/etc/hosts", "/etc/hosts"}, // host paths are used as they are
        {"D:\\x", ""},                // not mapped
        {"C:x", ""},                  // relative to a drive's own directory: not used
        {"x\\y", ""},                 // relative without a current directory
        {"", ""},
    };
    for (const auto& [dos, host] : cases)
        EXPECT_EQ(p.HostPath(dos), host) << dos;
}

TEST(PathMappingTest, RelativePathsFollowTheLayersCurrentDirectory) {
    // drives.HostPath serves as the reference for where a DOS path should land on the host.
    TempDrives drives({'C', 'D'});
    ASSERT_TRUE(drives.MakeDirectory("C:\\work\\sub"));
    LinuxPlatform& p = drives.Platform();
    // The process directory is saved so the end of the test can show that ChangeDirectory only
    // moves the platform's own current directory.
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);

    // A failed change leaves the current directory as it was. Before the first success it is
    // empty, which is why relative paths in the previous test map to nothing.
    EXPECT_FALSE(p.ChangeDirectory("C:\\missing"));
    EXPECT_EQ(p.CurrentDirectory(), "");
    ASSERT_TRUE(p.ChangeDirectory("C:\\work\\"));
    EXPECT_EQ(p.CurrentDirectory(), "C:\\work");
    EXPECT_EQ(p.HostPath("sub\\f"), drives.HostPath("C:\\work\\sub\\f"));
    // A leading backslash starts from the root of the current directory's drive.
    EXPECT_EQ(p.HostPath("\\top"), drives.HostPath("C:\\top"));
    ASSERT_TRUE(p.ChangeDirectory("sub"));
    EXPECT_EQ(p.CurrentDirectory(), "C:\\work\\sub");
    // A bare drive letter moves to that drive's root. Unlike other directories, the root keeps its
    // trailing backslash.
    ASSERT_TRUE(p.ChangeDirectory("D:"));
    EXPECT_EQ(p.CurrentDirectory(), "D:\\");
    // E: was not among the letters given to TempDrives, so the change fails.
    EXPECT_FALSE(p.ChangeDirectory("E:\\"));

    char after[4096];
    ASSERT_NE(::getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after); // the process never changes directory
}

// The rows expect UTF-8 names to be converted to single bytes. Anything that cannot be converted
// becomes '?': a character with no single-byte form, a byte that is not valid UTF-8, a cut-off
// sequence, or a backslash, which would otherwise read as a separator in a DOS path.
TEST(PathMappingTest, HostNamesBecomeListingNames) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain.txt", "plain.txt"},
        {"caf\xC3\xA9", "caf\xE9"},
        {"\xE2\x82\xAC", "\x80"},                   // euro sign, in 1252 at 0x80
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "??.txt"}, // characters 1252 lacks: one '?' each
        {"bad\xFFname", "bad?name"},                // not UTF-8
        {"half\xC3", "half?"},                      // cut-off sequence
        {"back\\slash", "back?slash"},
    };
    for (const auto& [host, listed] : cases)
        EXPECT_EQ(ListingName(host), listed) << host;
}

TEST(PathMappingTest, Wildcards) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    };
    // The rows expect these rules: ASCII letters match in either case, "*.*" matches names with or
    // without a dot, including "." and "..", "*." matches only names without an extension, "?"
    // stands for exactly one character, and an empty mask matches nothing.
    const Case cases[] = {
        {"*.*", "readme", true},
        {"*.*", "a.b.c", true},
        {"*", "x", true},
        {"*.FLD", "123456.fld", true},
        {"*.FLD", "123456.FLDX", false},
        {"*.FLD", "fld", false},
        {"a?c", "ABC", true},
        {"a?c", "ac", false},
        {"a*c", "abxc", true},
        {"a*c", "abxcd", false},
        {"data.*", "DATA", true},
        {"*.", "noext", true},
        {"*.", "has.ext", false},
        {"Sub", "sub", true},
        {"Sub", "subdir", false},
        {"*.*", ".", true},
        {"*.*", "..", true},
        {"?", ".", true},
        {"?", "..", false},
        {"", "a", false},
        {"\xC9t\xE9", "\xC9t\xE9", true},
        {"\xE9", "\xC9", false}, // only ASCII folds
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesMask(c.mask, c.name), c.match) << c.mask << " vs " << c.name;
}

} // namespace
} // namespace bs
