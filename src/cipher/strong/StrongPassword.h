// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Passwords of strong folders: any Unicode text, normalised to NFC before a key is derived, so
// that the same password typed in different programs (which may compose accents differently)
// gives the same key.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bs::strong {

// The NFC form of a UTF-8 password; nothing when the text is not valid UTF-8.
std::optional<std::string> NormalisePassword(std::string_view utf8);

// The number of Unicode characters of the password's NFC form; nothing when it is not UTF-8.
std::optional<std::size_t> PasswordCharacters(std::string_view utf8);

} // namespace bs::strong
