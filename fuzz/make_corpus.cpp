// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the committed seed corpus of the fuzz targets: make_corpus <dir> fills
// <dir>/fuzz_definition_readers, <dir>/fuzz_decrypt and <dir>/fuzz_settings. Archives come from
// the engine tests' BuildArchive and definition sections from the engine's own writer, so the
// seeds are real files; the damaged ones are cut or changed from them. Everything is fixed:
// running it again writes the same bytes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/LittleEndian.h"
#include "common/Random.h"
#include "config/MasterPassword.h"
#include "engine/EngineFixture.h"
#include "engine/Foldset.h"
#include "lang/Catalogue.h"
#include "support/ScriptedUi.h"
#include "support/TempDrives.h"

namespace {

using namespace bs;
using bs::test::BuildArchive;
using bs::test::PlannedEntry;
using bs::test::RandomBytes;

namespace fs = std::filesystem;

// Every seed that needs a password uses this one, except two: decrypted-15-char-password and
// other-password, which differs from it only in the case of its first letter.
constexpr const char* kPassword = "secret123"; // the fuzz targets decrypt with it

// Creates the directory on demand and truncates any earlier file of that name, so a rerun replaces
// the seeds. A failed flush ends the program with exit code 1 rather than letting main return 0.
void Write(const fs::path& dir, const std::string& name, const std::string& bytes) {
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
        std::exit(1);
    }
}

// A definition section as WriteDefinition writes it for a decrypted folder.
std::string DecryptedDefinition(const std::string& name, const std::vector<std::string>& dirs,
                                const std::string& password) {
    // The definition is written on a temporary drive C with a scripted UI. Any message the UI
    // collected counts as failure, just like a false return from WriteDefinition.
    TempDrives drives{'C'};
    ScriptedUi ui;
    EngineContext context{&drives.Platform(), &ui, drives.ConfigDir() + "/Brackenshade.INI"};
    TFolder folder(context, name, "123456");
    folder.State = fsDecrypted;
    folder.SetPassword(password);
    folder.SetDirectories(dirs);
    if (!folder.WriteDefinition() || !ui.messages.empty()) {
        std::fprintf(stderr, "WriteDefinition failed\n");
        std::exit(1);
    }
    return drives.ReadFile(folder.DefinitionFile('C'));
}

// Takes the string by value, so the caller's section stays intact. Overwrites the four bytes at
// `at` with `value`, so at + 4 must lie within the string.
std::string WithInt32(std::string bytes, std::size_t at, std::int32_t value) {
    PutInt32LE(reinterpret_cast<std::uint8_t*>(bytes.data()) + at, value);
    return bytes;
}

void DefinitionSeeds(const fs::path& dir) {
    const std::string section =
        DecryptedDefinition("Docs", {"C:\\docs", "C:\\Users\\Ann\\M\xfasica"}, kPassword);
    Write(dir, "decrypted-two-dirs", section);
    Write(dir, "decrypted-15-char-password",
          DecryptedDefinition("Fifteen", {"C:\\docs"}, "123456789012345"));
    const std::string encrypted =
        BuildArchive("Docs", {"C:\\docs"}, kPassword,
                     {{"C:\\docs\\a.txt", "hello"}, {"C:\\docs\\big.bin", RandomBytes(8193, 1)}});
    Write(dir, "encrypted-two-entries", encrypted);
    Write(dir, "encrypted-empty-archive", BuildArchive("Docs", {"C:\\docs"}, kPassword, {}));
    Write(dir, "empty", "");
    // These three cut seeds keep the first 100, 258 and 400 bytes of the same section.
    Write(dir, "cut-in-name", section.substr(0, 100));
    Write(dir, "cut-in-count", section.substr(0, 258));
    Write(dir, "cut-in-directory", section.substr(0, 400));
    // Drops only the last five bytes, while the next seed adds one zero byte, so the reader meets
    // files both just short of and just past the written size.
    Write(dir, "cut-in-password-block", section.substr(0, section.size() - 5));
    Write(dir, "one-byte-after-password-block", section + '\0');
    Write(dir, "count-beyond-the-file", WithInt32(section, 256, 1000));
    Write(dir, "negative-count", WithInt32(section, 256, -1));
    // Removes the 512 bytes from 260 to 771 first, then writes 0 into the four bytes at 256. The
    // offset therefore refers to the unchanged start of the section.
    Write(dir, "zero-count", WithInt32(section.substr(0, 260) + section.substr(772), 256, 0));
    std::string unnamed = section;
    unnamed[0] = '\0';
    Write(dir, "empty-name", unnamed);
}

