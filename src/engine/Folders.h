#pragma once
// TFolder: a protected folder (a name, a password, directories on fixed drives) and its
// definition files, one per drive in the hidden folder directory at the drive's root.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "platform/Platform.h"

namespace bs {

enum FolderState : std::uint8_t { fsUnknown = 0, fsEncrypted = 1, fsDecrypted = 2 };

// The first half of wiping a file: what overwriting it with the wipe pattern came to.
// Changed: the open file is not the one expected (nothing was written).
enum class WipeStep { Overwritten, OnlyUnlink, CannotOpen, WriteFailed, Changed };

inline constexpr int kSavedAttributesSize = 32769; // indices 0..32768
inline constexpr const char* kFolderDirName = "Brackenshade.DIR";
inline constexpr const char* kFixedKey = "Pelmetgrab";
inline constexpr int kWipePatternSize = 10000;

class TFolder {
public:
    TFolder(const EngineContext& context, const std::string& name, const std::string& fileId);
    ~TFolder();

    std::unique_ptr<TFolder> Clone() const;

    void SetName(const std::string& name);
    void SetPassword(const std::string& password); // only while not encrypted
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
    // A drive the folder was last written to is not there now: MissingDrives names them.
    bool IsIncomplete();
    bool WriteDefinition(); // false when a drive's file could not be written (after its message)
    void DeleteDefinitionFiles();
    bool WipeFile(const std::string& path);
    // Overwrites a file with the wipe pattern without removing it (read-only and hidden cleared,
    // a file with other hard links left alone); reports an unopenable file as WipeFile does.
    // With expected, the file opened must still have that device, inode, size and last write.
    WipeStep Overwrite(const std::string& path, bool sync, bool attributesCleared = false,
                       const FileIdentity* expected = nullptr);

    void Encrypt();
    bool Decrypt(const std::string& password);

    const EngineContext& Context() const { return context_; }

    std::string Name;
    std::string FileId;
    std::string Password;
    std::vector<std::string> Directories;
    std::vector<std::int32_t> SavedAttributes; // the encryption walk's attribute table
    FolderState State = fsUnknown;
    std::string MissingDrives; // read with State: drive letters, empty when complete

private:
    EngineContext context_;
};

// The engine's shared wipe pattern: zeros until the first encryption refills it.
std::uint8_t* WipePattern();
void RefillWipePattern();

// The folder directory of a drive: X:\Brackenshade.DIR
std::string FolderDirectory(char letter);
bool IsFixedDrive(const EngineContext& context, char letter);

} // namespace bs
