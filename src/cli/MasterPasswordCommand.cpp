// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliTexts.h"
#include "cli/Commands.h"
#include "cli/RuleReport.h"
#include "cli/Session.h"
#include "common/Cp1252.h"
#include "common/SecureZero.h"
#include "config/MasterPassword.h"
#include "config/PasswordRules.h"
#include "config/Settings.h"
#include "lang/GlobalTexts.h"
#include "platform/LinuxPlatform.h"

namespace bs::cli {

int MasterPasswordCommand::Run(Session& session) {
    Platform& platform = session.platform();
    const std::string& file = session.context().settingsFile;
    std::string code = ReadMasterPasswordCode(platform, file);
    if (!code.empty() && !IsWellFormedMasterPasswordCode(code)) {
        // It matches no password: a new one is set as if none were stored.
        session.Report(Texts().Msg_MasterPasswordUnreadable.Text(), "Brackenshade");
        code.clear();
    }
    std::string oldPassword, newPassword, confirmation;
    const ClearOnExit wipe{&oldPassword, &newPassword, &confirmation};

    if (!code.empty() && !session.ReadSecretLine(Tr(CliText::PromptOldMasterPassword), oldPassword))
        return kExitUsage;
    if (!session.ReadSecretLine(Tr(CliText::PromptNewMasterPassword), newPassword) ||
        !session.ReadSecretLine(Tr(CliText::PromptConfirmNewMasterPassword), confirmation))
        return kExitUsage;
    // Nothing typed is cut: a longer master password would open with its first 32 characters.
    for (const std::string* typed : {&oldPassword, &newPassword, &confirmation})
        if (CheckMasterPasswordLength(*typed) != RuleResult::Ok) {
            ReportRule(session, RuleResult::MasterPasswordTooLong);
            return kExitUsage;
        }

    const RuleResult result =
        code.empty() ? CheckFirstMasterPassword(newPassword, confirmation)
                     : CheckMasterPasswordChange(code, oldPassword, newPassword, confirmation);
    if (result == RuleResult::WrongPasswordChange) {
        ReportRule(session, result);
        return kExitWrongPassword;
    }
    if (result != RuleResult::Ok) {
        // The dialogs word one mismatch three ways and title a short password "Wrong password"
        // after a right old one; the tool says each the one way every password command does.
        ReportRule(session, CheckNewFolderPassword(newPassword, confirmation));
        return kExitFailed;
    }
    // A first run on a fresh account: the directory is made private, as the desktop makes it.
    if (!EnsureConfigDirectory(session.configDir()) ||
        !WriteMasterPasswordCode(platform, file, EncodeMasterPassword(newPassword))) {
        session.ReportUnableToWrite(file);
        return kExitFailed;
    }
    return kExitDone;
}

} // namespace bs::cli
