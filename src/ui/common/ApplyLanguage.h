// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The start-up's language step: the help file beside the program, then every text slot and
// every caption of the main window, its tray menu and the dialogs in the chosen language.
// It needs the main window and all dialogs to exist (see ui/common/Forms.h), so it is part of
// the Qt program, not of the plain catalogue.
#include <string>
#include <string_view>

namespace bs {

// Runs once, after every form has been created and before the event loop. The help file is
// set whatever the name is. A name that is not "english", "dutch", "german" or "spanish"
// (only A-Z are folded to lower case; spaces or abbreviations do not match) leaves every slot
// empty and every caption as the forms were designed; otherwise the tray menu's web-site item
// takes webSiteCaption. Both texts are code page 1252 and pass through short strings.
void ApplyLanguage(std::string_view languageName, std::string_view webSiteCaption);

// The help file's full path: the directory of the running program's file (its path up to and
// including the last '/'; empty when that path is unknown) followed by "Brackenshade.chm".
std::string ProgramHelpFile();

} // namespace bs
