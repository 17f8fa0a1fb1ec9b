// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The translated captions of the windows, controls, tray-menu items and notebook tabs.
#include "lang/Language.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bs {

enum class CaptionKind {
    Window,   // the form's own title; control is empty
    Control,  // a button, label, check box or group box
    MenuItem, // an item of the main window's tray menu PopupMenu_Tray
    Tab,      // the tab text of page `tab` of the notebook named by control
};

struct CaptionEntry {
    std::string_view owner;   // the form's class, e.g. "TForm_Setup"
    std::string_view control; // the control's or menu item's name; empty for a window
    CaptionKind kind = CaptionKind::Control;
    int tab = -1;         // page index for CaptionKind::Tab, else -1
    bool webSite = false; // takes the web-site caption given at start-up in every language
    std::array<std::string, kLanguageCount> texts; // code page 1252, indexed by LanguageIndex
    std::string designed; // code page 1252: the caption the form shows when no language applies
};

// Every translated caption, form by form. Controls without an entry (the About box's product
// name and version) keep their designed captions.
const std::vector<CaptionEntry>& Captions();

// The entry's text in a language; with no language, the designed caption.
const std::string& CaptionText(const CaptionEntry& entry, std::optional<Language> language);

// "Owner.Control"; "Owner.Caption" for a window's title, "Owner.Notebook[page]" for a tab.
std::string CaptionKey(const CaptionEntry& entry);

} // namespace bs
