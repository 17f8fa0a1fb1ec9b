// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration dialog driven as the user drives it, over temporary drives: every command
// and check, the working copy, OK and Cancel, the settings, and the first-run master-password
// dialog.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <gtest/gtest.h>

#include "cipher/strong/KeySchedule.h"
#include <memory>
#include <string>
#include <vector>

#include "cipher/strong/KeySchedule.h"
#include "config/MasterPassword.h"
#include "config/Settings.h"
#include "desktop/HelpRouter.h"
#include "engine/Foldset.h"
#include "lang/Catalogue.h"
#include "platform/Platform.h"
#include "support/FaultyPlatform.h"
#include "support/ScriptedUi.h"
#include "support/TempDrives.h"
#include "ui/QtTestSupport.h"
#include "ui/common/Forms.h"
#include "ui/common/MessageBox.h"
#include "ui/common/UiText.h"
#include "ui/config/ChangeCreatePassword.h"
#include "ui/config/CheckCreatePassword.h"
#include "ui/config/Chngpwd.h"
#include "ui/config/FirstMasterPassword.h"
#include "ui/config/NewFolder.h"
#include "ui/config/Setupwin.h"

namespace bs {
namespace {

using test::ClickButton;
using test::Find;
using test::SetEditText;
using test::WhenModal;

// The master password the fixture stores in the settings file before every test; New answers the
// master-password prompt with it, and any other text there is refused as a wrong password.
constexpr const char* kMaster = "master-key-1";

// A 16 by 16 image of one colour. The three host bitmaps are made this way so a pixel grabbed from
// the folder list shows which picture a row drew: red for locked, green for unlocked.
QImage Filled(QColor colour) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The main window as the configuration dialog sees it.
class TestHost : public SetupHost {
public:
    const TFolderSet* FoldersToEdit() const override { return set.get(); }
    int SelectedFolder() const override { return selected; }
    // Takes ownership of the set that OK hands back, along with the row that was current. The
    // count lets tests tell a closing OK (one take) from Cancel or a refused OK (none).
    void TakeFolders(std::unique_ptr<TFolderSet> folders, int selectedIndex) override {
        set = std::move(folders);
        selected = selectedIndex;
        ++takes;
    }
    // The dialog draws folder rows with these three images; the encrypted-folder test reads the
    // colours back from the list's viewport.
    const QImage& LockedMaskBitmap() const override { return mask; }
    const QImage& LockedBitmap() const override { return locked; }
    const QImage& UnlockedBitmap() const override { return unlocked; }
    // Counted rather than shown, so the Help button test can check that exactly one call reached
    // the host.
    void ShowHelp() override { ++helps; }

    // Owned by the host. Open replaces it with a fresh load from disk, and TakeFolders replaces it
    // with the dialog's result.
    std::unique_ptr<TFolderSet> set;
    // -1 means no folder is selected; Open passes its argument through here.
    int selected = -1;
    // Stays 0 through Cancel and through every OK that a check refuses.
    int takes = 0;
    int helps = 0;
    // The colours are distinct so each bitmap can be told apart by one pixel.
    QImage mask = Filled(Qt::black);
    QImage locked = Filled(Qt::red);
    QImage unlocked = Filled(Qt::green);
};

// A removable A:, hard disks C: and D:, and a Windows directory with its system directory.
struct SetupDrives : TempDrives {
    // A: is removable so the drive selector has a drive it must refuse. C: and D: are fixed disks,
    // so one folder can span two drives and have its definition written on each.
    SetupDrives()
        : TempDrives(std::vector<std::pair<char, DriveType>>{
              {'A', DriveType::Removable}, {'C', DriveType::Fixed}, {'D', DriveType::Fixed}}) {
        // These paths feed the Add checks that refuse the Windows directory and the system
        // directory below it.
        Map().windowsDirectory = "C:\\WINDOWS";
        Map().systemDirectory = "C:\\WINDOWS\\SYSTEM32";
    }
};

class SetupTest : public ::testing::Test {
protected:
    // The order of steps matters. The settings file gets the master password and a cleared trash
    // setting before the dialog exists. The dialog forms are created before TForm_Setup because
    // the setup dialog opens them through Forms(), and they are registered after construction so
    // the destructor can remove them.
    SetupTest() {
        SelectLanguage("english");
        Application().Title = "Brackenshade";
        context.platform = &faulty;
        context.ui = &ui;
        context.settingsFile = SettingsFilePath(drives.ConfigDir());
        // The stored code is built from kMaster, so MatchMasterPassword against kMaster holds
        // until a test changes it.
        EXPECT_TRUE(
            WriteMasterPasswordCode(faulty, context.settingsFile, EncodeMasterPassword(kMaster)));
        // The encryption engine keeps the directories of the folders these tests encrypt.
        EXPECT_TRUE(
            faulty.WriteProfileString(context.settingsFile, kSettingsSection, kTrashFilesKey, "0"));
        // Each directory here is the target of some Add or New test. The drivers path lies under
        // the system directory, and WINDOWSX is a name that only begins like the Windows
        // directory; the Add test expects a refusal for both. The Briefcase path is the one
        // Windows subdirectory the test expects Add to accept.
        for (const char* dir : {"C:\\docs\\alpha", "C:\\beta", "C:\\gamma", "C:\\delta",
                                "C:\\WINDOWS\\SYSTEM32\\drivers", "C:\\WINDOWSX",
                                "C:\\WINDOWS\\Briefcase", "D:\\data"})
            EXPECT_TRUE(drives.MakeDirectory(dir));
        // A shell-class entry in the Briefcase directory. The Add test expects this directory to
        // be accepted even though it lies inside the Windows directory.
        EXPECT_TRUE(drives.WriteFile("C:\\WINDOWS\\Briefcase\\desktop.ini",
                                     "[.ShellClassInfo]\r\nCLSID={85BBD920-42A0-1069-A2E4-"
                                     "08002B30309D}\r\n"));

        // The forms are global, so each one created here is deleted and cleared in the destructor;
        // otherwise a pointer would outlive its test.
        AppForms& forms = Forms();
        forms.Form_CheckCreatePassword = new TForm_CheckCreatePassword();
        forms.Form_ChangePassword = new TForm_ChangePassword();
        forms.Form_ChangeCreatePassword = new TForm_ChangeCreatePassword();
        forms.Form_NewFolder = new TFormNewFolder();
        // Captions are applied explicitly because the forms are built without texts; the message
        // texts the tests compare are the English ones.
        ApplyTexts(Language::English, forms.Form_ChangePassword->Slots);
        ApplyTexts(Language::English, forms.Form_ChangeCreatePassword->Slots);
        // Built after the forms above and after the settings file is written, because the dialog
        // loads the settings when it is shown.
        setup = std::make_unique<TForm_Setup>(context, host);
        ApplyTexts(Language::English, setup->Slots);
        forms.Form_Setup = setup.get();
    }

    // The setup dialog is destroyed first, while the forms it may still point to exist. The forms
    // are then deleted and the registry is reset to an empty AppForms. A WhenModal handler still
    // pending at this point means a dialog a test expected never appeared.
    ~SetupTest() override {
        setup.reset();
        AppForms& forms = Forms();
        delete forms.Form_CheckCreatePassword;
        delete forms.Form_ChangePassword;
        delete forms.Form_ChangeCreatePassword;
        delete forms.Form_NewFolder;
        forms = AppForms{};
        EXPECT_FALSE(test::ModalActionPending());
    }

    // A folder written to its definition files, as an earlier showing made it; encrypted too
    // when asked.
    void MakeFolder(const std::string& name, const std::string& password,
                    const std::vector<std::string>& directories, bool encrypted = false) {
        // Writes a folder's definition files directly, without the dialog, so tests start from
        // folders the dialog loads the way it would at a later showing.
        TFolder folder(context, name, "");
        folder.IsEncrypted();
        folder.SetPassword(password);
        folder.SetDirectories(directories);
        // An ASSERT inside this void helper returns only from the helper; the calling test goes on
        // unless it checks for fatal failures.
        ASSERT_TRUE(folder.WriteDefinition());
        if (encrypted) {
            // Gives Encrypt a file to work on in the folder's first directory before the folder is
            // encrypted.
            ASSERT_TRUE(drives.WriteFile(directories.front() + "\\secret.txt", "plain text"));
            folder.Encrypt();
            ASSERT_TRUE(folder.IsEncrypted());
        }
    }

    // The main window's folders as loaded at start, then the dialog as the user opens it.
    void Open(int selected = 0) {
        // Reloads the main window's set from disk on every call, so each showing starts from what
        // the last OK wrote and not from objects an earlier showing changed.
        host.set = TFolderSet::Create(context);
        host.selected = selected;
        setup->show();
        setup->activateWindow();
        // Waiting for activation matters because the name-field tests move keyboard focus, and
        // focus only behaves as it does for the user in an active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(setup.get()));
    }

