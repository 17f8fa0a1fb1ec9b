// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TFolder: a protected folder (a name, a password, directories on fixed drives) and its
// definition files, one per drive in the hidden folder directory at the drive's root.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cipher/strong/PlainPart.h"
#include "cipher/strong/RecoveryKey.h"
#include "cipher/strong/WriterKey.h"
#include "config/FolderRules.h" // kFolderDirName
#include "engine/Context.h"
#include "platform/Platform.h"

namespace bs {

enum FolderState : std::uint8_t { fsUnknown = 0, fsEncrypted = 1, fsDecrypted = 2 };

// What a command found on the disk, under the folder's lock, before it wrote or deleted.
enum class DiskOutcome {
    Done,      // written (or deleted) as asked
    Unchanged, // encrypted as shown: nothing to write
    Changed,   // another program changed the folder since it was read: left as the disk has it
    Busy,      // another run holds the folder (after the folder-busy message)
    Failed,    // not readable or not writable (after its message)
};

class FolderLock;
struct DiskFolder;
struct FolderDifference;

// How a folder's definition files are laid out: the given format (Blowfish, the password kept
// in the file while decrypted) or the strong one (docs/format.md).
enum class FolderFormat : std::uint8_t { Given, Strong };

// The first half of wiping a file: what overwriting it with the wipe pattern came to.
// Changed: the open file is not the one expected (nothing was written).
enum class WipeStep { Overwritten, OnlyUnlink, CannotOpen, WriteFailed, Changed };
// What the file opened for a wipe must share with the identity expected of it: its contents
// (device, inode, size and last write), or only the file itself (device and inode: a remnant
// of this folder, which an earlier wipe may have overwritten in part).
enum class WipeMatch { Contents, File };

inline constexpr const char* kFixedKey = "Pelmetgrab";
inline constexpr int kWipePatternSize = 10000;

class TFolder {
public:
    TFolder(const EngineContext& context, const std::string& name, const std::string& fileId);
    ~TFolder();

    std::unique_ptr<TFolder> Clone() const;

    void SetName(const std::string& name);
    void SetPassword(const std::string& password); // only while not encrypted
    // A strong folder's password (UTF-8): a new key pair wrapped under it, only while not
    // encrypted (no archive depends on the old pair then). With recoveryText a new recovery key
    // also wraps the secret key and its text form is handed out, to be shown once (it is
    // kept nowhere else); without, the folder has no recovery slot. False when the keys could
    // not be made (libsodium unavailable, no memory for the key derivation).
    bool SetStrongPassword(const std::string& utf8Password, std::string* recoveryText = nullptr);
    bool HasStrongKeys() const;
    // A given folder's password, or a strong folder's keys.
    bool HasPassword() const;
    // Whether the password (UTF-8) opens a strong folder's secret key; runs the key derivation.
    bool IsStrongPassword(const std::string& utf8Password) const;
    // The same, telling a wrong password (WrongPassword, InvalidPassword) from a derivation the
    // system has not the memory for now (OutOfMemory), which says nothing of the password.
    strong::Status CheckStrongPassword(const std::string& utf8Password) const;
    // Whether this computer keeps the writer key of a strong folder's present key pair, so that
    // its encryptions are signed (WriterKeys.h).
    bool HasWriterKeyHere() const;
    // Opens the secret key with the password (UTF-8) and keeps the writer key it gives on this
    // computer; the status of the password check (Damaged when the definition names another
    // writer key, WriteFailed when it could not be kept).
    strong::Status KeepWriterKeyWith(const std::string& utf8Password);
    // A decrypted folder in the given format takes the strong one with this password (UTF-8);
    // its given password is forgotten. False, changing nothing, when it is not such a folder or
    // the keys could not be made. The caller writes the definition.
    bool ConvertToStrong(const std::string& utf8Password, std::string* recoveryText = nullptr);
    void GetDirectories(std::vector<std::string>& list) const;
    void SetDirectories(const std::vector<std::string>& list);
    void AddDirectory(const std::string& path);
    void RemoveDirectory(const std::string& path);
    std::vector<std::string> DirectoriesOnDrive(char letter) const;
    bool Overlaps(const std::string& path) const;
    bool IsBriefcase(const std::string& directory) const;

