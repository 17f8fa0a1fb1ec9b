// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The wipe list: before an encryption commits, each drive's folder directory gets
// <FileId>.WIP, naming the plain files the wipe will remove on that drive and what each of
// them was when it was archived (docs/format.md). The wipe is then part of the commit: a run
// cut short after its commit is finished from the list by the next start or the next command on
// the folder. While a file is wiped it lies under a remnant name of the folder, so that a file
// half overwritten never keeps its real name.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Context.h"
#include "platform/Platform.h"

namespace bs {

// Version 2 adds the run's tag to the header; version 1 lists (no tag) are still read.
inline constexpr std::int32_t kWipeListVersion = 2;

struct WipeEntry {
    std::string path; // the file's real name
    // What the file was when it was archived; none when it changed while it was read (such a
    // file is never wiped).
    std::optional<FileIdentity> identity;
    std::int32_t attributes = 0; // before the run, given back to a file that is kept
    std::int32_t mode = -1;      // permission bits before the run; -1 unknown
};

struct WipeList {
    // Random digits of the run, part of every remnant name: a file of the user's that is named
    // like a remnant of another run is never in the way. Empty in lists of version 1.
    std::string tag;
    std::vector<std::string> directories; // the folder's directories on the drive
    std::vector<WipeEntry> files;
};

std::string WipeListFile(char letter, const std::string& fileId); // X:\Brackenshade.DIR\id.WIP

// The name a listed file is wiped under: ".<FileId>.<tag>.<index>" in the file's own directory
// (".<FileId>.<index>" without a tag), index its place in the list (from 0).
std::string RemnantPath(const std::string& path, const std::string& fileId, std::size_t index,
                        const std::string& tag = {});

// Writes the list and makes it durable (its data and its name); false when it could not.
bool WriteWipeList(const EngineContext& context, char letter, const std::string& fileId,
                   const WipeList& list);

// Reads a list written for this drive; false when it is damaged, of another version, or names a
// path outside the directories it lists.
bool ReadWipeList(Platform& platform, char letter, const std::string& fileId, WipeList& out);

void RemoveWipeList(const EngineContext& context, char letter, const std::string& fileId);

} // namespace bs
