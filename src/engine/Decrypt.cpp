// SPDX-License-Identifier: GPL-3.0-or-later
// Decrypting a folder: every archive entry is written back with its size, time, attributes
// and permission bits under a private name of the run; the archives are dropped only when every
// drive is done and every restored file has reached the disk, and only then do the files take
// their real names. A run that ends any other way wipes what it wrote and leaves the folder
// encrypted, its marker files in place.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string_view>

#include "cipher/Blowfish.h"
#include "cipher/strong/KeySchedule.h"
#include "common/Cp1252.h"
#include "common/DosDateTime.h"
#include "common/LittleEndian.h"
#include "common/SecureZero.h"
#include "common/ShortString.h"
#include "engine/ArchiveFormat.h"
#include "engine/ArchiveRun.h"
#include "engine/Commit.h"
#include "engine/DefinitionWriter.h"
#include "engine/DirectoryBlocks.h"
#include "engine/EngineSupport.h"
#include "engine/FolderDiskState.h"
#include "engine/FolderPins.h"
#include "engine/FolderTrust.h"
#include "engine/Folders.h"
#include "engine/InterruptedWipe.h"
#include "engine/PieceBatch.h"
#include "engine/PipelinedFile.h"
#include "engine/ReplaceDetails.h"
#include "engine/RestoreJournal.h"
#include "engine/StrongDriveArchive.h"
#include "engine/WriterKeys.h"
#include "lang/GlobalTexts.h"
#include "platform/ProcessHardening.h"

namespace bs {

namespace {

// How a step of the run ended.
enum class Step { Next, ReadFailure, WriteFailure, End };

bool HasDotComponent(const std::string& relative) {
    std::size_t start = 0;
    while (start <= relative.size()) {
        const std::size_t end = std::min(relative.find('\\', start), relative.size());
        const std::string part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return true;
        start = end + 1;
    }
    return false;
}

class DecryptRun {
public:
    DecryptRun(TFolder& folder, const std::string& password)
        : folder_(folder), context_(folder.Context()), platform_(*context_.platform),
          ui_(*context_.ui), dialog_(ui_.Progress()), texts_(Texts()), password_(password) {}
    // A strong folder's run started from its secret key (opened with the recovery key).
    DecryptRun(TFolder& folder, const strong::SecretKey& secret)
        : DecryptRun(folder, std::string()) {
        secret_ = secret;
        haveSecret_ = true;
    }

    ~DecryptRun() {
        SecureZero(buffer_, sizeof buffer_);
        SecureClear(password_);
    }

    bool Run();

private:
    bool CheckSpaceForDecrypt();
    // A standard archive states its number of entries in its last bytes: the run's total.
    void CountStandardEntries(const std::string& drives);
    bool OpenStrongFolder();
    Step DecryptDrive(char letter);
    Step DecryptStrongDrive(char letter);
    Step RestoreEntry(char letter);
    Step RestoreFile(char letter, const ArchiveEntryInfo& entry);
    // A strong archive's directory record: the directory is entered or made.
    Step RestoreDirectory(char letter, const ArchiveEntryInfo& entry);
    bool ReadBatch(std::size_t count, bool writing);
    void StrongDamaged();
    // Ends the run with a read error about the folder.
    void StopOnReadError(const std::string& message);
    bool CreateDirectoryChain(const std::string& path);
    // Files go only into directories of the user's own that no one else may write to.
    bool TrustedDirectory(char letter, const std::string& dir);
    Step RefuseDirectory();
    bool BeginJournal(char letter);
    std::unique_ptr<File> CreateRestored(const std::string& path, std::int64_t size);
    bool InsideFolder(char letter, const std::string& path) const;
    bool IsFolderMarker(char letter, const std::string& path) const;
    // A strong archive's entry: inside the folder, or a directory record of its own directory.
    bool EntryInsideFolder(char letter, const ArchiveEntryInfo& entry) const;
    // No writer stores one path twice: a second entry would take the first one's place at the
    // commit, so such an archive is damaged.
    bool RepeatsAPath() const;
    bool ReadCounted(std::size_t count);
    void ReadFailure();
    void WriteFailure(const std::string& path);
    void WipeRestored();
    bool SyncRestored();
    // Each directory the run writes private files into is held open, and its identity kept: a
    // directory moved away (and another put in its place) is noticed before the archives go,
    // and what the run wrote in it is still found where it went.
    bool HoldDirectoryWrittenTo(const std::string& directory);
    // Every held directory no longer at its path, with the path it has now: empty when it was
    // moved where the run cannot follow (off the drives, or one it could not hold).
    std::map<std::string, std::string> MovedDirectories();
    // Undoes the run, saying so, when a held directory was moved.
    bool DirectoryMovedAway();
    // The journal's moves follow directories moved since they were listed, so that the files
    // take their names in their own directory wherever it is now.
    void FollowMovedDirectories(char letter);
    void ReportUnreached();
    // The end of a run that does not commit: what it wrote goes, the archives stay.
    void RollBack();
    bool Commit(const std::string& archiveDrives); // true when the archives went
    // A private name that another entry takes as its real name moves out of its way first.
    bool MovePrivateNamesAside();
    // A real name longer than its file system takes gets a shorter one of its own.
    void ShortenNamesThatDoNotFit();
    std::string UnusedPrivatePath(const std::string& directory,
                                  const std::set<std::string>& targets);
    void ReportShortenedNames();
    // A standard archive whose checksum is wrong is copied aside before the commit drops it.
    // The copy's path; empty (after the write failure is shown) when it could not be made.
    std::string KeepDamagedArchive(char letter);
    void ReportStillEncrypted();
    void TakeStateFromDisk();
    void GiveDirectoriesTheirModes();
    void GiveDirectoriesTheirTimes();
    void StepGauge() { dialog_.SetGaugePos(dialog_.GaugePos() + 1); }
    void AddRunBytes(std::int64_t bytes);
    // Set-user-ID and set-group-ID are never taken from an archive: anyone can write one (a
    // strong archive is sealed to a public key), and a program restored with them would run
    // with its owner's rights. The paths that lose them are named at the end.
    int WithoutSpecialBits(const std::string& path, int mode);
    void ReportSpecialBits();

    TFolder& folder_;
    const EngineContext& context_;
    Platform& platform_;
    EngineUi& ui_;
    ProgressDialog& dialog_;
    const GlobalTexts& texts_;
    std::string password_;

