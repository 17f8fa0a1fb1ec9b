// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Blowfish routines behind TBlowfish, generic in the number of rounds and in the byte
// order of the words of a block, so that the textbook cipher (16 rounds, big-endian blocks)
// runs through the very same code as the program's variant (8 rounds, little-endian blocks).
// Internal to the cipher layer and its tests.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "cipher/BlowfishTables.h"

namespace bs::blowfish {

// The program's S-boxes start from the published ones except for these two entries. They
// are applied on top of kPiSBoxes so that the published table stays intact for the tests.
struct SBoxChange {
    int box;
    int index;
    std::uint32_t value; // the published value of the entry is kPiSBoxes[box][index]
};
inline constexpr std::array<SBoxChange, 2> kProgramSBoxChanges = {{
    {2, 158, 0xBEBFE998}, // published 0xBEBFE988
    {3, 15, 0x6A366EB5},  // published 0x6A366EB4
}};

inline SBoxes ProgramInitialSBoxes() {
    SBoxes boxes = kPiSBoxes;
    for (const SBoxChange& change : kProgramSBoxChanges)
        boxes[change.box][change.index] = change.value;
    return boxes;
}

template <int Rounds> using Subkeys = std::array<std::uint32_t, Rounds + 2>;

inline std::uint32_t F(const SBoxes& S, std::uint32_t x) {
    return ((S[0][x >> 24] + S[1][(x >> 16) & 0xFF]) ^ S[2][(x >> 8) & 0xFF]) + S[3][x & 0xFF];
}

// Two rounds at a time, the exchange of L and R folded into the alternation of roles; an
// even number of rounds thus ends with L and R where the exchanging form leaves them.
template <int Rounds>
inline void Encipher(const SBoxes& S, const Subkeys<Rounds>& P, std::uint32_t& L,
                     std::uint32_t& R) {
    static_assert(Rounds % 2 == 0, "the rounds are run in pairs");
    std::uint32_t l = L, r = R;
    for (int i = 0; i < Rounds; i += 2) {
        l ^= P[i];
        r ^= F(S, l);
        r ^= P[i + 1];
        l ^= F(S, r);
    }
    L = r ^ P[Rounds + 1];
    R = l ^ P[Rounds];
}

template <int Rounds>
inline void Decipher(const SBoxes& S, const Subkeys<Rounds>& P, std::uint32_t& L,
                     std::uint32_t& R) {
    static_assert(Rounds % 2 == 0, "the rounds are run in pairs");
    std::uint32_t l = L, r = R;
    for (int i = Rounds + 1; i > 1; i -= 2) {
        l ^= P[i];
        r ^= F(S, l);
        r ^= P[i - 1];
        l ^= F(S, r);
    }
    L = r ^ P[0];
    R = l ^ P[1];
}

// Key schedule: the key bytes, cyclic and big-endian within each word, are mixed into the
// initial subkeys; then the cipher itself replaces P and S pair by pair, starting from the
// all-zero block. Only the first 4 * (Rounds + 2) key bytes reach P. An empty key mixes in
// zero bytes (the key is then the single byte 0).
template <int Rounds>
void ExpandKey(SBoxes& S, Subkeys<Rounds>& P, const SBoxes& initialS,
               const Subkeys<Rounds>& initialP, const unsigned char* key, std::size_t length) {
    S = initialS;
    P = initialP;
    std::size_t j = 0;
    for (std::uint32_t& subkey : P) {
        std::uint32_t w = 0;
        for (int n = 0; n < 4; ++n) {
            w = (w << 8) | (length == 0 ? 0u : key[j]);
            if (++j >= length)
                j = 0;
        }
        subkey ^= w;
    }
    std::uint32_t L = 0, R = 0;
    for (std::size_t i = 0; i < P.size(); i += 2) {
        Encipher<Rounds>(S, P, L, R);
        P[i] = L;
        P[i + 1] = R;
    }
    for (auto& box : S) {
        for (std::size_t k = 0; k < box.size(); k += 2) {
            Encipher<Rounds>(S, P, L, R);
            box[k] = L;
            box[k + 1] = R;
        }
    }
}

// ---- Whole buffers ------------------------------------------------------------------------

enum class WordOrder { LittleEndian, BigEndian };

template <WordOrder Order> inline std::uint32_t LoadWord(const unsigned char* p) {
    std::uint32_t w;
    std::memcpy(&w, p, sizeof w);
    const bool native =
        (Order == WordOrder::LittleEndian) == (std::endian::native == std::endian::little);
    return native ? w : __builtin_bswap32(w);
}

template <WordOrder Order> inline void StoreWord(unsigned char* p, std::uint32_t w) {
    const bool native =
        (Order == WordOrder::LittleEndian) == (std::endian::native == std::endian::little);
    if (!native)
        w = __builtin_bswap32(w);
    std::memcpy(p, &w, sizeof w);
}

// Blocks enciphered side by side in the fast path: they are independent, so the S-box
// look-ups of one overlap those of the others. Four lanes keep all state in registers.
inline constexpr std::size_t kLanes = 4;

// Runs `Lanes` blocks through the rounds, every round written out and the lanes interleaved
// within each round. `keys[k]` is the subkey of step k, so one routine serves both directions.
template <int Rounds, std::size_t Lanes, std::size_t... Step>
inline void CryptLanes(const SBoxes& S, const std::uint32_t* keys, std::uint32_t (&l)[Lanes],
                       std::uint32_t (&r)[Lanes], std::index_sequence<Step...>) {
    // Step k of the rounds: even steps feed L into F, odd steps feed R.
    auto step = [&](std::uint32_t subkey, auto odd) {
#pragma GCC unroll 8
        for (std::size_t n = 0; n < Lanes; ++n) {
            if constexpr (decltype(odd)::value) {
                r[n] ^= subkey;
                l[n] ^= F(S, r[n]);
            } else {
                l[n] ^= subkey;
                r[n] ^= F(S, l[n]);
            }
        }
    };
    (step(keys[Step], std::bool_constant<Step % 2 == 1>{}), ...);
}

// Enciphers (or deciphers) `blocks` 8-byte blocks in place. `keys` holds the subkeys in the
// order of use: P[0..Rounds+1] to encipher, reversed to decipher (the inverse of Blowfish is
// Blowfish with the subkeys reversed).
template <int Rounds, WordOrder Order>
void CryptBlocks(const SBoxes& S, const Subkeys<Rounds>& keys, unsigned char* data,
                 std::size_t blocks) {
    static_assert(Rounds % 2 == 0, "the rounds are run in pairs");
    constexpr std::size_t kBlockBytes = 8;
    const auto rounds = std::make_index_sequence<Rounds>{};
    std::size_t block = 0;
    for (; block + kLanes <= blocks; block += kLanes) {
        unsigned char* p = data + block * kBlockBytes;
        std::uint32_t l[kLanes], r[kLanes];
#pragma GCC unroll 8
        for (std::size_t n = 0; n < kLanes; ++n) {
            l[n] = LoadWord<Order>(p + n * kBlockBytes);
            r[n] = LoadWord<Order>(p + n * kBlockBytes + 4);
        }
        CryptLanes<Rounds, kLanes>(S, keys.data(), l, r, rounds);
#pragma GCC unroll 8
        for (std::size_t n = 0; n < kLanes; ++n) {
            StoreWord<Order>(p + n * kBlockBytes, r[n] ^ keys[Rounds + 1]);
            StoreWord<Order>(p + n * kBlockBytes + 4, l[n] ^ keys[Rounds]);
        }
    }
    for (; block < blocks; ++block) {
        unsigned char* p = data + block * kBlockBytes;
        std::uint32_t l[1] = {LoadWord<Order>(p)}, r[1] = {LoadWord<Order>(p + 4)};
        CryptLanes<Rounds, 1>(S, keys.data(), l, r, rounds);
        StoreWord<Order>(p, r[0] ^ keys[Rounds + 1]);
        StoreWord<Order>(p + 4, l[0] ^ keys[Rounds]);
    }
}

template <int Rounds> Subkeys<Rounds> Reversed(const Subkeys<Rounds>& P) {
    Subkeys<Rounds> reversed;
    for (std::size_t i = 0; i < P.size(); ++i)
        reversed[i] = P[P.size() - 1 - i];
    return reversed;
}

} // namespace bs::blowfish
