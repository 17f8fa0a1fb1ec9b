// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file "Brackenshade.INI" as any text: the three settings as their readers see
// them, the configuration dialog's LoadSettings, the integer form of the values, the master
// password's code matched against entries, and the INI writer: a value written is the value
// read back, and the other keys keep theirs.
//
// A first line "section<TAB>key<TAB>value" (the rest of the file as usual) also names an entry
// to write, so that odd names and values reach the writer.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "common/ShortString.h"
#include "config/MasterPassword.h"
#include "config/Settings.h"
#include "platform/LinuxPlatform.h"
#include "platform/Profile.h"
#include "support/TempDrives.h"

namespace {

using namespace bs;

constexpr const char* kKeys[] = {kAutoEncryptKey, kTrashFilesKey, kPasswordKey};

struct World {
    TempDrives drives; // its private configuration directory holds the file
    std::string file = drives.ConfigDir() + "/" + kSettingsFileName;
};

World& TheWorld() {
    fuzz::PreferMemoryBackedTemp();
    static World world;
    return world;
}

// The integer of a value, by the standard library: "0x"/"0X" and at least one more character
// is hexadecimal (32 bits), anything else decimal with an optional sign (signed 32 bits); the
// whole text must be the number.
std::optional<std::int32_t> ReferenceInteger(std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const std::string_view digits = text.substr(2);
        std::uint32_t value = 0;
        const auto [end, error] = std::from_chars(digits.begin(), digits.end(), value, 16);
        if (error != std::errc() || end != digits.end())
            return std::nullopt;
        return static_cast<std::int32_t>(value);
    }
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text[0] == '-')
            return std::nullopt;
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), value, 10);
    if (error != std::errc() || end != text.end())
        return std::nullopt;
    return value;
}

std::string Trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t\r") - first + 1));
}

// The password a well-formed code carries, when every one of its characters can be had.
std::optional<std::string> DecodeMasterPassword(const std::string& code) {
    if (!IsWellFormedMasterPasswordCode(code))
        return std::nullopt;
    const std::size_t m = static_cast<unsigned char>(code[1]) - 33;
    const std::size_t count = (code.size() - m - 1) / 3;
    std::string password;
    for (std::size_t j = 0; j < count; ++j) {
        const int high = static_cast<unsigned char>(code[m + 3 + 3 * j]);
        const int low = static_cast<unsigned char>(code[m + 4 + 3 * j]);
        if (high == 0 || low == 0)
            return std::nullopt; // no character gives a nibble of -1
        password += static_cast<char>((high - 1) % 16 * 16 + (low - 1) % 16);
    }
    return password;
}

void CheckMasterPassword(const std::string& code) {
    const bool wellFormed = IsWellFormedMasterPasswordCode(code);
    for (const std::string& entry : {std::string(), std::string("a"), code})
        FUZZ_CHECK(wellFormed || !MatchMasterPassword(code, entry),
                   "a code that is not well formed matched");
    if (const auto password = DecodeMasterPassword(code)) {
        FUZZ_CHECK(MatchMasterPassword(code, *password), "the code's own password");
        FUZZ_CHECK(!MatchMasterPassword(code, *password + "x"), "a longer entry matched");
        if (!password->empty()) {
            std::string other = *password;
            other.back() = static_cast<char>(other.back() ^ 0x20);
            FUZZ_CHECK(!MatchMasterPassword(code, other), "another last character matched");
        }
    }
    // Encoding a password taken from the code matches it, within the characters promised. (The
    // code of an empty password is shorter than 4 characters for one count in three, and master
    // passwords have at least 8 characters: empty ones are left out.)
    const std::string password = code.substr(0, 32);
    if (password.empty())
        return;
    const std::string encoded = EncodeMasterPasswordWithCurrentSeed(password);
    FUZZ_CHECK(MatchMasterPassword(encoded, password), "an encoded password does not match");
    for (char c : encoded)
        FUZZ_CHECK(static_cast<unsigned char>(c) >= 33 && static_cast<unsigned char>(c) <= 112,
                   "a code character outside 33..112");
}

