// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Folders.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string_view>

#include "cipher/Blowfish.h"
#include "cipher/strong/KeySchedule.h"
#include "common/AlignedBytes.h"
#include "common/LittleEndian.h"
#include "common/Random.h"
#include "common/SecureZero.h"
#include "common/ShortString.h"
#include "config/FolderRules.h"
#include "engine/ArchiveFormat.h"
#include "engine/Commit.h"
#include "engine/DefinitionWriter.h"
#include "engine/EngineSupport.h"
#include "engine/FolderDiskState.h"
#include "engine/FolderPins.h"
#include "engine/RestoreJournal.h"
#include "engine/StrongDefinition.h"
#include "engine/WriterKeys.h"
#include "lang/GlobalTexts.h"

namespace bs {

namespace {
// Provides the folder model and the disk helpers around it. TFolder holds a folder's name, FileId,
// directories, password or strong keys, and a state that IsEncrypted works out from the disk on
// first use and then caches. Key changes stage ChosenPin and ChosenWriterKey, which
// WriteDefinition commits to the pins file and the writer-key store only after the definition
// files are written. Wiping shares one random pattern buffer: RefillWipePattern fills it, and
// Overwrite repeats it over a file before WipeFile removes the name. The free helpers build drive
// paths, marker-file checks and message lines for the engine.
std::array<std::uint8_t, kWipePatternSize> g_wipePattern{};
// A wipe writes up to this many patterns at once: 2,560,000 bytes, the smallest run of whole
// patterns that is also a run of whole aligned blocks, so that every full write may bypass
// the cache and the next one starts at the pattern's start again.
constexpr std::int64_t kWipeBlockPatterns = 256;
// This holds the rule stated above: the full block is a whole multiple of kDirectAlignment, which
// WriteBlock needs.
static_assert(kWipeBlockPatterns * kWipePatternSize % kDirectAlignment == 0);
} // namespace

std::uint8_t* WipePattern() {
    return g_wipePattern.data();
}

void RefillWipePattern() {
    // Every byte of the shared pattern is replaced. Wipes that run after this call use the new
    // pattern.
    Randomize();
    for (auto& b : g_wipePattern)
        b = static_cast<std::uint8_t>(Random(256));
}

std::string FolderDirectory(char letter) {
    return DriveRoot(letter) + kFolderDirName;
}

bool IsFixedDrive(const EngineContext& context, char letter) {
    return context.platform->GetDriveType(letter) == DriveType::Fixed;
}

std::string DiskFullLine(const EngineContext& context, char letter) {
    // A write fails on a full disk with little room left, not always with none: what a block
    // of the archive or a file needs.
    constexpr std::int64_t kNearlyFull = std::int64_t(1) << 20;
    // Letter 0 (no drive) and an unknown free size (negative) both give -1, so no line is shown.
    const std::int64_t free = letter ? context.platform->DiskFree(letter) : -1;
    // A line is added only when less than 1 MiB (1,048,576 bytes) is free. For example, 500,000
    // free bytes adds the line, and 2,000,000 adds none.
    if (free < 0 || free >= kNearlyFull)
        return {};
    const GlobalTexts& texts = Texts();
    // The leading "\r" puts the note on its own line below the message it is appended to.
    return "\r" + texts.Text_NoSpace1.Text() + letter + ":" + texts.Text_NoSpace2.Text();
}

std::string WrongPasswordText(const TFolder& folder) {
    const std::string text = Texts().Msg_WrongPasswordEntered.Text();
    // PasswordRefusedOn is a drive letter, with 0 meaning none. When it is set, the message names
    // the folder and that drive, as in "Name: D:".
    return folder.PasswordRefusedOn
               ? WithSubject(text, FolderOnDrive(folder.Name, folder.PasswordRefusedOn))
               : text;
}

std::string FolderOnDrive(const std::string& folderName, char letter) {
    return folderName + ": " + std::string(1, letter) + ":";
}

std::int64_t FreeSpaceForCheck(const EngineContext& context, char letter) {
    const std::int64_t free = context.platform->DiskFree(letter);
    // An unknown free size counts as unlimited, so a space check never fails just because the size
    // could not be read.
    return free < 0 ? INT64_MAX : free;
}

std::string MarkerFilePath(const std::string& directory) {
    return directory + "\\Brackenshade " + Texts().Text_EncryptedMarker.Text() + ".txt";
}

bool IsMarkerFile(Platform& platform, const std::string& path) {
    constexpr std::int64_t kLargestMarker = 512;
    constexpr std::string_view kEnd = "Brackenshade\r\n";
    auto file = platform.OpenRead(path);
    const std::int64_t size = file ? file->Size() : -1;
    // A file that cannot be opened gets size -1 and is rejected. A marker must be at least as long
    // as its 14-byte ending and at most 512 bytes.
    if (size < std::int64_t(kEnd.size()) || size > kLargestMarker)
        return false;
    std::string text(static_cast<std::size_t>(size), '\0');
    return ReadExact(*file, text.data(), text.size()) &&
           text.compare(text.size() - kEnd.size(), kEnd.size(), kEnd) == 0;
}

TFolder::TFolder(const EngineContext& context, const std::string& name, const std::string& fileId)
    : Name(Short(name)), FileId(Short(fileId)), context_(context) {}

TFolder::~TFolder() {
    // Clears the given-format password before the string's memory is released.
    SecureClear(Password);
}

std::unique_ptr<TFolder> TFolder::Clone() const {
    // The copy shares the same EngineContext reference. Every field listed is copied, including
    // the password and any staged pin and writer key.
    auto copy = std::make_unique<TFolder>(context_, Name, FileId);
    copy->State = State;
    copy->MissingDrives = MissingDrives;
    copy->PlainDrives = PlainDrives;
    copy->Password = Password;
    copy->Directories = Directories;
    copy->Format = Format;
    copy->StrongKeys = StrongKeys;
    copy->StrongKdf = StrongKdf;
    copy->ChosenPin = ChosenPin;
    copy->ChosenWriterKey = ChosenWriterKey;
    return copy;
}

void TFolder::SetName(const std::string& name) {
    Name = Short(name);
}

void TFolder::SetPassword(const std::string& password) {
    // An encrypted folder keeps its password; a new one is silently ignored.
    if (State == fsUnknown || State == fsDecrypted)
        Password = Short(password);
}

bool TFolder::SetStrongPassword(const std::string& utf8Password, std::string* recoveryText) {
    // State, FolderFormat and StrongKeys stay unchanged on every failure below, because StrongKeys
    // is assigned only after all steps have succeeded.
    if (State == fsEncrypted)
        return false;
    strong::PlainPart keys;
    strong::SecretKey secret;
    if (strong::CreateFolderKeys(utf8Password, StrongKdf, keys, secret) != strong::Status::Ok)
        return false;
    // The slot is bound to the key fields the password wrap chose, so it is filled after it.
    const strong::RecoveryKey recovery = strong::NewRecoveryKey();
    // A recovery slot is made only when the caller asks for its text.
    if (recoveryText != nullptr &&
        strong::WrapRecoverySlot(secret, recovery, keys) != strong::Status::Ok)
        return false;
    // The writer key that signs the folder's archives, derived while the secret key is at hand.
    const strong::WriterKey writer = strong::WriterKey::FromFolderSecret(secret);
    keys.writerPublicKey = writer.PublicKey();
    StrongKeys = keys;
    // The new pin and writer key are only staged here. WriteDefinition stores them after the
    // definition files are written with these keys.
    ChosenPin = StrongPinValue(StrongKeys.publicKey);
    ChosenWriterKey = writer;
    if (recoveryText != nullptr)
        *recoveryText = strong::RecoveryKeyText(recovery);
    return true;
}

bool TFolder::ConvertToStrong(const std::string& utf8Password, std::string* recoveryText) {
    // Only a decrypted folder in the given format converts.
    if (State != fsDecrypted || Format != FolderFormat::Given)
        return false;
    Format = FolderFormat::Strong;
    if (!SetStrongPassword(utf8Password, recoveryText)) {
        // Restores the old format so that a failed conversion leaves the folder as it was.
        Format = FolderFormat::Given;
        return false;
    }
    // The given-format password is no longer needed once strong keys exist.
    SecureClear(Password);
    return true;
}

bool TFolder::HasPassword() const {
    return Format == FolderFormat::Strong ? HasStrongKeys() : !Password.empty();
}

bool TFolder::IsStrongPassword(const std::string& utf8Password) const {
    return CheckStrongPassword(utf8Password) == strong::Status::Ok;
}

strong::Status TFolder::CheckStrongPassword(const std::string& utf8Password) const {
    if (Format != FolderFormat::Strong || !HasStrongKeys())
        return strong::Status::WrongPassword;
    strong::SecretKey secret;
    return strong::UnwrapSecretKey(StrongKeys, utf8Password, secret);
}

bool TFolder::HasStrongKeys() const {
    // An all-zero public key means no strong keys have been set.
    return std::any_of(StrongKeys.publicKey.begin(), StrongKeys.publicKey.end(),
                       [](std::uint8_t b) { return b != 0; });
}

bool TFolder::HasWriterKeyHere() const {
    return KeptWriterKey(context_, *this).has_value();
}

strong::Status TFolder::KeepWriterKeyWith(const std::string& utf8Password) {
    if (Format != FolderFormat::Strong || !HasStrongKeys())
        return strong::Status::WrongPassword;
    strong::SecretKey secret;
    if (const strong::Status s = strong::UnwrapSecretKey(StrongKeys, utf8Password, secret);
        s != strong::Status::Ok)
        return s;
    const strong::WriterKey writer = strong::WriterKey::FromFolderSecret(secret);
    // A definition that already names a different writer key is reported as Damaged instead of
    // being replaced.
    if (!strong::IsNoWriterKey(StrongKeys.writerPublicKey) &&
        StrongKeys.writerPublicKey != writer.PublicKey())
        return strong::Status::Damaged;
    if (!KeepWriterKey(context_, FileId, StrongKeys.publicKey, writer))
        return strong::Status::WriteFailed;
    // The definition's writer key is set only after it was stored, so the folder never names a key
    // this computer failed to keep.
    StrongKeys.writerPublicKey = writer.PublicKey();
    return strong::Status::Ok;
}

void TFolder::GetDirectories(std::vector<std::string>& list) const {
    // Appends to list without clearing it, so a caller can gather the directories of several
    // folders into one list.
    list.insert(list.end(), Directories.begin(), Directories.end());
}

void TFolder::SetDirectories(const std::vector<std::string>& list) {
    Directories = list;
}

void TFolder::AddDirectory(const std::string& path) {
    Directories.push_back(path);
}

void TFolder::RemoveDirectory(const std::string& path) {
    const auto it = std::find(Directories.begin(), Directories.end(), path);
    if (it != Directories.end())
        Directories.erase(it);
}

std::vector<std::string> TFolder::DirectoriesOnDrive(char letter) const {
    std::vector<std::string> list;
    for (const std::string& dir : Directories)
        if (!dir.empty() && dir[0] == letter)
            list.push_back(dir);
    return list;
}

bool TFolder::Overlaps(const std::string& path) const {
    return std::any_of(Directories.begin(), Directories.end(),
                       [&](const std::string& dir) { return DirectoriesOverlap(dir, path); });
}

bool TFolder::IsBriefcase(const std::string& directory) const {
    return IsBriefcaseDirectory(*context_.platform, directory);
}

std::string TFolder::DefinitionFile(char letter) const {
    // For example, FileId "123456" on drive D gives FolderDirectory('D') + "\123456.FLD".
    return FolderDirectory(letter) + "\\" + FileId + ".FLD";
}

bool TFolder::FileIdInUse(const std::string& id) const {
    // Only fixed drives are searched, so an id used only on a removable drive can be chosen again.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (IsFixedDrive(context_, letter) &&
            context_.platform->Exists(FolderDirectory(letter) + "\\" + id + ".FLD"))
            return true;
    return false;
}

