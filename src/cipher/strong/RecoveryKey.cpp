// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/strong/RecoveryKey.h"

#include <sodium.h>

#include <array>
#include <cstring>

namespace bs::strong {

namespace {

// Crockford's base32 alphabet: 32 symbols, so a symbol's index is its five-bit value; I, L, O and
// U are not among them.
constexpr char kAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr std::size_t kTextBytes = kKeySize + kRecoveryCheckSize; // 35 bytes, 280 bits
// The check is the start of an unkeyed BLAKE2b-256 of this string followed by the key.
constexpr char kCheckDomain[] = "Brackenshade recovery key check";

using TextBytes = SecretBytes<kTextBytes>;

// Writes the first kRecoveryCheckSize bytes of the hash to check. Putting the domain text before
// the key keeps this hash apart from a plain BLAKE2b of the key. sizeof - 1 leaves out the
// string's terminating NUL.
void CheckBytes(const std::uint8_t* key, std::uint8_t* check) {
    std::array<std::uint8_t, kHashSize> hash{};
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, hash.size());
    crypto_generichash_update(&state, reinterpret_cast<const std::uint8_t*>(kCheckDomain),
                              sizeof kCheckDomain - 1);
    crypto_generichash_update(&state, key, kKeySize);
    crypto_generichash_final(&state, hash.data(), hash.size());
    std::memcpy(check, hash.data(), kRecoveryCheckSize);
}

// The value of one character of the alphabet (any case, with its look-alikes), or -1.
int CharacterValue(char c) {
    // Example: 'o' becomes 'O', then '0', value 0; 'k' becomes 'K', value 19; 'u' matches nothing
    // and gives -1.
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    if (c == 'I' || c == 'L')
        c = '1';
    else if (c == 'O')
        c = '0';
    for (int i = 0; i < 32; ++i)
        if (kAlphabet[i] == c)
            return i;
    return -1;
}

} // namespace

RecoveryKey NewRecoveryKey() {
    RecoveryKey key;
    // randombytes_buf needs an initialised libsodium.
    if (SodiumReady())
        randombytes_buf(key.data(), key.size());
    return key;
}

std::string RecoveryKeyText(const RecoveryKey& key) {
    TextBytes bytes;
    std::memcpy(bytes.data(), key.data(), kKeySize);
    CheckBytes(key.data(), bytes.data() + kKeySize);
    std::string text;
    text.reserve(kRecoveryTextCharacters + kRecoveryTextCharacters / kRecoveryGroupSize);
    // Most significant bits first: five bits a character.
    for (std::size_t i = 0; i < kRecoveryTextCharacters; ++i) {
        // The 35 bytes (key, then check) are read as one 280-bit string, exactly 56 characters, so
        // no padding is needed. Bit b sits in byte b / 8, counted from the top bit. For example,
        // character 1 takes the low three bits of byte 0 and the top two bits of byte 1.
        unsigned value = 0;
        for (std::size_t b = i * 5; b < i * 5 + 5; ++b)
            value = (value << 1) | ((bytes.data()[b / 8] >> (7 - b % 8)) & 1u);
        // A dash goes before characters 4, 8, ..., 52: thirteen dashes, 69 characters in all.
        if (i > 0 && i % kRecoveryGroupSize == 0)
            text.push_back('-');
        text.push_back(kAlphabet[value]);
    }
    return text;
}

std::optional<RecoveryKey> ParseRecoveryKey(std::string_view text) {
    // SecretBytes starts zeroed, so decoding only sets the one bits.
    TextBytes bytes;
    std::size_t count = 0;
    for (const char c : text) {
        if (c == '-' || c == ' ' || c == '\t')
            continue;
        const int value = CharacterValue(c);
        // Refusing a 57th character here also keeps every bit write inside the 35 bytes.
        if (value < 0 || count == kRecoveryTextCharacters)
            return std::nullopt;
        for (int bit = 4; bit >= 0; --bit) {
            const std::size_t b = count * 5 + static_cast<std::size_t>(4 - bit);
            if ((value >> bit) & 1)
                bytes.data()[b / 8] |= static_cast<std::uint8_t>(0x80u >> (b % 8));
        }
        ++count;
    }
    if (count != kRecoveryTextCharacters)
        return std::nullopt;
    std::array<std::uint8_t, kRecoveryCheckSize> check{};
    CheckBytes(bytes.data(), check.data());
    // sodium_memcmp compares in constant time.
    if (sodium_memcmp(check.data(), bytes.data() + kKeySize, kRecoveryCheckSize) != 0)
        return std::nullopt;
    RecoveryKey key;
    std::memcpy(key.data(), bytes.data(), kKeySize);
    return key;
}

} // namespace bs::strong