    // Reads a folder from the dialog's working copy, not from the host's set. at() throws if the
    // index is past the end.
    TFolder* Working(int index) {
        return setup->workingSet->Folders.at(static_cast<std::size_t>(index)).Folder.get();
    }
    std::vector<std::string> Names(const TFolderSet& set) {
        std::vector<std::string> names;
        for (const auto& item : set.Folders)
            names.push_back(item.Folder->Name);
        return names;
    }
    // The directories as the dialog's list shows them, in list order; tests compare this with the
    // folder's Directories to check the two stay in step.
    std::vector<std::string> Selected() {
        std::vector<std::string> paths;
        for (int i = 0; i < setup->ListBox_Selected->count(); ++i)
            paths.push_back(Cp(setup->ListBox_Selected->item(i)->text()));
        return paths;
    }
    // The path of a folder's definition file on one drive. Tests treat an empty result as the file
    // being absent, which is how deletion is checked.
    std::string DefinitionBytes(const std::string& fileId, char drive = 'C') {
        return drives.ReadFile(std::string(1, drive) + ":\\Brackenshade.DIR\\" + fileId + ".FLD");
    }
    // Searches the host's set by name. It returns nullptr when no folder has that name and the
    // first match when two do.
    TFolder* HostFolder(const std::string& name) {
        for (const auto& item : host.set->Folders)
            if (item.Folder->Name == name)
                return item.Folder.get();
        return nullptr;
    }
    // Returns an empty string for an unknown name, so a later DefinitionBytes call reads a file
    // that does not exist.
    std::string FileIdOf(const std::string& name) {
        TFolder* folder = HostFolder(name);
        return folder ? folder->FileId : std::string();
    }
    // The index of a folder in the order the folder set loads them from the disks.
    int LoadedIndexOf(const std::string& name) {
        auto set = TFolderSet::Create(context);
        for (std::size_t i = 0; i < set->Folders.size(); ++i)
            if (set->Folders[i].Folder->Name == name)
                return static_cast<int>(i);
        return -1;
    }

    // New, answering the master-password prompt and, when it comes, the new-folder dialog.
    void New(const QString& master, const QString& name, const QString& password,
             bool nameDialogComes = true, bool strong = false) {
        // The lambdas capture by value, so the recovery key reaches the fixture member through
        // this pointer and is still there after New returns.
        QString* shownKey = &recoveryKey;
        // Each handler is armed before the click that opens its dialog. The new-folder handler is
        // armed from inside the prompt's handler, just before the prompt's OK that leads to it,
        // and the click on Button_New comes last because it starts the whole modal chain.
        WhenModal([=](QWidget* prompt) {
            EXPECT_EQ(prompt->objectName(), QStringLiteral("TForm_CheckCreatePassword"));
            SetEditText(prompt, "Edit_Password", master);
            // When the master password is wrong, no new-folder dialog follows. Arming a handler
            // for it anyway would leave one pending, and the destructor would report it.
            if (nameDialogComes)
                WhenModal([=](QWidget* dialog) {
                    EXPECT_EQ(dialog->objectName(), QStringLiteral("TFormNewFolder"));
                    SetEditText(dialog, "Edit_Name", name);
                    // The strong box is ticked before the passwords are typed, the same order a
                    // user follows.
                    if (strong)
                        Find<QCheckBox>(dialog, "CheckBox_Strong")->click();
                    SetEditText(dialog, "Edit_NewPassword", password);
                    SetEditText(dialog, "Edit_ConfirmPassword", password);
                    // A strong folder's recovery key comes up next, shown once.
                    if (strong)
                        WhenModal([=](QWidget* shown) { *shownKey = AcceptRecoveryKey(shown); });
                    // Pressing OK here leads to the recovery-key dialog, whose handler was armed
                    // just above.
                    ClickButton(dialog, "Button_OK");
                });
            ClickButton(prompt, "Button_OK");
        });
        ClickButton(setup.get(), "Button_New");
    }

    // Highlights a directory in the directory list and presses Add.
    void Add(const std::string& dosPath) {
        setup->SetSelectedDrive(dosPath[0]);
        if (dosPath.size() > 3)
            ASSERT_TRUE(setup->HighlightDirectory(dosPath)) << dosPath;
        else
            setup->DirectoryListBox_Directories->setCurrentIndex(QModelIndex());
        ClickButton(setup.get(), "Button_Add");
    }

    // The recovery key dialog: its key read, the tick given, OK pressed.
    static QString AcceptRecoveryKey(QWidget* shown) {
        // The dialog is checked by name so a different modal dialog appearing here fails the test
        // instead of being answered blindly.
        EXPECT_EQ(shown->objectName(), QStringLiteral("TForm_RecoveryKey"));
        const QString key = Find<QLineEdit>(shown, "Edit_RecoveryKey")->text();
        // Shown before the configuration is saved: it says that OK makes it count.
        EXPECT_TRUE(Find<QLabel>(shown, "Label_AtOk")->isVisible());
        // The WrittenDown tick is given before OK, the same order a user follows.
        Find<QCheckBox>(shown, "CheckBox_WrittenDown")->click();
        ClickButton(shown, "Button_OK");
        return key;
    }

    // An empty string when no box was shown, so a comparison with an expected text fails cleanly
    // instead of reading past the end.
    std::string LastText() const {
        return boxes.messages.empty() ? "" : boxes.messages.back().text;
    }
    std::string LastCaption() const {
        return boxes.messages.empty() ? "" : boxes.messages.back().caption;
    }

