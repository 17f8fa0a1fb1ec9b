// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Signals.h"

#include <atomic>
#include <csignal>

namespace bs::cli {

namespace {
// The flag is atomic, so the handler's store and the run's load do not race.
std::atomic<bool> g_cancel{false};

extern "C" void OnCancelSignal(int) {
    g_cancel.store(true);
}
} // namespace

// SIGINT and SIGTERM share one handler, and a second signal only sets the same flag again.
void InstallCancelSignals() {
    struct sigaction action {};
    action.sa_handler = OnCancelSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes interrupted reads resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool CancelRequested() {
    return g_cancel.load();
}
void ResetCancelRequest() {
    g_cancel.store(false);
}

} // namespace bs::cli