    std::unique_ptr<TBlowfish> cipher_;
    bool strong_ = false;
    strong::SecretKey secret_;    // a strong folder's, once the password opened it
    strong::RunIdentity run_;     // the run every drive's archive must carry
    unsigned archiveVersion_ = 0; // the lowest format version of the archives (strong)
    bool forged_ = false;         // a strong archive's signature is not the folder's writer key's
    bool haveSecret_ = false;     // given to the run: no password to open it with
    alignas(8) std::uint8_t buffer_[kPieceSize];
    LockedMemory bufferLock_{buffer_, sizeof buffer_}; // kept out of swap
    BatchBuffer batch_; // a file's data on its way out of the archive
    CpuSplit split_;    // shares the deciphering of a batch
    // The archive is read ahead and large files are written behind, in blocks, while the
    // cipher works. Declared before the files that use them.
    BlockPool blocks_;
    std::unique_ptr<DiskWorker> disk_ = StartDiskWorker();
    std::unique_ptr<File> archive_;
    std::unique_ptr<StrongDriveArchive> strongArchive_; // the drive being restored
    std::int64_t archiveSize_ = 0;
    std::vector<std::string> restored_;       // the private files written, every drive together
    std::vector<RestoreMove> moves_;          // each with the real path it takes at the commit
    const std::string tag_ = NewRestoreTag(); // in every private name of this run
    std::vector<std::pair<std::string, std::string>> shortened_; // archived name, name given
    std::vector<char> journaled_;   // drives whose restore journal was begun
    std::set<std::string> trusted_; // directories found safe to write into
    struct HeldDirectory {
        std::unique_ptr<DirectoryHold> hold; // none beyond kMostHeldDirectories
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
    };
    static constexpr std::size_t kMostHeldDirectories = 512; // descriptors are not unlimited
    std::map<std::string, HeldDirectory> held_;
    std::vector<std::string> unreached_; // private files the rollback could not find
    std::string unsafeDirectory_;
    std::set<std::string> specialBits_;              // paths restored without their set-ID bits
    std::vector<std::string> createdDirectories_;    // by this run, parents first
    std::map<std::string, int> directoryModes_;      // as the archive records them
    std::map<std::string, int> directoryAttributes_; // hidden and system, as recorded
    std::map<std::string, FileTime> directoryTimes_; // exact times, as recorded
    std::vector<char> restoredDrives_;
    std::string lastDirectory_; // the directory the last entry was restored into
    std::int32_t checksum_ = 0;
    bool ask_ = true;
    bool skipped_ = false;
    bool progress_ = true;
    bool result_ = true;
    // The whole run by archive bytes: the definition files' sizes, as the space check reads them.
    std::int64_t runDone_ = 0;
    std::int64_t runTotal_ = 0;
};

void DecryptRun::AddRunBytes(std::int64_t bytes) {
    if (!dialog_.WantsRunProgress())
        return;
    runDone_ += bytes;
    dialog_.SetRunProgress(runDone_, runTotal_);
}

void DecryptRun::CountStandardEntries(const std::string& drives) {
    std::int64_t total = 0;
    for (const char letter : drives) {
        auto file = platform_.OpenRead(folder_.DefinitionFile(letter));
        std::uint8_t trailer[kTrailerSize];
        const std::int64_t size = file ? file->Size() : -1;
        if (size < std::int64_t(kTrailerSize) || !file->Seek(size - std::int64_t(kTrailerSize)) ||
            !ReadExact(*file, trailer, kTrailerSize) || GetInt32LE(trailer) < 0)
            return; // the run finds out; no total is shown
        total += GetInt32LE(trailer);
    }
    dialog_.SetRunFileTotal(total);
}

bool DecryptRun::CheckSpaceForDecrypt() {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!IsFixedDrive(context_, letter))
            continue;
        const std::string path = folder_.DefinitionFile(letter);
        if (!platform_.Exists(path))
            continue;
        auto file = platform_.OpenRead(path);
        if (!file) {
            // Silently doing nothing would leave the user guessing: say why.
            ShowError(context_, texts_.Msg_CannotOpenFolder.Text(), texts_.Title_ReadError.Text());
            return false;
        }
        const std::int64_t size = file->Size();
        file.reset();
        runTotal_ += size;
        if (!(size < FreeSpaceForCheck(context_, letter))) {
            ShowError(context_,
                      texts_.Text_NoSpace1.Text() + letter + ":" + texts_.Text_NoSpace2.Text(),
                      texts_.Title_NoSpace.Text(), MessageOwner::Application);
            return false;
        }
    }
    return true;
}

bool DecryptRun::ReadCounted(std::size_t count) {
    std::memset(buffer_, 0, count);
    if (!ReadExact(*archive_, buffer_, count))
        return false;
    checksum_ = AddToChecksum(checksum_, buffer_, count);
    return true;
}

bool DecryptRun::RepeatsAPath() const {
    std::vector<std::string_view> targets;
    targets.reserve(moves_.size());
    for (const RestoreMove& move : moves_)
        targets.push_back(move.to);
    std::sort(targets.begin(), targets.end());
    return std::adjacent_find(targets.begin(), targets.end()) != targets.end();
}

void DecryptRun::ReadFailure() {
    StopOnReadError(texts_.Msg_ReadFolderError.Text());
}

void DecryptRun::StopOnReadError(const std::string& message) {
    archive_.reset();
    strongArchive_.reset();
    dialog_.Cancelled = true;
    dialog_.Close();
    ShowError(context_, WithSubject(message, folder_.Name), texts_.Title_ReadError.Text());
}

void DecryptRun::WriteFailure(const std::string& path) {
    archive_.reset();
    dialog_.Cancelled = true;
    dialog_.Close();
    ShowError(context_,
              WithSubject(texts_.Msg_WriteFileError.Text(), path) +
                  DiskFullLine(context_, path.size() > 1 && path[1] == ':' ? path[0] : 0),
              texts_.Title_WriteError.Text());
}

