// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The key derivation takes all of its memory at once: before it starts, the memory it asks for
// is compared with what the system can give now, so that a folder whose parameters this
// machine cannot honour is refused with a message instead of pushing the machine into swap or
// the process into the out-of-memory killer.
#include <cstdint>
#include <optional>

#include "cipher/strong/PlainPart.h"

namespace bs::strong {

// The memory the system can give without swapping (MemAvailable of /proc/meminfo, else the
// free and buffer memory sysinfo reports); nothing when it cannot be told.
std::optional<std::uint64_t> AvailableMemory();

// Whether a derivation with these parameters fits into the available memory. When the amount
// is unknown the derivation is tried (and fails by itself when it gets no memory).
bool KdfFitsMemory(const KdfParameters& kdf, std::optional<std::uint64_t> available);

// Where the derivation asks for the available memory; tests put a probe of their own in and
// get the previous one back.
using MemoryProbe = std::optional<std::uint64_t> (*)();
MemoryProbe SetMemoryProbe(MemoryProbe probe);
std::optional<std::uint64_t> ProbeAvailableMemory();

} // namespace bs::strong
