// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/AlignedBytes.h"
#include "common/DosDateTime.h"
#include "support/TempDrives.h"

namespace bs {
namespace {

// umask can only be read by setting it, so 022 is set for a moment and the old mask is put
// straight back.
mode_t CurrentUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// p is declared after drives, so it is bound once drives is built. Reordering the two members
// would bind p to an unconstructed object.
class FileTest : public ::testing::Test {
protected:
    TempDrives drives;
    Platform& p = drives.Platform();
};

// kModePrivate gives 0600. OpenWrite keeps the content and starts at offset 0: "XY" over "abcdef",
// then 'Z' at offset 5, gives "XYcdeZ" with the size still 6.
TEST_F(FileTest, CreateOpenReadWrite) {
    auto f = p.Create("C:\\new.bin", kModePrivate);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Write("abcdef", 6), 6);
    EXPECT_TRUE(f->Sync());
    EXPECT_TRUE(f->Close());
    EXPECT_EQ(p.GetMode("C:\\new.bin"), 0600);

    f = p.OpenWrite("C:\\new.bin"); // no truncation
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Write("XY", 2), 2);
    EXPECT_EQ(f->Position(), 2);
    EXPECT_TRUE(f->Seek(5));
    EXPECT_EQ(f->Write("Z", 1), 1);
    EXPECT_EQ(f->Size(), 6);
    f.reset();
    EXPECT_EQ(drives.ReadFile("C:\\new.bin"), "XYcdeZ");

    f = p.OpenRead("C:\\new.bin");
    ASSERT_NE(f, nullptr);
    char buf[16] = {};
    EXPECT_EQ(f->Read(buf, 4), 4);
    EXPECT_EQ(f->Read(buf, sizeof buf), 2); // short only at the end
    EXPECT_EQ(f->Read(buf, sizeof buf), 0);
    // A read-only handle refuses writes with -1.
    EXPECT_EQ(f->Write("q", 1), -1); // opened for reading
    EXPECT_TRUE(f->Close());
    // After Close the object stays usable and reports -1 rather than reading.
    EXPECT_EQ(f->Read(buf, 1), -1); // closed

    f = p.Create("C:\\new.bin", kModePrivate); // truncates
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Size(), 0);

    ASSERT_NE(p.Create("C:\\plain.txt", kModeDefault), nullptr);
    // kModeDefault honours the umask: with 022, 0666 & ~022 is 0644.
    EXPECT_EQ(p.GetMode("C:\\plain.txt"), static_cast<int>(0666 & ~CurrentUmask()));

    EXPECT_EQ(p.OpenRead("C:\\missing"), nullptr);
    EXPECT_EQ(p.OpenWrite("C:\\missing"), nullptr);
    // Create makes no missing parent directories and won't replace a directory. OpenRead refuses
    // directories, and an unmapped drive letter gives nullptr.
    EXPECT_EQ(p.Create("C:\\no\\such\\dir\\f", kModeDefault), nullptr);
    ASSERT_TRUE(drives.MakeDirectory("C:\\dir"));
    EXPECT_EQ(p.OpenRead("C:\\dir"), nullptr);
    EXPECT_EQ(p.Create("C:\\dir", kModeDefault), nullptr);
    EXPECT_EQ(p.Create("Q:\\f", kModeDefault), nullptr);
}

// Create with kModePrivate sets 0600 even on a file that already had wider bits, not only on new
// files.
TEST_F(FileTest, PrivateFilesAreNarrowedEvenWhenTheyExisted) {
    ASSERT_TRUE(drives.WriteFile("C:\\def.FLD", "old secret"));
    ASSERT_TRUE(p.SetMode("C:\\def.FLD", 0644));
    ASSERT_NE(p.Create("C:\\def.FLD", kModePrivate), nullptr);
    EXPECT_EQ(p.GetMode("C:\\def.FLD"), 0600);
}

