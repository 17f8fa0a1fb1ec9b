#include "engine/NameCheck.h"

#include "common/Cp1252.h"

namespace bs {

std::optional<std::string> UnstorableEntry(Platform& platform, const std::string& directory,
                                           const std::vector<SearchRec>& entries) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Listings come sorted by name, so two entries with one DOS name stand side by side.
        const bool shared = i > 0 && entries[i].Name == entries[i - 1].Name;
        if (entries[i].NameExact && !shared)
            continue;
        return Utf8ToCp1252Visible(platform.HostPath(directory) + "/" + entries[i].HostName);
    }
    return std::nullopt;
}

std::optional<std::string> FindUnstorableName(Platform& platform,
                                              const std::vector<std::string>& directories) {
    std::vector<std::string> pending(directories.rbegin(), directories.rend());
    while (!pending.empty()) {
        const std::string directory = pending.back();
        pending.pop_back();
        std::vector<SearchRec> entries;
        platform.FindFiles(directory + "\\*.*", faAnyFile & ~faVolumeId, entries);
        if (auto bad = UnstorableEntry(platform, directory, entries))
            return bad;
        // Into the subdirectories the walk enters: neither hidden nor system.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if ((it->Attr & faDirectory) && !(it->Attr & (faHidden | faSysFile)) &&
                it->Name != "." && it->Name != "..")
                pending.push_back(directory + "\\" + it->Name);
    }
    return std::nullopt;
}

} // namespace bs
