// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/Settings.h"

#include <limits>

#include "common/ShortString.h"
#include "config/MasterPassword.h"
#include "platform/Platform.h"

namespace bs {
namespace {

// value stays -1 for a non-digit and is returned as -1. A letter at or above the base is also
// refused: base 10 turns 'a' (10) into -1, while base 16 reads 'B' as 11.
int DigitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

// The digits as an unsigned number; nullopt when a character is no digit, there is none, or
// the value exceeds limit.
std::optional<std::uint64_t> ParseDigits(std::string_view digits, int base, std::uint64_t limit) {
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int digit = DigitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        // limit is checked after every digit, so value is at most 0xFFFFFFFF before the next step.
        // Times 16 plus 15 still fits in 64 bits.
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

std::string ReadSettingValue(Platform& platform, const std::string& file, const std::string& key) {
    std::string value = platform.ReadProfileString(file, kSettingsSection, key, "");
    // Keeps at most 1023 characters, what a 1024-character buffer holds beside its terminating
    // zero.
    if (value.size() > kProfileBufferSize - 1)
        value.resize(kProfileBufferSize - 1);
    return value;
}

const char* BoolText(bool value) {
    return value ? "1" : "0";
}

} // namespace

std::string SettingsFilePath(const std::string& configDir) {
    // An empty directory gives the bare file name, and a trailing '/' is not doubled.
    if (configDir.empty())
        return kSettingsFileName;
    if (configDir.back() == '/')
        return configDir + kSettingsFileName;
    return configDir + "/" + kSettingsFileName;
}

std::optional<std::int32_t> ParseProfileInteger(std::string_view text) {
    // Exactly "0x" is too short for this branch and fails as decimal, because 'x' is no digit.
    // "0xFFFFFFFF" is read as the bit pattern -1.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const auto value = ParseDigits(text.substr(2), 16, 0xFFFFFFFFu);
        if (!value)
            return std::nullopt;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(*value));
    }
    bool negative = false;
    // A sign is taken only before decimal digits: "+0x10" fails, and "-" alone leaves no digits,
    // so it gives nullopt.
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // The negative limit is one larger: "-2147483648" is accepted, while "2147483648" exceeds
    // 2147483647 and gives nullopt.
    const std::uint64_t limit =
        negative ? std::uint64_t{1} << 31 : std::uint64_t{std::numeric_limits<std::int32_t>::max()};
    const auto value = ParseDigits(text, 10, limit);
    if (!value)
        return std::nullopt;
    const auto magnitude = static_cast<std::int64_t>(*value);
    // Negation happens in 64 bits, so a magnitude of 2^31 becomes -2147483648 without overflow
    // before the narrowing.
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

bool ReadBoolSetting(Platform& platform, const std::string& file, const std::string& key,
                     bool defaultValue) {
    const auto number = ParseProfileInteger(ReadSettingValue(platform, file, key));
    // "1", "0x1" and "-5" read as true. "0" reads as false. Text such as "yes" or an empty value
    // falls back to defaultValue.
    return number ? *number != 0 : defaultValue;
}

bool ReadAutoEncrypt(Platform& platform, const std::string& file) {
    return ReadBoolSetting(platform, file, kAutoEncryptKey, false);
}

bool ReadTrashFilesForEngine(Platform& platform, const std::string& file) {
    return ReadBoolSetting(platform, file, kTrashFilesKey, true);
}

std::string ReadMasterPasswordCode(Platform& platform, const std::string& file) {
    return Short(ReadSettingValue(platform, file, kPasswordKey));
}

bool HasMasterPassword(Platform& platform, const std::string& file) {
    // A code that matches no password would refuse every new folder for good.
    return IsWellFormedMasterPasswordCode(ReadMasterPasswordCode(platform, file));
}

bool WriteMasterPasswordCode(Platform& platform, const std::string& file, std::string_view code) {
    // The code is cut as on reading, so what is written reads back unchanged through
    // ReadMasterPasswordCode.
    return platform.WriteProfileString(file, kSettingsSection, kPasswordKey, Short(code));
}

Settings LoadSettings(Platform& platform, const std::string& file) {
    Settings settings;
    settings.AutoEncrypt = ReadBoolSetting(platform, file, kAutoEncryptKey, false);
    settings.TrashFiles = ReadBoolSetting(platform, file, kTrashFilesKey, false);
    settings.MasterPasswordCode = ReadMasterPasswordCode(platform, file);
    return settings;
}

bool SaveSettings(Platform& platform, const std::string& file, const Settings& settings) {
    // The "1"/"0" written here read back through ParseProfileInteger as 1 and 0. && skips the
    // later writes once one fails.
    return platform.WriteProfileString(file, kSettingsSection, kAutoEncryptKey,
                                       BoolText(settings.AutoEncrypt)) &&
           platform.WriteProfileString(file, kSettingsSection, kTrashFilesKey,
                                       BoolText(settings.TrashFiles)) &&
           platform.WriteProfileString(file, kSettingsSection, kPasswordKey,
                                       Short(settings.MasterPasswordCode));
}

std::string UnableToWriteMessage(const std::string& path) {
    return "Unable to write to " + path;
}

} // namespace bs
