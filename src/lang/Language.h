// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four user-interface languages and how a language name or the desktop's locale picks one.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bs {

// The order is the order in which names are compared; the value indexes per-language tables.
enum class Language { English, Dutch, German, Spanish };

inline constexpr std::size_t kLanguageCount = 4;
inline constexpr std::array<Language, kLanguageCount> kLanguages = {
    Language::English, Language::Dutch, Language::German, Language::Spanish};

constexpr std::size_t LanguageIndex(Language language) {
    return static_cast<std::size_t>(language);
}

// "english", "dutch", "german" or "spanish".
std::string_view LanguageName(Language language);

// The name passes through a short string (cut to 255 characters), only A-Z are lower-cased, and
// the result must equal one of the four names exactly: spaces, abbreviations or any other
// difference select nothing.
std::optional<Language> LanguageFromName(std::string_view name);

// The language name the desktop's locale asks for: the first non-empty of LC_ALL, LC_MESSAGES
// and LANG decides; its language code "nl" gives "dutch", "de" "german", "es" "spanish", and
// anything else (or no locale at all) "english".
std::string LanguageNameFromLocale(std::string_view lcAll, std::string_view lcMessages,
                                   std::string_view lang);
// The same with GNU's priority list first, as gettext reads it: LANGUAGE ("de_DE:de:en") names
// languages in order of preference; its first entry in one of the four languages decides.
// Like gettext, the list counts only when the locale above is not "C" or "POSIX" (or unset),
// and a list with none of the four leaves the choice to the locale.
std::string LanguageNameFromLocale(std::string_view language, std::string_view lcAll,
                                   std::string_view lcMessages, std::string_view lang);
// The same, reading the four variables from the environment.
std::string LanguageNameFromLocale();

} // namespace bs
