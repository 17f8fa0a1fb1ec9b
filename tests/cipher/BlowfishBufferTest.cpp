// SPDX-License-Identifier: GPL-3.0-or-later
// EncryptBuffer / DecryptBuffer: the interleaved buffer path against the plain block
// routines, the blocks a highIndex covers, and the working-buffer properties callers rely on.
#include <gtest/gtest.h>

#include "cipher/Blowfish.h"
#include "cipher/CipherTestSupport.h"
#include "common/LittleEndian.h"

namespace bs {
namespace {

constexpr std::size_t kWorkingBuffer = 8192;
constexpr int kWholeBuffer = 2047;

// The buffer operation spelled out block by block with EncipherBlock / DecipherBlock.
void ReferenceCrypt(const TBlowfish& cipher, std::uint8_t* data, int highIndex, bool encrypt) {
    for (int k = 0; k <= highIndex / 2 && highIndex >= 0; ++k) {
        std::uint8_t* block = data + 8 * k;
        std::uint32_t L = GetUInt32LE(block), R = GetUInt32LE(block + 4);
        if (encrypt)
            cipher.EncipherBlock(L, R);
        else
            cipher.DecipherBlock(L, R);
        PutUInt32LE(block, L);
        PutUInt32LE(block + 4, R);
    }
}

// highIndex values around every remainder of the interleaving and both ends of the buffer:
// odd and even, a lone block, groups with 1 to 3 blocks left over, and the whole buffer.
constexpr int kHighIndices[] = {-2, -1, 0,  1,  2,  3,  4,  5,    6,    7,    8,    9,
                                13, 15, 17, 21, 63, 64, 65, 2041, 2043, 2045, 2046, 2047};

TEST(BlowfishBuffer, MatchesBlockRoutinesForEveryHighIndex) {
    std::mt19937 rng(2024);
    for (int trial = 0; trial < 6; ++trial) {
        const TBlowfish cipher(test::RandomKey(rng, 1 + rng() % 80));
        for (int highIndex : kHighIndices) {
            SCOPED_TRACE(testing::Message() << "trial " << trial << ", highIndex " << highIndex);
            // 8 spare bytes after the buffer show that nothing past the covered blocks moves.
            const auto original = test::RandomBytes(rng, kWorkingBuffer + 8);
            auto fast = original, reference = original;

            cipher.EncryptBuffer(fast.data(), highIndex);
            ReferenceCrypt(cipher, reference.data(), highIndex, true);
            ASSERT_EQ(fast, reference);
            const std::size_t covered = highIndex < 0 ? 0 : (highIndex / 2 + 1) * 8u;
            EXPECT_TRUE(std::equal(fast.begin() + covered, fast.end(), original.begin() + covered));

            cipher.DecryptBuffer(fast.data(), highIndex);
            ReferenceCrypt(cipher, reference.data(), highIndex, false);
            ASSERT_EQ(fast, reference);
            EXPECT_EQ(fast, original);
        }
    }
}

TEST(BlowfishBuffer, DecryptRestoresWorkingBufferIncludingZeroPadding) {
    // As the engine uses it: a zeroed buffer, a short piece of data, the whole buffer enciphered.
    std::mt19937 rng(5);
    const TBlowfish cipher("a folder password");
    std::vector<std::uint8_t> buffer(kWorkingBuffer, 0);
    const auto piece = test::RandomBytes(rng, 1001);
    std::copy(piece.begin(), piece.end(), buffer.begin());
    const auto original = buffer;

    cipher.EncryptBuffer(buffer.data(), kWholeBuffer);
    // Zero padding blocks are enciphered too, all to the same block.
    EXPECT_NE(buffer[kWorkingBuffer - 1], 0);
    EXPECT_TRUE(std::equal(buffer.end() - 8, buffer.end(), buffer.end() - 16));
    cipher.DecryptBuffer(buffer.data(), kWholeBuffer);
    EXPECT_EQ(buffer, original);
}

TEST(BlowfishBuffer, EqualBlocksGiveEqualOutputWherever) {
    std::mt19937 rng(99);
    const TBlowfish cipher("no chaining");
    auto buffer = test::RandomBytes(rng, kWorkingBuffer);
    // The same 8 bytes at a lane-group start, inside a group, and in the last block.
    for (std::size_t offset : {8u * 4, 8u * 6, 8u * 1023})
        std::copy(buffer.begin(), buffer.begin() + 8, buffer.begin() + offset);
    cipher.EncryptBuffer(buffer.data(), kWholeBuffer);
    for (std::size_t offset : {8u * 4, 8u * 6, 8u * 1023})
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 8, buffer.begin() + offset));
    EXPECT_FALSE(std::equal(buffer.begin(), buffer.begin() + 8, buffer.begin() + 8));
}

TEST(BlowfishBuffer, HighIndexForCoversTheBytesAsTheWholeBufferDoes) {
    EXPECT_EQ(HighIndexFor(0), 1);
    EXPECT_EQ(HighIndexFor(1), 1);
    EXPECT_EQ(HighIndexFor(8), 1);
    EXPECT_EQ(HighIndexFor(9), 3);
    EXPECT_EQ(HighIndexFor(kWorkingBuffer - 1), kWholeBuffer);
    EXPECT_EQ(HighIndexFor(kWorkingBuffer), kWholeBuffer);

    std::mt19937 rng(11);
    const TBlowfish cipher("piece by piece");
    for (std::size_t bytes : {0u, 1u, 7u, 8u, 9u, 31u, 32u, 33u, 100u, 4097u, 8185u, 8192u}) {
        SCOPED_TRACE(bytes);
        std::vector<std::uint8_t> whole(kWorkingBuffer, 0);
        const auto piece = test::RandomBytes(rng, bytes);
        std::copy(piece.begin(), piece.end(), whole.begin());
        auto shortened = whole;

        cipher.EncryptBuffer(whole.data(), kWholeBuffer);
        cipher.EncryptBuffer(shortened.data(), HighIndexFor(bytes));
        const std::size_t written = (bytes + 7) / 8 * 8; // what a caller writes out
        EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + written, shortened.begin()));

        cipher.DecryptBuffer(whole.data(), kWholeBuffer);
        cipher.DecryptBuffer(shortened.data(), HighIndexFor(bytes));
        EXPECT_TRUE(std::equal(piece.begin(), piece.end(), shortened.begin()));
        EXPECT_TRUE(std::equal(piece.begin(), piece.end(), whole.begin()));
    }
}

} // namespace
} // namespace bs
