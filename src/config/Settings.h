// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings file "Brackenshade.INI" in the configuration directory: section "Settings" with
// the keys "AutoEncrypt", "TrashFiles" (booleans stored as "1"/"0") and "Password" (the master
// password's code). Every access goes to the file through the platform's profile functions;
// nothing is cached here.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bs {

class Platform;

inline constexpr const char* kSettingsFileName = "Brackenshade.INI";
inline constexpr const char* kSettingsSection = "Settings";
inline constexpr const char* kAutoEncryptKey = "AutoEncrypt";
inline constexpr const char* kTrashFilesKey = "TrashFiles";
inline constexpr const char* kPasswordKey = "Password";

// A profile value is read into a buffer of this many characters, the terminating zero included.
inline constexpr std::size_t kProfileBufferSize = 1024;

// The full path of the settings file in the configuration directory (a host path).
std::string SettingsFilePath(const std::string& configDir);

// A profile value as an integer: a text longer than two characters that begins with "0x" or
// "0X" is hexadecimal (at most 32 bits, taken as a signed 32-bit pattern), anything else
// decimal with an optional sign (within the signed 32-bit range). The whole text must be the
// number: spaces, trailing characters or an overflow make it no number (nullopt).
std::optional<std::int32_t> ParseProfileInteger(std::string_view text);

// A boolean of section "Settings": true when the value is a nonzero number, false when it is
// zero, defaultValue when the file, section or key is missing or the value is no number.
bool ReadBoolSetting(Platform& platform, const std::string& file, const std::string& key,
                     bool defaultValue);

// The session-end reader: "AutoEncrypt", default false.
bool ReadAutoEncrypt(Platform& platform, const std::string& file);
// The encryption engine's reader: "TrashFiles", default true (the configuration dialog's
// default is false, see LoadSettings).
bool ReadTrashFilesForEngine(Platform& platform, const std::string& file);

// The stored master-password code, cut to a short string; empty when there is none.
std::string ReadMasterPasswordCode(Platform& platform, const std::string& file);
// Whether the file holds a well-formed master-password code (the first run asks for one when
// not: a malformed code counts as none).
bool HasMasterPassword(Platform& platform, const std::string& file);
// Writes only the "Password" key (the first master password, the command-line tool's
// master-password command); false when it cannot be written.
bool WriteMasterPasswordCode(Platform& platform, const std::string& file, std::string_view code);

// What the configuration dialog holds of the file.
struct Settings {
    bool AutoEncrypt = false;
    bool TrashFiles = false;
    std::string MasterPasswordCode; // at most 255 characters
};

// The configuration dialog's reading: "AutoEncrypt" (default false), "TrashFiles" (default
// false), "Password" (default empty, cut to 255 characters), in this order.
Settings LoadSettings(Platform& platform, const std::string& file);

// Writes "AutoEncrypt", "TrashFiles" ("1"/"0") and "Password", in this order, stopping at the
// first write that fails: false then, and the keys written before it stay written. The caller
// reports UnableToWriteMessage(file).
bool SaveSettings(Platform& platform, const std::string& file, const Settings& settings);

// "Unable to write to " followed by the path.
std::string UnableToWriteMessage(const std::string& path);

} // namespace bs
