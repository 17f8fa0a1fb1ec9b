// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "common/DosDateTime.h"

namespace bs {
namespace {

// Turns local calendar fields into a time_t; a tm_isdst of -1 lets mktime decide whether daylight
// saving applies.
std::time_t Local(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Worked example: the date word is 44 << 9 | 5 << 5 | 17, and 31 seconds is stored as 31 / 2 = 15.
TEST(DosDateTime, PacksDateHighAndTimeLowWithTwoSecondSteps) {
    const std::int32_t v = PackDosDateTime(2024, 5, 17, 13, 45, 31);
    const auto u = static_cast<std::uint32_t>(v);
    EXPECT_EQ(u >> 16, ((2024u - 1980u) << 9) | (5u << 5) | 17u);
    EXPECT_EQ(u & 0xFFFF, (13u << 11) | (45u << 5) | 15u);
}

TEST(DosDateTime, RoundTripsThroughLocalTime) {
    const std::time_t t = Local(2021, 2, 28, 23, 59, 58);
    EXPECT_EQ(DosToUnixTime(UnixTimeToDos(t)), t);
    // An odd second is lost to the 2-second resolution.
    EXPECT_EQ(DosToUnixTime(UnixTimeToDos(t + 1)), t);
}

TEST(DosDateTime, ClampsOutsideTheRepresentableYears) {
    // Years are an offset from 1980 in seven bits, 0 to 127, so the range ends at 2107; times
    // outside it clamp to the first or the last value.
    EXPECT_EQ(UnixTimeToDos(Local(1975, 6, 1, 12, 0, 0)), PackDosDateTime(1980, 1, 1, 0, 0, 0));
    EXPECT_EQ(UnixTimeToDos(Local(2150, 6, 1, 12, 0, 0)),
              PackDosDateTime(2107, 12, 31, 23, 59, 58));
}

} // namespace
} // namespace bs
