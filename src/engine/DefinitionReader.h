// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one reader of definition files: what one drive's definition file of a folder holds,
// read once and checked (ownership, format, bounds, every directory block). Loading, reading
// a folder again before a command and the state rules all take their facts from this record
// and decide for themselves what a fault means to them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cipher/strong/PlainPart.h"
#include "engine/ArchiveFormat.h"
#include "engine/Folders.h"

namespace bs {

class Platform;

// How far a definition file could be read, and why not further. Everything but Sound is a
// file that may not be trusted as a whole.
enum class DefinitionStatus : std::uint8_t {
    Absent,           // no definition file
    Foreign,          // not the user's own (a link, another user's, writable by others): not read
    Unopenable,       // present but cannot be opened (or measured)
    NameShort,        // the name block cannot be read
    CountShort,       // the directory count cannot be read
    NegativeCount,    // the directory count is negative
    DirectoriesShort, // a directory block cannot be read; the ones before it are kept
    BadDirectory,     // a directory block no folder could hold: nothing of the file is used
    PasswordShort,    // the password block cannot be read
    Damaged,          // a strong plain part that fails its checks
    // A sound strong file bound to another folder (its FileId is not the one of its name) or
    // to another drive: moved or copied here, it is not this folder's file and is never used.
    Misplaced,
    Sound, // the whole definition section was read and passed every check
};

// One drive's definition file of a folder, as it is on the disk now.
struct DriveDefinition {
    DriveDefinition() = default;
    DriveDefinition(const DriveDefinition&) = default;
    DriveDefinition(DriveDefinition&&) = default;
    DriveDefinition& operator=(const DriveDefinition&) = default;
    DriveDefinition& operator=(DriveDefinition&&) = default;
    ~DriveDefinition();

    char drive = 0;
    DefinitionStatus status = DefinitionStatus::Absent;
    bool remembered = false; // one of the drives the folder was last written to
    FolderFormat format = FolderFormat::Given;
    std::string name;                     // code page 1252
    std::vector<std::string> directories; // 1252, each a valid directory block of this drive
    // The given format's password block as stored: under the fixed key while no archive
    // follows, under the folder password while one does. Zero for the strong format.
    std::array<std::uint8_t, kPasswordBlock> passwordCode{};
    // The strong format's key fields (parameters, salt, public key, wrapped secret key); its
    // name and directories are the ones above.
    strong::PlainPart strongKeys;
    bool archive = false; // an archive section follows the definition section
    // Damaged only in that a later version of the program wrote it (a strong format version
    // above the one this program writes): said as such, not as a read error.
    bool newerVersion = false;

    bool Present() const { return status != DefinitionStatus::Absent; }
    bool Sound() const { return status == DefinitionStatus::Sound; }
    // A given folder's password kept in a file without archive; empty otherwise.
    std::string StoredPassword() const;
};

// The same definition on the disk: every field above, the password code and key material
// included.
bool operator==(const DriveDefinition& a, const DriveDefinition& b);

// Reads the definition file at path (its name is "<FileId>.FLD"), the folder directory of drive.
DriveDefinition ReadDriveDefinition(Platform& platform, char drive, const std::string& path);

// The folder name in a definition file that ReadDriveDefinition does not read because it is not
// the user's own, to name the folder in a list and nothing else: a plain file is read as far
// as its name (a link, a pipe or a device is not read at all). Empty when there is none.
std::string ReadNameForDisplay(Platform& platform, char drive, const std::string& path);

} // namespace bs
