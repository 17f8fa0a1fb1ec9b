// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a task for each index on a few threads of its own, for work that waits on the disk
// rather than the processor (unlinking many files, for one). Indices are handed out in
// order; the call returns when every started task is done. The first exception a task throws
// stops the handing out and is thrown again here, in the caller's thread.
#include <cstddef>
#include <functional>

namespace bs {

inline constexpr int kRemovalThreads = 16;

void ParallelFor(std::size_t count, int threads, const std::function<void(std::size_t)>& task);

} // namespace bs