std::string TFolder::NewFileId() const {
    Randomize();
    std::string id;
    do {
        id = std::to_string(100000 + Random(65535));
    } while (FileIdInUse(id));
    return id;
}

std::string TFolder::FindDefinitionFile() const {
    std::string path;
    for (const std::string& dir : Directories) {
        if (dir.empty())
            continue;
        path = DefinitionFile(dir[0]);
        if (context_.platform->Exists(path))
            return path;
    }
    // With no definition file found, this is the path on the drive of the last non-empty
    // directory, or empty if there is none. A caller must still test it for existence.
    return path;
}

bool TFolder::IsEncrypted() {
    // The state is read from disk only once. fsDecrypted is set first, so both the new-folder path
    // and the fall-through below end up decrypted.
    if (State != fsUnknown)
        return State == fsEncrypted;
    State = fsDecrypted;
    MissingDrives.clear();
    PlainDrives.clear();
    if (FileId.empty()) {
        // A folder without FileId has never been written, so it receives an id and a pin to store
        // at its first WriteDefinition.
        FileId = NewFileId();
        ChosenPin = FolderPinValue(*this);
        return false;
    }
    const FolderDiskState disk = ReadFolderDiskState(context_, FileId, Directories);
    if (ReportUnreadable(context_, disk, Name)) {
        // An unreadable state goes back to fsUnknown, so the next call reads the disk again
        // instead of caching a guess.
        State = fsUnknown;
        return false;
    }
    MissingDrives = disk.missingDrives;
    if (disk.PartlyDecrypted())
        PlainDrives = disk.plainDrives;
    // An incomplete folder (a missing drive) also counts as encrypted.
    if (disk.Encrypted() || disk.Incomplete())
        State = fsEncrypted;
    return State == fsEncrypted;
}