// Runs under the folder's lock (TFolder::Decrypt holds it).
bool DecryptRun::Run() {
    if (RefuseForeignFolderDirectory(context_, folder_))
        return true;
    // Only drives whose definition file holds an archive are restored; the others are left
    // as they are. A missing drive keeps its archive until it is back.
    const FolderDiskState disk = ReadFolderDiskState(context_, folder_.FileId, folder_.Directories);
    if (ReportUnreadable(context_, disk, folder_.Name))
        return true;
    folder_.MissingDrives = disk.missingDrives;
    if (!disk.Encrypted()) {
        folder_.State = disk.Incomplete() ? fsEncrypted : fsDecrypted;
        if (disk.Incomplete())
            ReportStillEncrypted();
        return true;
    }
    // Archives of two encryptions side by side, or older than the last one known here, are
    // refused (or, older, accepted by the user) before anything is looked at further.
    if (folder_.Format == FolderFormat::Strong && !AcceptArchiveRun(context_, folder_, disk, run_))
        return true;
    archiveVersion_ = OldestArchiveVersion(disk);
    if (!CheckSpaceForDecrypt())
        return true;
    if (folder_.Format != FolderFormat::Strong && dialog_.WantsRunProgress())
        CountStandardEntries(disk.archiveDrives);
    // An empty password cannot key the cipher; it is simply not the folder's password.
    if (password_.empty() && !haveSecret_)
        return false;
    strong_ = folder_.Format == FolderFormat::Strong;
    if (strong_) {
        if (!OpenStrongFolder())
            return result_;
    } else {
        cipher_ = std::make_unique<TBlowfish>(password_);
    }
    dialog_.Cancelled = false;

    for (const char letter : disk.archiveDrives) {
        if (!progress_ || dialog_.Cancelled)
            break;
        progress_ = false;
        const std::int64_t before = runDone_;
        const Step step = DecryptDrive(letter);
        if (step == Step::Next && !dialog_.Cancelled)
            AddRunBytes(before + archiveSize_ - runDone_); // the definition part and trailer
        // Any ending but the last drive's success ends as Cancel does: what the run restored
        // goes again, and the message names the cause.
        switch (step) {
        case Step::Next:
            break;
        case Step::ReadFailure:
            if (forged_)
                StopOnReadError(texts_.Msg_ArchiveForged.Text());
            else if (strong_)
                StrongDamaged(); // damage, a changed file or a failed read
            else
                ReadFailure();
            RollBack();
            return result_;
        case Step::WriteFailure:
            RollBack();
            return result_;
        case Step::End:
            if (dialog_.IsShown())
                dialog_.Close();
            RollBack();
            return result_;
        }
    }

    // A wrong password on a later drive leaves progress false: that is no commit either.
    if (dialog_.Cancelled || !progress_) {
        RollBack();
        dialog_.Close();
        return result_;
    }
    if (RepeatsAPath()) {
        if (strong_)
            StrongDamaged();
        else
            ReadFailure();
        RollBack();
        return result_;
    }
    const bool committed = Commit(disk.archiveDrives);
    dialog_.Close();
    if (committed && disk.Incomplete())
        ReportStillEncrypted();
    if (committed) {
        ReportSpecialBits();
        ReportShortenedNames();
    }
    return result_;
}

void DecryptRun::RollBack() {
    archive_.reset();
    strongArchive_.reset();
    WipeRestored();
    // A journal settled with its archive in place wipes whatever private file of the run is
    // left (one whose wipe failed, one a later run would not know of).
    for (char letter : journaled_)
        SettleRestore(context_, letter, folder_.FileId);
    // The directories the run made go again, the deepest first; one that is not empty stays.
    for (auto dir = createdDirectories_.rbegin(); dir != createdDirectories_.rend(); ++dir)
        platform_.RemoveDirectory(*dir);
    folder_.State = fsUnknown;
    TakeStateFromDisk();
    ReportUnreached();
}

// The archives go only once every restored file is on the disk and its journal names its real
// path; then the files take their names and the directories their modes.
bool DecryptRun::Commit(const std::string& archiveDrives) {
    dialog_.SetCancelEnabled(false);
    if (DirectoryMovedAway())
        return false;
    ShortenNamesThatDoNotFit();
    if (!MovePrivateNamesAside()) {
        WriteFailure(folder_.Name);
        RollBack();
        return false;
    }
    for (const RestoreMove& move : moves_) {
        // A private file that is no longer where it was written (its directory moved away)
        // would be lost once the archive goes.
        if (!platform_.Exists(move.from)) {
            WriteFailure(move.to);
            RollBack();
            return false;
        }
    }
    if (!SyncRestored()) {
        WriteFailure(folder_.Name);
        RollBack();
        return false;
    }
    for (char letter : journaled_) {
        std::vector<RestoreMove> onDrive;
        for (const RestoreMove& move : moves_)
            if (move.to[0] == letter)
                onDrive.push_back(move);
        if (!ListRestoreMoves(context_, letter, folder_.FileId, folder_.DirectoriesOnDrive(letter),
                              onDrive, tag_)) {
            dialog_.Close();
            ShowError(context_, WithSubject(texts_.Msg_WriteFolderError.Text(), folder_.Name),
                      texts_.Title_WriteError.Text());
            RollBack();
            return false;
        }
    }
    // Listed: from here a directory moved away would take its files' only map with it unless
    // the run notices. One moved before this point undoes the run, the archives still there.
    if (DirectoryMovedAway())
        return false;
    const std::string password = folder_.Password;
    folder_.State = fsDecrypted;
    if (!strong_) // a strong folder keeps its keys; no password is stored
        folder_.SetPassword(password_);
    // The secret key is at hand: the decrypted definitions name the folder's writer key, and
    // this computer keeps it (below) so that its encryptions are signed.
    std::optional<strong::WriterKey> writerKey;
    if (strong_) {
        writerKey = strong::WriterKey::FromFolderSecret(secret_);
        folder_.StrongKeys.writerPublicKey = writerKey->PublicKey();
    }
    DefinitionWriter writer(context_, folder_);
    if (!writer.WriteRestored(archiveDrives)) {
        // Said by the writer. A commit cut short between drives (its journal stays) has dropped
        // some archives already: the private files are then the only copy of those drives' files,
        // and the next start finishes the commit and moves them in. Otherwise the archives stay
        // and the files go.
        folder_.Password = password;
        if (CommitPending(context_, folder_.FileId)) {
            archive_.reset();
            strongArchive_.reset();
            folder_.State = fsUnknown;
            TakeStateFromDisk();
            return false;
        }
        RollBack();
        return false;
    }
    // The password opened this key (or this archive): it is the folder's own from now on.
    RememberFolderPin(context_, folder_);
    if (strong_) {
        RememberRun(context_, folder_.FileId, run_, archiveVersion_);
        KeepWriterKey(context_, folder_.FileId, folder_.StrongKeys.publicKey, *writerKey);
    }
    std::string failed;
    for (char letter : journaled_) {
        // A directory moved while the files took their names is followed once more.
        std::string notMoved;
        RestoreSettled settled = RestoreSettled::None;
        for (int attempt = 0; attempt < 2 && settled != RestoreSettled::MovedIn; ++attempt) {
            FollowMovedDirectories(letter);
            notMoved.clear();
            settled = SettleRestore(context_, letter, folder_.FileId, &notMoved);
        }
        if (settled != RestoreSettled::MovedIn && failed.empty())
            failed = notMoved.empty() ? folder_.Name : notMoved;
    }
    GiveDirectoriesTheirModes();
    GiveDirectoriesTheirTimes();
    TakeStateFromDisk();
    if (!failed.empty()) {
        // The files keep their private names and the journal; the next start tries again.
        dialog_.Close();
        ShowError(context_, WithSubject(texts_.Msg_FilesWaitUnderPrivateNames.Text(), failed),
                  texts_.Title_WriteError.Text());
    }
    return true;
}

