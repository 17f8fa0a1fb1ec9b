// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EngineFixture.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "cipher/Blowfish.h"
#include "common/Cp1252.h"
#include "common/LittleEndian.h"
#include "common/ShortString.h"
#include "engine/ArchiveFormat.h"
#include "lang/Catalogue.h"

namespace bs::test {

namespace {

// Works on a copy, so the caller's enciphered bytes stay as read.
std::string Decipher(const TBlowfish& cipher, const std::string& bytes) {
    std::string out = bytes;
    cipher.DecryptBuffer(out.data(), HighIndexFor(out.size()));
    return out;
}

// Reads a little-endian integer at an offset that the callers have already checked lies within s.
std::int32_t Int32(const std::string& s, std::size_t at) {
    return GetInt32LE(reinterpret_cast<const std::uint8_t*>(s.data()) + at);
}

// Adds the bytes to a running checksum.
std::int32_t Sum(std::int32_t c, const std::string& bytes) {
    return AddToChecksum(c, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

// Walks the layout in order: a 256-byte name, a 4-byte directory count, 256 bytes per directory
// and the 16-byte enciphered password block. Anything after that is the archive: 304-byte
// enciphered entry headers, each followed by its data padded to a multiple of 8, then an 8-byte
// trailer of count and checksum. A short read at any step returns with wellFormed still false.
ParsedDefinition ParseDefinition(const std::string& bytes, const std::string& key) {
    ParsedDefinition def;
    std::size_t at = 0;
    // When fewer than n bytes remain, take fails without advancing.
    auto take = [&](std::size_t n, std::string& out) {
        if (at + n > bytes.size())
            return false;
        out = bytes.substr(at, n);
        at += n;
        return true;
    };
    std::string block;
    if (!take(256, block))
        return def;
    def.name = GetShortString(reinterpret_cast<const std::uint8_t*>(block.data()), 256);
    std::int32_t c = Sum(0, block);
    if (!take(4, block))
        return def;
    const std::int32_t n = Int32(block, 0);
    c = Sum(c, block);
    for (std::int32_t i = 0; i < n; ++i) {
        if (!take(256, block))
            return def;
        def.directories.push_back(
            GetShortString(reinterpret_cast<const std::uint8_t*>(block.data()), 256));
        c = Sum(c, block);
    }
    if (!take(16, block))
        return def;
    const TBlowfish cipher(key);
    def.passwordBlock = Decipher(cipher, block);
    c = Sum(c, def.passwordBlock);
    // Any bytes after the password block mean an archive, even if they are only a trailer.
    def.hasArchive = at != bytes.size();
    if (!def.hasArchive) {
        def.wellFormed = true;
        return def;
    }
    if (bytes.size() < at + 8)
        return def;
    // The number of entries is read from the end of the file, so the walk knows how many to
    // expect.
    const std::int32_t count = Int32(bytes, bytes.size() - 8);
    for (std::int32_t i = 0; i < count; ++i) {
        if (!take(304, block))
            return def;
        const std::string header = Decipher(cipher, block);
        c = Sum(c, header);
        ArchiveEntry entry;
        entry.path = GetShortString(reinterpret_cast<const std::uint8_t*>(header.data()), 256);
        // Header layout: path in bytes 0 to 255, reserved bytes 256 to 279, size at 280, time at
        // 284, attributes at 288, tail at 292 to 303.
        entry.size = Int32(header, 280);
        entry.time = Int32(header, 284);
        entry.attr = Int32(header, 288);
        entry.tail = header.substr(292, 12);
        entry.reserved = header.substr(256, 24);
        if (!take(RoundUp8(static_cast<std::size_t>(entry.size)), block))
            return def;
        // Each piece of up to 8192 bytes is enciphered on its own.
        for (std::size_t p = 0; p < block.size(); p += 8192) {
            const std::string piece = Decipher(cipher, block.substr(p, 8192));
            entry.data += piece;
        }
        // The checksum covers the padding: for "hello", all 8 deciphered bytes are summed before
        // the data is cut back to 5.
        c = Sum(c, entry.data);
        entry.data.resize(static_cast<std::size_t>(entry.size));
        def.entries.push_back(entry);
    }
    if (!take(8, block))
        return def;
    def.storedCount = Int32(block, 0);
    def.storedChecksum = Int32(block, 4);
    def.computedChecksum = c;
    // Both counts have to agree and every byte has to be used. Eight zeros before the trailer give
    // a stored count of 0 against 1, and a second copy of the trailer leaves bytes over.
    def.wellFormed = at == bytes.size() && def.storedCount == count;
    return def;
}

EngineTest::EngineTest() {
    // English is selected so that the tests can compare message texts with English strings.
    SelectLanguage("english");
    std::filesystem::create_directories(drives.ConfigDir());
    context.platform = &drives.Platform();
    context.ui = &ui;
    context.settingsFile = drives.ConfigDir() + "/Brackenshade.INI";
}

EngineTest::~EngineTest() = default;

// Makes a folder and writes its definition, failing the test if the write reports an error.
std::unique_ptr<TFolder> EngineTest::MakeFolder(const std::string& name,
                                                const std::string& password,
                                                const std::vector<std::string>& directories) {
    auto folder = std::make_unique<TFolder>(context, name, "");
    folder->IsEncrypted();
    folder->SetPassword(password);
    folder->SetDirectories(directories);
    EXPECT_TRUE(folder->WriteDefinition()) << MessagesOf(ui);
    return folder;
}

std::unique_ptr<TFolderSet> EngineTest::LoadSet() {
    return TFolderSet::Create(context);
}

// Walks the directories depth-first with a stack, skipping . and .., and records only files. Each
// file is keyed by its DOS path with its bytes, attributes, mode and time; directories themselves
// leave no entry.
Tree EngineTest::Snapshot(const std::vector<std::string>& directories) {
    Tree tree;
    Platform& platform = drives.Platform();
    std::vector<std::string> pending = directories;
    while (!pending.empty()) {
        const std::string dir = pending.back();
        pending.pop_back();
        std::vector<SearchRec> entries;
        platform.FindFiles(dir + "\\*.*", faAnyFile & ~faVolumeId, entries);
        for (const SearchRec& rec : entries) {
            if (rec.Name == "." || rec.Name == "..")
                continue;
            const std::string path = dir + "\\" + rec.Name;
            if (rec.Attr & faDirectory) {
                pending.push_back(path);
                continue;
            }
            FileState state;
            state.bytes = drives.ReadFile(path);
            state.attr = rec.Attr;
            state.mode = platform.GetMode(path);
            state.time = rec.Time;
            tree[path] = state;
        }
    }
    return tree;
}

std::string EngineTest::DefinitionBytes(const TFolder& folder, char letter) {
    return drives.ReadFile(folder.DefinitionFile(letter));
}

// Writes TrashFiles as "1" or "0" in the Settings section of the test's settings file.
void EngineTest::SetTrashFiles(bool on) {
    drives.Platform().WriteProfileString(context.settingsFile, "Settings", "TrashFiles",
                                         on ? "1" : "0");
}

// The time is set through a write handle that is released before the attributes are set, so a
// read-only attribute is applied only after the time has been written.
void EngineTest::Touch(const std::string& dosPath, int attr, std::int32_t dosTime) {
    Platform& platform = drives.Platform();
    auto file = platform.OpenWrite(dosPath);
    ASSERT_TRUE(file) << dosPath;
    ASSERT_TRUE(file->SetDosTime(dosTime));
    file.reset();
    ASSERT_TRUE(platform.SetAttributes(dosPath, attr)) << dosPath;
}

// Converts each caption and text from CP1252 to UTF-8 so that gtest failure output is readable.
std::string MessagesOf(const ScriptedUi& ui) {
    std::string all;
    for (const RecordedMessage& m : ui.messages)
        all += "[" + Cp1252ToUtf8(m.caption) + "] " + Cp1252ToUtf8(m.text) + "\n";
    return all;
}

} // namespace bs::test

namespace bs::test {

// Writes the same layout that ParseDefinition reads. The checksum is summed over the plain bytes
// before they are enciphered, and the trailer is neither summed nor enciphered. A checksumDelta of
// 1 stores a checksum one higher than the computed one.
std::string BuildArchive(const std::string& name, const std::vector<std::string>& dirs,
                         const std::string& password, const std::vector<PlannedEntry>& entries,
                         std::int32_t checksumDelta) {
    const TBlowfish cipher(password);
    std::string out;
    std::int32_t c = 0;
    auto plain = [&](const std::string& bytes) {
        c = Sum(c, bytes);
        out += bytes;
    };
    auto enciphered = [&](std::string bytes) {
        c = Sum(c, bytes);
        cipher.EncryptBuffer(bytes.data(), HighIndexFor(bytes.size()));
        out += bytes;
    };
    auto block = [](const std::string& text, std::size_t size) {
        std::string b(size, '\0');
        PutShortString(reinterpret_cast<std::uint8_t*>(b.data()), size, text);
        return b;
    };
    auto int32 = [](std::int32_t v) {
        std::string s(4, '\0');
        PutInt32LE(reinterpret_cast<std::uint8_t*>(s.data()), v);
        return s;
    };
    plain(block(name, 256));
    plain(int32(static_cast<std::int32_t>(dirs.size())));
    for (const std::string& d : dirs)
        plain(block(d, 256));
    enciphered(block(password, 16));
    for (const PlannedEntry& e : entries) {
        std::string header = block(e.path, 304);
        // A sizeOverride of zero or more records a size that need not match the data, as in the 1
        // << 30 case.
        const std::int32_t size =
            e.sizeOverride >= 0 ? e.sizeOverride : static_cast<std::int32_t>(e.data.size());
        PutInt32LE(reinterpret_cast<std::uint8_t*>(header.data()) + 280, size);
        PutInt32LE(reinterpret_cast<std::uint8_t*>(header.data()) + 284, e.time);
        PutInt32LE(reinterpret_cast<std::uint8_t*>(header.data()) + 288, e.attr);
        // The mode is written only when it is set, as "LXMD" at 292 followed by the mode at 296.
        if (e.mode >= 0) {
            std::memcpy(header.data() + 292, "LXMD", 4);
            PutInt32LE(reinterpret_cast<std::uint8_t*>(header.data()) + 296, e.mode);
        }
        enciphered(header);
        std::string data = e.data;
        // The data is padded with zeros to a multiple of 8, and the padding is part of the
        // checksum.
        data.resize(RoundUp8(data.size()), '\0');
        enciphered(data);
    }
    out += int32(static_cast<std::int32_t>(entries.size()));
    out += int32(c + checksumDelta);
    return out;
}

// A xorshift generator that takes the top byte of its state at each step, so the same size and
// seed always give the same bytes.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::string s(size, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (char& ch : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        ch = static_cast<char>(x >> 24);
    }
    return s;
}

} // namespace bs::test
