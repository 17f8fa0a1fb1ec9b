// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Cp1252.h"

namespace bs {
namespace {

// Unicode characters of the bytes 0x80..0x9F; the rest of 1252 equals Latin-1.
constexpr char32_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Encodes one code point in one to four bytes by range; for example 0xE9 is below 0x800, so it
// becomes 0xC0|3 and 0x80|0x29, the bytes C3 A9. Cp1252ToUtf8 only passes values below 0x10000, so
// the four-byte branch is not reached from there.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes one UTF-8 character at s[i]; advances i. Returns false for an invalid sequence
// (i then moves past one byte).
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& c) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra;
    char32_t min;
    if (b0 < 0x80) {
        c = b0;
        ++i;
        return true;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        c = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        c = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        c = b0 & 0x07;
        min = 0x10000;
    } else {
        ++i;
        return false;
    }
    // The lead byte and its extra continuation bytes must all lie inside s; a sequence cut short
    // at the end fails here.
    if (i + extra >= s.size()) {
        ++i;
        return false;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        // Each following byte must have the form 10xxxxxx; six bits of each are shifted into c.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), values beyond 0x10FFFF
    // and surrogate halves.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += extra + 1;
    return true;
}

} // namespace

std::u32string Cp1252ToUnicode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        // Only 0x80..0x9F need the table; every other byte is the code point of the same number.
        out.push_back((b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char32_t(b));
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    // Bytes from 0x80 up grow to two or three bytes, so the size is a guess that saves some
    // reallocation.
    out.reserve(text.size() + text.size() / 4);
    for (char32_t c : Cp1252ToUnicode(text))
        AppendUtf8(out, c);
    return out;
}

bool UnicodeToCp1252(char32_t c, char& out) {
    // ASCII and 0xA0..0xFF map to themselves; any other code point must be found among the 32
    // table entries.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        out = static_cast<char>(c);
        return true;
    }
    for (int k = 0; k < 32; ++k) {
        if (kHigh[k] == c) {
            out = static_cast<char>(0x80 + k);
            return true;
        }
    }
    return false;
}

bool Utf8ToCp1252(std::string_view utf8, std::string& out) {
    out.clear();
    out.reserve(utf8.size());
    bool exact = true;
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = 0;
        char b = '?';
        // A failed decode moves i on by only one byte, so each byte of a broken sequence becomes
        // its own '?'.
        if (!DecodeUtf8(utf8, i, c) || !UnicodeToCp1252(c, b)) {
            exact = false;
            b = '?';
        }
        out.push_back(b);
    }
    return exact;
}

std::string Utf8ToCp1252Visible(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t start = i;
        char32_t c = 0;
        char b = '?';
        // After a failed decode i has moved one byte, so start names the single byte shown, for
        // example as "<xE9>".
        if (!DecodeUtf8(utf8, i, c)) {
            const auto byte = static_cast<unsigned char>(utf8[start]);
            out += std::string("<x") + kHex[byte >> 4] + kHex[byte & 15] + ">";
        } else if (UnicodeToCp1252(c, b)) {
            out.push_back(b);
        } else {
            std::string digits;
            // Hex digits are built from the lowest up and padded to at least four: 0x100 becomes
            // "0100", while 0x1F600 keeps its five.
            for (char32_t v = c; v != 0 || digits.size() < 4; v >>= 4)
                digits.insert(digits.begin(), kHex[v & 15]);
            out += "<U+" + digits + ">";
        }
    }
    return out;
}

// Converts in the same way but drops the flag telling whether every character converted exactly.
std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    Utf8ToCp1252(utf8, out);
    return out;
}

} // namespace bs