// The state shown is what the definition files hold now: encrypted while any of them still
// holds an archive or a drive is missing, whatever part of the rewrite succeeded.
void DecryptRun::TakeStateFromDisk() {
    const FolderDiskState after =
        ReadFolderDiskState(context_, folder_.FileId, folder_.Directories);
    folder_.MissingDrives = after.missingDrives;
    if (!after.unopenableDrives.empty() || !after.damagedDrives.empty())
        folder_.State = fsUnknown; // look again next time
    else
        folder_.State = after.Encrypted() || after.Incomplete() ? fsEncrypted : fsDecrypted;
}

void DecryptRun::ReportStillEncrypted() {
    ShowWarning(context_,
                WithSubject(texts_.Msg_DrivesStillEncrypted.Text(),
                            folder_.Name + ": " + DriveList(folder_.MissingDrives)),
                texts_.Title_FolderIncomplete.Text());
}

void DecryptRun::StrongDamaged() {
    StopOnReadError(texts_.Msg_StrongDamaged.Text());
}

bool DecryptRun::OpenStrongFolder() {
    switch (haveSecret_ ? strong::Status::Ok
                        : strong::UnwrapSecretKey(folder_.StrongKeys, password_, secret_)) {
    case strong::Status::Ok:
        break;
    case strong::Status::WrongPassword:
    case strong::Status::InvalidPassword:
        result_ = false;
        return false;
    case strong::Status::OutOfMemory:
        StopOnReadError(texts_.Msg_StrongNoMemory.Text());
        return false;
    default:
        StrongDamaged();
        return false;
    }
    // The archives are read once: every entry goes to a private name while its chunks are
    // authenticated, and nothing takes its real name before every drive's stream has ended
    // with its final tag. A damaged or changed archive ends in the roll-back.
    return true;
}

Step DecryptRun::DecryptStrongDrive(char letter) {
    if (!platform_.Exists(folder_.DefinitionFile(letter))) {
        ShowError(context_, texts_.Msg_CannotOpenFolder.Text(), texts_.Title_ReadError.Text());
        return Step::End;
    }
    strongArchive_ = std::make_unique<StrongDriveArchive>();
    const strong::Status opened = strongArchive_->Open(platform_, folder_.DefinitionFile(letter),
                                                       secret_, blocks_, disk_.get());
    forged_ = opened == strong::Status::Forged;
    if (opened != strong::Status::Ok ||
        !BoundToRun(strongArchive_->Definition().part, folder_.FileId, letter, run_))
        return Step::ReadFailure;
    archiveSize_ = strongArchive_->FileSize();
    if (!BeginJournal(letter))
        return Step::WriteFailure;

    dialog_.SetCaption(texts_.Text_Decrypting.Text());
    dialog_.SetCancelEnabled(true);
    if (!dialog_.IsShown())
        dialog_.Show();
    while (!dialog_.Cancelled) {
        ArchiveEntryInfo entry;
        bool atEnd = false;
        if (const strong::Status status = strongArchive_->Next(entry, atEnd);
            status != strong::Status::Ok) {
            forged_ = status == strong::Status::Forged;
            return Step::ReadFailure;
        }
        if (atEnd)
            break;
        entry.path[0] = letter;
        if (!EntryInsideFolder(letter, entry))
            return Step::ReadFailure;
        if (entry.directory) {
            const Step step = RestoreDirectory(letter, entry);
            if (step != Step::Next)
                return step;
            continue;
        }
        const Step step = RestoreFile(letter, entry);
        if (step != Step::Next)
            return step;
    }
    strongArchive_.reset();
    progress_ = true;
    return Step::Next;
}

Step DecryptRun::RestoreDirectory(char letter, const ArchiveEntryInfo& entry) {
    if (platform_.ChangeDirectory(entry.path)) {
        // A directory that is there and not the user's own is left as it is: nothing goes
        // into it (a file of the archive that would is refused), nor does it take a time.
        if (!TrustedDirectory(letter, entry.path))
            return Step::Next;
    } else {
        if (!CreateDirectoryChain(entry.path + "\\")) {
            WriteFailure(entry.path);
            return Step::WriteFailure;
        }
        if (!TrustedDirectory(letter, entry.path))
            return RefuseDirectory();
    }
    directoryModes_[entry.path] = WithoutSpecialBits(entry.path, entry.mode & 07777);
    directoryAttributes_[entry.path] = entry.attributes & (faHidden | faSysFile);
    if (entry.exactTime)
        directoryTimes_[entry.path] = entry.utcTime;
    return Step::Next;
}

Step DecryptRun::DecryptDrive(char letter) {
    if (strong_)
        return DecryptStrongDrive(letter);
    archive_ = platform_.OpenRead(folder_.DefinitionFile(letter));
    if (!archive_) {
        ShowError(context_, texts_.Msg_CannotOpenFolder.Text(), texts_.Title_ReadError.Text());
        return Step::End;
    }
    archiveSize_ = archive_->Size();
    checksum_ = 0;
    if (!ReadCounted(kBlockSize)) {
        archive_.reset();
        ShowError(context_, texts_.Msg_CannotReadFolderName.Text(), texts_.Title_ReadError.Text());
        return Step::End;
    }
    if (!ReadCounted(4))
        return Step::ReadFailure;
    const std::int64_t count = GetInt32LE(buffer_);
    if (count < 0 || count > archiveSize_ / std::int64_t(kBlockSize))
        return Step::ReadFailure;
    for (std::int64_t i = 0; i < count; ++i) {
        if (!ReadCounted(kBlockSize))
            return Step::ReadFailure;
        // The marker files stay until the run commits: a wrong password or a failure leaves
        // the folder looking as encrypted as it is.
        if (!IsValidDirectoryBlock(letter, GetShortString(buffer_, kBlockSize)))
            return Step::ReadFailure;
    }

    std::memset(buffer_, 0, kPasswordBlock);
    if (!ReadExact(*archive_, buffer_, kPasswordBlock))
        return Step::ReadFailure;
    cipher_->DecryptBuffer(buffer_, HighIndexFor(kPasswordBlock));
    checksum_ = AddToChecksum(checksum_, buffer_, kPasswordBlock);
    // The block holds at most 15 characters; a longer length byte matches no password.
    const bool matches =
        buffer_[0] < kPasswordBlock && GetShortString(buffer_, kPasswordBlock) == password_;
    if (!matches) {
        if (dialog_.IsShown())
            dialog_.Close();
        result_ = false;
        if (!journaled_.empty())
            folder_.PasswordRefusedOn = letter;
        archive_.reset();
        return Step::Next; // the loop ends: progress stays false
    }

    if (!BeginJournal(letter))
        return Step::WriteFailure;
    dialog_.SetCaption(texts_.Text_Decrypting.Text());
    dialog_.SetCancelEnabled(true);
    if (!dialog_.IsShown())
        dialog_.Show();

    // The entry count stands twice: in the last 8 bytes and after the entries. Both must
    // agree, or the archive is damaged.
    const std::int64_t position = archive_->Position();
    std::uint8_t trailer[kTrailerSize];
    if (archiveSize_ < position + std::int64_t(kTrailerSize) ||
        !archive_->Seek(archiveSize_ - std::int64_t(kTrailerSize)) ||
        !ReadExact(*archive_, trailer, kTrailerSize) || !archive_->Seek(position))
        return Step::ReadFailure;
    const std::int64_t entries = GetInt32LE(trailer);
    if (entries < 0)
        return Step::ReadFailure;
    // The entries are read in blocks, the next one fetched while this one is deciphered.
    archive_ = ReadInBlocks(std::move(archive_), blocks_, disk_.get());
    if (entries == 0)
        progress_ = true;
    for (std::int64_t i = 0; i < entries && !dialog_.Cancelled; ++i) {
        const Step step = RestoreEntry(letter);
        if (step != Step::Next)
            return step;
        progress_ = true;
    }
    if (dialog_.Cancelled) {
        archive_.reset();
        return Step::Next;
    }
    if (!ReadExact(*archive_, trailer, kTrailerSize) || archive_->Position() != archiveSize_ ||
        GetInt32LE(trailer) != entries)
        return Step::ReadFailure;
    const std::int32_t stored = GetInt32LE(trailer + 4);
    if (!skipped_ && stored != checksum_ && !dialog_.Cancelled) {
        // The files are given back as read, but the archive is their only other copy: a read
        // that went wrong once (the disk, the memory) may go right again, so it is kept.
        archive_.reset();
        const std::string kept = KeepDamagedArchive(letter);
        if (kept.empty())
            return Step::WriteFailure;
        dialog_.Close();
        std::string message = texts_.Msg_WrongChecksum.Text();
        message += "\r" + texts_.Msg_DamagedArchiveKept.Text() + "\r" +
                   Utf8ToCp1252Visible(platform_.HostPath(kept));
        ShowError(context_, message, texts_.Title_Checksum.Text(), MessageOwner::Application);
    }
    archive_.reset();
    return Step::Next;
}

