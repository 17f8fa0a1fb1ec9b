// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TForm_Setup: the configuration dialog. It creates, names, edits and deletes protected folders
// and changes the two settings and the master password. It never edits the main window's
// folders: each showing works on a copy of them (the working copy), and only OK hands a copy
// of the working copy back and writes every folder's definition.
//
// One class, defined in one file per part the user sees: Setupwin.cpp (the frame and each
// showing), SetupFolderList.cpp, SetupFolderEditor.cpp (with its drive and directory lists),
// SetupSettingsPage.cpp and SetupTransaction.cpp (the working copy, OK and Cancel).
#include <QDialog>
#include <QImage>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/RuleResult.h"
#include "engine/Context.h"
#include "lang/DialogTexts.h"
#include "lang/Language.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QPushButton;
class QStyleOptionViewItem;
class QTabWidget;
class QTreeView;

namespace bs {

class TFolder;
class TFolderSet;
class DirectoryTreeModel;
struct FolderDifference;

// What the configuration dialog needs of the main window.
class SetupHost {
public:
    virtual ~SetupHost() = default;
    // The main window's folders, copied at each showing; nullptr when it has none yet.
    virtual const TFolderSet* FoldersToEdit() const = 0;
    // The line selected in the main window's folder list, or -1.
    virtual int SelectedFolder() const = 0;
    // OK: the main window drops its folder set for this one, refills its folder list with the
    // names of the new set's folders, in order, and selects line selectedIndex (-1: none).
    virtual void TakeFolders(std::unique_ptr<TFolderSet> folders, int selectedIndex) = 0;
    // The state pictures the main window has loaded ("LOCKED_MASK", "LOCKED", "UNLOCKED").
    virtual const QImage& LockedMaskBitmap() const = 0;
    virtual const QImage& LockedBitmap() const = 0;
    virtual const QImage& UnlockedBitmap() const = 0;
    // The main window's help command.
    virtual void ShowHelp() = 0;
};

class TForm_Setup : public QDialog {
    Q_OBJECT
public:
    TForm_Setup(const EngineContext& context, SetupHost& host, QWidget* parent = nullptr);
    // The same with a host that the dialog keeps until it is destroyed.
    TForm_Setup(const EngineContext& context, std::unique_ptr<SetupHost> host,
                QWidget* parent = nullptr);
    ~TForm_Setup() override;

    // Controls.
    QTabWidget* TabbedNotebook;
    QPushButton* Button_Hlp;
    QPushButton* Button_Ok;
    QPushButton* Button_Cancel;
    // Page 0, upper panel.
    QFrame* Panel_Folder;
    QLabel* Label_Folder;
    QListWidget* ListBox_Folders;
    QPushButton* Button_New;
    QPushButton* Button_Delete;
    // Page 0, the folder editor.
    QFrame* Panel_FolderConfig;
    QLabel* Label_FolderName;
    QLineEdit* Edit_FolderName;
    QPushButton* Button_SetPassword;
    // The strong format: chosen for a folder that is not encrypted (its password is then asked
    // anew); a strong folder stays strong.
    QCheckBox* CheckBox_Strong;
    QLabel* Label_Drive;
    QComboBox* DriveComboBox;
    QLabel* Label_Directories;
    QTreeView* DirectoryListBox_Directories;
    QPushButton* Button_Add;
    QPushButton* Button_Remove;
    QLabel* Label_FolderDirectories;
    QListWidget* ListBox_Selected;
    // Page 1.
    QFrame* Panel_Options;
    QLabel* Image_Options;
    QGroupBox* GroupBox_Settings;
    QCheckBox* CheckBox_AutoEncrypt;
    QCheckBox* Checkbox_TrashFiles;
    // Start the program at every login (the desktop's autostart entry); shows whether the entry
    // exists, and OK writes or removes it.
    QCheckBox* CheckBox_Autostart;
    QPushButton* Button_Password;

    // The dialog's message texts, written by the catalogue.
    SetupTexts Slots;
    // The language of the dialogs it makes itself (the first master password), set with the
    // texts; none: their designed captions and empty texts.
    std::optional<Language> TextLanguage;

