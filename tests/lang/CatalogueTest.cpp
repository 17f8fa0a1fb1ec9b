// SPDX-License-Identifier: GPL-3.0-or-later
#include "lang/Catalogue.h"

#include "common/Cp1252.h"
#include "lang/Captions.h"
#include "lang/CatalogueData.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace bs {
namespace {

// Runs f on a fresh object of every struct of text slots.
template <class F> void ForEveryTextsStruct(F&& f) {
    // Each call passes a value-initialised temporary of one texts struct to the generic f, which
    // is instantiated per struct and can read Texts::kOwner. A struct not listed here is skipped
    // by every test that walks the structs through this helper.
    f(GlobalTexts{});
    f(MainTexts{});
    f(ChangePasswordTexts{});
    f(ChangeCreatePasswordTexts{});
    f(SetupTexts{});
    f(FirstMasterPasswordTexts{});
}

// Key builds the "Owner.Slot" form under which the source rows, the visited set and
// CatalogueListing are matched.
std::string Key(std::string_view owner, std::string_view slot) {
    return std::string(owner) + "." + std::string(slot);
}

// The source table in code page 1252, by "Owner.Slot".
std::map<std::string, catalogue_data::Utf8Texts> SourceRows() {
    // emplace keeps the first row of a repeated key and returns false for the later one, which the
    // expectation reports, so a duplicate row never silently replaces another.
    std::map<std::string, catalogue_data::Utf8Texts> rows;
    for (const auto& row : catalogue_data::SlotRows())
        EXPECT_TRUE(rows.emplace(Key(row.owner, row.slot), row.texts).second)
            << "duplicate row " << Key(row.owner, row.slot);
    return rows;
}

// Global fills a fresh GlobalTexts for the language and copies the text of the slot with the given
// name. An unknown name leaves the result empty rather than failing, so a misspelt slot shows up
// as a mismatch against the expected text.
std::string Global(Language language, std::string_view slot) {
    GlobalTexts texts;
    ApplyTexts(language, texts);
    std::string result;
    ForEachSlot(texts, [&](std::string_view name, const auto& s) {
        if (name == slot)
            result = s.Text();
    });
    return result;
}

// The slots and the source rows are matched in both directions: each slot is visited once and has
// exactly one row, and afterwards each row must belong to a visited slot.
TEST(Catalogue, EverySlotIsVisitedOnceAndHasExactlyOneRow) {
    const auto rows = SourceRows();
    std::set<std::string> visited;
    ForEveryTextsStruct([&](auto texts) {
        using Texts = decltype(texts);
        std::size_t bytes = 0;
        ForEachSlot(texts, [&](std::string_view name, auto& slot) {
            bytes += sizeof(slot);
            EXPECT_TRUE(visited.insert(Key(Texts::kOwner, name)).second)
                << "visited twice: " << Key(Texts::kOwner, name);
            EXPECT_EQ(rows.count(Key(Texts::kOwner, name)), 1u)
                << "no text for " << Key(Texts::kOwner, name);
        });
        // A member left out of ForEachSlot would never be filled: the visited slots must make
        // up the whole struct.
        EXPECT_EQ(bytes, sizeof(Texts)) << Texts::kOwner;
    });
    // This is the reverse direction: a row whose key no struct visits would be dead text, and it
    // is named here.
    for (const auto& [key, texts] : rows)
        EXPECT_EQ(visited.count(key), 1u) << "row without a slot: " << key;
}

// For each language, every struct is filled and each slot is checked against the row's text for
// that language, converted from UTF-8 to code page 1252. That text must be non-empty, must be no
// longer than kCapacity, and must come back unchanged from the slot.
TEST(Catalogue, EveryTextFitsItsSlotIsNotEmptyAndIsStoredExactly) {
    const auto rows = SourceRows();
    for (Language language : kLanguages) {
        ForEveryTextsStruct([&](auto texts) {
            using Texts = decltype(texts);
            ApplyTexts(language, texts);
            ForEachSlot(texts, [&](std::string_view name, const auto& slot) {
                const std::string key = Key(Texts::kOwner, name);
                const auto row = rows.find(key);
                // ASSERT_NE inside the lambda returns only from the lambda, so the remaining slots
                // are still checked after a missing row.
                ASSERT_NE(row, rows.end()) << key;
                // LanguageIndex picks the language's column from the row's UTF-8 texts.
                const std::string expected = Utf8ToCp1252(row->second[LanguageIndex(language)]);
                EXPECT_FALSE(expected.empty()) << key << " " << LanguageName(language);
                EXPECT_LE(expected.size(), slot.kCapacity) << key << " " << LanguageName(language);
                EXPECT_EQ(slot.Text(), expected) << key << " " << LanguageName(language);
            });
        });
    }
}

// The two-argument Utf8ToCp1252 reports success as a bool and writes into out, which is reused.
// This applies to the slot rows and to the caption rows alike, so any source text with a character
// outside code page 1252 fails and is named with its key.
TEST(Catalogue, EverySourceTextHasAnExactCodePage1252Form) {
    std::string out;
    for (const auto& row : catalogue_data::SlotRows())
        for (std::string_view text : row.texts)
            EXPECT_TRUE(Utf8ToCp1252(text, out)) << Key(row.owner, row.slot) << ": " << text;
    for (const auto& row : catalogue_data::CaptionRows())
        for (std::string_view text : row.texts)
            EXPECT_TRUE(Utf8ToCp1252(text, out)) << Key(row.owner, row.control) << ": " << text;
}

// Spanish is applied first, so the check shows that applying no language clears slots already
// filled and does not merely leave fresh slots empty.
TEST(Catalogue, NoLanguageEmptiesEverySlot) {
    ForEveryTextsStruct([&](auto texts) {
        ApplyTexts(Language::Spanish, texts);
        ApplyTexts(std::nullopt, texts);
        ForEachSlot(texts, [&](std::string_view name, const auto& slot) {
            EXPECT_EQ(slot.Text(), "") << name;
        });
    });
}

// SelectLanguage works on the process-wide Texts(). A valid name in upper case returns the
// language and fills them. A name with a trailing space returns nullopt and empties every slot,
// including the German ones filled just before, so the two halves of this test must run in this
// order.
TEST(Catalogue, SelectLanguageFillsTheProcessWideSlotsOrLeavesThemEmpty) {
    EXPECT_EQ(SelectLanguage("GERMAN"), Language::German);
    EXPECT_EQ(Texts().Text_Encrypting.Text(), "Verschl\xFCssele...");
    EXPECT_EQ(Texts().Title_BadPassword.Text(), "Ung\xFCltiges Passwort");

    EXPECT_EQ(SelectLanguage("german "), std::nullopt);
    std::size_t slots = 0;
    ForEachSlot(Texts(), [&](std::string_view name, const auto& slot) {
        ++slots;
        EXPECT_EQ(slot.Text(), "") << name;
    });
    // Requiring more than 38 visits keeps the emptiness check from passing on a walk that visits
    // nothing.
    EXPECT_GT(slots, 38u);
}

TEST(Catalogue, KeepsTheQuirksOfTheTables) {
    // Both the length and the bytes are pinned; the German sentence runs straight into the English
    // words after it.
    const std::string missingDir3 = Global(Language::German, "Text_MissingDir3");
    EXPECT_EQ(missingDir3.size(), 138u);
    EXPECT_EQ(missingDir3, " existiert nicht. Die Verschl\xFCsselung kann erst durchgef\xFChrt "
                           "werden, wenn dieser Fehler in der Konfiguration behoben "
                           "wurde.does not exist.");

    // In every language, Msg_PathTooLong ends with a carriage return and has no line feed. German
    // names 256 characters and every other language names 254.
    for (Language language : kLanguages) {
        const std::string path = Global(language, "Msg_PathTooLong");
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.back(), '\r') << LanguageName(language);
        EXPECT_EQ(path.find('\n'), std::string::npos);
        const bool german = language == Language::German;
        EXPECT_EQ(path.find("256") != std::string::npos, german) << LanguageName(language);
        EXPECT_EQ(path.find("254") != std::string::npos, !german) << LanguageName(language);
    }
    EXPECT_EQ(Global(Language::German, "Msg_PathTooLong"),
              "Der Pfad ist zu lang. Es k\xF6nnen maximal 256 Zeichen verwendet werden.\r");