// The link in C points at a file of a second, separate set of drives. Each writing call refuses
// it, the target's bytes and mode stay as they were, and DeleteFile removes only the link.
TEST_F(FileTest, WritesNeverFollowALink) {
    TempDrives outside({'X'});
    ASSERT_TRUE(outside.WriteFile("X:\\victim", "keep me"));
    const int victimMode = outside.Platform().GetMode("X:\\victim");
    const std::string link = drives.HostPath("C:\\link");
    ASSERT_EQ(::symlink(outside.HostPath("X:\\victim").c_str(), link.c_str()), 0);

    EXPECT_EQ(p.Create("C:\\link", kModeDefault), nullptr);
    EXPECT_EQ(p.OpenWrite("C:\\link"), nullptr);
    EXPECT_FALSE(p.SetAttributes("C:\\link", 0));
    EXPECT_FALSE(p.SetMode("C:\\link", 0666));
    EXPECT_EQ(outside.ReadFile("X:\\victim"), "keep me");
    EXPECT_EQ(outside.Platform().GetMode("X:\\victim"), victimMode);
    EXPECT_TRUE(p.DeleteFile("C:\\link")); // removes the link only
    EXPECT_EQ(outside.ReadFile("X:\\victim"), "keep me");
}

// CreateDirectory with true gives 0700 and with false gives 0777 less the umask. It fails on an
// existing directory. DeleteFile refuses directories, which need RemoveDirectory, and
// SyncFileSystem fails for an unmapped letter.
TEST_F(FileTest, DirectoriesRenameDeleteLinksAndLocks) {
    EXPECT_TRUE(p.CreateDirectory("C:\\priv", true));
    EXPECT_EQ(p.GetMode("C:\\priv"), 0700);
    EXPECT_TRUE(p.CreateDirectory("C:\\pub", false));
    EXPECT_EQ(p.GetMode("C:\\pub"), static_cast<int>(0777 & ~CurrentUmask()));
    EXPECT_FALSE(p.CreateDirectory("C:\\pub", false));
    EXPECT_TRUE(p.SyncDirectory("C:\\pub"));
    EXPECT_TRUE(p.SyncFileSystem("C:\\"));
    EXPECT_FALSE(p.SyncFileSystem("Q:\\")); // no such drive
    EXPECT_FALSE(p.DeleteFile("C:\\pub"));
    EXPECT_TRUE(p.RemoveDirectory("C:\\pub"));
    EXPECT_FALSE(p.Exists("C:\\pub"));

    ASSERT_TRUE(drives.WriteFile("C:\\a", "new"));
    ASSERT_TRUE(drives.WriteFile("C:\\b", "old"));
    // Rename replaces an existing target, and renaming a source that is gone fails.
    EXPECT_TRUE(p.Rename("C:\\a", "C:\\b")); // replaces the target
    EXPECT_FALSE(p.Exists("C:\\a"));
    EXPECT_EQ(drives.ReadFile("C:\\b"), "new");
    EXPECT_FALSE(p.Rename("C:\\a", "C:\\c"));

    // LinkCount is the host's hard-link count, -1 for a missing path, and it rises to 2 after
    // ::link.
    EXPECT_EQ(p.LinkCount("C:\\b"), 1);
    ASSERT_EQ(::link(drives.HostPath("C:\\b").c_str(), drives.HostPath("C:\\b2").c_str()), 0);
    EXPECT_EQ(p.LinkCount("C:\\b"), 2);
    EXPECT_EQ(p.LinkCount("C:\\none"), -1);

    // TryLock creates its file as 0600. A second try fails while the first lock object lives, even
    // from the same process, and succeeds once that object is destroyed.
    auto lock = p.TryLock("C:\\run.lock");
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(p.GetMode("C:\\run.lock"), 0600);
    EXPECT_EQ(p.TryLock("C:\\run.lock"), nullptr); // held
    lock.reset();
    EXPECT_NE(p.TryLock("C:\\run.lock"), nullptr);
}

// SetDosTime sets the modification time, which FindFiles reports back as the same packed DOS
// value. Host times outside the DOS range are clamped to its first or last value, and the last
// ends at second 58 because DOS times count seconds in twos.
TEST_F(FileTest, DosTimesRoundTripAndClamp) {
    const std::int32_t when = PackDosDateTime(2001, 2, 3, 4, 5, 6);
    auto f = p.Create("C:\\t", kModeDefault);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->SetDosTime(when));
    f.reset();
    std::vector<SearchRec> recs;
    ASSERT_TRUE(p.FindFiles("C:\\t", 0, recs));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].Time, when);
    struct stat st {};
    ASSERT_EQ(::stat(drives.HostPath("C:\\t").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, DosToUnixTime(when));

    const std::pair<std::time_t, std::int32_t> clamps[] = {
        {86400, PackDosDateTime(1980, 1, 1, 0, 0, 0)},                          // 1970
        {std::time_t(7258118400LL), PackDosDateTime(2107, 12, 31, 23, 59, 58)}, // 2200
    };
    for (const auto& [unixTime, dos] : clamps) {
        // UTIME_OMIT leaves the access time alone, so only the modification time is set.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {unixTime, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, drives.HostPath("C:\\t").c_str(), times, 0), 0);
        ASSERT_TRUE(p.FindFiles("C:\\t", 0, recs));
        EXPECT_EQ(recs.at(0).Time, dos) << unixTime;
    }
}