bool DecryptRun::EntryInsideFolder(char letter, const ArchiveEntryInfo& entry) const {
    const std::vector<std::string> own = folder_.DirectoriesOnDrive(letter);
    if (entry.directory && std::find(own.begin(), own.end(), entry.path) != own.end())
        return true;
    return InsideFolder(letter, entry.path);
}

bool DecryptRun::IsFolderMarker(char letter, const std::string& path) const {
    for (const std::string& dir : folder_.DirectoriesOnDrive(letter))
        if (path == MarkerFilePath(dir))
            return IsMarkerFile(platform_, path);
    return false;
}

bool DecryptRun::InsideFolder(char letter, const std::string& path) const {
    // The platform takes "/" for a separator too, so "a/../.." would climb out unseen by the
    // test below, and a NUL would end the name the system sees early. No writer of the format
    // puts either in a path: such an entry is damage.
    if (path.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
        return false;
    for (const std::string& dir : folder_.DirectoriesOnDrive(letter)) {
        if (path.size() > dir.size() + 1 && path.compare(0, dir.size(), dir) == 0 &&
            path[dir.size()] == '\\')
            return !HasDotComponent(path.substr(dir.size() + 1));
    }
    return false;
}

Step DecryptRun::RestoreEntry(char letter) {
    std::memset(buffer_, 0, kHeaderSize);
    if (!ReadExact(*archive_, buffer_, kHeaderSize))
        return Step::ReadFailure;
    cipher_->DecryptBuffer(buffer_, HighIndexFor(kHeaderSize));
    checksum_ = AddToChecksum(checksum_, buffer_, kHeaderSize);
    AddRunBytes(kHeaderSize);

    ArchiveEntryInfo entry;
    entry.path = GetShortString(buffer_, kBlockSize);
    entry.size = GetInt32LE(buffer_ + kHeaderSizeOffset);
    entry.time = GetInt32LE(buffer_ + kHeaderTimeOffset);
    if (std::memcmp(buffer_ + kHeaderUtcTagOffset, kUtcTimeTag, sizeof kUtcTimeTag) == 0) {
        entry.exactTime = true;
        entry.utcTime = {GetInt64LE(buffer_ + kHeaderUtcTimeOffset), 0};
    }
    entry.attributes = buffer_[kHeaderAttrOffset];
    if (std::memcmp(buffer_ + kHeaderModeTagOffset, kModeTag, sizeof kModeTag) == 0)
        entry.mode = GetInt32LE(buffer_ + kHeaderModeOffset) & 07777;
    entry.directoryMode = GetInt32LE(buffer_ + kHeaderDirModeOffset);

    // A damaged or hostile entry never writes outside the folder's directories on this
    // drive, and never claims more data than the archive holds.
    if (entry.path.empty() || entry.size < 0)
        return Step::ReadFailure;
    entry.path[0] = letter;
    if (!InsideFolder(letter, entry.path))
        return Step::ReadFailure;
    const std::int64_t left = archiveSize_ - archive_->Position() - std::int64_t(kTrailerSize);
    if (static_cast<std::int64_t>(RoundUp8(static_cast<std::size_t>(entry.size))) > left)
        return Step::ReadFailure;
    return RestoreFile(letter, entry);
}

bool DecryptRun::ReadBatch(std::size_t count, bool writing) {
    std::uint8_t* data = batch_.data();
    if (strong_)
        return strongArchive_->ReadData(data, count) == strong::Status::Ok;
    const std::size_t stored = RoundUp8(count);
    if (!ReadExact(*archive_, data, stored))
        return false;
    if (writing) {
        DecryptPieces(*cipher_, split_, data, stored);
        checksum_ = AddToChecksum(checksum_, data, count);
    }
    return true;
}

Step DecryptRun::RestoreFile(char letter, const ArchiveEntryInfo& entry) {
    const std::string& path = entry.path;
    const std::int64_t size = entry.size;

    const std::size_t slash = path.rfind('\\');
    const std::string name = path.substr(slash + 1);
    dialog_.SetFileName(name);
    dialog_.SetDirectory(path.substr(0, slash));
    dialog_.SetGaugePos(0);
    dialog_.SetGaugeMax(static_cast<int>(size / std::int64_t(kPieceSize)));

    const std::string directory = path.substr(0, slash + 1);
    if (entry.directoryMode & kDirModeRecorded) {
        directoryModes_[path.substr(0, slash)] =
            WithoutSpecialBits(path.substr(0, slash), entry.directoryMode & 07777);
        directoryAttributes_[path.substr(0, slash)] =
            (entry.directoryMode >> kDirAttrShift) & (faHidden | faSysFile);
    }
    // Entries of one directory follow each other: it is looked up once for all of them.
    if (directory != lastDirectory_) {
        if (!platform_.ChangeDirectory(directory) && !CreateDirectoryChain(directory)) {
            archive_.reset();
            dialog_.Close();
            ShowWarning(context_,
                        WithSubject(texts_.Msg_CannotCreateDir.Text(), path.substr(0, slash)) +
                            DiskFullLine(context_, letter),
                        texts_.Title_DecryptError.Text());
            return Step::End;
        }
        if (!TrustedDirectory(letter, path.substr(0, slash)))
            return RefuseDirectory();
        if (!HoldDirectoryWrittenTo(path.substr(0, slash))) {
            WriteFailure(path);
            return Step::WriteFailure;
        }
    }
    lastDirectory_ = directory;

    // A directory in the way cannot be replaced by a file: the run stops before the archive
    // could go with this file's only copy under a private name.
    const int existing = platform_.GetAttributes(path);
    if (existing >= 0 && (existing & faDirectory)) {
        WriteFailure(path);
        return Step::WriteFailure;
    }
    bool writing = true;
    ReplacePrompt& prompt = ui_.Replace();
    prompt.SetFileName(name);
    // The folder's own marker file is not the user's: an archived file of that name replaces it
    // without a question (the markers go at the commit anyway).
    const bool marker = existing >= 0 && IsFolderMarker(letter, path);
    if (ask_ && existing >= 0 && !marker) {
        // The archived copy's time as this machine's clock reads it, like the file on the disk.
        const std::int32_t archivedTime =
            entry.exactTime ? UnixTimeToDos(static_cast<std::time_t>(entry.utcTime.seconds))
                            : entry.time;
        prompt.SetFiles(DescribeReplace(platform_, path, size, archivedTime));
        switch (prompt.ShowModal()) {
        case rrYesToAll:
            ask_ = false;
            break;
        case rrYes:
            break;
        case rrNo:
            writing = false;
            skipped_ = true;
            break;
        default: // Cancel, and closing the prompt any other way
            writing = false;
            dialog_.Cancelled = true;
            break;
        }
    }

    // The file is written under a private name of the run, new and the user's alone: a file
    // in the way is never opened, only replaced by the rename at the commit, and nothing plain
    // carries a real name while the archive is there.
    std::unique_ptr<File> out;
    if (writing) {
        const std::string privatePath =
            directory + RestoringName(folder_.FileId, tag_, moves_.size());
        out = CreateRestored(privatePath, entry.size);
        if (!out) {
            // Whatever has the name (planted there) is not the run's, and stays as it is.
            WriteFailure(path);
            return Step::WriteFailure;
        }
        restored_.push_back(privatePath);
        moves_.push_back({privatePath, path});
        if (std::find(restoredDrives_.begin(), restoredDrives_.end(), letter) ==
            restoredDrives_.end())
            restoredDrives_.push_back(letter);
    }
    // The rollback wipes the file this run was writing with the others.
    auto abandon = [&] { out.reset(); };

    std::int64_t remaining = size;
    while (remaining > 0 && !dialog_.Cancelled) {
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::int64_t>(remaining, kBatchSize));
        if (!ReadBatch(count, writing)) {
            if (writing)
                abandon();
            return Step::ReadFailure;
        }
        if (writing && !WriteExact(*out, batch_.data(), count)) {
            abandon();
            WriteFailure(path);
            return Step::WriteFailure;
        }
        remaining -= static_cast<std::int64_t>(count);
        // The dialog moves, and hears Cancel, piece by piece.
        for (std::size_t done = 0; done < count && !dialog_.Cancelled; done += kPieceSize) {
            const std::size_t piece = std::min(kPieceSize, count - done);
            StepGauge();
            AddRunBytes(static_cast<std::int64_t>(strong_ ? piece : RoundUp8(piece)));
            ui_.ProcessMessages();
        }
    }
    if (writing) {
        // Time, mode and attributes through the open file, the attributes last: read-only
        // takes the owner's write permission away.
        if (entry.exactTime)
            out->SetTime(entry.utcTime);
        else
            out->SetDosTime(entry.time);
        out->SetMode(entry.mode >= 0 ? WithoutSpecialBits(path, entry.mode)
                                     : platform_.NewEntryMode(false));
        out->SetAttributes(entry.attributes);
        if (!out->Close()) {
            abandon();
            WriteFailure(path);
            return Step::WriteFailure;
        }
        out.reset();
        dialog_.CountRestoredFile(size);
    }
    return Step::Next;
}

