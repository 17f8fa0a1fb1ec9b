// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliTexts.h"
#include "cli/Commands.h"
#include "cli/FolderEdit.h"
#include "cli/RecoveryKeyOutput.h"
#include "cli/RuleReport.h"
#include "cli/Session.h"
#include "common/Cp1252.h"
#include "common/SecureZero.h"
#include "config/PasswordRules.h"
#include "lang/GlobalTexts.h"

namespace bs::cli {

namespace {

// A strong folder, as the password dialog changes one: the old password must open its secret
// key, and the new one gets a new key pair and a new recovery key (no archive depends on the
// old pair while the folder is decrypted; an encrypted folder is refused by OpenForEdit, as
// its archives are sealed to the pair a new password replaces). A copy of an old definition
// file and the old password, or the old recovery key, open nothing written afterwards.
int ChangeStrong(Session& session, EditTarget& target, bool askOld, const std::string& name) {
    TFolder& folder = *target.folder;
    std::string old, password, confirmation;
    const ClearOnExit wipe{&old, &password, &confirmation};
    if ((askOld && !session.ReadTypedSecret(Tr(CliText::PromptPasswordFor, {name}), old)) ||
        !session.ReadTypedSecret(Tr(CliText::PromptNewStrongPasswordFor, {name}), password) ||
        !session.ReadTypedSecret(Tr(CliText::PromptConfirmNewPassword), confirmation))
        return kExitUsage;
    if (askOld) {
        const strong::Status checked = folder.CheckStrongPassword(old);
        // Too little memory to derive the key says nothing of the password.
        if (checked == strong::Status::OutOfMemory) {
            const GlobalTexts& texts = Texts();
            session.Report(texts.Msg_StrongNoMemoryUnchanged.Text() + "\r\r" + folder.Name,
                           texts.Title_ReadError.Text());
            return kExitFailed;
        }
        if (checked != strong::Status::Ok) {
            ReportRule(session, RuleResult::WrongPasswordChange);
            return kExitWrongPassword;
        }
    }
    if (const RuleResult result = CheckNewStrongPassword(password, confirmation);
        result != RuleResult::Ok) {
        ReportRule(session, result);
        return kExitFailed;
    }
    std::string recoveryText;
    const ClearOnExit wipeKey{&recoveryText};
    if (!NewStrongKeys(session, folder, password, recoveryText))
        return kExitFailed;
    bool written = false;
    const int status = SaveEdit(session, target, &written);
    if (written)
        ShowRecoveryKey(session, name, recoveryText);
    return status;
}

} // namespace

int PasswdCommand::Run(Session& session) {
    EditTarget target;
    int status = kExitFailed;
    if (!OpenForEdit(session, session.options().args[0], target, status))
        return status;
    TFolder& folder = *target.folder;
    const std::string name = Cp1252ToUtf8(folder.Name);
    // The old password is asked only when the folder has one, as the dialog enables its field.
    const bool askOld = folder.HasPassword();
    if (folder.Format == FolderFormat::Strong)
        return ChangeStrong(session, target, askOld, name);

    std::string old, password, confirmation;
    const ClearOnExit wipe{&old, &password, &confirmation};
    if ((askOld && !session.ReadSecretLine(Tr(CliText::PromptPasswordFor, {name}), old)) ||
        !session.ReadSecretLine(Tr(CliText::PromptNewPasswordFor, {name}), password) ||
        !session.ReadSecretLine(Tr(CliText::PromptConfirmNewPassword), confirmation))
        return kExitUsage;
    // What the dialog's fields hold; the old password is compared unshortened.
    old = FieldText(old, kPasswordFieldWidth);
    password = FieldText(password, kPasswordFieldWidth);
    confirmation = FieldText(confirmation, kPasswordFieldWidth);
    switch (const RuleResult result = CheckFolderPasswordChange(askOld ? folder.Password : "", old,
                                                                password, confirmation)) {
    case RuleResult::Ok:
        break;
    case RuleResult::WrongPasswordChange:
        ReportRule(session, result);
        return kExitWrongPassword;
    default:
        // After a right old password, not "Wrong password": what is wrong with the new one.
        ReportRule(session, CheckNewFolderPassword(password, confirmation));
        return kExitFailed;
    }
    // The dialog cuts a longer one to 15, which then opens with anything that begins with
    // them; here it is refused.
    if (password.size() > kFolderPasswordKept) {
        session.Say(
            Tr(CliText::PasswordTooLongChange, {std::to_string(kFolderPasswordKept), name}));
        return kExitUsage;
    }
    folder.SetPassword(password);
    return SaveEdit(session, target);
}

} // namespace bs::cli
