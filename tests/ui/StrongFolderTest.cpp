// A strong folder in the whole program: made strong in the configuration dialog, encrypted from
// the main window and at the end of the session without a password question, decrypted with
// its password.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "config/Settings.h"
#include "engine/Foldset.h"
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
        WhenModal([strong](QWidget* setup) {
            EXPECT_EQ(setup->objectName(), QStringLiteral("TForm_Setup"));
            WhenModal([strong](QWidget* change) {
                EXPECT_EQ(change->objectName(), QStringLiteral("TForm_ChangePassword"));
                SetEditText(change, "Edit_OldPassword", QStringLiteral("password1"));
                SetEditText(change, "Edit_NewPassword", strong);
                SetEditText(change, "Edit_ConfirmPassword", strong);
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

    const QString kStrong =
        QString::fromUtf8("a strong password \xE2\x98\x83 of forty characters!!");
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

} // namespace
} // namespace bs::test