    // The declaration order matters. FaultyPlatform wraps the drives' platform, and context points
    // at faulty and ui. The setup dialog is declared last because it uses context and host; the
    // destructor resets it first anyway.
    SetupDrives drives;
    FaultyPlatform faulty{drives.Platform()};
    ScriptedUi ui;
    EngineContext context;
    // Collects every message box with its text, caption, icon and buttons, and answers them from
    // the answers queue that tests fill.
    MessageRecorder boxes;
    // Written through the pointer set up in New when a strong folder is created.
    QString recoveryKey; // the last one shown
    TestHost host;
    std::unique_ptr<TForm_Setup> setup;
};

// ---------------------------------------------------------------------------------------------
// Showing the dialog

TEST_F(SetupTest, ShowingWorksOnACopyAndLoadsEditorAndSettings) {
    // Beta spans C: and D:, so the selected directories shown must match a two-entry list.
    MakeFolder("Alpha", "alpha-pass", {"C:\\docs\\alpha"});
    MakeFolder("Beta", "beta-pass", {"C:\\beta", "D:\\data"});
    // AutoEncrypt is stored as "1" and TrashFiles as an empty value; the test below expects the
    // empty value to read as unchecked.
    ASSERT_TRUE(
        faulty.WriteProfileString(context.settingsFile, kSettingsSection, kAutoEncryptKey, "1"));
    ASSERT_TRUE(
        faulty.WriteProfileString(context.settingsFile, kSettingsSection, kTrashFilesKey, ""));
    // Row 1 is selected, so the editor must show the second folder rather than the first.
    Open(1);

    EXPECT_EQ(setup->TabbedNotebook->currentIndex(), 0);
    ASSERT_EQ(setup->ListBox_Folders->count(), 2);
    EXPECT_EQ(setup->ListBox_Folders->currentRow(), 1);
    // The dialog edits its own copy. Both the set and each folder are different objects from the
    // host's, so Cancel can drop every change simply by not handing the copy back.
    EXPECT_NE(setup->workingSet.get(), host.set.get());
    EXPECT_NE(setup->currentFolder, host.set->Folders[1].Folder.get());
    EXPECT_EQ(setup->currentFolder->Name, host.set->Folders[1].Folder->Name);
    EXPECT_EQ(Cp(setup->Edit_FolderName->text()), setup->currentFolder->Name);
    EXPECT_EQ(Selected(), host.set->Folders[1].Folder->Directories);
    EXPECT_TRUE(setup->Edit_FolderName->isEnabled());
    EXPECT_TRUE(setup->Button_Delete->isEnabled());
    // A missing "TrashFiles" reads as cleared here.
    EXPECT_TRUE(setup->CheckBox_AutoEncrypt->isChecked());
    EXPECT_FALSE(setup->Checkbox_TrashFiles->isChecked());
    // The dialog holds the stored code it loaded; the master-password tests later compare it with
    // what was written.
    EXPECT_EQ(setup->MasterPasswordCode, ReadMasterPasswordCode(faulty, context.settingsFile));
    // The directory list starts at C:'s root; the drive selector lists the mapped drives.
    EXPECT_EQ(setup->DirectoryListDrive(), 'C');
    EXPECT_EQ(setup->HighlightedDirectory(), "C:\\");
    // All three mapped drives are listed, removable A: included; refusing A: happens only when it
    // is chosen.
    ASSERT_EQ(setup->DriveComboBox->count(), 3);
    EXPECT_EQ(setup->SelectedDrive(), 'C');
    EXPECT_TRUE(boxes.messages.empty());
}

TEST_F(SetupTest, WithoutFoldersTheEditorIsEmptyAndDisabled) {
    // With -1 there is no current folder, so every control that edits a folder must be disabled
    // while New stays available.
    Open(-1);
    EXPECT_EQ(setup->ListBox_Folders->count(), 0);
    EXPECT_EQ(setup->currentFolder, nullptr);
    for (const char* name :
         {"Edit_FolderName", "Button_SetPassword", "DriveComboBox", "DirectoryListBox_Directories",
          "Button_Add", "Button_Remove", "ListBox_Selected", "Button_Delete", "Label_FolderName"})
        EXPECT_FALSE(Find<QWidget>(setup.get(), name)->isEnabled()) << name;
    EXPECT_TRUE(setup->Button_New->isEnabled());
    // OK with nothing to check closes and hands over an empty set.
    ClickButton(setup.get(), "Button_Ok");
    EXPECT_FALSE(setup->isVisible());
    EXPECT_EQ(host.takes, 1);
    EXPECT_TRUE(host.set->Folders.empty());
}

TEST_F(SetupTest, EncryptedFolderCanOnlyBeLookedAtAndOkLeavesItsDefinition) {
    MakeFolder("Alpha", "alpha-pass", {"C:\\docs\\alpha"}, true);
    MakeFolder("Beta", "beta-pass", {"C:\\beta"});
    // The row is looked up because load order decides where Alpha sits, and the pixel check below
    // depends on that row.
    const int alpha = LoadedIndexOf("Alpha");
    Open(alpha);
    // Read after Open, because host.set exists only once Open has loaded it.
    const std::string alphaId = FileIdOf("Alpha");
    // A byte copy of the definition file, so the end of the test can show that OK did not rewrite
    // it.
    const std::string before = DefinitionBytes(alphaId);
    ASSERT_FALSE(before.empty());

    EXPECT_EQ(setup->currentFolder->Name, "Alpha");
    for (QWidget* control :
         {static_cast<QWidget*>(setup->Edit_FolderName), static_cast<QWidget*>(setup->Button_Add),
          static_cast<QWidget*>(setup->Button_Remove),
          static_cast<QWidget*>(setup->Button_SetPassword),
          static_cast<QWidget*>(setup->Button_Delete)})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_EQ(Selected(), std::vector<std::string>{"C:\\docs\\alpha"});

    // The list draws the red picture for the encrypted folder, the green one for the other.
    const QImage lines = setup->ListBox_Folders->viewport()->grab().toImage();
    // The row height is taken as 18 pixels. x = 10 falls inside the 16-pixel picture and y = 18 ×
    // row + 8 is the row's middle, so with Alpha at row 1 the red pixel is read at y = 26 and the
    // green one at y = 8.
    EXPECT_EQ(QColor(lines.pixel(10, 18 * alpha + 8)), QColor(Qt::red));
    // With only two folders, 1 − alpha is the other row.
    EXPECT_EQ(QColor(lines.pixel(10, 18 * (1 - alpha) + 8)), QColor(Qt::green));

    ClickButton(setup.get(), "Button_Ok");
    EXPECT_FALSE(setup->isVisible());
    // The file must be identical byte for byte, which shows OK writes nothing for a folder the
    // user could not change.
    EXPECT_EQ(DefinitionBytes(alphaId), before);
}

// ---------------------------------------------------------------------------------------------
// New

TEST_F(SetupTest, NewFolderIsCreatedSelectedAndWrittenByOk) {
    MakeFolder("Alpha", "alpha-pass", {"C:\\docs\\alpha"});
    Open(0);
    // The folder password has 15 characters; the test expects it to be kept unchanged in the
    // folder.
    New(kMaster, "Beta", "fifteen-char-pw");
    ASSERT_EQ(setup->ListBox_Folders->count(), 2);
    EXPECT_EQ(setup->ListBox_Folders->currentRow(), 1);
    ASSERT_EQ(setup->currentFolder, Working(1));
    EXPECT_EQ(setup->currentFolder->Name, "Beta");
    EXPECT_EQ(setup->currentFolder->Password, "fifteen-char-pw");
    EXPECT_FALSE(setup->currentFolder->FileId.empty());
    // A new folder gets its own id and never the id of a folder already in the set.
    EXPECT_NE(setup->currentFolder->FileId, Working(0)->FileId);
    EXPECT_TRUE(setup->Edit_FolderName->isEnabled());
    EXPECT_TRUE(boxes.messages.empty());

    // A folder needs at least one directory before OK will accept it; see the test where New stops
    // on "No directories selected!".
    Add("C:\\beta");
    Add("D:\\data");
    EXPECT_EQ(Selected(), (std::vector<std::string>{"C:\\beta", "D:\\data"}));
    ClickButton(setup.get(), "Button_Ok");
    EXPECT_FALSE(setup->isVisible());
    EXPECT_TRUE(boxes.messages.empty());
    EXPECT_EQ(Names(*host.set), (std::vector<std::string>{"Alpha", "Beta"}));
    // The selected row given to the host is the row current at OK, here the new folder at 1.
    EXPECT_EQ(host.selected, 1);
    const std::string betaId = FileIdOf("Beta");
    // A definition file is written on each drive that holds one of the folder's directories, here
    // C: and D:.
    EXPECT_FALSE(DefinitionBytes(betaId, 'C').empty());
    EXPECT_FALSE(DefinitionBytes(betaId, 'D').empty());
    // The folder as the next start finds it.
    auto reloaded = TFolderSet::Create(context);
    TFolder* beta = reloaded->FindByFileId(betaId);
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta->Name, "Beta");
    EXPECT_EQ(beta->Directories, (std::vector<std::string>{"C:\\beta", "D:\\data"}));
    // The working copy is gone with the dialog.
    EXPECT_FALSE(setup->workingSet);
}

TEST_F(SetupTest, NewStrongFolderAsksOnlyItsStrongPasswordAndOkWritesIt) {
    Open(-1);
    // Twenty characters, one that code page 1252 lacks: kept whole, no second prompt.
    const QString strong = QString::fromUtf8("strong \xE2\x98\x83 password 123");
    // The last argument makes New tick the strong box and accept the recovery key, storing it in
    // recoveryKey.
    New(kMaster, "Beta", strong, true, true);
    ASSERT_EQ(setup->currentFolder, Working(0));
    EXPECT_EQ(setup->currentFolder->Format, FolderFormat::Strong);
    // A strong folder keeps its password out of Password; the test checks it through
    // IsStrongPassword after reloading.
    EXPECT_TRUE(setup->currentFolder->Password.empty());
    EXPECT_TRUE(setup->CheckBox_Strong->isChecked());
    // Once the folder is strong, the box is disabled so it cannot be unticked.
    EXPECT_FALSE(setup->CheckBox_Strong->isEnabled());
    EXPECT_TRUE(boxes.messages.empty()) << LastText();

    Add("C:\\beta");
    ClickButton(setup.get(), "Button_Ok");
    EXPECT_FALSE(setup->isVisible());
    EXPECT_TRUE(boxes.messages.empty()) << LastText();
    auto reloaded = TFolderSet::Create(context);
    TFolder* beta = reloaded->FindByFileId(FileIdOf("Beta"));
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta->Format, FolderFormat::Strong);
    // The whole password, including the character outside code page 1252, must match after the
    // folder is reloaded from disk.
    EXPECT_TRUE(beta->IsStrongPassword(strong.toStdString()));
    EXPECT_FALSE(beta->IsStrongPassword("strong \xE2\x98\x83 passwor")); // not cut to 15
    // The recovery key shown opens the slot written with the folder.
    const auto key = strong::ParseRecoveryKey(recoveryKey.toStdString());
    ASSERT_TRUE(key.has_value()) << recoveryKey.toStdString();
    strong::SecretKey secret;
    // The parsed key must unwrap the folder's stored key slots, which shows the key shown matches
    // the key written.
    EXPECT_EQ(strong::UnwrapWithRecoveryKey(beta->StrongKeys, *key, secret), strong::Status::Ok);
}

TEST_F(SetupTest, NewIsRefusedOrAbandonedWithoutChangingTheList) {
    Open(-1);
    // A wrong master password.
    New("not-the-master", "", "", false);
    EXPECT_EQ(LastText(), "No new folder will be created because of incorrect password");
    EXPECT_EQ(LastCaption(), "Wrong password");
    // The refusal uses the error icon; the full-list refusal further down uses no icon.
    EXPECT_EQ(boxes.messages.back().icon, BoxIcon::Error);
    // The master-password prompt cancelled.
    WhenModal([](QWidget* prompt) { ClickButton(prompt, "Button_Cancel"); });
    ClickButton(setup.get(), "Button_New");
    // The new-folder dialog cancelled.
    WhenModal([](QWidget* prompt) {
        SetEditText(prompt, "Edit_Password", kMaster);
        WhenModal([](QWidget* dialog) { ClickButton(dialog, "Button_Cancel"); });
        ClickButton(prompt, "Button_OK");
    });
    ClickButton(setup.get(), "Button_New");
    EXPECT_EQ(setup->ListBox_Folders->count(), 0);
    EXPECT_TRUE(setup->workingSet->Folders.empty());
    // Only the wrong-password refusal produced a box; neither cancel did.
    EXPECT_EQ(boxes.messages.size(), 1u);
}

TEST_F(SetupTest, NewFirstAsksForTheEditedFolderToBeComplete) {
    Open(-1);
    New(kMaster, "Beta", "beta-password");
    ASSERT_EQ(setup->ListBox_Folders->count(), 1);
    // Beta has no directory yet: New stops before the master password is asked.
    ClickButton(setup.get(), "Button_New");
    EXPECT_EQ(LastText(), "No directories selected!");
    EXPECT_EQ(LastCaption(), "Brackenshade");
    EXPECT_EQ(setup->ListBox_Folders->count(), 1);
}

TEST_F(SetupTest, FullFolderListRefusesNewWithAPlainBox) {
    Open(-1);
    // 200000 entries are pushed straight into the list widget, more than New accepts, without
    // creating any folder.
    QStringList many;
    for (int i = 0; i < 200000; ++i)
        many << QString::number(i);
    setup->ListBox_Folders->addItems(many);
    ClickButton(setup.get(), "Button_New");
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(LastText(), "The list of protected folders is full. No new folder can be created.");
    // This refusal is a plain box with no icon, unlike the error boxes elsewhere.
    EXPECT_EQ(boxes.messages.back().icon, BoxIcon::None);
    setup->ListBox_Folders->clear();
}