bool TFolder::IsPartlyEncrypted() {
    // True when some drives still hold plain files and no drive is missing.
    return IsEncrypted() && !PlainDrives.empty() && MissingDrives.empty();
}

bool TFolder::IsIncomplete() {
    // IsEncrypted is called for its side effect, so that MissingDrives is filled before it is
    // read.
    IsEncrypted();
    return !MissingDrives.empty();
}

bool TFolder::IsPartlyDecrypted() const {
    // Reads the disk on every call, without using or changing the cached state.
    return !FileId.empty() && ReadFolderDiskState(context_, FileId, Directories).PartlyDecrypted();
}

bool TFolder::WriteDefinition() {
    // The definition files of an encrypted folder are left as they are, and this counts as
    // success.
    if (IsEncrypted())
        return true;
    DefinitionWriter writer(context_, *this);
    if (!writer.WriteAll())
        return false;
    // The staged pin is cleared only when it still matches the folder and was stored, so a failed
    // store is tried again at the next write.
    if (!ChosenPin.empty() && ChosenPin == FolderPinValue(*this) &&
        RememberFolderPin(context_, *this))
        ChosenPin.clear();
    // A failed write costs only the signature: the encryption says so when it writes unsigned.
    if (ChosenWriterKey && Format == FolderFormat::Strong &&
        ChosenWriterKey->PublicKey() == StrongKeys.writerPublicKey &&
        KeepWriterKey(context_, FileId, StrongKeys.publicKey, *ChosenWriterKey))
        ChosenWriterKey.reset();
    return true;
}

