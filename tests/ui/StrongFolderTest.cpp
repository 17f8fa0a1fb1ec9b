// SPDX-License-Identifier: GPL-3.0-or-later
// A strong folder in the whole program: made strong in the configuration dialog, encrypted from
// the main window and at the end of the session without a password question, decrypted with
// its password.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

#include "config/Settings.h"
#include "engine/EngineSupport.h"
#include "engine/Foldset.h"
#include "lang/GlobalTexts.h"
#include "ui/ProgramFixture.h"
#include "ui/common/Forms.h"

namespace bs::test {
namespace {

class StrongFolderTest : public ProgramTest {
protected:
    // Docs, decrypted in the given format, made strong in the configuration dialog: ticking
    // Strong asks for the old password and the new one, OK writes the definition.
    void StartWithAStrongFolder() {
        ASSERT_TRUE(drives.WriteFile("C:\\docs\\letter.txt", "Dear reader"));
        ASSERT_TRUE(drives.WriteFile("C:\\docs\\sub\\notes.txt", std::string(20000, 'n')));
        MakeFolder("Docs", "password1", {"C:\\docs"});
        Start();
        WaitForFirstSplashEnd();
        const QString strong = kStrong;
        QString* shownKey = &recoveryKey;
        WhenModal([strong, shownKey](QWidget* setup) {
            EXPECT_EQ(setup->objectName(), QStringLiteral("TForm_Setup"));
            WhenModal([strong, shownKey](QWidget* change) {
                EXPECT_EQ(change->objectName(), QStringLiteral("TForm_ChangePassword"));
                SetEditText(change, "Edit_OldPassword", QStringLiteral("password1"));
                SetEditText(change, "Edit_NewPassword", strong);
                SetEditText(change, "Edit_ConfirmPassword", strong);
                EXPECT_TRUE(Find<QCheckBox>(change, "CheckBox_RecoveryKey")->isChecked());
                // The conversion's new key pair comes with its recovery key, shown once.
                WhenModal([shownKey](QWidget* shown) { *shownKey = AcceptRecoveryKey(shown); });
                ClickButton(change, "Button_OK");
            });
            Find<QCheckBox>(setup, "CheckBox_Strong")->click();
            ClickButton(setup, "Button_Ok");
        });
        Main().Button_Setup->click();
        ASSERT_FALSE(ModalActionPending());
        ASSERT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
        ASSERT_EQ(Main().FolderSet->Folders.size(), 1u);
        ASSERT_EQ(Main().FolderSet->Folders[0].Folder->Format, FolderFormat::Strong);
        ASSERT_FALSE(Main().FolderSet->Folders[0].Folder->IsEncrypted());
    }

    // The folder as its definition files give it now.
    bool EncryptedOnDisk() {
        auto reloaded = TFolderSet::Create(Main().FolderSet->Context());
        EXPECT_EQ(reloaded->Folders.size(), 1u);
        return !reloaded->Folders.empty() && reloaded->Folders[0].Folder->IsEncrypted();
    }

    // The recovery key dialog: its key read, the tick given, OK pressed.
    static QString AcceptRecoveryKey(QWidget* shown) {
        EXPECT_EQ(shown->objectName(), QStringLiteral("TForm_RecoveryKey"));
        const QString key = Find<QLineEdit>(shown, "Edit_RecoveryKey")->text();
        EXPECT_FALSE(Find<QPushButton>(shown, "Button_OK")->isEnabled());
        Find<QCheckBox>(shown, "CheckBox_WrittenDown")->click();
        ClickButton(shown, "Button_OK");
        return key;
    }

