// SPDX-License-Identifier: GPL-3.0-or-later
// Encrypting a folder: every drive's archive is written beside its definition file, all of
// them are put in place in one commit, and only then are the plain files wiped. A failure or
// Cancel before the commit drops the staged archives and gives every file its attributes back.
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "cipher/Blowfish.h"
#include "common/Cp1252.h"
#include "common/ParallelFor.h"
#include "common/SecureZero.h"
#include "common/ShortString.h"
#include "config/Settings.h"
#include "engine/ArchiveEncoder.h"
#include "engine/ArchiveFormat.h"
#include "engine/ArchiveRun.h"
#include "engine/Commit.h"
#include "engine/DefinitionReader.h"
#include "engine/DefinitionWriter.h"
#include "engine/EngineSupport.h"
#include "engine/FolderDiskState.h"
#include "engine/FolderPins.h"
#include "engine/FolderTrust.h"
#include "engine/Folders.h"
#include "engine/InterruptedWipe.h"
#include "engine/ListedWipe.h"
#include "engine/ModeJournal.h"
#include "engine/NameCheck.h"
#include "engine/PieceBatch.h"
#include "engine/PipelinedFile.h"
#include "engine/RestoreJournal.h"
#include "engine/WipeList.h"
#include "lang/GlobalTexts.h"

namespace bs {

namespace {

enum WalkResult : int { kWriteFailure = -1, kReadFailure = -2, kRefused = -3, kNotRemembered = -4 };

// Files a briefcase keeps for itself; they stay in place and are not encrypted.
bool IsBriefcaseFile(const std::string& name) {
    return EqualsIgnoringAsciiCase(name, "desktop.ini") ||
           EqualsIgnoringAsciiCase(name, "Briefcase Database") ||
           EqualsIgnoringAsciiCase(name, "Portf\xF6ljdatabas");
}

// Permission bits are stored without the ACL: never more open than the owning group's own.
int StoredMode(const SearchRec& rec) {
    return rec.KeptMode >= 0 ? rec.KeptMode : rec.Mode;
}

// Encryption is refused while a drive of the folder is missing.
void ReportIncomplete(const TFolder& folder) {
    const GlobalTexts& texts = Texts();
    ShowError(folder.Context(),
              WithSubject(texts.Msg_EncryptIncomplete.Text(),
                          folder.Name + ": " + DriveList(folder.MissingDrives)),
              texts.Title_FolderIncomplete.Text());
}

// A given folder encrypted on some drives keeps its password in the plain drives' definition
// files. It is used only when it opens every archive already there: one folder never holds
// archives under two passwords. Empty when there is no such password.
std::string PasswordOfPartlyEncrypted(const FolderDiskState& disk) {
    std::string password;
    for (char letter : disk.plainDrives) {
        const DriveDefinition* definition = disk.DefinitionOn(letter);
        if (definition && definition->Sound() && password.empty())
            password = definition->StoredPassword();
    }
    if (password.empty())
        return {};
    const TBlowfish cipher(password);
    for (char letter : disk.archiveDrives) {
        const DriveDefinition* definition = disk.DefinitionOn(letter);
        std::array<std::uint8_t, kPasswordBlock> block{};
        if (definition)
            block = definition->passwordCode;
        cipher.DecryptBuffer(block.data(), HighIndexFor(kPasswordBlock));
        const bool opens = definition && block[0] < kPasswordBlock &&
                           GetShortString(block.data(), kPasswordBlock) == password;
        SecureZero(block.data(), block.size());
        if (!opens) {
            SecureClear(password);
            return {};
        }
    }
    return password;
}

class EncryptRun {
public:
    EncryptRun(TFolder& folder)
        : folder_(folder), context_(folder.Context()), platform_(*context_.platform),
          ui_(*context_.ui), dialog_(ui_.Progress()), texts_(Texts()) {}

