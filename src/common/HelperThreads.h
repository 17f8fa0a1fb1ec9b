// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a run shares its enciphering with a second thread. Only the processors the process
// may run on decide it (a process bound to one processor gains nothing from a second thread),
// not how busy other programs keep them: a second thread gets the run a larger share of a busy
// machine. Runs that left the helper out while other programs kept both processors of a
// machine of two busy took 15 to 35 % longer (medians of 4 alternated runs of a 256 MB tree).
// How much each thread does follows the processor it actually gets: CpuSplit hands the work
// out in steps.
//
// Threads that wait on the disk (renames and removals) are not counted either: they hardly use
// a processor, and fewer of them made the encryption of small files slower on a busy machine.

namespace bs {

// For a process that may run on usableProcessors processors.
bool ShareCipherWork(int usableProcessors);

// The processors this process may run on now (sched_getaffinity; the machine's count when
// that cannot be told).
int UsableProcessors();

} // namespace bs
