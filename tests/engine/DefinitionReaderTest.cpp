// SPDX-License-Identifier: GPL-3.0-or-later
// One reader of definition files: its record, and loading, reading a folder again before a
// command and the folder's state all judging one file the same way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/Cp1252.h"
#include "common/LittleEndian.h"
#include "common/ShortString.h"
#include "engine/DefinitionReader.h"
#include "engine/EngineFixture.h"
#include "engine/EngineSupport.h"
#include "engine/FolderDiskState.h"
#include "engine/StrongDefinition.h"
#include "engine/UnusableFolder.h"
#include "lang/GlobalTexts.h"
#include "support/SharedGroup.h"

namespace bs::test {
namespace {

// A 256-byte block laid out by PutShortString, as the program itself writes directory blocks.
std::string Block(const std::string& text) {
    std::string block(256, '\0');
    PutShortString(reinterpret_cast<std::uint8_t*>(block.data()), block.size(), text);
    return block;
}

// The 4-byte little-endian directory count that follows the name block.
std::string Count(std::int32_t n) {
    std::string bytes(4, '\0');
    PutInt32LE(reinterpret_cast<std::uint8_t*>(bytes.data()), n);
    return bytes;
}

class DefinitionReader : public EngineTest {
protected:
    // The folder Docs over C:\F, written by the program.
    void SetUp() override {
        // C:\F must exist before MakeFolder writes Docs' definition on C.
        drives.MakeDirectory("C:\\F");
        folder = MakeFolder("Docs", "secret123", {"C:\\F"});
        path = folder->DefinitionFile('C');
        good = DefinitionBytes(*folder, 'C');
    }

    // C's definition section as the program wrote it, with these directory blocks instead.
    std::string WithDirectories(const std::vector<std::string>& dirs) const {
        // Keeps the 256-byte name block and the last 16 bytes, the password section, and puts a
        // new count and blocks between them. Two directories give 256 + 4 + 512 + 16 = 788 bytes.
        std::string bytes = good.substr(0, 256) + Count(std::int32_t(dirs.size()));
        for (const std::string& dir : dirs)
            bytes += Block(dir);
        return bytes + good.substr(good.size() - 16);
    }

    void Replace(const std::string& bytes) {
        // The written file is read-only; resetting it to archive lets the replacement go through.
        drives.Platform().SetAttributes(path, faArchive);
        ASSERT_TRUE(drives.WriteFile(path, bytes));
    }

    // Reads C's definition straight from disk with the same reader that loading uses.
    DriveDefinition Read() { return ReadDriveDefinition(drives.Platform(), 'C', path); }

