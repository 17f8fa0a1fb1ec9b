// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliTexts.h"
#include "cli/Commands.h"
#include "cli/FolderEdit.h"
#include "cli/RecoveryKeyOutput.h"
#include "cli/RuleReport.h"
#include "cli/Session.h"
#include "cli/Signals.h"
#include "common/Cp1252.h"
#include "common/SecureZero.h"
#include "config/PasswordRules.h"
#include "engine/Foldset.h"
#include "lang/GlobalTexts.h"

namespace bs::cli {

namespace {

// The recovery key as typed; nothing (after its message) when it is not one.
std::optional<strong::RecoveryKey> ReadRecoveryKey(Session& session, const std::string& name,
                                                   int& status) {
    std::string typed;
    // The typed key is wiped on every return, including the mistyped and ended-input ones.
    const ClearOnExit wipe{&typed};
    // This is preset to the usage code, so an ended input (ReadTypedSecret false) reports
    // kExitUsage; only a key that does not parse changes it to kExitWrongPassword.
    status = kExitUsage;
    if (!session.ReadTypedSecret(Tr(CliText::PromptRecoveryKeyFor, {name}), typed))
        return std::nullopt;
    auto key = strong::ParseRecoveryKey(typed);
    if (!key) {
        session.Say(Tr(CliText::RecoveryKeyMistyped));
        status = kExitWrongPassword;
    }
    return key;
}

// The folder decrypted with its recovery key (a decrypted one only has the key checked).
int OpenWithRecoveryKey(Session& session, TFolder& folder, const strong::RecoveryKey& key,
                        const std::string& name) {
    // This must be read before decrypting, since decryption changes State; only a folder that
    // really was encrypted gets a summary line.
    const bool wasEncrypted = folder.State == fsEncrypted;
    // From here Ctrl-C and SIGTERM only raise the cancel flag, which the terminal UI turns into
    // Cancel while the run can be cancelled.
    InstallCancelSignals();
    switch (folder.DecryptWithRecoveryKey(key)) {
    case TFolder::Recovery::Opened:
        break;
    case TFolder::Recovery::WrongKey:
        session.Say(Tr(CliText::RecoveryKeyWrong, {name}));
        return kExitWrongPassword;
    case TFolder::Recovery::NoRecoveryKey:
        session.Say(Tr(CliText::NoRecoveryKey, {name}));
        return kExitFailed;
    case TFolder::Recovery::Damaged: {
        const GlobalTexts& texts = Texts();
        session.Report(texts.Msg_StrongDamaged.Text() + "\r\r" + folder.Name,
                       texts.Title_FolderReadError.Text());
        return kExitFailed;
    }
    case TFolder::Recovery::Stopped:
        // The engine has already reported why it stopped, so nothing more is said.
        return kExitFailed; // reported
    }
    // Even after Opened, the UI's flags decide the result in this order: a signal cancel, then
    // ended input, then the hints for declined archives, then any failure.
    if (session.ui().SignalCancelled())
        return kExitCancelled;
    if (session.ui().InputEnded())
        return kExitUsage; // said; nothing was restored
    if (session.ui().DeclinedOlder())
        session.Say(Tr(CliText::AcceptOlderHint));
    if (session.ui().DeclinedUnsigned())
        session.Say(Tr(CliText::AcceptUnsignedHint));
    // An Opened result still fails when the folder did not end up decrypted or any error or
    // warning box was shown (Report always uses the error icon).
    if (folder.State != fsDecrypted || session.ui().Complained())
        return kExitFailed;
    if (wasEncrypted)
        session.ui().TerminalDisplay().PrintSummary(CliText::SummaryDecrypted);
    return kExitDone;
}

} // namespace

int RecoverCommand::Run(Session& session) {
    auto set = TFolderSet::Create(session.context());
    TFolder* folder = session.FindFolder(*set, session.options().args[0]);
    if (folder == nullptr)
        return kExitFailed;
    // This is called only for its side effect of filling State; the returned value is not used.
    folder->IsEncrypted(); // reads the state
    if (folder->State == fsUnknown)
        return kExitFailed; // its definition could not be read (reported)
    const std::string name = Cp1252ToUtf8(folder->Name);
    if (folder->Format != FolderFormat::Strong) {
        session.Say(Tr(CliText::RecoverNotStrong, {name}));
        return kExitFailed;
    }
    if (!folder->StrongKeys.hasRecovery) {
        session.Say(Tr(CliText::NoRecoveryKey, {name}));
        return kExitFailed;
    }
    int status = kExitUsage;
    // ReadRecoveryKey sets status to the code to exit with when it returns nothing.
    const auto key = ReadRecoveryKey(session, name, status);
    if (!key)
        return status;
    // Only a fully successful decryption goes on to replacing the password; any other code is
    // returned as it is.
    if ((status = OpenWithRecoveryKey(session, *folder, *key, name)) != kExitDone)
        return status;

    // Decrypted: the lost password is replaced by a new one with a new key pair, so that the
    // old recovery key (now known to have been used) opens nothing written from now on.
    EditTarget target;
    // OpenForEdit sets status itself when it fails.
    if (!OpenForEdit(session, session.options().args[0], target, status))
        return status;
    std::string password, confirmation, recoveryText;
    const ClearOnExit wipe{&password, &confirmation, &recoveryText};
    if (!session.ReadTypedSecret(Tr(CliText::PromptNewStrongPasswordFor, {name}), password) ||
        !session.ReadTypedSecret(Tr(CliText::PromptConfirmNewPassword), confirmation)) {
        // The new keys are never set here, so the folder stays decrypted with its old key pair and
        // old password; the message says this about the folder before the usage exit.
        session.Say(Tr(CliText::RecoveredOldPassword, {name}));
        return kExitUsage;
    }
    if (const RuleResult result = CheckNewStrongPassword(password, confirmation);
        result != RuleResult::Ok) {
        ReportRule(session, result);
        session.Say(Tr(CliText::RecoveredOldPassword, {name}));
        return kExitFailed;
    }
    // The new key pair is set on target.folder, the copy opened for editing, not on the folder
    // found above.
    if (!NewStrongKeys(session, *target.folder, password, recoveryText))
        return kExitFailed;
    bool written = false;
    status = SaveEdit(session, target, &written);
    // The recovery key is shown only when the definition holding its slot was actually written, so
    // a key is never shown for a slot that was not saved.
    if (written)
        ShowRecoveryKey(session, name, recoveryText);
    return status;
}

} // namespace bs::cli