    void Run();

private:
    bool CheckSpaceForEncrypt();
    int WalkDirectory(const std::string& directory, bool subdirectory = false);
    int EncryptFile(const std::string& directory, const SearchRec& self, const SearchRec& rec);
    void PathTooLong(const std::string& path);
    void Refuse(const RefusedEntry& entry);
    bool WriteWipeLists();
    void RollBack();
    void RestoreAttributes();
    void CleanUp();
    void RemoveSubdirectories(const std::string& directory);
    void RemoveSubdirectoriesBelow(const std::string& directory);
    void CollectSubdirectories(const std::string& directory, std::size_t depth,
                               std::vector<std::vector<std::string>>& levels);
    void StepGauge() { dialog_.SetGaugePos(dialog_.GaugePos() + 1); }
    // Every drive of the folder, or only the plain ones of a folder partly encrypted.
    bool Encrypting(char letter) const {
        return onlyDrives_.empty() || onlyDrives_.find(letter) != std::string::npos;
    }
    std::int64_t BytesBelow(const std::string& directory);
    void AddRunBytes(std::int64_t bytes);

    TFolder& folder_;
    const EngineContext& context_;
    Platform& platform_;
    EngineUi& ui_;
    ProgressDialog& dialog_;
    const GlobalTexts& texts_;

    std::unique_ptr<ArchiveEncoder> encoder_;
    strong::RunIdentity run_;
    unsigned runVersion_ = strong::kVersion; // the format version remembered with run_
    // The disk works beside the cipher: the archive is written behind, large files are read
    // ahead, both in blocks. Declared before the files that use them.
    BlockPool blocks_;
    std::unique_ptr<DiskWorker> disk_ = StartDiskWorker();
    BatchBuffer batch_;              // a file's data on its way to the encoder
    std::vector<std::string> files_; // the encrypted files, all drives together
    std::vector<int> modes_;         // their permission bits before the run
    // What each file was when it was read; nullopt when it changed while being read.
    std::vector<std::optional<FileIdentity>> identities_;
    // Each file read so far, by device and inode: how its first name found it.
    struct FirstName {
        int mode;
        int keptMode;
        int attributes;
    };
    std::map<std::pair<std::uint64_t, std::uint64_t>, FirstName> firstNames_;
    std::vector<std::string> changed_; // files not wiped because they are no longer what was read
    std::unique_ptr<File> archive_;    // the staged definition file being written
    char writingDrive_ = 0;            // the drive whose archive is being written
    std::unique_ptr<ModeJournal> modeJournal_; // the modes the run changes on this drive
    std::vector<char> staged_;                 // drives whose archive has been staged
    std::vector<WipeList> wipeLists_;          // what the clean-up wipes, one per staged drive
    std::int64_t driveEntries_ = 0;            // entries in the archive being written
    std::string lastFile_;
    std::set<std::string> emptyBefore_; // subdirectories that held nothing before the run
    // Subdirectories that hold no file of their own and whose attributes (hidden, system) or
    // mode no archive entry records: they stay.
    std::set<std::string> unrecorded_;
    bool failedWipe_ = false;
    std::string onlyDrives_; // empty: every drive
    std::int64_t runDone_ = 0;
    std::int64_t runTotal_ = -1; // -1: nobody shows the whole run
    std::int64_t runFiles_ = 0;  // the files the walk will read, counted with runTotal_
};

bool EncryptRun::CheckSpaceForEncrypt() {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!IsFixedDrive(context_, letter))
            continue;
        std::int64_t total = 0;
        for (const std::string& dir : folder_.DirectoriesOnDrive(letter)) {
            std::vector<SearchRec> entries;
            platform_.FindFiles(dir + "\\*.*", faArchive, entries);
            for (const SearchRec& rec : entries)
                if (!(rec.Attr & faDirectory))
                    total += rec.Size;
        }
        // A drive that holds none of the folder's files needs no room.
        if (total > 0 && !(total < FreeSpaceForCheck(context_, letter))) {
            ShowError(context_,
                      texts_.Text_NoSpace1.Text() + letter + ":" + texts_.Text_NoSpace2.Text(),
                      texts_.Title_NoSpace.Text(), MessageOwner::Application);
            return false;
        }
    }
    return true;
}

void EncryptRun::PathTooLong(const std::string& path) {
    ShowError(context_, texts_.Msg_PathTooLong.Text() + Short(path), texts_.Title_BadPath.Text());
    dialog_.Cancelled = true;
}

