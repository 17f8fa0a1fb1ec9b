// SPDX-License-Identifier: GPL-3.0-or-later
// The tables and the shared routines proven against the published cipher: with textbook
// parameters the cipher's own code reproduces the published test vectors; with the
// program's parameters (or any one of them changed back) it must not.
#include <gtest/gtest.h>

#include "cipher/Blowfish.h"
#include "cipher/BlowfishCore.h"
#include "cipher/CipherTestSupport.h"

namespace bs {
namespace {

using blowfish::kPiSBoxes;
using blowfish::WordOrder;
using Textbook = test::Variant<16, WordOrder::BigEndian>;

// The anchors are the first, second and last subkey words and S-box entries at the start of boxes
// 0 and 1 and the end of box 3, so a table shifted, truncated or pasted out of order fails here
// before any vector test runs.
TEST(BlowfishTables, PiWordsAtTheKnownAnchors) {
    EXPECT_EQ(blowfish::kPiSubkeys[0], 0x243F6A88u);
    EXPECT_EQ(blowfish::kPiSubkeys[1], 0x85A308D3u);
    EXPECT_EQ(blowfish::kPiSubkeys[17], 0x8979FB1Bu);
    EXPECT_EQ(kPiSBoxes[0][0], 0xD1310BA6u);
    EXPECT_EQ(kPiSBoxes[0][1], 0x98DFB5ACu);
    EXPECT_EQ(kPiSBoxes[1][0], 0x4B7A70E9u);
    EXPECT_EQ(kPiSBoxes[3][255], 0x3AC372E6u);
}

// Both positions are first pinned to their published pi values, so the later count cannot pass by
// the pi table and the program table drifting together. Each program entry differs from its pi
// entry in a single bit: 0x...88 becomes 0x...98, and 0x...B4 becomes 0x...B5.
TEST(BlowfishTables, ProgramBoxesDifferFromPublishedInExactlyTwoEntries) {
    EXPECT_EQ(kPiSBoxes[2][158], 0xBEBFE988u);
    EXPECT_EQ(kPiSBoxes[3][15], 0x6A366EB4u);

    const blowfish::SBoxes program = blowfish::ProgramInitialSBoxes();
    EXPECT_EQ(program[2][158], 0xBEBFE998u);
    EXPECT_EQ(program[3][15], 0x6A366EB5u);
    // The count runs over all 4 × 256 entries, so any third difference anywhere in the program
    // table fails the test.
    int differing = 0;
    for (int box = 0; box < 4; ++box)
        for (int i = 0; i < 256; ++i)
            differing += program[box][i] != kPiSBoxes[box][i];
    EXPECT_EQ(differing, 2);
}

// The three fields are hex text, 16 digits each, so key, plaintext and ciphertext are all 8 bytes
// after FromHex.
struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Published Blowfish test vectors (8-byte keys).
constexpr Vector kVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
};

// Published vectors for keys of 1 to 24 bytes, the prefixes of one key: they exercise the
// cyclic use of key bytes, including cycles that do not divide a word.
constexpr const char* kLongKey = "F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677";
// Every entry of kByKeyLength is this one block enciphered under a prefix of kLongKey. Entry i
// belongs to a key of i + 1 bytes.
constexpr const char* kLongKeyPlain = "FEDCBA9876543210";
constexpr const char* kByKeyLength[24] = {
    "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05",
    "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
    "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2",
    "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C",
    "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
    "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
};

// The string is built from the byte range, not from a C string, so keys such as the all-zero
// vector keep all 8 bytes instead of being cut at the first zero.
std::string KeyFromHex(std::string_view hex) {
    const auto bytes = test::FromHex(hex);
    return std::string(bytes.begin(), bytes.end());
}

// This is the textbook parameter set of 16 rounds and big-endian words, with both the S-boxes and
// the subkeys taken from the pi tables rather than from the program's tables.
Textbook MakeTextbook(std::string_view key) {
    return Textbook(key, kPiSBoxes, test::PiSubkeys<16>());
}

TEST(BlowfishTextbook, ReproducesPublishedVectors) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.key);
        const Textbook cipher = MakeTextbook(KeyFromHex(v.key));
        auto data = test::FromHex(v.plain);
        // Encrypt runs data.size() / 8 blocks, which is exactly one block for these 8-byte
        // vectors.
        cipher.Encrypt(data);
        EXPECT_EQ(data, test::FromHex(v.cipher));
        cipher.Decrypt(data);
        EXPECT_EQ(data, test::FromHex(v.plain));

        // The plain block routine agrees with the buffer routine.
        const auto plain = test::FromHex(v.plain);
        // Big-endian loading reads the bytes in the order the published vectors print them. The
        // first hex pair becomes the top byte of L.
        std::uint32_t L = blowfish::LoadWord<WordOrder::BigEndian>(plain.data());
        std::uint32_t R = blowfish::LoadWord<WordOrder::BigEndian>(plain.data() + 4);
        cipher.EncipherBlock(L, R);
        std::vector<std::uint8_t> block(8);
        blowfish::StoreWord<WordOrder::BigEndian>(block.data(), L);
        blowfish::StoreWord<WordOrder::BigEndian>(block.data() + 4, R);
        EXPECT_EQ(block, test::FromHex(v.cipher));
    }
}

