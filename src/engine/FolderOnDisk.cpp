// Another program (the command-line tool beside the desktop program) may change a folder at any
// time: every command on a folder takes its lock and looks at the disk again before it acts, and
// what the disk holds wins over what was read before.
#include <utility>
#include <vector>

#include "cipher/Blowfish.h"
#include "common/LittleEndian.h"
#include "common/SecureZero.h"
#include "common/ShortString.h"
#include "engine/ArchiveFormat.h"
#include "engine/Commit.h"
#include "engine/DefinitionWriter.h"
#include "engine/DirectoryBlocks.h"
#include "engine/EngineSupport.h"
#include "engine/Folders.h"
#include "engine/StrongDefinition.h"
#include "lang/GlobalTexts.h"

namespace bs {

DiskFolder::~DiskFolder() {
    SecureClear(password);
}

namespace {

// A strong definition file: its plain part, checked as loading checks it.
bool ReadStrongDefinitionFile(File& file, const std::string& path, DiskFolder& out) {
    StrongDefinition definition;
    if (ReadStrongDefinition(file, definition) != strong::Status::Ok)
        return false;
    for (const std::string& dir : definition.directories)
        if (!IsValidDirectoryBlock(path[0], dir))
            return false;
    if (out.name.empty())
        out.name = definition.name;
    out.directories.insert(out.directories.end(), definition.directories.begin(),
                           definition.directories.end());
    out.format = FolderFormat::Strong;
    out.strongKeys = definition.part;
    out.strongKeys.name.clear();
    out.strongKeys.directories.clear();
    if (file.Position() != file.Size())
        out.state = fsEncrypted;
    return true;
}

// One definition file: its section in two reads; false when it cannot be read whole.
bool ReadDefinitionFile(Platform& platform, const std::string& path, DiskFolder& out) {
    auto file = platform.OpenRead(path);
    if (!file)
        return false;
    const std::int64_t size = file->Size();
    std::vector<std::uint8_t> bytes(kBlockSize + 4);
    const std::int64_t got = file->Read(bytes.data(), bytes.size());
    if (got >= std::int64_t(strong::kMagic.size()) && LooksStrong(bytes.data()))
        return file->Seek(0) && ReadStrongDefinitionFile(*file, path, out);
    if (got != std::int64_t(bytes.size()))
        return false;
    const std::int64_t count = GetInt32LE(bytes.data() + kBlockSize);
    if (count < 0 ||
        count > (size - std::int64_t(kBlockSize + 4 + kPasswordBlock)) / std::int64_t(kBlockSize))
        return false;
    const std::string name = GetShortString(bytes.data(), kBlockSize);
    bytes.assign(static_cast<std::size_t>(count) * kBlockSize + kPasswordBlock, 0);
    if (!ReadExact(*file, bytes.data(), bytes.size()))
        return false;
    if (out.name.empty())
        out.name = name;
    for (std::int64_t i = 0; i < count; ++i) {
        std::string dir = GetShortString(bytes.data() + i * kBlockSize, kBlockSize);
        // Read again, a definition file is the same input as at loading: one directory no
        // folder could hold makes it damaged, and none of it is taken.
        if (!IsValidDirectoryBlock(path[0], dir)) {
            SecureZero(bytes.data(), bytes.size());
            return false;
        }
        out.directories.push_back(std::move(dir));
    }
    if (file->Position() != size) {
        out.state = fsEncrypted;
    } else if (out.password.empty()) {
        std::uint8_t* block = bytes.data() + count * kBlockSize;
        const TBlowfish cipher(kFixedKey);
        cipher.DecryptBuffer(block, HighIndexFor(kPasswordBlock));
        out.password = GetShortString(block, kPasswordBlock);
    }
    SecureZero(bytes.data(), bytes.size());
    return true;
}

} // namespace

void ReadFolderFromDisk(const EngineContext& context, const std::string& fileId, DiskFolder& out) {
    if (fileId.empty())
        return;
    Platform& platform = *context.platform;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!IsFixedDrive(context, letter))
            continue;
        const std::string path = FolderDirectory(letter) + "\\" + fileId + ".FLD";
        if (!platform.Exists(path))
            continue;
        out.found = true;
        if (!ReadDefinitionFile(platform, path, out)) {
            out.readable = false;
            const GlobalTexts& texts = Texts();
            ShowError(context, WithSubject(texts.Msg_ReadFolderError.Text(), out.name),
                      texts.Title_ReadError.Text());
            return;
        }
    }
    if (out.found && out.state != fsEncrypted)
        out.state = fsDecrypted;
    if (out.state == fsEncrypted)
        SecureClear(out.password);
}

std::unique_ptr<FolderLock> TFolder::LockFolder(bool makeDirectories) {
    std::vector<char> drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!IsFixedDrive(context_, letter))
            continue;
        const bool hasDirectories = !DirectoriesOnDrive(letter).empty();
        if (hasDirectories && makeDirectories)
            EnsureFolderDirectory(context_, letter);
        if (hasDirectories ||
            (!FileId.empty() && context_.platform->Exists(DefinitionFile(letter))))
            drives.push_back(letter);
    }
    auto lock = FolderLock::Acquire(context_, FileId, drives);
    if (!lock) {
        const GlobalTexts& texts = Texts();
        ShowError(context_, WithSubject(texts.Msg_FolderBusy.Text(), Name),
                  texts.Title_FolderBusy.Text());
    }
    return lock;
}

bool TFolder::ReadBack() {
    DiskFolder disk;
    ReadFolderFromDisk(context_, FileId, disk);
    return TakeFromDisk(disk);
}

bool TFolder::TakeFromDisk(const DiskFolder& disk) {
    if (!disk.found)
        return false;
    if (!disk.readable) {
        State = fsUnknown;
        return true;
    }
    Name = disk.name;
    Directories = disk.directories;
    State = disk.state;
    Format = disk.format;
    if (Format == FolderFormat::Strong)
        StrongKeys = disk.strongKeys;
    if (State == fsDecrypted && !disk.password.empty())
        Password = disk.password;
    return true;
}

DiskOutcome TFolder::SaveDefinition() {
    const FolderState seen = State;
    const auto lock = LockFolder(false);
    if (!lock)
        return DiskOutcome::Busy;
    DiskFolder disk;
    ReadFolderFromDisk(context_, FileId, disk);
    if (disk.found) {
        if (!disk.readable)
            return DiskOutcome::Failed; // reported; nothing is written over it
        if (disk.state != seen || seen == fsEncrypted) {
            TakeFromDisk(disk);
            return disk.state == seen ? DiskOutcome::Unchanged : DiskOutcome::Changed;
        }
    }
    return WriteDefinition() ? DiskOutcome::Done : DiskOutcome::Failed;
}

DiskOutcome TFolder::DeleteFromDisk() {
    const auto lock = LockFolder(false);
    if (!lock)
        return DiskOutcome::Busy;
    DiskFolder disk;
    ReadFolderFromDisk(context_, FileId, disk);
    if (disk.found && !disk.readable)
        return DiskOutcome::Failed;
    if (disk.state == fsEncrypted) {
        // Its files live only in the archive: it must be decrypted before it may go.
        TakeFromDisk(disk);
        return DiskOutcome::Changed;
    }
    DeleteDefinitionFiles();
    return DiskOutcome::Done;
}

} // namespace bs
