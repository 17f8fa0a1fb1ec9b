// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Private profiles (INI files): "[Section]" lines and "Key=Value" lines. Section and key names
// compare ignoring ASCII case, values are trimmed, the first match counts.
#include <optional>
#include <string>
#include <string_view>

namespace bs {

// The value of key in section of the text; nullopt when the section or key is missing.
std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key);

// The text with key set to value: its line is replaced, or a line is added at the end of the
// section, or the section is appended. Every other line stays byte for byte.
std::string SetProfileValue(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view value);

// A name or value that would break the line structure (line breaks, '=' in a key, ']' in a
// section) cannot be written.
bool IsWritableProfileEntry(std::string_view section, std::string_view key, std::string_view value);

std::string ReadProfile(const std::string& hostPath, const std::string& section,
                        const std::string& key, const std::string& defaultValue);
// Writes through an atomic replacement; a new file is private (0600), an existing one keeps
// its permission bits. False when the file cannot be read or written.
bool WriteProfile(const std::string& hostPath, const std::string& section, const std::string& key,
                  const std::string& value);

} // namespace bs
