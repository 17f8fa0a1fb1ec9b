// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "cli/CliTexts.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "common/Cp1252.h"
#include "engine/Foldset.h"

namespace bs::cli {

int DeleteCommand::Run(Session& session) {
    auto set = TFolderSet::Create(session.context());
    TFolder* folder = session.FindFolder(*set, session.options().args[0]);
    if (folder == nullptr)
        return kExitFailed;
    if (folder->IsEncrypted()) {
        session.Say(Tr(CliText::DeleteEncrypted, {Cp1252ToUtf8(folder->Name)}));
        return kExitFailed;
    }
    if (folder->State == fsUnknown)
        return kExitFailed; // its definition could not be read (reported)
    // Under the folder's lock: a run of another program may have encrypted it meanwhile.
    switch (folder->DeleteFromDisk()) {
    case DiskOutcome::Done:
        return session.ui().Complained() ? kExitFailed : kExitDone;
    case DiskOutcome::Changed:
        session.Say(Tr(CliText::DeleteEncrypted, {Cp1252ToUtf8(folder->Name)}));
        return kExitFailed;
    default:
        return kExitFailed; // reported
    }
}

} // namespace bs::cli