// length runs from 1 to 24 and indexes kByKeyLength at length - 1. Short lengths such as 3 or 5 do
// not divide a 4-byte word.
TEST(BlowfishTextbook, ReproducesVectorsForEveryKeyLength) {
    const std::string longKey = KeyFromHex(kLongKey);
    for (std::size_t length = 1; length <= 24; ++length) {
        SCOPED_TRACE(length);
        auto data = test::FromHex(kLongKeyPlain);
        MakeTextbook(longKey.substr(0, length)).Encrypt(data);
        EXPECT_EQ(data, test::FromHex(kByKeyLength[length - 1]));
    }
}

// highIndex 1 covers exactly one 8-byte block, since 1 / 2 + 1 = 1.
TEST(BlowfishTextbook, ProgramCipherDoesNotReproduceThem) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(v.key);
        const TBlowfish cipher(KeyFromHex(v.key));
        auto data = test::FromHex(v.plain);
        cipher.EncryptBuffer(data.data(), 1);
        EXPECT_NE(data, test::FromHex(v.cipher));
        // A result equal to the plaintext would mean the buffer call left the block untouched,
        // which would make the inequality with the published ciphertext prove nothing.
        EXPECT_NE(data, test::FromHex(v.plain));
    }
}

// The program's cipher rebuilt from the generic routines, and each of its distinguishing
// parameters changed back to the published one: only the faithful rebuild matches.
TEST(BlowfishTextbook, EveryProgramParameterMatters) {
    std::mt19937 rng(1031);
    const std::string key = "Pelmetgrab";
    const auto plain = test::RandomBytes(rng, 64);
    auto expected = plain;
    // highIndex 15 covers 15 / 2 + 1 = 8 blocks, which is all 64 bytes of the plaintext.
    TBlowfish(key).EncryptBuffer(expected.data(), 15);

    const blowfish::SBoxes programS = blowfish::ProgramInitialSBoxes();
    // The faithful rebuild starts from all-zero subkeys in place of the pi words. These two zeroed
    // arrays serve the 8-round and 16-round variants.
    const blowfish::Subkeys<8> zeroP{};
    const blowfish::Subkeys<16> zeroP16{};
    auto encrypt = [&](const auto& variant) {
        auto data = plain;
        variant.Encrypt(data);
        return data;
    };

    using Little8 = test::Variant<8, WordOrder::LittleEndian>;
    // This is the faithful rebuild: 8 rounds, little-endian words, the program's S-boxes and zero
    // subkeys. It alone must equal TBlowfish's output.
    EXPECT_EQ(encrypt(Little8(key, programS, zeroP)), expected);

    // Each check below changes exactly one parameter back to its published form. The streamed text
    // names that parameter in a failure message.
    EXPECT_NE(encrypt(Little8(key, kPiSBoxes, zeroP)), expected) << "published S-boxes";
    auto oneEntryBack = programS;
    oneEntryBack[3][15] = kPiSBoxes[3][15];
    EXPECT_NE(encrypt(Little8(key, oneEntryBack, zeroP)), expected) << "S3[15] published";
    oneEntryBack = programS;
    oneEntryBack[2][158] = kPiSBoxes[2][158];
    EXPECT_NE(encrypt(Little8(key, oneEntryBack, zeroP)), expected) << "S2[158] published";
    EXPECT_NE(encrypt(Little8(key, programS, test::PiSubkeys<8>())), expected) << "P from pi";
    EXPECT_NE(encrypt(test::Variant<16, WordOrder::LittleEndian>(key, programS, zeroP16)), expected)
        << "16 rounds";
    EXPECT_NE(encrypt(test::Variant<8, WordOrder::BigEndian>(key, programS, zeroP)), expected)
        << "big-endian words";
}

} // namespace
} // namespace bs
