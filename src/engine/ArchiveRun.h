// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which encryption wrote a strong folder's archives. Every drive's file of one encryption
// carries the same run identity in its authenticated plain part, so that archives of two
// encryptions put side by side, or an archive older than the last encryption this computer
// knows of, are noticed before anything is restored.
#include <string>

#include "cipher/strong/PlainPart.h"
#include "engine/Context.h"
#include "engine/FolderDiskState.h"

namespace bs {

class TFolder;

// The run an encryption writes into every drive's file. A folder still encrypted on some drives
// (joined): the drives encrypted now join the encryption of the archives already there, so that
// the folder's archives keep one run; otherwise a new run of this moment.
strong::RunIdentity RunForEncryption(const FolderDiskState& disk, bool joined);

// The lowest format version of the archives on the disk (kVersion when there are none).
unsigned OldestArchiveVersion(const FolderDiskState& disk);

// Before a strong folder's decryption, with nothing changed yet: true with run set to the
// archives' run when every archive drive of disk carries the same one (a first-version file
// carries none), it is not older than the run remembered for the folder nor of an earlier
// format version than it (a downgrade), and every archive is signed; or the user accepts an
// older or unsigned archive all the same when asked. Otherwise says why (naming the drives of
// a mix) and returns false.
bool AcceptArchiveRun(const EngineContext& context, const TFolder& folder,
                      const FolderDiskState& disk, strong::RunIdentity& run);

// Whether one drive's plain part, as its archive authenticated it, belongs to the run and to
// the folder's file on that drive.
bool BoundToRun(const strong::PlainPart& part, const std::string& fileId, char drive,
                const strong::RunIdentity& run);

} // namespace bs
