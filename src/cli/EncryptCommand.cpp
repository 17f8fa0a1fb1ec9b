// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
#include <unistd.h>

#include "cli/CliTexts.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "cli/Signals.h"
#include "common/Cp1252.h"
#include "common/SecureZero.h"
#include "engine/EngineSupport.h"
#include "engine/Foldset.h"
#include "lang/GlobalTexts.h"

namespace bs::cli {

namespace {

// A strong folder whose writer key this computer does not keep: on a terminal the password is
// asked once, and the key it gives is kept, so that this encryption and every later one is
// signed; an empty answer (and any run without a terminal) encrypts unsigned, and the run says
// so. The exit status of a wrong password, else nothing (go on).
std::optional<int> KeepWriterKeyFirst(Session& session, TFolder& folder) {
    if (folder.Format != FolderFormat::Strong || folder.HasWriterKeyHere() ||
        !isatty(STDIN_FILENO) || !isatty(STDERR_FILENO))
        return std::nullopt;
    std::string password;
    const ClearOnExit wipe{&password};
    if (!session.ReadTypedSecret(Tr(CliText::PromptPasswordToSign, {Cp1252ToUtf8(folder.Name)}),
                                 password))
        return kExitUsage;
    if (password.empty())
        return std::nullopt;
    const GlobalTexts& texts = Texts();
    switch (folder.KeepWriterKeyWith(password)) {
    case strong::Status::WrongPassword:
    case strong::Status::InvalidPassword:
        session.Report(texts.Msg_WrongPasswordEntered.Text(), texts.Title_WrongPassword.Text());
        return kExitWrongPassword;
    case strong::Status::OutOfMemory:
        session.Report(texts.Msg_StrongNoMemoryUnchanged.Text() + "\r\r" + folder.Name,
                       texts.Title_ReadError.Text());
        return std::nullopt;
    default:
        return std::nullopt; // kept, or encrypted unsigned and said so by the run
    }
}

int Outcome(Session& session, bool allEncrypted) {
    if (session.ui().SignalCancelled())
        return kExitCancelled;
    if (!allEncrypted || session.ui().Complained())
        return kExitFailed;
    session.ui().TerminalDisplay().PrintSummary(CliText::SummaryEncrypted);
    return kExitDone;
}

} // namespace

int EncryptCommand::Run(Session& session) {
    auto set = TFolderSet::Create(session.context());
    TFolder* folder = session.FindFolderToRun(*set, session.options().args[0]);
    if (folder == nullptr)
        return kExitFailed;
    // Encrypted whole already: nothing to do, but not without a word.
    if (!folder->IsIncomplete() && folder->IsEncrypted() && !folder->IsPartlyEncrypted()) {
        session.Say(Tr(CliText::AlreadyEncrypted, {Cp1252ToUtf8(folder->Name)}));
        return kExitDone;
    }
    if (const std::optional<int> refused = KeepWriterKeyFirst(session, *folder))
        return *refused;
    InstallCancelSignals();
    folder->Encrypt();
    return Outcome(session, folder->State == fsEncrypted && !folder->IsPartlyEncrypted());
}

int EncryptAllCommand::Run(Session& session) {
    auto set = TFolderSet::Create(session.context());
    InstallCancelSignals();
    set->EncryptAll();
    bool all = true;
    for (auto& item : set->Folders) {
        // An incomplete folder is passed over by the run: the refusal says why.
        if (item.Folder->IsIncomplete())
            item.Folder->Encrypt();
        // Plain files anywhere (a drive decrypted while another still holds its archive) are
        // not a success.
        all = all && item.Folder->State == fsEncrypted && item.Folder->MissingDrives.empty() &&
              !item.Folder->IsPartlyDecrypted();
    }
    return Outcome(session, all);
}

} // namespace bs::cli
