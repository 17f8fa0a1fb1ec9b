// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Wiping the files of one drive's wipe list, for the encryption's clean-up and for a wipe
// finished after a crash: every file the list still recognises is renamed to its remnant name
// and the names are flushed; then every remnant is overwritten, the patterns flushed, and the
// remnants removed and their removal flushed. A crash at any moment leaves each file either
// untouched under its real name or under its remnant name, never half overwritten under its
// real name.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/WipeList.h"

namespace bs {

class TFolder;

// How a file under its real name is recognised as the one archived.
enum class WipeCheck {
    // During the run: exactly as it was read, its change time included.
    Exact,
    // After a crash: the same file with the same size and last write, and as many names. The
    // change time is not compared: a rename the crash took back moves it, the contents stay.
    SameContents,
};

struct WipeReport {
    std::vector<std::string> changed; // kept: no longer (or never) what was archived
    bool failed = false;              // some file that should go is still there
    // The files (device, inode) whose names the wipes of this run took so far: a file with a
    // name on another drive of the folder (two drives on one file system) has one name fewer
    // and a new change time when the next drive's list comes to it, and is still the same.
    std::set<std::pair<std::uint64_t, std::uint64_t>> taken;
};

// folder: the folder whose FileId names the remnants (it shows the wipe's warnings). onFile runs
// once per listed file, before it is overwritten (or would have been).
void WipeListedFiles(TFolder& folder, const WipeList& list, WipeCheck check,
                     const std::function<void()>& onFile, WipeReport& report);

// Writes the marker file into a directory of an encrypted folder; failures are ignored.
void WriteMarkerFile(const EngineContext& context, const std::string& directory);

} // namespace bs
