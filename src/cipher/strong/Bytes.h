// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Little-endian unsigned integers of the strong format.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bs::strong {

// Bytes are read from the last to the first, each shifted in below the ones before, so the most
// significant byte is p[width-1]: 0x34 0x12 at width 2 give 0x1234.
inline std::uint64_t GetLE(const std::uint8_t* p, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = width; i-- > 0;)
        v = (v << 8) | p[i];
    return v;
}

// Writes the low width bytes of value, least significant first; higher bits are dropped, so 0x1234
// at width 1 writes only 0x34.
inline void PutLE(std::uint8_t* p, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i, value >>= 8)
        p[i] = static_cast<std::uint8_t>(value);
}

// Room is made at the end first, then filled in place.
inline void AppendLE(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t width) {
    out.resize(out.size() + width);
    PutLE(out.data() + out.size() - width, value, width);
}

} // namespace bs::strong
