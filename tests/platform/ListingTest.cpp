// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "common/DosDateTime.h"
#include "platform/AccessAcl.h"
#include "support/MountsAndAcls.h"
#include "support/TempDrives.h"

namespace bs {
namespace {

// A failed FindFiles is recorded, but the names found so far are still returned.
std::vector<std::string> Names(Platform& p, const std::string& pattern, int attr) {
    std::vector<SearchRec> recs;
    EXPECT_TRUE(p.FindFiles(pattern, attr, recs)) << pattern;
    std::vector<std::string> names;
    for (const auto& r : recs)
        names.push_back(r.Name);
    return names;
}

using Names_ = std::vector<std::string>;

// The filter follows DOS rules. Plain, read-only and archive files always show, while hidden
// files, system files and directories show only when their bit is asked for. A hidden directory
// needs both faDirectory and faHidden, and the names come sorted.
TEST(ListingTest, AttributeFilter) {
    TempDrives drives;
    if (!drives.XattrsWork())
        GTEST_SKIP() << "no extended attributes where the temporary drives are";
    Platform& p = drives.Platform();
    for (const char* f : {"C:\\d\\plain", "C:\\d\\hid", "C:\\d\\sys", "C:\\d\\ro"})
        ASSERT_TRUE(drives.WriteFile(f, "x"));
    ASSERT_TRUE(drives.MakeDirectory("C:\\d\\dir"));
    ASSERT_TRUE(drives.MakeDirectory("C:\\d\\hdir"));
    ASSERT_TRUE(p.SetAttributes("C:\\d\\hid", faHidden));
    ASSERT_TRUE(p.SetAttributes("C:\\d\\sys", faSysFile | faArchive));
    ASSERT_TRUE(p.SetAttributes("C:\\d\\ro", faReadOnly | faArchive));
    ASSERT_TRUE(p.SetAttributes("C:\\d\\hdir", faDirectory | faHidden));

    const std::pair<int, Names_> cases[] = {
        {0, {"plain", "ro"}},
        {faArchive, {"plain", "ro"}},
        {faReadOnly, {"plain", "ro"}},
        {faHidden, {"hid", "plain", "ro"}},
        {0x27, {"hid", "plain", "ro", "sys"}}, // files of any attributes, no directories
        {faDirectory, {".", "..", "dir", "plain", "ro"}},
        {faDirectory | faHidden, {".", "..", "dir", "hdir", "hid", "plain", "ro"}},
        {faAnyFile, {".", "..", "dir", "hdir", "hid", "plain", "ro", "sys"}},
    };
    for (const auto& [attr, expected] : cases)
        EXPECT_EQ(Names(p, "C:\\d\\*.*", attr), expected) << "attr " << attr;

    std::vector<SearchRec> recs;
    ASSERT_TRUE(p.FindFiles("C:\\d\\*", faAnyFile, recs));
    // A file with no stored attributes reports faArchive, and a directory with none reports
    // faDirectory alone.
    for (const auto& r : recs) {
        const int want = r.Name == "hid"     ? faHidden
                         : r.Name == "sys"   ? faSysFile | faArchive
                         : r.Name == "ro"    ? faReadOnly | faArchive
                         : r.Name == "hdir"  ? faDirectory | faHidden
                         : r.Name == "plain" ? faArchive
                                             : faDirectory;
        EXPECT_EQ(r.Attr, want) << r.Name;
    }
}

TEST(ListingTest, OrderMasksSizesAndTimes) {
    TempDrives drives;
    Platform& p = drives.Platform();
    for (const char* f : {"b.txt", "A.txt", "a.TXT", "C.txt", "_x", "notes.doc", "README"})
        ASSERT_TRUE(drives.WriteFile(std::string("C:\\") + f, "12345"));
    ASSERT_TRUE(drives.MakeDirectory("C:\\Sub"));

    // Names sort ignoring case with '_' first, as when compared in lower case, and names equal
    // apart from case come in byte order.
    EXPECT_EQ(Names(p, "C:\\*.*", 0),
              (Names_{"_x", "A.txt", "a.TXT", "b.txt", "C.txt", "notes.doc", "README"}));
    // Patterns match without regard to case, and '?' stands for exactly one character.
    EXPECT_EQ(Names(p, "C:\\*.TxT", 0), (Names_{"A.txt", "a.TXT", "b.txt", "C.txt"}));
    EXPECT_EQ(Names(p, "C:\\?.txt", faDirectory), (Names_{"A.txt", "a.TXT", "b.txt", "C.txt"}));
    // A plain name finds the directory in its stored case, but only when faDirectory is asked for.
    EXPECT_EQ(Names(p, "C:\\sub", faDirectory), Names_{"Sub"}); // a directory looked up by name
    EXPECT_EQ(Names(p, "C:\\sub", 0), Names_{});
    EXPECT_EQ(Names(p, "c:\\*", faDirectory).front(), ".");

    std::vector<SearchRec> recs;
    // A missing directory, an unmapped drive and a file used as a directory each make FindFiles
    // return false.
    EXPECT_FALSE(p.FindFiles("C:\\missing\\*.*", faAnyFile, recs));
    EXPECT_FALSE(p.FindFiles("Q:\\*.*", faAnyFile, recs));
    EXPECT_FALSE(p.FindFiles("C:\\README\\*.*", faAnyFile, recs)); // not a directory

    // Sizes beyond 4 GB (a sparse file) and the last-write time as a packed DOS value.
    const std::string big = drives.HostPath("C:\\big.bin");
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate makes a sparse file of 5,000,000,123 bytes, so the reported Size must not be cut
    // to 32 bits.
    ASSERT_EQ(::ftruncate(fd, 5'000'000'123LL), 0);
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {DosToUnixTime(PackDosDateTime(2004, 5, 6, 7, 8, 10)), 0}};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
    // The upper-case name finds big.bin because lookup ignores case.
    ASSERT_TRUE(p.FindFiles("C:\\BIG.BIN", 0, recs));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].Size, 5'000'000'123LL);
    EXPECT_EQ(recs[0].Time, PackDosDateTime(2004, 5, 6, 7, 8, 10));
}

// Only regular files and directories are listed: links to a file or a directory, a dangling link,
// a FIFO and a bound socket are all left out.
TEST(ListingTest, LinksAndSpecialFilesAreNeverListed) {
    TempDrives drives;
    Platform& p = drives.Platform();
    ASSERT_TRUE(drives.WriteFile("C:\\file", "x"));
    ASSERT_TRUE(drives.MakeDirectory("C:\\dir"));
    const std::string c = drives.DriveDir('C');
    ASSERT_EQ(::symlink((c + "/file").c_str(), (c + "/filelink").c_str()), 0);
    ASSERT_EQ(::symlink("/", (c + "/dirlink").c_str()), 0);
    ASSERT_EQ(::symlink("/nowhere", (c + "/dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo((c + "/fifo").c_str(), 0600), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = c + "/sock";
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    // addr was zeroed and the path is shorter than sun_path, so the copied name keeps a
    // terminating zero.
    sockPath.copy(addr.sun_path, sockPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    EXPECT_EQ(Names(p, "C:\\*.*", faAnyFile), (Names_{".", "..", "dir", "file"}));
    std::vector<SearchRec> recs;
    EXPECT_FALSE(p.FindFiles("C:\\dirlink\\*.*", faAnyFile, recs)); // no walk through a link
    // A refused walk through a link leaves the output empty.
    EXPECT_TRUE(recs.empty());
    ::close(sock);
}

// Names that can't be carried over into the platform's encoding show one '?' per unconvertible
// part, e.g. "\xE6\x97\xA5.txt" lists as "?.txt", and a backslash in a host name is shown as '?'
// as well. "caf\xC3\xA9" converts, so it lists and opens.
TEST(ListingTest, UnconvertibleNamesShowQuestionMarksAndCannotBeOpened) {
    TempDrives drives;
    Platform& p = drives.Platform();
    const std::string c = drives.DriveDir('C');
    for (const char* raw : {"bad\xFFname", "\xE6\x97\xA5.txt", "back\\slash", "caf\xC3\xA9"})
        ASSERT_TRUE(::close(::open((c + "/" + raw).c_str(), O_CREAT | O_WRONLY, 0644)) == 0);

    EXPECT_EQ(Names(p, "C:\\*.*", 0), (Names_{"?.txt", "back?slash", "bad?name", "caf\xE9"}));
    EXPECT_NE(p.OpenRead("C:\\caf\xE9"), nullptr);
    // A listed '?' name does not lead back to the host name, so opening it fails.
    for (const char* listed : {"C:\\bad?name", "C:\\?.txt", "C:\\back?slash"})
        EXPECT_EQ(p.OpenRead(listed), nullptr) << listed;
}

} // namespace
} // namespace bs

namespace bs {
namespace {

// It returns the entry whose name matches exactly. If there is none, it records a failure and
// returns a default SearchRec, whose MountPoint checks then test that default.
SearchRec Entry(Platform& p, const std::string& pattern, const std::string& name) {
    std::vector<SearchRec> recs;
    EXPECT_TRUE(p.FindFiles(pattern, faAnyFile, recs)) << pattern;
    for (const SearchRec& r : recs)
        if (r.Name == name)
            return r;
    ADD_FAILURE() << name << " not listed in " << pattern;
    return {};
}

// A directory that is a bind mount of another directory of the same file system, another file
// system mounted on a directory, and a file bind-mounted onto another are each marked; a plain
// directory, ".", ".." and the entries inside a mount are not, even when the listed directory
// is itself a mount.
TEST(ListingTest, MountPointsAreMarked) {
    TempDrives drives;
    Platform& p = drives.Platform();
    ASSERT_TRUE(drives.WriteFile("C:\\d\\plain\\a.txt", "a"));
    ASSERT_TRUE(drives.WriteFile("C:\\d\\file.txt", "f"));
    ASSERT_TRUE(drives.WriteFile("C:\\d\\onto.txt", "o"));
    ASSERT_TRUE(drives.WriteFile("C:\\elsewhere\\inner\\b.txt", "b"));
    ASSERT_TRUE(drives.MakeDirectory("C:\\d\\bound"));
    ASSERT_TRUE(drives.MakeDirectory("C:\\d\\tmp"));
    // The directory bind mount is the first to be tried, and if the host refuses it the whole test
    // is skipped.
    test::ScopedMount bound(drives.HostPath("C:\\elsewhere"), drives.HostPath("C:\\d\\bound"));
    if (!bound.Mounted())
        GTEST_SKIP() << "mounting is not allowed here";
    test::ScopedMount tmp("", drives.HostPath("C:\\d\\tmp"), true);
    ASSERT_TRUE(tmp.Mounted());
    // Only the target onto.txt becomes a mount point, and its source file.txt stays unmarked.
    test::ScopedMount file(drives.HostPath("C:\\d\\file.txt"), drives.HostPath("C:\\d\\onto.txt"));
    ASSERT_TRUE(file.Mounted());

    for (const char* name : {"bound", "tmp", "onto.txt"})
        EXPECT_TRUE(Entry(p, "C:\\d\\*.*", name).MountPoint) << name;
    for (const char* name : {".", "..", "plain", "file.txt"})
        EXPECT_FALSE(Entry(p, "C:\\d\\*.*", name).MountPoint) << name;
    // Listed from inside, a mount's own entries are on its file system.
    for (const char* name : {".", "..", "inner"})
        EXPECT_FALSE(Entry(p, "C:\\d\\bound\\*.*", name).MountPoint) << name;
    // The same lookup of the entry alone (as the walk finds a directory of its own).
    std::vector<SearchRec> self;
    // A single directory looked up by its own path is still marked as a mount point.
    ASSERT_TRUE(p.FindFiles("C:\\d\\bound", faDirectory, self));
    ASSERT_EQ(self.size(), 1u);
    EXPECT_TRUE(self[0].MountPoint);
}

// With an extended ACL the mode's group bits are the ACL's mask; the kept mode has the owning
// group's own permission under it.
TEST(ListingTest, KeptModeNarrowsTheGroupToTheOwningGroupsAclEntry) {
    TempDrives drives;
    Platform& p = drives.Platform();
    ASSERT_TRUE(drives.WriteFile("C:\\d\\acl.txt", "a"));
    ASSERT_TRUE(drives.WriteFile("C:\\d\\plain.txt", "p"));
    ASSERT_TRUE(drives.MakeDirectory("C:\\d\\dir"));
    ASSERT_TRUE(p.SetMode("C:\\d\\acl.txt", 0640));
    ASSERT_TRUE(p.SetMode("C:\\d\\plain.txt", 0664));
    ASSERT_TRUE(p.SetMode("C:\\d\\dir", 0750));
    // Setting the first ACL doubles as the probe, and the test is skipped where the file system
    // refuses ACLs.
    if (!test::SetAccessAcl(drives.HostPath("C:\\d\\acl.txt"), test::ReadWriteForNobody()))
        GTEST_SKIP() << "no POSIX ACLs where the temporary drives are";
    // The owning group may write, but the mask allows only reading and searching.
    ASSERT_TRUE(test::SetAccessAcl(drives.HostPath("C:\\d\\dir"),
                                   {{0x01, 7}, {0x04, 7}, {0x08, 7, 65534}, {0x10, 5}, {0x20, 0}}));

    const SearchRec acl = Entry(p, "C:\\d\\*.*", "acl.txt");
    EXPECT_EQ(acl.Mode, 0660);
    EXPECT_EQ(acl.KeptMode, 0640);
    const SearchRec dir = Entry(p, "C:\\d\\*.*", "dir");
    EXPECT_EQ(dir.Mode, 0750);
    EXPECT_EQ(dir.KeptMode, 0750);
    const SearchRec plain = Entry(p, "C:\\d\\*.*", "plain.txt");
    EXPECT_EQ(plain.KeptMode, 0664);
}

// OwningGroupPermission reads the stored ACL value. A permission under a mask keeps only the bits
// both allow, so 7 and 5 give 5, while with no mask the entry's own 6 comes back. It gives nullopt
// for a value with no owning-group entry, one cut short, an empty one, or one whose leading four
// bytes differ from what AccessAclValue writes.
TEST(AccessAclTest, OwningGroupPermissionOfTheStoredValue) {
    using test::AccessAclValue;
    const std::pair<std::string, std::optional<int>> cases[] = {
        {AccessAclValue(test::ReadWriteForNobody()), 4},
        {AccessAclValue({{0x01, 6}, {0x04, 7}, {0x10, 5}, {0x20, 0}}), 5},    // under the mask
        {AccessAclValue({{0x01, 6}, {0x04, 6}, {0x20, 4}}), 6},               // no mask
        {AccessAclValue({{0x01, 6}, {0x10, 7}, {0x20, 4}}), std::nullopt},    // no owning group
        {AccessAclValue({{0x01, 6}, {0x04, 6}}).substr(0, 11), std::nullopt}, // cut short
        {"", std::nullopt},
        {std::string("\x01\0\0\0", 4) + AccessAclValue({{0x04, 4}}).substr(4), std::nullopt},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(OwningGroupPermission(value), expected) << value.size() << " bytes";
}

} // namespace
} // namespace bs
