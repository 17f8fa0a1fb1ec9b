// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers shared by the cipher tests: hex parsing, random bytes and a configurable
// Blowfish built from the cipher's own generic routines.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cipher/BlowfishCore.h"

namespace bs::test {

inline std::vector<std::uint8_t> FromHex(std::string_view hex) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return bytes;
}

inline std::vector<std::uint8_t> RandomBytes(std::mt19937& rng, std::size_t count) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(byte(rng));
    return bytes;
}

inline std::string RandomKey(std::mt19937& rng, std::size_t length) {
    const auto bytes = RandomBytes(rng, length);
    return std::string(bytes.begin(), bytes.end());
}

// A Blowfish with chosen parameters, run through the same key schedule and buffer routine as
// TBlowfish: the textbook cipher is Variant<16, BigEndian> from the pi tables.
template <int Rounds, blowfish::WordOrder Order> class Variant {
public:
    Variant(std::string_view key, const blowfish::SBoxes& initialS,
            const blowfish::Subkeys<Rounds>& initialP) {
        blowfish::ExpandKey<Rounds>(S_, P_, initialS, initialP,
                                    reinterpret_cast<const unsigned char*>(key.data()), key.size());
    }

    void Encrypt(std::vector<std::uint8_t>& data) const {
        blowfish::CryptBlocks<Rounds, Order>(S_, P_, data.data(), data.size() / 8);
    }
    void Decrypt(std::vector<std::uint8_t>& data) const {
        blowfish::CryptBlocks<Rounds, Order>(S_, blowfish::Reversed<Rounds>(P_), data.data(),
                                             data.size() / 8);
    }
    void EncipherBlock(std::uint32_t& L, std::uint32_t& R) const {
        blowfish::Encipher<Rounds>(S_, P_, L, R);
    }

private:
    blowfish::SBoxes S_;
    blowfish::Subkeys<Rounds> P_;
};

// The first words of pi, as many as a cipher of `Rounds` rounds has subkeys.
template <int Rounds> blowfish::Subkeys<Rounds> PiSubkeys() {
    blowfish::Subkeys<Rounds> P{};
    for (std::size_t i = 0; i < P.size(); ++i)
        P[i] = blowfish::kPiSubkeys[i];
    return P;
}

} // namespace bs::test
