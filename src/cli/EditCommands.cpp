// SPDX-License-Identifier: GPL-3.0-or-later
// rename, add-dir and remove-dir: the configuration dialog's name field and its Add and
// Remove buttons.
#include <algorithm>

#include "cli/CliTexts.h"
#include "cli/Commands.h"
#include "cli/FolderEdit.h"
#include "cli/RuleReport.h"
#include "cli/Session.h"
#include "common/Cp1252.h"
#include "config/FolderRules.h"
#include "config/PasswordRules.h"

namespace bs::cli {

std::string RenameCommand::ArgumentProblem(std::size_t count) const {
    return count == 2 ? std::string() : Tr(CliText::RenameArguments);
}

int RenameCommand::Run(Session& session) {
    // The name whole, as the dialog's name field can hold it, or refused before anything is
    // read; then checked as leaving that field checks it.
    std::string name;
    if (const RuleResult typed = ConvertTypedFolderName(session.options().args[1], name);
        typed != RuleResult::Ok) {
        ReportRule(session, typed);
        return kExitUsage;
    }
    EditTarget target;
    int status = kExitFailed;
    if (!OpenForEdit(session, session.options().args[0], target, status))
        return status;
    if (const RuleResult result = CheckFolderName(name, InfoOf(*target.set), target.index);
        result != RuleResult::Ok) {
        ReportRule(session, result);
        return kExitFailed;
    }
    target.folder->SetName(name);
    target.set->Folders[target.index].Name = target.folder->Name;
    return SaveEdit(session, target);
}

std::string AddDirCommand::ArgumentProblem(std::size_t count) const {
    return count >= 2 ? std::string() : Tr(CliText::DirectoryArguments);
}

int AddDirCommand::Run(Session& session) {
    EditTarget target;
    int status = kExitFailed;
    const auto& args = session.options().args;
    if (!OpenForEdit(session, args[0], target, status))
        return status;
    // Each directory is checked against every folder, the one edited with the directories
    // added before it included; one refused and none is added.
    std::vector<FolderInfo> folders = InfoOf(*target.set);
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string path = NormalizeDirectoryPath(Utf8ToCp1252(args[i]));
        const DirectoryCheck check = CheckDirectory(session.platform(), path, folders);
        if (check.result != RuleResult::Ok) {
            ReportDirectoryRefusal(session, path, check);
            return kExitFailed;
        }
        target.folder->AddDirectory(path);
        folders[target.index].directories.push_back(path);
    }
    return SaveEdit(session, target);
}

int RemoveDirCommand::Run(Session& session) {
    EditTarget target;
    int status = kExitFailed;
    const auto& args = session.options().args;
    if (!OpenForEdit(session, args[0], target, status))
        return status;
    TFolder& folder = *target.folder;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string path = NormalizeDirectoryPath(Utf8ToCp1252(args[i]));
        if (std::find(folder.Directories.begin(), folder.Directories.end(), path) ==
            folder.Directories.end()) {
            session.Say(Tr(CliText::NotADirectoryOf, {args[i], Cp1252ToUtf8(folder.Name)}));
            return kExitFailed;
        }
        folder.RemoveDirectory(path);
    }
    // The dialog lets the last one go and then asks for a directory; here the command itself
    // is what cannot be done.
    if (folder.Directories.empty()) {
        ReportRule(session, RuleResult::LastDirectory, folder.Name);
        return kExitFailed;
    }
    return SaveEdit(session, target);
}

} // namespace bs::cli
