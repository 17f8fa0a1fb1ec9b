// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finishing a wipe that a crash or a kill cut short after the encryption's commit (the drive's
// definition file holds the archive and its wipe list is still there): every plain file the
// list still recognises is wiped, the files that are no longer what was archived keep their
// attributes, the marker files are written, and the list goes. A list beside a definition
// file without an archive belongs to a run that never committed and is only removed. A folder
// whose commit is not finished yet (a journal) is left for the start that finishes it.
#include <string>

#include "engine/Context.h"

namespace bs {

// At every start, after RecoverInterruptedCommits: every folder on every fixed drive whose
// folder directory is the user's own, skipping folders that another run holds locked.
void FinishInterruptedWipes(const EngineContext& context);

// For one folder, by every command on it, under the folder's lock and before anything else.
void FinishInterruptedWipe(const EngineContext& context, const std::string& fileId);

} // namespace bs
