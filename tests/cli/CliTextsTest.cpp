// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's own texts in the four languages, and a box's text put on one line.
#include <gtest/gtest.h>

#include <set>

#include "cli/CliTexts.h"
#include "cli/ProgressLine.h"
#include "cli/TerminalUi.h"

namespace bs::cli {
namespace {

// The placeholders a text uses.
std::multiset<char> Placeholders(const std::string& text) {
    std::multiset<char> found;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9')
            found.insert(text[i + 1]);
    return found;
}

TEST(CliTexts, EveryTextExistsInEveryLanguageWithTheSamePlaceholders) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(CliText::Count); ++i) {
        const auto id = static_cast<CliText>(i);
        SCOPED_TRACE(i);
        // Placeholders left as they are show in the text.
        const std::string english = TrIn(Language::English, id, {"%1", "%2", "%3"});
        EXPECT_FALSE(english.empty());
        for (Language language : kLanguages) {
            const std::string text = TrIn(language, id, {"%1", "%2", "%3"});
            EXPECT_FALSE(text.empty()) << LanguageName(language);
            EXPECT_EQ(Placeholders(text), Placeholders(english)) << text;
        }
    }
    EXPECT_EQ(
        TrIn(Language::German, CliText::SummaryEncrypted, {"216 Dateien", "1.00 GiB", "0:04"}),
        "216 Dateien verschlüsselt, 1.00 GiB in 0:04");
    EXPECT_EQ(TrIn(Language::English, CliText::PromptPasswordFor, {"Letters"}),
              "Password for Letters");
}

// The tool's German says "Kennwort", as the program's German captions do.
TEST(CliTexts, GermanSaysKennwort) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(CliText::Count); ++i) {
        const std::string text =
            TrIn(Language::German, static_cast<CliText>(i), {"%1", "%2", "%3"});
        EXPECT_EQ(text.find("Passw"), std::string::npos) << i << ": " << text;
    }
}

TEST(CliTexts, SizesAreNamedInBinaryUnits) {
    EXPECT_EQ(FormatBytes(812), "812 B");
    EXPECT_EQ(FormatBytes(4096), "4.00 KiB");
    EXPECT_EQ(FormatBytes(1024LL * 1024 * 1024), "1.00 GiB");
    EXPECT_EQ(FormatBytes(12LL * 1024 * 1024 + 300 * 1024), "12.3 MiB");
}

TEST(CliTexts, ABoxsTextIsOneLine) {
    struct Case {
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        {"Wrong password entered!", "Wrong password entered!"},
        // A second sentence after the break.
        {"Can not change the password!\r\rEnter new password again.",
         "Can not change the password! Enter new password again."},
        // A subject after a text that ends in a colon.
        {"already exists in the folder:\r\rFirst", "already exists in the folder: First"},
        {"Still encrypted:\r\rFold: D:", "Still encrypted: Fold: D:"},
        // A subject after a sentence: in parentheses.
        {"Please try again.\r\rDocs", "Please try again. (Docs)"},
        // Several items.
        {"These files changed.\r\rC:\\a.txt\rC:\\b.txt",
         "These files changed. (C:\\a.txt; C:\\b.txt)"},
        // One break inside the text.
        {"Cannot remove the file\r\nC:\\x.txt", "Cannot remove the file: C:\\x.txt"},
        {"Line one.\rLine two", "Line one. Line two"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatMessage("Title", c.text), std::string("Title: ") + c.line) << c.text;
}

} // namespace
} // namespace bs::cli
