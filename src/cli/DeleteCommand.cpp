#include <cstdio>

#include "cli/Commands.h"
#include "cli/Session.h"
#include "engine/Foldset.h"

namespace bs::cli {

int DeleteCommand::Run(Session& session) {
    auto set = TFolderSet::Create(session.context());
    TFolder* folder = session.FindFolder(*set, session.options().args[0]);
    if (folder == nullptr)
        return kExitFailed;
    if (folder->IsEncrypted()) {
        session.Say(session.options().args[0] + " is encrypted; decrypt it before deleting it");
        return kExitFailed;
    }
    if (folder->State == fsUnknown)
        return kExitFailed; // its definition could not be read (reported)
    // Under the folder's lock: a run of another program may have encrypted it meanwhile.
    switch (folder->DeleteFromDisk()) {
    case DiskOutcome::Done:
        return session.ui().Complained() ? kExitFailed : kExitDone;
    case DiskOutcome::Changed:
        session.Say(session.options().args[0] + " is encrypted; decrypt it before deleting it");
        return kExitFailed;
    default:
        return kExitFailed; // reported
    }
}

} // namespace bs::cli