void EncryptRun::Refuse(const RefusedEntry& entry) {
    using Reason = RefusedEntry::Reason;
    const std::string text =
        entry.reason == Reason::MountPoint        ? texts_.Msg_MountPointInFolder.Text()
        : entry.reason == Reason::NotOwnDirectory ? texts_.Msg_DirectoryNotOwn.Text()
                                                  : texts_.Msg_NameNotStorable.Text();
    const std::string title = entry.reason == Reason::NotOwnDirectory
                                  ? texts_.Title_FolderDirUnsafe.Text()
                                  : texts_.Title_EncryptError.Text();
    ShowError(context_, WithSubject(text, entry.hostPath), title);
    dialog_.Cancelled = true;
}

// Runs under the folder's lock (TFolder::Encrypt holds it).
void EncryptRun::Run() {
    if (RefuseForeignFolderDirectory(context_, folder_))
        return;
    // What the disks hold now decides, not what was read earlier: an archive is never
    // written over, and a folder with a missing drive is not encrypted.
    const FolderDiskState disk = ReadFolderDiskState(context_, folder_.FileId, folder_.Directories);
    if (ReportUnreadable(context_, disk, folder_.Name)) {
        folder_.State = fsUnknown;
        return;
    }
    if (disk.Incomplete()) {
        folder_.State = fsEncrypted;
        folder_.MissingDrives = disk.missingDrives;
        ReportIncomplete(folder_);
        return;
    }
    if (disk.Encrypted()) {
        folder_.State = fsEncrypted;
        if (!disk.PartlyDecrypted())
            return;
        // Plain beside archives: the plain drives are encrypted, the archives left as they are.
        onlyDrives_ = disk.plainDrives;
    }
    if (!CheckSpaceForEncrypt())
        return;
    // A name that cannot be archived as itself, or a mount point, refuses the whole run before
    // anything is written.
    const StayingRules staying{ReadTrashFilesForEngine(platform_, context_.settingsFile),
                               folder_.Format == FolderFormat::Given};
    if (const auto refused = FindRefusedEntry(platform_, folder_.Directories, staying)) {
        Refuse(*refused);
        return;
    }

    dialog_.SetCaption(texts_.Text_Encrypting.Text());
    dialog_.SetCancelEnabled(true);
    dialog_.Show();
    dialog_.Cancelled = false;
    if (dialog_.WantsRunProgress()) {
        runTotal_ = 0;
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            if (Encrypting(letter))
                for (const std::string& dir : folder_.DirectoriesOnDrive(letter))
                    runTotal_ += BytesBelow(dir);
        dialog_.SetRunProgress(0, runTotal_);
        dialog_.SetRunFileTotal(runFiles_);
    }
    // One run identity for every drive this run writes.
    run_ = RunForEncryption(disk, !onlyDrives_.empty());
    // Drives that join archives of an earlier format version keep that version remembered, so
    // that those archives do not count as a downgrade.
    runVersion_ = onlyDrives_.empty() ? strong::kVersion : OldestArchiveVersion(disk);
    encoder_ = MakeArchiveEncoder(folder_, run_);
    folder_.SavedAttributes.clear(); // grows with the walk: there is no cap on the files

    int failure = 0;
    for (char letter = 'A'; letter <= 'Z' && !dialog_.Cancelled && failure == 0; ++letter) {
        const std::vector<std::string> list = folder_.DirectoriesOnDrive(letter);
        if (list.empty() || !Encrypting(letter))
            continue;
        if (!EnsureFolderDirectory(context_, letter))
            continue; // the drive is skipped: its directories stay as they are
        if (folder_.FileId.empty())
            folder_.FileId = folder_.NewFileId();
        const std::string path = StagedFile(letter, folder_.FileId);
        staged_.push_back(letter);
        writingDrive_ = letter;
        archive_ = WriteInBlocks(platform_.Create(path, kModePrivate), blocks_, disk_.get());
        driveEntries_ = 0;
        modeJournal_ = ModeJournal::Begin(context_, letter, folder_.FileId);
        if (!archive_ || !modeJournal_ || !encoder_->Begin(*archive_, list)) {
            failure = kWriteFailure;
            break;
        }
        std::int64_t entries = 0;
        for (const std::string& dir : list) {
            if (dialog_.Cancelled)
                break;
            const int r = WalkDirectory(dir);
            if (r < 0) {
                failure = r;
                break;
            }
            entries += r;
        }
        if (failure != 0)
            break;
        if (!encoder_->Finish(entries) || !archive_->Sync() || !archive_->Close() ||
            !modeJournal_->Finish()) {
            failure = kWriteFailure;
            break;
        }
        archive_.reset();
        const int attr = platform_.GetAttributes(path);
        platform_.SetAttributes(path, (attr < 0 ? faArchive : attr) | faReadOnly);
    }
    if (failure == 0)
        writingDrive_ = 0; // what fails from here is the commit, not a drive's archive

    CommitResult commit = CommitResult::Failed;
    if (failure == 0 && !dialog_.Cancelled) {
        // Remembered before the commit: a crash after it still knows every drive.
        RememberDrives(context_, folder_.FileId,
                       UniteDrives(RememberedDrives(context_, folder_.FileId),
                                   std::string(staged_.begin(), staged_.end())));
        // So is the run: an archive of an earlier one put back later is noticed. A run joined
        // by a partial encryption never takes the place of a later one remembered.
        // It is the protection against an older archive put back: a run it cannot be recorded
        // for (the configuration's file system full or read-only) wipes nothing.
        const bool remembered =
            folder_.Format != FolderFormat::Strong ||
            (!onlyDrives_.empty() &&
             CompareWithRemembered(run_, RememberedRun(context_, folder_.FileId)) ==
                 RunAge::Older) ||
            RememberRun(context_, folder_.FileId, run_, runVersion_);
        // The wipe is part of the commit: what it is to remove is on the disk before the
        // archives are put in place, so that a run cut short after the commit is finished.
        if (!remembered)
            failure = kNotRemembered;
        else if (!WriteWipeLists())
            failure = kWriteFailure;
        else
            commit = CommitStaged(context_, folder_.FileId, staged_);
        if (failure == 0 && commit != CommitResult::Done)
            failure = kWriteFailure;
    }

    if (failure == kWriteFailure) {
        dialog_.Cancelled = true;
        archive_.reset();
        dialog_.Close();
        // The drive being written when it failed, and whether it is full.
        ShowError(context_,
                  writingDrive_ ? WithSubject(texts_.Msg_WriteFolderError.Text(),
                                              FolderOnDrive(folder_.Name, writingDrive_)) +
                                      DiskFullLine(context_, writingDrive_)
                                : WithSubject(texts_.Msg_WriteFolderError.Text(), folder_.Name),
                  texts_.Title_WriteError.Text());
    } else if (failure == kNotRemembered) {
        dialog_.Cancelled = true;
        dialog_.Close();
        ShowError(context_,
                  WithSubject(texts_.Msg_RunNotRemembered.Text(),
                              Utf8ToCp1252Visible(FolderPinsFile(context_))),
                  texts_.Title_WriteError.Text());
    } else if (failure == kReadFailure) {
        dialog_.Cancelled = true;
        archive_.reset();
        dialog_.Close();
        ShowError(context_, WithSubject(texts_.Msg_ReadFileError.Text(), lastFile_),
                  texts_.Title_ReadError.Text());
    }
    if (commit == CommitResult::Partial) {
        // Some drives already hold their archives and the journal finishes the rest at the
        // next start, which then wipes from the lists: nothing is wiped now, and every file
        // keeps its attributes.
        RestoreAttributes();
        folder_.State = fsUnknown;
    } else if (failure != 0 || dialog_.Cancelled) {
        RollBack();
    } else {
        CleanUp();
        if (encoder_ && encoder_->WritesUnsigned())
            ShowWarning(context_, WithSubject(texts_.Msg_WrittenUnsigned.Text(), folder_.Name),
                        texts_.Title_Warning.Text());
    }

    if (failedWipe_)
        ShowWarning(context_, texts_.Msg_CannotRemoveEncrypted.Text(),
                    texts_.Title_EncryptError.Text());
    if (!changed_.empty()) {
        std::string list;
        for (const std::string& path : changed_)
            list += (list.empty() ? "" : "\r") + path;
        ShowWarning(context_, WithSubject(texts_.Msg_FilesChanged.Text(), list),
                    texts_.Title_Warning.Text());
    }
    dialog_.Close();
}

