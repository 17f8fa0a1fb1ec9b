// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/NameCheck.h"

#include "common/Cp1252.h"
#include "common/ShortString.h"
#include "config/FolderRules.h"

namespace bs {

bool WalkEnters(Platform& platform, const std::string& directory, const SearchRec& rec) {
    if (!(rec.Attr & faDirectory) || rec.Name == "." || rec.Name == "..")
        return false;
    return !EqualsIgnoringAsciiCase(rec.Name, kFolderDirName) || !platform.IsDriveRoot(directory);
}

std::optional<RefusedEntry> RefusedEntryOf(Platform& platform, const std::string& directory,
                                           const std::vector<SearchRec>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Listings come sorted by name, so two entries with one DOS name stand side by side.
        const bool shared = i > 0 && entries[i].Name == entries[i - 1].Name;
        RefusedEntry::Reason reason;
        if (!entries[i].NameExact || shared)
            reason = RefusedEntry::Reason::UnstorableName;
        else if (entries[i].MountPoint)
            reason = RefusedEntry::Reason::MountPoint;
        else
            continue;
        return RefusedEntry{
            reason, Utf8ToCp1252Visible(platform.HostPath(directory) + "/" + entries[i].HostName)};
    }
    return std::nullopt;
}

std::optional<RefusedEntry> FindRefusedEntry(Platform& platform,
                                             const std::vector<std::string>& directories) {
    std::vector<std::string> pending(directories.rbegin(), directories.rend());
    while (!pending.empty()) {
        const std::string directory = pending.back();
        pending.pop_back();
        std::vector<SearchRec> entries;
        platform.FindFiles(directory + "\\*.*", faAnyFile & ~faVolumeId, entries);
        if (auto refused = RefusedEntryOf(platform, directory, entries))
            return refused;
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (WalkEnters(platform, directory, *it))
                pending.push_back(directory + "\\" + it->Name);
    }
    return std::nullopt;
}

} // namespace bs
