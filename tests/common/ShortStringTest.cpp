// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/ShortString.h"

namespace bs {
namespace {

// 255 is the most a one-byte length can count.
TEST(ShortString, CutsToTwoHundredFiftyFiveCharacters) {
    EXPECT_EQ(Short(std::string(300, 'x')).size(), 255u);
    EXPECT_EQ(Short("abc"), "abc");
}

TEST(ShortString, BlockHoldsLengthTextAndZeros) {
    std::uint8_t block[16];
    for (auto& b : block)
        b = 0xAA;
    // The block starts filled with 0xAA, so the zeros checked below show that PutShortString
    // clears the rest of the block.
    PutShortString(block, sizeof block, "abc");
    EXPECT_EQ(block[0], 3);
    EXPECT_EQ(block[1], 'a');
    EXPECT_EQ(block[3], 'c');
    for (std::size_t i = 4; i < sizeof block; ++i)
        EXPECT_EQ(block[i], 0) << i;
    EXPECT_EQ(GetShortString(block, sizeof block), "abc");
}

TEST(ShortString, TextLongerThanTheBlockIsCutAndALyingLengthIsClamped) {
    std::uint8_t block[16];
    PutShortString(block, sizeof block, "0123456789ABCDEFGHIJ");
    // A 16-byte block holds one length byte, leaving room for 15 bytes of text.
    EXPECT_EQ(block[0], 15);
    EXPECT_EQ(GetShortString(block, sizeof block), "0123456789ABCDE");
    // A stored length of 200 is clamped to the 15 bytes the block can hold, so nothing is read
    // past its end.
    block[0] = 200; // claims more than the block holds
    EXPECT_EQ(GetShortString(block, sizeof block).size(), 15u);
}

TEST(ShortString, AsciiCaseFoldingLeavesOtherBytesAlone) {
    EXPECT_EQ(AsciiLower("EnGLiSH"), "english");
    EXPECT_EQ(AsciiLower("\xC4Z"), "\xC4z"); // Ä stays
    EXPECT_TRUE(EqualsIgnoringAsciiCase("Desktop.INI", "desktop.ini"));
    // 0xD6 and 0xF6 differ by 0x20, just as ASCII upper and lower case do, yet they do not compare
    // equal: only ASCII letters are folded.
    EXPECT_FALSE(EqualsIgnoringAsciiCase("Portf\xD6ljdatabas", "Portf\xF6ljdatabas"));
}

} // namespace
} // namespace bs