TEST_F(SetupTest, DuplicateNameIsAcceptedAtCreationButNotWhenLeavingTheFolder) {
    MakeFolder("Alpha", "alpha-pass", {"C:\\docs\\alpha"});
    Open(0);
    // New does not compare the name with the other folders; the duplicate is caught only when the
    // folder is left.
    New(kMaster, "Alpha", "second-alpha");
    ASSERT_EQ(setup->ListBox_Folders->count(), 2);
    EXPECT_TRUE(boxes.messages.empty());
    Add("C:\\beta");

    // OK checks the current folder first, so the duplicate name keeps the dialog open and nothing
    // is handed over.
    ClickButton(setup.get(), "Button_Ok");
    EXPECT_EQ(LastText(), "This foldername already exists!");
    EXPECT_EQ(LastCaption(), "Brackenshade");
    EXPECT_TRUE(setup->isVisible());
    EXPECT_EQ(host.takes, 0);

    // Selecting the other folder is refused the same way and the selection goes back.
    setup->ListBox_Folders->setCurrentRow(0);
    EXPECT_EQ(boxes.messages.size(), 2u);
    EXPECT_EQ(setup->ListBox_Folders->currentRow(), 1);
    EXPECT_EQ(setup->currentFolder, Working(1));

    // Renamed, it may be left and OK closes.
    setup->Edit_FolderName->setText(QStringLiteral("Alpha 2"));
    setup->ListBox_Folders->setCurrentRow(0);
    EXPECT_EQ(setup->currentFolder, Working(0));
    EXPECT_EQ(Working(1)->Name, "Alpha 2");
    ClickButton(setup.get(), "Button_Ok");
    EXPECT_FALSE(setup->isVisible());
    EXPECT_EQ(Names(*host.set), (std::vector<std::string>{"Alpha", "Alpha 2"}));
    // Row 0 was current when OK was pressed, so the host receives 0.
    EXPECT_EQ(host.selected, 0);
    EXPECT_EQ(HostFolder("Alpha 2")->Directories, std::vector<std::string>{"C:\\beta"});
}

TEST_F(SetupTest, NewFoldersNeverShareAFileId) {
    Open(-1);
    New(kMaster, "One", "password-one");
    Add("C:\\beta");
    New(kMaster, "Two", "password-two");
    Add("C:\\gamma");
    // As if the second new folder had drawn the first one's id.
    Working(1)->FileId = Working(0)->FileId;
    ClickButton(setup.get(), "Button_Ok");
    ASSERT_EQ(host.set->Folders.size(), 2u);
    const std::string one = FileIdOf("One");
    const std::string two = FileIdOf("Two");
    EXPECT_NE(one, two);
    auto reloaded = TFolderSet::Create(context);
    // Both folders load back, so neither definition overwrote the other.
    EXPECT_EQ(Names(*reloaded).size(), 2u);
    ASSERT_NE(reloaded->FindByFileId(one), nullptr);
    EXPECT_EQ(reloaded->FindByFileId(one)->Name, "One");
    ASSERT_NE(reloaded->FindByFileId(two), nullptr);
    EXPECT_EQ(reloaded->FindByFileId(two)->Name, "Two");
}

// ---------------------------------------------------------------------------------------------
// The folder checks

TEST_F(SetupTest, OkWithoutPasswordOpensThePasswordDialogAndStaysOpen) {
    // A folder stored without a password loads with an empty one, and OK must refuse it.
    MakeFolder("Alpha", "", {"C:\\docs\\alpha"});
    Open(0);
    ASSERT_TRUE(setup->currentFolder->Password.empty());
    // Armed before OK: after reporting the missing password, OK opens the change-password dialog
    // with the old field disabled because there is no old password.
    WhenModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("TForm_ChangePassword"));
        // A folder without a password: only the new password and its confirmation.
        EXPECT_FALSE(Find<QLineEdit>(dialog, "Edit_OldPassword")->isEnabled());
        SetEditText(dialog, "Edit_NewPassword", QStringLiteral("alpha-pass"));
        SetEditText(dialog, "Edit_ConfirmPassword", QStringLiteral("alpha-pass"));
        ClickButton(dialog, "Button_OK");
    });
    // This OK sets the password in the working copy but keeps the dialog open, so the user sees
    // the folder before closing.
    ClickButton(setup.get(), "Button_Ok");
    EXPECT_EQ(LastText(), "No password entered!");
    EXPECT_EQ(LastCaption(), "Brackenshade");
    EXPECT_TRUE(setup->isVisible());
    EXPECT_EQ(setup->currentFolder->Password, "alpha-pass");
    EXPECT_EQ(host.takes, 0);

    // The second OK finds a password and closes, and the host's folder carries it.
    ClickButton(setup.get(), "Button_Ok");
    EXPECT_FALSE(setup->isVisible());
    EXPECT_EQ(host.set->Folders[0].Folder->Password, "alpha-pass");
    // Only the missing-password box appeared; setting the password added no box.
    EXPECT_EQ(boxes.messages.size(), 1u);
}

TEST_F(SetupTest, TheStrongBoxConvertsADecryptedFolderWithItsNewPasswordAndOkWritesIt) {
    MakeFolder("Alpha", "alpha-pass", {"C:\\docs\\alpha"});
    Open(0);
    EXPECT_TRUE(setup->CheckBox_Strong->isEnabled());
    EXPECT_FALSE(setup->CheckBox_Strong->isChecked());
    // Cancelled: the box goes back and the folder stays as it was.
    WhenModal([](QWidget* dialog) { ClickButton(dialog, "Button_Cancel"); });
    setup->CheckBox_Strong->click();
    EXPECT_FALSE(setup->CheckBox_Strong->isChecked());
    EXPECT_EQ(setup->currentFolder->Format, FolderFormat::Given);

    const QString strong =
        QString::fromUtf8("a strong password \xE2\x98\x83 of forty characters!!");
    WhenModal([=](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("TForm_ChangePassword"));
        // Converting requires the folder's current password as the old one, then the strong
        // password twice.
        SetEditText(dialog, "Edit_OldPassword", QStringLiteral("alpha-pass"));
        SetEditText(dialog, "Edit_NewPassword", strong);
        SetEditText(dialog, "Edit_ConfirmPassword", strong);
        // The recovery-key dialog follows the password dialog's OK, so its handler is armed first.
        WhenModal([](QWidget* shown) { AcceptRecoveryKey(shown); });
        ClickButton(dialog, "Button_OK");
    });
    setup->CheckBox_Strong->click();
    EXPECT_TRUE(setup->CheckBox_Strong->isChecked());
    EXPECT_FALSE(setup->CheckBox_Strong->isEnabled()); // a strong folder stays strong
    EXPECT_EQ(setup->currentFolder->Format, FolderFormat::Strong);
    // Like a new strong folder, the converted one no longer holds its password in Password.
    EXPECT_TRUE(setup->currentFolder->Password.empty());

    ClickButton(setup.get(), "Button_Ok");
    EXPECT_FALSE(setup->isVisible());
    EXPECT_TRUE(boxes.messages.empty()) << LastText();
    auto reloaded = TFolderSet::Create(context);
    ASSERT_EQ(reloaded->Folders.size(), 1u);
    TFolder& folder = *reloaded->Folders[0].Folder;
    // The conversion reaches the disk only at OK; reloading shows the strong format and the strong
    // password.
    EXPECT_EQ(folder.Format, FolderFormat::Strong);
    EXPECT_TRUE(folder.IsStrongPassword(strong.toStdString()));
}

