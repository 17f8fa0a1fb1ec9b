// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A strong folder's writer key: an Ed25519 key pair that signs every archive written on a
// computer that knows it. It is derived from the folder's secret key, so whoever has the
// password (or the recovery key) can derive it, and a decryption, which holds the secret key,
// derives the public half it checks signatures with. Encrypting stays password-free on a
// computer that keeps the key; an archive made from the plain part alone cannot carry a valid
// signature.
#include <array>
#include <cstdint>
#include <sodium.h>
#include <vector>

#include "cipher/strong/KeySchedule.h"

namespace bs::strong {

using WriterPublicKey = std::array<std::uint8_t, kWriterKeySize>;
using WriterSeed = SecretBytes<kWriterKeySize>;
using Signature = std::array<std::uint8_t, kSignatureSize>;

class WriterKey {
public:
    // The key pair a seed gives (crypto_sign_seed_keypair).
    static WriterKey FromSeed(const WriterSeed& seed);
    // The folder's writer key: the seed is BLAKE2b-256 keyed with the folder's X25519 secret
    // key over the domain text "Brackenshade writer key".
    static WriterKey FromFolderSecret(const SecretKey& folderSecret);

    const WriterSeed& Seed() const { return seed_; }
    const WriterPublicKey& PublicKey() const { return public_; }
    // Signs a hash of what the archive holds (SignedHash below).
    Signature Sign(const std::array<std::uint8_t, kSignedHashSize>& hash) const;

private:
    WriterSeed seed_;
    WriterPublicKey public_{};
    SecretBytes<64> secret_; // libsodium's Ed25519 secret key: the seed and the public key
};

bool VerifySignature(const WriterPublicKey& key,
                     const std::array<std::uint8_t, kSignedHashSize>& hash,
                     const Signature& signature);

// True when the key is all zero: an archive written without a writer key (unsigned).
bool IsNoWriterKey(const WriterPublicKey& key);

// The hash a signature covers: BLAKE2b-512 over the whole plain part, the sealed run key, the
// stream header and every plain byte of the archive up to and including the end record.
class SignedHash {
public:
    SignedHash();
    void Add(const std::uint8_t* data, std::size_t count);
    std::array<std::uint8_t, kSignedHashSize> Final();

private:
    crypto_generichash_state state_{};
};

} // namespace bs::strong
