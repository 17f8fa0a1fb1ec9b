// SPDX-License-Identifier: GPL-3.0-or-later
// Decrypt given the right password and a damaged or hostile archive. The input is the whole
// definition file of a folder whose one directory is C:\docs; the seeds are real archives
// under the password "secret123". Besides libFuzzer's byte mutations, a mutator that knows the
// layout deciphers the archive, changes entry headers (paths, sizes, attributes) or the plain
// data, and enciphers it again, so that hostile headers are reached and not only noise; it
// also rewrites the plain directory blocks of the definition section.
//
// After every run: nothing outside C:\docs and the folder directory changed; a run that did
// not decrypt the folder left its archive byte for byte and said why (a wrong password is the
// caller's message); a decrypted folder's file is a definition section only.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "cipher/Blowfish.h"
#include "common/LittleEndian.h"
#include "engine/FolderDiskState.h"
#include "engine/Foldset.h"
#include "lang/Catalogue.h"
#include "support/ScriptedUi.h"
#include "support/TempDrives.h"

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

using namespace bs;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kFileId = "123456";
constexpr const char* kPassword = "secret123";
constexpr const char* kDocs = "C:\\docs";
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// ---- the run ----------------------------------------------------------------------------

struct World {
    World() {
        SelectLanguage("english");
        drives.MakeDirectory(FolderDirectory('C'));
        drives.MakeDirectory(kDocs);
        // Neighbours a hostile path would reach for.
        drives.WriteFile("C:\\outside.txt", "outside");
        drives.WriteFile("C:\\docsX\\a.txt", "a sibling that shares the prefix");
        drives.WriteFile("C:\\other\\deep\\a.txt", "elsewhere on the drive");
        definition = FolderDirectory('C') + "\\" + kFileId + ".FLD";
        hostDocs = drives.HostPath(kDocs);
        hostFolderDir = drives.HostPath(FolderDirectory('C'));
        outside = Outside();
    }

    // Everything on the drive but the folder's directory and the folder directory, and the
    // configuration but the drives each folder spans, which a run records as it writes.
    fuzz::HostTree Outside() const {
        fuzz::HostTree tree = fuzz::Without(fuzz::SnapshotTree(drives.Root()),
                                            {"drive-c/docs", "drive-c/Brackenshade.DIR"});
        tree.erase("config/FolderDrives.INI");
        return tree;
    }

    TempDrives drives{'C'};
    std::string definition, hostDocs, hostFolderDir;
    fuzz::HostTree outside;
};

World& TheWorld() {
    fuzz::PreferMemoryBackedTemp();
    static World world;
    return world;
}

bool IsDefinitionSectionOnly(const std::string& bytes) {
    if (bytes.size() < 276)
        return false;
    const std::int64_t n = GetInt32LE(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 256);
    return n >= 0 && 276 + 256 * n == static_cast<std::int64_t>(bytes.size());
}

