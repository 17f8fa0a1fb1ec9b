// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A strong folder's new key pair and the recovery key that comes with it unless the command
// line said --no-recovery-key; the key is shown once and kept nowhere.
#include <string>

namespace bs {
class TFolder;
}

namespace bs::cli {

class Session;

// The folder's new key pair under the password (UTF-8), with a recovery key unless
// --no-recovery-key was given: its text goes to recoveryText (left empty without one).
bool NewStrongKeys(Session& session, TFolder& folder, const std::string& password,
                   std::string& recoveryText);

// The recovery key, once the folder's definition holding its slot is written: the line that
// says to write it down on standard error, the key in its groups on standard output. Nothing
// when recoveryText is empty. Clears recoveryText.
void ShowRecoveryKey(Session& session, const std::string& folderName, std::string& recoveryText);

} // namespace bs::cli
