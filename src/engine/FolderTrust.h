// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A drive's folder directory and the definition files in it are trusted only when they are
// the user's own: a directory that someone else can write to lets them delete or replace an
// archive, and a file of someone else's is not ours to read or write.
#include <string>

#include "engine/Context.h"

namespace bs {

class TFolder;

// Shows the refusal (naming the host path) for the first drive of the folder whose folder
// directory or definition file exists and is not the user's own; true when there is one.
bool RefuseForeignFolderDirectory(const EngineContext& context, const TFolder& folder);
// The refusal for one folder directory or definition file (a DOS path) that is not ours.
void ReportForeign(const EngineContext& context, const std::string& path);

// Shows the refusal (naming the directory) for the first directory of the folder that is the
// configuration directory, holds it or lies inside it: the platform's, and the one that holds
// the settings file. Encrypting it would wipe the program's own files. True when there is one.
bool RefuseConfigDirectoryInFolder(const EngineContext& context, const TFolder& folder);

} // namespace bs
