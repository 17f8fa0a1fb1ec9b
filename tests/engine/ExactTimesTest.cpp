// SPDX-License-Identifier: GPL-3.0-or-later
// Last-write times come back exactly, whatever time zone the decryption runs in: the strong
// format to the nanosecond for files and directories, the given format to the second for files.
// Archives written before the exact times were recorded come back with their DOS time.
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

#include "common/DosDateTime.h"
#include "engine/CommittedFixture.h"
#include "engine/EngineFixture.h"
#include "support/TimeZone.h"

namespace bs::test {
namespace {

namespace fs = std::filesystem;

const char* const kNewYork = "America/New_York";
const std::string kStrongPassword = "exact times, strong: forty characters and more, 0123456789";

struct HostTime {
    std::int64_t seconds = 0;
    long nanoseconds = 0;
    bool operator==(const HostTime&) const = default;
};

std::ostream& operator<<(std::ostream& out, const HostTime& t) {
    return out << t.seconds << "." << t.nanoseconds;
}

std::int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return ::timegm(&tm);
}

struct TimedEntry {
    const char* path;
    HostTime time;
};

// 12:00:01.7 UTC in summer (New York four hours behind), a time before the DOS epoch, one after
// its end, one in New York's winter, and nanoseconds at their bounds.
const TimedEntry kFiles[] = {
    {"C:\\docs\\a.txt", {Utc(2026, 7, 1, 12, 0, 1), 700000000}},
    {"C:\\docs\\sub\\b.txt", {Utc(1975, 5, 6, 7, 8, 9), 1}},
    {"C:\\docs\\sub\\deep\\c.txt", {Utc(2150, 1, 2, 3, 4, 5), 999999999}},
    {"C:\\docs\\only\\inner\\d.txt", {Utc(2026, 1, 15, 23, 59, 59), 500000000}},
    {"D:\\pics\\p.bin", {Utc(2000, 2, 29, 0, 0, 1), 0}},
};
// C:\docs\only holds a directory and no file.
const TimedEntry kDirectories[] = {
    {"C:\\docs", {Utc(2025, 12, 31, 23, 59, 59), 999999999}},
    {"C:\\docs\\sub", {Utc(2024, 6, 30, 1, 2, 3), 123456789}},
    {"C:\\docs\\sub\\deep", {Utc(1979, 12, 31, 23, 59, 59), 5}},
    {"C:\\docs\\only", {Utc(2026, 3, 8, 7, 30, 0), 250000000}},
    {"C:\\docs\\only\\inner", {Utc(2026, 11, 1, 6, 30, 0), 750000000}},
    {"D:\\pics", {Utc(2010, 10, 10, 10, 10, 10), 101010101}},
};

class ExactTimes : public EngineTest {
protected:
    HostTime TimeOf(const std::string& dosPath) {
        struct stat st {};
        EXPECT_EQ(::lstat(drives.HostPath(dosPath).c_str(), &st), 0) << dosPath;
        return {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    }

    void SetTime(const std::string& dosPath, const HostTime& time) {
        const struct timespec times[2] = {{0, UTIME_OMIT},
                                          {static_cast<time_t>(time.seconds), time.nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, drives.HostPath(dosPath).c_str(), times, 0), 0) << dosPath;
    }

    // Files first: making a file changes its directory's time.
    void MakeTree() {
        unsigned seed = 500;
        for (const TimedEntry& f : kFiles)
            ASSERT_TRUE(drives.WriteFile(f.path, RandomBytes(100, seed++)));
        for (const TimedEntry& entry : kFiles)
            SetTime(entry.path, entry.time);
        for (const TimedEntry& entry : kDirectories)
            SetTime(entry.path, entry.time);
    }

    std::unique_ptr<TFolder> MakeStrongFolder() {
        auto folder = std::make_unique<TFolder>(context, "Exact", "");
        folder->IsEncrypted();
        folder->Format = FolderFormat::Strong;
        folder->StrongKdf = strong::CheapestKdfParameters();
        EXPECT_TRUE(folder->SetStrongPassword(kStrongPassword));
        folder->SetDirectories({"C:\\docs", "D:\\pics"});
        EXPECT_TRUE(folder->WriteDefinition()) << MessagesOf(ui);
        return folder;
    }

    // Encrypted in UTC, decrypted in New York.
    void RoundTrip(TFolder& folder, const std::string& password) {
        {
            ScopedTimeZone utc("UTC");
            folder.Encrypt();
            ASSERT_EQ(folder.State, fsEncrypted) << MessagesOf(ui);
            for (const TimedEntry& f : kFiles)
                ASSERT_FALSE(drives.Platform().Exists(f.path)) << f.path;
        }
        ScopedTimeZone newYork(kNewYork);
        auto set = LoadSet();
        ASSERT_EQ(set->Folders.size(), 1u);
        ASSERT_TRUE(set->Folders.front().Folder->Decrypt(password)) << MessagesOf(ui);
        EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
    }

    // Loads committed definition files of one fixture set and decrypts its encrypted folder.
    void DecryptCommitted(const char* set, const std::vector<const char*>& files,
                          const std::vector<const char*>& directories, const std::string& id,
                          const std::string& password) {
        for (const char* rel : files)
            ASSERT_TRUE(
                drives.WriteFile(DefinitionPath(rel),
                                 ReadHostFile(fs::path(BRACKENSHADE_TEST_DATA_DIR) / set / rel)));
        for (const char* dir : directories)
            ASSERT_TRUE(drives.MakeDirectory(dir));
        auto folders = LoadSet();
        TFolder* folder = folders->FindByFileId(id);
        ASSERT_NE(folder, nullptr) << MessagesOf(ui);
        ASSERT_TRUE(folder->Decrypt(password)) << MessagesOf(ui);
        ASSERT_EQ(folder->State, fsDecrypted) << MessagesOf(ui);
    }
};

TEST_F(ExactTimes, TheStrongFormatRestoresFileAndDirectoryTimesToTheNanosecond) {
    MakeTree();
    auto folder = MakeStrongFolder();
    RoundTrip(*folder, kStrongPassword);
    for (const TimedEntry& entry : kFiles)
        EXPECT_EQ(TimeOf(entry.path), entry.time) << entry.path;
    for (const TimedEntry& entry : kDirectories)
        EXPECT_EQ(TimeOf(entry.path), entry.time) << entry.path;
}

TEST_F(ExactTimes, TheGivenFormatRestoresFileTimesToTheSecond) {
    MakeTree();
    auto folder = MakeFolder("Exact", "pw", {"C:\\docs", "D:\\pics"});
    RoundTrip(*folder, "pw");
    for (const TimedEntry& entry : kFiles)
        EXPECT_EQ(TimeOf(entry.path), (HostTime{entry.time.seconds, 0})) << entry.path;
}

// An entry header keeps its DOS time for readers that know nothing else, and carries the UTC
// seconds after a tag in bytes that were zero before: 256..259 the tag, 260..267 the seconds.
TEST_F(ExactTimes, TheGivenHeaderCarriesTheUtcSecondsBesideTheDosTime) {
    ScopedTimeZone newYork(kNewYork);
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
    SetTime("C:\\docs\\a.txt", kFiles[0].time);
    auto folder = MakeFolder("Exact", "pw", {"C:\\docs"});
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    const ParsedDefinition parsed = ParseDefinition(DefinitionBytes(*folder, 'C'), "pw");
    ASSERT_TRUE(parsed.wellFormed);
    ASSERT_EQ(parsed.entries.size(), 1u);
    const ArchiveEntry& entry = parsed.entries[0];
    EXPECT_EQ(entry.time, PackDosDateTime(2026, 7, 1, 8, 0, 0)); // 08:00:01 in New York
    std::string expected = "LXUT";
    for (int i = 0; i < 8; ++i)
        expected += static_cast<char>((kFiles[0].time.seconds >> (8 * i)) & 0xFF);
    expected += std::string(12, '\0');
    EXPECT_BYTES_EQ(entry.reserved, expected);
    EXPECT_EQ(parsed.computedChecksum, parsed.storedChecksum);
}

// The replace prompt compares the file on the disk with the archived copy in the decrypting
// machine's local time, not in the encrypting machine's.
TEST_F(ExactTimes, TheReplacePromptShowsTheArchivedTimeInTheLocalZone) {
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "alpha"));
    SetTime("C:\\docs\\a.txt", kFiles[0].time);
    auto given = MakeFolder("Given", "pw", {"C:\\docs"});
    ASSERT_TRUE(drives.WriteFile("D:\\pics\\p.bin", "pics"));
    SetTime("D:\\pics\\p.bin", kFiles[0].time);
    auto strong = MakeStrongFolder();
    strong->SetDirectories({"D:\\pics"});
    ASSERT_TRUE(strong->WriteDefinition());
    {
        ScopedTimeZone utc("UTC");
        given->Encrypt();
        strong->Encrypt();
        ASSERT_EQ(given->State, fsEncrypted) << MessagesOf(ui);
        ASSERT_EQ(strong->State, fsEncrypted) << MessagesOf(ui);
    }
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", "in the way"));
    ASSERT_TRUE(drives.WriteFile("D:\\pics\\p.bin", "in the way"));
    ScopedTimeZone newYork(kNewYork);
    ui.replace.defaultAnswer = rrNo;
    ASSERT_TRUE(given->Decrypt("pw")) << MessagesOf(ui);
    ASSERT_TRUE(strong->Decrypt(kStrongPassword)) << MessagesOf(ui);
    ASSERT_EQ(ui.replace.promptedDetails.size(), 2u);
    for (const ReplaceDetails& details : ui.replace.promptedDetails)
        EXPECT_EQ(details.archivedTime, PackDosDateTime(2026, 7, 1, 8, 0, 0)) << details.path;
}