    // The prefixes differ in their trailing separator: Dutch has only a space, while English has "
    // - ".
    EXPECT_EQ(Global(Language::Dutch, "Text_PasswordTitlePrefix"), "Wachtwoord ");
    EXPECT_EQ(Global(Language::English, "Text_PasswordTitlePrefix"), "Enter Password - ");
    EXPECT_EQ(Global(Language::Spanish, "Title_Checksum"), "Brackenshade - Checksummafel");
    EXPECT_EQ(Global(Language::German, "Text_EncryptedWith"),
              "Der Inhalt dieses Verzeichnisseswurde verschl\xFCsselt mit ");
    EXPECT_EQ(Global(Language::German, "Text_NoSpace2"), "zum Fortsetzen.");
}

TEST(Catalogue, AccentedTextsAreCodePage1252Bytes) {
    EXPECT_EQ(Global(Language::German, "Text_Cleaning"), "R\xE4ume auf...");
    EXPECT_EQ(Global(Language::German, "Text_EncryptedMarker"), "VERSCHL\xDCSSELT");
    EXPECT_EQ(Global(Language::German, "Msg_CannotOpenFolder"), "Ordner konnte nicht ge\xF6"
                                                                "ffnet werden");
    EXPECT_EQ(Global(Language::Spanish, "Msg_WrongPasswordEntered"),
              "\xA1Introdujo una contrase\xF1"
              "a incorrecta!");
    EXPECT_EQ(Global(Language::Spanish, "Text_EncryptedWith"),
              "El contenido de este directorio est\xE1 encriptado con ");
    EXPECT_EQ(Global(Language::Spanish, "Text_PasswordTitlePrefix"), "Introduzca contrase\xF1"
                                                                     "a - ");
    EXPECT_EQ(Global(Language::Dutch, "Msg_CannotRemoveEncrypted"),
              "Kan enkele bestanden die momenteel versleuteld zijn niet verwijderen");

    // One SetupTexts is reused across languages, and each ApplyTexts overwrites the slots, so
    // every expectation reads the language applied most recently before it.
    SetupTexts setup;
    ApplyTexts(Language::Spanish, setup);
    EXPECT_EQ(setup.Setup_Msg_DeleteFolder.Text(), "\xBF"
                                                   "Desea borrar la carpeta?");
    EXPECT_EQ(setup.Setup_Msg_LocalDisksOnly.Text(), "S\xF3lo se pueden elegir discos locales.");
    EXPECT_EQ(setup.Setup_Msg_RootDir.Text(), "\xA1La ra\xEDz de un disco no se puede encriptar!");
    ApplyTexts(Language::German, setup);
    EXPECT_EQ(setup.Setup_Msg_DeleteFolder.Text(), "M\xF6"
                                                   "chten Sie den Ordner l\xF6schen?");
    // The line breaks inside these messages are bare carriage returns, with no line feeds.
    EXPECT_EQ(setup.Setup_Msg_WindowsDir.Text(),
              "Sie k\xF6nnen das Windowsverzeichnis oder ein Unterverzeichnis \rvon Windows nicht "
              "verschl\xFCsseln. M\xF6glich ist aber das\rVerschl\xFCsseln von Ordnern in Windows");
    ApplyTexts(Language::Dutch, setup);
    EXPECT_EQ(setup.Setup_Msg_WindowsDir.Text(),
              "U kunt de Windows directory of een van de onderliggende \rdirectorys niet "
              "versleutelen. Opmerking: U kunt de Werkmap van  \rWindows wel versleutelen");
    ApplyTexts(Language::English, setup);
    EXPECT_EQ(setup.Text_DirInOtherFolder.Text(),
              "This directory contains at least one directory that already exists in the folder:");

    // The same reuse applies here: the Dutch expectations must come before Spanish is applied.
    ChangeCreatePasswordTexts master;
    ApplyTexts(Language::Dutch, master);
    EXPECT_EQ(master.Msg_PasswordTooShort2.Text(), "Wachtwoord dient minimaal 8 karaters te zijn.");
    EXPECT_EQ(master.Msg_CannotChangePassword.Text(),
              "Kan het wachtwoord niet wijzigen!\r\rVoer het nieuwe wachtwoord opnieuw in "
              "(minimaal 8 karakters).");
    ApplyTexts(Language::Spanish, master);
    EXPECT_EQ(master.Title_BadPassword2.Text(), "Contrase\xF1"
                                                "a Incorrecta");
}