std::int64_t EncryptRun::BytesBelow(const std::string& directory) {
    // The files the walk will read: those in the directory and in the subdirectories it enters.
    std::vector<SearchRec> entries;
    platform_.FindFiles(directory + "\\*.*", faAnyFile & ~faVolumeId, entries);
    std::int64_t bytes = 0;
    for (const SearchRec& rec : entries) {
        if (!(rec.Attr & faDirectory)) {
            bytes += rec.Size;
            ++runFiles_;
        } else if (WalkEnters(platform_, directory, rec))
            bytes += BytesBelow(directory + "\\" + rec.Name);
    }
    return bytes;
}

void EncryptRun::AddRunBytes(std::int64_t bytes) {
    if (runTotal_ < 0)
        return;
    runDone_ += bytes;
    dialog_.SetRunProgress(runDone_, runTotal_);
}

// A folder's own directory that is hidden or system is not found; the subdirectories the walk
// enters are found whatever their attributes.
int EncryptRun::WalkDirectory(const std::string& directory, bool subdirectory) {
    if (directory.size() >= kShortStringMax) {
        PathTooLong(directory);
        return kReadFailure;
    }
    // The directory itself, as a listing of its parent finds it.
    std::vector<SearchRec> self;
    platform_.FindFiles(directory, subdirectory ? faDirectory | faHidden | faSysFile : faDirectory,
                        self);
    // The mask matches names ignoring case, so "SUB" is listed beside "sub": the directory's own
    // record is the one with its exact name, or another directory's mode and time are stored.
    const std::string ownName = directory.substr(directory.rfind('\\') + 1);
    const auto exact = std::find_if(self.begin(), self.end(),
                                    [&](const SearchRec& rec) { return rec.Name == ownName; });
    if (exact != self.end() && exact != self.begin())
        std::rotate(self.begin(), exact, exact + 1);
    if (self.empty() || !(self.front().Attr & faDirectory)) {
        ShowError(context_,
                  texts_.Text_MissingDir1.Text() + "\"" + directory + "\"" +
                      texts_.Text_MissingDir2.Text() + "\"" + folder_.Name + "\"" +
                      texts_.Text_MissingDir3.Text(),
                  texts_.Title_Warning.Text());
        dialog_.Cancelled = true;
        return 0;
    }
    // A subdirectory mounted since its parent was listed is refused all the same.
    if (subdirectory && self.front().MountPoint) {
        Refuse(RefusedEntry{RefusedEntry::Reason::MountPoint,
                            Utf8ToCp1252Visible(platform_.HostPath(directory))});
        return kRefused;
    }
    const bool briefcase = folder_.IsBriefcase(directory);

    // One listing serves both passes: the files first, then the subdirectories, whatever
    // their attributes.
    // A directory that cannot be listed would keep its files plain inside an "encrypted"
    // folder: it stops the run as a read failure naming it.
    std::vector<SearchRec> entries;
    if (!platform_.FindFiles(directory + "\\*.*", faAnyFile & ~faVolumeId, entries)) {
        lastFile_ = directory;
        return kReadFailure;
    }
    // Checked again here: a name or a mount may have appeared since the run began.
    if (const auto refused = RefusedEntryOf(platform_, directory, entries)) {
        Refuse(*refused);
        return kRefused;
    }
    if (std::all_of(entries.begin(), entries.end(),
                    [](const SearchRec& rec) { return rec.Name == "." || rec.Name == ".."; }))
        emptyBefore_.insert(directory);
    if (std::none_of(entries.begin(), entries.end(),
                     [](const SearchRec& rec) { return !(rec.Attr & faDirectory); }) &&
        ((self.front().Attr & (faHidden | faSysFile)) ||
         (subdirectory && folder_.Format == FolderFormat::Given &&
          KeptForItsMode(platform_, directory, self.front()))))
        unrecorded_.insert(directory);
    if (!encoder_->AddDirectory(directory, self.front(), StoredMode(self.front())))
        return kWriteFailure;
    int count = 0;
    for (const SearchRec& rec : entries) {
        if (dialog_.Cancelled)
            break;
        if (rec.Attr & faDirectory)
            continue;
        if (rec.Name.size() + directory.size() >= kShortStringMax - 1) {
            PathTooLong(directory + "\\" + rec.Name);
            return kReadFailure;
        }
        if (briefcase && IsBriefcaseFile(rec.Name))
            continue;
        const int r = EncryptFile(directory, self.front(), rec);
        if (r < 0)
            return r;
        count += r;
    }
    for (const SearchRec& rec : entries) {
        if (dialog_.Cancelled)
            break;
        if (!WalkEnters(platform_, directory, rec))
            continue;
        const int r = WalkDirectory(Short(directory + "\\" + rec.Name), true);
        if (r < 0)
            return r;
        count += r;
    }
    return count;
}