std::unique_ptr<File> DecryptRun::CreateRestored(const std::string& path, std::int64_t size) {
    // Written in blocks; a large file behind the cipher, on the disk worker.
    // New: a file, a link or a pipe planted at the private name makes the run stop, unopened.
    return WriteInBlocks(platform_.CreateNew(path, kModePrivate), blocks_,
                         size > std::int64_t(kDiskBlock) ? disk_.get() : nullptr);
}

bool DecryptRun::CreateDirectoryChain(const std::string& path) {
    // Every level after the drive's root (C:\A, then C:\A\B, ...) is entered or made.
    std::size_t end = path.find('\\');
    while (end != std::string::npos && (end = path.find('\\', end + 1)) != std::string::npos) {
        const std::string prefix = path.substr(0, end);
        if (platform_.ChangeDirectory(prefix))
            continue;
        // Private until the run gives it its mode at the end.
        if (!platform_.CreateDirectory(prefix, true))
            return false;
        createdDirectories_.push_back(prefix);
    }
    return true;
}

void DecryptRun::GiveDirectoriesTheirModes() {
    // Parents were made before their children: a directory whose mode was not recorded (an
    // archive from elsewhere) gets the mode of a new directory, never more open than its
    // parent's. Hidden and system come first: setting attributes may lend the owner write.
    for (const std::string& dir : createdDirectories_) {
        const auto attributes = directoryAttributes_.find(dir);
        if (attributes != directoryAttributes_.end() && attributes->second != 0)
            platform_.SetAttributes(dir, faDirectory | attributes->second);
        const auto recorded = directoryModes_.find(dir);
        int mode = 0;
        if (recorded != directoryModes_.end()) {
            mode = recorded->second;
        } else {
            const int parent = platform_.GetMode(dir.substr(0, dir.rfind('\\')));
            mode = platform_.NewEntryMode(true) & (parent >= 0 ? parent : 0700);
        }
        platform_.SetMode(dir, mode);
    }
}

void DecryptRun::GiveDirectoriesTheirTimes() {
    // Last of all: a file made, renamed or removed in a directory (a restored file taking its
    // name, a marker file going) changes its time; setting a directory's time changes no other
    // directory's.
    for (const auto& [dir, time] : directoryTimes_)
        platform_.SetTime(dir, time);
}

