// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/FolderTrust.h"

#include "common/Cp1252.h"
#include "engine/EngineSupport.h"
#include "engine/Folders.h"
#include "lang/GlobalTexts.h"

namespace bs {

bool RefuseForeignFolderDirectory(const EngineContext& context, const TFolder& folder) {
    Platform& platform = *context.platform;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (folder.DirectoriesOnDrive(letter).empty())
            continue;
        std::string foreign;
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

} // namespace bs
