// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A last-write time as the file system keeps it: UTC, seconds since 1970-01-01 (negative
// before) and the nanoseconds within that second. Unlike a DOS date-time it does not depend on
// the time zone and loses nothing.
#include <cstdint>

namespace bs {

inline constexpr std::uint32_t kNanosecondsPerSecond = 1000000000;

struct FileTime {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0; // below kNanosecondsPerSecond
    bool operator==(const FileTime&) const = default;
};

} // namespace bs