bool DecryptRun::MovePrivateNamesAside() {
    std::set<std::string> targets;
    for (const RestoreMove& move : moves_)
        targets.insert(move.to);
    for (std::size_t k = 0; k < moves_.size(); ++k) {
        RestoreMove& move = moves_[k];
        if (!targets.contains(move.from))
            continue;
        const std::string directory = move.from.substr(0, move.from.rfind('\\') + 1);
        const std::string aside = UnusedPrivatePath(directory, targets);
        if (aside.empty() || !platform_.RenameNoReplace(move.from, aside))
            return false;
        std::replace(restored_.begin(), restored_.end(), move.from, aside);
        move.from = aside;
    }
    return true;
}

std::string DecryptRun::UnusedPrivatePath(const std::string& directory,
                                          const std::set<std::string>& targets) {
    // Numbers after the run's own: no file of this run has one, and the directory is the
    // user's alone, so a name free now stays free.
    for (std::size_t n = moves_.size(); n < moves_.size() + 1000; ++n) {
        const std::string path = directory + RestoringName(folder_.FileId, tag_, n);
        if (!targets.contains(path) && !platform_.Exists(path))
            return path;
    }
    return {};
}

void DecryptRun::ShortenNamesThatDoNotFit() {
    // The limit is asked once per directory; a character of code page 1252 takes at most three
    // bytes in UTF-8, so only a name longer than a third of it is spelt out and measured.
    std::set<std::string> targets;
    std::map<std::string, std::size_t> limits;
    for (const RestoreMove& move : moves_)
        targets.insert(move.to);
    for (RestoreMove& move : moves_) {
        const std::size_t slash = move.to.rfind('\\');
        const std::string directory = move.to.substr(0, slash);
        const auto [known, added] = limits.try_emplace(directory, 0);
        if (added)
            known->second = platform_.MaxNameBytes(directory);
        const std::size_t limit = known->second;
        const std::string name = move.to.substr(slash + 1);
        if (name.size() * 3 <= limit || Cp1252ToUtf8(name).size() <= limit)
            continue;
        // The extension stays when it is short; the stem is cut a character at a time until
        // the name with its mark ("~1", "~2", ...) fits and is taken by nothing else.
        const std::size_t dot = name.rfind('.');
        const std::string extension =
            dot != std::string::npos && dot > 0 && name.size() - dot <= 16 ? name.substr(dot) : "";
        const std::string stem = name.substr(0, name.size() - extension.size());
        std::string chosen;
        for (int mark = 1; chosen.empty() && mark < 10000; ++mark) {
            const std::string tail = "~" + std::to_string(mark) + extension;
            std::string cut = stem;
            while (!cut.empty() && Cp1252ToUtf8(cut + tail).size() > limit)
                cut.pop_back();
            const std::string candidate = directory + "\\" + cut + tail;
            if (!cut.empty() && !targets.contains(candidate) && !platform_.Exists(candidate))
                chosen = candidate;
        }
        if (chosen.empty())
            continue; // the rename fails and says so; the journal keeps the file
        targets.insert(chosen);
        shortened_.emplace_back(move.to, chosen);
        move.to = chosen;
    }
}

void DecryptRun::ReportShortenedNames() {
    if (shortened_.empty())
        return;
    std::string list;
    for (const auto& [archived, given] : shortened_)
        list += (list.empty() ? "" : "\r") + archived + "\r  -> " + given;
    ShowWarning(context_, WithSubject(texts_.Msg_NamesShortened.Text(), list),
                texts_.Title_Warning.Text());
}

std::string DecryptRun::KeepDamagedArchive(char letter) {
    const std::string from = folder_.DefinitionFile(letter);
    std::string to;
    for (int n = 0; n < 100 && to.empty(); ++n) {
        const std::string candidate = FolderDirectory(letter) + "\\" + folder_.FileId +
                                      (n == 0 ? "" : "_" + std::to_string(n)) + ".BAD";
        if (!platform_.Exists(candidate))
            to = candidate;
    }
    auto in = platform_.OpenRead(from);
    auto out = to.empty() ? nullptr : platform_.CreateNew(to, kModePrivate);
    const bool made = out != nullptr; // what else has the name is not the run's to remove
    bool copied = in && out;
    for (std::int64_t left = copied ? in->Size() : 0; copied && left > 0;) {
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::int64_t>(left, std::int64_t(sizeof buffer_)));
        copied = ReadExact(*in, buffer_, count) && WriteExact(*out, buffer_, count);
        left -= static_cast<std::int64_t>(count);
    }
    copied = copied && out->Sync() && out->Close();
    out.reset();
    if (!copied || !platform_.SyncDirectory(FolderDirectory(letter))) {
        if (made)
            platform_.DeleteFile(to);
        WriteFailure(to.empty() ? from : to);
        return {};
    }
    return to;
}

void DecryptRun::WipeRestored() {
    if (restored_.empty())
        return;
    dialog_.SetFileName(texts_.Text_Cleaning.Text());
    dialog_.SetDirectory("");
    dialog_.SetGaugePos(0);
    if (!restored_.empty())
        dialog_.SetGaugeMax(static_cast<int>(restored_.size()) - 1);
    dialog_.SetCancelEnabled(false);
    // A file is where it was written, or (its directory moved) under the same name where the
    // directory went; one written after the directory was replaced is in the one at the path.
    const auto moved = MovedDirectories();
    for (const std::string& path : restored_) {
        StepGauge();
        const std::size_t slash = path.rfind('\\');
        const auto went = moved.find(path.substr(0, slash));
        if (platform_.Exists(path))
            folder_.WipeFile(path);
        else if (went != moved.end() && went->second.empty())
            unreached_.push_back(path); // may still be there, out of the run's reach
        else if (went != moved.end() && platform_.Exists(went->second + path.substr(slash)))
            folder_.WipeFile(went->second + path.substr(slash));
        ui_.ProcessMessages();
    }
    restored_.clear();
    moves_.clear();
}

int DecryptRun::WithoutSpecialBits(const std::string& path, int mode) {
    constexpr int kSetIdBits = 06000;
    if (mode & kSetIdBits)
        specialBits_.insert(path);
    return mode & ~kSetIdBits;
}

void DecryptRun::ReportSpecialBits() {
    if (specialBits_.empty())
        return;
    std::string list;
    for (const std::string& path : specialBits_)
        list += (list.empty() ? "" : "\r") + path;
    ShowWarning(context_, WithSubject(texts_.Msg_SetIdBitsDropped.Text(), list),
                texts_.Title_Warning.Text());
}

bool DecryptRun::BeginJournal(char letter) {
    if (std::find(journaled_.begin(), journaled_.end(), letter) != journaled_.end())
        return true;
    if (!BeginRestoreJournal(context_, letter, folder_.FileId, folder_.DirectoriesOnDrive(letter),
                             tag_)) {
        archive_.reset();
        dialog_.Close();
        ShowError(context_, WithSubject(texts_.Msg_WriteFolderError.Text(), folder_.Name),
                  texts_.Title_WriteError.Text());
        return false;
    }
    journaled_.push_back(letter);
    return true;
}

