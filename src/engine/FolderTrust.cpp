// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/FolderTrust.h"

#include <algorithm>

#include "common/Cp1252.h"
#include "config/FolderRules.h"
#include "engine/EngineSupport.h"
#include "engine/Folders.h"
#include "lang/GlobalTexts.h"

namespace bs {

// Refuses a folder when, on any drive that holds one of its directories, the drive's folder
// directory, or else the folder's definition file, has Foreign ownership, and names that path in
// an error. ReportForeign shows the error by converting the DOS path to a host path in visible
// CP1252. RefuseConfigDirectoryInFolder does a similar first-match refusal for directories that
// are, or overlap, the platform's configuration directory or the settings file's directory. Each
// check stops at the first hit and returns true after its message.
bool RefuseForeignFolderDirectory(const EngineContext& context, const TFolder& folder) {
    Platform& platform = *context.platform;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (folder.DirectoriesOnDrive(letter).empty())
            continue;
        std::string foreign;
        // The folder directory is checked first, and the definition file only when the folder has
        // a FileId, because without one DefinitionFile has no name to test.
        if (platform.GetOwnership(FolderDirectory(letter)) == Ownership::Foreign)
            foreign = FolderDirectory(letter);
        else if (!folder.FileId.empty() &&
                 platform.GetOwnership(folder.DefinitionFile(letter)) == Ownership::Foreign)
            foreign = folder.DefinitionFile(letter);
        if (foreign.empty())
            continue;
        ReportForeign(context, foreign);
        return true;
    }
    return false;
}

void ReportForeign(const EngineContext& context, const std::string& path) {
    const GlobalTexts& texts = Texts();
    ShowError(context,
              WithSubject(texts.Msg_FolderDirUnsafe.Text(),
                          Utf8ToCp1252Visible(context.platform->HostPath(path))),
              texts.Title_FolderDirUnsafe.Text());
}

bool RefuseConfigDirectoryInFolder(const EngineContext& context, const TFolder& folder) {
    Platform& platform = *context.platform;
    const std::string& settings = context.settingsFile;
    // Only '/' is searched: settings is taken to be a host path, unlike the DOS paths of
    // folder.Directories.
    const std::size_t slash = settings.find_last_of('/');
    // The directory of the settings file ("/" for one at the root).
    const std::string settingsDir = slash == std::string::npos
                                        ? std::string()
                                        : settings.substr(0, std::max<std::size_t>(slash, 1));
    for (const std::string& directory : folder.Directories) {
        // A directory is refused if it is the platform's configuration directory or if it overlaps
        // the settings directory.
        if (!IsConfigDirectory(platform, directory) &&
            !OverlapsConfigDirectory(platform, directory, settingsDir))
            continue;
        const GlobalTexts& texts = Texts();
        ShowError(context, WithSubject(texts.Msg_ConfigDirInFolder.Text(), directory),
                  texts.Title_EncryptError.Text());
        return true;
    }
    return false;
}

} // namespace bs
