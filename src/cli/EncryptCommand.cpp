// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliTexts.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "cli/Signals.h"
#include "common/Cp1252.h"
#include "engine/EngineSupport.h"
#include "engine/Foldset.h"
#include "lang/GlobalTexts.h"

namespace bs::cli {

namespace {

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
