// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A folder whose definition files the folder set found but cannot use: folder lists show it
// with its reason instead of leaving it out, and a command that names it says why it cannot
// act rather than that there is no such folder. Nothing is ever done to it.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Context.h"
#include "engine/Folders.h"

namespace bs {

struct UnusableFolder {
    enum class Reason : std::uint8_t {
        Foreign,    // the file or the folder directory is not the user's own: not read
        Unreadable, // the file cannot be opened, or the folder directory cannot be listed
        Damaged,    // the file holds no definition that can be trusted
        Misplaced,  // another folder's or drive's file under this folder's name
    };

    Reason reason = Reason::Damaged;
    std::string fileId; // empty for a folder directory that could not be listed
    std::string name;   // code page 1252; empty where it could not be read (or not safely)
    std::string path;   // the definition file or the folder directory (a DOS path)
    std::optional<FolderFormat> format; // where the file tells it
    bool newerVersion = false;          // Damaged: a later version of the program wrote it
};

// What folder lists show for it: its name, else its FileId, else its folder directory.
std::string ShownName(const UnusableFolder& folder);
// Why it cannot be used, as the program's messages say it (the file or directory named), and
// that message's title.
std::string UnusableReasonText(const EngineContext& context, const UnusableFolder& folder);
std::string UnusableReasonTitle(const UnusableFolder& folder);
// Shows that message as an error.
void ReportUnusable(const EngineContext& context, const UnusableFolder& folder);

} // namespace bs