    const QString kStrong =
        QString::fromUtf8("a strong password \xE2\x98\x83 of forty characters!!");
    QString recoveryKey; // shown when the folder was made strong
};

TEST_F(StrongFolderTest, EncryptsFromTheMainWindowWithoutAPromptAndDecryptsWithItsPassword) {
    StartWithAStrongFolder();
    TForm_Main& main = Main();
    main.TrayIcon1DblClick();
    QApplication::processEvents();
    ASSERT_EQ(main.ItemIndex(), 0);
    ASSERT_EQ(main.Button_EncryptDecrypt->text(), QStringLiteral("&Encrypt"));
    {
        DialogCatcher catcher;
        main.Button_EncryptDecrypt->click();
        EXPECT_EQ(catcher.caught, 0);
    }
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
    EXPECT_TRUE(drives.ReadFile("C:\\docs\\letter.txt").empty());
    EXPECT_TRUE(EncryptedOnDisk());
    EXPECT_TRUE(LineShowsLocked(0));

    const QString strong = kStrong;
    WhenModal([strong](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("TForm_VerifyPassword"));
        SetEditText(dialog, "Edit_Password", strong);
        ClickButton(dialog, "Button_OK");
    });
    main.Button_EncryptDecrypt->click();
    EXPECT_FALSE(ModalActionPending());
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
    EXPECT_EQ(drives.ReadFile("C:\\docs\\letter.txt"), "Dear reader");
    EXPECT_EQ(drives.ReadFile("C:\\docs\\sub\\notes.txt"), std::string(20000, 'n'));
    EXPECT_FALSE(EncryptedOnDisk());
    EXPECT_TRUE(LineShowsUnlocked(0));
}

// The password forgotten: the password question's Recovery key... decrypts the folder with
// the key shown when it was made strong, and the folder takes a new password and key.
TEST_F(StrongFolderTest, ALostPasswordIsReplacedWithTheRecoveryKeyFromThePasswordQuestion) {
    StartWithAStrongFolder();
    ASSERT_FALSE(recoveryKey.isEmpty());
    TForm_Main& main = Main();
    main.TrayIcon1DblClick();
    QApplication::processEvents();
    main.Button_EncryptDecrypt->click();
    ASSERT_TRUE(EncryptedOnDisk());

    const QString key = recoveryKey;
    const QString newPassword = QStringLiteral("the new password, kept on paper");
    QString newKey;
    QString* shownKey = &newKey;
    WhenModal([key, newPassword, shownKey](QWidget* verify) {
        EXPECT_EQ(verify->objectName(), QStringLiteral("TForm_VerifyPassword"));
        EXPECT_TRUE(Find<QPushButton>(verify, "Button_RecoveryKey")->isVisible());
        WhenModal([key, newPassword, shownKey](QWidget* recover) {
            EXPECT_EQ(recover->objectName(), QStringLiteral("TForm_RecoverFolder"));
            SetEditText(recover, "Edit_RecoveryKey", key.toLower());
            SetEditText(recover, "Edit_NewPassword", newPassword);
            SetEditText(recover, "Edit_ConfirmPassword", newPassword);
            WhenModal([shownKey](QWidget* shown) { *shownKey = AcceptRecoveryKey(shown); });
            ClickButton(recover, "Button_OK");
        });
        ClickButton(verify, "Button_RecoveryKey");
    });
    main.Button_EncryptDecrypt->click();
    EXPECT_FALSE(ModalActionPending());
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
    EXPECT_EQ(drives.ReadFile("C:\\docs\\letter.txt"), "Dear reader");
    EXPECT_FALSE(EncryptedOnDisk());
    EXPECT_FALSE(newKey.isEmpty());
    EXPECT_NE(newKey, key);

    // The new password opens it; the old one does not.
    auto reloaded = TFolderSet::Create(main.FolderSet->Context());
    ASSERT_EQ(reloaded->Folders.size(), 1u);
    EXPECT_TRUE(reloaded->Folders[0].Folder->IsStrongPassword(newPassword.toStdString()));
    EXPECT_FALSE(reloaded->Folders[0].Folder->IsStrongPassword(kStrong.toStdString()));
}

// Cancel in the recovery key's form goes back to the password question, not past it: the user
// who remembers the password after all types it there.
TEST_F(StrongFolderTest, CancellingTheRecoveryKeyGoesBackToThePasswordQuestion) {
    StartWithAStrongFolder();
    TForm_Main& main = Main();
    main.TrayIcon1DblClick();
    QApplication::processEvents();
    main.Button_EncryptDecrypt->click();
    ASSERT_TRUE(EncryptedOnDisk());
    const QString strong = kStrong;
    int asked = 0;
    int* const askedCount = &asked;
    WhenModal([strong, askedCount](QWidget* verify) {
        EXPECT_EQ(verify->objectName(), QStringLiteral("TForm_VerifyPassword"));
        ++*askedCount;
        WhenModal([strong, askedCount](QWidget* recover) {
            EXPECT_EQ(recover->objectName(), QStringLiteral("TForm_RecoverFolder"));
            WhenModal([strong, askedCount](QWidget* again) {
                EXPECT_EQ(again->objectName(), QStringLiteral("TForm_VerifyPassword"));
                ++*askedCount;
                SetEditText(again, "Edit_Password", strong);
                ClickButton(again, "Button_OK");
            });
            ClickButton(recover, "Button_Cancel");
        });
        ClickButton(verify, "Button_RecoveryKey");
    });
    main.Button_EncryptDecrypt->click();
    EXPECT_FALSE(ModalActionPending());
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
    EXPECT_FALSE(EncryptedOnDisk());
}

TEST_F(StrongFolderTest, TheSessionEndEncryptsADecryptedStrongFolderWithoutAPrompt) {
    StartWithAStrongFolder();
    ASSERT_TRUE(drives.Platform().WriteProfileString(SettingsFilePath(drives.ConfigDir()),
                                                     kSettingsSection, kAutoEncryptKey, "1"));
    DialogCatcher catcher;
    EXPECT_EQ(Main().WMQueryEndSession(), 1);
    EXPECT_EQ(catcher.caught, 0);
    EXPECT_TRUE(Main().NotEncryptedAtSessionEnd.empty());
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
    EXPECT_TRUE(drives.ReadFile("C:\\docs\\letter.txt").empty());
    EXPECT_TRUE(drives.ReadFile("C:\\docs\\sub\\notes.txt").empty());
    EXPECT_TRUE(EncryptedOnDisk());
}

// An older encryption put back in place of the latest one: the decryption asks before anything
// is restored; No (the default) keeps the folder encrypted, Yes restores the older files. After
// No nothing more is said: no second box calls the user's own choice an error.
TEST_F(StrongFolderTest, AnOlderArchiveIsDecryptedOnlyWhenTheUserSaysYes) {
    ScriptedUi ui;
    EngineContext context;
    context.platform = &drives.Platform();
    context.ui = &ui;
    context.settingsFile = SettingsFilePath(drives.ConfigDir());
    const std::string password = kStrong.toStdString();
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\letter.txt", "first"));
    TFolder folder(context, "Docs", "");
    folder.IsEncrypted();
    folder.Format = FolderFormat::Strong;
    folder.StrongKdf = strong::CheapestKdfParameters();
    ASSERT_TRUE(folder.SetStrongPassword(password));
    folder.SetDirectories({"C:\\docs"});
    ASSERT_TRUE(folder.WriteDefinition());
    folder.Encrypt();
    ASSERT_EQ(folder.State, fsEncrypted);
    const std::string older = drives.ReadFile(folder.DefinitionFile('C'));
    ASSERT_TRUE(folder.Decrypt(password));
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\letter.txt", "second"));
    folder.Encrypt();
    ASSERT_EQ(folder.State, fsEncrypted);
    ASSERT_TRUE(drives.WriteFile(folder.DefinitionFile('C'), older));
    ASSERT_TRUE(ui.messages.empty()) << ui.messages.front().text;

    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    main.TrayIcon1DblClick();
    QApplication::processEvents();
    ASSERT_EQ(main.ItemIndex(), 0);
    const QString strong = kStrong;
    const GlobalTexts& texts = Texts();
    for (const int answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer);
        WhenModal([strong](QWidget* dialog) {
            EXPECT_EQ(dialog->objectName(), QStringLiteral("TForm_VerifyPassword"));
            SetEditText(dialog, "Edit_Password", strong);
            ClickButton(dialog, "Button_OK");
        });
        boxes.messages.clear();
        boxes.answers = {answer};
        main.Button_EncryptDecrypt->click();
        EXPECT_FALSE(ModalActionPending());
        ASSERT_EQ(boxes.messages.size(), 1u);
        EXPECT_EQ(boxes.messages[0].text, WithSubject(texts.Msg_AskDecryptOlder.Text(), "Docs"));
        EXPECT_EQ(boxes.messages[0].caption, texts.Title_OlderArchive.Text());
        EXPECT_EQ(boxes.messages[0].buttons, BoxButtons::YesNoDefaultNo);
        EXPECT_EQ(boxes.messages[0].icon, BoxIcon::Question);
        if (answer == mrNo) {
            EXPECT_FALSE(drives.Platform().Exists("C:\\docs\\letter.txt"));
            EXPECT_TRUE(EncryptedOnDisk());
        } else {
            EXPECT_EQ(drives.ReadFile("C:\\docs\\letter.txt"), "first");
            EXPECT_FALSE(EncryptedOnDisk());
        }
    }
}

