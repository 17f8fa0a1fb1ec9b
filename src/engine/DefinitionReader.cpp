// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DefinitionReader.h"

#include <algorithm>

#include "cipher/Blowfish.h"
#include "common/LittleEndian.h"
#include "common/SecureZero.h"
#include "common/ShortString.h"
#include "engine/DirectoryBlocks.h"
#include "engine/EngineSupport.h"
#include "engine/StrongDefinition.h"
#include "platform/Platform.h"

namespace bs {

namespace {

// Directory blocks are read this many at a time: a damaged count in front of a large archive
// is found out by its first blocks, and never makes the reader hold the archive.
constexpr std::int64_t kBlocksPerRead = 16;

bool SameKeys(const strong::PlainPart& a, const strong::PlainPart& b) {
    return a.kdf.opsLimit == b.kdf.opsLimit && a.kdf.memLimit == b.kdf.memLimit &&
           a.salt == b.salt && a.publicKey == b.publicKey && a.wrapNonce == b.wrapNonce &&
           a.wrappedKey == b.wrappedKey && a.name == b.name && a.directories == b.directories &&
           a.version == b.version && a.fileId == b.fileId && a.driveLetter == b.driveLetter &&
           a.run == b.run && a.hasRecovery == b.hasRecovery && a.recoveryNonce == b.recoveryNonce &&
           a.recoveryWrappedKey == b.recoveryWrappedKey && a.writerPublicKey == b.writerPublicKey;
}

// From version 2 on an archive carries its encryption's identity, never zero in either part (a
// time of 0 or an id of zeros is no encryption's), and a decrypted folder's file the empty one.
bool RunIdentityInRange(const strong::PlainPart& part, bool archive) {
    if (part.version < 2)
        return true;
    if (!archive)
        return part.run.Empty();
    return part.run.time != 0 && std::any_of(part.run.id.begin(), part.run.id.end(),
                                             [](std::uint8_t b) { return b != 0; });
}

// The FileId a definition file's name gives it: its name up to the first dot.
std::string FileIdOfPath(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.find('.'));
}

void ReadStrong(File& file, std::int64_t size, const std::string& fileId, DriveDefinition& out) {
    out.format = FolderFormat::Strong;
    StrongDefinition definition;
    const strong::Status status =
        file.Seek(0) ? ReadStrongDefinition(file, definition) : strong::Status::ReadFailed;
    if (status != strong::Status::Ok) {
        out.status = DefinitionStatus::Damaged;
        out.newerVersion = status == strong::Status::NewerVersion;
        return;
    }
    // A file of the second version names its folder and drive: one found under another
    // folder's name or on another drive was put there, and is checked no further.
    if (definition.part.version >= 2 &&
        (definition.part.fileId != fileId || definition.part.driveLetter != out.drive)) {
        out.name = definition.name;
        out.strongKeys = definition.part;
        out.strongKeys.name.clear();
        out.strongKeys.directories.clear();
        out.status = DefinitionStatus::Misplaced;
        return;
    }
    // The name comes first, as in the given format: a refusal names the folder.
    out.name = definition.name;
    for (const std::string& dir : definition.directories) {
        if (!IsValidDirectoryBlock(out.drive, dir)) {
            out.status = DefinitionStatus::BadDirectory;
            return;
        }
    }
    out.directories = definition.directories;
    out.strongKeys = definition.part;
    out.strongKeys.name.clear();
    out.strongKeys.directories.clear();
    out.archive = file.Position() != size;
    out.status = RunIdentityInRange(definition.part, out.archive) ? DefinitionStatus::Sound
                                                                  : DefinitionStatus::Damaged;
}

// The given format's section after its name block and count: its directory blocks and its
// password block, in one read while there are few directories.
void ReadGivenRest(File& file, std::int64_t size, std::int64_t count, DriveDefinition& out) {
    // Blocks past the end of the file are not asked for: the file is cut short there.
    const std::int64_t fitting =
        std::max<std::int64_t>(0, (size - std::int64_t(kBlockSize + 4)) / std::int64_t(kBlockSize));
    const std::int64_t blocksThere = std::min(count, fitting);
    std::vector<std::uint8_t> buffer;
    out.status = DefinitionStatus::DirectoriesShort;
    for (std::int64_t done = 0;;) {
        const std::int64_t blocks = std::min(blocksThere - done, kBlocksPerRead);
        const bool withPassword = done + blocks == count;
        const std::size_t want =
            static_cast<std::size_t>(blocks) * kBlockSize + (withPassword ? kPasswordBlock : 0);
        if (want == 0)
            break;
        buffer.assign(want, 0);
        const std::int64_t got = std::max<std::int64_t>(0, file.Read(buffer.data(), want));
        const std::int64_t whole = std::min(blocks, got / std::int64_t(kBlockSize));
        for (std::int64_t i = 0; i < whole; ++i) {
            std::string dir = GetShortString(buffer.data() + i * kBlockSize, kBlockSize);
            // One directory no folder could hold makes the whole file damaged, whoever wrote it.
            if (!IsValidDirectoryBlock(out.drive, dir)) {
                out.directories.clear();
                out.status = DefinitionStatus::BadDirectory;
                break;
            }
            out.directories.push_back(std::move(dir));
        }
        if (out.status == DefinitionStatus::BadDirectory || whole < blocks)
            break; // the directories read so far are kept
        done += whole;
        if (withPassword) {
            if (got == std::int64_t(want)) {
                std::copy_n(buffer.data() + blocks * kBlockSize, kPasswordBlock,
                            out.passwordCode.begin());
                // A decrypted folder's file ends right after the password block.
                out.archive = file.Position() != size;
                out.status = DefinitionStatus::Sound;
            } else {
                out.status = DefinitionStatus::PasswordShort;
            }
            break;
        }
        if (done == blocksThere)
            break;
    }
    SecureZero(buffer.data(), buffer.size());
}

} // namespace