    std::unique_ptr<TFolder> folder;
    std::string path;
    std::string good;
};

TEST_F(DefinitionReader, TheRecordHoldsTheWholeDefinition) {
    const DriveDefinition plain = Read();
    EXPECT_EQ(plain.status, DefinitionStatus::Sound);
    EXPECT_EQ(plain.drive, 'C');
    EXPECT_EQ(plain.format, FolderFormat::Given);
    EXPECT_EQ(plain.name, "Docs");
    EXPECT_EQ(plain.directories, std::vector<std::string>{"C:\\F"});
    EXPECT_FALSE(plain.archive);
    // The stored password is recovered from the 16-byte section, and passwordCode holds those same
    // 16 raw bytes.
    EXPECT_EQ(plain.StoredPassword(), "secret123");
    EXPECT_EQ(std::string(plain.passwordCode.begin(), plain.passwordCode.end()),
              good.substr(good.size() - 16));
    // Two reads of an unchanged file compare equal, so equality can detect a change on disk.
    EXPECT_TRUE(Read() == plain);

    // A new password changes only its code.
    folder->SetPassword("another12");
    ASSERT_TRUE(folder->WriteDefinition());
    const DriveDefinition changed = Read();
    EXPECT_FALSE(changed == plain);
    // Putting the old code back makes the records equal again, which shows the password section is
    // the only field that moved.
    DriveDefinition same = changed;
    same.passwordCode = plain.passwordCode;
    EXPECT_TRUE(same == plain);

    // Encrypted: the archive follows, and the block is under the folder password.
    ASSERT_TRUE(drives.WriteFile("C:\\F\\a.txt", "alpha"));
    folder->Encrypt();
    ASSERT_EQ(folder->State, fsEncrypted) << MessagesOf(ui);
    const DriveDefinition encrypted = Read();
    EXPECT_EQ(encrypted.status, DefinitionStatus::Sound);
    EXPECT_TRUE(encrypted.archive);
    // Once an archive follows, the password section is no longer recoverable as a stored password,
    // and its code differs.
    EXPECT_EQ(encrypted.StoredPassword(), "");
    EXPECT_NE(encrypted.passwordCode, changed.passwordCode);
    EXPECT_EQ(encrypted.directories, changed.directories);
}

TEST_F(DefinitionReader, AStrongRecordHoldsItsKeys) {
    // The cheapest KDF parameters are used for the conversion.
    folder->StrongKdf = strong::CheapestKdfParameters();
    ASSERT_TRUE(folder->ConvertToStrong("a strong password"));
    ASSERT_TRUE(folder->WriteDefinition()) << MessagesOf(ui);
    const DriveDefinition strong = Read();
    EXPECT_EQ(strong.status, DefinitionStatus::Sound);
    EXPECT_EQ(strong.format, FolderFormat::Strong);
    EXPECT_EQ(strong.name, "Docs");
    EXPECT_EQ(strong.directories, std::vector<std::string>{"C:\\F"});
    EXPECT_FALSE(strong.archive);
    EXPECT_EQ(strong.StoredPassword(), "");
    EXPECT_EQ(strong.strongKeys.publicKey, folder->StrongKeys.publicKey);
    EXPECT_EQ(strong.strongKeys.wrappedKey, folder->StrongKeys.wrappedKey);
    EXPECT_EQ(strong.strongKeys.salt, folder->StrongKeys.salt);
    // The strong keys in the record match the folder's own, and their name field stays empty.
    EXPECT_TRUE(strong.strongKeys.name.empty());

    // A new password wraps the same key pair anew: another definition on the disk.
    ASSERT_TRUE(folder->SetStrongPassword("another strong one"));
    ASSERT_TRUE(folder->WriteDefinition()) << MessagesOf(ui);
    // Only the wrapping changed, yet the record read from disk differs.
    EXPECT_FALSE(Read() == strong);
}

// A run identity is in range only as the program writes it: non-zero in both parts beside an
// archive, zero in both in a decrypted folder's file. A version of the format above the one
// this program writes is not damage but a newer program's file, and said as such.
TEST_F(DefinitionReader, AStrongRunIdentityAndVersionAreInRange) {
    folder->StrongKdf = strong::CheapestKdfParameters();
    ASSERT_TRUE(folder->ConvertToStrong("a strong password"));
    ASSERT_TRUE(folder->WriteDefinition()) << MessagesOf(ui);
    // Two half-valid identities: one with a zero time, one with a zero id part.
    strong::RunIdentity zeroTime = strong::NewRunIdentity(1);
    zeroTime.time = 0;
    const strong::RunIdentity zeroId{{}, 1800000000};
    struct Case {
        const char* name;
        strong::RunIdentity run;
        bool archive; // a byte follows the plain part
        DefinitionStatus status;
    };
    // An identity must be present with both parts non-zero exactly when an archive byte follows.
    // Missing beside an archive, or present in a decrypted file, is damage.
    const Case cases[] = {
        {"an encryption's identity beside an archive", strong::NewRunIdentity(1800000000), true,
         DefinitionStatus::Sound},
        {"none in a decrypted folder's file", {}, false, DefinitionStatus::Sound},
        {"none beside an archive", {}, true, DefinitionStatus::Damaged},
        {"time 0 beside an archive", zeroTime, true, DefinitionStatus::Damaged},
        {"id 0 beside an archive", zeroId, true, DefinitionStatus::Damaged},
        {"an identity in a decrypted folder's file", strong::NewRunIdentity(1800000000), false,
         DefinitionStatus::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plain = StrongPlainPart(*folder, {"C:\\F"}, c.run);
        // The "x" stands in as the archive's first byte after the plain part.
        Replace(std::string(plain.begin(), plain.end()) + (c.archive ? "x" : ""));
        const DriveDefinition read = Read();
        EXPECT_EQ(read.status, c.status);
        EXPECT_FALSE(read.newerVersion);
    }

    auto newer = StrongPlainPart(*folder, {"C:\\F"}, {});
    // Byte 8 of the plain part is the format version; one above kVersion marks a newer program's
    // file.
    newer[8] = strong::kVersion + 1;
    Replace(std::string(newer.begin(), newer.end()));
    const DriveDefinition read = Read();
    // A newer version reads as damaged with newerVersion set, and loading must then say so, not
    // report damage.
    EXPECT_EQ(read.status, DefinitionStatus::Damaged);
    EXPECT_TRUE(read.newerVersion);
    ui.messages.clear();
    auto set = LoadSet();
    EXPECT_EQ(set->Folders.size(), 0u);
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].text, WithSubject(Texts().Msg_NewerFormat.Text(), path));
    // The folder is not loaded but kept in the unusable list, with a reason text that names the
    // newer version.
    ASSERT_EQ(set->Unusable.size(), 1u);
    EXPECT_NE(UnusableReasonText(context, set->Unusable[0]).find("newer version of Brackenshade"),
              std::string::npos);
}

TEST_F(DefinitionReader, SaysHowFarAFileCouldBeRead) {
    // A file with two directory blocks, the base most cases are cut from.
    const std::string two = WithDirectories({"C:\\F", "C:\\G"});
    struct Case {
        const char* label;
        std::string bytes;
        DefinitionStatus status;
        std::vector<std::string> directories;
    };
    // 200 bytes is short of the 256-byte name, and 258 is short of the count ending at 260. In 260
    // + 256 + 100, the first block is whole and the second is cut. A count of 1000000 runs past
    // the one block present. Dropping 3 bytes cuts the password section. A bad second block
    // discards even the good first one.
    const Case cases[] = {
        {"NameShort", two.substr(0, 200), DefinitionStatus::NameShort, {}},
        {"CountShort", two.substr(0, 258), DefinitionStatus::CountShort, {}},
        {"NegativeCount",
         good.substr(0, 256) + Count(-1) + good.substr(260),
         DefinitionStatus::NegativeCount,
         {}},
        {"SecondBlockShort",
         two.substr(0, 260 + 256 + 100),
         DefinitionStatus::DirectoriesShort,
         {"C:\\F"}},
        {"CountPastTheEnd",
         good.substr(0, 256) + Count(1000000) + good.substr(260),
         DefinitionStatus::DirectoriesShort,
         {"C:\\F"}},
        {"PasswordShort",
         two.substr(0, two.size() - 3),
         DefinitionStatus::PasswordShort,
         {"C:\\F", "C:\\G"}},
        {"BadSecondBlock", WithDirectories({"C:\\F", "C:"}), DefinitionStatus::BadDirectory, {}},
        {"Whole", two, DefinitionStatus::Sound, {"C:\\F", "C:\\G"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Replace(c.bytes);
        const DriveDefinition read = Read();
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.directories, c.directories);
        // Only a file too short for the name block yields no name; every other status still
        // carries "Docs".
        EXPECT_EQ(read.name, c.status == DefinitionStatus::NameShort ? "" : "Docs");
    }
}

// A file loading will not take (hostile directory blocks, or a file someone else can write):
// read again before a command it is not taken either, and the folder's state calls it
// unreadable rather than encrypted or decrypted.
struct Refused {
    const char* label;
    std::vector<std::string> directories;
    int mode; // the file's permission bits
};

// Rewrites C's file with these blocks, then sets its permission bits.
class RefusedEverywhere : public DefinitionReader, public ::testing::WithParamInterface<Refused> {
protected:
    void SetUp() override {
        DefinitionReader::SetUp();
        Replace(WithDirectories(GetParam().directories));
        ASSERT_EQ(::chmod(drives.HostPath(path).c_str(), GetParam().mode), 0);
        // Group write bit 020 counts only if another user is in the file's group, so the file is
        // handed to a shared group.
        if (GetParam().mode & 020) {
            ASSERT_TRUE(GiveToSharedGroup(drives.HostPath(path)));
        }
    }
};

TEST_P(RefusedEverywhere, ByLoading) {
    auto set = LoadSet();
    EXPECT_TRUE(set->Folders.empty());
}

TEST_P(RefusedEverywhere, WhenTheFolderIsReadAgain) {
    // ReadBack returns true while refusing the file; the folder keeps C:\F and is not taken as
    // decrypted.
    EXPECT_TRUE(folder->ReadBack());
    EXPECT_EQ(folder->Directories, std::vector<std::string>{"C:\\F"});
    EXPECT_NE(folder->State, fsDecrypted);
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    // A file someone else can write is refused as such, naming it.
    EXPECT_EQ(ui.messages[0].text, GetParam().mode & 022
                                       ? WithSubject(Texts().Msg_FolderDirUnsafe.Text(),
                                                     Utf8ToCp1252Visible(drives.HostPath(path)))
                                       : WithSubject(Texts().Msg_ReadFolderError.Text(), "Docs"));
}

TEST_P(RefusedEverywhere, ByTheStateRules) {
    // The state rules find the refused drive neither plain nor archived.
    const FolderDiskState state = ReadFolderDiskState(context, folder->FileId, {"C:\\F"});
    EXPECT_TRUE(state.plainDrives.empty() && state.archiveDrives.empty()) << state.plainDrives;
    // With the state unknown, IsEncrypted rereads the file, answers false, and shows one read
    // error.
    folder->State = fsUnknown;
    EXPECT_FALSE(folder->IsEncrypted());
    EXPECT_EQ(folder->State, fsUnknown);
    ASSERT_EQ(ui.messages.size(), 1u) << MessagesOf(ui);
    EXPECT_EQ(ui.messages[0].caption, "Brackenshade - Read error");
}

// 0460 has the 020 group write bit and 0666 both 020 and 002. The two 0400 cases are owner-only,
// so only their bad directory blocks refuse them.
const Refused kRefused[] = {
    {"ADriveWithoutADirectory", {"C:\\F", "C:"}, 0400},
    {"TheDrivesRoot", {"C:\\"}, 0400},
    {"WritableByOthers", {"C:\\F", "C:\\Other"}, 0666},
    {"WritableByTheGroup", {"C:\\F", "C:\\Other"}, 0460},
};

INSTANTIATE_TEST_SUITE_P(Files, RefusedEverywhere, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(DefinitionReader, TheDiskStateHoldsEveryDrivesRecord) {
    drives.MakeDirectory("D:\\G");
    // Adding D:\G and writing puts a second definition file on D.
    folder->AddDirectory("D:\\G");
    ASSERT_TRUE(folder->WriteDefinition()) << MessagesOf(ui);
    // Only C:\F is asked for, yet D's record is found and marked remembered, and both drives count
    // as plain.
    const FolderDiskState before = ReadFolderDiskState(context, folder->FileId, {"C:\\F"});
    ASSERT_NE(before.DefinitionOn('C'), nullptr);
    ASSERT_NE(before.DefinitionOn('D'), nullptr); // remembered, though no directory asked for it
    EXPECT_EQ(before.DefinitionOn('D')->directories, std::vector<std::string>{"D:\\G"});
    EXPECT_TRUE(before.DefinitionOn('D')->remembered);
    EXPECT_EQ(before.plainDrives, "CD");
    // Reading twice gives equal states, so the inequality after renaming comes from the rewrite.
    EXPECT_TRUE(before == ReadFolderDiskState(context, folder->FileId, {"C:\\F"}));

    folder->SetName("Renamed");
    ASSERT_TRUE(folder->WriteDefinition()) << MessagesOf(ui);
    const FolderDiskState after = ReadFolderDiskState(context, folder->FileId, {"C:\\F"});
    EXPECT_FALSE(after == before);
    // Renaming rewrites every drive's file, including D's, which no directory asked about.
    EXPECT_EQ(after.DefinitionOn('D')->name, "Renamed");
}

} // namespace
} // namespace bs::test