// The English help text is checked in full. Then, in every language, both help texts must end with
// the support address. ASSERT_GT keeps the substr start in range and, when the address is empty,
// still demands a non-empty text.
TEST(Catalogue, HelpMessagesEndWithTheSupportAddress) {
    // Empty unless the build is given one: the texts then end where the address would stand.
    const std::string support = SupportAddress();
    MainTexts main;
    ApplyTexts(Language::English, main);
    EXPECT_EQ(main.Text_NoHtmlHelp.Text(),
              "This computer does not support HTML Help.\r\rTo install "
              "HTML Help, download HHUPD.EXE from:\r         " +
                  support);
    EXPECT_EQ(main.Caption_DecryptButton.Text(), "&Decrypt");
    // The same MainTexts is refilled for each language, so each pass overwrites the previous one's
    // texts.
    for (Language language : kLanguages) {
        ApplyTexts(language, main);
        for (const std::string& text :
             {main.Text_NoHtmlHelp.Text(), main.Text_BrowserNoHtmlHelp.Text()}) {
            ASSERT_GT(text.size(), support.size());
            EXPECT_EQ(text.substr(text.size() - support.size()), support);
        }
    }
    ApplyTexts(Language::German, main);
    EXPECT_EQ(main.Caption_EncryptButton.Text(), "&Verschl\xFCsseln");
    const std::string browser = main.Text_BrowserNoHtmlHelp.Text();
    // The German browser text must end with a carriage return, the German lead-in and the address,
    // not merely with the address.
    EXPECT_TRUE(browser.ends_with("\rWeitere Informationen finden Sie unter: " + support))
        << browser;
}