DriveDefinition::~DriveDefinition() {
    SecureZero(passwordCode.data(), passwordCode.size());
}

std::string DriveDefinition::StoredPassword() const {
    if (format != FolderFormat::Given || status != DefinitionStatus::Sound || archive)
        return {};
    std::uint8_t block[kPasswordBlock];
    std::copy(passwordCode.begin(), passwordCode.end(), block);
    const TBlowfish cipher(kFixedKey);
    cipher.DecryptBuffer(block, HighIndexFor(kPasswordBlock));
    std::string password = GetShortString(block, kPasswordBlock);
    SecureZero(block, sizeof block);
    return password;
}

bool operator==(const DriveDefinition& a, const DriveDefinition& b) {
    return a.drive == b.drive && a.status == b.status && a.remembered == b.remembered &&
           a.format == b.format && a.name == b.name && a.directories == b.directories &&
           a.passwordCode == b.passwordCode && SameKeys(a.strongKeys, b.strongKeys) &&
           a.archive == b.archive;
}

namespace {

// The definition file at path read as it is, whoever it belongs to.
DriveDefinition ReadDefinitionFile(Platform& platform, char drive, const std::string& path) {
    DriveDefinition out;
    out.drive = drive;
    auto file = platform.OpenRead(path);
    const std::int64_t size = file ? file->Size() : -1;
    if (size < 0) {
        out.status = DefinitionStatus::Unopenable;
        return out;
    }
    std::uint8_t head[kBlockSize + 4];
    const std::int64_t got = file->Read(head, sizeof head);
    if (got >= std::int64_t(strong::kMagic.size()) && LooksStrong(head)) {
        ReadStrong(*file, size, FileIdOfPath(path), out);
        return out;
    }
    if (got < std::int64_t(kBlockSize)) {
        out.status = DefinitionStatus::NameShort;
        return out;
    }
    out.name = GetShortString(head, kBlockSize);
    if (got < std::int64_t(sizeof head)) {
        out.status = DefinitionStatus::CountShort;
        return out;
    }
    const std::int64_t count = GetInt32LE(head + kBlockSize);
    if (count < 0) {
        out.status = DefinitionStatus::NegativeCount;
        return out;
    }
    ReadGivenRest(*file, size, count, out);
    return out;
}

} // namespace

DriveDefinition ReadDriveDefinition(Platform& platform, char drive, const std::string& path) {
    DriveDefinition out;
    out.drive = drive;
    if (!platform.Exists(path))
        return out;
    // A file of someone else's (or a link to one) is not ours to read.
    if (platform.GetOwnership(path) != Ownership::Own) {
        out.status = DefinitionStatus::Foreign;
        return out;
    }
    return ReadDefinitionFile(platform, drive, path);
}

std::string ReadNameForDisplay(Platform& platform, char drive, const std::string& path) {
    // Opening for reading takes plain files only, never through a link, and never waits.
    const DriveDefinition read = ReadDefinitionFile(platform, drive, path);
    switch (read.status) {
    case DefinitionStatus::Absent:
    case DefinitionStatus::Unopenable:
    case DefinitionStatus::NameShort:
    case DefinitionStatus::Damaged:
        return {};
    default:
        return read.name;
    }
}

} // namespace bs
