// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ctrl-C and SIGTERM press Cancel: the handler only raises a flag that the run reads at its
// next check. A second signal changes nothing more.
namespace bs::cli {

void InstallCancelSignals();
bool CancelRequested();
void ResetCancelRequest(); // tests

} // namespace bs::cli
