// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The language tables as written in the sources (UTF-8). The catalogue converts them to code
// page 1252 once; the tests read them to prove that conversion exact.
#include "lang/Captions.h"
#include "lang/Language.h"

#include <array>
#include <span>
#include <string_view>

namespace bs::catalogue_data {

using Utf8Texts = std::array<std::string_view, kLanguageCount>; // indexed by LanguageIndex

struct SlotRow {
    std::string_view owner; // "Global" or the form's class
    std::string_view slot;
    Utf8Texts texts;
};

struct CaptionRow {
    std::string_view owner;
    std::string_view control;
    CaptionKind kind;
    int tab;
    bool webSite;
    Utf8Texts texts;
};

std::span<const SlotRow> SlotRows();
std::span<const CaptionRow> CaptionRows();

} // namespace bs::catalogue_data