// lstat reads the entry itself, never a link's target. On failure the EXPECT records it and a zero
// time is returned.
FileTime HostModified(const std::string& hostPath) {
    struct stat st {};
    EXPECT_EQ(::lstat(hostPath.c_str(), &st), 0) << hostPath;
    return {st.st_mtim.tv_sec, static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
}

// Exact times to the nanosecond, through the open file and by path, for files and directories;
// the access time is left alone.
TEST_F(FileTest, ExactTimesRoundTripForFilesAndDirectories) {
    const FileTime early{168592089, 1};            // 1975: before any DOS time
    const FileTime late{5680379045, 999999999};    // 2150: after the last DOS time
    const FileTime written{1782907201, 700000000}; // 2026-07-01 12:00:01.7 UTC
    auto f = p.Create("C:\\t", kModeDefault);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Write("data", 4), 4);
    // A time outside the DOS range is kept to the nanosecond when set through the open file.
    ASSERT_TRUE(f->SetTime(early));
    f.reset();
    EXPECT_EQ(HostModified(drives.HostPath("C:\\t")), early);

    struct stat before {};
    ASSERT_EQ(::stat(drives.HostPath("C:\\t").c_str(), &before), 0);
    ASSERT_TRUE(drives.MakeDirectory("C:\\d"));
    // The file and a directory each get late and then written, checked on the host and through
    // GetTime. FindFiles with faDirectory lists the directory entry itself, and Modified holds
    // written, the last time set.
    for (const char* path : {"C:\\t", "C:\\d"}) {
        SCOPED_TRACE(path);
        for (const FileTime& time : {late, written}) {
            ASSERT_TRUE(p.SetTime(path, time));
            EXPECT_EQ(HostModified(drives.HostPath(path)), time);
            FileTime read;
            ASSERT_TRUE(p.GetTime(path, read));
            EXPECT_EQ(read, time);
        }
        std::vector<SearchRec> recs;
        ASSERT_TRUE(p.FindFiles(path, faDirectory, recs));
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_EQ(recs[0].Modified, written);
    }
    // The access time sampled before the changes must be unchanged, which shows SetTime sets only
    // the modification time.
    struct stat after {};
    ASSERT_EQ(::stat(drives.HostPath("C:\\t").c_str(), &after), 0);
    EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
    EXPECT_EQ(after.st_atim.tv_nsec, before.st_atim.tv_nsec);

    // A nanosecond count of a whole second or more is no time; a missing entry has none.
    auto g = p.OpenWrite("C:\\t");
    ASSERT_NE(g, nullptr);
    // 1000000000 nanoseconds is rejected by both forms, and the file keeps written.
    EXPECT_FALSE(g->SetTime({written.seconds, 1000000000}));
    EXPECT_FALSE(p.SetTime("C:\\t", {written.seconds, 1000000000}));
    EXPECT_EQ(HostModified(drives.HostPath("C:\\t")), written);
    FileTime none;
    EXPECT_FALSE(p.GetTime("C:\\missing", none));
    EXPECT_FALSE(p.SetTime("C:\\missing", written));
}

