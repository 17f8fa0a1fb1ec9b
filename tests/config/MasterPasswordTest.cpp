// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/MasterPassword.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/Random.h"

namespace bs {
namespace {

int Byte(char c) {
    return static_cast<unsigned char>(c);
}

// Every byte value, in pieces of 32 characters (the longest master password).
std::vector<std::string> AllBytesInPieces() {
    std::vector<std::string> pieces;
    for (int start = 0; start < 256; start += 32) {
        std::string piece;
        for (int c = start; c < start + 32; ++c)
            piece += static_cast<char>(c);
        pieces.push_back(piece);
    }
    return pieces;
}

TEST(EncodeMasterPasswordTest, CodeHasTheLayout) {
    std::vector<std::string> passwords = {"", "a", "Secret12", "\xE9t\xE9 \xFC\xF1\xA1",
                                          std::string(32, 'z')};
    for (const std::string& piece : AllBytesInPieces())
        passwords.push_back(piece);
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        RandSeed(seed);
        for (const std::string& password : passwords) {
            const std::string code = EncodeMasterPasswordWithCurrentSeed(password);
            ASSERT_GE(code.size(), 2u);
            EXPECT_EQ(code[0], '*');
            const int m = Byte(code[1]) - 33;
            EXPECT_GE(m, 1);
            EXPECT_LE(m, 3);
            EXPECT_EQ(code.size(), 2u + m + 3 * password.size());
            for (char c : code) {
                EXPECT_GE(Byte(c), 33);
                EXPECT_LE(Byte(c), 112);
            }
            // Fillers: after the count character, and before each character's pair.
            for (int i = 0; i < m; ++i)
                EXPECT_LE(Byte(code[2 + i]), 92);
            for (std::size_t j = 0; j < password.size(); ++j)
                EXPECT_LE(Byte(code[2 + m + 3 * j]), 92);
            // The code of the empty password is shorter than 4 characters when m is 1, and
            // such a code matches nothing.
            EXPECT_EQ(MatchMasterPassword(code, password), code.size() >= 4) << "seed " << seed;
        }
    }
}

TEST(EncodeMasterPasswordTest, SeedFixesTheCodeAndTheClockVariesIt) {
    RandSeed(42);
    const std::string first = EncodeMasterPasswordWithCurrentSeed("Secret12");
    RandSeed(42);
    EXPECT_EQ(EncodeMasterPasswordWithCurrentSeed("Secret12"), first);

    // Thirty clock-seeded codes of one password are not all the same text.
    std::vector<std::string> codes;
    for (int i = 0; i < 30; ++i)
        codes.push_back(EncodeMasterPassword("Secret12"));
    bool someDiffer = false;
    for (const std::string& code : codes) {
        EXPECT_TRUE(MatchMasterPassword(code, "Secret12"));
        someDiffer = someDiffer || code != codes[0];
    }
    EXPECT_TRUE(someDiffer);
}

TEST(MatchMasterPasswordTest, TwoEncodingsMatchThePasswordAndNoOther) {
    const std::string password = "Tr0ub4dor&3";
    RandSeed(1);
    const std::string a = EncodeMasterPasswordWithCurrentSeed(password);
    RandSeed(2);
    const std::string b = EncodeMasterPasswordWithCurrentSeed(password);
    ASSERT_NE(a, b);
    const std::vector<std::string> others = {"",
                                             "tr0ub4dor&3",
                                             "TR0UB4DOR&3",
                                             "Tr0ub4dor&",
                                             "Tr0ub4dor&33",
                                             "Tr0ub4dor&4",
                                             "Sr0ub4dor&3",
                                             "Tr0ub4dor 3",
                                             " Tr0ub4dor&3",
                                             "Tr0ub4dor&3 "};
    for (const std::string& code : {a, b}) {
        EXPECT_TRUE(MatchMasterPassword(code, password));
        for (const std::string& other : others)
            EXPECT_FALSE(MatchMasterPassword(code, other)) << other;
    }
}

TEST(MatchMasterPasswordTest, LeadingStarAndFillersAreNotExamined) {
    RandSeed(7);
    const std::string password = "Secret12";
    const std::string code = EncodeMasterPasswordWithCurrentSeed(password);
    const int m = Byte(code[1]) - 33;
    std::string changed = code;
    changed[0] = '#';
    for (int i = 0; i < m; ++i)
        changed[2 + i] = '!';
    for (std::size_t j = 0; j < password.size(); ++j) {
        changed[2 + m + 3 * j] = '\\';
        // Another multiple of 32 carries the same four bits.
        const std::size_t high = 3 + m + 3 * j;
        changed[high] = static_cast<char>(Byte(changed[high]) <= 48 ? Byte(changed[high]) + 32
                                                                    : Byte(changed[high]) - 32);
    }
    EXPECT_TRUE(MatchMasterPassword(changed, password));
    changed[3 + m] = static_cast<char>(Byte(changed[3 + m]) + 1);
    EXPECT_FALSE(MatchMasterPassword(changed, password));
}

TEST(MatchMasterPasswordTest, ShortCodesMatchNothing) {
    for (const std::string code : {"", "*", "*\"", "*\"A"}) {
        EXPECT_FALSE(MatchMasterPassword(code, "")) << code;
        EXPECT_FALSE(MatchMasterPassword(code, "a")) << code;
    }
}

TEST(MatchMasterPasswordTest, CodeWhoseLengthCountsOtherPasswordLengthMatchesNothingElse) {
    RandSeed(3);
    const std::string code = EncodeMasterPasswordWithCurrentSeed("abcdefgh");
    EXPECT_FALSE(MatchMasterPassword(code + "!!!", "abcdefgh"));
    EXPECT_FALSE(MatchMasterPassword(code.substr(0, code.size() - 3), "abcdefgh"));
    EXPECT_TRUE(MatchMasterPassword(code.substr(0, code.size() - 3), "abcdefg"));
}

TEST(MatchMasterPasswordTest, MalformedCodesMatchNothing) {
    RandSeed(5);
    const std::string valid = EncodeMasterPasswordWithCurrentSeed("abcdefgh");
    struct Case {
        std::string code;
        const char* why;
    };
    std::string countBelowRange = valid;
    countBelowRange[1] = ' '; // m = -1
    std::string countZeroByte = valid;
    countZeroByte[1] = '\0'; // m = -33: the first pair would lie before the code
    std::string countTooLarge = valid;
    countTooLarge[1] = '~'; // m = 93: the length minus m is negative
    const std::vector<Case> cases = {
        {countBelowRange, "count character below 33"},
        {countZeroByte, "count character zero"},
        {countTooLarge, "count larger than the code"},
        {valid.substr(0, valid.size() - 1), "last low-bits character missing"},
        {"*$ab", "three fillers announced, two there"},
        {"*\xFF"
         "abcdefgh",
         "count character 255"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(IsWellFormedMasterPasswordCode(c.code)) << c.why;
        for (const std::string entered : {"", "a", "abcdefg", "abcdefgh", "abcdefghi"})
            EXPECT_FALSE(MatchMasterPassword(c.code, entered)) << c.why << ", " << entered;
    }
}

TEST(MatchMasterPasswordTest, CodeOfNoCharactersMatchesTheEmptyPassword) {
    // "*", a count of two, two fillers: a code of an empty password, as the layout allows.
    EXPECT_TRUE(IsWellFormedMasterPasswordCode("*#ab"));
    EXPECT_TRUE(MatchMasterPassword("*#ab", ""));
    EXPECT_FALSE(MatchMasterPassword("*#ab", "a"));
}

TEST(MatchMasterPasswordTest, RandomCodesNeverReadOutsideTheCode) {
    // Short random codes of any bytes: a match needs a well-formed code and an entry of the
    // length the code announces; the sanitizers see any read beyond the code.
    std::mt19937 gen(12345);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 14);
    int matches = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string code(static_cast<std::size_t>(length(gen)), '\0');
        for (char& c : code)
            c = static_cast<char>(byte(gen));
        if (code.size() > 1 && i % 2 == 0)
            code[1] = static_cast<char>(30 + byte(gen) % 10); // counts near the valid range
        std::string entered(static_cast<std::size_t>(length(gen) % 4), '\0');
        for (char& c : entered)
            c = static_cast<char>(byte(gen) % 4 == 0 ? byte(gen) : 'A' + byte(gen) % 3);
        // A heap copy of exactly the code's length, so that any read past it is caught.
        const std::unique_ptr<char[]> exact(new char[code.size() ? code.size() : 1]);
        std::copy(code.begin(), code.end(), exact.get());
        const std::string_view view(exact.get(), code.size());
        if (MatchMasterPassword(view, entered)) {
            ++matches;
            ASSERT_TRUE(IsWellFormedMasterPasswordCode(view));
            const int m = Byte(code[1]) - 33;
            ASSERT_EQ(entered.size(), (code.size() - m - 1) / 3);
        }
    }
    EXPECT_GT(matches, 0); // the loop reaches the matching path too
}

} // namespace
} // namespace bs
