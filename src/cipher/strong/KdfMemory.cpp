// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/strong/KdfMemory.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <sys/sysinfo.h>

namespace bs::strong {

namespace {

// Returns the MemAvailable value in bytes (the file gives KiB, so 2048 becomes 2097152); nothing
// when the file cannot be opened or has no such line. The "e" mode flag opens it close-on-exec.
std::optional<std::uint64_t> MemAvailableLine() {
    std::FILE* file = std::fopen("/proc/meminfo", "re");
    if (file == nullptr)
        return std::nullopt;
    std::optional<std::uint64_t> result;
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        unsigned long long kib = 0;
        if (std::strncmp(line, "MemAvailable:", 13) == 0 &&
            std::sscanf(line + 13, "%llu", &kib) == 1) {
            result = static_cast<std::uint64_t>(kib) * 1024;
            break;
        }
    }
    std::fclose(file);
    return result;
}

// Starts as the real measurement; being atomic, exchange and load need no lock.
std::atomic<MemoryProbe> g_probe{&AvailableMemory};

} // namespace

std::optional<std::uint64_t> AvailableMemory() {
    if (auto available = MemAvailableLine())
        return available;
    // Fallback: free plus buffer memory, both counted in units of mem_unit bytes.
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return std::nullopt;
    return (static_cast<std::uint64_t>(info.freeram) + info.bufferram) * info.mem_unit;
}

bool KdfFitsMemory(const KdfParameters& kdf, std::optional<std::uint64_t> available) {
    // An unknown amount never refuses the derivation.
    return !available || kdf.memLimit <= *available;
}

MemoryProbe SetMemoryProbe(MemoryProbe probe) {
    // A null probe restores the real measurement, so the stored probe is never null.
    return g_probe.exchange(probe != nullptr ? probe : &AvailableMemory);
}

std::optional<std::uint64_t> ProbeAvailableMemory() {
    return g_probe.load()();
}

} // namespace bs::strong
