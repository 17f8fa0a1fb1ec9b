#include "lang/Language.h"

#include "common/ShortString.h"

#include <cstdlib>

namespace bs {

namespace {

constexpr std::array<std::string_view, kLanguageCount> kNames = {"english", "dutch", "german",
                                                                 "spanish"};

std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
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
    // "nl_BE.UTF-8@euro": the language code is what comes before territory, codeset and
    // modifier.
    const std::string code = AsciiLower(locale.substr(0, locale.find_first_of("_.@")));
    if (code == "nl")
        return std::string(LanguageName(Language::Dutch));
    if (code == "de")
        return std::string(LanguageName(Language::German));
    if (code == "es")
        return std::string(LanguageName(Language::Spanish));
    return std::string(LanguageName(Language::English));
}

std::string LanguageNameFromLocale() {
    return LanguageNameFromLocale(Environment("LC_ALL"), Environment("LC_MESSAGES"),
                                  Environment("LANG"));
}

} // namespace bs
