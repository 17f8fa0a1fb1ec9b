// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/DosDateTime.h"

namespace bs {

// The date takes the year's offset from 1980 in bits 9-15, the month in bits 5-8 and the day in
// bits 0-4. The time takes the hour in bits 11-15, the minute in bits 5-10 and the halved seconds
// in bits 0-4. For example, 2000-01-02 gives (20<<9)|(1<<5)|2 = 10274, and 15 seconds is stored as
// 7, so odd seconds round down.
std::int32_t PackDosDateTime(int year, int month, int day, int hour, int minute, int second) {
    const std::uint32_t date =
        (std::uint32_t(year - 1980) << 9) | (std::uint32_t(month) << 5) | std::uint32_t(day);
    const std::uint32_t time =
        (std::uint32_t(hour) << 11) | (std::uint32_t(minute) << 5) | std::uint32_t(second / 2);
    // The date goes into the high half. A year offset of 64 or more (from 2044) sets bit 31, so
    // the int32 result is negative.
    return static_cast<std::int32_t>((date << 16) | time);
}

std::int32_t UnixTimeToDos(std::time_t t) {
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr)
        return PackDosDateTime(1980, 1, 1, 0, 0, 0);
    const int year = tm.tm_year + 1900;
    if (year < 1980)
        return PackDosDateTime(1980, 1, 1, 0, 0, 0);
    // 2107 is 1980 + 127, the largest offset 7 bits hold, and 58 is the largest even second the
    // halved field can give back.
    if (year > 2107)
        return PackDosDateTime(2107, 12, 31, 23, 59, 58);
    return PackDosDateTime(year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::time_t DosToUnixTime(std::int32_t dos) {
    const auto v = static_cast<std::uint32_t>(dos);
    const std::uint32_t date = v >> 16;
    const std::uint32_t time = v & 0xFFFF;
    std::tm tm{};
    tm.tm_year = int((date >> 9) & 0x7F) + 1980 - 1900;
    tm.tm_mon = int((date >> 5) & 0x0F) - 1;
    tm.tm_mday = int(date & 0x1F);
    tm.tm_hour = int((time >> 11) & 0x1F);
    tm.tm_min = int((time >> 5) & 0x3F);
    tm.tm_sec = int(time & 0x1F) * 2;
    // A value of -1 lets mktime decide daylight saving for that local time; mktime also normalises
    // fields such as a day of 0.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

} // namespace bs
