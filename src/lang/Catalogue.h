// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fills the text slots from the four language tables, and lists the whole catalogue.
#include "lang/DialogTexts.h"
#include "lang/GlobalTexts.h"
#include "lang/Language.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bs {

// Writes the language's text into every slot of the struct; with no language every slot is
// emptied. Each text fits its slot (the tests prove it for every language).
void ApplyTexts(std::optional<Language> language, GlobalTexts& texts);
void ApplyTexts(std::optional<Language> language, MainTexts& texts);
void ApplyTexts(std::optional<Language> language, ChangePasswordTexts& texts);
void ApplyTexts(std::optional<Language> language, ChangeCreatePasswordTexts& texts);
void ApplyTexts(std::optional<Language> language, SetupTexts& texts);
void ApplyTexts(std::optional<Language> language, FirstMasterPasswordTexts& texts);

// LanguageFromName, then ApplyTexts on the process-wide Texts(). An unknown name leaves every
// global slot empty. Returns the language chosen.
std::optional<Language> SelectLanguage(std::string_view languageName);

// The program's web address (the tray menu's web-site item) and the maker's support address
// that ends the two help messages, both from the build configuration, in code page 1252.
std::string WebSiteCaption();
std::string SupportAddress();

// Every slot and every caption as ("Owner.Slot", text in code page 1252); Owner is "Global" or
// the form's class. With no language: empty slots and the designed captions, which is what
// the program shows for an unknown language name.
std::vector<std::pair<std::string, std::string>> CatalogueListing(std::optional<Language> language);

// Replaces the first "%s" of a catalogue text with a value (the texts are never used as printf
// formats).
std::string FillPlaceholder(std::string_view text, std::string_view value);

} // namespace bs
