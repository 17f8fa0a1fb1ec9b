#include "cipher/strong/KeySchedule.h"

#include <sodium.h>
#include <string>

#include "cipher/strong/KdfMemory.h"
#include "cipher/strong/StrongPassword.h"

namespace bs::strong {

namespace {

Status DeriveWrappingKey(std::string_view password, const PlainPart& part, SecretKey& key) {
    if (!KdfParametersAcceptable(part.kdf))
        return Status::Damaged;
    if (!KdfFitsMemory(part.kdf, ProbeAvailableMemory()))
        return Status::OutOfMemory;
    auto normalised = NormalisePassword(password);
    if (!normalised)
        return Status::InvalidPassword;
    const int result =
        crypto_pwhash(key.data(), key.size(), normalised->data(), normalised->size(),
                      part.salt.data(), part.kdf.opsLimit,
                      static_cast<std::size_t>(part.kdf.memLimit), crypto_pwhash_ALG_ARGON2ID13);
    WipeBytes(normalised->data(), normalised->size());
    return result == 0 ? Status::Ok : Status::OutOfMemory;
}

} // namespace

Status WrapSecretKey(const SecretKey& secret, std::string_view password, const KdfParameters& kdf,
                     PlainPart& part) {
    if (!SodiumReady())
        return Status::CryptoUnavailable;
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
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            secret.data(), nullptr, nullptr, part.wrappedKey.data(), part.wrappedKey.size(),
            ad.data(), ad.size(), part.wrapNonce.data(), wrappingKey.data()) != 0)
        return Status::WrongPassword;
    // The unwrapped key must belong to the stored public key, or archives sealed to that key
    // could not be opened with it.
    std::array<std::uint8_t, kKeySize> derivedPublic{};
    crypto_scalarmult_base(derivedPublic.data(), secret.data());
    if (sodium_memcmp(derivedPublic.data(), part.publicKey.data(), kKeySize) != 0)
        return Status::Damaged;
    return Status::Ok;
}

} // namespace bs::strong