TEST_F(SetupTest, LeavingTheNameFieldChecksTheName) {
    MakeFolder("Alpha", "alpha-pass", {"C:\\docs\\alpha"});
    MakeFolder("Beta", "beta-pass", {"C:\\beta"});
    Open(0);
    const std::string edited = Working(0)->Name;
    const std::string other = Working(1)->Name;
    // The field must really have the focus, because the name check runs when the focus leaves it.
    setup->Edit_FolderName->setFocus();
    ASSERT_TRUE(setup->Edit_FolderName->hasFocus());
    setup->Edit_FolderName->clear();
    // Moving the focus away with an empty name shows the refusal and gives the focus back to the
    // field, and the folder keeps its old name.
    setup->ListBox_Folders->setFocus();
    EXPECT_EQ(LastText(), "You must enter a name to the folder.");
    EXPECT_TRUE(setup->Edit_FolderName->hasFocus());
    EXPECT_EQ(Working(0)->Name, edited);

    setup->Edit_FolderName->setText(Qs(other));
    // The same check runs whichever control takes the focus, here the Help button; another
    // folder's name is refused.
    setup->Button_Hlp->setFocus();
    EXPECT_EQ(LastText(), "This foldername already exists!");
    EXPECT_TRUE(setup->Edit_FolderName->hasFocus());

    // A good name is written back when the focus leaves the editor.
    setup->Edit_FolderName->setText(QStringLiteral("Gamma"));
    // An accepted name is written into the working folder as the focus leaves, with no box, so the
    // total stays at the two refusals.
    setup->ListBox_Folders->setFocus();
    EXPECT_EQ(Working(0)->Name, "Gamma");
    EXPECT_EQ(boxes.messages.size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Directories

TEST_F(SetupTest, AddRefusesRootsSystemDirectoriesAndOverlaps) {
    MakeFolder("Alpha", "alpha-pass", {"C:\\docs\\alpha"});
    // The test starts with no selection, so New's folder is the one Add works on, while Alpha on
    // disk still owns its directory.
    Open(-1);
    New(kMaster, "Beta", "beta-password");
    Add("C:\\beta");
    ASSERT_TRUE(boxes.messages.empty());

    // A null text or title means that part of the box is not compared; the box count and the error
    // icon are still checked for every row.
    struct Row {
        const char* path;
        const char* text;
        const char* title;
    } rows[] = {
        {"C:\\", "You can not encrypt the root of a drive!", "Wrong directory selected"},
        {"C:\\WINDOWS",
         "You can not encrypt the Windows directory or a \rsubdirectory to Windows. Note though "
         "that you can \renrypt briefcases in Windows",
         "Wrong directory selected"},
        {"C:\\WINDOWS\\SYSTEM32\\drivers", nullptr, "Wrong directory selected"},
        {"C:\\WINDOWSX", nullptr, "Wrong directory selected"},
        {"C:\\docs",
         "This directory contains at least one directory that already exists in the "
         "folder:\r\rAlpha",
         "Wrong directory selected"},
        {"C:\\docs\\alpha", nullptr, nullptr},
        {"C:\\beta",
         "This directory contains at least one directory that already exists in the "
         "folder:\r\rBeta",
         "Wrong directory selected"},
    };
    // Rows are tried in order, so box index i belongs to row i.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const std::size_t before = boxes.messages.size();
        Add(row.path);
        // Exactly one box per refused Add, never zero and never two.
        ASSERT_EQ(boxes.messages.size(), before + 1);
        if (row.text) {
            EXPECT_EQ(LastText(), row.text);
        }
        if (row.title) {
            EXPECT_EQ(LastCaption(), row.title);
        }
        EXPECT_EQ(boxes.messages.back().icon, BoxIcon::Error);
    }
    // The last row tries Beta's own directory, and the box names Beta as the folder that already
    // holds it.
    EXPECT_EQ(LastText(), rows[6].text);
    // Box 5 belongs to the row for C:\docs\alpha. Being Alpha's own directory, it is reported with
    // the same text as C:\docs, which holds it.
    EXPECT_EQ(boxes.messages[5].text, rows[4].text); // inside Alpha's directory: Alpha again
    // None of the refused directories reached the list; only Beta's first directory is there.
    EXPECT_EQ(Selected(), std::vector<std::string>{"C:\\beta"});

    // A briefcase inside the Windows directory may be added.
    Add("C:\\WINDOWS\\Briefcase");
    EXPECT_EQ(boxes.messages.size(), 7u);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"C:\\beta", "C:\\WINDOWS\\Briefcase"}));
    EXPECT_EQ(setup->currentFolder->Directories, Selected());
}

// Made by hand, the folder directory is not hidden and so is listed; adding it, or a directory
// below it, is refused.
TEST_F(SetupTest, AddRefusesTheFolderDirectoryAndWhatLiesBelowIt) {
    // The folder directory and one subdirectory are created directly on C:, so both appear in the
    // directory list.
    ASSERT_TRUE(drives.MakeDirectory("C:\\Brackenshade.DIR\\sub"));
    Open(-1);
    New(kMaster, "Beta", "beta-password");
    // Both the folder directory and a directory under it get the same refusal.
    for (const char* path : {"C:\\Brackenshade.DIR", "C:\\Brackenshade.DIR\\sub"}) {
        SCOPED_TRACE(path);
        const std::size_t before = boxes.messages.size();
        Add(path);
        ASSERT_EQ(boxes.messages.size(), before + 1);
        EXPECT_EQ(LastText(), "This directory holds the encrypted folders of Brackenshade and "
                              "cannot be protected itself.");
        EXPECT_EQ(LastCaption(), "Wrong directory selected");
    }
    EXPECT_TRUE(Selected().empty());
}

// The configuration directory inside a drive (C: the home directory): neither it, nor a
// directory that holds it, nor one inside it is added.
TEST_F(SetupTest, AddRefusesTheConfigurationDirectory) {
    // A sibling directory sits beside the configuration directory so the test can show that only
    // the configuration directory, its parents and its children are refused.
    ASSERT_TRUE(drives.MakeDirectory("C:\\.config\\brackenshade\\sub"));
    ASSERT_TRUE(drives.MakeDirectory("C:\\.config\\other"));
    // The platform is pointed at the host path of C:\.config\brackenshade, so the check has to map
    // between DOS and host paths.
    drives.Platform().SetConfigDirectory(drives.HostPath("C:\\.config\\brackenshade"));
    Open(-1);
    New(kMaster, "Home", "home-password");
    // In order: a parent of the configuration directory, the directory itself, and a child of it.
    for (const char* path :
         {"C:\\.config", "C:\\.config\\brackenshade", "C:\\.config\\brackenshade\\sub"}) {
        SCOPED_TRACE(path);
        const std::size_t before = boxes.messages.size();
        Add(path);
        ASSERT_EQ(boxes.messages.size(), before + 1);
        EXPECT_EQ(LastText(), "This directory holds the settings of Brackenshade (its master "
                              "password and what it keeps of every folder) or lies inside them, "
                              "and cannot be protected.");
        EXPECT_EQ(LastCaption(), "Wrong directory selected");
    }
    EXPECT_TRUE(Selected().empty());
    // Beside it is allowed.
    Add("C:\\.config\\other");
    EXPECT_EQ(Selected(), std::vector<std::string>{"C:\\.config\\other"});
}

TEST_F(SetupTest, AddSelectsTheFirstEntryAndRemoveTakesEverySelectedOne) {
    Open(-1);
    New(kMaster, "Beta", "beta-password");
    Add("C:\\beta");
    // After an Add, the first entry of the list is selected.
    ASSERT_EQ(setup->ListBox_Selected->selectedItems().size(), 1);
    EXPECT_TRUE(setup->ListBox_Selected->item(0)->isSelected());
    Add("C:\\gamma");
    Add("C:\\delta");
    setup->ListBox_Selected->clearSelection();
    // Rows 0 and 2 are selected together, so one Remove must take both and leave only gamma, which
    // is then selected.
    setup->ListBox_Selected->item(0)->setSelected(true);
    setup->ListBox_Selected->item(2)->setSelected(true);
    ClickButton(setup.get(), "Button_Remove");
    EXPECT_EQ(Selected(), std::vector<std::string>{"C:\\gamma"});
    EXPECT_TRUE(setup->ListBox_Selected->item(0)->isSelected());
    // The folder's directories change along with the list.
    EXPECT_EQ(setup->currentFolder->Directories, std::vector<std::string>{"C:\\gamma"});
}

TEST_F(SetupTest, OnlyHardDisksCanBeChosen) {
    Open(-1);
    // Choosing D: through the dialog moves the directory list to D: without a box.
    setup->SetSelectedDrive('D');
    EXPECT_EQ(setup->DirectoryListDrive(), 'D');
    ASSERT_TRUE(setup->HighlightDirectory("D:\\data"));
    EXPECT_TRUE(boxes.messages.empty());

    // The removable drive A: is refused; the selector and the list go back to D:'s root.
    setup->DriveComboBox->setCurrentIndex(setup->DriveComboBox->findData(int('A')));
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(LastText(), "You can only choose local harddisks.");
    EXPECT_EQ(LastCaption(), "Wrong drive");
    // After the refusal the selector, the list drive and the highlight all go back to D:'s root.
    EXPECT_EQ(setup->SelectedDrive(), 'D');
    EXPECT_EQ(setup->DirectoryListDrive(), 'D');
    EXPECT_EQ(setup->HighlightedDirectory(), "D:\\");
}

// A computer whose C: is no hard disk: the dialog starts on the first hard disk instead of
// refusing C: at every showing.
TEST(SetupWithoutDriveCTest, StartsOnTheFirstHardDisk) {
    // Only two drives: C: is removable and E: is the only fixed disk.
    TempDrives drives(std::vector<std::pair<char, DriveType>>{{'C', DriveType::Removable},
                                                              {'E', DriveType::Fixed}});
    ScriptedUi ui;
    // The dialog uses the platform directly here, with no fault injection and no master password
    // stored.
    EngineContext context{&drives.Platform(), &ui, SettingsFilePath(drives.ConfigDir())};
    MessageRecorder boxes;
    QString recoveryKey; // the last one shown
    TestHost host;
    TForm_Setup setup(context, host);
    setup.show();
    EXPECT_EQ(setup.DirectoryListDrive(), 'E');
    EXPECT_EQ(setup.SelectedDrive(), 'E');
    EXPECT_EQ(setup.HighlightedDirectory(), "E:\\");
    // Starting on E: shows no refusal box for C:.
    EXPECT_TRUE(boxes.messages.empty());
}