std::string Messages(const ScriptedUi& ui) {
    std::string all;
    for (const RecordedMessage& m : ui.messages)
        all += "[" + m.caption + "] " + m.text + "\n";
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& world = TheWorld();
    const std::string archive(reinterpret_cast<const char*>(data), size);
    fuzz::ClearDirectory(world.hostDocs);
    fuzz::ClearDirectory(world.hostFolderDir);
    // An existing file makes the replace prompt part of the run.
    FUZZ_CHECK(world.drives.WriteFile("C:\\docs\\a.txt", "old a"), "cannot write a.txt");
    FUZZ_CHECK(world.drives.WriteFile(world.definition, archive), "cannot write the input");

    ScriptedUi ui;
    ui.replace.defaultAnswer = rrYesToAll;
    EngineContext context;
    context.platform = &world.drives.Platform();
    context.ui = &ui;
    context.settingsFile = world.drives.ConfigDir() + "/Brackenshade.INI";
    // The drives a run remembers must not carry over to the next input, or a kept input
    // would not reproduce its failure on its own: each input starts with the folder's drive
    // remembered, so a definition file that lists no directory on it is still read.
    FUZZ_CHECK(RememberDrives(context, kFileId, "C"), "cannot write the remembered drives");

    TFolder folder(context, "Docs", kFileId);
    folder.Directories = {kDocs};
    const bool result = folder.Decrypt(kPassword);

    // The key a decryption proved is remembered in the configuration directory: the program's
    // own bookkeeping, gone before the next input like the remembered drives.
    std::filesystem::remove(world.drives.ConfigDir() + "/FolderKeys.INI");
    const fuzz::HostTree outside = world.Outside();
    FUZZ_CHECK(outside == world.outside,
               "outside the folder:\n" + fuzz::Difference(world.outside, outside) + Messages(ui));
    for (const auto& [name, contents] : fuzz::SnapshotTree(world.hostFolderDir))
        FUZZ_CHECK(name.compare(0, 7, std::string(kFileId) + ".") == 0,
                   "another file in the folder directory: " + name);

    const std::string after = fuzz::ReadHostFile(world.drives.HostPath(world.definition));
    if (folder.State == fsDecrypted) {
        // A drive without directories keeps no definition file once the folder is decrypted.
        const bool listsNoDirectory = size >= 260 && GetInt32LE(data + 256) == 0;
        FUZZ_CHECK(IsDefinitionSectionOnly(after) || (after.empty() && listsNoDirectory),
                   "a decrypted folder still has an archive\n" + Messages(ui));
    } else {
        FUZZ_CHECK(after == archive,
                   "the archive changed though the folder was not decrypted\n" + Messages(ui));
        if (result)
            FUZZ_CHECK(!ui.messages.empty(), "the run stopped without a word");
    }
    if (!result) {
        FUZZ_CHECK(folder.State == fsEncrypted, "a wrong password leaves the folder encrypted");
        FUZZ_CHECK(ui.messages.empty(),
                   "a wrong password is the caller's message\n" + Messages(ui));
        FUZZ_CHECK(fuzz::ReadHostFile(world.drives.HostPath("C:\\docs\\a.txt")) == "old a",
                   "a wrong password restored a file");
    }
    return 0;
}

// ---- the mutator ------------------------------------------------------------------------