// self: the directory as its parent's listing shows it.
int EncryptRun::EncryptFile(const std::string& directory, const SearchRec& self,
                            const SearchRec& rec) {
    const std::string path = directory + "\\" + rec.Name;
    dialog_.SetFileName(rec.Name);
    dialog_.SetDirectory(directory);
    dialog_.SetGaugePos(0);
    dialog_.SetGaugeMax(static_cast<int>(rec.Size / std::int64_t(kPieceSize)));

    // The given format stores sizes as signed 32-bit integers: a larger file cannot be stored.
    if (rec.Size > encoder_->MaxFileSize()) {
        ShowError(context_, WithSubject(texts_.Msg_FileTooLarge.Text(), path),
                  texts_.Title_EncryptError.Text());
        dialog_.Cancelled = true;
        return kRefused;
    }
    // A drive's entry count is stored as a signed 32-bit integer: past that, say so and roll
    // back as a cancellation would.
    if (driveEntries_ >= kMaxStoredEntries) {
        ShowError(context_, texts_.Msg_TooManyFiles.Text(), texts_.Title_EncryptError.Text());
        dialog_.Cancelled = true;
        return 0;
    }

    lastFile_ = path;
    // Everything about the file goes through its descriptor from here: its name is looked up
    // once.
    auto file = ReadInBlocks(platform_.OpenRead(path), blocks_,
                             rec.Size > std::int64_t(kDiskBlock) ? disk_.get() : nullptr);
    if (!file)
        return kReadFailure;
    FileIdentity noted;
    if (!file->Identify(noted))
        return kReadFailure;
    // Another name of a file this run has read already (a hard link) is archived as a file of
    // its own, with the mode and attributes the file had before the run made it read-only.
    SearchRec entry = rec; // the mode as the listing saw it, before the run
    const auto [seen, first] = firstNames_.try_emplace({noted.device, noted.inode},
                                                       FirstName{rec.Mode, rec.KeptMode, rec.Attr});
    if (!first) {
        entry.Mode = seen->second.mode;
        entry.KeptMode = seen->second.keptMode;
        entry.Attr = seen->second.attributes;
    }
    if (!encoder_->AddFile(path, entry, StoredMode(entry), StoredMode(self), self.Attr))
        return kWriteFailure;
    folder_.SavedAttributes.push_back(entry.Attr);
    ++driveEntries_;
    files_.push_back(path);
    modes_.push_back(entry.Mode);
    identities_.emplace_back();

    // The mode is noted before it changes: a run killed from here on has it given back.
    if (first && !modeJournal_->Record(path, entry.Mode, entry.Attr, noted))
        return kWriteFailure;
    // The first name made the file read-only; doing it again would only move its change time.
    const bool readOnly = !first || file->SetAttributes(entry.Attr | faReadOnly);
    FileIdentity before;
    if (!file->Identify(before))
        return kReadFailure;
    // Exactly the size the header records is stored; a file that turns out shorter cannot
    // be stored faithfully and fails like a read error.
    std::int64_t remaining = rec.Size;
    while (remaining > 0 && !dialog_.Cancelled) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::int64_t>(remaining, kBatchSize));
        if (!ReadExact(*file, batch_.data(), want))
            return kReadFailure;
        if (!encoder_->AddData(batch_.data(), want))
            return kWriteFailure;
        remaining -= static_cast<std::int64_t>(want);
        // The dialog moves, and hears Cancel, piece by piece.
        for (std::size_t done = 0; done < want && !dialog_.Cancelled; done += kPieceSize) {
            StepGauge();
            AddRunBytes(static_cast<std::int64_t>(std::min(kPieceSize, want - done)));
            ui_.ProcessMessages();
        }
    }
    if (!readOnly) // reading changes no attribute: only a failed first attempt is repeated
        file->SetAttributes(entry.Attr | faReadOnly);
    // Remembered only when nothing changed while it was read (our own retry above may have
    // changed its change time): the wipe then checks its name still leads to this very file.
    FileIdentity after;
    if (file->Identify(after) && before.size == rec.Size && SameContents(before, after) &&
        (!readOnly || before.changedNs == after.changedNs))
        identities_.back() = after;
    return 1;
}