TEST_F(SetupTest, DirectoryListShowsDosNamesAndLeavesOutWhatCannotBeAdded) {
    ASSERT_TRUE(drives.MakeDirectory("C:\\hidden"));
    // The hidden case runs only where the drives support extended attributes and setting the
    // hidden attribute succeeded.
    const bool canHide =
        drives.XattrsWork() && faulty.SetAttributes("C:\\hidden", faDirectory | faHidden);
    Open(-1);
    QTreeView* tree = setup->DirectoryListBox_Directories;
    // The tree's first top-level row is the drive root, labelled as a DOS path.
    const QModelIndex drive = tree->model()->index(0, 0, tree->rootIndex());
    EXPECT_EQ(drive.data().toString(), QStringLiteral("C:\\"));
    EXPECT_TRUE(setup->HighlightDirectory("C:\\docs\\alpha"));
    // A row shows only the last path component and gives the full DOS path as its tooltip.
    EXPECT_EQ(tree->currentIndex().data().toString(), QStringLiteral("alpha"));
    EXPECT_EQ(tree->currentIndex().data(Qt::ToolTipRole).toString(),
              QStringLiteral("C:\\docs\\alpha"));
    if (canHide) {
        // A hidden directory is left out of the list, so it cannot be highlighted.
        EXPECT_FALSE(setup->HighlightDirectory("C:\\hidden"));
    }
    // A path with no directory behind it cannot be highlighted either.
    EXPECT_FALSE(setup->HighlightDirectory("C:\\missing"));
    // A directory made since the list was read appears when the dialog is activated again.
    ASSERT_TRUE(drives.MakeDirectory("C:\\later"));
    // The list is read again on activation, so C:\later appears only after this call.
    setup->FormActivate();
    EXPECT_TRUE(setup->HighlightDirectory("C:\\later"));
}

// ---------------------------------------------------------------------------------------------
// Delete

TEST_F(SetupTest, DeleteAsksAndMovesTheSelection) {
    MakeFolder("Alpha", "alpha-pass", {"C:\\docs\\alpha"});
    MakeFolder("Beta", "beta-pass", {"C:\\beta"});
    MakeFolder("Gamma", "gamma-pass", {"C:\\gamma"});
    Open(1);
    // The names in working-set order, used to check which folder becomes current after each
    // delete.
    const std::vector<std::string> names = Names(*setup->workingSet);

    // The answers queue is used in order, one answer per box; No leaves all three folders.
    boxes.answers.push_back(mrNo);
    ClickButton(setup.get(), "Button_Delete");
    EXPECT_EQ(LastText(), "Do you want to delete the folder?");
    EXPECT_EQ(LastCaption(), "Confirm");
    EXPECT_EQ(boxes.messages.back().icon, BoxIcon::Question);
    // The question's default is No, so pressing Enter keeps the folder.
    EXPECT_EQ(boxes.messages.back().buttons, BoxButtons::YesNoDefaultNo);
    EXPECT_EQ(setup->ListBox_Folders->count(), 3);

    // Row 1 of three is deleted, so the former row 2 moves up and stays current at row 1.
    boxes.answers.push_back(mrYes); // the middle one: the entry after it moves up
    ClickButton(setup.get(), "Button_Delete");
    EXPECT_EQ(setup->ListBox_Folders->count(), 2);
    EXPECT_EQ(setup->ListBox_Folders->currentRow(), 1);
    EXPECT_EQ(setup->currentFolder->Name, names[2]);

    // The last row is deleted, so the row before it becomes current.
    boxes.answers.push_back(mrYes); // the last one: the one before it
    ClickButton(setup.get(), "Button_Delete");
    EXPECT_EQ(setup->ListBox_Folders->currentRow(), 0);
    EXPECT_EQ(setup->currentFolder->Name, names[0]);

    boxes.answers.push_back(mrYes); // the only one: nothing to edit
    ClickButton(setup.get(), "Button_Delete");
    EXPECT_EQ(setup->ListBox_Folders->count(), 0);
    EXPECT_EQ(setup->currentFolder, nullptr);
    EXPECT_FALSE(setup->Edit_FolderName->isEnabled());
    // Each delete is remembered until OK, and three were made in this showing.
    EXPECT_EQ(setup->deletedFolders.size(), 3u);
}

TEST_F(SetupTest, DeletionHappensOnlyAtTheOkOfItsShowing) {
    MakeFolder("Alpha", "alpha-pass", {"C:\\docs\\alpha"});
    MakeFolder("Beta", "beta-pass", {"C:\\beta"});
    Open(0);
    // The first folder of the list is the one deleted each time.
    const std::string firstId = Working(0)->FileId;
    const std::string otherId = Working(1)->FileId;
    const std::string otherName = Working(1)->Name;

    // Deleted, then Cancel: nothing happens, now or at the OK of the next showing.
    boxes.answers.push_back(mrYes);
    ClickButton(setup.get(), "Button_Delete");
    // Cancel drops the pending delete, and the file is still there.
    ClickButton(setup.get(), "Button_Cancel");
    EXPECT_FALSE(setup->isVisible());
    EXPECT_FALSE(DefinitionBytes(firstId).empty());
    // A new showing starts with no pending deletes, so this OK deletes nothing.
    Open(0);
    EXPECT_TRUE(setup->deletedFolders.empty());
    ClickButton(setup.get(), "Button_Ok");
    EXPECT_FALSE(DefinitionBytes(firstId).empty());
    EXPECT_EQ(Names(*host.set).size(), 2u);

    // Deleted, then OK: its definition files are gone, the other folder stays.
    Open(0);
    boxes.answers.push_back(mrYes);
    // Delete followed by OK in the same showing removes the first folder's files and leaves the
    // other's.
    ClickButton(setup.get(), "Button_Delete");
    ClickButton(setup.get(), "Button_Ok");
    EXPECT_TRUE(DefinitionBytes(firstId).empty());
    EXPECT_FALSE(DefinitionBytes(otherId).empty());
    EXPECT_EQ(Names(*host.set), std::vector<std::string>{otherName});
    EXPECT_EQ(TFolderSet::Create(context)->Folders.size(), 1u);
}

// A folder is written again only when the user changed it, and then only while its files hold
// it as the dialog loaded it: the main window's view, whose directories are in the order the
// user gave them (not the drives' order the files give), is no change of its own.
TEST_F(SetupTest, OkWritesOnlyTheFoldersTheUserChanged) {
    // Alpha is stored with D: first, but the files give its directories back in the drives' order.
    MakeFolder("Alpha", "alpha-pass", {"D:\\data", "C:\\docs\\alpha"});
    MakeFolder("Beta", "beta-pass", {"C:\\beta"});
    host.set = TFolderSet::Create(context);
    TFolder* alpha = HostFolder("Alpha");
    ASSERT_NE(alpha, nullptr);
    // The host's copy is put back into the user's order. The dialog must not treat this difference
    // from the files as a change.
    alpha->Directories = {"D:\\data", "C:\\docs\\alpha"};
    // Nothing of Beta may be made, written or renamed: OK has nothing to write of it.
    const std::string betaId = FileIdOf("Beta");
    // Only paths containing Beta's id fail; FailAt with 1 fails the first such create, write or
    // rename. Beta is unchanged, so none should be attempted.
    faulty.FailOnlyPaths(
        [betaId](const std::string& path) { return path.find(betaId) != std::string::npos; });
    for (FaultKind kind : {FaultKind::Create, FaultKind::Write, FaultKind::Rename})
        faulty.FailAt(kind, 1);
    // The row is chosen from Alpha's place in the set, so the editor opens on Alpha.
    host.selected = host.set->Folders[0].Folder.get() == alpha ? 0 : 1;
    // The dialog is shown directly, not through Open, because Open would reload host.set and lose
    // the order set above.
    setup->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(setup.get()));
    ASSERT_EQ(setup->currentFolder->Name, "Alpha");
    setup->Edit_FolderName->setText(QStringLiteral("Renamed"));
    ClickButton(setup.get(), "Button_Ok");
    EXPECT_FALSE(setup->isVisible());
    EXPECT_TRUE(boxes.messages.empty()) << LastText();
    auto onDisk = TFolderSet::Create(context);
    std::vector<std::string> names = Names(*onDisk);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Beta", "Renamed"}));
    // No failure was triggered, which shows that OK never touched a Beta path.
    EXPECT_EQ(faulty.Failures(), 0) << faulty.LastFailure();
}

// ---------------------------------------------------------------------------------------------
// Cancel, OK and the settings

TEST_F(SetupTest, CancelLeavesFoldersAndDefinitionFilesAsTheyWere) {
    MakeFolder("Alpha", "alpha-pass", {"C:\\docs\\alpha"});
    MakeFolder("Beta", "beta-pass", {"C:\\beta"});
    Open(0);
    // Cancel must leave the host holding this same set object, untouched.
    const TFolderSet* before = host.set.get();
    const std::vector<std::string> names = Names(*host.set);
    const std::vector<std::string> directories = Working(0)->Directories;
    const std::string firstId = Working(0)->FileId;
    const std::string firstBytes = DefinitionBytes(firstId);
    const std::string secondBytes = DefinitionBytes(Working(1)->FileId);

    setup->Edit_FolderName->setText(QStringLiteral("Renamed"));
    Add("C:\\gamma");
    // Leaving the renamed folder passes the checks, so the rename is accepted into the working
    // copy before Cancel discards it.
    setup->ListBox_Folders->setCurrentRow(1);
    boxes.answers.push_back(mrYes);
    ClickButton(setup.get(), "Button_Delete");
    New(kMaster, "Delta", "delta-password");
    Add("C:\\delta");
    ClickButton(setup.get(), "Button_Cancel");

    EXPECT_EQ(host.takes, 0);
    // Neither the object nor its contents changed, and no take happened.
    EXPECT_EQ(host.set.get(), before);
    ASSERT_EQ(host.set->Folders.size(), 2u);
    EXPECT_EQ(host.set->Folders[0].Folder->Name, names[0]);
    EXPECT_EQ(host.set->Folders[1].Folder->Name, names[1]);
    EXPECT_EQ(host.set->Folders[0].Folder->Directories, directories);
    EXPECT_EQ(DefinitionBytes(firstId), firstBytes);
    EXPECT_EQ(DefinitionBytes(host.set->Folders[1].Folder->FileId), secondBytes);
    EXPECT_EQ(TFolderSet::Create(context)->Folders.size(), 2u);
}

