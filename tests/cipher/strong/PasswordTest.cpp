// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "cipher/strong/StrongPassword.h"

namespace bs::strong {
namespace {

TEST(StrongPassword, ComposesDecomposedCharacters) {
    // "é" typed as e + combining acute, and as the single precomposed character.
    EXPECT_EQ(NormalisePassword("caf\x65\xCC\x81 au lait"), "caf\xC3\xA9 au lait");
    EXPECT_EQ(NormalisePassword("caf\xC3\xA9 au lait"), "caf\xC3\xA9 au lait");
}

TEST(StrongPassword, RefusesTextThatIsNotUtf8) {
    EXPECT_FALSE(NormalisePassword("caf\xE9 au lait").has_value());
    EXPECT_FALSE(PasswordCharacters("\xC3").has_value());
}

TEST(StrongPassword, CountsCharactersOfTheNormalisedForm) {
    EXPECT_EQ(PasswordCharacters("caf\x65\xCC\x81"), 4u);
    EXPECT_EQ(PasswordCharacters("\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x94\x91"), 3u); // 日本🔑
    EXPECT_EQ(PasswordCharacters(""), 0u);
}

} // namespace
} // namespace bs::strong
