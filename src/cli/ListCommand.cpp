// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Commands.h"

#include <cstdio>

#include "cli/Session.h"
#include "common/Cp1252.h"
#include "engine/FolderDiskState.h"
#include "engine/Foldset.h"

namespace bs::cli {
namespace {

// The reason of an unusable folder in list's sixth column.
const char* UnusableKeyword(UnusableFolder::Reason reason) {
    // Each of the four named reasons returns its own keyword, so "unusable" is reached only by a
    // value outside them.
    switch (reason) {
    case UnusableFolder::Reason::Foreign:
        return "foreign";
    case UnusableFolder::Reason::Unreadable:
        return "unreadable";
    case UnusableFolder::Reason::Damaged:
        return "damaged";
    case UnusableFolder::Reason::Misplaced:
        return "misplaced";
    }
    return "unusable";
}

} // namespace

// One tab-separated row per folder: FileId, state, name, directories, format, then an optional
// sixth column; the name and directories are converted from CP1252 to UTF-8.
int ListCommand::Run(Session& session) {
    auto set = TFolderSet::Create(session.context());
    for (auto& item : set->Folders) {
        TFolder& folder = *item.Folder;
        const bool encrypted = folder.IsEncrypted();
        // The first matching test wins, so an incomplete folder that is also partly encrypted
        // shows "incomplete".
        const char* state = folder.State == fsUnknown    ? "unknown"
                            : folder.IsIncomplete()      ? "incomplete"
                            : folder.IsPartlyEncrypted() ? "partly"
                            : encrypted                  ? "encrypted"
                                                         : "decrypted";
        // Joined with ';' and no leading separator: C:\a and D:\b give "C:\a;D:\b".
        std::string dirs;
        for (const std::string& dir : folder.Directories)
            dirs += (dirs.empty() ? "" : ";") + dir;
        const char* format = folder.Format == FolderFormat::Strong ? "strong" : "standard";
        // An incomplete folder names its missing drives in a sixth column, a folder partly
        // encrypted its plain ones.
        const std::string missing =
            !folder.MissingDrives.empty() ? "\tmissing " + DriveList(folder.MissingDrives)
            : folder.IsPartlyEncrypted()  ? "\tplain " + DriveList(folder.PlainDrives)
                                          : "";
        std::printf("%s\t%s\t%s\t%s\t%s%s\n", folder.FileId.c_str(), state,
                    Cp1252ToUtf8(folder.Name).c_str(), Cp1252ToUtf8(dirs).c_str(), format,
                    missing.c_str());
    }
    // A folder the program cannot use is listed too, after the others, with its reason.
    for (const UnusableFolder& folder : set->Unusable) {
        // A folder whose format could not be determined leaves the format column empty.
        const char* format = !folder.format                           ? ""
                             : *folder.format == FolderFormat::Strong ? "strong"
                                                                      : "standard";
        // These rows keep the same columns: the directories column is empty, and the sixth holds
        // the reason keyword, a space, then the path.
        std::printf("%s\tunusable\t%s\t\t%s\t%s %s\n", folder.fileId.c_str(),
                    Cp1252ToUtf8(folder.name).c_str(), format, UnusableKeyword(folder.reason),
                    Cp1252ToUtf8(folder.path).c_str());
    }
    // Every row is printed either way, but a complaint raised while the set was loaded still makes
    // the exit status a failure.
    return session.ui().Complained() ? kExitFailed : kExitDone;
}

} // namespace bs::cli
