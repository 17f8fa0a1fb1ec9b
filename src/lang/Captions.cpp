// SPDX-License-Identifier: GPL-3.0-or-later
#include "lang/Captions.h"

#include "common/Cp1252.h"
#include "lang/CatalogueData.h"

namespace bs {

const std::vector<CaptionEntry>& Captions() {
    static const auto entries = [] {
        std::vector<CaptionEntry> result;
        for (const auto& row : catalogue_data::CaptionRows()) {
            CaptionEntry entry{row.owner, row.control, row.kind, row.tab, row.webSite, {}, {}};
            for (std::size_t i = 0; i < kLanguageCount; ++i)
                entry.texts[i] = Utf8ToCp1252(row.texts[i]);
            // The forms are designed with the English captions (the web-site item with the
            // address itself), so a program without a language still reads sensibly.
            entry.designed = entry.texts[LanguageIndex(Language::English)];
            result.push_back(std::move(entry));
        }
        return result;
    }();
    return entries;
}

const std::string& CaptionText(const CaptionEntry& entry, std::optional<Language> language) {
    return language ? entry.texts[LanguageIndex(*language)] : entry.designed;
}

std::string CaptionKey(const CaptionEntry& entry) {
    std::string key(entry.owner);
    switch (entry.kind) {
    case CaptionKind::Window:
        return key + ".Caption";
    case CaptionKind::Tab:
        return key + "." + std::string(entry.control) + "[" + std::to_string(entry.tab) + "]";
    case CaptionKind::Control:
    case CaptionKind::MenuItem:
        break;
    }
    return key + "." + std::string(entry.control);
}

} // namespace bs
