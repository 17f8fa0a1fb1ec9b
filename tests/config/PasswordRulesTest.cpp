// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/PasswordRules.h"

#include <gtest/gtest.h>

#include "common/Random.h"
#include "config/MasterPassword.h"

namespace bs {
namespace {

// One row of a password table: the typed text, its repetition, and the result the checker must
// give for the pair.
struct TwoTexts {
    std::string password, confirmation;
    RuleResult expected;
};

// The pair is compared before the length: the row with seven characters against eight reports
// MustConfirmPassword, not PasswordTooShort. The comparison is exact, so a trailing space or a
// change of case counts as a mismatch. The empty pair matches itself and only then fails on
// length.
TEST(NewFolderPasswordTest, ConfirmationThenLength) {
    // Twenty characters still give Ok: this check sets no upper bound. Cutting to fifteen is
    // CutFolderPassword's work.
    const std::string twenty = "abcdefghijklmnopqrst";
    const std::vector<TwoTexts> cases = {
        {"abcdefgh", "abcdefgh", RuleResult::Ok},
        {twenty, twenty, RuleResult::Ok},
        {"abcdefgh", "abcdefgh ", RuleResult::MustConfirmPassword}, // one trailing space
        {"abcdefgh", "ABCDEFGH", RuleResult::MustConfirmPassword},
        {"abcdefg", "abcdefgh", RuleResult::MustConfirmPassword}, // differ before too short
        {"abcdefg", "abcdefg", RuleResult::PasswordTooShort},
        {"", "", RuleResult::PasswordTooShort},
    };
    // Streaming both texts after the expectation names the failing row in the output.
    for (const TwoTexts& c : cases)
        EXPECT_EQ(CheckNewFolderPassword(c.password, c.confirmation), c.expected)
            << c.password << " / " << c.confirmation;
}

// CheckNewStrongPassword counts characters after NFC normalisation, not bytes, and compares the
// pair after that normalisation too. A decomposed and a composed spelling therefore match, and
// "caf", e, accent and "123" count as seven characters. Above 128 characters the password is
// refused, never shortened. Bytes that are not valid UTF-8 are reported as StrongPasswordLength,
// not as a separate result.
TEST(NewStrongPasswordTest, CharactersCountedAfterNfcNothingCut) {
    const std::string e = "e\xCC\x81";       // e and a combining acute accent: one character in NFC
    const std::string composed = "\xC3\xA9"; // the same character, composed
    // 128 ASCII bytes are 128 characters, the exact upper limit; the next row adds one and is
    // refused.
    const std::string of128(128, 'x');
    const std::vector<TwoTexts> cases = {
        {"abcdefgh", "abcdefgh", RuleResult::Ok},
        {of128, of128, RuleResult::Ok},
        {of128 + "y", of128 + "y", RuleResult::StrongPasswordLength}, // never cut to 128
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE5\xAF\x86\xE7\xA0\x81\xE3\x81\xA7"
         "\xE3\x81\x99",
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE5\xAF\x86\xE7\xA0\x81\xE3\x81\xA7"
         "\xE3\x81\x99",
         RuleResult::Ok}, // eight characters code page 1252 lacks
        {"caf" + e + "1234", "caf" + composed + "1234", RuleResult::Ok},      // equal in NFC
        {"caf" + e + "123", "caf" + e + "123", RuleResult::PasswordTooShort}, // 7 in NFC
        {"abcdefgh", "abcdefgX", RuleResult::MustConfirmPassword},
        {"abc\xFF"
         "defgh",
         "abc\xFF"
         "defgh",
         RuleResult::StrongPasswordLength}, // not UTF-8
    };
    for (const TwoTexts& c : cases)
        EXPECT_EQ(CheckNewStrongPassword(c.password, c.confirmation), c.expected)
            << c.password << " / " << c.confirmation;
}

// ConvertTypedPassword turns UTF-8 input into single-byte code page 1252 text. Each multi-byte
// sequence becomes one byte of out, and ASCII passes through unchanged. If any character has no
// place in that code page, or the bytes are not UTF-8, the whole password is refused instead of
// being given a substitute character.
TEST(TypedPasswordTest, OnlyCharactersCodePage1252HoldsPass) {
    std::string out;
    EXPECT_EQ(ConvertTypedPassword("Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC 12", out), RuleResult::Ok);
    EXPECT_EQ(out, "Gr\xFC\xDF \x80 12");
    // "sekretnyj" in Cyrillic: each letter would become '?', and "?????????" would open it.
    const char* const refused[] = {"\xD1\x81\xD0\xB5\xD0\xBA\xD1\x80\xD0\xB5\xD1\x82\xD0\xBD"
                                   "\xD1\x8B\xD0\xB9",
                                   "abc\xE6\xB0\xB4"
                                   "defgh",
                                   "abcdefgh\xFF"};
    for (const char* typed : refused) {
        EXPECT_EQ(ConvertTypedPassword(typed, out), RuleResult::PasswordCharacters) << typed;
        EXPECT_TRUE(out.empty());
    }
}

// Only the first fifteen characters are kept. Text of fifteen or fewer comes back unchanged.
TEST(NewFolderPasswordTest, KeepsTheFirstFifteenCharacters) {
    EXPECT_EQ(CutFolderPassword("abcdefghijklmnopqrst"), "abcdefghijklmno");
    EXPECT_EQ(CutFolderPassword("abcdefghijklmno"), "abcdefghijklmno");
    EXPECT_EQ(CutFolderPassword("abcdefgh"), "abcdefgh");
}

// Gives the index of the first empty string, searching in order. It gives nullopt when no string
// is empty, and also for an empty list.
TEST(FirstEmptyFieldTest, FindsTheFirstEmptyInOrder) {
    EXPECT_EQ(FirstEmptyField({"name", "", ""}), 1u);
    EXPECT_EQ(FirstEmptyField({"", "pw", ""}), 0u);
    EXPECT_EQ(FirstEmptyField({"name", "pw", "pw"}), std::nullopt);
    EXPECT_EQ(FirstEmptyField({}), std::nullopt);
}

// FieldText clips text to what a field of the given width takes. For the password field that is 32
// characters: forty go in and 32 come out, while shorter text is kept whole.
TEST(FieldTextTest, HoldsWhatTheFieldTakes) {
    EXPECT_EQ(FieldText(std::string(40, 'p'), kPasswordFieldWidth), std::string(32, 'p'));
    EXPECT_EQ(FieldText("short", kPasswordFieldWidth), "short");
}

// An empty current password means none is set yet, so old is not looked at. Otherwise old must
// equal current exactly, and it is checked before the new pair. A mismatched new pair and a new
// password under eight characters both give CannotChangePassword. The stored current is the cut
// form, so typing the full twenty characters fails while typing the kept fifteen succeeds.
TEST(FolderPasswordChangeTest, OldPasswordThenNewPair) {
    const std::string twenty = "abcdefghijklmnopqrst";
    // The fifteen-character form that a twenty-character folder password is reduced to, standing
    // in as the stored current password.
    const std::string kept = CutFolderPassword(twenty);
    struct Case {
        std::string current, old, fresh, confirmation;
        RuleResult expected;
        // Printed with a failing expectation to say which rule the row exercises.
        const char* why;
    };
    const std::vector<Case> cases = {
        {"", "", "newpass1", "newpass1", RuleResult::Ok, "no password yet: old not asked"},
        {"", "whatever", "newpass1", "newpass1", RuleResult::Ok, "old ignored when not asked"},
        {kept, twenty, "newpass1", "newpass1", RuleResult::WrongPasswordChange,
         "old typed as the full 20 characters"},
        {kept, kept, "newpass1", "newpass1", RuleResult::Ok, "old typed as the kept 15"},
        {"oldpass1", "OLDPASS1", "newpass1", "newpass1", RuleResult::WrongPasswordChange,
         "case differs"},
        {"oldpass1", "wrong", "newpass1", "other", RuleResult::WrongPasswordChange,
         "old checked first"},
        {"oldpass1", "oldpass1", "newpass1", "newpass2", RuleResult::CannotChangePassword,
         "new pair differs"},
        {"oldpass1", "oldpass1", "newpas1", "newpas1", RuleResult::CannotChangePassword,
         "7 characters"},
        {"", "", twenty, twenty, RuleResult::Ok, "20 characters accepted"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckFolderPasswordChange(c.current, c.old, c.fresh, c.confirmation), c.expected)
            << c.why;
}

// Seeding first makes the encoded code the same on every run. The order shown is: old password,
// then the pair, then the length. A wrong old password wins even when the new pair is bad. A
// mismatched pair wins over a short one. Only a matching seven-character pair reaches
// MasterPasswordTooShort, and 32 characters are accepted.
TEST(MasterPasswordChangeTest, OldThenPairThenLength) {
    RandSeed(11);
    // The code is made with the seed just set, so RandSeed must come before this call.
    const std::string code = EncodeMasterPasswordWithCurrentSeed("master123");
    struct Case {
        std::string old, fresh, confirmation;
        RuleResult expected;
    };
    const std::string thirtyTwo(32, 'q');
    const std::vector<Case> cases = {
        {"master123", "newmaster", "newmaster", RuleResult::Ok},
        {"master123", thirtyTwo, thirtyTwo, RuleResult::Ok},
        {"Master123", "newmaster", "newmaster", RuleResult::WrongPasswordChange},
        {"", "newmaster", "newmaster", RuleResult::WrongPasswordChange},
        {"wrong", "short", "other", RuleResult::WrongPasswordChange},
        {"master123", "newmaster", "newmastex", RuleResult::CannotChangePassword},
        {"master123", "short", "other", RuleResult::CannotChangePassword},
        {"master123", "seven77", "seven77", RuleResult::MasterPasswordTooShort},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckMasterPasswordChange(code, c.old, c.fresh, c.confirmation), c.expected)
            << c.old << " / " << c.fresh << " / " << c.confirmation;
}

// With no stored code nothing matches, not even an empty old password. An empty entry at the
// prompt gives NoNewFolder, not Ok.
TEST(MasterPasswordChangeTest, WithoutAStoredCodeNothingIsAccepted) {
    // Each element of the braced list is a C string and is converted into the std::string loop
    // variable.
    for (const std::string old : {"", "anything1"})
        EXPECT_EQ(CheckMasterPasswordChange("", old, "newmaster", "newmaster"),
                  RuleResult::WrongPasswordChange);
    EXPECT_EQ(CheckMasterPasswordEntry("", ""), RuleResult::NoNewFolder);
}

// The pair is checked first: "seven77" against "seven7" reports FirstPasswordsDiffer even though
// both are short. Only a matching pair under eight characters, the empty pair included, gives
// FirstPasswordTooShort.
TEST(FirstMasterPasswordTest, PairThenLength) {
    const std::vector<TwoTexts> cases = {
        {"newmaster", "newmaster", RuleResult::Ok},
        {"newmaster", "newmaste", RuleResult::FirstPasswordsDiffer},
        {"seven77", "seven7", RuleResult::FirstPasswordsDiffer},
        {"seven77", "seven77", RuleResult::FirstPasswordTooShort},
        {"", "", RuleResult::FirstPasswordTooShort},
    };
    for (const TwoTexts& c : cases)
        EXPECT_EQ(CheckFirstMasterPassword(c.password, c.confirmation), c.expected)
            << c.password << " / " << c.confirmation;
}

// The entry must match the code exactly. A change of case or a missing last character gives
// NoNewFolder.
TEST(MasterPasswordEntryTest, MatchesTheCodeExactly) {
    RandSeed(13);
    const std::string code = EncodeMasterPasswordWithCurrentSeed("master123");
    EXPECT_EQ(CheckMasterPasswordEntry(code, "master123"), RuleResult::Ok);
    EXPECT_EQ(CheckMasterPasswordEntry(code, "MASTER123"), RuleResult::NoNewFolder);
    EXPECT_EQ(CheckMasterPasswordEntry(code, "master12"), RuleResult::NoNewFolder);
}

TEST(MasterPasswordEntryTest, PromptTakesAMasterPasswordLongerThanFifteen) {
    // A master password may be set with up to 32 characters; the prompt must take it whole.
    RandSeed(17);
    const std::string twenty = "abcdefghijklmnopqrst";
    // FieldText with the prompt's width must leave all twenty characters. Clipping to fifteen
    // would make the entry differ from what was encoded.
    const std::string code = EncodeMasterPasswordWithCurrentSeed(twenty);
    EXPECT_EQ(CheckMasterPasswordEntry(code, FieldText(twenty, kMasterPromptFieldWidth)),
              RuleResult::Ok);
}

} // namespace
} // namespace bs

namespace bs {
namespace {

// A master password is at most 32 characters: a longer one is refused, never cut (cut, 32 zeros
// and a "B" would be opened by 32 zeros and a "C").
TEST(MasterPasswordLengthTest, AtMostThirtyTwoCharacters) {
    // Exactly 32 characters pass and 33 are refused. A hundred thousand are refused the same way,
    // so a very long input gives no other result.
    EXPECT_EQ(CheckMasterPasswordLength(std::string(32, '0')), RuleResult::Ok);
    EXPECT_EQ(CheckMasterPasswordLength(std::string(32, '0') + "B"),
              RuleResult::MasterPasswordTooLong);
    EXPECT_EQ(CheckMasterPasswordLength(std::string(100000, '0')),
              RuleResult::MasterPasswordTooLong);
}

} // namespace
} // namespace bs
