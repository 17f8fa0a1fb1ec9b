// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "cipher/strong/KeySchedule.h"
#include "cipher/strong/RecoveryKey.h"
#include "cipher/strong/StrongTestSupport.h"

namespace bs::strong {
namespace {

bool SameBytes(const SecretBytes<kKeySize>& a, const SecretBytes<kKeySize>& b) {
    return std::equal(a.data(), a.data() + a.size(), b.data());
}

// A folder with its keys and a recovery slot, as a new strong folder gets them.
struct Folder {
    PlainPart part = test::SamplePlainPart();
    SecretKey secret;
    RecoveryKey recovery = NewRecoveryKey();
    Folder() {
        EXPECT_EQ(CreateFolderKeys("a password", CheapestKdfParameters(), part, secret),
                  Status::Ok);
        EXPECT_EQ(WrapRecoverySlot(secret, recovery, part), Status::Ok);
    }
};

TEST(RecoveryKey, TheTextFormReadsBackInAnyCaseWithOrWithoutDashes) {
    const RecoveryKey key = NewRecoveryKey();
    const std::string text = RecoveryKeyText(key);
    ASSERT_EQ(text.size(), kRecoveryTextCharacters + kRecoveryTextCharacters / 4 - 1);
    for (std::size_t i = 4; i < text.size(); i += 5)
        EXPECT_EQ(text[i], '-') << text;
    std::string lower, spaced, bare;
    for (const char c : text) {
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        spaced += c == '-' ? std::string("  ") : std::string(1, c);
        if (c != '-')
            bare.push_back(c);
    }
    for (const std::string& form : {text, lower, spaced, " " + bare + "\t"}) {
        const auto read = ParseRecoveryKey(form);
        ASSERT_TRUE(read.has_value()) << form;
        EXPECT_TRUE(SameBytes(*read, key)) << form;
    }
}

TEST(RecoveryKey, LookAlikeLettersReadAsTheirDigits) {
    RecoveryKey key; // starts 0000-0... and holds a 1 further on
    key.data()[20] = 0x08;
    std::string text = RecoveryKeyText(key);
    ASSERT_NE(text.find('0'), std::string::npos);
    ASSERT_NE(text.find('1'), std::string::npos);
    // Every 0 written as O and every 1 as l.
    for (char& c : text) {
        if (c == '0')
            c = 'O';
        else if (c == '1')
            c = 'l';
    }
    const auto read = ParseRecoveryKey(text);
    ASSERT_TRUE(read.has_value()) << text;
    EXPECT_TRUE(SameBytes(*read, key));
}

TEST(RecoveryKey, ATypoIsRefusedAsMistyped) {
    // A fixed key, so that the outcome does not hang on the 1 in 2^24 chance of a typo that
    // matches its check.
    RecoveryKey key;
    for (std::size_t i = 0; i < key.size(); ++i)
        key.data()[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const std::string text = RecoveryKeyText(key);
    ASSERT_TRUE(ParseRecoveryKey(text).has_value());
    // Every single character changed to every other one of the alphabet is caught.
    const std::string alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    std::size_t tried = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '-')
            continue;
        for (const char c : alphabet) {
            if (c == text[i])
                continue;
            std::string typo = text;
            typo[i] = c;
            EXPECT_FALSE(ParseRecoveryKey(typo).has_value()) << typo;
            ++tried;
        }
    }
    EXPECT_EQ(tried, kRecoveryTextCharacters * 31);
    // Two neighbours swapped, a character left out or added, one outside the alphabet.
    std::string swapped = text;
    std::size_t at = 0;
    while (swapped[at] == swapped[at + 1] || swapped[at] == '-' || swapped[at + 1] == '-')
        ++at;
    std::swap(swapped[at], swapped[at + 1]);
    const std::string cases[] = {swapped,
                                 text.substr(1),
                                 text + "7",
                                 "U" + text.substr(1),
                                 text.substr(0, 10) + "*" + text.substr(11),
                                 ""};
    for (const std::string& typo : cases)
        EXPECT_FALSE(ParseRecoveryKey(typo).has_value()) << typo;
}

TEST(RecoveryKey, TheRecoveryKeyUnwrapsTheSecretKey) {
    Folder folder;
    EXPECT_TRUE(folder.part.hasRecovery);
    SecretKey unwrapped;
    ASSERT_EQ(UnwrapWithRecoveryKey(folder.part, folder.recovery, unwrapped), Status::Ok);
    EXPECT_TRUE(SameBytes(unwrapped, folder.secret));
    // Through the text form and the serialised file, as a user gets it back.
    auto bytes = SerialisePlainPart(folder.part);
    test::MemorySource source(bytes);
    PlainPart read;
    std::vector<std::uint8_t> plain;
    ASSERT_EQ(ReadPlainPart(source, read, plain), Status::Ok);
    const auto typed = ParseRecoveryKey(RecoveryKeyText(folder.recovery));
    ASSERT_TRUE(typed.has_value());
    ASSERT_EQ(UnwrapWithRecoveryKey(read, *typed, unwrapped), Status::Ok);
    EXPECT_TRUE(SameBytes(unwrapped, folder.secret));
    // The password still opens it too.
    EXPECT_EQ(UnwrapSecretKey(read, "a password", unwrapped), Status::Ok);
}

TEST(RecoveryKey, AnotherKeyIsAWrongRecoveryKeyAndNoSlotIsSaid) {
    Folder folder;
    SecretKey unwrapped;
    EXPECT_EQ(UnwrapWithRecoveryKey(folder.part, NewRecoveryKey(), unwrapped),
              Status::WrongRecoveryKey);
    // Another folder's recovery key, or the slots of two folders swapped.
    Folder other;
    EXPECT_EQ(UnwrapWithRecoveryKey(folder.part, other.recovery, unwrapped),
              Status::WrongRecoveryKey);
    PlainPart swapped = folder.part;
    swapped.recoveryNonce = other.part.recoveryNonce;
    swapped.recoveryWrappedKey = other.part.recoveryWrappedKey;
    EXPECT_EQ(UnwrapWithRecoveryKey(swapped, other.recovery, unwrapped), Status::WrongRecoveryKey);
    // The password's wrapped key copied into the slot opens with nothing but the password.
    PlainPart copied = folder.part;
    copied.recoveryNonce = folder.part.wrapNonce;
    copied.recoveryWrappedKey = folder.part.wrappedKey;
    EXPECT_EQ(UnwrapWithRecoveryKey(copied, folder.recovery, unwrapped), Status::WrongRecoveryKey);

    PlainPart without = folder.part;
    without.hasRecovery = false;
    EXPECT_EQ(UnwrapWithRecoveryKey(without, folder.recovery, unwrapped), Status::NoRecoveryKey);
}

TEST(RecoveryKey, TheSlotIsBoundToTheKeyFields) {
    // A changed public key, salt or parameter leaves the slot unopenable.
    Folder folder;
    Folder other;
    SecretKey unwrapped;
    PlainPart changed = folder.part;
    changed.salt[0] ^= 1;
    EXPECT_EQ(UnwrapWithRecoveryKey(changed, folder.recovery, unwrapped), Status::WrongRecoveryKey);
    changed = folder.part;
    changed.publicKey = other.part.publicKey;
    EXPECT_EQ(UnwrapWithRecoveryKey(changed, folder.recovery, unwrapped), Status::WrongRecoveryKey);
}

TEST(RecoveryKey, ADamagedSlotIsDamage) {
    // A changed byte of the slot in the file is caught by the plain part's hash.
    Folder folder;
    auto bytes = SerialisePlainPart(folder.part);
    bytes[bytes.size() - kHashSize - 1] ^= 0x40; // the last byte of the wrapped key
    test::MemorySource source(bytes);
    PlainPart read;
    std::vector<std::uint8_t> plain;
    EXPECT_EQ(ReadPlainPart(source, read, plain), Status::Damaged);

    // A slot that opens but holds a key of another pair.
    Folder other;
    PlainPart foreign = folder.part;
    ASSERT_EQ(WrapRecoverySlot(other.secret, folder.recovery, foreign), Status::Ok);
    SecretKey unwrapped;
    EXPECT_EQ(UnwrapWithRecoveryKey(foreign, folder.recovery, unwrapped), Status::Damaged);
}

} // namespace
} // namespace bs::strong