void TFolder::DeleteDefinitionFiles() {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!IsFixedDrive(context_, letter))
            continue;
        const std::string path = DefinitionFile(letter);
        if (context_.platform->Exists(path))
            WipeFile(path);
    }
    // After the files are wiped, the drive list, pin, run and writer key for this FileId are
    // forgotten. A failed wipe does not stop this.
    RememberDrives(context_, FileId, "");
    ForgetFolderPin(context_, FileId);
    ForgetWriterKey(context_, FileId);
}

WipeStep TFolder::Overwrite(const std::string& path, bool sync, const FileIdentity* expected,
                            WipeMatch match, const std::string& shownPath) {
    Platform& platform = *context_.platform;
    // Returns one of several outcomes that WipeFile uses to decide whether to remove the name.
    auto file = platform.OpenToOverwrite(path);
    if (!file) {
        // Another name for the same data would lose its contents too: only this name goes.
        if (platform.LinkCount(path) > 1)
            return WipeStep::OnlyUnlink;
        const GlobalTexts& texts = Texts();
        ShowWarning(context_,
                    texts.Msg_CannotRemoveFile.Text() + "\r\n" +
                        (shownPath.empty() ? path : shownPath),
                    texts.Title_RemoveFileError.Text());
        return WipeStep::CannotOpen;
    }
    FileIdentity opened;
    if (!file->Identify(opened))
        return WipeStep::WriteFailed;
    // Contents matching compares the file's contents, and any other match compares device and
    // inode. Either way, a file that was replaced since it was recorded is left alone.
    if (expected && (match == WipeMatch::Contents
                         ? !SameContents(opened, *expected)
                         : opened.device != expected->device || opened.inode != expected->inode))
        return WipeStep::Changed;
    if (opened.links > 1)
        return WipeStep::OnlyUnlink;
    // The pattern repeated from the file's start, written in blocks of kWipeBlockPatterns.
    const std::int64_t size = opened.size;
    // Rounds up to whole patterns, capped at kWipeBlockPatterns. For example, a file of 2.5
    // patterns gets a 3-pattern block that is written once, cut to the file's size.
    const std::int64_t patterns = std::min<std::int64_t>(
        (size + kWipePatternSize - 1) / kWipePatternSize, kWipeBlockPatterns);
    AlignedBytes block(static_cast<std::size_t>(patterns) * kWipePatternSize, kDirectAlignment);
    for (std::int64_t i = 0; i < patterns; ++i)
        std::memcpy(block.data() + i * kWipePatternSize, WipePattern(), kWipePatternSize);
    for (std::int64_t left = size; left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, block.size()));
        const std::int64_t written =
            n == block.size() ? file->WriteBlock(block.data(), n) : file->Write(block.data(), n);
        if (written != static_cast<std::int64_t>(n))
            return WipeStep::WriteFailed;
        left -= static_cast<std::int64_t>(n);
    }
    // The pattern must reach the disk before the name goes, or the file system may drop it.
    if (sync)
        file->Sync();
    return WipeStep::Overwritten;
}

