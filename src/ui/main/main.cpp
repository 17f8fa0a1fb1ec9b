// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProcessHardening.h"
#include "ui/main/Startup.h"

int main(int argc, char** argv) {
    // Passwords and plain file data pass through this process: no core dump may keep them.
    bs::DisableCoreDumps();
    return bs::RunProgram(argc, argv);
}
