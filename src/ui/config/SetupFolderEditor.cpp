// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/config/Setupwin.h"

// The folder editor of the configuration dialog: the selected folder's name, password, format
// and directories, the checks made when the user leaves it, and the drive and directory lists
// the directories are chosen from.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeView>
#include <cctype>

#include "config/FolderRules.h"
#include "config/PasswordRules.h"
#include "desktop/HelpRouter.h"
#include "engine/EngineSupport.h"
#include "platform/Platform.h"
#include "ui/common/Cp1252Validator.h"
#include "ui/common/Forms.h"
#include "ui/common/UiText.h"
#include "ui/config/Chngpwd.h"
#include "ui/config/DirectoryTree.h"
#include "ui/config/SetupControls.h"

namespace bs {
namespace {

// True when widget is container or lies anywhere below it among its parent widgets. A null widget
// gives false, so a focus change that starts or ends nowhere never counts as being inside the
// panel.
bool IsInside(const QWidget* widget, const QWidget* container) {
    for (; widget; widget = widget->parentWidget())
        if (widget == container)
            return true;
    return false;
}

} // namespace

using namespace setup;

// Builds the folder editor on a raised panel at fixed geometry. Each label is made after its
// control so that it can take that control as its buddy. The help context is set on the panel, so
// every control on it shares kHelpFolderEditor.
void TForm_Setup::BuildFolderEditor(QWidget* page) {
    Panel_FolderConfig = MakePanel(page, "Panel_FolderConfig", QRect(7, 145, 449, 193));
    SetHelpContext(Panel_FolderConfig, kHelpFolderEditor);
    QWidget* editor = Panel_FolderConfig;
    Edit_FolderName = Make<QLineEdit>(editor, "Edit_FolderName", QRect(8, 22, 250, 21));
    Edit_FolderName->setMaxLength(static_cast<int>(kFolderNameFieldWidth));
    AcceptOnlyCp1252(Edit_FolderName);
    Label_FolderName = MakeLabel(editor, "Label_FolderName", QRect(8, 5, 250, 16), Edit_FolderName);
    Button_SetPassword = MakeButton(editor, "Button_SetPassword", QRect(266, 20, 75, 25));
    CheckBox_Strong = Make<QCheckBox>(editor, "CheckBox_Strong", QRect(349, 22, 96, 22));

    DriveComboBox = Make<QComboBox>(editor, "DriveComboBox", QRect(56, 50, 150, 22));
    Label_Drive = MakeLabel(editor, "Label_Drive", QRect(8, 53, 46, 16), DriveComboBox);
    // A tree view serves as the directory list: it has no header, allows a single selection and
    // cannot be edited. SetDirectoryListRoot gives it its model for each drive.
    DirectoryListBox_Directories =
        Make<QTreeView>(editor, "DirectoryListBox_Directories", QRect(8, 96, 198, 90));
    DirectoryListBox_Directories->setHeaderHidden(true);
    DirectoryListBox_Directories->setSelectionMode(QAbstractItemView::SingleSelection);
    DirectoryListBox_Directories->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Label_Directories =
        MakeLabel(editor, "Label_Directories", QRect(8, 79, 198, 16), DirectoryListBox_Directories);

    Button_Add = MakeButton(editor, "Button_Add", QRect(214, 96, 72, 25));
    Button_Remove = MakeButton(editor, "Button_Remove", QRect(214, 128, 72, 25));

    ListBox_Selected = Make<QListWidget>(editor, "ListBox_Selected", QRect(294, 66, 147, 120));
    // Extended selection lets Remove drop several directories at once, because Button_RemoveClick
    // removes every selected row.
    ListBox_Selected->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Label_FolderDirectories =
        MakeLabel(editor, "Label_FolderDirectories", QRect(294, 49, 147, 16), ListBox_Selected);

    // The editor starts disabled; SyncFolderEditor enables it for a folder it may change.
    SetEditorEnabled(false);
}

// Button_Delete belongs to the folder list, but it is switched here with the editor, so a folder
// can be deleted exactly when it can be edited.
void TForm_Setup::SetEditorEnabled(bool enabled) {
    for (QWidget* control :
         {static_cast<QWidget*>(Label_FolderName), static_cast<QWidget*>(Edit_FolderName),
          static_cast<QWidget*>(Button_SetPassword), static_cast<QWidget*>(CheckBox_Strong),
          static_cast<QWidget*>(Label_Drive), static_cast<QWidget*>(DriveComboBox),
          static_cast<QWidget*>(Label_Directories),
          static_cast<QWidget*>(DirectoryListBox_Directories), static_cast<QWidget*>(Button_Add),
          static_cast<QWidget*>(Button_Remove), static_cast<QWidget*>(Label_FolderDirectories),
          static_cast<QWidget*>(ListBox_Selected), static_cast<QWidget*>(Button_Delete)})
        control->setEnabled(enabled);
}

// Called when the selection changes, when the focus leaves the panel, and after New and Delete.
// The write-back must come before currentFolder is reset, otherwise the edits to the folder shown
// so far would be lost.
void TForm_Setup::SyncFolderEditor() {
    // 1. Write the editor back into the folder it shows.
    if (currentFolder) {
        currentFolder->SetName(Cp(Edit_FolderName->text()));
        std::vector<std::string> directories;
        for (int i = 0; i < ListBox_Selected->count(); ++i)
            directories.push_back(SelectedPath(ListBox_Selected->item(i)));
        currentFolder->SetDirectories(directories);
        // The list's name goes with the folder's, so that the main window's list (and the
        // search by typing in it) shows the new name.
        const int index = IndexOfCurrentFolder();
        if (index >= 0) {
            // The set's item name and the list line are both updated, so the list and the working
            // copy keep the same name.
            workingSet->Folders[static_cast<std::size_t>(index)].Name = currentFolder->Name;
            if (QListWidgetItem* item = ListBox_Folders->item(index))
                item->setText(Qs(currentFolder->Name));
        }
        // When index is -1, ListBox_Folders->item returns null and RepaintFolderEntry does
        // nothing.
        RepaintFolderEntry(index);
    }
    // 2. Empty the editor.
    currentFolder = nullptr;
    Edit_FolderName->clear();
    ListBox_Selected->clear();
    // 3. Load the selected folder.
    const int selected = ListBox_Folders->currentRow();
    // Covers a missing working set and a list with no current row (-1), so currentFolder stays
    // null and the editor stays empty.
    if (workingSet && selected >= 0 && selected < static_cast<int>(workingSet->Folders.size())) {
        currentFolder = workingSet->Folders[static_cast<std::size_t>(selected)].Folder.get();
        Edit_FolderName->setText(Qs(currentFolder->Name));
        std::vector<std::string> directories;
        currentFolder->GetDirectories(directories);
        for (const std::string& path : directories) {
            auto* item = new QListWidgetItem(Qs(path), ListBox_Selected);
            // The exact DOS path bytes are kept beside the display text; SelectedPath reads them
            // back in SyncFolderEditor and Button_RemoveClick.
            item->setData(kPathRole, QByteArray::fromStdString(path));
        }
    }
    // 4. Only a folder that is not encrypted can be changed or deleted.
    SetEditorEnabled(currentFolder && !currentFolder->IsEncrypted());
    ShowFormat();
}

void TForm_Setup::ShowFormat() {
    const bool strong = currentFolder && currentFolder->Format == FolderFormat::Strong;
    // The blocker keeps setChecked from emitting signals, so showing the format never starts a
    // conversion.
    const QSignalBlocker blocker(CheckBox_Strong);
    CheckBox_Strong->setChecked(strong);
    if (strong)
        CheckBox_Strong->setEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// Leaving the editor

bool TForm_Setup::CheckFolderName() {
    // An encrypted folder cannot be edited, so its name is not checked.
    if (!currentFolder || currentFolder->IsEncrypted())
        return true;
    // Checks the typed text, not the stored Name, against the names, directories and file ids of
    // every folder in the working copy.
    const RuleResult result = bs::CheckFolderName(Cp(Edit_FolderName->text()), InfoOf(*workingSet),
                                                  static_cast<std::size_t>(IndexOfCurrentFolder()));
    if (result == RuleResult::Ok)
        return true;
    ShowRule(result);
    return false;
}

bool TForm_Setup::ValidateCurrentFolder() {
    if (!currentFolder || currentFolder->IsEncrypted())
        return true;
    // The name is checked first, and the focus goes back to it on a refusal. After that, the whole
    // folder is checked with its password state and its directory count.
    if (!CheckFolderName()) {
        Edit_FolderName->setFocus();
        return false;
    }
    const RuleResult result =
        ValidateFolder(Cp(Edit_FolderName->text()), currentFolder->HasPassword(),
                       static_cast<std::size_t>(ListBox_Selected->count()), InfoOf(*workingSet),
                       static_cast<std::size_t>(IndexOfCurrentFolder()));
    switch (result) {
    case RuleResult::Ok:
        return true;
    // A missing password is explained and the password dialog opened at once. The result stays
    // false, so the calling command stops and the user repeats it.
    case RuleResult::NoPassword:
        ShowRule(result);
        // The user sets the password here and then repeats the command.
        Button_SetPasswordClick();
        Panel_FolderConfig->setFocus();
        return false;
    default:
        ShowRule(result);
        return false;
    }
}

// On a refusal the focus returns to the name field and nothing is written back. On success
// SyncFolderEditor stores the name and reloads the selected folder.
bool TForm_Setup::LeaveFolderName() {
    if (!CheckFolderName()) {
        Edit_FolderName->setFocus();
        return false;
    }
    SyncFolderEditor();
    return true;
}

void TForm_Setup::Edit_FolderNameExit() {
    LeaveFolderName();
}

void TForm_Setup::Panel_FolderConfigExit() {
    SyncFolderEditor();
}

// Leaving the name field and leaving the editor panel are moves of the focus inside this
// dialog; the focus going to a message box or another window is neither.
void TForm_Setup::FocusChanged(QWidget* old, QWidget* now) {
    // handlingFocus_ stops re-entry, because setFocus and message boxes inside change the focus
    // again. A target outside this window, such as a message box, is ignored.
    if (handlingFocus_ || !workingSet || !isVisible() || !now || now->window() != this)
        return;
    handlingFocus_ = true;
    bool stay = false;
    if (old == Edit_FolderName && now != Edit_FolderName)
        stay = !LeaveFolderName();
    // Skipped when the name was refused, so a bad name is not written back by the panel exit.
    // Example: tabbing from the name field to Add runs LeaveFolderName only, since Add is still
    // inside the panel.
    if (!stay && IsInside(old, Panel_FolderConfig) && !IsInside(now, Panel_FolderConfig))
        Panel_FolderConfigExit();
    handlingFocus_ = false;
}

// ---------------------------------------------------------------------------------------------
// Password and format

void TForm_Setup::Button_SetPasswordClick() {
    TForm_ChangePassword* change = Forms().Form_ChangePassword;
    // Nothing opens without the dialog, a folder being edited and a current row in the list.
    if (!change || !currentFolder || ListBox_Folders->currentRow() < 0)
        return;
    change->PlacementPanel = Panel_FolderConfig;
    change->SetFolder(currentFolder);
    change->exec();
}

// Only an unencrypted folder in the given format is converted. SetFolder(folder, true) opens the
// dialog for the conversion, and the second SetFolder resets it for plain password changes.
void TForm_Setup::CheckBox_StrongClick() {
    // A conversion needs the strong format's password: without it the box goes back.
    TForm_ChangePassword* change = Forms().Form_ChangePassword;
    if (change && currentFolder && !currentFolder->IsEncrypted() &&
        currentFolder->Format == FolderFormat::Given) {
        change->PlacementPanel = Panel_FolderConfig;
        change->SetFolder(currentFolder, true);
        change->exec();
        change->SetFolder(currentFolder);
    }
    // The box shows the folder's actual format afterwards: if the conversion was cancelled, Format
    // is still Given and the box goes back to unchecked.
    ShowFormat();
    RepaintFolderEntry(IndexOfCurrentFolder());
}

// ---------------------------------------------------------------------------------------------
// Drives and directories

void TForm_Setup::ShowStartDrive() {
    // The directory list and the drive selector show drive C, or the first hard disk when C is
    // none (no refusal at every showing).
    FillDriveComboBox();
    // C comes first, then the first drive from A to Z that CheckDrive accepts. Example: with no C
    // but an accepted D, the list starts at D. With none, directoryDrive_ stays 0 and no root is
    // set.
    char start = 0;
    if (CheckDrive(*context_.platform, 'C') == RuleResult::Ok)
        start = 'C';
    for (char letter = 'A'; !start && letter <= 'Z'; ++letter)
        if (CheckDrive(*context_.platform, letter) == RuleResult::Ok)
            start = letter;
    directoryDrive_ = 0;
    if (start) {
        SetDirectoryListRoot(start);
        {
            const QSignalBlocker blocker(DriveComboBox);
            DriveComboBox->setCurrentIndex(DriveComboBox->findData(QVariant(int(start))));
        }
        // Called directly, because the blocker suppressed the combo box's own change signal.
        DriveComboBoxChange();
    }
}

void TForm_Setup::FillDriveComboBox() {
    const QSignalBlocker blocker(DriveComboBox);
    DriveComboBox->clear();
    Platform& platform = *context_.platform;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const DriveType type = platform.GetDriveType(letter);
        // Drives without a root directory or of unknown type are left out. Each item shows the
        // lowercase letter and the host path, and keeps the uppercase letter as its int data.
        if (type == DriveType::NoRootDir || type == DriveType::Unknown)
            continue;
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        const std::string host = platform.HostPath(DriveRoot(letter));
        DriveComboBox->addItem(QStringLiteral("%1:  [%2]")
                                   .arg(QString(QLatin1Char(lower)), QString::fromStdString(host)),
                               QVariant(static_cast<int>(letter)));
    }
}

char TForm_Setup::SelectedDrive() const {
    const QVariant letter = DriveComboBox->currentData();
    // 0 when the combo box has no current item.
    return letter.isValid() ? static_cast<char>(letter.toInt()) : 0;
}

void TForm_Setup::SetSelectedDrive(char letter) {
    // The letter is uppercased to match the items' data. The early return when it is already
    // selected ends the call back from DriveComboBoxChange.
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (SelectedDrive() == letter)
        return;
    const int index = DriveComboBox->findData(QVariant(static_cast<int>(letter)));
    {
        const QSignalBlocker blocker(DriveComboBox);
        // If the letter has no item, findData gives -1 and the selection is cleared.
        DriveComboBox->setCurrentIndex(index);
    }
    DriveComboBoxChange();
}

void TForm_Setup::DriveComboBoxChange() {
    const char letter = SelectedDrive();
    // An accepted drive simply becomes the list's new root.
    if (letter && CheckDrive(*context_.platform, letter) == RuleResult::Ok) {
        SetDirectoryListRoot(letter);
        return;
    }
    // Back to the drive that the directory list shows, whose root it then shows; then the
    // refusal.
    if (directoryDrive_ && directoryDrive_ != letter)
        SetSelectedDrive(directoryDrive_);
    ShowRule(RuleResult::LocalDisksOnly);
}

void TForm_Setup::SetDirectoryListRoot(char letter) {
    // A new model is built for each drive and owned by the form. The view's old selection model is
    // deleted here, because setModel does not delete it. The old model is released later with
    // deleteLater rather than at once.
    auto* model = new DirectoryTreeModel(*context_.platform, letter, this);
    QItemSelectionModel* oldSelection = DirectoryListBox_Directories->selectionModel();
    DirectoryListBox_Directories->setModel(model);
    delete oldSelection;
    if (directories_)
        directories_->deleteLater();
    directories_ = model;
    directoryDrive_ = letter;
    // Only the first column, the directory name, stays visible.
    for (int column = 1; column < model->columnCount(model->ViewRoot()); ++column)
        DirectoryListBox_Directories->hideColumn(column);
    DirectoryListBox_Directories->setRootIndex(model->ViewRoot());
    const QModelIndex drive = model->DriveEntry();
    DirectoryListBox_Directories->expand(drive);
    // The drive entry is expanded and made current, so HighlightedDirectory gives the drive root
    // until the user picks a directory.
    DirectoryListBox_Directories->setCurrentIndex(drive);
}

std::string TForm_Setup::HighlightedDirectory() const {
    if (!directories_)
        return {};
    const QModelIndex current = DirectoryListBox_Directories->currentIndex();
    const std::string path = directories_->DosPath(current);
    // An empty DosPath, for no current entry or the drive entry, falls back to the drive's root.
    return path.empty() ? DriveRoot(directoryDrive_) : path;
}

bool TForm_Setup::HighlightDirectory(const std::string& dosPath) {
    if (!directories_)
        return false;
    const QModelIndex entry = directories_->EntryOf(dosPath);
    if (!entry.isValid())
        return false;
    // The entry's ancestors are expanded so it is visible. False when no entry has that path, for
    // instance a directory deleted meanwhile.
    for (QModelIndex parent = entry.parent(); parent.isValid(); parent = parent.parent())
        DirectoryListBox_Directories->expand(parent);
    DirectoryListBox_Directories->setCurrentIndex(entry);
    return true;
}

void TForm_Setup::ReadDirectoryList() {
    if (!directoryDrive_)
        return;
    const std::string highlighted = HighlightedDirectory();
    // A new model rereads the disk; the highlighted directory is restored where it still exists.
    SetDirectoryListRoot(directoryDrive_);
    HighlightDirectory(highlighted);
}

void TForm_Setup::Button_AddClick() {
    if (!currentFolder || !workingSet)
        return;
    const std::string path = HighlightedDirectory();
    // The highlighted path is checked against the disk and against the other folders' directories;
    // a refusal can name the folder concerned.
    const DirectoryCheck check = CheckDirectory(*context_.platform, path, InfoOf(*workingSet));
    if (check.result == RuleResult::DirectoryMissing) {
        // Gone since the list was read: show the disk as it is now.
        ReadDirectoryList();
        return;
    }
    if (check.result != RuleResult::Ok) {
        ShowRule(check.result, check.folderName);
        return;
    }
    // The folder and the list change together, with the same kPathRole data that SyncFolderEditor
    // reads back.
    currentFolder->AddDirectory(path);
    auto* item = new QListWidgetItem(Qs(path), ListBox_Selected);
    item->setData(kPathRole, QByteArray::fromStdString(path));
    if (ListBox_Selected->selectedItems().isEmpty())
        ListBox_Selected->item(0)->setSelected(true);
}

void TForm_Setup::Button_RemoveClick() {
    if (!currentFolder)
        return;
    // i moves on only past unselected rows, because takeItem shifts the following rows up into
    // place i.
    for (int i = 0; i < ListBox_Selected->count();) {
        QListWidgetItem* item = ListBox_Selected->item(i);
        if (!item->isSelected()) {
            ++i;
            continue;
        }
        currentFolder->RemoveDirectory(SelectedPath(item));
        delete ListBox_Selected->takeItem(i);
    }
    // The first remaining row is selected, so a further Remove has a target.
    if (ListBox_Selected->count() > 0) {
        ListBox_Selected->setCurrentRow(0);
        ListBox_Selected->item(0)->setSelected(true);
    }
}

} // namespace bs