bool EncryptRun::WriteWipeLists() {
    wipeLists_.assign(staged_.size(), {});
    const std::string tag = NewRestoreTag(); // one kind of tag for the run's private names
    for (std::size_t d = 0; d < staged_.size(); ++d) {
        const char letter = staged_[d];
        WipeList& list = wipeLists_[d];
        list.tag = tag;
        list.directories = folder_.DirectoriesOnDrive(letter);
        for (std::size_t k = 0; k < files_.size(); ++k)
            if (files_[k][0] == letter)
                list.files.push_back(
                    {files_[k], identities_[k], folder_.SavedAttributes[k], modes_[k]});
        if (!WriteWipeList(context_, letter, folder_.FileId, list))
            return false;
    }
    return true;
}

void EncryptRun::RollBack() {
    archive_.reset();
    modeJournal_.reset();
    RemoveStaged(context_, folder_.FileId, staged_);
    for (char letter : staged_)
        RemoveWipeList(context_, letter, folder_.FileId);
    folder_.WriteDefinition();
    RestoreAttributes();
    for (char letter : staged_)
        RemoveModeJournal(context_, letter, folder_.FileId);
}

void EncryptRun::RestoreAttributes() {
    for (std::size_t k = 0; k < files_.size(); ++k) {
        if (modes_[k] >= 0)
            platform_.SetMode(files_[k], modes_[k]);
        platform_.SetAttributes(files_[k], folder_.SavedAttributes[k]);
    }
}

