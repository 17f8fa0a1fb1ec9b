// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The initial tables of the published Blowfish cipher, computed from the hexadecimal digits
// of pi (BlowfishTables.cpp is written by scripts/gen_pi_sboxes.py). The program's own cipher
// starts from these S-boxes with two entries changed (see BlowfishCore.h) and does not use
// the subkeys; tests use both to build the textbook cipher.
#include <array>
#include <cstdint>

namespace bs::blowfish {

using SBoxes = std::array<std::array<std::uint32_t, 256>, 4>;

// The 18 words of pi's fraction that the published cipher starts its P-array from.
extern const std::array<std::uint32_t, 18> kPiSubkeys;

// The 1024 words that follow them: the published initial S-boxes S0..S3.
extern const SBoxes kPiSBoxes;

} // namespace bs::blowfish