bool DecryptRun::TrustedDirectory(char letter, const std::string& dir) {
    if (trusted_.contains(dir))
        return true;
    // Every level from the folder's own directory that holds it down to the directory itself:
    // another user's directory inside the folder (a shared one that anyone may write to, or
    // one made there by someone else) could be moved away with the files in it.
    for (const std::string& own : folder_.DirectoriesOnDrive(letter)) {
        const bool below = dir.size() > own.size() && dir.compare(0, own.size(), own) == 0 &&
                           dir[own.size()] == '\\';
        if (dir != own && !below)
            continue;
        for (std::size_t end = own.size();;) {
            const std::string level = dir.substr(0, end);
            if (!trusted_.contains(level)) {
                if (platform_.GetOwnership(level) != Ownership::Own) {
                    unsafeDirectory_ = level;
                    return false;
                }
                trusted_.insert(level);
            }
            if (end >= dir.size())
                return true;
            end = std::min(dir.find('\\', end + 1), dir.size());
        }
    }
    unsafeDirectory_ = dir;
    return false;
}

Step DecryptRun::RefuseDirectory() {
    archive_.reset();
    dialog_.Close();
    ShowError(context_,
              WithSubject(texts_.Msg_TargetDirUnsafe.Text(),
                          Utf8ToCp1252Visible(platform_.HostPath(unsafeDirectory_))),
              texts_.Title_FolderDirUnsafe.Text());
    return Step::End;
}

bool DecryptRun::HoldDirectoryWrittenTo(const std::string& directory) {
    const auto [held, added] = held_.try_emplace(directory);
    if (!added)
        return true;
    FileIdentity identity;
    if (!platform_.IdentifyDirectory(directory, identity)) {
        held_.erase(held);
        return false;
    }
    held->second.device = identity.device;
    held->second.inode = identity.inode;
    if (held_.size() <= kMostHeldDirectories)
        held->second.hold = platform_.HoldDirectory(directory);
    return true;
}

std::map<std::string, std::string> DecryptRun::MovedDirectories() {
    std::map<std::string, std::string> moved;
    for (const auto& [directory, held] : held_) {
        FileIdentity now;
        if (platform_.IdentifyDirectory(directory, now) && now.device == held.device &&
            now.inode == held.inode)
            continue;
        const std::string path = held.hold ? held.hold->Path() : std::string();
        moved[directory] = path == directory ? std::string() : path;
    }
    return moved;
}

bool DecryptRun::DirectoryMovedAway() {
    const auto moved = MovedDirectories();
    if (moved.empty())
        return false;
    dialog_.Close();
    ShowError(context_, WithSubject(texts_.Msg_DirectoryMoved.Text(), moved.begin()->first),
              texts_.Title_WriteError.Text());
    RollBack();
    return true;
}

void DecryptRun::FollowMovedDirectories(char letter) {
    // Each directory is looked at once; only the files of one that moved are looked for.
    std::map<std::string, std::string> movedTo;
    for (const auto& [directory, now] : MovedDirectories())
        if (directory[0] == letter && !now.empty())
            movedTo[directory] = now;
    if (movedTo.empty())
        return;
    std::vector<RestoreMove> onDrive;
    for (RestoreMove move : moves_) {
        if (move.to[0] != letter)
            continue;
        const std::string directory = move.from.substr(0, move.from.rfind('\\'));
        const auto moved = movedTo.find(directory);
        if (moved != movedTo.end() && !platform_.Exists(move.from) &&
            move.to.compare(0, directory.size() + 1, directory + "\\") == 0) {
            move.from = moved->second + move.from.substr(directory.size());
            move.to = moved->second + move.to.substr(directory.size());
        }
        onDrive.push_back(move);
    }
    // Written whole and flushed like the first list; when it cannot be, the first list stays
    // and names the files where they were.
    ListRestoreMoves(context_, letter, folder_.FileId, folder_.DirectoriesOnDrive(letter), onDrive,
                     tag_);
}

void DecryptRun::ReportUnreached() {
    if (unreached_.empty())
        return;
    std::set<std::string> directories;
    for (const std::string& path : unreached_)
        directories.insert(path.substr(0, path.rfind('\\')));
    std::string list;
    for (const std::string& dir : directories)
        list += (list.empty() ? "" : "\r") + dir;
    unreached_.clear();
    ShowError(context_, WithSubject(texts_.Msg_PlainCopiesLeft.Text(), list),
              texts_.Title_WriteError.Text());
}

bool DecryptRun::SyncRestored() {
    bool ok = true;
    if (restored_.empty())
        return true;
    for (char letter : restoredDrives_) {
        std::vector<std::string> onDrive;
        for (const std::string& path : restored_)
            if (!path.empty() && path[0] == letter)
                onDrive.push_back(path);
        ok = FlushFiles(context_, letter, onDrive) && ok;
    }
    return ok;
}

} // namespace

bool TFolder::Decrypt(const std::string& password) {
    if (FileId.empty())
        return true; // a new folder has nothing to decrypt
    // Locked for the whole run; a folder decrypted by another program meanwhile needs nothing.
    if (RefuseForeignFolderDirectory(context_, *this))
        return true;
    const auto lock = LockFolder(false);
    if (!lock)
        return true;
    SettleRestores();
    FinishInterruptedWipe(context_, FileId);
    ReadBack();
    if (State == fsUnknown)
        return true; // unreadable: reported
    PasswordRefusedOn = 0;
    DecryptRun run(*this, Format == FolderFormat::Strong ? password : Short(password));
    return run.Run();
}

TFolder::Recovery TFolder::DecryptWithRecoveryKey(const strong::RecoveryKey& key) {
    if (FileId.empty() || RefuseForeignFolderDirectory(context_, *this))
        return Recovery::Stopped;
    const auto lock = LockFolder(false);
    if (!lock)
        return Recovery::Stopped;
    SettleRestores();
    FinishInterruptedWipe(context_, FileId);
    ReadBack();
    if (State == fsUnknown || Format != FolderFormat::Strong)
        return Recovery::Stopped;
    strong::SecretKey secret;
    switch (strong::UnwrapWithRecoveryKey(StrongKeys, key, secret)) {
    case strong::Status::Ok:
        break;
    case strong::Status::WrongRecoveryKey:
        return Recovery::WrongKey;
    case strong::Status::NoRecoveryKey:
        return Recovery::NoRecoveryKey;
    default:
        return Recovery::Damaged;
    }
    DecryptRun run(*this, secret);
    run.Run();
    return Recovery::Opened;
}

} // namespace bs
