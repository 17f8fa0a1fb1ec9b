// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RecoveryKeyOutput.h"

#include <cstdio>

#include "cli/CliTexts.h"
#include "cli/Session.h"
#include "common/SecureZero.h"
#include "engine/Folders.h"

namespace bs::cli {

bool NewStrongKeys(Session& session, TFolder& folder, const std::string& password,
                   std::string& recoveryText) {
    // This is cleared first, so that with --no-recovery-key (a null pointer passed on) it stays
    // empty and ShowRecoveryKey prints nothing.
    recoveryText.clear();
    return folder.SetStrongPassword(password,
                                    session.options().noRecoveryKey ? nullptr : &recoveryText);
}

void ShowRecoveryKey(Session& session, const std::string& folderName, std::string& recoveryText) {
    if (recoveryText.empty())
        return;
    session.Say(Tr(CliText::RecoveryKeyShown, {folderName}));
    // The key goes to standard output while Say writes to standard error, so the key can be
    // captured on its own; it is flushed before it is wiped.
    std::printf("%s\n", recoveryText.c_str());
    std::fflush(stdout);
    // The text is wiped once printed, so the caller holds no copy of the key.
    SecureClear(recoveryText);
}

} // namespace bs::cli
