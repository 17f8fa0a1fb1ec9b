// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliTexts.h"
#include "cli/Commands.h"
#include "cli/RecoveryKeyOutput.h"
#include "cli/RuleReport.h"
#include "cli/Session.h"
#include "common/Cp1252.h"
#include "common/SecureZero.h"
#include "config/PasswordRules.h"
#include "engine/Foldset.h"
#include "lang/GlobalTexts.h"

namespace bs::cli {

int ConvertCommand::Run(Session& session) {
    auto set = TFolderSet::Create(session.context());
    TFolder* folder = session.FindFolder(*set, session.options().args[0]);
    if (folder == nullptr)
        return kExitFailed;
    const GlobalTexts& texts = Texts();
    const bool encrypted = folder->IsEncrypted(); // reads the state
    if (folder->State == fsUnknown)
        return kExitFailed; // its definition could not be read (reported)
    if (folder->Format == FolderFormat::Strong) {
        session.Report(texts.Msg_AlreadyStrong.Text() + "\r\r" + folder->Name,
                       texts.Title_Warning.Text());
        return kExitFailed;
    }
    // The archive of an encrypted folder is in the given format: it converts once decrypted.
    if (encrypted) {
        session.Report(texts.Msg_ConvertNeedsDecrypted.Text() + "\r\r" + folder->Name,
                       texts.Title_Warning.Text());
        return kExitFailed;
    }

    std::string old, password, confirmation;
    const ClearOnExit wipe{&old, &password, &confirmation};
    // As a password change: the folder's own password first, as its field would hold it.
    const std::string name = Cp1252ToUtf8(folder->Name);
    if (!session.ReadSecretLine(Tr(CliText::PromptPasswordFor, {name}), old) ||
        !session.ReadTypedSecret(Tr(CliText::PromptNewStrongPasswordFor, {name}), password) ||
        !session.ReadTypedSecret(Tr(CliText::PromptConfirmNewPassword), confirmation))
        return kExitUsage;
    if (CutFolderPassword(FieldText(old, kPasswordFieldWidth)) != folder->Password) {
        ReportRule(session, RuleResult::WrongPasswordChange);
        return kExitWrongPassword;
    }
    if (const RuleResult result = CheckNewStrongPassword(password, confirmation);
        result != RuleResult::Ok) {
        ReportRule(session, result);
        return kExitFailed;
    }
    std::string recoveryText;
    const ClearOnExit wipeKey{&recoveryText};
    if (!folder->ConvertToStrong(password,
                                 session.options().noRecoveryKey ? nullptr : &recoveryText))
        return kExitFailed;
    // Under the folder's lock: a run of another program may have encrypted it meanwhile.
    switch (folder->SaveDefinition()) {
    case DiskOutcome::Done:
        ShowRecoveryKey(session, name, recoveryText);
        return session.ui().Complained() ? kExitFailed : kExitDone;
    case DiskOutcome::Changed:
        session.Report(texts.Msg_ConvertNeedsDecrypted.Text() + "\r\r" + folder->Name,
                       texts.Title_Warning.Text());
        return kExitFailed;
    default:
        return kExitFailed; // reported
    }
}

} // namespace bs::cli