// Runs body in a child process that, when this one is root, first becomes an unprivileged
// user (permission bits do not stop root); true when body returned true there.
bool InChildWithoutPrivilege(const std::string& ownedDir, const std::function<bool()>& body) {
    // The child's gtest assertions would never reach this process, so body reports only through
    // the exit status.
    const pid_t pid = ::fork();
    if (pid == 0) {
        bool ok = true;
        // As root, the child first hands ownedDir to uid 65534, then drops the group before the
        // user, because after setuid it could no longer change its group.
        if (::geteuid() == 0)
            ok = ::chown(ownedDir.c_str(), 65534, 65534) == 0 && ::setgid(65534) == 0 &&
                 ::setuid(65534) == 0;
        ::_exit(ok && body() ? 0 : 1);
    }
    int status = 0;
    // False when fork failed (pid < 0), the wait failed, or the child died or exited non-zero.
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The read-only attribute takes away every write bit of the mode, so 0640 becomes 0440. Plain
// OpenWrite is then refused, OpenToOverwrite is not, and afterwards hidden and archive remain
// while the read-only bit is not checked.
TEST_F(FileTest, AttributesAndModeGoThroughTheOpenFileAndAReadOnlyFileIsOverwritable) {
    if (!drives.XattrsWork())
        GTEST_SKIP() << "no extended attributes here";
    // The drive's directory becomes the child's own: it creates, narrows and reopens a file.
    ASSERT_EQ(::chmod(drives.Root().c_str(), 0755), 0);
    const bool ok = InChildWithoutPrivilege(drives.DriveDir('C'), [&] {
        auto f = p.Create("C:\\f.bin", kModeDefault);
        if (!f || f->Write("abc", 3) != 3 || !f->SetMode(0640) ||
            !f->SetAttributes(faReadOnly | faHidden | faArchive) || !f->Close())
            return false;
        if (p.GetMode("C:\\f.bin") != 0440 ||
            p.GetAttributes("C:\\f.bin") != (faReadOnly | faHidden | faArchive))
            return false;
        if (p.OpenWrite("C:\\f.bin") != nullptr) // read-only stops its owner
            return false;
        auto w = p.OpenToOverwrite("C:\\f.bin");
        return w && w->Write("XYZ", 3) == 3 && w->Close() &&
               (p.GetAttributes("C:\\f.bin") & ~faReadOnly) == (faHidden | faArchive);
    });
    EXPECT_TRUE(ok);
    // The parent checks the bytes only after the child has exited.
    EXPECT_EQ(drives.ReadFile("C:\\f.bin"), "XYZ");
}

TEST_F(FileTest, FreeSpaceIsA64BitByteCount) {
    struct statvfs vfs {};
    ASSERT_EQ(::statvfs(drives.DriveDir('C').c_str(), &vfs), 0);
    // Both factors are widened to 64 bits before multiplying, so large disks don't overflow a
    // 32-bit product.
    const std::int64_t expected =
        static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
    const std::int64_t free = p.DiskFree('C');
    // Another process may write meanwhile: allow a little drift.
    EXPECT_NEAR(static_cast<double>(free), static_cast<double>(expected), 64.0 * 1024 * 1024);
    EXPECT_GT(free, 0);
    // An unmapped drive reports -1, unlike a full one, which reports 0.
    EXPECT_EQ(p.DiskFree('Q'), -1);
}

// How many of the file's pages the system's cache holds.
std::size_t CachedPages(const std::string& hostPath) {
    // It returns 0 when the file can't be opened or stat'ed, or is empty, since mmap of zero bytes
    // would fail. Closing the descriptor after mmap leaves the mapping valid.
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size == 0)
        return 0;
    void* map = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    const long page = ::sysconf(_SC_PAGESIZE);
    // There is one mincore byte per page, rounded up: 10000 bytes with 4096-byte pages give 3
    // entries, and bit 0 of each marks a page held in memory.
    std::vector<unsigned char> resident((st.st_size + page - 1) / page);
    const bool ok = map != MAP_FAILED && ::mincore(map, st.st_size, resident.data()) == 0;
    if (map != MAP_FAILED)
        ::munmap(map, static_cast<std::size_t>(st.st_size));
    return ok ? static_cast<std::size_t>(std::count_if(resident.begin(), resident.end(),
                                                       [](unsigned char r) { return r & 1; }))
              : 0;
}

