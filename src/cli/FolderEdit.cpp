// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FolderEdit.h"

#include <cctype>

#include "cli/CliTexts.h"
#include "cli/Command.h"
#include "cli/RuleReport.h"
#include "cli/Session.h"
#include "common/Cp1252.h"
#include "config/RuleTexts.h"
#include "lang/GlobalTexts.h"

namespace bs::cli {

namespace {

// The word --drive takes for a type.
std::string DriveTypeWord(DriveType type) {
    switch (type) {
    case DriveType::Removable:
        return "removable";
    case DriveType::Remote:
        return "remote";
    case DriveType::CdRom:
        return "cdrom";
    case DriveType::RamDisk:
        return "ramdisk";
    default:
        return "unknown";
    }
}

} // namespace

std::vector<FolderInfo> InfoOf(const TFolderSet& set) {
    std::vector<FolderInfo> infos;
    for (const auto& item : set.Folders)
        infos.push_back({item.Folder->Name, item.Folder->Directories, item.Folder->FileId});
    return infos;
}

bool OpenForEdit(Session& session, const std::string& nameOrId, EditTarget& target, int& status) {
    status = kExitFailed;
    target.set = TFolderSet::Create(session.context());
    target.folder = session.FindFolder(*target.set, nameOrId);
    if (target.folder == nullptr)
        return false;
    for (std::size_t i = 0; i < target.set->Folders.size(); ++i)
        if (target.set->Folders[i].Folder.get() == target.folder)
            target.index = i;
    // Encrypted, or a drive of it missing: its definition may be changed only once decrypted.
    const bool encrypted = target.folder->IsEncrypted();
    if (target.folder->State == fsUnknown)
        return false; // its definition could not be read (reported)
    if (encrypted) {
        session.Say(Tr(CliText::EditEncrypted, {Cp1252ToUtf8(target.folder->Name)}));
        return false;
    }
    return true;
}

int SaveEdit(Session& session, EditTarget& target, bool* written) {
    TFolder& folder = *target.folder;
    const RuleResult valid =
        ValidateFolder(folder.Name, folder.HasPassword(), folder.Directories.size(),
                       InfoOf(*target.set), target.index);
    if (valid != RuleResult::Ok) {
        ReportRule(session, valid);
        return kExitFailed;
    }
    const GlobalTexts& texts = Texts();
    switch (folder.SaveDefinition()) {
    case DiskOutcome::Done:
        if (written != nullptr)
            *written = true;
        return session.ui().Complained() ? kExitFailed : kExitDone;
    case DiskOutcome::Changed:
    case DiskOutcome::Unchanged:
        // Another program encrypted it since it was read: the disk's state stays.
        session.Report(texts.Msg_FolderChanged.Text() + "\r\r" + folder.Name,
                       texts.Title_FolderChanged.Text());
        return kExitFailed;
    default:
        return kExitFailed; // reported
    }
}

void ReportDirectoryRefusal(Session& session, const std::string& directory,
                            const DirectoryCheck& check) {
    if (check.result == RuleResult::LocalDisksOnly && !directory.empty()) {
        // The rule's own text speaks of local hard disks, which would send the user looking
        // in the wrong place when the letter stands for nothing.
        const char letter =
            static_cast<char>(std::toupper(static_cast<unsigned char>(directory[0])));
        if (letter >= 'A' && letter <= 'Z') {
            const auto& mapping = session.driveMap().drives[static_cast<std::size_t>(letter - 'A')];
            const std::string drive = std::string(1, letter) + ":";
            if (!mapping) {
                session.Say(Tr(CliText::DriveNotMapped, {drive, std::string(1, letter),
                                                         session.configDir() + "/drives.ini"}));
                return;
            }
            const DriveType type = session.platform().GetDriveType(letter);
            if (type == DriveType::NoRootDir) {
                session.Say(Tr(CliText::DriveNotDirectory, {drive, mapping->directory}));
                return;
            }
            // A scratch directory on tmpfs counts as a RAM disk: say how to use it anyway.
            session.Say(Tr(CliText::DriveNotFixed,
                           {drive, mapping->directory, DriveTypeWord(type), std::string(1, letter),
                            session.configDir() + "/drives.ini"}));
            return;
        }
    }
    const RuleCatalogue catalogue(session.language());
    if (auto message = DescribeDirectoryCheck(check, catalogue.Sources(), directory)) {
        session.Report(message->text, message->title);
        return;
    }
    ReportRule(session, check.result, directory);
}

} // namespace bs::cli