TEST_F(SetupTest, OkWritesTheSettingsAndAFailedWriteKeepsTheDialogOpen) {
    MakeFolder("Alpha", "alpha-pass", {"C:\\docs\\alpha"});
    Open(0);
    setup->CheckBox_AutoEncrypt->setChecked(true);
    setup->Checkbox_TrashFiles->setChecked(false);
    setup->Edit_FolderName->setText(QStringLiteral("Renamed"));

    // The second key cannot be written: the first stays written, nothing after it is done.
    faulty.Reset();
    // Only paths containing ".INI" fail, which the test expects to include the settings file.
    faulty.FailOnlyPaths([](const std::string& path) { return path.find(".INI") != path.npos; });
    // The second settings write fails, after the first has already succeeded.
    faulty.FailAt(FaultKind::ProfileWrite, 2);
    ClickButton(setup.get(), "Button_Ok");
    EXPECT_EQ(LastText(), "Unable to write to " + context.settingsFile);
    EXPECT_EQ(LastCaption(), "Brackenshade");
    EXPECT_TRUE(setup->isVisible());
    EXPECT_EQ(host.takes, 0);
    // AutoEncrypt is written first and stays written after the failure.
    EXPECT_EQ(faulty.ReadProfileString(context.settingsFile, kSettingsSection, kAutoEncryptKey, ""),
              "1");
    // Alpha still loads under its old name, so the folder definitions are written after the
    // settings and were never reached.
    EXPECT_EQ(TFolderSet::Create(context)->Folders[0].Folder->Name, "Alpha");

    // Once the file can be written, OK goes through.
    faulty.Reset();
    ClickButton(setup.get(), "Button_Ok");
    EXPECT_FALSE(setup->isVisible());
    // With the faults cleared, the same OK writes every setting and the renamed folder.
    const Settings settings = LoadSettings(faulty, context.settingsFile);
    EXPECT_TRUE(settings.AutoEncrypt);
    EXPECT_FALSE(settings.TrashFiles);
    // An unchecked TrashFiles is stored as "0".
    EXPECT_EQ(faulty.ReadProfileString(context.settingsFile, kSettingsSection, kTrashFilesKey, ""),
              "0");
    // OK does not change the stored master password.
    EXPECT_TRUE(MatchMasterPassword(settings.MasterPasswordCode, kMaster));
    EXPECT_EQ(TFolderSet::Create(context)->Folders[0].Folder->Name, "Renamed");
}

TEST_F(SetupTest, MasterPasswordChangeIsStoredAtOnceAndSurvivesCancel) {
    Open(-1);
    // The master-password button is on the settings tab.
    setup->TabbedNotebook->setCurrentIndex(1);
    // Ticked before the change so the test can show the setting is stored with the new password.
    setup->Checkbox_TrashFiles->setChecked(true);
    WhenModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("TForm_ChangeCreatePassword"));
        SetEditText(dialog, "Edit_OldPassword", QString::fromLatin1(kMaster));
        SetEditText(dialog, "Edit_NewPassword", QStringLiteral("another-master"));
        SetEditText(dialog, "Edit_ConfirmPassword", QStringLiteral("another-master"));
        ClickButton(dialog, "Button_OK");
    });
    // Opens the change-master-password dialog; its OK stores the new code at once and updates the
    // dialog's copy as well.
    ClickButton(setup.get(), "Button_Password");
    EXPECT_TRUE(MatchMasterPassword(setup->MasterPasswordCode, "another-master"));
    // Cancel does not undo what the password change already stored.
    ClickButton(setup.get(), "Button_Cancel");

    const Settings settings = LoadSettings(faulty, context.settingsFile);
    EXPECT_TRUE(MatchMasterPassword(settings.MasterPasswordCode, "another-master"));
    EXPECT_FALSE(MatchMasterPassword(settings.MasterPasswordCode, kMaster));
    EXPECT_TRUE(settings.TrashFiles); // the check box as it stood at the change
    EXPECT_TRUE(boxes.messages.empty());

    // The new master password is the one New asks for.
    Open(-1);
    // The old master password is refused at the next showing.
    New(kMaster, "", "", false);
    EXPECT_EQ(LastText(), "No new folder will be created because of incorrect password");
    New("another-master", "Beta", "beta-password");
    EXPECT_EQ(setup->ListBox_Folders->count(), 1);
}

// With no master password (the first start's question declined) New and Change Master
// Password offer to choose one under the first start's rules, instead of asking for a password
// that does not exist.
TEST_F(SetupTest, WithoutAMasterPasswordNewAndChangeOfferToChooseOne) {
    // An empty code means no master password is stored.
    ASSERT_TRUE(WriteMasterPasswordCode(faulty, context.settingsFile, ""));
    setup->TextLanguage = Language::English;
    Open(-1);
    // Change Master Password: the offer, declined; nothing is stored, nothing is refused.
    setup->TabbedNotebook->setCurrentIndex(1);
    WhenModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("TForm_FirstMasterPassword"));
        ClickButton(dialog, "Button_Cancel");
    });
    ClickButton(setup.get(), "Button_Password");
    EXPECT_FALSE(HasMasterPassword(faulty, context.settingsFile));
    EXPECT_TRUE(boxes.messages.empty()) << LastText();

    // New: the offer refuses a short password as the first start does, then takes a good one
    // and goes on to the new folder's name and password.
    setup->TabbedNotebook->setCurrentIndex(0);
    WhenModal([this](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("TForm_FirstMasterPassword"));
        SetEditText(dialog, "Edit_NewPassword", QStringLiteral("short"));
        SetEditText(dialog, "Edit_ConfirmPassword", QStringLiteral("short"));
        // The focus is in the confirmation field when the too-short password is refused, and
        // afterwards it must be on the new-password field.
        Find<QLineEdit>(dialog, "Edit_ConfirmPassword")->setFocus();
        ClickButton(dialog, "Button_OK");
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(boxes.messages.empty());
        EXPECT_EQ(dialog->focusWidget(), Find<QWidget>(dialog, "Edit_NewPassword"));
        SetEditText(dialog, "Edit_NewPassword", QStringLiteral("chosen-master"));
        SetEditText(dialog, "Edit_ConfirmPassword", QStringLiteral("chosen-master"));
        // The name dialog follows the accepted choice, so its handler is armed before that OK.
        WhenModal([](QWidget* next) {
            EXPECT_EQ(next->objectName(), QStringLiteral("TFormNewFolder"));
            SetEditText(next, "Edit_Name", QStringLiteral("Beta"));
            SetEditText(next, "Edit_NewPassword", QStringLiteral("beta-password"));
            SetEditText(next, "Edit_ConfirmPassword", QStringLiteral("beta-password"));
            ClickButton(next, "Button_OK");
        });
        ClickButton(dialog, "Button_OK");
    });
    ClickButton(setup.get(), "Button_New");
    ASSERT_EQ(setup->ListBox_Folders->count(), 1);
    EXPECT_EQ(setup->currentFolder->Name, "Beta");
    // The chosen password is stored in the settings file and also held by the dialog.
    EXPECT_TRUE(
        MatchMasterPassword(ReadMasterPasswordCode(faulty, context.settingsFile), "chosen-master"));
    EXPECT_TRUE(MatchMasterPassword(setup->MasterPasswordCode, "chosen-master"));
    // From now on New asks for it, as for any master password.
    Add("C:\\beta");
    // With a master password now stored, New asks for it in the usual prompt.
    New("chosen-master", "Gamma", "gamma-password");
    EXPECT_EQ(setup->ListBox_Folders->count(), 2);
}

TEST_F(SetupTest, HelpRunsTheMainWindowsHelpCommand) {
    Open(-1);
    ClickButton(setup.get(), "Button_Hlp");
    EXPECT_EQ(host.helps, 1);
}

