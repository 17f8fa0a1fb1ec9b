// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration dialog, the first-run step and the help command as the whole program uses
// them: started as the user starts it, over a temporary drive and configuration directory.
#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

#include "config/MasterPassword.h"
#include "config/Settings.h"
#include "desktop/HelpRouter.h"
#include "desktop/HelpViewer.h"
#include "engine/Foldset.h"
#include "ui/ProgramFixture.h"
#include "ui/common/Forms.h"
#include "ui/config/Setupwin.h"

namespace bs::test {
namespace {

TForm_Setup* SetupDialog() {
    return static_cast<TForm_Setup*>(Forms().Form_Setup);
}

TEST_F(ProgramTest, ConfigurationButtonReplacesTheMainWindowsFolders) {
    ASSERT_TRUE(drives.MakeDirectory("C:\\docs"));
    ASSERT_TRUE(drives.MakeDirectory("C:\\letters"));
    MakeFolder("Docs", "password1", {"C:\\docs"});
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    tray.last->notify(TrayMouse::LeftDoubleClick);
    ASSERT_NE(SetupDialog(), nullptr);
    EXPECT_EQ(SetupDialog()->windowTitle(), QStringLiteral("Settings for Brackenshade"));
    EXPECT_EQ(SetupDialog()->Slots.Setup_Msg_NameExists.Text(), "This foldername already exists!");

    WhenModal([](QWidget* dialog) {
        auto* setup = static_cast<TForm_Setup*>(dialog);
        EXPECT_EQ(setup->ListBox_Folders->count(), 1);
        SetEditText(dialog, "Edit_FolderName", QStringLiteral("Documents"));
        setup->SetSelectedDrive('C');
        EXPECT_TRUE(setup->HighlightDirectory("C:\\letters"));
        ClickButton(dialog, "Button_Add");
        ClickButton(dialog, "Button_Ok");
    });
    main.Button_Setup->click();
    EXPECT_FALSE(ModalActionPending());
    EXPECT_TRUE(boxes.messages.empty());
    ASSERT_EQ(main.ListBox_Folders->count(), 1);
    EXPECT_EQ(main.ListBox_Folders->item(0)->text(), QStringLiteral("Documents"));
    EXPECT_EQ(main.ItemIndex(), 0);
    EXPECT_EQ(main.FolderSet->Folders[0].Folder->Directories,
              (std::vector<std::string>{"C:\\docs", "C:\\letters"}));
    // The definition files say the same.
    auto reloaded = TFolderSet::Create(main.FolderSet->Context());
    ASSERT_EQ(reloaded->Folders.size(), 1u);
    EXPECT_EQ(reloaded->Folders[0].Folder->Name, "Documents");
}

TEST_F(ProgramTest, TrayConfigurationOpensTheDialogAndReturnsToTheTray) {
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    ASSERT_FALSE(main.isVisible());
    bool shown = false;
    WhenModal([&shown](QWidget* dialog) {
        shown = dialog->objectName() == QStringLiteral("TForm_Setup");
        ClickButton(dialog, "Button_Cancel");
    });
    main.Properties->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(main.TrayBusy);
}

TEST_F(ProgramTest, FirstStartWithoutAMasterPasswordAsksForOne) {
    Platform& platform = drives.Platform();
    const std::string file = SettingsFilePath(drives.ConfigDir());
    ASSERT_TRUE(platform.WriteProfileString(file, kSettingsSection, kPasswordKey, ""));
    ASSERT_FALSE(HasMasterPassword(platform, file));
    WhenModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("TForm_FirstMasterPassword"));
        SetEditText(dialog, "Edit_NewPassword", QStringLiteral("first-master"));
        SetEditText(dialog, "Edit_ConfirmPassword", QStringLiteral("first-master"));
        ClickButton(dialog, "Button_OK");
    });
    Start();
    EXPECT_FALSE(ModalActionPending());
    EXPECT_TRUE(MatchMasterPassword(ReadMasterPasswordCode(platform, file), "first-master"));
    WaitForFirstSplashEnd();
    EXPECT_TRUE(boxes.messages.empty());
}

// The help command's checks as the desktop answers them: the help pages beside the test
// program (copied there by the build), and a PATH with or without xdg-open.
// The settings page's autostart box shows whether the entry exists; OK writes or removes it.
TEST_F(ProgramTest, TheAutostartBoxFollowsAndSetsTheEntry) {
    QTemporaryDir configHome;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit().constData(), 1);
    const QString entry = configHome.filePath(QStringLiteral("autostart/brackenshade.desktop"));
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    main.TrayIcon1DblClick();
    for (const bool wanted : {true, false}) {
        SCOPED_TRACE(wanted);
        bool shownBefore = wanted;
        WhenModal([&](QWidget* dialog) {
            auto* box = Find<QCheckBox>(dialog, "CheckBox_Autostart");
            shownBefore = box->isChecked();
            box->setChecked(wanted);
            ClickButton(dialog, "Button_Ok");
        });
        main.Button_Setup->click();
        EXPECT_EQ(shownBefore, !wanted);
        EXPECT_EQ(QFile::exists(entry), wanted);
    }
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
}

class HelpCommandTest : public ProgramTest {
protected:
    HelpCommandTest() {
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        ::setenv("PATH", bin_.path().toLocal8Bit().constData(), 1);
    }
    ~HelpCommandTest() override { ::setenv("PATH", savedPath_.c_str(), 1); }

    // An xdg-open in PATH: the desktop can open addresses.
    void InstallOpener() {
        QFile opener(bin_.filePath(QStringLiteral("xdg-open")));
        EXPECT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nexit 0\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    QTemporaryDir bin_;
    std::string savedPath_;
};

// The "upgrade your browser" message belongs to a desktop without the help pages; with them the
// program's own viewer shows the help, browser or not.
TEST_F(HelpCommandTest, WithoutABrowserTheViewerShowsTheHelp) {
    ASSERT_TRUE(QFile::exists(QString::fromStdString(ProgramHelpDirectory() + "/index.html")));
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    main.Upgrade->trigger(); // the tray menu's Help item
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
    EXPECT_TRUE(THelpViewer::Instance().isVisible());
    THelpViewer::CloseInstance();
}

TEST_F(HelpCommandTest, WithABrowserTheHelpGoesToTheRouter) {
    InstallOpener();
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    ASSERT_NE(main.HTMLhelpRouter1, nullptr);
    EXPECT_EQ(THTMLhelpRouter::Instance(), main.HTMLhelpRouter1);
    bool routed = false;
    main.HTMLhelpRouter1->ActiveForm = [] { return static_cast<QWidget*>(nullptr); };
    main.HTMLhelpRouter1->ApplicationHelpFile = [&routed] {
        routed = true;
        return Application().HelpFile;
    };
    // Both checks pass: no message, and the request reaches the router (which pages it
    // opens is the router's and its backend's test).
    main.Button_Help->click();
    EXPECT_TRUE(boxes.messages.empty());
    EXPECT_TRUE(routed);
}

} // namespace
} // namespace bs::test
