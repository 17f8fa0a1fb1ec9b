// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/FolderDiskState.h"

#include <algorithm>

#include "engine/EngineSupport.h"
#include "engine/Folders.h"
#include "lang/GlobalTexts.h"
#include "platform/Platform.h"

namespace bs {

namespace {

// The INI section under which each folder's FileId maps to the letters of the drives it was last
// written to.
constexpr const char* kDrivesSection = "FolderDrives";

bool Contains(const std::string& letters, char letter) {
    return letters.find(letter) != std::string::npos;
}

} // namespace

// Foreign and Unopenable both come out as Unopenable, and any status not named here counts as
// Damaged; only a Sound file is split further, by whether it carries an archive.
DefinitionKind KindOf(const DriveDefinition& definition) {
    switch (definition.status) {
    case DefinitionStatus::Absent:
        return DefinitionKind::Absent;
    case DefinitionStatus::Foreign: // not ours to open
    case DefinitionStatus::Unopenable:
        return DefinitionKind::Unopenable;
    case DefinitionStatus::Sound:
        return definition.archive ? DefinitionKind::Archive : DefinitionKind::Plain;
    case DefinitionStatus::Misplaced:
        return DefinitionKind::Misplaced;
    default:
        return DefinitionKind::Damaged;
    }
}

// The path's first character is taken as its drive letter, and an empty path passes drive 0.
DefinitionKind ReadDefinitionKind(Platform& platform, const std::string& path) {
    return KindOf(ReadDriveDefinition(platform, path.empty() ? 0 : path[0], path));
}

const DriveDefinition* FolderDiskState::DefinitionOn(char letter) const {
    for (const DriveDefinition& definition : definitions)
        if (definition.drive == letter)
            return &definition;
    return nullptr;
}

// The counted drives are the remembered ones joined with each directory's drive letter, upper case
// only: remembered "D" and a directory "E:\Work" give "DE". All 26 letters are still walked, so a
// file on any fixed drive is read even when that drive is not counted.
FolderDiskState ReadFolderDiskState(const EngineContext& context, const std::string& fileId,
                                    const std::vector<std::string>& directories) {
    const std::string remembered = RememberedDrives(context, fileId);
    std::string drives = remembered;
    for (const std::string& dir : directories)
        if (!dir.empty() && dir[0] >= 'A' && dir[0] <= 'Z')
            drives = UniteDrives(drives, std::string(1, dir[0]));
    FolderDiskState state;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        DriveDefinition definition;
        definition.drive = letter;
        // Only a fixed drive's file is read; any other drive keeps a record carrying just its
        // letter.
        if (IsFixedDrive(context, letter))
            definition = ReadDriveDefinition(*context.platform, letter,
                                             FolderDirectory(letter) + "\\" + fileId + ".FLD");
        // Set on every drive, including drives that are not fixed, so a remembered drive that is
        // no longer there can be told apart below.
        definition.remembered = Contains(remembered, letter);
        const bool counted = Contains(drives, letter);
        if (counted) {
            // A file on a drive the folder neither spans nor was written to is read (a
            // folder read again takes it) but does not make up the state.
            switch (KindOf(definition)) {
            case DefinitionKind::Absent:
                // A drive of a directory not written yet is no loss; a remembered one is.
                if (definition.remembered)
                    state.missingDrives.push_back(letter);
                break;
            case DefinitionKind::Plain:
                state.plainDrives.push_back(letter);
                break;
            case DefinitionKind::Archive:
                state.archiveDrives.push_back(letter);
                break;
            case DefinitionKind::Unopenable:
                state.unopenableDrives.push_back(letter);
                break;
            case DefinitionKind::Damaged:
                state.damagedDrives.push_back(letter);
                break;
            case DefinitionKind::Misplaced:
                break; // below, counted or not
            }
        }
        // Misplaced is listed whether or not the drive is counted, so another folder's file on an
        // unrelated drive still blocks the folder.
        if (KindOf(definition) == DefinitionKind::Misplaced)
            state.misplacedDrives.push_back(letter);
        // Keeping records for counted drives and for drives holding a file makes two reads of an
        // unchanged disk compare equal with operator==.
        if (counted || definition.Present())
            state.definitions.push_back(std::move(definition));
    }
    return state;
}

