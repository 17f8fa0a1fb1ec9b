#pragma once
// Integers in the program's files are signed 32-bit little-endian.
#include <cstdint>

namespace bs {

inline std::int32_t GetInt32LE(const std::uint8_t* p) {
    const std::uint32_t v = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) |
                            (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
    return static_cast<std::int32_t>(v);
}

inline void PutInt32LE(std::uint8_t* p, std::int32_t value) {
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

} // namespace bs
