// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A strong folder's keys: an X25519 key pair per folder whose secret key is stored only
// wrapped (XChaCha20-Poly1305) under a key derived from the password with Argon2id.
#include <string_view>

#include "cipher/strong/PlainPart.h"
#include "cipher/strong/RecoveryKey.h"
#include "cipher/strong/Sodium.h"

namespace bs::strong {

using SecretKey = SecretBytes<kKeySize>;

// A new key pair for a folder: fills the key fields of part (salt, public key, wrap nonce,
// wrapped secret key, parameters) and hands out the secret key.
Status CreateFolderKeys(std::string_view password, const KdfParameters& kdf, PlainPart& part,
                        SecretKey& secret);

// Wraps the secret key under a new password with a fresh salt and nonce (a password change
// touches nothing else).
Status WrapSecretKey(const SecretKey& secret, std::string_view password, const KdfParameters& kdf,
                     PlainPart& part);

// WrongPassword when the password does not open the wrapped key; OutOfMemory, before any
// work, when the derivation needs more memory than the system can give now (as for the two
// functions above); Damaged when the unwrapped key does not belong to the public key.
Status UnwrapSecretKey(const PlainPart& part, std::string_view password, SecretKey& secret);

// Fills the part's recovery slot: the secret key wrapped under the recovery key with a fresh
// nonce. The slot is bound to the same bytes as the password's wrapped key (salt, parameters
// and public key included), so it is filled after the password wrapped the key.
Status WrapRecoverySlot(const SecretKey& secret, const RecoveryKey& key, PlainPart& part);

// NoRecoveryKey when the part has no slot; WrongRecoveryKey when the key does not open it;
// Damaged when the unwrapped key does not belong to the public key.
Status UnwrapWithRecoveryKey(const PlainPart& part, const RecoveryKey& key, SecretKey& secret);

} // namespace bs::strong
