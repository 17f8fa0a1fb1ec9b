// SPDX-License-Identifier: GPL-3.0-or-later
#include "lang/Catalogue.h"

#include "common/Cp1252.h"
#include "lang/Captions.h"
#include "lang/CatalogueData.h"

#include <map>

#ifndef BRACKENSHADE_SUPPORT
#error "BRACKENSHADE_SUPPORT (the maker's support address) must be defined by the build"
#endif
#ifndef BRACKENSHADE_WEBSITE
#error "BRACKENSHADE_WEBSITE (the program's web address) must be defined by the build"
#endif

namespace bs {

namespace {

using Cp1252Texts = std::array<std::string, kLanguageCount>;

// "Owner.Slot" -> the texts in code page 1252, converted once from the UTF-8 tables.
const std::map<std::string, Cp1252Texts, std::less<>>& SlotTable() {
    // The static is built once, on first use, and every later Fill and listing reuses the
    // converted texts.
    static const auto table = [] {
        std::map<std::string, Cp1252Texts, std::less<>> result;
        for (const auto& row : catalogue_data::SlotRows()) {
            Cp1252Texts texts;
            for (std::size_t i = 0; i < kLanguageCount; ++i)
                texts[i] = Utf8ToCp1252(row.texts[i]);
            // The key is "Owner.Slot", such as "TForm_Main.Caption_EncryptButton"; if two rows
            // give the same key, emplace keeps the first one.
            result.emplace(std::string(row.owner) + "." + std::string(row.slot), std::move(texts));
        }
        return result;
    }();
    return table;
}

// Looks each slot up under its struct's kOwner plus its name. A missing row or a text too long for
// the slot leaves the slot empty, never stale.
template <class Texts> void Fill(std::optional<Language> language, Texts& texts) {
    const auto& table = SlotTable();
    const std::string prefix = std::string(Texts::kOwner) + ".";
    ForEachSlot(texts, [&](std::string_view name, auto& slot) {
        // Without a language every slot is cleared, which gives the listing's empty slots for an
        // unknown name.
        if (!language) {
            slot.Clear();
            return;
        }
        const auto found = table.find(prefix + std::string(name));
        // Every slot has its text and every text fits (the tests prove both); should that
        // ever break, the slot is left empty rather than holding another language's text.
        if (found == table.end() || !slot.Set(found->second[LanguageIndex(*language)]))
            slot.Clear();
    });
}

// Fills a fresh local struct, so listing a language never changes the process-wide Texts().
template <class Texts>
void AppendSlots(std::optional<Language> language,
                 std::vector<std::pair<std::string, std::string>>& listing) {
    Texts texts;
    Fill(language, texts);
    ForEachSlot(texts, [&](std::string_view name, const auto& slot) {
        listing.emplace_back(std::string(Texts::kOwner) + "." + std::string(name), slot.Text());
    });
}

} // namespace

GlobalTexts& Texts() {
    // One instance for the process; SelectLanguage is what fills it.
    static GlobalTexts texts;
    return texts;
}

void ApplyTexts(std::optional<Language> language, GlobalTexts& texts) {
    Fill(language, texts);
}
void ApplyTexts(std::optional<Language> language, MainTexts& texts) {
    Fill(language, texts);
}
void ApplyTexts(std::optional<Language> language, ChangePasswordTexts& texts) {
    Fill(language, texts);
}
void ApplyTexts(std::optional<Language> language, ChangeCreatePasswordTexts& texts) {
    Fill(language, texts);
}
void ApplyTexts(std::optional<Language> language, SetupTexts& texts) {
    Fill(language, texts);
}
void ApplyTexts(std::optional<Language> language, FirstMasterPasswordTexts& texts) {
    Fill(language, texts);
}

std::optional<Language> SelectLanguage(std::string_view languageName) {
    const std::optional<Language> language = LanguageFromName(languageName);
    // An unknown name gives nullopt, and ApplyTexts then empties every global slot.
    ApplyTexts(language, Texts());
    return language;
}

// The build-time UTF-8 address is converted on each call, not cached.
std::string WebSiteCaption() {
    return Utf8ToCp1252(BRACKENSHADE_WEBSITE);
}

std::string SupportAddress() {
    return Utf8ToCp1252(BRACKENSHADE_SUPPORT);
}

// Order: the slots of each struct in declaration order, struct by struct as listed here, then
// every caption in table order.
std::vector<std::pair<std::string, std::string>>
CatalogueListing(std::optional<Language> language) {
    std::vector<std::pair<std::string, std::string>> listing;
    AppendSlots<GlobalTexts>(language, listing);
    AppendSlots<MainTexts>(language, listing);
    AppendSlots<ChangePasswordTexts>(language, listing);
    AppendSlots<ChangeCreatePasswordTexts>(language, listing);
    AppendSlots<SetupTexts>(language, listing);
    AppendSlots<FirstMasterPasswordTexts>(language, listing);
    for (const CaptionEntry& entry : Captions())
        listing.emplace_back(CaptionKey(entry), CaptionText(entry, language));
    return listing;
}

// Only the first "%s" is replaced. For example, "%s of %s" with "5" gives "5 of %s", so a text
// with two placeholders needs two calls. A "%s" inside value is not replaced, because the search
// runs once. A text without "%s" is returned unchanged.
std::string FillPlaceholder(std::string_view text, std::string_view value) {
    std::string result(text);
    const std::size_t at = result.find("%s");
    if (at != std::string::npos)
        result.replace(at, 2, value);
    return result;
}

} // namespace bs
