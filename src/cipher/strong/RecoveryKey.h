// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A strong folder's recovery key: 32 random bytes that wrap a second copy of the folder's
// secret key, shown once to be written down. Its text form is 56 characters of Crockford's
// base32 in groups of four ("7Q2M-..."): the 32 key bytes and 3 check bytes, so that a
// mistyped key is refused as such instead of being tried.
#include <optional>
#include <string>
#include <string_view>

#include "cipher/strong/Sodium.h"
#include "cipher/strong/StrongFormat.h"

namespace bs::strong {

using RecoveryKey = SecretBytes<kKeySize>;

inline constexpr std::size_t kRecoveryCheckSize = 3;
inline constexpr std::size_t kRecoveryTextCharacters = 56; // (32 + 3) bytes * 8 / 5
inline constexpr std::size_t kRecoveryGroupSize = 4;

// A new random recovery key.
RecoveryKey NewRecoveryKey();

// The text form: upper-case groups of four joined by '-'.
std::string RecoveryKeyText(const RecoveryKey& key);

// The key a text names. Case, spaces, tabs and dashes are ignored, and I, L and O are read as
// 1, 1 and 0 as Crockford's alphabet does. Nothing when the text has another length, a
// character outside the alphabet, or a check that does not match (a typo).
std::optional<RecoveryKey> ParseRecoveryKey(std::string_view text);

} // namespace bs::strong
