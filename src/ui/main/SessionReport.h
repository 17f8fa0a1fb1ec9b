// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the end of the session could not do, told where somebody may still read it: every
// collected message and every folder left unencrypted on standard error (the session's log,
// the journal), and the folders in a desktop notification when a notification service answers.
// The same is recorded in the configuration directory, beside the settings, and shown in a
// message box at the next start of the program: at the end of a session the screen may be gone
// before anybody reads it.
#include <string>
#include <vector>

#include "ui/common/MessageBox.h"

class QWidget;

namespace bs {

class Platform;

// Nothing is reported when both lists are empty. Texts are code page 1252.
void ReportSessionEnd(const std::vector<RecordedBox>& messages,
                      const std::vector<std::string>& notEncrypted);

inline constexpr const char* kSessionEndFileName = "SessionEnd.ini";
// The record's file in the configuration directory (a host path).
std::string SessionEndFilePath(const std::string& configDir);

// Keeps the report for the next start, in place of an earlier one that was never shown; when
// both lists are empty an earlier record goes and nothing is written. False when the record
// cannot be written.
bool RecordSessionEnd(Platform& platform, const std::string& file,
                      const std::vector<RecordedBox>& messages,
                      const std::vector<std::string>& notEncrypted);

struct SessionEndRecord {
    std::vector<std::string> notEncrypted; // folder names
    std::vector<std::string> messages;     // "caption: text", one line each
    bool Empty() const { return notEncrypted.empty() && messages.empty(); }
};
SessionEndRecord ReadSessionEndRecord(Platform& platform, const std::string& file);

// At a start: shows a recorded report in a message box and removes the record once the box
// has been answered (a box that the end of a session closes unseen keeps it). False when
// nothing was recorded.
bool ShowRecordedSessionEnd(Platform& platform, const std::string& file, QWidget* owner);

} // namespace bs
