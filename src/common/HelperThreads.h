// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How many helper threads a run starts, from the processors it may use and what else runs on
// them: on a machine where another program keeps the processors busy, a second cipher thread
// only waits for a processor (and the run waits for it), and many threads waiting on the disk
// take turns with the run's own.
#include <cstddef>

namespace bs {

struct HelperPlan {
    bool cipherHelper = false; // share the enciphering with a second thread
    int diskThreads = 1;       // threads for work that waits on the disk (renames, unlinks)
};

// The plan for usableProcessors processors of which othersRunning are taken by threads of other
// programs right now.
HelperPlan PlanHelpers(int usableProcessors, int othersRunning);

// What the run may count on now: the processors this process may run on, and the threads of
// others running at this moment (the load average is no use here: it follows the last minute,
// which on a machine running one command after another is mostly the command before). Looked
// at again at most once a second.
HelperPlan PlanHelpersNow();

// PlanHelpersNow().diskThreads.
int DiskHelperThreads();

} // namespace bs
