// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/DefinitionWriter.h"

#include <algorithm>
#include <cstring>

#include "cipher/Blowfish.h"
#include "common/LittleEndian.h"
#include "common/SecureZero.h"
#include "common/ShortString.h"
#include "engine/ArchiveFormat.h"
#include "engine/Commit.h"
#include "engine/EngineSupport.h"
#include "engine/FolderDiskState.h"
#include "engine/FolderTrust.h"
#include "engine/Folders.h"
#include "engine/HiddenList.h"
#include "engine/StrongDefinition.h"
#include "lang/GlobalTexts.h"

namespace bs {

namespace {

bool WriteCounted(File& file, const std::uint8_t* bytes, std::size_t count,
                  std::int32_t* checksum) {
    if (checksum)
        *checksum = AddToChecksum(*checksum, bytes, count);
    return WriteExact(file, bytes, count);
}

} // namespace

bool WriteDefinitionSection(File& file, const TFolder& folder,
                            const std::vector<std::string>& directories, const TBlowfish& cipher,
                            std::int32_t* checksum) {
    std::uint8_t block[kBlockSize];
    PutShortString(block, kBlockSize, folder.Name);
    if (!WriteCounted(file, block, kBlockSize, checksum))
        return false;
    std::uint8_t count[4];
    PutInt32LE(count, static_cast<std::int32_t>(directories.size()));
    if (!WriteCounted(file, count, 4, checksum))
        return false;
    for (const std::string& dir : directories) {
        PutShortString(block, kBlockSize, dir);
        if (!WriteCounted(file, block, kBlockSize, checksum))
            return false;
    }
    // The password block: the short string and zeros up to 16 bytes, enciphered as two blocks.
    std::uint8_t password[kPasswordBlock];
    PutShortString(password, kPasswordBlock, folder.Password);
    if (checksum)
        *checksum = AddToChecksum(*checksum, password, kPasswordBlock);
    cipher.EncryptBuffer(password, HighIndexFor(kPasswordBlock));
    const bool ok = WriteExact(file, password, kPasswordBlock);
    SecureZero(password, sizeof password);
    return ok;
}

bool EnsureFolderDirectory(const EngineContext& context, char letter) {
    Platform& platform = *context.platform;
    const std::string dir = FolderDirectory(letter);
    if (!platform.ChangeDirectory(dir)) {
        if (!(platform.CreateDirectory(dir, true) && platform.ChangeDirectory(dir)))
            return false;
        ListInHiddenFile(platform, letter); // out of file managers' view from the start
    }
    if (platform.GetOwnership(dir) != Ownership::Own)
        return false; // made by someone else meanwhile
    platform.SetAttributes(dir, faHidden);
    return true;
}

bool DefinitionWriter::WriteAll() {
    return Write(nullptr);
}

bool DefinitionWriter::WriteRestored(const std::string& restoredDrives) {
    return Write(&restoredDrives);
}

bool DefinitionWriter::Write(const std::string* restoredDrives) {
    Platform& platform = *context_.platform;
    if (RefuseForeignFolderDirectory(context_, folder_))
        return false;
    std::vector<char> staged;
    std::vector<char> toWipe;
    std::string skipped;
    // Only a decryption's result may take the place of an archive (or a file that cannot be
    // read, which may hold one).
    auto mayReplace = [&](char letter) {
        if (restoredDrives)
            return restoredDrives->find(letter) != std::string::npos;
        const DefinitionKind kind = ReadDefinitionKind(platform, folder_.DefinitionFile(letter));
        return kind == DefinitionKind::Absent || kind == DefinitionKind::Plain;
    };
    bool ok = true;
    for (char letter = 'A'; letter <= 'Z' && ok; ++letter) {
        if (restoredDrives && restoredDrives->find(letter) == std::string::npos)
            continue;
        const std::vector<std::string> list = folder_.DirectoriesOnDrive(letter);
        if (list.empty()) {
            if (IsFixedDrive(context_, letter) && !folder_.FileId.empty() &&
                platform.Exists(folder_.DefinitionFile(letter)) && mayReplace(letter))
                toWipe.push_back(letter);
            continue;
        }
        if (!EnsureFolderDirectory(context_, letter)) {
            // A restored drive keeps its archive until its definition file is rewritten: that
            // is a failed write, not a drive left out of the folder.
            if (restoredDrives) {
                ok = false;
                break;
            }
            skipped.push_back(letter); // the drive is left out; the user is told below
            continue;
        }
        if (folder_.FileId.empty())
            folder_.FileId = folder_.NewFileId();
        if (!mayReplace(letter)) {
            ok = false;
            break;
        }
        const std::string path = StagedFile(letter, folder_.FileId);
        staged.push_back(letter);
        auto file = platform.Create(path, kModePrivate);
        ok =
            file && WriteDecryptedDefinition(*file, folder_, list) && file->Sync() && file->Close();
        file.reset();
        if (ok) {
            const int attr = platform.GetAttributes(path);
            platform.SetAttributes(path, (attr < 0 ? faArchive : attr) | faReadOnly);
        }
    }
    // The drives are remembered before the commit, so that a crash after it still knows them.
    // Remembering is a safety net for later: a failure to write it does not stop this write.
    const std::string remembered = RememberedDrives(context_, folder_.FileId);
    const std::string written(staged.begin(), staged.end());
    if (ok)
        RememberDrives(context_, folder_.FileId, UniteDrives(remembered, written));
    const CommitResult commit =
        ok ? CommitStaged(context_, folder_.FileId, staged) : CommitResult::Failed;
    if (commit != CommitResult::Done) {
        // A partial commit keeps its journal and staged files: the next start finishes it.
        if (commit == CommitResult::Failed) {
            RemoveStaged(context_, folder_.FileId, staged);
            RememberDrives(context_, folder_.FileId, remembered);
        }
        const GlobalTexts& texts = Texts();
        ShowError(context_, WithSubject(texts.Msg_WriteFolderError.Text(), folder_.Name),
                  texts.Title_WriteError.Text());
        return false;
    }
    std::string kept = UniteDrives(remembered, written);
    for (char letter : toWipe)
        if (folder_.WipeFile(folder_.DefinitionFile(letter)))
            kept.erase(std::remove(kept.begin(), kept.end(), letter), kept.end());
    RememberDrives(context_, folder_.FileId, kept);
    if (!skipped.empty()) {
        const GlobalTexts& texts = Texts();
        ShowWarning(
            context_,
            WithSubject(texts.Msg_DriveSkipped.Text(), folder_.Name + ": " + DriveList(skipped)),
            texts.Title_DriveSkipped.Text());
    }
    return true;
}

} // namespace bs
