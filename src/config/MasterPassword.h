// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The master password's stored code: "*", a count character (33 + m, m from 1 to 3), m random
// fillers, then for each password character a filler and two characters that carry its high
// and low four bits, each lifted by a random multiple of 32. All characters lie between codes
// 33 and 112. Characters are bytes (code page 1252), taken as 0 to 255.
#include <string>
#include <string_view>

namespace bs {

// Seeds the random generator from the clock, then encodes. Encoding the same password again
// in general gives a different code. The result is cut to 255 characters (a password of at
// most 32 characters never reaches that).
std::string EncodeMasterPassword(std::string_view password);

// The same without seeding: the code follows the generator's current state, so a test can fix
// it with RandSeed first.
std::string EncodeMasterPasswordWithCurrentSeed(std::string_view password);

// True when every character that the code's layout promises is there: at least 4 characters,
// a count character of at least 33, and the length of a whole number of password triples
// after the fillers. A code that is not well formed matches no password.
bool IsWellFormedMasterPasswordCode(std::string_view code);

// Whether the entered password is the one the code was made from: same length, same
// characters (upper and lower case differ). The leading "*" and the fillers are not examined.
bool MatchMasterPassword(std::string_view code, std::string_view entered);

} // namespace bs
