// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the configuration directory remembers of each folder: its format and, for a strong
// folder, a fingerprint of its public key and the last encryption it knows of. An encryption seals
// the files to the key in the definition file without asking for a password, so a definition file
// that someone replaced (another key, or the given format in place of the strong one) would take
// the files from their owner once the plain copies are wiped: such a folder is not encrypted.
//
// A folder is remembered when this program makes it, converts it or gives it a new key pair
// (TFolder::ChosenPin, at its next write), when a decryption has proved the key with the
// password, and at its first encryption when nothing was remembered yet.
#include <array>
#include <cstdint>
#include <string>

#include "cipher/strong/PlainPart.h"
#include "cipher/strong/StrongFormat.h"
#include "engine/Context.h"

namespace bs {

class TFolder;

// The file: FolderKeys.INI beside the settings file (private, as the directory is); empty
// without a settings file.
std::string FolderPinsFile(const EngineContext& context);

// "given", or "strong " and the BLAKE2b-256 of the public key in hexadecimal.
std::string FolderPinValue(const TFolder& folder);
std::string StrongPinValue(const std::array<std::uint8_t, strong::kKeySize>& publicKey);

enum class PinMatch { Same, NoneRemembered, Differs };
PinMatch MatchFolderPin(const EngineContext& context, const TFolder& folder);

// False on a write failure (or a folder without FileId).
bool RememberFolderPin(const EngineContext& context, const TFolder& folder);
bool ForgetFolderPin(const EngineContext& context, const std::string& fileId);

// The last run identity this computer wrote (before an encryption's commit) or decrypted, kept
// per folder in the same file: a decryption compares the archives' run with it, so that an
// older archive put back in place of a newer one is noticed. Empty when nothing is remembered.
strong::RunIdentity RememberedRun(const EngineContext& context, const std::string& fileId);
// The format version of the archives of the run remembered: 2 (the value names none) or the one
// it names; 0 when nothing is remembered.
unsigned RememberedRunVersion(const EngineContext& context, const std::string& fileId);
// False on a write failure. An empty run (archives of the first version, which carry none)
// forgets the run remembered: such archives, once accepted and decrypted, are the last known.
bool RememberRun(const EngineContext& context, const std::string& fileId,
                 const strong::RunIdentity& run, unsigned version = strong::kVersion);
// "<32 lower-case hex digits of the id> <UTC seconds>", then " <version>" from version 3 on,
// as the file keeps it, and back (false when the text is no such value: upper-case digits, a
// time or id of zero, anything more or less).
std::string RunValue(const strong::RunIdentity& run, unsigned version = strong::kVersion);
bool ParseRunValue(const std::string& text, strong::RunIdentity& run, unsigned* version = nullptr);

// How the archives' run compares with the remembered one. An archive without a run (the first
// version of the format) is older than any run remembered; a run with another id is newer only
// when it is later (an encryption on another computer since).
enum class RunAge { Same, NoneRemembered, Newer, Older };
RunAge CompareWithRemembered(const strong::RunIdentity& archives,
                             const strong::RunIdentity& remembered);
// Archives of a version before the one remembered (version-2 archives after a version-3 run):
// an archive of the earlier version carries no signature, so one put in place of a signed one
// is a downgrade, refused unless the user accepts it as an older archive.
bool IsDowngrade(unsigned archivesVersion, unsigned rememberedVersion);

// For an encryption, after the folder was read back under its lock: true, after the message,
// when a directory of the folder holds the configuration directory (the encryption would wipe
// what is remembered, RefuseConfigDirectoryInFolder) or its definition is not the one
// remembered; a folder with nothing remembered is remembered as it is now.
bool RefuseReplacedDefinition(const EngineContext& context, const TFolder& folder);

} // namespace bs
