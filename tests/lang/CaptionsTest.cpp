// SPDX-License-Identifier: GPL-3.0-or-later
#include "lang/Captions.h"

#include "lang/Catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace bs {
namespace {

// Find scans Captions() in order for the first entry whose CaptionKey equals key. On a miss it
// records a non-fatal failure and returns an empty default entry, so the calling test keeps
// running and its later expectations fail against that empty entry.
const CaptionEntry& Find(std::string_view key) {
    for (const CaptionEntry& entry : Captions())
        if (CaptionKey(entry) == key)
            return entry;
    ADD_FAILURE() << "no caption " << key;
    // The function-local static outlives the call, so the returned reference stays valid; every
    // miss returns this same object.
    static const CaptionEntry none;
    return none;
}

// Caption is Find followed by CaptionText, so an unknown key has already added a failure before
// any text is compared.
std::string Caption(std::string_view key, Language language) {
    return CaptionText(Find(key), language);
}

// Each entry is checked three ways: its key is unique in the whole table, it is a Window exactly
// when it has no control name, and it is a Tab exactly when its tab index is non-negative.
TEST(Captions, EveryFormHasAllItsCaptionsOnce) {
    std::map<std::string, int> perOwner;
    std::set<std::string> keys;
    for (const CaptionEntry& entry : Captions()) {
        // insert returns false in second for a key already present, and the key is streamed so the
        // duplicate is named.
        EXPECT_TRUE(keys.insert(CaptionKey(entry)).second) << CaptionKey(entry);
        ++perOwner[std::string(entry.owner)];
        EXPECT_EQ(entry.kind == CaptionKind::Window, entry.control.empty()) << CaptionKey(entry);
        EXPECT_EQ(entry.kind == CaptionKind::Tab, entry.tab >= 0) << CaptionKey(entry);
    }
    // The map comparison fails on a different count and also on an owner that is missing or extra,
    // so adding or removing a caption on a form changes its number here.
    const std::map<std::string, int> expected = {
        {"TForm_Main", 12}, // six tray-menu items and six captions of the window
        {"TForm_ChangePassword", 7},
        {"TFormNewFolder", 8},
        {"TForm_ChangeCreatePassword", 6},
        {"TForm_Setup", 22},
        {"TForm_ReplaceFile", 7},
        {"TForm_Crypting", 1},
        {"TForm_VerifyPassword", 6},
        {"TForm_CheckCreatePassword", 5},
        {"TForm_FirstMasterPassword", 6},
        {"TForm_About", 3},
        {"TForm_RecoveryKey", 5},
        {"TForm_RecoverFolder", 8},
    };
    EXPECT_EQ(perOwner, expected);
}

// A non-empty text is required in every language, with the web-site item excused. The text for no
// language (nullopt) must equal the designed text, and the designed text must equal the English
// one.
TEST(Captions, EveryCaptionHasATextInEveryLanguageAndADesignedText) {
    for (const CaptionEntry& entry : Captions()) {
        // The web-site item shows the build's web address, which may be none.
        for (Language language : kLanguages)
            EXPECT_TRUE(entry.webSite || !CaptionText(entry, language).empty())
                << CaptionKey(entry) << " " << LanguageName(language);
        EXPECT_EQ(CaptionText(entry, std::nullopt), entry.designed);
        EXPECT_EQ(entry.designed, CaptionText(entry, Language::English)) << CaptionKey(entry);
    }
}

// The expected values pin the tables byte for byte, including where the Spanish About menu item
// and About button differ, where the German window title is the English one, and where the German
// and Dutch tab captions differ in spacing.
TEST(Captions, KeepTheQuirksOfTheTables) {
    EXPECT_EQ(Caption("TForm_Main.About", Language::Spanish), "Aceca de");
    EXPECT_EQ(Caption("TForm_Main.Button_About", Language::Spanish), "&Acerca de");
    EXPECT_EQ(Caption("TForm_Setup.Caption", Language::German), "Settings for Brackenshade");
    EXPECT_EQ(Caption("TForm_Setup.TabbedNotebook[1]", Language::German),
              "Brackenshade&Einstellungen");
    EXPECT_EQ(Caption("TForm_Setup.TabbedNotebook[1]", Language::Dutch),
              "Brackenshade &Instellingen");
    EXPECT_EQ(Caption("TForm_VerifyPassword.Caption", Language::English), "Enter password ");
    EXPECT_EQ(Caption("TForm_VerifyPassword.Caption", Language::Dutch), "Wachtwoord");
    EXPECT_EQ(Caption("TForm_VerifyPassword.Caption", Language::German), "Kennwort - ");
    EXPECT_EQ(Caption("TFormNewFolder.Label_Name", Language::German), "gesch\xFCtzte Ordner&name:");
    EXPECT_EQ(Caption("TForm_Main.Line", Language::Dutch), "-");
    for (Language language : kLanguages)
        EXPECT_EQ(Caption("TForm_Main.Caption", language), "Brackenshade");
}

// Accented letters are written as single code-page-1252 bytes with hex escapes. A literal is split
// right after an escape such as "\xDC" "ber" because a hex escape takes every following hex digit,
// and b, e and a would otherwise join it.
TEST(Captions, AccentedCaptionsAreCodePage1252Bytes) {
    EXPECT_EQ(Caption("TForm_ChangeCreatePassword.Caption", Language::German),
              "\xC4ndern des Master-Kennworts");
    EXPECT_EQ(Caption("TForm_Main.About", Language::German), "\xDC"
                                                             "ber");
    EXPECT_EQ(Caption("TForm_Setup.Button_Delete", Language::German), "&L\xF6schen");
    EXPECT_EQ(Caption("TForm_Setup.TabbedNotebook[0]", Language::Spanish),
              "Par\xE1metros de la Carpeta &Protegida");
    EXPECT_EQ(Caption("TForm_ReplaceFile.Label_ReplaceQuestion", Language::Spanish),
              "\xBF"
              "Desea reemplazar el archivo existente?");
    EXPECT_EQ(Caption("TForm_Setup.CheckBox_AutoEncrypt", Language::Spanish),
              "&Encriptar autom\xE1ticamente todas las carpetas al salir de Windows");
    EXPECT_EQ(Caption("TForm_CheckCreatePassword.Label_Please", Language::Dutch),
              "Voer het hoofdwachtwoord in om een nieuwe beveiligde map te cre\xEB"
              "ren.");
    EXPECT_EQ(Caption("TForm_VerifyPassword.Label_Password", Language::Spanish), "Co&ntrase\xF1"
                                                                                 "a:");
    EXPECT_EQ(Caption("TForm_Crypting.Button_Cancel", Language::Dutch), "&Annuleer");
}

TEST(Captions, TheWebSiteItemShowsTheWebAddressInEveryLanguage) {
    const CaptionEntry& site = Find("TForm_Main.InternetSite");
    EXPECT_TRUE(site.webSite);
    EXPECT_EQ(site.kind, CaptionKind::MenuItem);
    // Empty unless the build is given one; the program then shows no web-site item.
    for (Language language : kLanguages)
        EXPECT_EQ(CaptionText(site, language), WebSiteCaption());
    // Entries are compared by address, so the web-site flag must be set on this one entry and on
    // no other.
    for (const CaptionEntry& entry : Captions())
        EXPECT_EQ(entry.webSite, &entry == &site) << CaptionKey(entry);
}

} // namespace
} // namespace bs
