// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recovery key's dialog as the user reads it, shared by the tests at scale 1 and 2.
namespace bs::test {

// In each of the four languages: the dialog shows a new key whole (no group scrolled out of
// view, with the cursor at either end), its controls lie inside it and it lies wholly on the
// screen's free area.
void ExpectWholeRecoveryKeyInView();

} // namespace bs::test