std::string TFolder::SettleRestores() {
    std::string waiting;
    if (FileId.empty())
        return waiting;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!IsFixedDrive(context_, letter))
            continue;
        std::string failed;
        const RestoreSettled settled = SettleRestore(context_, letter, FileId, &failed);
        // Only the first problem is reported: the path that failed on an incomplete drive, or the
        // journal file of a drive still waiting. Empty means every fixed drive has settled.
        if (settled == RestoreSettled::Incomplete && waiting.empty())
            waiting = failed;
        else if (settled == RestoreSettled::Waiting && waiting.empty())
            waiting = RestoreJournalFile(letter, FileId);
    }
    return waiting;
}

bool TFolder::WipeFile(const std::string& path) {
    const WipeStep step = Overwrite(path, true);
    // A file that cannot be opened keeps its name, and Overwrite has already warned.
    if (step == WipeStep::CannotOpen)
        return false;
    // Partly overwritten (a full disk): what is left is of no use to anyone and must not stay
    // readable under its name. The name goes at least; the wipe still counts as failed.
    const bool removed = context_.platform->DeleteFile(path);
    // Changed and OnlyUnlink outcomes still remove the name, without touching the data, and count
    // as success when the delete works.
    return removed && step != WipeStep::WriteFailed;
}

} // namespace bs
