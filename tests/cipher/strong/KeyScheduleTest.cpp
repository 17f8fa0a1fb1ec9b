// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "cipher/strong/KeySchedule.h"

namespace bs::strong {
namespace {

// Long enough that position 39, changed below, lies inside it.
const std::string kPassword = "correct horse battery staple, forty-one chars";

struct Folder {
    PlainPart part;
    SecretKey secret;
};

// Cheapest parameters keep each derivation small. EXPECT rather than ASSERT, so a failure is
// reported and the test carries on with the returned part.
Folder NewFolder(const std::string& password) {
    Folder folder;
    EXPECT_EQ(CreateFolderKeys(password, CheapestKdfParameters(), folder.part, folder.secret),
              Status::Ok);
    return folder;
}

// Compares the full key byte by byte; both arguments are SecretKey, so they have the same size.
bool SameKey(const SecretKey& a, const SecretKey& b) {
    return std::equal(a.data(), a.data() + a.size(), b.data());
}

TEST(KeySchedule, ThePasswordUnwrapsTheSecretKey) {
    Folder folder = NewFolder(kPassword);
    SecretKey unwrapped;
    ASSERT_EQ(UnwrapSecretKey(folder.part, kPassword, unwrapped), Status::Ok);
    EXPECT_TRUE(SameKey(unwrapped, folder.secret));
}

TEST(KeySchedule, APasswordDifferingOnlyInItsFortiethCharacterIsRefused) {
    Folder folder = NewFolder(kPassword);
    std::string other = kPassword;
    // The character becomes 'x', or 'y' if it already is 'x'. The password keeps its length and
    // differs in exactly one place.
    other[39] = other[39] == 'x' ? 'y' : 'x';
    SecretKey unwrapped;
    EXPECT_EQ(UnwrapSecretKey(folder.part, other, unwrapped), Status::WrongPassword);
    // A password that only extends the right one is refused as well.
    EXPECT_EQ(UnwrapSecretKey(folder.part, kPassword + "!", unwrapped), Status::WrongPassword);
}

TEST(KeySchedule, ComposedAndDecomposedFormsOfAPasswordAreTheSame) {
    Folder folder = NewFolder("pass\xC3\xA9word"); // é precomposed
    SecretKey unwrapped;
    // An e followed by a combining acute must open a folder made with the precomposed character.
    EXPECT_EQ(UnwrapSecretKey(folder.part, "pass\x65\xCC\x81word", unwrapped), Status::Ok);
}

TEST(KeySchedule, EachFolderGetsItsOwnSaltAndKeyPair) {
    Folder a = NewFolder(kPassword);
    Folder b = NewFolder(kPassword);
    // Each folder draws its own salt and key pair, so the same password still gives different
    // values.
    EXPECT_NE(a.part.salt, b.part.salt);
    EXPECT_NE(a.part.publicKey, b.part.publicKey);
    EXPECT_FALSE(SameKey(a.secret, b.secret));
}

TEST(KeySchedule, AChangedPasswordRewrapsTheSameKeyPair) {
    Folder folder = NewFolder(kPassword);
    const auto publicKey = folder.part.publicKey;
    const auto oldSalt = folder.part.salt;
    ASSERT_EQ(WrapSecretKey(folder.secret, "a new password", CheapestKdfParameters(), folder.part),
              Status::Ok);
    EXPECT_EQ(folder.part.publicKey, publicKey);
    // Rewrapping draws a new salt, while the key pair and public key stay as they were.
    EXPECT_NE(folder.part.salt, oldSalt);
    SecretKey unwrapped;
    EXPECT_EQ(UnwrapSecretKey(folder.part, kPassword, unwrapped), Status::WrongPassword);
    ASSERT_EQ(UnwrapSecretKey(folder.part, "a new password", unwrapped), Status::Ok);
    EXPECT_TRUE(SameKey(unwrapped, folder.secret));
}

TEST(KeySchedule, TheStoredParametersAreTheOnesUsed) {
    // A file whose parameters were changed no longer unwraps: they are bound to the key.
    Folder folder = NewFolder(kPassword);
    folder.part.kdf.opsLimit += 1;
    SecretKey unwrapped;
    // WrongPassword, not Damaged: the unwrap cannot tell a changed cost from a wrong password.
    EXPECT_EQ(UnwrapSecretKey(folder.part, kPassword, unwrapped), Status::WrongPassword);
}

TEST(KeySchedule, TheDefaultParametersAreMemoryHard) {
    const KdfParameters kdf = DefaultKdfParameters();
    // New folders must use at least 256 MiB.
    EXPECT_GE(kdf.memLimit, std::uint64_t(256) << 20);
    EXPECT_TRUE(KdfParametersAcceptable(kdf));
    EXPECT_FALSE(KdfParametersAcceptable({kdf.opsLimit, kMaxMemLimit + 1}));
    EXPECT_FALSE(KdfParametersAcceptable({0, kdf.memLimit}));
}

} // namespace
} // namespace bs::strong