// Writes one entry and proves it: a writable entry is written and reads back (values are
// trimmed), an unwritable one leaves the file alone, and the settings' other keys keep their
// values.
void CheckWrite(Platform& platform, const std::string& file, const std::string& section,
                const std::string& key, const std::string& value) {
    auto read = [&](const std::string& s, const std::string& k) {
        return platform.ReadProfileString(file, s, k, "\x01missing");
    };
    std::vector<std::string> others;
    for (const char* other : kKeys)
        others.push_back(read(kSettingsSection, other));
    const std::string textBefore = fuzz::ReadHostFile(file);

    const bool written = platform.WriteProfileString(file, section, key, value);
    FUZZ_CHECK(written == IsWritableProfileEntry(section, key, value),
               "write of [" + section + "] " + key + "=" + value);
    if (!written) {
        FUZZ_CHECK(fuzz::ReadHostFile(file) == textBefore, "a refused write changed the file");
        return;
    }
    FUZZ_CHECK(read(section, key) == Trimmed(value),
               "[" + section + "] " + key + "=" + value + " reads back as " + read(section, key));
    const bool sameSection = EqualsIgnoringAsciiCase(Trimmed(section), kSettingsSection);
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
        if (sameSection && EqualsIgnoringAsciiCase(Trimmed(key), kKeys[i]))
            continue;
        FUZZ_CHECK(read(kSettingsSection, kKeys[i]) == others[i],
                   std::string("writing ") + key + " changed " + kKeys[i]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& world = TheWorld();
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(world.file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        FUZZ_CHECK(static_cast<bool>(out.flush()), "cannot write the input");
    }
    Platform& platform = world.drives.Platform();

    // The readers of the three keys.
    for (const char* key : kKeys) {
        std::string raw = platform.ReadProfileString(world.file, kSettingsSection, key, "");
        FUZZ_CHECK(raw == FindProfileValue(text, kSettingsSection, key).value_or(""),
                   "the file and the text disagree");
        raw.resize(std::min(raw.size(), kProfileBufferSize - 1));
        const auto number = ParseProfileInteger(raw);
        FUZZ_CHECK(number == ReferenceInteger(raw), "integer of '" + raw + "'");
        for (bool defaultValue : {false, true})
            FUZZ_CHECK(ReadBoolSetting(platform, world.file, key, defaultValue) ==
                           (number ? *number != 0 : defaultValue),
                       std::string("boolean ") + key);
    }
    const Settings settings = LoadSettings(platform, world.file);
    FUZZ_CHECK(settings.AutoEncrypt ==
                   ReadBoolSetting(platform, world.file, kAutoEncryptKey, false),
               "LoadSettings AutoEncrypt");
    FUZZ_CHECK(settings.TrashFiles == ReadBoolSetting(platform, world.file, kTrashFilesKey, false),
               "LoadSettings TrashFiles");
    FUZZ_CHECK(settings.MasterPasswordCode == ReadMasterPasswordCode(platform, world.file) &&
                   settings.MasterPasswordCode.size() <= 255,
               "LoadSettings Password");
    CheckMasterPassword(settings.MasterPasswordCode);

    // The writer: what SaveSettings writes, then an entry the input names.
    CheckWrite(platform, world.file, kSettingsSection, kAutoEncryptKey,
               settings.AutoEncrypt ? "0" : "1");
    CheckWrite(platform, world.file, kSettingsSection, kPasswordKey, settings.MasterPasswordCode);
    const std::string firstLine = text.substr(0, text.find('\n'));
    const auto tab1 = firstLine.find('\t');
    const auto tab2 = tab1 == std::string::npos ? tab1 : firstLine.find('\t', tab1 + 1);
    if (tab2 != std::string::npos)
        CheckWrite(platform, world.file, firstLine.substr(0, tab1),
                   firstLine.substr(tab1 + 1, tab2 - tab1 - 1), firstLine.substr(tab2 + 1));
    return 0;
}
