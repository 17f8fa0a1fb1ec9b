// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/strong/StrongPassword.h"

#include <cstdint>
#include <cstdlib>
#include <uninorm.h>
#include <unistr.h>
#include <vector>

#include "cipher/strong/Sodium.h"

namespace bs::strong {

std::optional<std::string> NormalisePassword(std::string_view utf8) {
    const auto* input = reinterpret_cast<const std::uint8_t*>(utf8.data());
    if (u8_check(input, utf8.size()) != nullptr)
        return std::nullopt;
    // A buffer of our own that is large enough for any NFC result, so that the password never
    // lands in memory we cannot wipe.
    std::vector<std::uint8_t> buffer(utf8.size() * 4 + 16);
    std::size_t length = buffer.size();
    std::uint8_t* result = u8_normalize(UNINORM_NFC, input, utf8.size(), buffer.data(), &length);
    if (result == nullptr) {
        WipeBytes(buffer.data(), buffer.size());
        return std::nullopt;
    }
    std::string normalised(reinterpret_cast<const char*>(result), length);
    WipeBytes(result, length);
    if (result != buffer.data())
        std::free(result);
    WipeBytes(buffer.data(), buffer.size());
    return normalised;
}

std::optional<std::size_t> PasswordCharacters(std::string_view utf8) {
    auto normalised = NormalisePassword(utf8);
    if (!normalised)
        return std::nullopt;
    const std::size_t count =
        u8_mbsnlen(reinterpret_cast<const std::uint8_t*>(normalised->data()), normalised->size());
    WipeBytes(normalised->data(), normalised->size());
    return count;
}

} // namespace bs::strong