    // The state of one showing. The working copy and the deleted copies are released when the
    // dialog closes (they hold folder passwords) and at the next showing.
    struct DeletedFolder {
        std::string Name;
        std::unique_ptr<TFolder> Folder;
    };
    std::unique_ptr<TFolderSet> workingSet;
    TFolder* currentFolder = nullptr;
    std::vector<DeletedFolder> deletedFolders;
    // Each folder of the working copy (or among the deleted ones) as this showing loaded it:
    // OK writes only the folders the user changed, and only while the disk still holds them
    // as they were loaded. New folders have none.
    std::unordered_map<const TFolder*, std::unique_ptr<TFolder>> shownFolders;
    std::string MasterPasswordCode; // a short string, loaded at each showing

    // The folder editor.
    void SyncFolderEditor();
    bool CheckFolderName();
    bool ValidateCurrentFolder();

    // The directory list: the drive it shows, its highlighted entry as a DOS path (the drive's
    // root when nothing is highlighted), and highlighting an entry by its DOS path (false when
    // the list does not show it).
    char DirectoryListDrive() const { return directoryDrive_; }
    std::string HighlightedDirectory() const;
    bool HighlightDirectory(const std::string& dosPath);
    // Reads the directory list again from the disk, keeping the highlighted entry.
    void ReadDirectoryList();
    // The drive letter the drive selector shows (upper case), or 0.
    char SelectedDrive() const;
    // Makes the drive selector show a drive; when that changes it, the drive choice runs.
    void SetSelectedDrive(char letter);

    // Draws entry `index` of ListBox_Folders (folder `index` of the working copy).
    void ListBox_FoldersDrawItem(QPainter& canvas, int index, const QRect& rect,
                                 const QStyleOptionViewItem& option);

public slots:
    void FormShow();
    void FormActivate();
    void ListBox_FoldersClick();
    void Edit_FolderNameExit();
    void Panel_FolderConfigExit();
    void DriveComboBoxChange();
    void Button_AddClick();
    void Button_RemoveClick();
    void Button_SetPasswordClick();
    void CheckBox_StrongClick();
    void Button_NewClick();
    void Button_DeleteClick();
    void Button_PasswordClick();
    void Button_HlpClick();
    void Button_OkClick();
    void Button_CancelClick();

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The frame.
    void ShowRule(RuleResult result, const std::string& folderName = {});
    // The folder list.
    void BuildFolderList(QWidget* page);
    void ShowFolderList();
    int IndexOfCurrentFolder() const;
    void SelectFolderEntry(int index);
    void RepaintFolderEntry(int index);
    void EnsureDistinctFileIds();
    // The folder editor.
    void BuildFolderEditor(QWidget* page);
    void FocusChanged(QWidget* old, QWidget* now);
    bool LeaveFolderName();
    void SetEditorEnabled(bool enabled);
    void ShowFormat();
    void ShowStartDrive();
    void FillDriveComboBox();
    void SetDirectoryListRoot(char letter);
    // The settings page.
    void BuildSettingsPage(QWidget* page);
    void ShowSettings();
    bool SaveCurrentSettings();
    bool MasterPasswordChosen() const;
    bool OfferFirstMasterPassword();
    // The transaction.
    void TakeWorkingCopy();
    void ReleaseWorkingCopy();
    TFolder* ShownAs(const TFolder& folder) const;
    bool CheckRulesOnDisk(const TFolderSet& onDisk);
    void ShowFolderAt(std::size_t index);
    bool FollowDisk(std::size_t index, bool changed);
    void TellOutOfDate(const std::string& name, const FolderDifference& difference);

    EngineContext context_;
    SetupHost& host_;
    std::unique_ptr<SetupHost> ownedHost_;
    QMetaObject::Connection focusConnection_;
    DirectoryTreeModel* directories_ = nullptr;
    char directoryDrive_ = 0;
    bool updatingFolderList_ = false;
    bool handlingFocus_ = false;
    int closings_ = 0; // how often the dialog has been closed: tells one showing from the next
};

} // namespace bs