bool ReportUnreadable(const EngineContext& context, const FolderDiskState& state,
                      const std::string& folderName) {
    const GlobalTexts& texts = Texts();
    // Checked in a fixed order, misplaced first, then unopenable or nothing usable at all, then
    // damaged, so each state gets exactly one message.
    if (!state.misplacedDrives.empty()) {
        ReportMisplaced(context, folderName, state.misplacedDrives);
        return true;
    }
    if (!state.unopenableDrives.empty() ||
        (state.archiveDrives.empty() && state.plainDrives.empty() && state.missingDrives.empty() &&
         state.damagedDrives.empty())) {
        ShowError(context, texts.Msg_CannotOpenFolder.Text(), texts.Title_ReadError.Text());
        return true;
    }
    if (!state.damagedDrives.empty()) {
        // The newer-format message is chosen only when every damaged drive's record says
        // newerVersion; a single drive damaged for any other reason gives the general read error.
        const bool newer =
            std::all_of(state.damagedDrives.begin(), state.damagedDrives.end(), [&](char letter) {
                const DriveDefinition* definition = state.DefinitionOn(letter);
                return definition && definition->newerVersion;
            });
        ShowError(
            context,
            WithSubject(newer ? texts.Msg_NewerFormat.Text() : texts.Msg_ReadFolderError.Text(),
                        folderName),
            texts.Title_ReadError.Text());
        return true;
    }
    return false;
}

void ReportMisplaced(const EngineContext& context, const std::string& folderName,
                     const std::string& drives) {
    const GlobalTexts& texts = Texts();
    ShowError(
        context,
        WithSubject(texts.Msg_DefinitionMisplaced.Text(), folderName + ": " + DriveList(drives)),
        texts.Title_FolderChanged.Text());
}

std::string RememberedDrivesFile(const EngineContext& context) {
    const std::string& settings = context.settingsFile;
    // Both separators are accepted: "C:\Cfg\Settings.ini" gives "C:\Cfg\FolderDrives.INI". A
    // settings name without any separator gives an empty path, and nothing is remembered.
    const std::size_t slash = settings.find_last_of("/\\");
    if (settings.empty() || slash == std::string::npos)
        return {};
    return settings.substr(0, slash + 1) + "FolderDrives.INI";
}

std::string RememberedDrives(const EngineContext& context, const std::string& fileId) {
    const std::string file = RememberedDrivesFile(context);
    if (file.empty() || fileId.empty())
        return {};
    const std::string value = context.platform->ReadProfileString(file, kDrivesSection, fileId, "");
    std::string letters;
    // Anything outside A to Z is dropped and the rest sorted and deduplicated: "ED,d" reads as
    // "DE".
    for (char c : value)
        if (c >= 'A' && c <= 'Z')
            letters = UniteDrives(letters, std::string(1, c));
    return letters;
}

bool RememberDrives(const EngineContext& context, const std::string& fileId,
                    const std::string& letters) {
    const std::string file = RememberedDrivesFile(context);
    if (file.empty() || fileId.empty())
        return true;
    // Compared against the normalized stored value, so an unchanged list causes no write at all.
    if (RememberedDrives(context, fileId) == letters)
        return true;
    return context.platform->WriteProfileString(file, kDrivesSection, fileId, letters);
}

std::string DriveList(const std::string& letters) {
    std::string text;
    for (char letter : letters)
        text += (text.empty() ? "" : ", ") + std::string(1, letter) + ":";
    return text;
}

std::string UniteDrives(const std::string& a, const std::string& b) {
    std::string all = a + b;
    // Sorting and then removing adjacent repeats gives the union in order: "ED" and "D" give "DE".
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

} // namespace bs