    std::string NewFileId() const;
    bool FileIdInUse(const std::string& id) const;
    std::string FindDefinitionFile() const;
    std::string DefinitionFile(char letter) const; // X:\Brackenshade.DIR\<FileId>.FLD

    // Encrypted while any drive's definition file holds an archive, and while a drive it was
    // last written to is missing (its files may still be encrypted there). Read once and kept
    // in State; set State to fsUnknown to read the disks again.
    bool IsEncrypted();
    // Another run (another process) holds the folder's lock now: what the disks show of its
    // state is about to change, and nothing may be decided from it.
    bool HeldByAnotherRun();
    // A drive the folder was last written to is not there now: MissingDrives names them.
    bool IsIncomplete();
    // Decrypted on some drives and still encrypted (or missing) on others, read afresh.
    bool IsPartlyDecrypted() const;
    // Read with State: plain on the drives PlainDrives names while the others hold archives
    // (none missing). It counts as encrypted (an archive needs the password), is shown as a
    // state of its own, and an encryption encrypts the plain drives alone.
    bool IsPartlyEncrypted();
    bool WriteDefinition(); // false when a drive's file could not be written (after its message)
    void DeleteDefinitionFiles();
    bool WipeFile(const std::string& path);
    // Overwrites a file with the wipe pattern without removing it (a read-only file is made
    // writable, a file with other hard links left alone); reports an unopenable file as
    // WipeFile does (naming shownPath when given: the real name of a file wiped under another).
    // With expected, the file opened must still match it as match says.
    WipeStep Overwrite(const std::string& path, bool sync, const FileIdentity* expected = nullptr,
                       WipeMatch match = WipeMatch::Contents, const std::string& shownPath = {});

    // Both runs take the folder's lock and read its definition and state afresh from the disk
    // first: a folder that is encrypted there is never encrypted again, one that is decrypted
    // there needs no decryption.
    void Encrypt();
    // The password is code page 1252 for a folder in the given format and UTF-8 for a strong
    // one. False when it is not the folder's password.
    bool Decrypt(const std::string& password);
    // A strong folder whose password is lost: its recovery key opens the secret key, and an
    // encrypted folder is decrypted with it as with the password (a decrypted one is left as it
    // is). Opened: the key opened it and the run went as its messages said (State tells);
    // Stopped: nothing was tried (reported, or not a strong folder); Damaged: the slot opens
    // a key that is not the folder's (not reported).
    enum class Recovery { Opened, WrongKey, NoRecoveryKey, Damaged, Stopped };
    Recovery DecryptWithRecoveryKey(const strong::RecoveryKey& key);

    // The configuration dialog's OK and delete (and the command-line tool's delete), each under
    // the folder's lock against what the disk holds now: a folder is written only while the
    // disk and this object both say decrypted, and deleted only while the disk says decrypted.
    // On Changed the object takes what the disk holds.
    DiskOutcome SaveDefinition();
    DiskOutcome DeleteFromDisk();
    // The same against the folder as the configuration dialog loaded it (shown): written or
    // deleted only while its definition files still hold exactly that folder (a folder that is
    // gone counts as deleted). Otherwise Changed, difference says what differs and the object
    // takes what the disk holds; nothing is written.
    DiskOutcome SaveDefinition(const TFolder& shown, FolderDifference& difference);
    DiskOutcome DeleteFromDisk(const TFolder& shown, FolderDifference& difference);

    // The folder's lock over every drive that holds its directories or a definition file of it
    // (with makeDirectories, the folder directories of the drives with directories are made
    // first); nullptr after the folder-busy message when another run holds it.
    std::unique_ptr<FolderLock> LockFolder(bool makeDirectories);
    // Finishes or undoes a decryption of this folder that was cut short (the caller holds the
    // lock): before a command looks at the folder, nothing of such a run is left half done.
    // Settles the folder's restore journals; the first file (or journal) still waiting, if any.
    std::string SettleRestores();
    // Takes the folder's name, directories, state, format, a strong folder's keys (and, while
    // decrypted, a given folder's stored password) from its definition files as they are now;
    // false, changing nothing, when there is none.
    bool ReadBack();
    bool TakeFromDisk(const DiskFolder& disk);

