// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files read and written in large blocks, so that the disk sees few large transfers and, with
// a DiskWorker, works while the caller enciphers: a reader fetches the next block ahead, a
// writer gathers the caller's pieces and writes full blocks behind. The bytes are exactly
// those the caller would have read or written piece by piece.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "common/DiskWorker.h"
#include "platform/Platform.h"

namespace bs {

inline constexpr std::size_t kDiskBlock = 1 << 20;

struct DiskBlock;

// The blocks of one run, used again and again: they are kept out of swap for their lifetime
// and cleared when the pool goes. It must outlive the files that take blocks from it.
class BlockPool {
public:
    BlockPool();
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    std::unique_ptr<DiskBlock> Take();
    void Give(std::unique_ptr<DiskBlock> block); // from any thread

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<DiskBlock>> free_;
};

// The run's disk worker; nullptr (everything on the caller's thread) when no thread can be had.
std::unique_ptr<DiskWorker> StartDiskWorker();

// Reads the file sequentially from where it stands, a block at a time (the next one fetched
// by the worker when there is one). Seek and Close drop what was fetched; writing fails.
std::unique_ptr<File> ReadInBlocks(std::unique_ptr<File> inner, BlockPool& pool,
                                   DiskWorker* worker);

// Gathers writes into blocks and writes each full block (on the worker when there is one).
// Every other call first waits until all gathered bytes are written. A failed or short block
// write fails every later call; an exception a block write threw comes out of the next call.
std::unique_ptr<File> WriteInBlocks(std::unique_ptr<File> inner, BlockPool& pool,
                                    DiskWorker* worker);

} // namespace bs
