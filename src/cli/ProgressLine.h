// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pieces of the terminal's progress line: sizes, durations and a name shortened to fit.
#include <cstdint>
#include <string>

namespace bs::cli {

// "812 B", "4.00 KiB", "12.3 MiB", "1.50 GiB" (powers of 1024, named as such).
std::string FormatBytes(std::int64_t bytes);
// "0:07", "12:34", "1:02:03".
std::string FormatDuration(double seconds);
// The text itself when it has at most width characters, else its start and end around "...".
// One byte is one character: the text is code page 1252.
std::string ShortenMiddle(const std::string& text, std::size_t width);

} // namespace bs::cli
