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
