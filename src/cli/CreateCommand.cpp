// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliTexts.h"
#include "cli/Commands.h"
#include "cli/FolderEdit.h"
#include "cli/RecoveryKeyOutput.h"
#include "cli/RuleReport.h"
#include "cli/Session.h"
#include "common/Cp1252.h"
#include "common/SecureZero.h"
#include "config/FolderRules.h"
#include "config/PasswordRules.h"
#include "config/Settings.h"
#include "engine/Foldset.h"

namespace bs::cli {

int CreateCommand::Run(Session& session) {
    const Options& options = session.options();
    // The name whole, as the configuration dialog's name field can hold it, or refused.
    std::string name;
    if (const RuleResult named = ConvertTypedFolderName(options.args[0], name);
        named != RuleResult::Ok) {
        ReportRule(session, named);
        return kExitUsage;
    }
    std::vector<std::string> directories;
    for (std::size_t i = 1; i < options.args.size(); ++i)
        directories.push_back(NormalizeDirectoryPath(Utf8ToCp1252(options.args[i])));

    Platform& platform = session.platform();
    const std::string code = ReadMasterPasswordCode(platform, session.context().settingsFile);
    if (code.empty()) {
        session.Say(Tr(CliText::NoMasterPassword));
        return kExitFailed;
    }

    std::string master, password, confirmation;
    const ClearOnExit wipe{&master, &password, &confirmation};
    // A strong folder's password is taken whole, as typed (UTF-8); the given format's as its
    // dialog field would hold it.
    const bool strong = options.strong;
    const auto readPassword = [&](const std::string& prompt, std::string& line) {
        return strong ? session.ReadTypedSecret(prompt, line)
                      : session.ReadSecretLine(prompt, line);
    };
    if (!session.ReadSecretLine(Tr(CliText::PromptMasterPassword), master) ||
        !readPassword(Tr(CliText::PromptNewFolderPassword, {Cp1252ToUtf8(name)}), password) ||
        !readPassword(Tr(CliText::PromptConfirmPassword), confirmation))
        return kExitUsage;
    // No master password is longer: cut, a longer text would open with its first characters.
    if (CheckMasterPasswordLength(master) != RuleResult::Ok) {
        ReportRule(session, RuleResult::MasterPasswordTooLong);
        return kExitUsage;
    }
    if (!strong) {
        password = FieldText(password, kPasswordFieldWidth);
        confirmation = FieldText(confirmation, kPasswordFieldWidth);
    }

    RuleResult result = CheckMasterPasswordEntry(code, master);
    if (result != RuleResult::Ok) {
        ReportRule(session, result);
        return kExitWrongPassword;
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
    // The given format keeps the first 15 characters and would then open with any text that
    // begins with them: a longer password is refused, not cut.
    if (!strong && password.size() > kFolderPasswordKept) {
        session.Say(Tr(CliText::PasswordTooLongCreate, {std::to_string(kFolderPasswordKept)}));
        return kExitUsage;
    }
    const DirectoriesCheck check = CheckNewFolderDirectories(platform, name, directories, folders);
    if (check.result != RuleResult::Ok) {
        ReportDirectoryRefusal(
            session, directories.empty() ? std::string() : directories[check.directory], check);
        return kExitFailed;
    }

    TFolder folder(session.context(), name, "");
    folder.IsEncrypted(); // a new folder: chooses its FileId, state decrypted
    std::string recoveryText;
    const ClearOnExit wipeKey{&recoveryText};
    if (strong) {
        folder.Format = FolderFormat::Strong;
        if (!NewStrongKeys(session, folder, password, recoveryText))
            return kExitFailed;
    } else {
        folder.SetPassword(CutFolderPassword(password));
    }
    folder.SetDirectories(directories);
    if (!folder.WriteDefinition())
        return kExitFailed;
    std::printf("%s\n", folder.FileId.c_str());
    // Written to some drive at least: the key opens what is there.
    ShowRecoveryKey(session, Cp1252ToUtf8(name), recoveryText);
    // A drive left out (its message is on standard error) is a directory not taken.
    return session.ui().Complained() ? kExitFailed : kExitDone;
}

} // namespace bs::cli