    const EngineContext& Context() const { return context_; }

    std::string Name;
    std::string FileId;
    std::string Password;
    std::vector<std::string> Directories;
    std::vector<std::int32_t> SavedAttributes; // attributes before the run, one per file taken
    FolderState State = fsUnknown;
    std::string MissingDrives; // read with State: drive letters, empty when complete
    // After a decryption the password did not open: the drive whose archive refused it when the
    // same password opened another drive's first (drives encrypted with other passwords); 0
    // when it opened none.
    char PasswordRefusedOn = 0;
    std::string PlainDrives; // read with State: plain drives beside archives (or missing ones)
    FolderFormat Format = FolderFormat::Given;
    // A strong folder's key fields (salt, public key, wrapped secret key, parameters); its name
    // and directories are the folder's own.
    strong::PlainPart StrongKeys;
    // The key derivation parameters SetStrongPassword uses.
    strong::KdfParameters StrongKdf = strong::DefaultKdfParameters();
    // The format and key this object made itself (a new folder, a conversion, a new key pair),
    // as FolderPinValue gives them: remembered as the folder's own once its definition is
    // written with them (FolderPins.h).
    std::string ChosenPin;
    // The writer key of a key pair this object made itself: kept on this computer once the
    // definition is written with that pair (WriterKeys.h).
    std::optional<strong::WriterKey> ChosenWriterKey;

private:
    // Under the folder's lock: finishes a wipe that was cut short, then reads the folder as its
    // definition files hold it now. False when they are there but cannot be read (reported).
    bool ReadLockedDisk(DiskFolder& disk);
    EngineContext context_;
};

// A folder as its definition files describe it now, each file read once.
struct DiskFolder {
    DiskFolder() = default;
    DiskFolder(const DiskFolder&) = delete;
    DiskFolder& operator=(const DiskFolder&) = delete;
    ~DiskFolder();

    bool found = false;   // some fixed drive holds a definition file of it
    bool readable = true; // false: one of them could not be read (reported)
    std::string name;
    std::vector<std::string> directories;
    std::string password;          // the stored password, known only while decrypted
    FolderState state = fsUnknown; // encrypted while any of its files holds an archive
    FolderFormat format = FolderFormat::Given;
    strong::PlainPart strongKeys; // a strong folder's key fields (without name and directories)
};
void ReadFolderFromDisk(const EngineContext& context, const std::string& fileId, DiskFolder& out);

// What differs between a folder as it was shown and its definition files now.
struct FolderDifference {
    bool gone = false; // no definition file of it is left
    bool name = false;
    bool directories = false;
    bool format = false;
    bool password = false; // the given format's password, or the strong format's key fields
    bool state = false;    // encrypted where it was shown decrypted, or the other way round

    bool Any() const { return gone || name || directories || format || password || state; }
};
// The directories are compared as a set (each drive's file holds its own); a password only
// where both say decrypted (an archive's password block cannot be read without it), a state
// only where the shown one is known.
FolderDifference CompareWithDisk(const TFolder& shown, const DiskFolder& disk);
// Whether what would be written of a folder (its name, directories, format, password or key
// fields) differs between the folder as it was shown and as it is now.
bool DefinitionEdited(const TFolder& shown, const TFolder& now);

// The engine's shared wipe pattern: zeros until the first encryption refills it.
std::uint8_t* WipePattern();
void RefillWipePattern();

// The folder directory of a drive: X:\Brackenshade.DIR
std::string FolderDirectory(char letter);
// "Wrong password entered!", naming the drive when the password opened another drive of the
// folder first (TFolder::PasswordRefusedOn).
std::string WrongPasswordText(const TFolder& folder);
bool IsFixedDrive(const EngineContext& context, char letter);

} // namespace bs
