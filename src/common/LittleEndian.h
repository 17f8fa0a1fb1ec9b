// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Integers in the program's files are signed 32-bit little-endian (a UTC time is 64-bit).
#include <cstdint>

namespace bs {

inline std::int32_t GetInt32LE(const std::uint8_t* p) {
    // The bytes are assembled, lowest first, into an unsigned value so no shift touches a sign
    // bit. The cast then gives negatives for a top byte of 0x80 or more: FF FF FF FF reads as -1.
    const std::uint32_t v = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                            (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
    return static_cast<std::int32_t>(v);
}

inline void PutInt32LE(std::uint8_t* p, std::int32_t value) {
    // The shifts run on the unsigned form so a negative value yields its two's-complement bytes,
    // and each byte store keeps only the low 8 bits.
    const auto v = static_cast<std::uint32_t>(value);
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline std::uint32_t GetUInt32LE(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(GetInt32LE(p));
}

inline void PutUInt32LE(std::uint8_t* p, std::uint32_t value) {
    PutInt32LE(p, static_cast<std::int32_t>(value));
}

inline std::uint64_t GetUInt64LE(const std::uint8_t* p) {
    // A 64-bit value is two 32-bit halves, the low half at p and the high half at p + 4.
    return std::uint64_t(GetUInt32LE(p)) | (std::uint64_t(GetUInt32LE(p + 4)) << 32);
}

inline void PutUInt64LE(std::uint8_t* p, std::uint64_t value) {
    PutUInt32LE(p, static_cast<std::uint32_t>(value));
    PutUInt32LE(p + 4, static_cast<std::uint32_t>(value >> 32));
}

inline std::int64_t GetInt64LE(const std::uint8_t* p) {
    // Only the bits are reinterpreted, so a negative count of seconds written by PutInt64LE reads
    // back unchanged.
    return static_cast<std::int64_t>(GetUInt64LE(p));
}

inline void PutInt64LE(std::uint8_t* p, std::int64_t value) {
    PutUInt64LE(p, static_cast<std::uint64_t>(value));
}

} // namespace bs
