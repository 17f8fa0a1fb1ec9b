// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ProgressLine.h"

#include <cmath>
#include <cstdio>

namespace bs::cli {

std::string FormatBytes(std::int64_t bytes) {
    // Binary units, named as such.
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    // Below 1024 the count is exact and has no decimals, so 812 gives "812 B"; from 1024 on, the
    // value is first turned into KiB.
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    double value = static_cast<double>(bytes) / 1024;
    int unit = 0;
    // The loop stops at TiB (unit 3), so larger sizes stay in TiB and show more than four digits.
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    // Two decimals below 10 and one from 10 on: 4096 bytes gives "4.00 KiB", and 12,900,000 bytes
    // gives "12.3 MiB".
    std::snprintf(text, sizeof text, value < 10 ? "%.2f %s" : "%.1f %s", value, kUnits[unit]);
    return text;
}

std::string FormatDuration(double seconds) {
    // Negative seconds count as zero, and the rest is rounded to whole seconds: 3723.4 gives 3723,
    // which prints as "1:02:03".
    const long total = seconds < 0 ? 0 : std::lround(seconds);
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60,
                      total % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
    return text;
}

std::string ShortenMiddle(const std::string& text, std::size_t width) {
    if (text.size() <= width)
        return text;
    // A width with no room for "..." keeps only the last width characters.
    if (width <= 3)
        return text.substr(text.size() - width);
    const std::size_t keep = width - 3;
    // The head gets the smaller half: width 10 gives keep 7, a head of 3 and a tail of 4.
    const std::size_t head = keep / 2;
    return text.substr(0, head) + "..." + text.substr(text.size() - (keep - head));
}

} // namespace bs::cli
