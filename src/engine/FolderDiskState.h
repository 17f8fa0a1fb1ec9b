// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a folder's definition files on the disks say, read afresh: which drives hold an
// archive, which hold a definition section only, and which of the drives the folder was last
// written to cannot be found now. A folder is encrypted while any drive holds an archive, and
// incomplete while a drive it spans is missing (its files may still be encrypted there).
#include <string>
#include <vector>

#include "engine/Context.h"
#include "engine/DefinitionReader.h"

namespace bs {

class Platform;

enum class DefinitionKind {
    Absent,     // no definition file (or its drive is not there)
    Plain,      // a definition section only: the folder is decrypted on this drive
    Archive,    // a definition section and an archive: encrypted on this drive
    Unopenable, // present but cannot be opened
    Damaged,    // its definition section cannot be read or does not fit the file
    Misplaced,  // a strong file bound to another folder or drive: not this folder's
};

// Classifies one definition file by what the reader found in it.
DefinitionKind KindOf(const DriveDefinition& definition);
DefinitionKind ReadDefinitionKind(Platform& platform, const std::string& path);

struct FolderDiskState {
    std::string archiveDrives; // letters, A to Z
    std::string plainDrives;
    std::string missingDrives;    // remembered drives without their definition file
    std::string unopenableDrives; // definition files that exist but cannot be opened
    std::string damagedDrives;    // or whose definition section cannot be read
    // Drives holding a file under the folder's name that belongs to another folder or drive
    // (any drive, whether the folder spans it or not).
    std::string misplacedDrives;
    // Every drive looked at, A to Z: each fixed drive that holds a definition file of the
    // folder, and each drive of its directories or remembered for it (absent or not). Two
    // states with equal records describe the same folder on the disk.
    std::vector<DriveDefinition> definitions;

    bool Encrypted() const { return !archiveDrives.empty(); }
    bool Incomplete() const { return !missingDrives.empty(); }
    // Decrypted on some drives while still encrypted (or missing) on others: the plain files
    // there are not protected although the folder counts as encrypted.
    bool PartlyDecrypted() const { return !plainDrives.empty() && (Encrypted() || Incomplete()); }
    // The record of a drive looked at; nullptr for one that was not.
    const DriveDefinition* DefinitionOn(char letter) const;

    bool operator==(const FolderDiskState& other) const = default;
};

// When a definition file could not be opened or read (or none was found), or one is another
// folder's or drive's, says so as a failed read of the folder does and returns true: nothing
// may be decided on such a state.
bool ReportUnreadable(const EngineContext& context, const FolderDiskState& state,
                      const std::string& folderName);

// Says that the folder's files on these drives are another folder's or drive's.
void ReportMisplaced(const EngineContext& context, const std::string& folderName,
                     const std::string& drives);

// Reads the state of the folder with this FileId whose directories are given: every fixed
// drive's definition file of it is read, and the drives of the directories and the drives
// remembered for it make up the state.
FolderDiskState ReadFolderDiskState(const EngineContext& context, const std::string& fileId,
                                    const std::vector<std::string>& directories);

// The drives a folder's definition files were last written to, kept in the configuration
// directory beside the settings file so that a drive that is not there later is noticed.
// Letters A to Z in order; empty when nothing is remembered (or there is no settings file).
std::string RememberedDrives(const EngineContext& context, const std::string& fileId);
// Remembers exactly these drives; an empty list forgets the folder. False on a write failure.
bool RememberDrives(const EngineContext& context, const std::string& fileId,
                    const std::string& letters);
// The file that holds them: FolderDrives.INI beside the settings file; empty without one.
std::string RememberedDrivesFile(const EngineContext& context);

// Drive letters as "D:, E:" for messages.
std::string DriveList(const std::string& letters);
// The sorted union of two sets of letters.
std::string UniteDrives(const std::string& a, const std::string& b);

} // namespace bs
