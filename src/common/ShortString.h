// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Short strings: one length byte and at most 255 single-byte characters (code page 1252).
// In the program they are plain std::string values; these helpers cut them where a value
// passes through a short string and move them in and out of the fixed blocks of the files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bs {

inline constexpr std::size_t kShortStringMax = 255;

// The text cut to what a short string can hold.
std::string Short(std::string_view text);

// Writes the short string into a block: length byte, characters, zero bytes to the end.
// The text is cut to blockSize - 1 characters (and never beyond 255).
void PutShortString(std::uint8_t* block, std::size_t blockSize, std::string_view text);

// Reads the short string at the start of a block. A length byte that claims more characters
// than the block holds is clamped to the block.
std::string GetShortString(const std::uint8_t* block, std::size_t blockSize);

// ASCII-only case folding, as the program's comparisons use it: only A-Z and a-z change.
char AsciiLower(char c);
std::string AsciiLower(std::string_view text);
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace bs
