// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TBlowfish: the program's 64-bit block cipher, a Blowfish variant with 8 rounds, a subkey
// array of 10 words that starts from zero and two S-box entries of its own. Blocks are two
// little-endian 32-bit words (L = bytes 0..3, R = bytes 4..7); every block is enciphered on
// its own (no chaining, no padding).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace bs {

class TBlowfish {
public:
    // key: 1 to 255 bytes (a short string); only its first 40 bytes reach the subkeys.
    // Callers never pass an empty key; one would act as the single byte 0.
    explicit TBlowfish(std::string_view key);
    ~TBlowfish(); // wipes the tables

    TBlowfish(const TBlowfish&) = delete;
    TBlowfish& operator=(const TBlowfish&) = delete;

    void EncipherBlock(std::uint32_t& L, std::uint32_t& R) const;
    void DecipherBlock(std::uint32_t& L, std::uint32_t& R) const;

    // The buffer as 32-bit little-endian words 0..highIndex; blocks 0 .. highIndex div 2, so
    // the buffer must hold (highIndex div 2 + 1) * 8 bytes. A negative highIndex does nothing.
    void EncryptBuffer(void* buffer, int highIndex) const;
    void DecryptBuffer(void* buffer, int highIndex) const;

    const std::string& Key() const { return key_; }

private:
    std::array<std::array<std::uint32_t, 256>, 4> S_;
    std::array<std::uint32_t, 10> P_;
    std::string key_;
    std::array<std::uint32_t, 10> reversedP_; // P_ in the order deciphering uses it
};

// The smallest highIndex whose blocks cover `bytes` bytes (for pieces shorter than the
// working buffer); the bytes produced for those blocks are the same as with 2047.
inline int HighIndexFor(std::size_t bytes) {
    const std::size_t blocks = (bytes + 7) / 8;
    return blocks == 0 ? 1 : static_cast<int>(blocks * 2 - 1);
}

} // namespace bs
