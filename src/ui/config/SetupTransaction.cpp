// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/Setupwin.h"

// The configuration dialog as a transaction: each showing edits a working copy of the main
// window's folders; OK checks the folder rules against the disks as they are now, writes the
// settings, deletes the deleted folders, writes the folders the user changed (each under its
// lock, and only while the disk still holds it as the dialog loaded it) and hands a copy, as
// the disk now holds it, to the main window; Cancel, Esc, the close box and the end of the
// session drop the copy.
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <algorithm>

#include "config/FolderRules.h"
#include "engine/EngineSupport.h"
#include "engine/Folders.h"
#include "engine/Foldset.h"
#include "lang/Catalogue.h"
#include "lang/GlobalTexts.h"
#include "ui/common/Forms.h"
#include "ui/common/MessageBox.h"
#include "ui/common/UiText.h"
#include "ui/config/Chngpwd.h"
#include "ui/config/SetupControls.h"

namespace bs {

void TForm_Setup::TakeWorkingCopy() {
    // Whatever an earlier showing left goes; so do its pending deletions.
    ReleaseWorkingCopy();
    const TFolderSet* folders = host_.FoldersToEdit();
    workingSet = folders ? folders->Clone() : TFolderSet::CreateEmpty(context_);
    for (const TFolderSet::Item& item : workingSet->Folders)
        shownFolders.emplace(item.Folder.get(), item.Folder->Clone());
}

void TForm_Setup::ReleaseWorkingCopy() {
    if (TForm_ChangePassword* change = Forms().Form_ChangePassword) {
        // The folder password dialog must not keep a folder of a copy that goes.
        TFolder* bound = change->Folder();
        const bool ours =
            workingSet && std::any_of(workingSet->Folders.begin(), workingSet->Folders.end(),
                                      [bound](const TFolderSet::Item& item) {
                                          return item.Folder.get() == bound;
                                      });
        if (bound && ours)
            change->SetFolder(nullptr);
    }
    currentFolder = nullptr;
    deletedFolders.clear();
    shownFolders.clear();
    workingSet.reset();
    {
        const QSignalBlocker blocker(ListBox_Folders);
        ListBox_Folders->clear();
    }
    Edit_FolderName->clear();
    ListBox_Selected->clear();
    SetEditorEnabled(false);
}

TFolder* TForm_Setup::ShownAs(const TFolder& folder) const {
    const auto it = shownFolders.find(&folder);
    return it == shownFolders.end() ? nullptr : it->second.get();
}

void TForm_Setup::ShowFolderAt(std::size_t index) {
    SelectFolderEntry(static_cast<int>(index));
    SyncFolderEditor();
}

bool TForm_Setup::CheckRulesOnDisk(const TFolderSet& onDisk) {
    // The folders on the disks now, as the command-line tool sees them (those of another
    // configuration on a shared drive included), with this OK's deletions and writes applied.
    std::vector<FolderInfo> folders = setup::InfoOf(onDisk);
    for (const DeletedFolder& deleted : deletedFolders)
        std::erase_if(
            folders, [&](const FolderInfo& info) { return info.fileId == deleted.Folder->FileId; });
    struct Written {
        std::size_t working; // in the working copy
        std::size_t rules;   // in folders
    };
    std::vector<Written> written;
    for (std::size_t i = 0; i < workingSet->Folders.size(); ++i) {
        const TFolder& folder = *workingSet->Folders[i].Folder;
        const TFolder* shown = ShownAs(folder);
        if (shown && !DefinitionEdited(*shown, folder))
            continue;
        FolderInfo info{folder.Name, folder.Directories, folder.FileId};
        const auto same = std::find_if(folders.begin(), folders.end(), [&](const FolderInfo& f) {
            return f.fileId == folder.FileId;
        });
        std::size_t at = static_cast<std::size_t>(same - folders.begin());
        if (same == folders.end())
            folders.push_back(std::move(info));
        else
            *same = std::move(info);
        written.push_back({i, at});
    }
    // The name of each folder written, and each directory this showing gave it, as leaving
    // the folder and Add check them.
    for (const Written& w : written) {
        const TFolder& folder = *workingSet->Folders[w.working].Folder;
        const TFolder* shown = ShownAs(folder);
        const RuleResult name = bs::CheckFolderName(folder.Name, folders, w.rules);
        if (name != RuleResult::Ok) {
            ShowFolderAt(w.working);
            ShowRule(name);
            Edit_FolderName->setFocus();
            return false;
        }
        for (const std::string& dir : folder.Directories) {
            if (shown && std::find(shown->Directories.begin(), shown->Directories.end(), dir) !=
                             shown->Directories.end())
                continue;
            std::vector<FolderInfo> others = folders;
            std::vector<std::string>& own = others[w.rules].directories;
            own.erase(std::find(own.begin(), own.end(), dir));
            DirectoryCheck check = CheckDirectory(*context_.platform, dir, others);
            if (check.result == RuleResult::DirectoryMissing) {
                // Gone since Add: a folder may lose a directory at any time (its runs say so),
                // but it still may not overlap another folder.
                check = {};
                if (const auto other = FindOverlappingFolder(others, dir)) {
                    check.result = RuleResult::DirInOtherFolder;
                    check.folderName = others[*other].name;
                }
            }
            if (check.result != RuleResult::Ok) {
                ShowFolderAt(w.working);
                ShowRule(check.result, check.folderName);
                ListBox_Selected->setFocus();
                return false;
            }
        }
    }
    return true;
}

bool TForm_Setup::FollowDisk(std::size_t index, bool changed) {
    TFolder& folder = *workingSet->Folders[index].Folder;
    DiskFolder disk;
    ReadFolderFromDisk(context_, folder.FileId, disk);
    if (!disk.found) {
        // Deleted by another program: out of the list.
        if (currentFolder == &folder)
            currentFolder = nullptr;
        if (TForm_ChangePassword* change = Forms().Form_ChangePassword;
            change && change->Folder() == &folder)
            change->SetFolder(nullptr);
        workingSet->Folders.erase(workingSet->Folders.begin() + static_cast<std::ptrdiff_t>(index));
        {
            const QSignalBlocker blocker(ListBox_Folders);
            delete ListBox_Folders->takeItem(static_cast<int>(index));
        }
        return false;
    }
    if (!disk.readable) {
        folder.State = fsUnknown; // reported
        return true;
    }
    if (changed || CompareWithDisk(folder, disk).Any()) {
        folder.TakeFromDisk(disk);
        folder.State = fsUnknown; // read whole again: missing and plain drives too
        folder.IsEncrypted();
        workingSet->Folders[index].Name = folder.Name;
        if (QListWidgetItem* item = ListBox_Folders->item(static_cast<int>(index)))
            item->setText(Qs(folder.Name));
    }
    return true;
}

void TForm_Setup::TellOutOfDate(const std::string& name, const FolderDifference& difference) {
    const GlobalTexts& texts = bs::Texts();
    std::string what;
    const auto add = [&what](bool differs, const auto& text) {
        if (differs)
            what += (what.empty() ? "" : ", ") + text.Text();
    };
    add(difference.gone, texts.Text_ChangedDeleted);
    add(difference.name, texts.Text_ChangedName);
    add(difference.directories, texts.Text_ChangedDirectories);
    add(difference.format, texts.Text_ChangedFormat);
    add(difference.password, texts.Text_ChangedPassword);
    add(difference.state, texts.Text_ChangedState);
    ShowMessage(this, WithSubject(FillPlaceholder(texts.Msg_FolderOutOfDate.Text(), what), name),
                texts.Title_FolderChanged.Text(), BoxIcon::Warning);
}

void TForm_Setup::Button_OkClick() {
    if (!workingSet)
        return;
    // Every message box below may outlive this showing: the end of the session cancels the
    // dialog (and frees the working copy) under it. After each one OK goes on only while the
    // same showing is still open.
    const int showing = closings_;
    const auto stillOpen = [this, showing] { return workingSet && closings_ == showing; };
    // 1, 2. The folder being edited must be complete; then it is written back.
    if (!ValidateCurrentFolder() || !stillOpen())
        return;
    SyncFolderEditor();
    EnsureDistinctFileIds();
    // 3. The folder rules once more, against the folders on the disks now: another program
    // (or another configuration on a shared drive) may have made or changed some since the
    // dialog was opened. A refusal keeps the dialog open on the folder, nothing written.
    auto onDisk = TFolderSet::CreateEmpty(context_);
    onDisk->Load();
    if (!stillOpen() || !CheckRulesOnDisk(*onDisk) || !stillOpen())
        return;
    // 4. The settings; a failed write stops here and the dialog stays open.
    if (!SaveCurrentSettings() || !stillOpen())
        return;
    const GlobalTexts& texts = bs::Texts();
    // 5. The deleted folders go, each under its lock and only while the disk holds it as it was
    // loaded; one that cannot go comes back into the list (after 6) as the disk holds it.
    std::vector<DeletedFolder> deleted = std::move(deletedFolders);
    deletedFolders.clear();
    std::vector<std::string> deletedIds;
    std::vector<std::unique_ptr<TFolder>> kept; // not deleted: back into the list below
    for (DeletedFolder& item : deleted) {
        TFolder& folder = *item.Folder;
        TFolder* shown = ShownAs(folder);
        if (!shown)
            continue; // made and deleted in this showing: never written
        if (shown->State == fsUnknown)
            shown->State = folder.State;
        FolderDifference difference;
        const DiskOutcome outcome = folder.DeleteFromDisk(*shown, difference);
        if (outcome == DiskOutcome::Done) {
            deletedIds.push_back(folder.FileId);
            continue;
        }
        if (outcome == DiskOutcome::Changed) {
            // Encrypted meanwhile and otherwise as loaded: the folder's files live only in its
            // archive now, which is what the user must be told.
            if (difference.state && !difference.gone && !difference.name &&
                !difference.directories && !difference.format && !difference.password)
                ShowMessage(this, WithSubject(texts.Msg_DeleteEncrypted.Text(), shown->Name),
                            texts.Title_FolderChanged.Text(), BoxIcon::Warning);
            else
                TellOutOfDate(shown->Name, difference);
        }
        if (!stillOpen())
            return;
        kept.push_back(std::move(item.Folder));
    }
    // 6. The folders the user changed are written; the others follow the disk.
    for (std::size_t i = 0; i < workingSet->Folders.size();) {
        TFolder& folder = *workingSet->Folders[i].Folder;
        TFolder* shown = ShownAs(folder);
        bool stays = true;
        if (!shown) {
            // A new folder.
            if (folder.SaveDefinition() == DiskOutcome::Changed) {
                workingSet->Folders[i].Name = folder.Name;
                ShowMessage(this, WithSubject(texts.Msg_FolderChanged.Text(), folder.Name),
                            texts.Title_FolderChanged.Text(), BoxIcon::Warning);
            }
        } else if (!DefinitionEdited(*shown, folder)) {
            stays = FollowDisk(i, false);
        } else {
            if (shown->State == fsUnknown)
                shown->State = folder.State;
            FolderDifference difference;
            const DiskOutcome outcome = folder.SaveDefinition(*shown, difference);
            if (outcome == DiskOutcome::Changed)
                TellOutOfDate(shown->Name, difference);
            if (!stillOpen())
                return;
            // Not written (changed, busy or failed): the disk's folder takes its place.
            if (outcome != DiskOutcome::Done && outcome != DiskOutcome::Unchanged)
                stays = FollowDisk(i, true);
        }
        if (!stillOpen())
            return;
        if (stays)
            ++i;
    }
    for (std::unique_ptr<TFolder>& folder : kept) {
        const std::string name = folder->Name;
        workingSet->Folders.push_back({name, std::move(folder)});
        {
            const QSignalBlocker blocker(ListBox_Folders);
            ListBox_Folders->addItem(Qs(name));
        }
        FollowDisk(workingSet->Folders.size() - 1, true);
        if (!stillOpen())
            return;
    }
    // 7. Folders another program made while the dialog was open join the list.
    for (const TFolderSet::Item& item : onDisk->Folders) {
        const std::string& id = item.Folder->FileId;
        if (!workingSet->FindByFileId(id) &&
            std::find(deletedIds.begin(), deletedIds.end(), id) == deletedIds.end())
            workingSet->Folders.push_back({item.Name, item.Folder->Clone()});
    }
    // 8. The main window takes a copy of the working copy as the disk now holds it, and the
    // selection.
    host_.TakeFolders(workingSet->Clone(), ListBox_Folders->currentRow());
    // 9.
    done(mrOk);
}

void TForm_Setup::Button_CancelClick() {
    done(mrCancel);
}

// Esc and the close box close with Cancel.
void TForm_Setup::reject() {
    done(mrCancel);
}

void TForm_Setup::done(int result) {
    ++closings_;
    QDialog::done(result);
    // The copies hold folder passwords and are used by nothing else once the dialog is closed.
    ReleaseWorkingCopy();
}

} // namespace bs
