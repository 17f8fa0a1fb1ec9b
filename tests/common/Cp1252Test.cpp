// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "common/Cp1252.h"

namespace bs {
namespace {

TEST(Cp1252, RoundTripsEveryByteThatHasACharacter) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    std::string back;
    EXPECT_TRUE(Utf8ToCp1252(Cp1252ToUtf8(all), back));
    EXPECT_EQ(back, all);
}

TEST(Cp1252, ConvertsTheSpecialRangeAndLatinOne) {
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");           // euro sign
    EXPECT_EQ(Cp1252ToUtf8("Portf\xF6lj"), "Portf\xC3\xB6lj"); // ö
    EXPECT_EQ(Utf8ToCp1252("\xC2\xA1\xC2\xBF\xC3\xB1"), "\xA1\xBF\xF1");
}

// Bytes 0x80..0x9F as the published code page 1252 table gives them (the five bytes it leaves
// undefined map to the C1 control of the same number). A swap of two entries would still round
// trip, so each byte is checked against its published character.
TEST(Cp1252, TheSpecialRangeMatchesThePublishedTable) {
    const char* const kPublished[32] = {
        "\xE2\x82\xAC", "\xC2\x81",     "\xE2\x80\x9A", "\xC6\x92",     // 80 81 82 83
        "\xE2\x80\x9E", "\xE2\x80\xA6", "\xE2\x80\xA0", "\xE2\x80\xA1", // 84 85 86 87
        "\xCB\x86",     "\xE2\x80\xB0", "\xC5\xA0",     "\xE2\x80\xB9", // 88 89 8A 8B
        "\xC5\x92",     "\xC2\x8D",     "\xC5\xBD",     "\xC2\x8F",     // 8C 8D 8E 8F
        "\xC2\x90",     "\xE2\x80\x98", "\xE2\x80\x99", "\xE2\x80\x9C", // 90 91 92 93
        "\xE2\x80\x9D", "\xE2\x80\xA2", "\xE2\x80\x93", "\xE2\x80\x94", // 94 95 96 97
        "\xCB\x9C",     "\xE2\x84\xA2", "\xC5\xA1",     "\xE2\x80\xBA", // 98 99 9A 9B
        "\xC5\x93",     "\xC2\x9D",     "\xC5\xBE",     "\xC5\xB8",     // 9C 9D 9E 9F
    };
    for (int b = 0x80; b < 0xA0; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(Cp1252ToUtf8(byte), kPublished[b - 0x80]) << std::hex << b;
        std::string back;
        EXPECT_TRUE(Utf8ToCp1252(kPublished[b - 0x80], back)) << std::hex << b;
        EXPECT_EQ(back, byte) << std::hex << b;
    }
}

TEST(Cp1252, UnconvertibleOrInvalidInputBecomesQuestionMarks) {
    struct Case {
        const char* utf8;
        const char* expected;
    };
    const Case cases[] = {
        {"a\xE4\xB8\xAD"
         "b",
         "a?b"}, // a CJK character 1252 lacks
        {"a\xFF"
         "b",
         "a?b"},                   // not UTF-8 at all
        {"a\xC3", "a?"},           // cut sequence at the end
        {"\xC0\x80", "??"},        // overlong encoding
        {"\xF0\x9F\x98\x80", "?"}, // outside the BMP
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_FALSE(Utf8ToCp1252(c.utf8, out)) << c.utf8;
        EXPECT_EQ(out, c.expected) << c.utf8;
    }
}

} // namespace
} // namespace bs
