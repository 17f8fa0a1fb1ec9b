// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps secrets of this process out of places they would outlive it: no core dump (and no
// other process of the user reading its memory through ptrace or /proc), and buffers that hold
// passwords or plain data kept out of swap where the system allows it.
#include <cstddef>
#include <cstdint>

#include "common/AlignedBytes.h"

namespace bs {

// Turns core dumps off: the process is not dumpable and its core size limit is 0. Best effort;
// false when either could not be set.
bool DisableCoreDumps();

// Keeps a buffer in memory for its lifetime (best effort: without the right or the quota to
// lock memory nothing happens).
class LockedMemory {
public:
    LockedMemory(const void* address, std::size_t size);
    ~LockedMemory();
    LockedMemory(const LockedMemory&) = delete;
    LockedMemory& operator=(const LockedMemory&) = delete;
    bool Locked() const { return locked_; }

private:
    const void* address_;
    std::size_t size_;
    bool locked_;
};

// A buffer for plain file contents: aligned for transfers that bypass the system's cache, kept
// in memory like LockedMemory, and cleared before its memory goes back.
class LockedBuffer {
public:
    LockedBuffer(std::size_t size, std::size_t alignment);
    ~LockedBuffer();
    LockedBuffer(const LockedBuffer&) = delete;
    LockedBuffer& operator=(const LockedBuffer&) = delete;
    std::uint8_t* data() { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }

private:
    AlignedBytes bytes_;
    LockedMemory lock_;
};

} // namespace bs
