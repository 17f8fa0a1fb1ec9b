// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a run shares its enciphering with a second thread, from the processors it may use and
// what else runs on them. A second thread gets the run a larger share of a busy machine as long
// as some processor is left to it; once other programs keep every processor busy, the halves
// of each batch wait on each other for a turn, and the run is faster alone.
//
// Threads that wait on the disk (renames and removals) are not counted: they hardly use a
// processor, and fewer of them made removing small files slower on a busy machine.

namespace bs {

// For usableProcessors processors of which othersRunning are taken by threads of other
// programs right now.
bool ShareCipherWork(int usableProcessors, int othersRunning);

// The same for the machine as it is now: the processors this process may run on
// (sched_getaffinity) and the threads of others running at this moment ("running" in
// /proc/loadavg, the fewest of three looks a moment apart, less the one looking). The load
// averages are no use here: they follow the last minutes, which on a machine running one
// command after another is mostly the command before.
bool ShareCipherWorkNow();

} // namespace bs
