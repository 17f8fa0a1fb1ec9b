// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/strong/KeySchedule.h"

#include <sodium.h>
#include <string>
#include <vector>

#include "cipher/strong/KdfMemory.h"
#include "cipher/strong/StrongPassword.h"

namespace bs::strong {

namespace {

// Checks run from cheapest to dearest: parameters out of range give Damaged, too little memory
// OutOfMemory, a password that cannot be normalised InvalidPassword, and only then does Argon2id
// run. The salt and limits come from the part, so the same password and part always give the same
// key.
Status DeriveWrappingKey(std::string_view password, const PlainPart& part, SecretKey& key) {
    if (!KdfParametersAcceptable(part.kdf))
        return Status::Damaged;
    if (!KdfFitsMemory(part.kdf, ProbeAvailableMemory()))
        return Status::OutOfMemory;
    auto normalised = NormalisePassword(password);
    if (!normalised)
        return Status::InvalidPassword;
    // crypto_pwhash fails when it cannot get its memory; that failure is reported as OutOfMemory.
    const int result =
        crypto_pwhash(key.data(), key.size(), normalised->data(), normalised->size(),
                      part.salt.data(), part.kdf.opsLimit,
                      static_cast<std::size_t>(part.kdf.memLimit), crypto_pwhash_ALG_ARGON2ID13);
    // The normalised copy is wiped whatever the derivation returned.
    WipeBytes(normalised->data(), normalised->size());
    return result == 0 ? Status::Ok : Status::OutOfMemory;
}

// The unwrapped key must belong to the stored public key, or archives sealed to that key
// could not be opened with it.
bool BelongsToPublicKey(const SecretKey& secret, const PlainPart& part) {
    // Recomputes the X25519 public key from the secret scalar; sodium_memcmp compares in constant
    // time.
    std::array<std::uint8_t, kKeySize> derivedPublic{};
    crypto_scalarmult_base(derivedPublic.data(), secret.data());
    return sodium_memcmp(derivedPublic.data(), part.publicKey.data(), kKeySize) == 0;
}

// The recovery slot's associated data: the password wrap's, then a domain string, so that
// neither wrapped key can stand in for the other.
constexpr char kRecoveryDomain[] = "Brackenshade recovery slot";

std::vector<std::uint8_t> RecoveryAssociatedData(const PlainPart& part) {
    auto ad = WrapAssociatedData(part);
    // The domain string is appended without its terminating NUL (sizeof minus one).
    ad.insert(ad.end(), kRecoveryDomain, kRecoveryDomain + sizeof kRecoveryDomain - 1);
    return ad;
}

} // namespace

Status WrapSecretKey(const SecretKey& secret, std::string_view password, const KdfParameters& kdf,
                     PlainPart& part) {
    if (!SodiumReady())
        return Status::CryptoUnavailable;
    // Parameters, salt and nonce go into part before the associated data is built, because
    // WrapAssociatedData serialises part: the wrap is then bound to these new values and to the
    // public key already there. If the derivation fails, part keeps the new salt and nonce but its
    // old wrapped key.
    part.kdf = kdf;
    randombytes_buf(part.salt.data(), part.salt.size());
    randombytes_buf(part.wrapNonce.data(), part.wrapNonce.size());
    SecretKey wrappingKey;
    if (Status s = DeriveWrappingKey(password, part, wrappingKey); s != Status::Ok)
        return s;
    const auto ad = WrapAssociatedData(part);
    crypto_aead_xchacha20poly1305_ietf_encrypt(part.wrappedKey.data(), nullptr, secret.data(),
                                               secret.size(), ad.data(), ad.size(), nullptr,
                                               part.wrapNonce.data(), wrappingKey.data());
    return Status::Ok;
}

Status CreateFolderKeys(std::string_view password, const KdfParameters& kdf, PlainPart& part,
                        SecretKey& secret) {
    if (!SodiumReady())
        return Status::CryptoUnavailable;
    // The key pair comes first so that the public key is in part when WrapSecretKey binds the
    // associated data to it.
    crypto_box_keypair(part.publicKey.data(), secret.data());
    return WrapSecretKey(secret, password, kdf, part);
}

Status UnwrapSecretKey(const PlainPart& part, std::string_view password, SecretKey& secret) {
    if (!SodiumReady())
        return Status::CryptoUnavailable;
    SecretKey wrappingKey;
    if (Status s = DeriveWrappingKey(password, part, wrappingKey); s != Status::Ok)
        return s;
    const auto ad = WrapAssociatedData(part);
    // Any change to the bound plain-part bytes fails the tag just as a wrong password does, and is
    // reported as WrongPassword too.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            secret.data(), nullptr, nullptr, part.wrappedKey.data(), part.wrappedKey.size(),
            ad.data(), ad.size(), part.wrapNonce.data(), wrappingKey.data()) != 0)
        return Status::WrongPassword;
    // A verified tag is not enough: the key must also match the stored public key.
    return BelongsToPublicKey(secret, part) ? Status::Ok : Status::Damaged;
}

Status WrapRecoverySlot(const SecretKey& secret, const RecoveryKey& key, PlainPart& part) {
    if (!SodiumReady())
        return Status::CryptoUnavailable;
    // The recovery key is used directly as the AEAD key, with no derivation. The other fields of
    // part must already hold their final values, since the associated data is built from them.
    randombytes_buf(part.recoveryNonce.data(), part.recoveryNonce.size());
    const auto ad = RecoveryAssociatedData(part);
    crypto_aead_xchacha20poly1305_ietf_encrypt(part.recoveryWrappedKey.data(), nullptr,
                                               secret.data(), secret.size(), ad.data(), ad.size(),
                                               nullptr, part.recoveryNonce.data(), key.data());
    part.hasRecovery = true;
    return Status::Ok;
}

Status UnwrapWithRecoveryKey(const PlainPart& part, const RecoveryKey& key, SecretKey& secret) {
    if (!SodiumReady())
        return Status::CryptoUnavailable;
    // Checked before decrypting, so a part without a slot gets its own status instead of
    // WrongRecoveryKey.
    if (!part.hasRecovery)
        return Status::NoRecoveryKey;
    const auto ad = RecoveryAssociatedData(part);
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            secret.data(), nullptr, nullptr, part.recoveryWrappedKey.data(),
            part.recoveryWrappedKey.size(), ad.data(), ad.size(), part.recoveryNonce.data(),
            key.data()) != 0)
        return Status::WrongRecoveryKey;
    return BelongsToPublicKey(secret, part) ? Status::Ok : Status::Damaged;
}

} // namespace bs::strong
