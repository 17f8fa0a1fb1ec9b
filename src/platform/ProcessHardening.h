#pragma once
// Keeps secrets of this process out of places they would outlive it: no core dump (and no
// other process of the user reading its memory through ptrace or /proc), and buffers that hold
// passwords or plain data kept out of swap where the system allows it.
#include <cstddef>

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

} // namespace bs
