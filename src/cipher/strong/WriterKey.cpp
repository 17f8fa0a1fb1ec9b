// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/strong/WriterKey.h"

#include <algorithm>
#include <cstring>

namespace bs::strong {

namespace {

// Hashed as the message, with the folder's secret key as the BLAKE2b key, to derive the writer
// seed.
constexpr char kWriterDomain[] = "Brackenshade writer key";
// The message signed is this text followed by the hash, so that the key signs nothing else
// that could be taken for an archive.
constexpr char kSignatureDomain[] = "Brackenshade archive signature";

static_assert(kWriterKeySize == crypto_sign_PUBLICKEYBYTES);
static_assert(kWriterKeySize == crypto_sign_SEEDBYTES);
static_assert(kSignatureSize == crypto_sign_BYTES);
// libsodium's Ed25519 secret key is the seed followed by the public key, which the 64-byte secret_
// holds.
static_assert(crypto_sign_SECRETKEYBYTES == 64);

// The domain text, then the 64-byte hash; sizeof - 1 drops the text's terminating NUL.
std::vector<std::uint8_t> SignedMessage(const std::array<std::uint8_t, kSignedHashSize>& hash) {
    constexpr std::size_t kDomainSize = sizeof kSignatureDomain - 1;
    std::vector<std::uint8_t> message(kDomainSize + hash.size());
    std::memcpy(message.data(), kSignatureDomain, kDomainSize);
    std::memcpy(message.data() + kDomainSize, hash.data(), hash.size());
    return message;
}

} // namespace

WriterKey WriterKey::FromSeed(const WriterSeed& seed) {
    WriterKey key;
    key.seed_ = seed;
    // crypto_sign_seed_keypair is deterministic, so the same seed always gives the same key pair.
    if (SodiumReady())
        crypto_sign_seed_keypair(key.public_.data(), key.secret_.data(), seed.data());
    return key;
}

// Because every step is deterministic, a decryption holding the folder's secret key re-derives the
// same public key that signed the archive.
WriterKey WriterKey::FromFolderSecret(const SecretKey& folderSecret) {
    WriterSeed seed;
    if (SodiumReady())
        crypto_generichash(seed.data(), seed.size(),
                           reinterpret_cast<const unsigned char*>(kWriterDomain),
                           sizeof kWriterDomain - 1, folderSecret.data(), folderSecret.size());
    return FromSeed(seed);
}

Signature WriterKey::Sign(const std::array<std::uint8_t, kSignedHashSize>& hash) const {
    Signature signature{};
    // Sign and VerifySignature build the same message from the hash, so a signature checks only
    // against the domain-prefixed hash.
    const auto message = SignedMessage(hash);
    crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), secret_.data());
    return signature;
}

bool VerifySignature(const WriterPublicKey& key,
                     const std::array<std::uint8_t, kSignedHashSize>& hash,
                     const Signature& signature) {
    const auto message = SignedMessage(hash);
    // SodiumReady is checked first; without a usable libsodium, every signature is refused.
    return SodiumReady() && crypto_sign_verify_detached(signature.data(), message.data(),
                                                        message.size(), key.data()) == 0;
}

bool IsNoWriterKey(const WriterPublicKey& key) {
    return std::all_of(key.begin(), key.end(), [](std::uint8_t b) { return b == 0; });
}

SignedHash::SignedHash() {
    // Called only to initialise libsodium before the state is set up: an unkeyed BLAKE2b with a
    // 64-byte output.
    SodiumReady();
    crypto_generichash_init(&state_, nullptr, 0, kSignedHashSize);
}

void SignedHash::Add(const std::uint8_t* data, std::size_t count) {
    crypto_generichash_update(&state_, data, count);
}

std::array<std::uint8_t, kSignedHashSize> SignedHash::Final() {
    std::array<std::uint8_t, kSignedHashSize> hash{};
    crypto_generichash_final(&state_, hash.data(), hash.size());
    return hash;
}

} // namespace bs::strong
