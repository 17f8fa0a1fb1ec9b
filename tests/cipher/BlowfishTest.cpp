// SPDX-License-Identifier: GPL-3.0-or-later
// TBlowfish's key schedule, block operations and lifetime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "cipher/Blowfish.h"
#include "cipher/CipherTestSupport.h"

namespace bs {
namespace {

// What a key makes of a fixed probe: equal keys must give equal probes, and the probe spans
// enough blocks that two different schedules practically never agree on it.
std::vector<std::uint8_t> Probe(std::string_view key) {
    std::vector<std::uint8_t> data(64);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 37 + 11);
    TBlowfish(key).EncryptBuffer(data.data(), static_cast<int>(data.size() / 4 - 1));
    return data;
}

// The key repeated cyclically to 40 bytes: the most the subkeys can take in.
std::string Cycled(std::string_view key) {
    std::string out;
    while (out.size() < 40)
        out += key;
    return out.substr(0, 40);
}

TEST(BlowfishKey, ShortKeysAreUsedCyclically) {
    // Lengths that divide a word and lengths that do not, so the cycle position must carry
    // over from one subkey word to the next.
    for (std::string_view key : {"x", "ab", "abc", "Pelmetgrab", "seventeen bytes!!"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Probe(key), Probe(Cycled(key)));
    }
    EXPECT_NE(Probe("a"), Probe("b"));
    EXPECT_NE(Probe("ab"), Probe("ba"));
    // The fifth key byte of "abc" is "b": the position carries over into the next word.
    EXPECT_NE(Probe("abc"), Probe("abca"));
}

TEST(BlowfishKey, OnlyTheFirstFortyBytesCount) {
    const std::string first40 = "0123456789abcdefghijABCDEFGHIJ!\"#$%&'()*";
    ASSERT_EQ(first40.size(), 40u);
    EXPECT_EQ(Probe(first40), Probe(first40 + "tail"));
    EXPECT_EQ(Probe(first40 + "one tail"), Probe(first40 + std::string(200, '\xFF')));

    std::string changed40th = first40;
    changed40th[39] = 'Z';
    EXPECT_NE(Probe(first40), Probe(changed40th));
}

TEST(BlowfishKey, KeyIsKeptAsAShortString) {
    EXPECT_EQ(TBlowfish("Pelmetgrab").Key(), "Pelmetgrab");
    const std::string longKey(300, 'k');
    EXPECT_EQ(TBlowfish(longKey).Key(), std::string(255, 'k'));
    const std::string withZeros("a\0b", 3);
    EXPECT_EQ(TBlowfish(withZeros).Key(), withZeros);
    EXPECT_NE(Probe(withZeros), Probe("a"));
}

TEST(BlowfishKey, EmptyKeyActsAsOneZeroByte) {
    // Callers never pass an empty key; if one slips through, it is a defined key, not a
    // read past the key.
    EXPECT_EQ(Probe(""), Probe(std::string(1, '\0')));
}

TEST(BlowfishBlock, DecipherInvertsEncipher) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        const TBlowfish cipher(test::RandomKey(rng, 1 + rng() % 60));
        const std::uint32_t L0 = rng(), R0 = rng();
        std::uint32_t L = L0, R = R0;
        cipher.EncipherBlock(L, R);
        EXPECT_FALSE(L == L0 && R == R0);
        cipher.DecipherBlock(L, R);
        EXPECT_EQ(L, L0);
        EXPECT_EQ(R, R0);
    }
}

TEST(BlowfishBlock, BufferWordsAreLittleEndianLThenR) {
    const TBlowfish cipher("Pelmetgrab");
    std::uint8_t block[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    std::uint32_t L = 0x04030201, R = 0x08070605;
    cipher.EncipherBlock(L, R);
    cipher.EncryptBuffer(block, 1);
    const std::uint8_t expected[8] = {
        std::uint8_t(L), std::uint8_t(L >> 8), std::uint8_t(L >> 16), std::uint8_t(L >> 24),
        std::uint8_t(R), std::uint8_t(R >> 8), std::uint8_t(R >> 16), std::uint8_t(R >> 24)};
    EXPECT_EQ(0, std::memcmp(block, expected, 8));
}

TEST(BlowfishLifetime, DestructorWipesTablesAndKey) {
    const std::string key = "wipe me please"; // short enough to live inside the object
    alignas(TBlowfish) unsigned char storage[sizeof(TBlowfish)];
    auto* cipher = new (storage) TBlowfish(key);
    // The tables (S, then P) open the object.
    constexpr std::size_t tableBytes = (4 * 256 + 10) * sizeof(std::uint32_t);
    ASSERT_GE(sizeof(TBlowfish), tableBytes);
    ASSERT_TRUE(std::any_of(storage, storage + tableBytes, [](unsigned char b) { return b; }));
    cipher->~TBlowfish();

    EXPECT_TRUE(std::all_of(storage, storage + tableBytes, [](unsigned char b) { return !b; }));
    EXPECT_EQ(std::search(storage, storage + sizeof storage, key.begin(), key.end()),
              storage + sizeof storage);
}

} // namespace
} // namespace bs
