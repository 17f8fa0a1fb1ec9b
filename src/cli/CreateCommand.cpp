#include <cctype>

#include "cli/Commands.h"
#include "cli/RuleReport.h"
#include "cli/Session.h"
#include "common/Cp1252.h"
#include "common/SecureZero.h"
#include "config/FolderRules.h"
#include "config/PasswordRules.h"
#include "config/Settings.h"
#include "engine/Foldset.h"

namespace bs::cli {

namespace {

std::vector<FolderInfo> InfoOf(const TFolderSet& set) {
    std::vector<FolderInfo> infos;
    for (const auto& item : set.Folders)
        infos.push_back({item.Folder->Name, item.Folder->Directories, item.Folder->FileId});
    return infos;
}

// A drive letter that stands for nothing is said as such: the rule's own text speaks of
// local hard disks, which would send the user looking in the wrong place.
bool ExplainUnmappedDrive(Session& session, const std::string& directory) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(directory[0])));
    if (letter < 'A' || letter > 'Z')
        return false;
    const auto& mapping = session.driveMap().drives[static_cast<std::size_t>(letter - 'A')];
    const std::string drive = std::string(1, letter) + ":";
    if (!mapping) {
        session.Say("drive " + drive + " is not in the drive map; map it with --drive " + letter +
                    "=DIR or in " + session.configDir() + "/drives.ini");
        return true;
    }
    if (session.platform().GetDriveType(letter) == DriveType::NoRootDir) {
        session.Say("drive " + drive + " stands for " + mapping->directory +
                    ", which is not a directory");
        return true;
    }
    return false;
}

} // namespace

int CreateCommand::Run(Session& session) {
    const Options& options = session.options();
    // The name as the configuration dialog's name field would hold it.
    const std::string name = FieldText(Utf8ToCp1252(options.args[0]), kFolderNameFieldWidth);
    std::vector<std::string> directories;
    for (std::size_t i = 1; i < options.args.size(); ++i)
        directories.push_back(NormalizeDirectoryPath(Utf8ToCp1252(options.args[i])));

    Platform& platform = session.platform();
    const std::string code = ReadMasterPasswordCode(platform, session.context().settingsFile);
    if (code.empty()) {
        session.Say("no master password is set yet; set one first with "
                    "'brackenshade-cli master-password'");
        return kExitFailed;
    }

    std::string master, password, confirmation;
    const ClearOnExit wipe{&master, &password, &confirmation};
    // A strong folder's password is taken whole, as typed (UTF-8); the given format's as its
    // dialog field would hold it.
    const bool strong = options.strong;
    const auto readPassword = [&](const char* prompt, std::string& line) {
        return strong ? session.ReadTypedSecret(prompt, line)
                      : session.ReadSecretLine(prompt, line);
    };
    if (!session.ReadSecretLine("Master password", master) ||
        !readPassword("Password of the new folder", password) ||
        !readPassword("Confirm the password", confirmation))
        return kExitUsage;
    master = FieldText(master, kMasterPromptFieldWidth);
    if (!strong) {
        password = FieldText(password, kPasswordFieldWidth);
        confirmation = FieldText(confirmation, kPasswordFieldWidth);
    }

    RuleResult result = CheckMasterPasswordEntry(code, master);
    if (result != RuleResult::Ok) {
        ReportRule(session, result);
        return kExitFailed;
    }

    auto set = TFolderSet::Create(session.context());
    const std::vector<FolderInfo> folders = InfoOf(*set);
    if ((result = CheckFolderCount(folders.size())) != RuleResult::Ok ||
        (result = CheckFolderName(name, folders)) != RuleResult::Ok ||
        (result = strong ? CheckNewStrongPassword(password, confirmation)
                         : CheckNewFolderPassword(password, confirmation)) != RuleResult::Ok) {
        ReportRule(session, result);
        return kExitFailed;
    }
    const DirectoriesCheck check = CheckNewFolderDirectories(platform, name, directories, folders);
    if (check.result == RuleResult::LocalDisksOnly &&
        ExplainUnmappedDrive(session, directories[check.directory]))
        return kExitFailed;
    if (check.result != RuleResult::Ok) {
        const std::string subject =
            check.result == RuleResult::DirInOtherFolder
                ? check.folderName
                : (directories.empty() ? std::string() : directories[check.directory]);
        ReportRule(session, check.result, subject);
        return kExitFailed;
    }

    TFolder folder(session.context(), name, "");
    folder.IsEncrypted(); // a new folder: chooses its FileId, state decrypted
    if (strong) {
        folder.Format = FolderFormat::Strong;
        if (!folder.SetStrongPassword(password))
            return kExitFailed;
    } else {
        folder.SetPassword(CutFolderPassword(password));
    }
    folder.SetDirectories(directories);
    if (!folder.WriteDefinition())
        return kExitFailed;
    std::printf("%s\n", folder.FileId.c_str());
    // A drive left out (its message is on standard error) is a directory not taken.
    return session.ui().Complained() ? kExitFailed : kExitDone;
}

} // namespace bs::cli
