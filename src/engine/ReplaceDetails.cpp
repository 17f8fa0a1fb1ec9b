// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ReplaceDetails.h"

#include <cstdio>

#include "common/DosDateTime.h"
#include "lang/GlobalTexts.h"

namespace bs {

ReplaceDetails DescribeReplace(Platform& platform, const std::string& path,
                               std::int64_t archivedSize, std::int32_t archivedTime) {
    ReplaceDetails details;
    details.path = path;
    details.archivedSize = archivedSize;
    details.archivedTime = archivedTime;
    FileIdentity existing;
    // When Identify fails, the existing file's size and time are left as ReplaceDetails sets them.
    if (platform.Identify(path, existing)) {
        details.existingSize = existing.size;
        // The seconds are floored, not truncated toward zero: -1 ns gives 0 - 1 = -1 s rather than
        // 0.
        details.existingTime = UnixTimeToDos(static_cast<std::time_t>(
            existing.modifiedNs / 1000000000 - (existing.modifiedNs % 1000000000 < 0)));
    }
    return details;
}

std::string DescribeVersion(std::int64_t size, std::int32_t dosTime) {
    if (size < 0)
        return "-";
    std::string text = std::to_string(size) + " " + Texts().Text_Bytes.Text();
    if (dosTime != 0) {
        // DOS date bits hold the year from 1980 (9 to 15), month (5 to 8) and day (0 to 4); time
        // bits hold hours (11 to 15), minutes (5 to 10) and seconds halved (0 to 4). For example,
        // date 0x5A8D becomes 2025-04-13.
        const auto date = static_cast<std::uint32_t>(dosTime) >> 16;
        const auto time = static_cast<std::uint32_t>(dosTime) & 0xFFFF;
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, ", %04u-%02u-%02u %02u:%02u:%02u", 1980 + (date >> 9),
                      (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2);
        text += stamp;
    }
    return text;
}

} // namespace bs
