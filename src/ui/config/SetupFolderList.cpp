// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/Setupwin.h"

// The folder list of the configuration dialog: its lines, the selection that chooses the folder
// the editor shows, and the New and Delete commands.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

#include "common/SecureZero.h"
#include "config/PasswordRules.h"
#include "engine/EngineSupport.h"
#include "ui/common/FolderLine.h"
#include "ui/common/Forms.h"
#include "ui/common/MessageBox.h"
#include "ui/common/UiText.h"
#include "ui/config/CheckCreatePassword.h"
#include "ui/config/Chngpwd.h"
#include "ui/config/NewFolder.h"
#include "ui/config/RecoveryKeyDialogs.h"
#include "ui/config/SetupControls.h"

namespace bs {

using namespace setup;

void TForm_Setup::BuildFolderList(QWidget* page) {
    Panel_Folder = MakePanel(page, "Panel_Folder", QRect(7, 8, 449, 129));
    ListBox_Folders = Make<QListWidget>(Panel_Folder, "ListBox_Folders", QRect(8, 22, 340, 98));
    ListBox_Folders->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox_Folders->setUniformItemSizes(true);
    ListBox_Folders->setItemDelegate(new FolderLineDelegate<TForm_Setup>(this, ListBox_Folders));
    Label_Folder = MakeLabel(Panel_Folder, "Label_Folder", QRect(8, 5, 200, 16), ListBox_Folders);
    Button_New = MakeButton(Panel_Folder, "Button_New", QRect(362, 22, 75, 25));
    Button_Delete = MakeButton(Panel_Folder, "Button_Delete", QRect(362, 54, 75, 25));
}

void TForm_Setup::ShowFolderList() {
    {
        const QSignalBlocker blocker(ListBox_Folders);
        ListBox_Folders->clear();
        for (const TFolderSet::Item& item : workingSet->Folders)
            ListBox_Folders->addItem(Qs(item.Name));
    }
    // The main window's selection; its first folder when it has folders but no selection, so
    // that the editor has a folder to show.
    int selected = host_.SelectedFolder();
    if (selected < 0 || selected >= ListBox_Folders->count())
        selected = ListBox_Folders->count() > 0 ? 0 : -1;
    SelectFolderEntry(selected);
}

int TForm_Setup::IndexOfCurrentFolder() const {
    if (!workingSet || !currentFolder)
        return -1;
    for (std::size_t i = 0; i < workingSet->Folders.size(); ++i)
        if (workingSet->Folders[i].Folder.get() == currentFolder)
            return static_cast<int>(i);
    return -1;
}

void TForm_Setup::SelectFolderEntry(int index) {
    const QSignalBlocker blocker(ListBox_Folders);
    updatingFolderList_ = true;
    ListBox_Folders->setCurrentRow(index);
    if (index < 0)
        ListBox_Folders->clearSelection();
    updatingFolderList_ = false;
}

void TForm_Setup::RepaintFolderEntry(int index) {
    if (QListWidgetItem* item = ListBox_Folders->item(index))
        ListBox_Folders->viewport()->update(ListBox_Folders->visualItemRect(item));
}

void TForm_Setup::ListBox_FoldersDrawItem(QPainter& canvas, int index, const QRect& rect,
                                          const QStyleOptionViewItem& option) {
    if (!workingSet || index < 0 || index >= static_cast<int>(workingSet->Folders.size())) {
        DrawFolderLine(canvas, rect, option, ListBox_Folders, host_.LockedMaskBitmap(), nullptr,
                       {});
        return;
    }
    TFolder* folder = workingSet->Folders[static_cast<std::size_t>(index)].Folder.get();
    // No file access (and no message) from inside a paint: a state that could not be read has
    // been reported already.
    const bool encrypted = folder->State != fsUnknown && folder->IsEncrypted();
    DrawFolderLine(canvas, rect, option, ListBox_Folders, host_.LockedMaskBitmap(),
                   encrypted ? &host_.LockedBitmap() : &host_.UnlockedBitmap(), folder->Name,
                   FormatText(*folder));
}

void TForm_Setup::ListBox_FoldersClick() {
    if (updatingFolderList_ || !workingSet)
        return;
    const int previous = IndexOfCurrentFolder();
    if (ValidateCurrentFolder())
        SyncFolderEditor();
    else
        SelectFolderEntry(previous);
}

// ---------------------------------------------------------------------------------------------
// New and Delete

void TForm_Setup::EnsureDistinctFileIds() {
    // A new folder's FileId is chosen among the definition files on the disks; another new
    // folder of this showing has none there yet, and two folders must never share one (the
    // second definition would overwrite the first). New folders stand after the loaded ones,
    // so the later of two is the new one; an encrypted folder keeps its id whatever happens.
    auto& folders = workingSet->Folders;
    for (std::size_t i = 1; i < folders.size(); ++i) {
        TFolder& folder = *folders[i].Folder;
        if (folder.State == fsEncrypted || folder.FileId.empty())
            continue;
        auto taken = [&] {
            return std::any_of(folders.begin(), folders.begin() + static_cast<std::ptrdiff_t>(i),
                               [&folder](const TFolderSet::Item& item) {
                                   return item.Folder->FileId == folder.FileId;
                               });
        };
        while (taken())
            folder.FileId = folder.NewFileId();
    }
}

void TForm_Setup::Button_NewClick() {
    if (!workingSet)
        return;
    // 1. The list can take no more folders.
    if (CheckFolderCount(static_cast<std::size_t>(ListBox_Folders->count())) != RuleResult::Ok) {
        ShowRule(RuleResult::FolderListFull);
        return;
    }
    // 2. The folder being edited must be complete.
    if (!ValidateCurrentFolder())
        return;
    // 3, 4. The master password; without one, the user may choose it now (and has just
    // typed it twice).
    TForm_CheckCreatePassword* check = Forms().Form_CheckCreatePassword;
    TFormNewFolder* newFolder = Forms().Form_NewFolder;
    if (!check || !newFolder)
        return;
    if (!MasterPasswordChosen()) {
        if (!OfferFirstMasterPassword())
            return;
    } else {
        check->PlacementPanel = Panel_FolderConfig;
        if (check->exec() != mrOk)
            return;
        const std::string master = EditText(check->Edit_Password);
        check->Edit_Password->clear();
        if (CheckMasterPasswordEntry(MasterPasswordCode, master) != RuleResult::Ok) {
            ShowRule(RuleResult::NoNewFolder);
            return;
        }
    }
    // 5. The new folder's name and password.
    newFolder->Edit_Name->clear();
    newFolder->Edit_NewPassword->clear();
    newFolder->Edit_ConfirmPassword->clear();
    newFolder->CheckBox_Strong->setChecked(false);
    newFolder->CheckBox_RecoveryKey->setChecked(true);
    if (newFolder->exec() != mrOk)
        return;
    const std::string name = EditText(newFolder->Edit_Name);
    const bool strong = newFolder->CheckBox_Strong->isChecked();
    const bool recoveryKey = newFolder->CheckBox_RecoveryKey->isChecked();
    std::string password =
        strong ? TypedText(newFolder->Edit_NewPassword) : EditText(newFolder->Edit_NewPassword);
    newFolder->Edit_NewPassword->clear();
    newFolder->Edit_ConfirmPassword->clear();
    // 6. The folder, at the end of the list, selected. Its name is compared with the others
    // when the user leaves it.
    auto folder = std::make_unique<TFolder>(context_, name, std::string());
    const std::string kept = folder->Name;
    workingSet->Folders.push_back({kept, std::move(folder)});
    {
        const QSignalBlocker blocker(ListBox_Folders);
        ListBox_Folders->addItem(Qs(kept));
    }
    SelectFolderEntry(ListBox_Folders->count() - 1);
    // 7. The folder edited before is written back, the new one loaded (which gives it its
    // FileId).
    SyncFolderEditor();
    if (!currentFolder)
        return;
    EnsureDistinctFileIds();
    // 8. Its format and password. Without keys a strong folder would have no password: it
    // stays in the given format, and OK asks for one as for any folder without.
    if (strong) {
        currentFolder->Format = FolderFormat::Strong;
        std::string recoveryText;
        if (!currentFolder->SetStrongPassword(password, recoveryKey ? &recoveryText : nullptr))
            currentFolder->Format = FolderFormat::Given;
        ShowRecoveryKey(this, currentFolder->Name, recoveryText, true);
        ShowFormat();
        RepaintFolderEntry(IndexOfCurrentFolder());
    } else
        currentFolder->SetPassword(password);
    SecureClear(password);
}

void TForm_Setup::Button_DeleteClick() {
    if (!workingSet || !currentFolder || currentFolder->IsEncrypted())
        return;
    if (ShowMessage(this, Slots.Setup_Msg_DeleteFolder.Text(),
                    Slots.Setup_Title_DeleteFolder.Text(), BoxIcon::Question,
                    BoxButtons::YesNoDefaultNo) != mrYes)
        return;
    const int index = IndexOfCurrentFolder();
    if (index < 0)
        return;
    // 1. Out of the working copy (the folder itself, which OK deletes) and the list.
    if (TForm_ChangePassword* change = Forms().Form_ChangePassword;
        change && change->Folder() == currentFolder)
        change->SetFolder(nullptr);
    currentFolder = nullptr;
    const auto at = workingSet->Folders.begin() + index;
    deletedFolders.push_back({at->Folder->Name, std::move(at->Folder)});
    workingSet->Folders.erase(at);
    {
        const QSignalBlocker blocker(ListBox_Folders);
        delete ListBox_Folders->takeItem(index);
    }
    // 2. The entry now at that place, or the one before when the last went.
    const int count = ListBox_Folders->count();
    SelectFolderEntry(count == 0 ? -1 : std::min(index, count - 1));
    // 3. The editor shows it.
    SyncFolderEditor();
}

} // namespace bs
