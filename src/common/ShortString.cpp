// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ShortString.h"

#include <algorithm>
#include <cstring>

namespace bs {

std::string Short(std::string_view text) {
    // The cut counts bytes, so a 300-character text keeps its first 255.
    return std::string(text.substr(0, std::min(text.size(), kShortStringMax)));
}

void PutShortString(std::uint8_t* block, std::size_t blockSize, std::string_view text) {
    if (blockSize == 0)
        return;
    // The whole block is cleared first so every byte after the text is zero.
    std::memset(block, 0, blockSize);
    // n is limited by the room after the length byte and by what a length byte can state: a
    // 33-byte block and a 40-character text give n = 32.
    const std::size_t n = std::min({text.size(), blockSize - 1, kShortStringMax});
    block[0] = static_cast<std::uint8_t>(n);
    std::memcpy(block + 1, text.data(), n);
}

std::string GetShortString(const std::uint8_t* block, std::size_t blockSize) {
    if (blockSize == 0)
        return {};
    // The length byte is clamped to the block: 200 in a 33-byte block reads 32 characters.
    const std::size_t n = std::min<std::size_t>(block[0], blockSize - 1);
    return std::string(reinterpret_cast<const char*>(block + 1), n);
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // Bytes outside A-Z pass through AsciiLower unchanged, so code page 1252 letters above 127
    // must match exactly.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

} // namespace bs
