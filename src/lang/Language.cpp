// SPDX-License-Identifier: GPL-3.0-or-later
#include "lang/Language.h"

#include "common/ShortString.h"

#include <cstdlib>

namespace bs {

namespace {

// The order must match the enum: LanguageIndex turns a Language into its position here, and
// LanguageFromName compares against these entries in that order.
constexpr std::array<std::string_view, kLanguageCount> kNames = {"english", "dutch", "german",
                                                                 "spanish"};

// An unset variable comes back as an empty view, which the locale functions treat the same as one
// set to nothing.
std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// The language a locale name ("nl_BE.UTF-8@euro") speaks, when it is one of the four: its code
// is what comes before territory, codeset and modifier.
std::optional<Language> LanguageOfCode(std::string_view locale) {
    // With no separator, find_first_of returns npos and the whole name is the code. The
    // lower-casing lets "NL_be" match as well, while "C" becomes "c" and matches nothing.
    const std::string code = AsciiLower(locale.substr(0, locale.find_first_of("_.@")));
    if (code == "en")
        return Language::English;
    if (code == "nl")
        return Language::Dutch;
    if (code == "de")
        return Language::German;
    if (code == "es")
        return Language::Spanish;
    return std::nullopt;
}

} // namespace

std::string_view LanguageName(Language language) {
    return kNames[LanguageIndex(language)];
}

std::optional<Language> LanguageFromName(std::string_view name) {
    const std::string lowered = AsciiLower(Short(name));
    for (Language language : kLanguages)
        if (lowered == kNames[LanguageIndex(language)])
            return language;
    return std::nullopt;
}

std::string LanguageNameFromLocale(std::string_view lcAll, std::string_view lcMessages,
                                   std::string_view lang) {
    std::string_view locale = !lcAll.empty() ? lcAll : !lcMessages.empty() ? lcMessages : lang;
    return std::string(LanguageName(LanguageOfCode(locale).value_or(Language::English)));
}

std::string LanguageNameFromLocale(std::string_view language, std::string_view lcAll,
                                   std::string_view lcMessages, std::string_view lang) {
    const std::string_view locale = !lcAll.empty()        ? lcAll
                                    : !lcMessages.empty() ? lcMessages
                                                          : lang;
    if (!locale.empty() && locale != "C" && locale != "POSIX") {
        while (!language.empty()) {
            // Example: "xx:de_DE:en" first tries "xx" (no match), then "de_DE", and returns
            // "german". An empty entry, as in "::de", matches nothing and is passed over.
            const std::size_t colon = language.find(':');
            if (const auto chosen = LanguageOfCode(language.substr(0, colon)))
                return std::string(LanguageName(*chosen));
            // The last entry has no colon; emptying the list ends the loop.
            language =
                colon == std::string_view::npos ? std::string_view() : language.substr(colon + 1);
        }
    }
    // No entry of the list was usable, or the list did not count, so the locale alone decides.
    return LanguageNameFromLocale(lcAll, lcMessages, lang);
}

std::string LanguageNameFromLocale() {
    return LanguageNameFromLocale(Environment("LANGUAGE"), Environment("LC_ALL"),
                                  Environment("LC_MESSAGES"), Environment("LANG"));
}

} // namespace bs
