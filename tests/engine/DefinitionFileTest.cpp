// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "cipher/Blowfish.h"
#include "common/LittleEndian.h"
#include "engine/ArchiveFormat.h"
#include "engine/EngineFixture.h"
#include "support/FaultyPlatform.h"

namespace bs::test {
namespace {

// Builds a 256-byte directory or name block: byte 0 holds the text's length, the text follows, and
// the rest stays zero. The tests only pass it short texts.
std::string Block(const std::string& text) {
    std::string block(256, '\0');
    block[0] = static_cast<char>(text.size());
    std::memcpy(block.data() + 1, text.data(), text.size());
    return block;
}

// Encodes a value as the 4 little-endian bytes of a definition's count field, through PutInt32LE.
std::string Int(std::int32_t v) {
    std::string s(4, '\0');
    PutInt32LE(reinterpret_cast<std::uint8_t*>(s.data()), v);
    return s;
}

// Builds the 16-byte password section the writer is expected to produce: a length byte, the
// password, zero padding, then encryption in place with TBlowfish under the given key. A
// 15-character password leaves no padding at all.
std::string PasswordBlock(const std::string& password, const std::string& key) {
    std::string block(16, '\0');
    block[0] = static_cast<char>(password.size());
    std::memcpy(block.data() + 1, password.data(), password.size());
    TBlowfish(key).EncryptBuffer(block.data(), 3);
    return block;
}

using DefinitionFile = EngineTest;

// Each drive's file repeats the name block and the password section but lists only that drive's
// directories. It keeps the order they were given in, so C holds docs before work even though D's
// directory came between them.
TEST_F(DefinitionFile, OneFilePerDriveHoldingOnlyThatDrivesDirectories) {
    drives.MakeDirectory("C:\\docs");
    drives.MakeDirectory("C:\\work");
    drives.MakeDirectory("D:\\pics");
    auto folder = MakeFolder("Caf\xE9", "fifteen-chars15", {"C:\\docs", "D:\\pics", "C:\\work"});

    const std::string pw = PasswordBlock("fifteen-chars15", "Pelmetgrab");
    EXPECT_BYTES_EQ(DefinitionBytes(*folder, 'C'),
                    Block("Caf\xE9") + Int(2) + Block("C:\\docs") + Block("C:\\work") + pw);
    EXPECT_BYTES_EQ(DefinitionBytes(*folder, 'D'),
                    Block("Caf\xE9") + Int(1) + Block("D:\\pics") + pw);
    // The file id is checked as six decimal digits within the range the test gives.
    EXPECT_EQ(folder->FileId.size(), 6u);
    const int id = std::stoi(folder->FileId);
    EXPECT_GE(id, 100000);
    EXPECT_LE(id, 165534);

    Platform& platform = drives.Platform();
    // The folder directory on a drive must carry both the hidden and directory attributes; masking
    // with both and comparing to both fails if either is missing.
    EXPECT_EQ(platform.GetAttributes("C:\\Brackenshade.DIR") & (faHidden | faDirectory),
              faHidden | faDirectory);
    EXPECT_TRUE(platform.GetAttributes(folder->DefinitionFile('D')) & faReadOnly);
    // The program's own files are private to the user.
    EXPECT_EQ(platform.GetMode(folder->DefinitionFile('C')) & 077, 0);
    EXPECT_EQ(platform.GetMode("D:\\Brackenshade.DIR") & 077, 0);
}

TEST_F(DefinitionFile, AFifteenCharacterPasswordFillsTheBlock) {
    drives.MakeDirectory("C:\\docs");
    auto folder = MakeFolder("F", "ABCDEFGHIJKLMNO", {"C:\\docs"});
    const ParsedDefinition def = ParseDefinition(DefinitionBytes(*folder, 'C'), "Pelmetgrab");
    // The length byte 0x0F and the 15 characters fill all 16 bytes, so no padding byte remains to
    // mark the end.
    EXPECT_EQ(def.passwordBlock, std::string("\x0F") + "ABCDEFGHIJKLMNO");
}

TEST_F(DefinitionFile, RemovingTheLastDirectoryOfADriveWipesItsFile) {
    drives.MakeDirectory("C:\\docs");
    drives.MakeDirectory("D:\\pics");
    auto folder = MakeFolder("F", "password1", {"C:\\docs", "D:\\pics"});
    ASSERT_TRUE(drives.Platform().Exists(folder->DefinitionFile('D')));
    // Removing the drive's only directory and writing again must delete D's definition file rather
    // than leave one that lists no directories, while C's file stays.
    folder->RemoveDirectory("D:\\pics");
    ASSERT_TRUE(folder->WriteDefinition());
    EXPECT_FALSE(drives.Platform().Exists(folder->DefinitionFile('D')));
    EXPECT_TRUE(drives.Platform().Exists(folder->DefinitionFile('C')));
}

TEST_F(DefinitionFile, StateFollowsWhetherTheFileEndsAfterThePasswordBlock) {
    drives.MakeDirectory("C:\\docs");
    auto made = MakeFolder("F", "password1", {"C:\\docs"});
    const std::string path = made->DefinitionFile('C');
    // The section as the program wrote it is the template every case below is cut from.
    const std::string section = drives.ReadFile(path);

    struct Case {
        std::string bytes;
        FolderState state;
        const char* message;
    };
    // An exact end means decrypted and any trailing byte means an archive follows, so the folder
    // is encrypted. A missing byte is a read error. Bytes 256..259 are the directory count after
    // the 256-byte name block; 0x7FFFFFFF and -1 there must be reported as damage.
    const Case cases[] = {
        {section, fsDecrypted, nullptr},
        {section + "x", fsEncrypted, nullptr},
        {section.substr(0, section.size() - 1), fsUnknown,
         "Error when reading from the folder\r\rF"},
        // A directory count the file cannot hold is damage, not a huge read.
        {section.substr(0, 256) + Int(0x7FFFFFFF) + section.substr(260), fsUnknown,
         "Error when reading from the folder\r\rF"},
        {section.substr(0, 256) + Int(-1) + section.substr(260), fsUnknown,
         "Error when reading from the folder\r\rF"},
    };
    for (const Case& c : cases) {
        // Definition files are written read-only, so the attribute is reset to archive only before
        // each overwrite can succeed.
        drives.Platform().SetAttributes(path, faArchive);
        ASSERT_TRUE(drives.WriteFile(path, c.bytes));
        ui.messages.clear();
        // A fresh folder per case with the same id re-reads the file, so no state carries over
        // from the previous case.
        TFolder folder(context, "F", made->FileId);
        folder.AddDirectory("C:\\docs");
        // IsEncrypted is true only for the encrypted state; a decrypted or unknown folder both
        // report false.
        EXPECT_EQ(folder.IsEncrypted(), c.state == fsEncrypted);
        EXPECT_EQ(folder.State, c.state);
        if (c.message) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, c.message);
            EXPECT_EQ(ui.messages[0].caption, "Brackenshade - Read error");
        } else {
            EXPECT_TRUE(ui.messages.empty()) << MessagesOf(ui);
        }
    }
}

