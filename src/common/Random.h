// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's one pseudo-random generator, seeded from the clock. It chooses folder ids,
// fills the wipe pattern and randomises master-password codes; nothing depends on a
// reproducible sequence, but tests may fix the seed.
#include <cstdint>

namespace bs {

void Randomize();                  // seed from the clock
void RandSeed(std::uint64_t seed); // a fixed seed (tests, reproducible fixtures)
int Random(int n);                 // 0 .. n-1; 0 when n <= 0

} // namespace bs
