// SPDX-License-Identifier: GPL-3.0-or-later
// Another program (the command-line tool beside the desktop program) may change a folder at any
// time: every command on a folder takes its lock and looks at the disk again before it acts, and
// what the disk holds wins over what was read before.
#include <algorithm>
#include <utility>
#include <vector>

#include "common/SecureZero.h"
#include "engine/Commit.h"
#include "engine/DefinitionWriter.h"
#include "engine/EngineSupport.h"
#include "engine/FolderDiskState.h"
#include "engine/FolderTrust.h"
#include "engine/Folders.h"
#include "engine/InterruptedWipe.h"
#include "lang/GlobalTexts.h"

namespace bs {

DiskFolder::~DiskFolder() {
    SecureClear(password);
}

namespace {

// The fields every drive's file of one strong folder shares: its key pair, how the secret key is
// wrapped and its recovery slot. The run, the version and the writer's public key may differ
// from drive to drive (a drive left plain keeps its older file).
bool SameFolderKeys(const strong::PlainPart& a, const strong::PlainPart& b) {
    return a.kdf.opsLimit == b.kdf.opsLimit && a.kdf.memLimit == b.kdf.memLimit &&
           a.salt == b.salt && a.publicKey == b.publicKey && a.wrapNonce == b.wrapNonce &&
           a.wrappedKey == b.wrappedKey && a.hasRecovery == b.hasRecovery &&
           (!a.hasRecovery ||
            (a.recoveryNonce == b.recoveryNonce && a.recoveryWrappedKey == b.recoveryWrappedKey));
}

} // namespace

void ReadFolderFromDisk(const EngineContext& context, const std::string& fileId, DiskFolder& out) {
    if (fileId.empty())
        return;
    const FolderDiskState disk = ReadFolderDiskState(context, fileId, {});
    // A file under the folder's name that is another folder's or drive's is never taken: the
    // folder is neither encrypted nor decrypted while it is there.
    if (!disk.misplacedDrives.empty()) {
        out.found = true;
        out.readable = false;
        for (const DriveDefinition& definition : disk.definitions)
            if (out.name.empty() && definition.Sound())
                out.name = definition.name;
        ReportMisplaced(context, out.name, disk.misplacedDrives);
        return;
    }
    bool first = true; // no drive's definition taken yet
    for (const DriveDefinition& definition : disk.definitions) {
        if (!definition.Present())
            continue;
        out.found = true;
        // Read again, a definition file is the same input as at loading: one that loading
        // would not take (damaged, cut short, not the user's own) is not taken now either.
        if (!definition.Sound()) {
            out.readable = false;
            if (definition.status == DefinitionStatus::Foreign) {
                ReportForeign(context, FolderDirectory(definition.drive) + "\\" + fileId + ".FLD");
                return;
            }
            if (out.name.empty())
                out.name = definition.name; // as far as it could be read
            const GlobalTexts& texts = Texts();
            ShowError(context, WithSubject(texts.Msg_ReadFolderError.Text(), out.name),
                      texts.Title_ReadError.Text());
            return;
        }
        if (out.name.empty())
            out.name = definition.name;
        // One drive's file of another format or another key pair than the drive read first was
        // put there by someone else: which one is the folder's cannot be told, so neither is
        // taken (an encryption would seal the files to a key the owner may not have).
        if (!first && (definition.format != out.format ||
                       (out.format == FolderFormat::Strong &&
                        !SameFolderKeys(definition.strongKeys, out.strongKeys)))) {
            out.readable = false;
            const GlobalTexts& texts = Texts();
            ShowError(context, WithSubject(texts.Msg_DefinitionReplaced.Text(), out.name),
                      texts.Title_FolderChanged.Text());
            return;
        }
        out.directories.insert(out.directories.end(), definition.directories.begin(),
                               definition.directories.end());
        if (definition.format == FolderFormat::Strong) {
            out.format = FolderFormat::Strong;
            // The writer key named by a drive that knows it (a drive left plain may not).
            const strong::WriterPublicKey writer = out.strongKeys.writerPublicKey;
            out.strongKeys = definition.strongKeys;
            if (!first && strong::IsNoWriterKey(out.strongKeys.writerPublicKey))
                out.strongKeys.writerPublicKey = writer;
        }
        first = false;
        if (definition.archive)
            out.state = fsEncrypted;
        else if (out.password.empty())
            out.password = definition.StoredPassword();
    }
    if (out.found && out.state != fsEncrypted)
        out.state = fsDecrypted;
    if (out.state == fsEncrypted)
        SecureClear(out.password);
}

bool TFolder::HeldByAnotherRun() {
    if (FileId.empty())
        return false;
    std::vector<char> drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (IsFixedDrive(context_, letter) && (!DirectoriesOnDrive(letter).empty() ||
                                               context_.platform->Exists(DefinitionFile(letter))))
            drives.push_back(letter);
    return FolderLock::Acquire(context_, FileId, drives) == nullptr;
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

namespace {

std::vector<std::string> Sorted(std::vector<std::string> list) {
    std::sort(list.begin(), list.end());
    return list;
}

// The key material alone, the recovery slot included: the name, directories and binding in a
// strong plain part are each drive's (and each run's) own.
bool SameKeyFields(const strong::PlainPart& a, const strong::PlainPart& b) {
    return a.kdf.opsLimit == b.kdf.opsLimit && a.kdf.memLimit == b.kdf.memLimit &&
           a.salt == b.salt && a.publicKey == b.publicKey && a.wrapNonce == b.wrapNonce &&
           a.wrappedKey == b.wrappedKey && a.hasRecovery == b.hasRecovery &&
           a.recoveryNonce == b.recoveryNonce && a.recoveryWrappedKey == b.recoveryWrappedKey;
}

} // namespace

FolderDifference CompareWithDisk(const TFolder& shown, const DiskFolder& disk) {
    FolderDifference difference;
    if (!disk.found) {
        difference.gone = true;
        return difference;
    }
    difference.name = disk.name != shown.Name;
    difference.directories = Sorted(disk.directories) != Sorted(shown.Directories);
    difference.format = disk.format != shown.Format;
    if (shown.State != fsUnknown)
        difference.state = (disk.state == fsEncrypted) != (shown.State == fsEncrypted);
    if (!difference.format) {
        if (shown.Format == FolderFormat::Strong)
            difference.password = !SameKeyFields(disk.strongKeys, shown.StrongKeys);
        else if (disk.state == fsDecrypted && shown.State != fsEncrypted)
            difference.password = disk.password != shown.Password;
    }
    return difference;
}

bool DefinitionEdited(const TFolder& shown, const TFolder& now) {
    return shown.Name != now.Name || shown.Directories != now.Directories ||
           shown.Format != now.Format || shown.Password != now.Password ||
           !SameKeyFields(shown.StrongKeys, now.StrongKeys);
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
    if (Format == FolderFormat::Strong) {
        StrongKeys = disk.strongKeys;
        SecureClear(Password); // a strong folder keeps no password
    }
    if (State == fsDecrypted && !disk.password.empty())
        Password = disk.password;
    return true;
}

bool TFolder::ReadLockedDisk(DiskFolder& disk) {
    FinishInterruptedWipe(context_, FileId);
    ReadFolderFromDisk(context_, FileId, disk);
    return disk.readable || !disk.found;
}

DiskOutcome TFolder::SaveDefinition() {
    const FolderState seen = State;
    const auto lock = LockFolder(false);
    if (!lock)
        return DiskOutcome::Busy;
    DiskFolder disk;
    if (!ReadLockedDisk(disk))
        return DiskOutcome::Failed; // reported; nothing is written over it
    if (disk.found) {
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
    if (!ReadLockedDisk(disk))
        return DiskOutcome::Failed;
    if (disk.state == fsEncrypted) {
        // Its files live only in the archive: it must be decrypted before it may go.
        TakeFromDisk(disk);
        return DiskOutcome::Changed;
    }
    DeleteDefinitionFiles();
    lock->RemoveLockFiles(context_);
    return DiskOutcome::Done;
}

DiskOutcome TFolder::SaveDefinition(const TFolder& shown, FolderDifference& difference) {
    difference = {};
    const auto lock = LockFolder(false);
    if (!lock)
        return DiskOutcome::Busy;
    DiskFolder disk;
    if (!ReadLockedDisk(disk))
        return DiskOutcome::Failed; // reported; nothing is written over it
    difference = CompareWithDisk(shown, disk);
    // An archive is never written over, whatever was shown (its files live only there).
    if (disk.state == fsEncrypted && !difference.Any())
        difference.state = shown.State != fsEncrypted;
    if (difference.Any()) {
        TakeFromDisk(disk);
        return DiskOutcome::Changed;
    }
    if (disk.state == fsEncrypted)
        return DiskOutcome::Unchanged;
    return WriteDefinition() ? DiskOutcome::Done : DiskOutcome::Failed;
}

DiskOutcome TFolder::DeleteFromDisk(const TFolder& shown, FolderDifference& difference) {
    difference = {};
    const auto lock = LockFolder(false);
    if (!lock)
        return DiskOutcome::Busy;
    DiskFolder disk;
    if (!ReadLockedDisk(disk))
        return DiskOutcome::Failed;
    difference = CompareWithDisk(shown, disk);
    if (disk.state == fsEncrypted)
        difference.state = true; // its files live only in the archive: never deleted
    if (difference.gone) {
        // Deleted already, as asked: what is remembered of it goes too.
        DeleteDefinitionFiles();
        lock->RemoveLockFiles(context_);
        return DiskOutcome::Done;
    }
    if (difference.Any()) {
        TakeFromDisk(disk);
        return DiskOutcome::Changed;
    }
    DeleteDefinitionFiles();
    lock->RemoveLockFiles(context_);
    return DiskOutcome::Done;
}

} // namespace bs