// F1 on the dialog's parts opens the help page about each.
TEST_F(SetupTest, F1OpensTheHelpAboutThePartInUse) {
    // A help backend that records the context id of each context-help call, and -1 for any other
    // command.
    struct Contexts : HtmlHelpBackend {
        bool LoadLibrary() override { return true; }
        bool HasEntry() override { return true; }
        std::intptr_t HtmlHelp(const HtmlHelpCall& call) override {
            seen.push_back(call.command == HH_HELP_CONTEXT ? int(call.data) : -1);
            return 1;
        }
        std::vector<int> seen;
    };
    auto backend = std::make_unique<Contexts>();
    Contexts* contexts = backend.get();
    THTMLhelpRouter router(nullptr, std::move(backend));
    MakeFolder("Alpha", "alpha-pass", {"C:\\docs\\alpha"});
    Open(0);
    // The router must be told that the setup dialog is the active form before F1 reaches it.
    router.ActiveForm = [this] { return static_cast<QWidget*>(setup.get()); };
    router.ActiveFormChange();

    // Each row is a control, the tab page that shows it, and the help context F1 on it must send.
    struct Row {
        QWidget* control;
        int page;
        int context;
    } rows[] = {
        {setup->Edit_FolderName, 0, 32}, {setup->ListBox_Folders, 0, 31},
        {setup->Button_Ok, 0, 30},       {setup->CheckBox_AutoEncrypt, 1, 33},
        {setup->Button_Password, 1, 41},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control->objectName().toStdString());
        // The page is switched first so the control can take the focus.
        setup->TabbedNotebook->setCurrentIndex(row.page);
        row.control->setFocus();
        ASSERT_TRUE(row.control->hasFocus());
        contexts->seen.clear();
        QTest::keyClick(row.control, Qt::Key_F1);
        // Exactly one call, with the control's own context.
        EXPECT_EQ(contexts->seen, std::vector<int>{row.context});
        // Each context used has a help page.
        EXPECT_FALSE(HelpPageForContext(static_cast<std::uint32_t>(row.context)).empty());
    }
}

TEST_F(SetupTest, ControlsCarryTheNamesTheCaptionsAreWrittenBy) {
    // German captions are applied by the controls' object names; the test expects the window title
    // to stay English.
    SetFormCaptions(setup.get(), "TForm_Setup", Language::German);
    EXPECT_EQ(setup->windowTitle(), QStringLiteral("Settings for Brackenshade"));
    EXPECT_EQ(setup->TabbedNotebook->tabText(1), QStringLiteral("Brackenshade&Einstellungen"));
    EXPECT_EQ(setup->Button_Remove->text(), QStringLiteral("<- Ent&fernen"));
    EXPECT_EQ(
        setup->CheckBox_AutoEncrypt->text(),
        QStringLiteral("&Beim Verlassen von Windows alle Ordner automatisch verschl\u00fcsseln."));
    EXPECT_EQ(setup->Checkbox_TrashFiles->text(),
              QStringLiteral("&Verzeichnisse l\u00f6schen wenn Dateien verschl\u00fcsselt werden"));
}

// The delete question's default button is No: Enter does not delete a folder.
TEST(DeleteQuestionTest, EnterAnswersNo) {
    // The same Enter press under two button sets: with YesNoDefaultNo it answers No, with YesNo it
    // answers Yes.
    for (const auto& [buttons, answer] : {std::pair{BoxButtons::YesNoDefaultNo, int(mrNo)},
                                          std::pair{BoxButtons::YesNo, int(mrYes)}}) {
        // Armed before ShowMessage, which blocks until the box closes.
        WhenModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
        EXPECT_EQ(ShowMessage(nullptr, "Do you want to delete the folder?", "Confirm",
                              BoxIcon::Question, buttons),
                  answer);
    }
}

// ---------------------------------------------------------------------------------------------
// The first master password

class FirstMasterPasswordTest : public ::testing::Test {
protected:
    FirstMasterPasswordTest() {
        Application().Title = "Brackenshade";
        file = SettingsFilePath(drives.ConfigDir());
    }

    // A single fixed drive C: is enough, since these tests only read and write the settings file.
    TempDrives drives{'C'};
    FaultyPlatform faulty{drives.Platform()};
    MessageRecorder boxes;
    std::string file;
};

TEST_F(FirstMasterPasswordTest, TheButtonsKeepTheLayoutMarginFromTheBottomEdge) {
    TForm_FirstMasterPassword dialog(faulty, file);
    // The style's bottom layout margin, which the buttons must keep from the dialog's lower edge.
    const int margin = dialog.style()->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, &dialog);
    for (QPushButton* button : {dialog.Button_OK, dialog.Button_Cancel}) {
        const QRect box = button->geometry();
        // QRect::bottom is top + height − 1, hence the + 1. The space required is the larger of
        // the margin and 8: a margin of 11 requires 11, a margin of 6 requires 8.
        EXPECT_GE(dialog.height() - (box.bottom() + 1), std::max(margin, 8))
            << button->objectName().toStdString();
        EXPECT_GE(box.height(), 25) << button->objectName().toStdString(); // as every dialog's
        // At least 6 pixels between the confirmation field and the buttons.
        EXPECT_GE(box.top() - dialog.Edit_ConfirmPassword->geometry().bottom(), 6);
        EXPECT_LE(box.right(), dialog.Label_Please->geometry().right()); // the right margin too
    }
}

TEST_F(FirstMasterPasswordTest, StoredPasswordMeansNoDialog) {
    ASSERT_TRUE(WriteMasterPasswordCode(faulty, file, EncodeMasterPassword("existing-1")));
    // With a stored code, no dialog appears and the call reports success.
    EXPECT_TRUE(EnsureMasterPassword(faulty, file, Language::English));
    EXPECT_TRUE(boxes.messages.empty());
    // No handler was armed, and none is left pending.
    EXPECT_FALSE(test::ModalActionPending());
}

TEST_F(FirstMasterPasswordTest, AMalformedStoredCodeAsksForANewOne) {
    // A stored value that is not a valid code counts as no password, so the dialog asks for one.
    ASSERT_TRUE(WriteMasterPasswordCode(faulty, file, "secret123"));
    bool asked = false;
    WhenModal([&](QWidget* dialog) {
        asked = dialog->objectName() == QStringLiteral("TForm_FirstMasterPassword");
        SetEditText(dialog, "Edit_NewPassword", QStringLiteral("long-enough-1"));
        SetEditText(dialog, "Edit_ConfirmPassword", QStringLiteral("long-enough-1"));
        ClickButton(dialog, "Button_OK");
    });
    EXPECT_TRUE(EnsureMasterPassword(faulty, file, Language::English));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(MatchMasterPassword(ReadMasterPasswordCode(faulty, file), "long-enough-1"));
}

TEST_F(FirstMasterPasswordTest, AsksUntilAGoodPasswordIsConfirmed) {
    WhenModal([this](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("TForm_FirstMasterPassword"));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose the Master Password"));
        // An empty confirmation: the focus goes there, no message.
        SetEditText(dialog, "Edit_NewPassword", QStringLiteral("short"));
        ClickButton(dialog, "Button_OK");
        EXPECT_TRUE(boxes.messages.empty());
        SetEditText(dialog, "Edit_ConfirmPassword", QStringLiteral("short"));
        ClickButton(dialog, "Button_OK");
        // "short" has 5 characters, so the length check fails.
        EXPECT_EQ(boxes.messages.back().text, "The master password must be at least 8 characters.");
        SetEditText(dialog, "Edit_NewPassword", QStringLiteral("long-enough-1"));
        SetEditText(dialog, "Edit_ConfirmPassword", QStringLiteral("long-enough-2"));
        ClickButton(dialog, "Button_OK");
        EXPECT_EQ(boxes.messages.back().text,
                  "The two passwords are not the same. Enter the new password again.");
        // Nothing is stored while the two entries differ.
        EXPECT_FALSE(HasMasterPassword(faulty, file));
        SetEditText(dialog, "Edit_ConfirmPassword", QStringLiteral("long-enough-1"));
        ClickButton(dialog, "Button_OK");
    });
    EXPECT_TRUE(EnsureMasterPassword(faulty, file, Language::English));
    // The length refusal and the mismatch refusal; the empty confirmation added none.
    EXPECT_EQ(boxes.messages.size(), 2u);
    const std::string code = ReadMasterPasswordCode(faulty, file);
    EXPECT_TRUE(MatchMasterPassword(code, "long-enough-1"));
    EXPECT_FALSE(MatchMasterPassword(code, "long-enough-2"));
}

TEST_F(FirstMasterPasswordTest, CancelTellsWhatItMeansAndStoresNothing) {
    WhenModal([](QWidget* dialog) { ClickButton(dialog, "Button_Cancel"); });
    // Cancel returns false and shows one box in the requested language.
    EXPECT_FALSE(EnsureMasterPassword(faulty, file, Language::Dutch));
    ASSERT_EQ(boxes.messages.size(), 1u);
    // rfind from position 0 returning 0 means the text starts with this sentence.
    EXPECT_EQ(boxes.messages[0].text.rfind("Er is geen hoofdwachtwoord ingesteld.", 0), 0u);
    EXPECT_FALSE(HasMasterPassword(faulty, file));
}

TEST_F(FirstMasterPasswordTest, UnwritableSettingsFileKeepsTheDialogOpen) {
    // The first settings write fails and later writes succeed.
    faulty.FailAt(FaultKind::ProfileWrite, 1);
    WhenModal([this](QWidget* dialog) {
        SetEditText(dialog, "Edit_NewPassword", QStringLiteral("long-enough-1"));
        SetEditText(dialog, "Edit_ConfirmPassword", QStringLiteral("long-enough-1"));
        ClickButton(dialog, "Button_OK");
        // A failed write keeps the dialog open so the same entry can be tried again.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(boxes.messages.back().text, "Unable to write to " + file);
        ClickButton(dialog, "Button_OK"); // the second write succeeds
    });
    EXPECT_TRUE(EnsureMasterPassword(faulty, file, Language::English));
    EXPECT_TRUE(MatchMasterPassword(ReadMasterPasswordCode(faulty, file), "long-enough-1"));
}

} // namespace
} // namespace bs
