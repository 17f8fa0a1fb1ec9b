// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/UnusableFolder.h"

#include "common/Cp1252.h"
#include "engine/EngineSupport.h"
#include "lang/GlobalTexts.h"
#include "platform/Platform.h"

namespace bs {

// Falls back in the order name, FileId, path; the path comes back as stored, a DOS path, unlike
// the host path the reason text shows.
std::string ShownName(const UnusableFolder& folder) {
    if (!folder.name.empty())
        return folder.name;
    return folder.fileId.empty() ? folder.path : folder.fileId;
}

// The message comes from the reason, with the host path converted to visible code page 1252 as its
// subject.
std::string UnusableReasonText(const EngineContext& context, const UnusableFolder& folder) {
    const GlobalTexts& texts = Texts();
    // The host path: what the user has to look at (and, for another user's file, to hand back).
    const std::string where = Utf8ToCp1252Visible(context.platform->HostPath(folder.path));
    switch (folder.reason) {
    case UnusableFolder::Reason::Foreign:
        return WithSubject(texts.Msg_FolderDirUnsafe.Text(), where);
    case UnusableFolder::Reason::Unreadable:
        return WithSubject(texts.Msg_CannotOpenFolder.Text(), where);
    case UnusableFolder::Reason::Damaged:
        // A Damaged file that a later version wrote gets the newer-format message instead of the
        // plain cannot-read one.
        return WithSubject(folder.newerVersion ? texts.Msg_NewerFormat.Text()
                                               : texts.Msg_CannotReadFolder.Text(),
                           where);
    case UnusableFolder::Reason::Misplaced:
        return WithSubject(texts.Msg_DefinitionMisplaced.Text(), where);
    }
    // Reached only for a value outside the four enumerators, since each listed case returns; the
    // text is then empty.
    return {};
}

std::string UnusableReasonTitle(const UnusableFolder& folder) {
    const GlobalTexts& texts = Texts();
    switch (folder.reason) {
    case UnusableFolder::Reason::Foreign:
        return texts.Title_FolderDirUnsafe.Text();
    case UnusableFolder::Reason::Misplaced:
        return texts.Title_FolderChanged.Text();
    case UnusableFolder::Reason::Unreadable:
    // Unreadable and Damaged fall through to share the read-error title below.
    case UnusableFolder::Reason::Damaged:
        break;
    }
    return texts.Title_FolderReadError.Text();
}

// Text and title are both derived from the same folder, so they always name the same reason.
void ReportUnusable(const EngineContext& context, const UnusableFolder& folder) {
    ShowError(context, UnusableReasonText(context, folder), UnusableReasonTitle(folder));
}

} // namespace bs