void DecryptSeeds(const fs::path& dir) {
    const std::vector<std::string> dirs = {"C:\\docs"};
    PlannedEntry hidden{"C:\\docs\\a.txt", "new a"}; // replaces the file the run finds there
    hidden.attr = faArchive | faHidden | faReadOnly;
    PlannedEntry big{"C:\\docs\\sub\\deep\\big.bin", RandomBytes(8193, 2)};
    big.mode = 0640;
    // Kept in a variable because the two cut seeds below are taken from it.
    const std::string twoEntries = BuildArchive("Docs", dirs, kPassword, {hidden, big});
    Write(dir, "two-entries", twoEntries);
    Write(dir, "empty-archive", BuildArchive("Docs", dirs, kPassword, {}));
    Write(dir, "empty-file-entry", BuildArchive("Docs", dirs, kPassword, {{"C:\\docs\\e", ""}}));
    Write(dir, "accented-name",
          BuildArchive("Docs", dirs, kPassword,
                       {{"C:\\docs\\Caf\xe9\\r\xe9sum\xe9.txt", "caf\xe9"}}));
    Write(dir, "entry-from-another-drive",
          BuildArchive("Docs", dirs, kPassword, {{"D:\\docs\\d.txt", "from D"}}));
    Write(dir, "wrong-checksum", BuildArchive("Docs", dirs, kPassword, {hidden}, 1));
    Write(dir, "other-password", BuildArchive("Docs", dirs, "Secret123", {hidden}));
    Write(
        dir, "size-beyond-the-file",
        BuildArchive("Docs", dirs, kPassword, {{"C:\\docs\\a.txt", "x", 0, faArchive, -1, 9000}}));
    Write(dir, "climbs-out",
          BuildArchive("Docs", dirs, kPassword, {{"C:\\docs\\..\\outside.txt", "escaped"}}));
    Write(dir, "climbs-out-by-slash",
          BuildArchive("Docs", dirs, kPassword, {{"C:\\docs\\a/../../outside.txt", "escaped"}}));
    // Cuts the last 4000 bytes here and the last 3 in the next seed. Both keep every byte before
    // the cut unchanged.
    Write(dir, "cut-in-data", twoEntries.substr(0, twoEntries.size() - 4000));
    Write(dir, "cut-in-trailer", twoEntries.substr(0, twoEntries.size() - 3));
    Write(dir, "decrypted", DecryptedDefinition("Docs", dirs, kPassword));
}

void SettingsSeeds(const fs::path& dir) {
    // Seeds the generator before encoding, so the master-password code is the same on each run,
    // and so is every settings seed that embeds it.
    RandSeed(1234);
    const std::string code = EncodeMasterPasswordWithCurrentSeed("Master pw 1");
    Write(dir, "typical",
          "[Settings]\r\nAutoEncrypt=1\r\nTrashFiles=0\r\nPassword=" + code + "\r\n");
    // Covers a lowercase section name, spaces around '=' and around values, a word and hex numbers
    // as values, a key repeated in the section, and the same key again under another section.
    Write(dir, "edge-values",
          "[settings]\nAutoEncrypt = yes\nTrashFiles= 0x1 \nPassword=*!\n"
          "AutoEncrypt=2\n[Other]\nTrashFiles=0\n");
    // -2147483648 and 0xFFFFFFFF are the extremes of signed and unsigned 32-bit values. The
    // overflow seed goes one past each, with 2147483648 and 0x100000000.
    Write(dir, "numbers",
          "[Settings]\nAutoEncrypt=-2147483648\nTrashFiles=0xFFFFFFFF\n"
          "Password=" +
              code + "\n");
    Write(dir, "overflow",
          "[Settings]\nAutoEncrypt=2147483648\nTrashFiles=0x100000000\n"
          "Password=*\"aaa\n");
    Write(dir, "no-trashfiles", "[Settings]\nAutoEncrypt=0\nPassword=" + code);
    Write(dir, "empty", "");
    // Begins with the byte order mark the name gives and leaves the first section header unclosed,
    // then opens a proper one further on.
    Write(dir, "bom-and-open-bracket",
          "\xEF\xBB\xBF[Settings\nAutoEncrypt=0x\nTrashFiles=+1\n[Settings]\nPassword=x\n");
    Write(dir, "lone-carriage-return-at-the-end", "[Settings]\r\nAutoEncrypt=1\r");
    Write(dir, "long-value", "[Settings]\nPassword=*$" + std::string(1200, 'a') + "\n");
    Write(dir, "entry-to-write",
          "Other Section\t Key \t value with spaces \n[Settings]\n"
          "AutoEncrypt=1\nPassword=" +
              code + "\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_corpus <corpus directory>\n");
        return 2;
    }
    // The catalogue is selected before any seed is built, since DecryptedDefinition and
    // BuildArchive run engine code.
    SelectLanguage("english");
    const fs::path root = argv[1];
    DefinitionSeeds(root / "fuzz_definition_readers");
    DecryptSeeds(root / "fuzz_decrypt");
    SettingsSeeds(root / "fuzz_settings");
    return 0;
}