TEST(Catalogue, AddedTextsExistInEveryLanguage) {
    // Spot checks of the texts this program adds; completeness is proven above.
    EXPECT_EQ(Global(Language::English, "Msg_FileTooLarge"),
              "This file is too large to be encrypted (2 GB or more). Nothing was changed.");
    EXPECT_EQ(Global(Language::German, "Msg_FileTooLarge"),
              "Diese Datei ist zu gro\xDF zum Verschl\xFCsseln (2 GB oder mehr). Es wurde nichts "
              "ge\xE4ndert.");
    EXPECT_EQ(Global(Language::Spanish, "Title_NoSystemTray"),
              "Brackenshade - Sin \xE1rea de notificaci\xF3n");
    for (Language language : kLanguages) {
        // Both messages must keep a %s in every language, because FillPlaceholder puts the path
        // there.
        EXPECT_NE(Global(language, "Msg_UnableToWrite").find("%s"), std::string::npos);
        EXPECT_NE(Global(language, "Msg_CannotOpenFile").find("%s"), std::string::npos);
    }
}

// One word for one thing: the German captions say "Kennwort", and so does every German text the
// program added. Only the messages the catalogue was given with "Passwort" keep it.
TEST(Catalogue, GermanSaysKennwortExceptInTheGivenMessages) {
    // Only these keys may contain "Passw" in German. Every other German listing entry that
    // contains it is collected, converted to UTF-8 for a readable message, and all offenders are
    // reported at once by comparing with an empty vector.
    const std::set<std::string> given = {
        "Global.Msg_WrongPasswordEntered",
        "Global.Title_WrongPassword",
        "Global.Title_BadPassword",
        "Global.Msg_PasswordTooShort",
        "Global.Msg_MustConfirmPassword",
        "TForm_ChangePassword.Msg_CannotChangePassword",
        "TForm_ChangePassword.Title_CannotChangePassword",
        "TForm_ChangePassword.Msg_WrongPasswordChange",
        "TForm_ChangePassword.Title_WrongPasswordChange",
        "TForm_ChangeCreatePassword.Msg_CannotChangePassword",
        "TForm_ChangeCreatePassword.Title_CannotChangePassword",
        "TForm_ChangeCreatePassword.Msg_WrongPasswordChange",
        "TForm_ChangeCreatePassword.Title_WrongPasswordChange",
        "TForm_ChangeCreatePassword.Msg_PasswordTooShort2",
        "TForm_ChangeCreatePassword.Title_BadPassword2",
    };
    std::vector<std::string> saying;
    for (const auto& [name, text] : CatalogueListing(Language::German))
        if (text.find("Passw") != std::string::npos && !given.contains(name))
            saying.push_back(name + ": " + Cp1252ToUtf8(text));
    EXPECT_EQ(saying, std::vector<std::string>{});
}