TEST_F(DefinitionFile, AMissingFileCannotBeOpenedAndIsAskedAgainLater) {
    // No definition file exists for this id, so the read fails. The state stays unknown rather
    // than decrypted, and exactly one error is shown.
    TFolder folder(context, "F", "123456");
    folder.AddDirectory("C:\\docs");
    EXPECT_FALSE(folder.IsEncrypted());
    EXPECT_EQ(folder.State, fsUnknown);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Could not open the folder");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
}

TEST_F(DefinitionFile, AFailedWriteOnOneDriveChangesNoDrive) {
    drives.MakeDirectory("C:\\docs");
    drives.MakeDirectory("D:\\pics");
    auto folder = MakeFolder("Old", "password1", {"C:\\docs", "D:\\pics"});
    const std::string c = DefinitionBytes(*folder, 'C');
    const std::string d = DefinitionBytes(*folder, 'D');

    // The faulty platform wraps the real one and injects a write fault only on paths starting with
    // "D:", at the position given to FailAt.
    FaultyPlatform faulty(drives.Platform());
    faulty.FailOnlyPaths([](const std::string& p) { return p.rfind("D:", 0) == 0; });
    faulty.FailAt(FaultKind::Write, 2);
    EngineContext failing = context;
    failing.platform = &faulty;
    TFolder copy(failing, "New", folder->FileId);
    // The copy is marked decrypted by hand so WriteDefinition writes a plain section with the new
    // name and password.
    copy.State = fsDecrypted;
    copy.SetPassword("password2");
    copy.SetDirectories(folder->Directories);
    EXPECT_FALSE(copy.WriteDefinition());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Error when writing to the folder\r\rNew");
    EXPECT_EQ(ui.messages[0].caption, "Brackenshade - Write error");
    // The failed write on D must leave C's file byte-for-byte as before too, and no staged ".NEW"
    // file may remain in C's folder directory.
    EXPECT_BYTES_EQ(DefinitionBytes(*folder, 'C'), c);
    EXPECT_BYTES_EQ(DefinitionBytes(*folder, 'D'), d);
    EXPECT_FALSE(drives.Platform().Exists("C:\\Brackenshade.DIR\\" + folder->FileId + ".NEW"));
}

