#include "ui/config/Setupwin.h"

// The configuration dialog as a transaction: each showing edits a working copy of the main
// window's folders; OK writes the settings, wipes the deleted folders' definitions, writes
// every folder's and hands a copy to the main window; Cancel, Esc, the close box and the end
// of the session drop the copy.
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <algorithm>

#include "engine/EngineSupport.h"
#include "engine/Folders.h"
#include "engine/Foldset.h"
#include "lang/GlobalTexts.h"
#include "ui/common/Forms.h"
#include "ui/common/MessageBox.h"
#include "ui/common/UiText.h"
#include "ui/config/Chngpwd.h"

namespace bs {

void TForm_Setup::TakeWorkingCopy() {
    // Whatever an earlier showing left goes; so do its pending deletions.
    ReleaseWorkingCopy();
    const TFolderSet* folders = host_.FoldersToEdit();
    workingSet = folders ? folders->Clone() : TFolderSet::CreateEmpty(context_);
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
    workingSet.reset();
    {
        const QSignalBlocker blocker(ListBox_Folders);
        ListBox_Folders->clear();
    }
    Edit_FolderName->clear();
    ListBox_Selected->clear();
    SetEditorEnabled(false);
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
    // 3. The settings; a failed write stops here and the dialog stays open.
    if (!SaveCurrentSettings() || !stillOpen())
        return;
    EnsureDistinctFileIds();
    // 4. The deleted folders' definition files are wiped, and 5. every folder's definition is
    // written, each under the folder's lock and against what its files hold now: what another
    // program changed since the dialog was opened stays as it is on the disk, and the user is
    // told.
    const GlobalTexts& texts = bs::Texts();
    for (std::size_t i = 0; i < deletedFolders.size(); ++i) {
        TFolder& folder = *deletedFolders[i].Folder;
        if (folder.DeleteFromDisk() == DiskOutcome::Changed)
            ShowMessage(this, WithSubject(texts.Msg_DeleteEncrypted.Text(), folder.Name),
                        texts.Title_FolderChanged.Text(), BoxIcon::Warning);
        if (!stillOpen())
            return;
    }
    deletedFolders.clear();
    for (std::size_t i = 0; i < workingSet->Folders.size(); ++i) {
        TFolder& folder = *workingSet->Folders[i].Folder;
        if (folder.SaveDefinition() == DiskOutcome::Changed) {
            workingSet->Folders[i].Name = folder.Name;
            ShowMessage(this, WithSubject(texts.Msg_FolderChanged.Text(), folder.Name),
                        texts.Title_FolderChanged.Text(), BoxIcon::Warning);
        }
        if (!stillOpen())
            return;
    }
    // 6. The main window takes a copy of the working copy as the disk now holds it, and the
    // selection.
    host_.TakeFolders(workingSet->Clone(), ListBox_Folders->currentRow());
    // 7.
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
