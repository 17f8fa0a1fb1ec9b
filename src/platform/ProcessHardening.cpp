// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProcessHardening.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include "common/SecureZero.h"

namespace bs {

// A process that is not dumpable also refuses ptrace attachment and /proc memory reads by other
// processes of the same user. Both settings are attempted even when the first fails.
bool DisableCoreDumps() {
    const bool notDumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    const struct rlimit none { 0, 0 };
    const bool noCore = ::setrlimit(RLIMIT_CORE, &none) == 0;
    return notDumpable && noCore;
}

LockedMemory::LockedMemory(const void* address, std::size_t size)
    : address_(address), size_(size), locked_(::mlock(address, size) == 0) {}

LockedMemory::~LockedMemory() {
    if (locked_)
        ::munlock(address_, size_);
}

// lock_ is declared after bytes_, so it locks a buffer that already exists. After the destructor
// body has zeroed the bytes, lock_ is destroyed (unlocking) before bytes_ releases the memory.
LockedBuffer::LockedBuffer(std::size_t size, std::size_t alignment)
    : bytes_(size, alignment), lock_(bytes_.data(), size) {}

LockedBuffer::~LockedBuffer() {
    SecureZero(bytes_.data(), bytes_.size());
}

} // namespace bs