TEST(Checksum, FollowsTheSignedWrapAndTheReduction) {
    const std::uint8_t abc[256] = {3, 'a', 'b', 'c'};
    // The block is 3 + 'a' + 'b' + 'c' = 3 + 97 + 98 + 99 = 297; the 252 zero bytes add nothing.
    EXPECT_EQ(AddToChecksum(0, abc, sizeof abc), 297);
    const std::uint8_t ten = 10, seven = 7, one = 1;
    // 2147483640 + 10 = 2147483650, which wraps to 2147483650 - 4294967296 = -2147483646.
    EXPECT_EQ(AddToChecksum(2147483640, &ten, 1), -2147483646);
    // 2147483640 + 7 lands exactly on 2147483647, the int32 maximum, and the reduction turns that
    // value into 0.
    EXPECT_EQ(AddToChecksum(2147483640, &seven, 1), 0);
    EXPECT_EQ(AddToChecksum(-5, &one, 1), -4);
    // The fast path and the byte-by-byte path agree across the wrap.
    std::uint8_t many[4096];
    // Byte values i*37 truncated to 8 bits give a varied 4096-byte run. Starting at 2147000000,
    // the sum crosses the wrap partway through.
    for (std::size_t i = 0; i < sizeof many; ++i)
        many[i] = static_cast<std::uint8_t>(i * 37);
    std::int32_t slow = 2147000000;
    // The reference sum is built one byte per call, the path that takes no shortcut.
    for (std::uint8_t b : many)
        slow = AddToChecksum(slow, &b, 1);
    EXPECT_EQ(AddToChecksum(2147000000, many, sizeof many), slow);
}

using Wipe = EngineTest;

TEST_F(Wipe, OverwritesThenDeletesAndSparesOtherHardLinks) {
    // The 25000-byte file is given read-only and hidden attributes below, which must not stop the
    // wipe.
    ASSERT_TRUE(drives.WriteFile("C:\\a.txt", std::string(25000, 'x')));
    ASSERT_TRUE(drives.WriteFile("C:\\b.txt", "keep me"));
    // b2.txt is a second hard link to b.txt's data; after b.txt is wiped its content must still
    // read "keep me".
    ASSERT_EQ(::link(drives.HostPath("C:\\b.txt").c_str(), drives.HostPath("C:\\b2.txt").c_str()),
              0);
    // An empty file id is enough here: wiping does not touch any definition file.
    TFolder folder(context, "F", "");
    drives.Platform().SetAttributes("C:\\a.txt", faReadOnly | faHidden | faArchive);
    EXPECT_TRUE(folder.WipeFile("C:\\a.txt"));
    EXPECT_FALSE(drives.Platform().Exists("C:\\a.txt"));
    EXPECT_TRUE(folder.WipeFile("C:\\b.txt"));
    EXPECT_FALSE(drives.Platform().Exists("C:\\b.txt"));
    EXPECT_BYTES_EQ(drives.ReadFile("C:\\b2.txt"), "keep me");

    // A missing file makes WipeFile return false and show one warning naming the path after a
    // CR-LF.
    EXPECT_FALSE(folder.WipeFile("C:\\missing.txt"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Could not remove the file\r\nC:\\missing.txt");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(ui.messages[0].caption, "Brackenshade - Error");
}

} // namespace
} // namespace bs::test