void EncryptRun::CleanUp() {
    // From here on the archives are complete and in place: the run cannot be cancelled.
    folder_.State = fsEncrypted;
    folder_.PlainDrives.clear();
    dialog_.SetFileName(texts_.Text_Cleaning.Text());
    dialog_.SetDirectory("");
    dialog_.SetGaugePos(0);
    dialog_.SetGaugeMax(files_.empty() ? 1 : static_cast<int>(files_.size()) - 1);
    dialog_.SetCancelEnabled(false);
    WipeReport report;
    std::string unfinished; // drives where a file that should go is still there
    for (std::size_t d = 0; d < wipeLists_.size(); ++d) {
        WipeReport drive;
        drive.taken = report.taken;
        WipeListedFiles(
            folder_, wipeLists_[d], WipeCheck::Exact,
            [&] {
                StepGauge();
                ui_.ProcessMessages();
            },
            drive);
        report.changed.insert(report.changed.end(), drive.changed.begin(), drive.changed.end());
        report.taken = std::move(drive.taken);
        if (drive.failed)
            unfinished.push_back(staged_[d]);
    }
    changed_ = std::move(report.changed);
    failedWipe_ = !unfinished.empty();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::vector<std::string> list = folder_.DirectoriesOnDrive(letter);
        if (list.empty() || !Encrypting(letter))
            continue;
        // Read afresh for every drive: the setting may change while the run works.
        if (!ReadTrashFilesForEngine(platform_, context_.settingsFile))
            continue;
        for (const std::string& dir : list)
            RemoveSubdirectories(dir);
        for (const std::string& dir : list)
            WriteMarkerFile(context_, dir);
    }
    // Wiped and marked: nothing is left for a later start to finish. A drive where a file could
    // not be wiped keeps its list, so that the next start (or command) tries again: a plain file
    // must not stay in a folder that says it is encrypted.
    for (char letter : staged_) {
        if (unfinished.find(letter) == std::string::npos)
            RemoveWipeList(context_, letter, folder_.FileId);
        RemoveModeJournal(context_, letter, folder_.FileId);
    }
}

