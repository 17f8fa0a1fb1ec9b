// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Code page 1252: the program's texts and names are single-byte 1252; the disk and Qt use UTF-8.
#include <string>
#include <string_view>

namespace bs {

// Every 1252 byte has a Unicode character except 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which map to
// the C1 control of the same number (as the platform's own conversion does).
std::u32string Cp1252ToUnicode(std::string_view text);
std::string Cp1252ToUtf8(std::string_view text);

// Converts UTF-8 to 1252. Invalid UTF-8 sequences and characters that 1252 lacks become '?'.
// Returns true when every character converted exactly.
bool Utf8ToCp1252(std::string_view utf8, std::string& out);
std::string Utf8ToCp1252(std::string_view utf8);

// A host name or path for a message in 1252: what 1252 lacks is spelt out, a character as
// "<U+6C34>" and a byte that is not UTF-8 as "<xE9>", so the user can tell which entry it is.
std::string Utf8ToCp1252Visible(std::string_view utf8);

// One Unicode character to its 1252 byte; false when 1252 has no such character.
bool UnicodeToCp1252(char32_t c, char& out);

} // namespace bs