namespace {

const TBlowfish& Cipher() {
    static const TBlowfish cipher(kPassword);
    return cipher;
}

std::int32_t Int32At(const Bytes& b, std::size_t at) {
    return GetInt32LE(b.data() + at);
}
void PutInt32At(Bytes& b, std::size_t at, std::int32_t v) {
    PutInt32LE(b.data() + at, v);
}

// Where the password block starts: after the name block, the count and its directory blocks.
std::size_t PasswordOffset(const Bytes& b) {
    if (b.size() < 260)
        return kNone;
    const std::int64_t n = Int32At(b, 256);
    if (n < 0 || 260 + 256 * n > static_cast<std::int64_t>(b.size()))
        return kNone;
    return static_cast<std::size_t>(260 + 256 * n);
}

// Deciphers (or enciphers) the whole blocks between the password block and the plain trailer:
// every part in between is made of blocks enciphered on their own.
void Transform(Bytes& b, bool decipher) {
    const std::size_t at = PasswordOffset(b);
    if (at == kNone || b.size() < at + 16)
        return;
    const std::size_t blocks = (b.size() - 8 - at) / 8;
    if (blocks == 0)
        return;
    const int high = HighIndexFor(blocks * 8);
    if (decipher)
        Cipher().DecryptBuffer(b.data() + at, high);
    else
        Cipher().EncryptBuffer(b.data() + at, high);
}

// The offsets of the entry headers that a reader of the plain view would meet.
std::vector<std::size_t> EntryHeaders(const Bytes& plain) {
    std::vector<std::size_t> headers;
    const std::size_t at = PasswordOffset(plain);
    if (at == kNone || plain.size() < at + 16 + 8)
        return headers;
    const std::size_t end = plain.size() - 8;
    std::size_t pos = at + 16;
    while (pos + 304 <= end && headers.size() < 64) {
        headers.push_back(pos);
        const std::int64_t size = Int32At(plain, pos + 280);
        if (size < 0)
            break;
        pos += 304 + ((static_cast<std::size_t>(size) + 7) & ~std::size_t(7));
    }
    return headers;
}

std::size_t EntryEnd(const Bytes& plain, std::size_t header) {
    const std::size_t size = static_cast<std::size_t>(std::max(0, Int32At(plain, header + 280)));
    return std::min(plain.size() - 8, header + 304 + ((size + 7) & ~std::size_t(7)));
}

void MutatePath(Bytes& plain, std::size_t header) {
    std::uint8_t path[256] = {};
    const std::size_t length = plain[header];
    std::memcpy(path, plain.data() + header + 1, length);
    const std::size_t changed = LLVMFuzzerMutate(path, length, 255);
    std::memset(plain.data() + header, 0, 256);
    plain[header] = static_cast<std::uint8_t>(changed);
    std::memcpy(plain.data() + header + 1, path, changed);
}

void MutateField(Bytes& plain, std::size_t header, std::minstd_rand& rng) {
    const std::int64_t left =
        static_cast<std::int64_t>(plain.size()) - 8 - static_cast<std::int64_t>(header) - 304;
    const std::int32_t sizes[] = {0,
                                  1,
                                  7,
                                  8,
                                  8191,
                                  8192,
                                  8193,
                                  -1,
                                  INT32_MAX,
                                  INT32_MIN,
                                  static_cast<std::int32_t>(left),
                                  static_cast<std::int32_t>(left + 1)};
    switch (rng() % 4) {
    case 0:
        PutInt32At(plain, header + 280, sizes[rng() % std::size(sizes)]);
        break;
    case 1: // attributes, read-only, hidden, system, directory, archive and more
        PutInt32At(plain, header + 288, static_cast<std::int32_t>(rng()));
        break;
    case 2:
        PutInt32At(plain, header + 284, static_cast<std::int32_t>(rng()));
        break;
    default: // the permission tag and bits
        std::memcpy(plain.data() + header + 292, "LXMD", 4);
        PutInt32At(plain, header + 296, static_cast<std::int32_t>(rng()));
        break;
    }
}

// A directory block of the definition section: its path mutated, or one a hostile writer
// would choose (the drive, its root, a climb, the folder directory, another drive).
void MutateDirectoryBlock(Bytes& plain, std::minstd_rand& rng) {
    const std::size_t at = PasswordOffset(plain);
    if (at == kNone || at == 260)
        return;
    const std::size_t block = 260 + 256 * (rng() % ((at - 260) / 256));
    static const char* const kHostile[] = {"C:",         "C:\\",           "C:\\docs\\..\\..",
                                           "C:\\docs\\", "C:\\docs/..",    "C:\\Brackenshade.DIR",
                                           "D:\\docs",   "C:\\docs\\.\\x", "C:\\docsX"};
    if (rng() % 2 == 0) {
        const std::string path = kHostile[rng() % std::size(kHostile)];
        std::memset(plain.data() + block, 0, 256);
        plain[block] = static_cast<std::uint8_t>(path.size());
        std::memcpy(plain.data() + block + 1, path.data(), path.size());
    } else {
        MutatePath(plain, block);
    }
}

// Another copy of an entry right after it (the same path twice), or an entry fewer; the
// trailer's count follows.
void CopyOrDropEntry(Bytes& plain, std::size_t header, std::size_t maxSize, bool copy) {
    const std::size_t end = EntryEnd(plain, header);
    const std::int32_t count = Int32At(plain, plain.size() - 8);
    if (copy) {
        if (plain.size() + (end - header) > maxSize)
            return;
        const Bytes entry(plain.begin() + header, plain.begin() + end);
        plain.insert(plain.begin() + end, entry.begin(), entry.end());
        PutInt32At(plain, plain.size() - 8, count + 1);
    } else {
        plain.erase(plain.begin() + header, plain.begin() + end);
        PutInt32At(plain, plain.size() - 8, count - 1);
    }
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned seed) {
    std::minstd_rand rng(seed);
    const unsigned strategy = rng() % 9;
    if (strategy < 3) // damage as a disk does it: bytes of the enciphered file
        return LLVMFuzzerMutate(data, size, maxSize);

    Bytes plain(data, data + size);
    Transform(plain, true);
    const std::vector<std::size_t> headers = EntryHeaders(plain);
    if (strategy == 8) {
        MutateDirectoryBlock(plain, rng);
    } else if (strategy < 5 || headers.empty()) {
        // The plain view as a whole: the definition section, headers, data, trailer.
        plain.resize(std::max(size, maxSize));
        plain.resize(LLVMFuzzerMutate(plain.data(), size, maxSize));
    } else {
        const std::size_t header = headers[rng() % headers.size()];
        if (strategy == 5)
            MutatePath(plain, header);
        else if (strategy == 6)
            MutateField(plain, header, rng);
        else
            CopyOrDropEntry(plain, header, maxSize, rng() % 2 == 0);
    }
    Transform(plain, false);
    if (plain.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, plain.data(), plain.size());
    return plain.size();
}