// The folder's writer key gone from this computer (as on a computer where its password was
// never used): the main window asks for the password once before it encrypts, keeps the key and
// signs; the decryption then asks nothing more than the password. Cancel encrypts unsigned, and
// the run says so; the decryption of that archive asks first.
TEST_F(StrongFolderTest, WithoutItsWriterKeyTheMainWindowAsksForThePasswordOnce) {
    StartWithAStrongFolder();
    const std::string keys = drives.ConfigDir() + "/WriterKeys.INI";
    ASSERT_EQ(std::remove(keys.c_str()), 0); // kept when the folder was made strong
    TForm_Main& main = Main();
    main.TrayIcon1DblClick();
    QApplication::processEvents();
    ASSERT_EQ(main.ItemIndex(), 0);
    const QString strong = kStrong;
    const GlobalTexts& texts = Texts();

    // Cancel: encrypted all the same, unsigned, and said.
    WhenModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("TForm_VerifyPassword"));
        EXPECT_FALSE(Find<QPushButton>(dialog, "Button_RecoveryKey")->isVisible());
        ClickButton(dialog, "Button_Cancel");
    });
    main.Button_EncryptDecrypt->click();
    EXPECT_FALSE(ModalActionPending());
    EXPECT_TRUE(EncryptedOnDisk());
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, WithSubject(texts.Msg_WrittenUnsigned.Text(), "Docs"));
    // Its decryption asks before anything is restored; Yes restores.
    WhenModal([strong](QWidget* dialog) {
        SetEditText(dialog, "Edit_Password", strong);
        ClickButton(dialog, "Button_OK");
    });
    boxes.messages.clear();
    boxes.answers = {mrYes};
    main.Button_EncryptDecrypt->click();
    EXPECT_FALSE(ModalActionPending());
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, WithSubject(texts.Msg_AskDecryptUnsigned.Text(), "Docs"));
    EXPECT_EQ(drives.ReadFile("C:\\docs\\letter.txt"), "Dear reader");

    // The decryption kept the key: gone again, the password is asked once, and the archive is
    // signed (its decryption asks nothing).
    ASSERT_EQ(std::remove(keys.c_str()), 0);
    WhenModal([strong](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("TForm_VerifyPassword"));
        SetEditText(dialog, "Edit_Password", strong);
        ClickButton(dialog, "Button_OK");
    });
    boxes.messages.clear();
    main.Button_EncryptDecrypt->click();
    EXPECT_FALSE(ModalActionPending());
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
    EXPECT_TRUE(EncryptedOnDisk());
    EXPECT_TRUE(std::ifstream(keys).good());
    WhenModal([strong](QWidget* dialog) {
        SetEditText(dialog, "Edit_Password", strong);
        ClickButton(dialog, "Button_OK");
    });
    main.Button_EncryptDecrypt->click();
    EXPECT_FALSE(ModalActionPending());
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
    EXPECT_EQ(drives.ReadFile("C:\\docs\\letter.txt"), "Dear reader");
    // Kept: the next encryption asks nothing.
    {
        DialogCatcher catcher;
        main.Button_EncryptDecrypt->click();
        EXPECT_EQ(catcher.caught, 0);
    }
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
    EXPECT_TRUE(EncryptedOnDisk());
}

// At the session end nobody answers: a folder without its writer key here is encrypted without
// a prompt, unsigned, and the session end's report says so.
TEST_F(StrongFolderTest, TheSessionEndEncryptsWithoutTheWriterKeyUnsignedAndSaysSo) {
    StartWithAStrongFolder();
    ASSERT_EQ(std::remove((drives.ConfigDir() + "/WriterKeys.INI").c_str()), 0);
    ASSERT_TRUE(drives.Platform().WriteProfileString(SettingsFilePath(drives.ConfigDir()),
                                                     kSettingsSection, kAutoEncryptKey, "1"));
    DialogCatcher catcher;
    EXPECT_EQ(Main().WMQueryEndSession(), 1);
    EXPECT_EQ(catcher.caught, 0);
    EXPECT_TRUE(Main().NotEncryptedAtSessionEnd.empty());
    EXPECT_TRUE(EncryptedOnDisk());
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, WithSubject(Texts().Msg_WrittenUnsigned.Text(), "Docs"));
}

} // namespace
} // namespace bs::test