// The buffer is 8 bytes longer than kBlock, so data()+8 gives an unaligned start with a full block
// behind it. The byte pattern i*7+3 makes the shifted copy differ from the first. The file becomes
// block, "tail", block at the unaligned offset kBlock+4, then the shifted block, 3*kBlock+4 bytes
// in all.
TEST_F(FileTest, BlocksThatBypassTheCacheKeepTheBytesAndMixWithOrdinaryCalls) {
    constexpr std::size_t kBlock = 16 * kDirectAlignment;
    AlignedBytes block(kBlock + 8, kDirectAlignment);
    for (std::size_t i = 0; i < block.size(); ++i)
        block.data()[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const std::string bytes(reinterpret_cast<const char*>(block.data()), kBlock);

    auto f = p.Create("C:\\blocks.bin", kModePrivate);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->WriteBlock(block.data(), kBlock), std::int64_t(kBlock));     // aligned
    ASSERT_EQ(f->Write("tail", 4), 4);                                        // any length
    ASSERT_EQ(f->WriteBlock(block.data(), kBlock), std::int64_t(kBlock));     // unaligned position
    ASSERT_EQ(f->WriteBlock(block.data() + 8, kBlock), std::int64_t(kBlock)); // unaligned memory
    ASSERT_TRUE(f->Sync());
    ASSERT_TRUE(f->Close());
    const std::string shifted(reinterpret_cast<const char*>(block.data()) + 8, kBlock);
    EXPECT_EQ(drives.ReadFile("C:\\blocks.bin"), bytes + "tail" + bytes + shifted);

    // Where the file system takes direct transfers, the aligned block never entered the cache.
    const std::string host = drives.HostPath("C:\\blocks.bin");
    // The direct-open probe tells whether this file system takes O_DIRECT at all, and only then is
    // the cache check meaningful.
    const int probe = ::open(host.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
    if (probe >= 0) {
        ::close(probe);
        auto again = p.Create("C:\\direct.bin", kModePrivate);
        ASSERT_NE(again, nullptr);
        ASSERT_EQ(again->WriteBlock(block.data(), kBlock), std::int64_t(kBlock));
        ASSERT_TRUE(again->Close());
        EXPECT_EQ(CachedPages(drives.HostPath("C:\\direct.bin")), 0u);
    }

    // A direct transfer the system refuses (here: at an unaligned position reached by a seek
    // while the file was in direct mode) is made through the cache instead.
    f = p.Create("C:\\refused.bin", kModePrivate);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->WriteBlock(block.data(), kBlock), std::int64_t(kBlock));
    // After an aligned direct block, Seek(100) moves to an unaligned offset. The next block
    // overwrites from byte 100, leaving 100 + kBlock bytes.
    ASSERT_TRUE(f->Seek(100));
    ASSERT_EQ(f->WriteBlock(block.data(), kBlock), std::int64_t(kBlock));
    ASSERT_TRUE(f->Close());
    EXPECT_EQ(drives.ReadFile("C:\\refused.bin"), bytes.substr(0, 100) + bytes);

    // Reading: an ordinary read first, then whole blocks from aligned positions, the last one
    // cut short by the end of the file.
    AlignedBytes in(kBlock, kDirectAlignment);
    f = p.OpenRead("C:\\blocks.bin");
    ASSERT_NE(f, nullptr);
    char head[4];
    // The plain read moves the position to 4, and the Seek back to 0 shows block reads work after
    // ordinary ones.
    ASSERT_EQ(f->Read(head, 4), 4);
    ASSERT_TRUE(f->Seek(0));
    ASSERT_EQ(f->ReadBlock(in.data(), kBlock), std::int64_t(kBlock));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(in.data()), kBlock), bytes);
    // ReadBlock left the position at kBlock, where the plain read finds "tail".
    ASSERT_EQ(f->Read(head, 4), 4);
    EXPECT_EQ(std::string(head, 4), "tail");
    // From offset 2*kBlock come the last 4 bytes of the second block, then the shifted block
    // without its last 4 bytes. Those 4 bytes are all that remain at 3*kBlock, and after them
    // ReadBlock returns 0.
    ASSERT_TRUE(f->Seek(2 * kBlock));
    ASSERT_EQ(f->ReadBlock(in.data(), kBlock), std::int64_t(kBlock));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(in.data()), kBlock),
              bytes.substr(kBlock - 4) + shifted.substr(0, kBlock - 4));
    ASSERT_EQ(f->ReadBlock(in.data(), kBlock), 4); // the end of the file
    EXPECT_EQ(std::string(reinterpret_cast<char*>(in.data()), 4), shifted.substr(kBlock - 4));
    EXPECT_EQ(f->ReadBlock(in.data(), kBlock), 0);
}

} // namespace
} // namespace bs
