// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's texts are code page 1252; widgets show Unicode. These convert at the widget.
#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "lang/Language.h"

class QWidget;

namespace bs {

// A code-page-1252 text as a widget shows it.
QString Qs(std::string_view cp1252);
// What a widget holds, in code page 1252 ("?" for a character the code page lacks).
std::string Cp(const QString& text);

// Writes the captions of one form from the caption table: the window title, the texts of
// buttons, labels, check boxes and group boxes, the tray menu's items and notebook tabs, found
// by objectName. With no language the designed captions are written; webSiteCaption (when
// given) is the text of the item that takes the web-site address.
void SetFormCaptions(QWidget* form, std::string_view owner, std::optional<Language> language,
                     const std::optional<std::string>& webSiteCaption = std::nullopt);

} // namespace bs
