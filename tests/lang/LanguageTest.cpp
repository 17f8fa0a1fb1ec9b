// SPDX-License-Identifier: GPL-3.0-or-later
#include "lang/Language.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace bs {
namespace {

TEST(LanguageFromName, FollowsTheNameRules) {
    const struct {
        std::string name;
        std::optional<Language> expected;
    } cases[] = {
        {"english", Language::English},
        {"ENGLISH", Language::English},
        {"EnGlIsH", Language::English},
        {"dutch", Language::Dutch},
        {"German", Language::German},
        {"sPANISH", Language::Spanish},
        {" english", std::nullopt},
        {"english ", std::nullopt},
        {"english\t", std::nullopt},
        {"eng", std::nullopt},
        {"en", std::nullopt},
        {"englis", std::nullopt},
        {"englishh", std::nullopt},
        {"nederlands", std::nullopt},
        {"deutsch", std::nullopt},
        {"espanol", std::nullopt},
        {"french", std::nullopt},
        {"", std::nullopt},
        // Only A-Z are folded: an accented or other non-ASCII byte never becomes a letter.
        {"\xC9nglish", std::nullopt},
        {std::string("english\0", 8), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageFromName(c.name), c.expected) << '"' << c.name << '"';
}

TEST(LanguageFromName, LongNamesAreCutToAShortStringAndMatchNothing) {
    // The name passes through a short string of 255 characters; what is beyond is ignored, so
    // a 255-character prefix decides. No prefix of that length can be a language name.
    EXPECT_EQ(LanguageFromName("english" + std::string(300, ' ')), std::nullopt);
    EXPECT_EQ(LanguageFromName(std::string(255, 'a') + "english"), std::nullopt);
    EXPECT_EQ(LanguageFromName(std::string(1000, 'E')), std::nullopt);
}

TEST(LanguageName, IsTheNameThatSelectsTheLanguage) {
    for (Language language : kLanguages)
        EXPECT_EQ(LanguageFromName(LanguageName(language)), language);
}

TEST(LanguageNameFromLocale, MapsTheFirstNonEmptyVariable) {
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    } cases[] = {
        {"", "", "", "english"},
        {"", "", "nl_NL.UTF-8", "dutch"},
        {"", "", "nl_BE@euro", "dutch"},
        {"", "", "de_DE.UTF-8", "german"},
        {"", "", "de_CH", "german"},
        {"", "", "es_ES.UTF-8", "spanish"},
        {"", "", "es_MX", "spanish"},
        {"", "", "es", "spanish"},
        {"", "", "en_US.UTF-8", "english"},
        {"", "", "fr_FR.UTF-8", "english"},
        {"", "", "C", "english"},
        {"", "", "POSIX", "english"},
        {"", "", "C.UTF-8", "english"},
        // A longer code that merely begins with a known one is another language.
        {"", "", "nds_DE.UTF-8", "english"},
        {"", "", "dsb_DE", "english"},
        // LC_ALL before LC_MESSAGES before LANG, whatever the later ones say.
        {"de_DE.UTF-8", "nl_NL.UTF-8", "es_ES.UTF-8", "german"},
        {"", "nl_NL.UTF-8", "es_ES.UTF-8", "dutch"},
        {"C", "nl_NL.UTF-8", "es_ES.UTF-8", "english"},
        {"", "en_GB.UTF-8", "de_DE.UTF-8", "english"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageNameFromLocale(c.lcAll, c.lcMessages, c.lang), c.expected)
            << c.lcAll << " / " << c.lcMessages << " / " << c.lang;
}

// GNU's priority list comes first, as gettext reads it: its first entry in one of the four
// languages decides, and only while the locale is not "C".
TEST(LanguageNameFromLocale, TheLanguageListComesFirst) {
    const struct {
        const char* language;
        const char* lcAll;
        const char* lang;
        const char* expected;
    } cases[] = {
        {"de_DE:de", "", "en_US.UTF-8", "german"},
        {"de_DE:de", "nl_NL.UTF-8", "en_US.UTF-8", "german"},
        {"fr_FR:fr:es", "", "en_US.UTF-8", "spanish"}, // French is none of the four: the next
        {"fr_FR:fr", "", "nl_NL.UTF-8", "dutch"},      // none at all: the locale decides
        {"en_GB:de", "", "nl_NL.UTF-8", "english"},
        {"::nl", "", "de_DE.UTF-8", "dutch"},
        {"de", "C", "", "english"}, // the "C" locale ignores the list
        {"de", "", "POSIX", "english"},
        {"de", "", "", "english"},
        {"", "", "es_ES.UTF-8", "spanish"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageNameFromLocale(c.language, c.lcAll, "", c.lang), c.expected)
            << c.language << " / " << c.lcAll << " / " << c.lang;
}

TEST(LanguageNameFromLocale, ReadsTheEnvironment) {
    const auto saved = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto lcAll = saved("LC_ALL"), lcMessages = saved("LC_MESSAGES"), lang = saved("LANG");
    const auto language = saved("LANGUAGE");
    unsetenv("LANGUAGE");

    unsetenv("LC_ALL");
    setenv("LC_MESSAGES", "", 1);
    setenv("LANG", "es_AR.UTF-8", 1);
    EXPECT_EQ(LanguageNameFromLocale(), "spanish");
    setenv("LC_MESSAGES", "nl_NL.UTF-8", 1);
    EXPECT_EQ(LanguageNameFromLocale(), "dutch");
    setenv("LC_ALL", "de_AT.UTF-8", 1);
    EXPECT_EQ(LanguageNameFromLocale(), "german");
    setenv("LANGUAGE", "es_ES:de", 1);
    EXPECT_EQ(LanguageNameFromLocale(), "spanish");

    const auto restore = [](const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    };
    restore("LC_ALL", lcAll);
    restore("LC_MESSAGES", lcMessages);
    restore("LANG", lang);
    restore("LANGUAGE", language);
}

} // namespace
} // namespace bs
