// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliTexts.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "cli/Signals.h"
#include "common/Cp1252.h"
#include "common/SecureZero.h"
#include "config/PasswordRules.h"
#include "engine/EngineSupport.h"
#include "engine/Foldset.h"
#include "lang/GlobalTexts.h"

namespace bs::cli {

// Finds the folder, reads its password, decrypts, then turns what the UI recorded during the run
// into an exit status; the order of those checks decides which status wins.
int DecryptCommand::Run(Session& session) {
    auto set = TFolderSet::Create(session.context());
    TFolder* folder = session.FindFolderToRun(*set, session.options().args[0]);
    if (folder == nullptr)
        return kExitFailed;
    // A state of fsUnknown means the definition could not be read and was already reported; any
    // other folder that is not encrypted needs nothing, so the run counts as done.
    if (!folder->IsEncrypted()) {
        if (folder->State == fsUnknown)
            return kExitFailed; // reported
        session.Say(Tr(CliText::NotEncrypted, {Cp1252ToUtf8(folder->Name)}));
        return kExitDone;
    }
    std::string password;
    const bool strong = folder->Format == FolderFormat::Strong;
    // A strong folder's password is taken whole (UTF-8, never cut).
    const std::string prompt = Tr(CliText::PromptPasswordFor, {Cp1252ToUtf8(folder->Name)});
    if (!(strong ? session.ReadTypedSecret(prompt, password)
                 : session.ReadSecretLine(prompt, password)))
        return kExitUsage;
    // The password dialog keeps what its field holds, and a folder password its first 15.
    std::string kept =
        strong ? password : CutFolderPassword(FieldText(password, kPasswordFieldWidth));
    // Each copy of the secret is cleared as soon as it is no longer needed: the raw line here, and
    // the cut one right after the decryption.
    SecureClear(password);
    InstallCancelSignals();
    const bool matched = folder->Decrypt(kept);
    SecureClear(kept);
    // A wrong password returns before any UI flag is looked at.
    if (!matched) {
        const GlobalTexts& texts = Texts();
        session.Report(WrongPasswordText(*folder), texts.Title_WrongPassword.Text());
        return kExitWrongPassword;
    }
    // Cancellation is checked first, then ended input; the two hints only advise and do not change
    // the status.
    if (session.ui().SignalCancelled())
        return kExitCancelled;
    if (session.ui().InputEnded())
        return kExitUsage; // said; nothing was restored
    if (session.ui().DeclinedOlder())
        session.Say(Tr(CliText::AcceptOlderHint));
    if (session.ui().DeclinedUnsigned())
        session.Say(Tr(CliText::AcceptUnsignedHint));
    // Even with the right password, a folder not left decrypted or any complaint means failure;
    // the summary is printed only on success.
    if (folder->State != fsDecrypted || session.ui().Complained())
        return kExitFailed;
    session.ui().TerminalDisplay().PrintSummary(CliText::SummaryDecrypted);
    return kExitDone;
}

} // namespace bs::cli
