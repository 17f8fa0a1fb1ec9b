// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/InterruptedWipe.h"

#include <algorithm>
#include <map>
#include <vector>

#include "config/Settings.h"
#include "engine/Commit.h"
#include "engine/EngineSupport.h"
#include "engine/FolderDiskState.h"
#include "engine/Folders.h"
#include "engine/ListedWipe.h"
#include "engine/ModeJournal.h"
#include "engine/WipeList.h"
#include "lang/GlobalTexts.h"

namespace bs {

namespace {

// Fixed drives whose folder directory is the user's own: nothing in another user's is trusted.
std::vector<char> OwnFolderDrives(const EngineContext& context) {
    std::vector<char> drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (IsFixedDrive(context, letter) &&
            context.platform->GetOwnership(FolderDirectory(letter)) == Ownership::Own)
            drives.push_back(letter);
    return drives;
}

void FinishOnDrives(const EngineContext& context, const std::string& fileId,
                    const std::vector<char>& drives) {
    Platform& platform = *context.platform;
    if (std::any_of(drives.begin(), drives.end(),
                    [&](char letter) { return platform.Exists(JournalFile(letter, fileId)); }))
        return;
    TFolder folder(context, "", fileId); // names the remnants and shows the wipe's warnings
    WipeReport report;
    for (char letter : drives) {
        // A run killed before its commit left its files read-only: they get their modes back.
        SettleModeJournal(context, letter, fileId);
        const std::string path = WipeListFile(letter, fileId);
        if (!platform.Exists(path) || platform.GetOwnership(path) != Ownership::Own)
            continue;
        WipeList list;
        const bool committed =
            ReadDefinitionKind(platform, folder.DefinitionFile(letter)) == DefinitionKind::Archive;
        bool finished = true;
        if (committed && ReadWipeList(platform, letter, fileId, list)) {
            WipeReport drive;
            drive.taken = report.taken;
            WipeListedFiles(folder, list, WipeCheck::SameContents, {}, drive);
            report.taken = std::move(drive.taken);
            report.changed.insert(report.changed.end(), drive.changed.begin(), drive.changed.end());
            report.failed = report.failed || drive.failed;
            finished = !drive.failed;
            // As the encryption's clean-up leaves them; read afresh, as it reads the setting.
            if (ReadTrashFilesForEngine(platform, context.settingsFile))
                for (const std::string& dir : list.directories)
                    WriteMarkerFile(context, dir);
        }
        // A file that still could not be wiped keeps the list for the next try.
        if (finished)
            RemoveWipeList(context, letter, fileId);
    }
    const GlobalTexts& texts = Texts();
    if (report.failed)
        ShowWarning(context, texts.Msg_CannotRemoveEncrypted.Text(),
                    texts.Title_EncryptError.Text());
    if (!report.changed.empty()) {
        std::string names;
        for (const std::string& path : report.changed)
            names += (names.empty() ? "" : "\r") + path;
        ShowWarning(context, WithSubject(texts.Msg_FilesChanged.Text(), names),
                    texts.Title_Warning.Text());
    }
}

} // namespace

void FinishInterruptedWipes(const EngineContext& context) {
    Platform& platform = *context.platform;
    const std::vector<char> drives = OwnFolderDrives(context);
    std::map<std::string, std::vector<char>> listed; // by FileId: the drives holding its list
    for (char letter : drives) {
        std::vector<SearchRec> lists;
        for (const char* pattern : {"\\*.WIP", "\\*.MOD"}) {
            std::vector<SearchRec> found;
            platform.FindFiles(FolderDirectory(letter) + pattern, faArchive | faHidden | faSysFile,
                               found);
            lists.insert(lists.end(), found.begin(), found.end());
        }
        for (const SearchRec& rec : lists)
            if (!(rec.Attr & faDirectory))
                if (auto& letters = listed[rec.Name.substr(0, rec.Name.find('.'))];
                    std::find(letters.begin(), letters.end(), letter) == letters.end())
                    letters.push_back(letter);
    }
    for (const auto& [id, letters] : listed) {
        // A folder another run holds is that run's to finish.
        if (auto lock = FolderLock::Acquire(context, id, letters))
            FinishOnDrives(context, id, drives);
    }
}

void FinishInterruptedWipe(const EngineContext& context, const std::string& fileId) {
    if (!fileId.empty())
        FinishOnDrives(context, fileId, OwnFolderDrives(context));
}

} // namespace bs