// Only the first %s is replaced. Placeholders inside the inserted value are copied verbatim rather
// than expanded, as in "%s%d", and a text with no %s is returned unchanged.
TEST(Catalogue, FillPlaceholderReplacesTheFirstPlaceholderOnly) {
    EXPECT_EQ(FillPlaceholder("Unable to write to %s", "C:\\x\\Brackenshade.INI"),
              "Unable to write to C:\\x\\Brackenshade.INI");
    EXPECT_EQ(FillPlaceholder("Die Datei %s kann", "%s%d"), "Die Datei %s%d kann");
    EXPECT_EQ(FillPlaceholder("no placeholder", "x"), "no placeholder");
}

// The slot keys are gathered from all six structs. Then, for no language and for each of the four
// languages, the listing size must equal the slot count plus the caption count, and no key may
// appear twice.
TEST(CatalogueListing, ListsEverySlotAndCaptionOnceUnderItsOwner) {
    std::set<std::string> slotKeys;
    ForEveryTextsStruct([&](auto texts) {
        ForEachSlot(texts, [&](std::string_view name, auto&) {
            slotKeys.insert(Key(decltype(texts)::kOwner, name));
        });
    });

    for (std::optional<Language> language :
         {std::optional<Language>(), std::optional(Language::English),
          std::optional(Language::Dutch), std::optional(Language::German),
          std::optional(Language::Spanish)}) {
        const auto listing = CatalogueListing(language);
        ASSERT_EQ(listing.size(), slotKeys.size() + Captions().size());
        std::set<std::string> keys;
        for (const auto& [key, text] : listing) {
            EXPECT_TRUE(keys.insert(key).second) << "duplicate " << key;
            // Without a language the slots are empty and the captions are as designed.
            // The web-site item shows the build's web address, which may be none.
            if (!language && slotKeys.count(key))
                EXPECT_EQ(text, "") << key;
            else if (key == "TForm_Main.InternetSite")
                EXPECT_EQ(text, WebSiteCaption()) << key;
            else
                EXPECT_FALSE(text.empty()) << key;
        }
    }

    // The German listing is turned into a map for lookup by key; its entries must agree with the
    // texts that Global and Caption give for the same keys.
    const auto german = CatalogueListing(Language::German);
    const std::map<std::string, std::string> byKey(german.begin(), german.end());
    EXPECT_EQ(byKey.at("Global.Text_MissingDir3").size(), 138u);
    EXPECT_EQ(byKey.at("TForm_ChangeCreatePassword.Title_CannotChangePassword"),
              "Falsches Passwort");
    EXPECT_EQ(byKey.at("TForm_Setup.TabbedNotebook[1]"), "Brackenshade&Einstellungen");
    EXPECT_EQ(byKey.at("TForm_Setup.Caption"), "Settings for Brackenshade");
    EXPECT_EQ(byKey.at("TForm_Main.About"), "\xDC"
                                            "ber");

    // Without a language, the captions show their designed texts, the slots are empty and the
    // web-site item still shows WebSiteCaption().
    const auto unknown = CatalogueListing(std::nullopt);
    const std::map<std::string, std::string> designed(unknown.begin(), unknown.end());
    EXPECT_EQ(designed.at("TForm_VerifyPassword.Caption"), "Enter password ");
    EXPECT_EQ(designed.at("Global.Text_Encrypting"), "");
    EXPECT_EQ(designed.at("TForm_Main.InternetSite"), WebSiteCaption());
}

} // namespace
} // namespace bs
