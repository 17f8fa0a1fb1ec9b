// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's entry in the desktop's autostart directory (XDG autostart):
// a program that encrypts folders when the session ends must be running then, so it can ask to
// be started at every login.
#include <string>

namespace bs {

// $XDG_CONFIG_HOME/autostart/brackenshade.desktop, with ~/.config for an unset or relative
// XDG_CONFIG_HOME.
std::string AutostartEntryPath();

// Whether the entry exists and is not switched off (Hidden=true or
// X-GNOME-Autostart-enabled=false, as desktops write it).
bool AutostartEnabled(const std::string& entryPath = AutostartEntryPath());

// Writes the entry, starting `program`, or removes it. False when the file could not be
// written or removed.
bool SetAutostart(bool enabled, const std::string& program,
                  const std::string& entryPath = AutostartEntryPath());

} // namespace bs
