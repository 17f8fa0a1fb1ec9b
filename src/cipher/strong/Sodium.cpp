// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/strong/Sodium.h"

#include <sodium.h>

#include "cipher/strong/ByteStreams.h"

namespace bs::strong {

bool SodiumReady() {
    // A function-local static, so sodium_init runs once and its result is kept. Only a negative
    // result means failure.
    static const bool ready = sodium_init() >= 0; // 1 means it was already initialised
    return ready;
}

void WipeBytes(void* data, std::size_t size) {
    sodium_memzero(data, size);
}

// Returns the bytes read, fewer than count only when the source ends, or -1 on a read error, even
// after some data arrived.
std::int64_t ReadFully(ByteSource& source, std::uint8_t* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const std::int64_t got = source.Read(buffer + done, count - done);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

} // namespace bs::strong
