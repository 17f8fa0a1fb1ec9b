// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Packed DOS date-times (date in the high 16 bits, time in the low 16, 2-second resolution),
// always in local time, as the directory listings of the program's file system give them.
#include <cstdint>
#include <ctime>

namespace bs {

// A time before 1980 gives 1980-01-01 00:00:00; one after 2107 the last representable time.
std::int32_t UnixTimeToDos(std::time_t t);

// The packed value back to a Unix time (local time). Fields out of range are normalised.
std::time_t DosToUnixTime(std::int32_t dos);

std::int32_t PackDosDateTime(int year, int month, int day, int hour, int minute, int second);

} // namespace bs