void EncryptRun::RemoveSubdirectories(const std::string& directory) {
    const std::string remembered = platform_.CurrentDirectory();
    platform_.ChangeDirectory("C:\\");
    RemoveSubdirectoriesBelow(directory);
    platform_.ChangeDirectory(remembered);
}

void EncryptRun::RemoveSubdirectoriesBelow(const std::string& directory) {
    // Every level is removed before the one above it, the directories of one level at once.
    std::vector<std::vector<std::string>> levels;
    CollectSubdirectories(directory, 0, levels);
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        ParallelFor(level->size(), kRemovalThreads, [&](std::size_t i) {
            platform_.RemoveDirectory((*level)[i]); // one that is not empty stays, silently
        });
}

void EncryptRun::CollectSubdirectories(const std::string& directory, std::size_t depth,
                                       std::vector<std::vector<std::string>>& levels) {
    std::vector<SearchRec> entries;
    platform_.FindFiles(directory + "\\*.*", faDirectory | faHidden | faSysFile, entries);
    for (const SearchRec& rec : entries) {
        if (!WalkEnters(platform_, directory, rec))
            continue;
        const std::string sub = directory + "\\" + rec.Name;
        CollectSubdirectories(sub, depth + 1, levels);
        // Only what the run emptied goes: a directory that was empty before stays, and so does
        // one whose attributes no entry records.
        if (emptyBefore_.contains(sub) || unrecorded_.contains(sub))
            continue;
        if (levels.size() <= depth)
            levels.resize(depth + 1);
        levels[depth].push_back(sub);
    }
}

} // namespace

void TFolder::Encrypt() {
    RefillWipePattern();
    if (IsIncomplete()) {
        ReportIncomplete(*this);
        return;
    }
    if (State == fsUnknown)
        return; // its definition files could not be read or are not its own: reported
    if (FileId.empty())
        IsEncrypted(); // a new folder: chooses its FileId
    // The folder is locked for the whole run, and the disk says what it is now: a folder
    // encrypted by another program since it was read is never encrypted again.
    // Nothing, not even a lock file, goes into a folder directory that is not the user's own.
    if (RefuseForeignFolderDirectory(context_, *this))
        return;
    const auto lock = LockFolder(true);
    if (!lock)
        return;
    // Files of a decryption that still wait under private names would be archived as files of
    // the user's under those names: nothing is encrypted until they have their own.
    if (const std::string waiting = SettleRestores(); !waiting.empty()) {
        const GlobalTexts& texts = Texts();
        ShowError(context_,
                  WithSubject(texts.Msg_RestorePending.Text(),
                              Utf8ToCp1252Visible(context_.platform->HostPath(waiting))),
                  texts.Title_EncryptError.Text());
        return;
    }
    FinishInterruptedWipe(context_, FileId);
    ReadBack();
    if (State == fsUnknown)
        return;
    // What the disks hold now decides, and names missing and plain drives.
    State = fsUnknown;
    if (IsEncrypted() && !IsPartlyEncrypted()) {
        if (IsIncomplete())
            ReportIncomplete(*this);
        return;
    }
    if (State == fsUnknown)
        return; // unreadable: reported
    // A definition made elsewhere, or before the rule, may name the configuration directory.
    if (RefuseConfigDirectoryInFolder(context_, *this) || RefuseReplacedDefinition(context_, *this))
        return;
    if (Format == FolderFormat::Given && IsPartlyEncrypted()) {
        SecureClear(Password);
        Password = PasswordOfPartlyEncrypted(ReadFolderDiskState(context_, FileId, Directories));
    }
    // A cipher cannot be keyed with nothing: a folder whose password (or, for a strong
    // folder, public key) is not known stays as it is, and says so.
    if (Format == FolderFormat::Given ? Password.empty() : !HasStrongKeys()) {
        const GlobalTexts& texts = Texts();
        ShowError(context_, WithSubject(texts.Msg_WriteFolderError.Text(), Name),
                  texts.Title_WriteError.Text());
        return;
    }
    EncryptRun run(*this);
    run.Run();
}

} // namespace bs