// The committed archives hold no exact time: the DOS time is local time wherever the
// decryption runs (12:34:56 and 23:59:58 in New York's winter are five hours behind UTC).
TEST_F(ExactTimes, ArchivesWithoutExactTimesRestoreTheirDosTime) {
    ScopedTimeZone newYork(kNewYork);
    DecryptCommitted("format", {"C/123456.FLD", "D/123456.FLD", "D/654321.FLD"},
                     {"C:\\docs", "D:\\pics", "D:\\plain"}, "123456", "fixture-pass");
    for (const char* path : {"C:\\docs\\empty.txt", "C:\\docs\\sub\\Caf\xE9 \xF1o\xF1o.txt",
                             "D:\\pics\\p\xE4\xF6.bin"})
        EXPECT_EQ(TimeOf(path), (HostTime{Utc(2020, 2, 29, 17, 34, 56), 0})) << path;

    DecryptCommitted("strong", {"C/234567.FLD", "D/234567.FLD", "D/765432.FLD"},
                     {"C:\\vault", "D:\\more", "D:\\open"}, "234567",
                     "fixture password with forty-odd characters \xE2\x82\xAC\xE6\x97\xA5");
    for (const char* path :
         {"C:\\vault\\a.txt", "C:\\vault\\sub\\Caf\xE9.bin", "D:\\more\\empty.txt"})
        EXPECT_EQ(TimeOf(path), (HostTime{Utc(2024, 3, 1, 4, 59, 58), 0})) << path;
}

} // namespace
} // namespace bs::test
