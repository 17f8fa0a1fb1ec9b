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

bool KeptForItsMode(Platform& platform, const std::string& directory, const SearchRec& self) {
    const int parent = platform.GetMode(directory.substr(0, directory.rfind('\\')));
    const int given = platform.NewEntryMode(true) & (parent >= 0 ? parent : 0700);
    const int own = self.KeptMode >= 0 ? self.KeptMode : self.Mode;
    return (given & ~own & 0777) != 0;
}

namespace {

bool HoldsNoFile(const std::vector<SearchRec>& entries) {
    for (const SearchRec& rec : entries)
        if (!(rec.Attr & faDirectory))
            return false;
    return true;
}

bool HoldsNothing(const std::vector<SearchRec>& entries) {
    for (const SearchRec& rec : entries)
        if (rec.Name != "." && rec.Name != "..")
            return false;
    return true;
}

// Checks the entries below a directory the walk enters (names and mounts, as RefusedEntryOf) and
// the directories that stay. Returns whether the subdirectory is still there after the
// encryption, as its clean-up decides; the first refusal found is kept in refused.
bool StaysAfterEncryption(Platform& platform, const std::string& directory, const SearchRec* self,
                          const StayingRules& rules, std::optional<RefusedEntry>& refused) {
    std::vector<SearchRec> entries;
    platform.FindFiles(directory + "\\*.*", faAnyFile & ~faVolumeId, entries);
    if ((refused = RefusedEntryOf(platform, directory, entries)))
        return true;
    // A folder's own directory (no self) always stays.
    bool stays = !self || !rules.subdirectoriesRemoved ||
                 (HoldsNoFile(entries) &&
                  (HoldsNothing(entries) || (self->Attr & (faHidden | faSysFile)) ||
                   (rules.modesOnlyWithFiles && KeptForItsMode(platform, directory, *self))));
    for (const SearchRec& rec : entries) {
        if (refused)
            return stays;
        if (WalkEnters(platform, directory, rec))
            stays =
                StaysAfterEncryption(platform, directory + "\\" + rec.Name, &rec, rules, refused) ||
                stays;
    }
    if (stays && !refused && platform.GetOwnership(directory) == Ownership::Foreign)
        refused = RefusedEntry{RefusedEntry::Reason::NotOwnDirectory,
                               Utf8ToCp1252Visible(platform.HostPath(directory))};
    return stays;
}

} // namespace

std::optional<RefusedEntry> FindRefusedEntry(Platform& platform,
                                             const std::vector<std::string>& directories,
                                             const StayingRules& rules) {
    for (const std::string& directory : directories) {
        // Refused before its contents: nothing below a directory that is not ours is trusted.
        if (platform.GetOwnership(directory) == Ownership::Foreign)
            return RefusedEntry{RefusedEntry::Reason::NotOwnDirectory,
                                Utf8ToCp1252Visible(platform.HostPath(directory))};
        std::optional<RefusedEntry> refused;
        StaysAfterEncryption(platform, directory, nullptr, rules, refused);
        if (refused)
            return refused;
    }
    return std::nullopt;
}

} // namespace bs
