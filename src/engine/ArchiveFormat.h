// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The layout of definition files: the definition section (name block, directory count,
// directory blocks, password block) and, while the folder is encrypted, the archive section
// (entries of a 304-byte header and the file's data, then the entry count and the checksum).
#include <cstddef>
#include <cstdint>

namespace bs {

inline constexpr std::size_t kBlockSize = 256;    // a short-string block
inline constexpr std::size_t kPasswordBlock = 16; // the password block
inline constexpr std::size_t kHeaderSize = 304;   // an archive entry's header
inline constexpr std::size_t kPieceSize = 8192;   // the working buffer
inline constexpr int kBufferHighIndex = 2047;     // the buffer as 32-bit words
inline constexpr std::size_t kTrailerSize = 8;    // entry count and checksum

// Offsets inside an entry header.
// The reserved bytes 256..279 may carry the file's last write in UTC: a 4-byte tag, then whole
// seconds since 1970 as a signed 64-bit integer (bytes 268..279 stay zero). Readers that do not
// know the tag use the DOS time, which is written all the same.
inline constexpr std::size_t kHeaderUtcTagOffset = 256;
inline constexpr std::size_t kHeaderUtcTimeOffset = 260;
inline constexpr std::uint8_t kUtcTimeTag[4] = {'L', 'X', 'U', 'T'};
inline constexpr std::size_t kHeaderSizeOffset = 280;
inline constexpr std::size_t kHeaderTimeOffset = 284;
inline constexpr std::size_t kHeaderAttrOffset = 288;
// The reserved bytes 292..303 may carry the file's permission bits: a 4-byte tag, then the
// mode as a 32-bit integer. Readers that do not know the tag ignore the bytes.
inline constexpr std::size_t kHeaderModeTagOffset = 292;
inline constexpr std::size_t kHeaderModeOffset = 296;
inline constexpr std::uint8_t kModeTag[4] = {'L', 'X', 'M', 'D'};
// The last reserved bytes (300..303) may carry the permission bits of the directory that holds
// the file, with kDirModeRecorded set; zero means not recorded.
inline constexpr std::size_t kHeaderDirModeOffset = 300;
inline constexpr std::int32_t kDirModeRecorded = 0x10000;
// Above them, the directory's hidden and system attributes, kDirAttrShift bits up (zero in
// archives written before such directories were encrypted).
inline constexpr int kDirAttrShift = 16;

// Sizes are stored as signed 32-bit integers: a file of 2^31 bytes or more cannot be stored.
inline constexpr std::int64_t kMaxStoredSize = 0x7FFFFFFF;
// The same holds for a drive's entry count; the file format has no other limit on files.
inline constexpr std::int64_t kMaxStoredEntries = 0x7FFFFFFF;

// The running checksum of a definition file: each byte is added in signed 32-bit arithmetic
// with wrap-around, and the sum is reduced modulo 2147483647 keeping the sign of the sum.
inline std::int32_t AddToChecksum(std::int32_t c, const std::uint8_t* bytes, std::size_t count) {
    // While the sum cannot reach 2147483647 the reduction changes nothing: add plainly.
    if (static_cast<std::int64_t>(c) + 255 * static_cast<std::int64_t>(count) < 2147483647) {
        std::int64_t sum = c;
        for (std::size_t i = 0; i < count; ++i)
            sum += bytes[i];
        return static_cast<std::int32_t>(sum);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const auto s = static_cast<std::int32_t>(static_cast<std::uint32_t>(c) + bytes[i]);
        c = s % 2147483647;
    }
    return c;
}

inline std::size_t RoundUp8(std::size_t n) {
    return (n + 7) & ~std::size_t(7);
}

} // namespace bs
