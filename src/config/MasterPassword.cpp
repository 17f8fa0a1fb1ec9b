// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/MasterPassword.h"

#include <cstddef>
#include <optional>

#include "common/Random.h"
#include "common/ShortString.h"

namespace bs {
namespace {

constexpr int kCodeBase = 33; // the lowest character of a code

char Filler() {
    return static_cast<char>(Random(60) + kCodeBase);
}

// Four bits of a password character, lifted by 32 times a random 1, 2 or 3.
char Nibble(int bits) {
    return static_cast<char>(bits + 1 + 32 * (Random(3) + 1));
}

int Byte(char c) {
    return static_cast<unsigned char>(c);
}

// Where the encoded password of a code lies: the 0-based index of the first high-bits
// character and the number of password characters.
struct CodeLayout {
    std::size_t first;
    std::size_t count;
};

// The count character's m and the length give the layout; nullopt when that layout would
// reach before the count character or beyond the end of the code.
std::optional<CodeLayout> LayoutOf(std::string_view code) {
    if (code.size() < 4)
        return std::nullopt;
    const long fillers = Byte(code[1]) - kCodeBase;
    const long triples = static_cast<long>(code.size()) - fillers - 1;
    if (fillers < 0 || triples < 0)
        return std::nullopt;
    const long count = triples / 3;
    // The last low-bits character sits at 1-based position 2 + m + 3L.
    if (2 + fillers + 3 * count > static_cast<long>(code.size()))
        return std::nullopt;
    return CodeLayout{static_cast<std::size_t>(fillers) + 3, static_cast<std::size_t>(count)};
}

} // namespace

std::string EncodeMasterPassword(std::string_view password) {
    Randomize();
    return EncodeMasterPasswordWithCurrentSeed(password);
}

std::string EncodeMasterPasswordWithCurrentSeed(std::string_view password) {
    std::string code = "*";
    const int fillers = Random(3) + 1;
    code += static_cast<char>(fillers + kCodeBase);
    for (int i = 0; i < fillers; ++i)
        code += Filler();
    for (char c : password) {
        code += Filler();
        code += Nibble(Byte(c) / 16);
        code += Nibble(Byte(c) % 16);
    }
    return Short(code);
}

bool IsWellFormedMasterPasswordCode(std::string_view code) {
    return LayoutOf(code).has_value();
}

bool MatchMasterPassword(std::string_view code, std::string_view entered) {
    const auto layout = LayoutOf(code);
    if (!layout || entered.size() != layout->count)
        return false;
    for (std::size_t j = 0; j < layout->count; ++j) {
        const std::size_t at = layout->first + 3 * j;
        const int high = (Byte(code[at]) - 1) % 16;
        const int low = (Byte(code[at + 1]) - 1) % 16;
        if (high * 16 + low != Byte(entered[j]))
            return false;
    }
    return true;
}

} // namespace bs
