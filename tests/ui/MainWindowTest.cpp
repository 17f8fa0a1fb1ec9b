// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "config/Settings.h"
#include "desktop/TrayIcon.h"
#include "engine/Foldset.h"
#include "lang/GlobalTexts.h"
#include "ui/ProgramFixture.h"
#include "ui/common/Forms.h"
#include "ui/common/Image.h"
#include "ui/common/Resources.h"
#include "ui/config/Verify.h"
#include "ui/main/About.h"
#include "ui/main/Cryptdlg.h"
#include "ui/main/Replace.h"
#include "ui/main/Screenshots.h"

namespace bs::test {
namespace {

const QSize kNormalClient(379, 267);
const QSize kSplashClient(400, 400);

TEST_F(ProgramTest, StartsInTheSplashLayoutWithEveryDialogCreated) {
    Start(60000);
    TForm_Main& main = Main();
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Brackenshade"));
    EXPECT_EQ(main.size(), kSplashClient);
    EXPECT_FALSE(main.Image_SplashScreen->isHidden());
    EXPECT_EQ(main.Image_SplashScreen->geometry(), QRect(0, 0, 400, 400));
    EXPECT_FALSE(main.Image_SplashScreen->Picture().isNull());
    for (QWidget* normal : {static_cast<QWidget*>(main.ListBox_Folders),
                            static_cast<QWidget*>(main.Button_EncryptDecrypt),
                            static_cast<QWidget*>(main.Image_RapaNui)})
        EXPECT_TRUE(normal->isHidden());
    // The first paint starts the splash timer.
    EXPECT_TRUE(WaitUntil([&] { return main.Timer_SplashScreen->isActive(); }));
    EXPECT_TRUE(main.TrayBusy);
    EXPECT_EQ(main.TrayIcon1->ToolTip(), "Brackenshade");
    EXPECT_TRUE(main.TrayIcon1->Active());

    const AppForms& forms = Forms();
    EXPECT_EQ(forms.Form_Main, &main);
    EXPECT_NE(forms.Form_About, nullptr);
    EXPECT_NE(forms.Form_ChangeCreatePassword, nullptr);
    EXPECT_NE(forms.Form_CheckCreatePassword, nullptr);
    EXPECT_NE(forms.Form_ChangePassword, nullptr);
    EXPECT_NE(forms.Form_Crypting, nullptr);
    EXPECT_NE(forms.Form_NewFolder, nullptr);
    EXPECT_NE(forms.Form_ReplaceFile, nullptr);
    EXPECT_NE(forms.Form_VerifyPassword, nullptr);
    // The language step: English global slots and the main window's own slots.
    EXPECT_EQ(Texts().Msg_WrongPasswordEntered.Text(), "Wrong password entered!");
    EXPECT_EQ(main.Slots.Caption_DecryptButton.Text(), "&Decrypt");
    EXPECT_TRUE(boxes.messages.empty());
}

// With no folder in the list the command has nothing to work on: it is not offered (Enter does
// nothing either); the first folder made offers it.
TEST_F(ProgramTest, WithoutFoldersTheListIsEmptyAndTheCommandIsNotOffered) {
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    EXPECT_EQ(main.ListBox_Folders->count(), 0);
    EXPECT_EQ(main.ItemIndex(), -1);
    EXPECT_EQ(main.Button_EncryptDecrypt->text(), QStringLiteral("&Encrypt"));
    EXPECT_FALSE(main.Button_EncryptDecrypt->isEnabled());
    main.TrayIcon1DblClick();
    QApplication::processEvents();
    {
        DialogCatcher catcher;
        QTest::keyClick(&main, Qt::Key_Return);
        EXPECT_EQ(catcher.caught, 0);
    }
    EXPECT_FALSE(ModalActionPending());
    EXPECT_TRUE(main.ListBox_Folders->isEnabled());
    EXPECT_TRUE(boxes.messages.empty());

    ASSERT_TRUE(drives.MakeDirectory("C:\\photos"));
    MakeFolder("Photos", "password2", {"C:\\photos"});
    main.ReloadFolders();
    main.ListBox_Folders->setCurrentRow(0);
    EXPECT_TRUE(main.Button_EncryptDecrypt->isEnabled());
    main.close();
}

TEST_F(ProgramTest, TheFirstSplashEndsInTheTrayInTheNormalLayout) {
    ASSERT_TRUE(drives.MakeDirectory("C:\\docs"));
    ASSERT_TRUE(drives.MakeDirectory("C:\\photos"));
    ASSERT_TRUE(drives.WriteFile("C:\\photos\\a.jpg", "picture"));
    MakeFolder("Docs", "password1", {"C:\\docs"});
    MakeFolder("Photos", "password2", {"C:\\photos"}, true);
    Start();
    TForm_Main& main = Main();
    const QPoint centred = main.pos();
    WaitForFirstSplashEnd();

    // In the tray: no window, only the icon.
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(main.TrayBusy);
    EXPECT_TRUE(tray.last->shown);
    EXPECT_EQ(tray.last->toolTip, QStringLiteral("Brackenshade"));
    EXPECT_FALSE(main.Timer_SplashScreen->isActive());

    // The normal layout, centred, with the first line selected.
    EXPECT_EQ(main.size(), kNormalClient);
    EXPECT_EQ(main.NormalBounds.size(), kNormalClient);
    EXPECT_NE(main.pos(), centred); // the splash was centred for its own size
    EXPECT_EQ(main.Image_RapaNui->pos(), QPoint(8, 59));
    EXPECT_TRUE(main.Image_SplashScreen->isHidden());
    EXPECT_FALSE(main.ListBox_Folders->isHidden());
    ASSERT_EQ(main.ListBox_Folders->count(), 2);
    EXPECT_EQ(main.ItemIndex(), 0);

    // A double-click on the tray icon brings the window back.
    tray.last->notify(TrayMouse::LeftDoubleClick);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.TrayBusy);
    QApplication::processEvents();
    const int docs = main.FolderSet->Folders[0].Name == "Docs" ? 0 : 1;
    EXPECT_TRUE(LineShowsUnlocked(docs));
    EXPECT_TRUE(LineShowsLocked(1 - docs));
    EXPECT_EQ(main.Button_EncryptDecrypt->text(),
              docs == 0 ? QStringLiteral("&Encrypt") : QStringLiteral("&Decrypt"));
    // The title strip shows the logo over the window's background.
    const QImage title = main.Image_Title->Picture();
    const QImage logo = LoadBitmap("LOGO");
    const QImage mask = LoadBitmap("LOGO_MASK");
    ASSERT_EQ(title.size(), QSize(368, 35));
    const QColor background = main.palette().color(QPalette::Window);
    int logoPixels = 0;
    for (int y = 0; y < 35; ++y)
        for (int x = 0; x < 368; ++x) {
            const bool inLogo = (mask.pixel(x, y) & 0xFFFFFF) == 0;
            logoPixels += inLogo;
            ASSERT_EQ(title.pixelColor(x, y), inLogo ? logo.pixelColor(x, y) : background)
                << x << "," << y;
        }
    EXPECT_GT(logoPixels, 1000);

    // Selecting a line sets the caption from its folder.
    main.ListBox_Folders->setCurrentRow(1 - docs);
    EXPECT_EQ(main.Button_EncryptDecrypt->text(), QStringLiteral("&Decrypt"));
    main.ListBox_Folders->setCurrentRow(docs);
    EXPECT_EQ(main.Button_EncryptDecrypt->text(), QStringLiteral("&Encrypt"));

    // While the window is on screen a second double-click changes nothing; closing it sends
    // the program back to the tray.
    tray.last->notify(TrayMouse::LeftDoubleClick);
    EXPECT_TRUE(main.TrayBusy);
    main.close();
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(main.TrayBusy);
    EXPECT_TRUE(boxes.messages.empty());
}

// The first start without a notification area and without a master password: the window, then
// the master-password question alone, and only once it is answered the notice, in front of
// the window. The splash ends while the question is open.
TEST_F(ProgramTest, TheFirstStartShowsOneQuestionAtATime) {
    FakeTrayInstaller noTray(false);
    ASSERT_TRUE(drives.Platform().WriteProfileString(SettingsFilePath(drives.ConfigDir()),
                                                     kSettingsSection, kPasswordKey, ""));
    std::size_t boxesWhileAsked = 99;
    WhenModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("TForm_FirstMasterPassword"));
        WaitForFirstSplashEnd();
        QTest::qWait(300);
        boxesWhileAsked = boxes.messages.size();
        ClickButton(dialog, "Button_Cancel");
    });
    Start();
    EXPECT_FALSE(ModalActionPending());
    EXPECT_EQ(boxesWhileAsked, 0u) << "a box came while the question was open";
    ASSERT_TRUE(WaitUntil([&] { return boxes.messages.size() == 2; }));
    EXPECT_EQ(boxes.messages[0].text.find("notification area"), std::string::npos);
    EXPECT_EQ(boxes.messages[1].text, Texts().Msg_NoSystemTray.Text());
    EXPECT_EQ(boxes.messages[1].owner, &Main());
    EXPECT_TRUE(Main().isVisible());
}

// The notice of a missing notification area goes when one appears: it would say something no
// longer true. It stands in front of the window it talks about.
TEST_F(ProgramTest, TheNoticeOfAMissingAreaGoesWhenOneAppears) {
    FakeTrayInstaller noTray(false);
    RealMessageBoxes real;
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    ASSERT_TRUE(main.isVisible());
    QWidget* notice = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits("QMessageBox"))
                notice = w;
        return notice != nullptr;
    }));
    const QPointer<QWidget> watched = notice;
    EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == notice; }, 2000))
        << "the notice is behind the window";
    noTray.last->available = true;
    main.CheckTrayStillThere();
    EXPECT_TRUE(WaitUntil([&] { return !watched || !watched->isVisible(); }));
    EXPECT_TRUE(main.isVisible()); // the window stays until the user sends it to the tray
}

TEST_F(ProgramTest, WithoutANotificationAreaTheWindowStaysReachable) {
    FakeTrayInstaller noTray(false);
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.TrayBusy);
    EXPECT_EQ(main.size(), kNormalClient);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_FALSE(boxes.messages[0].modal); // it does not hold up the program
    EXPECT_NE(boxes.messages[0].text.find("notification area"), std::string::npos);
    // Closing the window minimises it instead of hiding it.
    main.close();
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.isMinimized());
    // Said once only, also when a later splash ends.
    main.showNormal();
    main.Image_RapaNuiDblClick();
    main.repaint();
    ASSERT_TRUE(WaitUntil([&] { return main.Image_SplashScreen->isHidden(); }));
    EXPECT_EQ(boxes.messages.size(), 1u);
}

TEST_F(ProgramTest, TheWindowCanBeMovedButNotResized) {
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    main.TrayIcon1DblClick();
    main.resize(500, 400);
    QApplication::processEvents();
    EXPECT_EQ(main.size(), kNormalClient);
    main.move(main.pos() + QPoint(13, 17));
    QApplication::processEvents();
    EXPECT_EQ(main.geometry().topLeft(), main.NormalBounds.topLeft() + QPoint(13, 17));
}

TEST_F(ProgramTest, ADoubleClickOnTheDecorativePictureShowsTheSplashAgain) {
    ASSERT_TRUE(drives.MakeDirectory("C:\\docs"));
    MakeFolder("Docs", "password1", {"C:\\docs"});
    MakeFolder("Mail", "password2", {"C:\\docs\\mail"});
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    main.TrayIcon1DblClick();
    main.move(main.pos() + QPoint(40, 30));
    main.ListBox_Folders->setCurrentRow(1);
    QApplication::processEvents();

    QTest::mouseDClick(main.Image_RapaNui, Qt::LeftButton);
    EXPECT_EQ(main.size(), kSplashClient);
    EXPECT_FALSE(main.Image_SplashScreen->isHidden());
    EXPECT_TRUE(main.ListBox_Folders->isHidden());
    main.repaint();
    EXPECT_TRUE(main.Timer_SplashScreen->isActive());
    ASSERT_TRUE(WaitUntil([&] { return main.Image_SplashScreen->isHidden(); }));
    // Back at the normal bounds (not where it was moved to), still on screen, line 0 again.
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(main.geometry(), main.NormalBounds);
    EXPECT_EQ(main.size(), kNormalClient);
    EXPECT_EQ(main.ItemIndex(), 0);
}

// The window (splash or normal layout) is centred on every start, and every splash, the first
// and the ones a double-click shows, ends with the window exactly at its normal bounds.
TEST_F(ProgramTest, GeometryIsStableOverStartsAndSplashes) {
    for (int start = 0; start < 4; ++start) {
        SCOPED_TRACE(start);
        Start();
        TForm_Main& main = Main();
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        const QPoint middle =
            (screen ? screen : QGuiApplication::primaryScreen())->geometry().center();
        const auto centred = [&](const QRect& r) {
            return (r.center() - middle).manhattanLength() <= 2;
        };
        EXPECT_TRUE(centred(main.frameGeometry())) << "the splash";
        EXPECT_TRUE(centred(main.NormalBounds)) << "the normal layout";
        WaitForFirstSplashEnd();
        main.TrayIcon1DblClick();
        QApplication::processEvents();
        EXPECT_EQ(main.geometry(), main.NormalBounds);
        for (int splash = 0; splash < 2; ++splash) {
            main.Image_RapaNuiDblClick();
            main.repaint();
            QApplication::processEvents();
            EXPECT_TRUE(centred(main.frameGeometry())) << "a later splash";
            ASSERT_TRUE(WaitUntil([&] { return main.Image_SplashScreen->isHidden(); }));
            QApplication::processEvents();
            EXPECT_EQ(main.geometry(), main.NormalBounds) << "after splash " << splash;
        }
        program.reset();
    }
}

// A folder whose definition file is not the user's own (another user's, or writable by others)
// is listed after the others, greyed, with the reason as its tool tip; it can be neither
// selected nor acted on.
TEST_F(ProgramTest, AFolderThatCannotBeUsedIsListedGreyedWithTheReason) {
    ASSERT_TRUE(drives.MakeDirectory("C:\\docs"));
    ASSERT_TRUE(drives.MakeDirectory("C:\\alien"));
    MakeFolder("Docs", "password1", {"C:\\docs"});
    MakeFolder("Alien", "password2", {"C:\\alien"});
    // Alien's definition file: the one whose name block (a length, then the name) says so.
    std::string alienFile;
    for (const auto& entry :
         std::filesystem::directory_iterator(drives.HostPath("C:\\Brackenshade.DIR"))) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string head(6, '\0');
        in.read(head.data(), 6);
        if (entry.path().extension() == ".FLD" && head == std::string("\5Alien"))
            alienFile = entry.path().string();
    }
    ASSERT_FALSE(alienFile.empty());
    ASSERT_EQ(::chmod(alienFile.c_str(), 0666), 0);
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    main.TrayIcon1DblClick();
    QApplication::processEvents();
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;

    ASSERT_EQ(main.ListBox_Folders->count(), 2);
    EXPECT_EQ(main.ListBox_Folders->item(0)->text(), QStringLiteral("Docs"));
    QListWidgetItem* alien = main.ListBox_Folders->item(1);
    EXPECT_EQ(alien->text(), QStringLiteral("Alien"));
    EXPECT_FALSE(alien->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(alien->flags() & Qt::ItemIsSelectable);
    const std::string tip = alien->toolTip().toStdString();
    EXPECT_NE(tip.find("The program's hidden directory on this drive is not safe"),
              std::string::npos)
        << tip;
    EXPECT_NE(tip.find(alienFile), std::string::npos) << tip;
    EXPECT_EQ(main.FolderOfLine(1), nullptr);
    ASSERT_NE(main.UnusableOfLine(1), nullptr);
    EXPECT_EQ(main.UnusableOfLine(1)->name, "Alien");

    // Drawn with its name and without a state picture.
    EXPECT_FALSE(LineShowsLocked(1));
    EXPECT_FALSE(LineShowsUnlocked(1));
    QListWidget* list = main.ListBox_Folders;
    const QRect line = list->visualItemRect(alien);
    const QImage picture = list->viewport()->grab().toImage();
    const QColor base = picture.pixelColor(line.right() - 2, line.center().y());
    int inked = 0;
    for (int x = line.left() + 30; x < line.left() + 80; ++x)
        for (int y = line.top(); y <= line.bottom(); ++y)
            inked += picture.pixelColor(x, y) != base;
    EXPECT_GT(inked, 10);

    // Neither a click nor the command reaches it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
    EXPECT_NE(main.ItemIndex(), 1);
    main.ListBox_Folders->setCurrentRow(1);
    EXPECT_NE(main.ItemIndex(), 1);
    EXPECT_FALSE(ModalActionPending());
}

TEST_F(ProgramTest, EncryptAndDecryptFromTheClickToTheRedrawnLine) {
    ASSERT_TRUE(drives.WriteFile("C:\\archive\\letter.txt", "Dear reader"));
    ASSERT_TRUE(drives.WriteFile("C:\\archive\\sub\\notes.txt", std::string(20000, 'n')));
    MakeFolder("Archive", "password1", {"C:\\archive"});
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    main.TrayIcon1DblClick();
    QApplication::processEvents();
    ASSERT_EQ(main.ItemIndex(), 0);
    ASSERT_TRUE(LineShowsUnlocked(0));
    ASSERT_EQ(main.Button_EncryptDecrypt->text(), QStringLiteral("&Encrypt"));

    // Encrypt: the progress dialog comes and goes, the plain files go.
    bool progressSeen = false;
    TForm_Crypting* progress = Forms().Form_Crypting;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (progress->isVisible()) {
            progressSeen = true;
            EXPECT_FALSE(main.ListBox_Folders->isEnabled());
            EXPECT_FALSE(main.Image_RapaNui->isEnabled());
        }
    });
    watch.start(0);
    main.Button_EncryptDecrypt->click();
    watch.stop();
    EXPECT_TRUE(progressSeen);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
    EXPECT_TRUE(drives.ReadFile("C:\\archive\\letter.txt").empty());
    EXPECT_TRUE(LineShowsLocked(0));
    EXPECT_EQ(main.Button_EncryptDecrypt->text(), QStringLiteral("&Decrypt"));
    EXPECT_TRUE(main.ListBox_Folders->isEnabled());
    EXPECT_TRUE(main.Image_RapaNui->isEnabled());

    // A wrong password: the message, owned by the application; the folder stays encrypted.
    WhenModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog, Forms().Form_VerifyPassword);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Enter Password - Archive"));
        EXPECT_EQ(Find<QLabel>(dialog, "Label_FolderName")->text(), QStringLiteral("Archive"));
        for (QWidget* w :
             {static_cast<QWidget*>(main.ListBox_Folders), static_cast<QWidget*>(main.Label_Folder),
              static_cast<QWidget*>(main.Button_Help), static_cast<QWidget*>(main.Button_About),
              static_cast<QWidget*>(main.Button_Setup),
              static_cast<QWidget*>(main.Button_EncryptDecrypt),
              static_cast<QWidget*>(main.Image_RapaNui)})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        SetEditText(dialog, "Edit_Password", QStringLiteral("password2"));
        ClickButton(dialog, "Button_OK");
    });
    main.Button_EncryptDecrypt->click();
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, "Wrong password entered!");
    EXPECT_EQ(boxes.messages[0].caption, "Wrong password");
    EXPECT_EQ(boxes.messages[0].icon, BoxIcon::Error);
    EXPECT_EQ(boxes.messages[0].owner, nullptr);
    EXPECT_TRUE(LineShowsLocked(0));
    EXPECT_TRUE(main.Button_EncryptDecrypt->isEnabled());

    // Cancelled: nothing at all.
    WhenModal([](QWidget* dialog) { ClickButton(dialog, "Button_Cancel"); });
    main.Button_EncryptDecrypt->click();
    EXPECT_EQ(boxes.messages.size(), 1u);
    EXPECT_TRUE(LineShowsLocked(0));
    EXPECT_EQ(main.Button_EncryptDecrypt->text(), QStringLiteral("&Decrypt"));
    EXPECT_TRUE(main.ListBox_Folders->isEnabled());

    // The right password, through Enter on the list (the default button).
    WhenModal([](QWidget* dialog) {
        SetEditText(dialog, "Edit_Password", QStringLiteral("password1"));
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    main.ListBox_Folders->setFocus();
    QTest::keyClick(main.ListBox_Folders, Qt::Key_Return);
    EXPECT_FALSE(ModalActionPending());
    EXPECT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(drives.ReadFile("C:\\archive\\letter.txt"), "Dear reader");
    EXPECT_EQ(drives.ReadFile("C:\\archive\\sub\\notes.txt"), std::string(20000, 'n'));
    EXPECT_TRUE(LineShowsUnlocked(0));
    EXPECT_EQ(main.Button_EncryptDecrypt->text(), QStringLiteral("&Encrypt"));
    EXPECT_TRUE(main.Button_EncryptDecrypt->isEnabled());
}

TEST_F(ProgramTest, DecryptionAsksThroughTheReplacePromptWhenAFileExists) {
    ASSERT_TRUE(drives.WriteFile("C:\\archive\\letter.txt", "stored version"));
    MakeFolder("Archive", "password1", {"C:\\archive"}, true);
    ASSERT_TRUE(drives.WriteFile("C:\\archive\\letter.txt", "newer version"));
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    main.TrayIcon1DblClick();
    std::string prompted;
    WhenModal([&](QWidget* verify) {
        // The prompt comes up after the password dialog has closed.
        WhenModal([&](QWidget* prompt) {
            EXPECT_EQ(prompt, static_cast<QWidget*>(Forms().Form_ReplaceFile));
            prompted = Find<QLabel>(prompt, "Label_FileName")->text().toStdString();
            // Where it is, and both versions: the newer one on the disk is 13 bytes long.
            EXPECT_EQ(Find<QLabel>(prompt, "Label_Path")->text(),
                      QStringLiteral("C:\\archive\\letter.txt"));
            EXPECT_TRUE(
                Find<QLabel>(prompt, "Label_OnDisk")->text().startsWith("On the disk: 13 bytes, "));
            EXPECT_TRUE(
                Find<QLabel>(prompt, "Label_Archived")->text().startsWith("Encrypted: 14 bytes, "));
            ClickButton(prompt, "Button_No");
        });
        SetEditText(verify, "Edit_Password", QStringLiteral("password1"));
        ClickButton(verify, "Button_OK");
    });
    main.Button_EncryptDecrypt->click();
    EXPECT_FALSE(ModalActionPending());
    EXPECT_NE(prompted.find("letter.txt"), std::string::npos) << prompted;
    EXPECT_EQ(drives.ReadFile("C:\\archive\\letter.txt"), "newer version"); // No keeps it
    EXPECT_TRUE(LineShowsUnlocked(0));
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
}

TEST_F(ProgramTest, CancelDuringEncryptionRollsBack) {
    // Enough data for several pieces, so that Cancel is seen between two of them.
    ASSERT_TRUE(drives.WriteFile("C:\\big\\data.bin", std::string(8192 * 40, 'd')));
    MakeFolder("Big", "password1", {"C:\\big"});
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    main.TrayIcon1DblClick();
    TForm_Crypting* progress = Forms().Form_Crypting;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (progress->isVisible() && progress->Button_Cancel->isEnabled() &&
            progress->GaugePos() > 2) {
            progress->Button_Cancel->click();
            press.stop();
        }
    });
    press.start(0);
    main.Button_EncryptDecrypt->click();
    EXPECT_TRUE(progress->Cancelled);
    EXPECT_EQ(drives.ReadFile("C:\\big\\data.bin"), std::string(8192 * 40, 'd'));
    EXPECT_TRUE(LineShowsUnlocked(0));
    EXPECT_EQ(main.Button_EncryptDecrypt->text(), QStringLiteral("&Encrypt"));
    EXPECT_TRUE(main.ListBox_Folders->isEnabled());
}

TEST_F(ProgramTest, AMissingSplashPictureIsReportedAndStartUpGoesOn) {
    ProgramOptions options;
    options.configDir = drives.ConfigDir();
    options.splashFile = drives.Root() + "/nowhere/brackenshade.png";
    options.languageName = "english";
    options.splashIntervalMs = 60;
    program = std::make_unique<Program>(options);
    ASSERT_TRUE(program->Start());
    ASSERT_GE(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, "Cannot open file " + options.splashFile);
    EXPECT_EQ(boxes.messages[0].caption, "Brackenshade");
    EXPECT_EQ(boxes.messages[0].icon, BoxIcon::Error);
    EXPECT_EQ(boxes.messages[0].owner, nullptr);
    // An empty splash of the form's size, for one interval, then the normal layout.
    EXPECT_EQ(Main().size(), kSplashClient);
    EXPECT_EQ(Main().TrayIcon1->ToolTip(), "Brackenshade");
    WaitForFirstSplashEnd();
    EXPECT_EQ(Main().size(), kNormalClient);
}

TEST_F(ProgramTest, AboutBoxShowsTheVersionAndTrayCommandsWaitForTheTray) {
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    TForm_About* about = Forms().Form_About;
    EXPECT_EQ(about->Label_Version->text(), QStringLiteral("Version 1.31"));
    EXPECT_EQ(about->size(), QSize(298, 213));

    // From the tray the About item shows the box and returns to the tray.
    bool shown = false;
    WhenModal([&](QWidget* dialog) {
        shown = dialog == about;
        EXPECT_TRUE(main.TrayBusy);
        ClickButton(dialog, "ButtonOk");
    });
    main.About->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(main.TrayBusy);
    EXPECT_FALSE(main.isVisible());

    // With the window on screen the guarded item does nothing, the button still works.
    main.TrayIcon1DblClick();
    main.About->trigger();
    EXPECT_FALSE(about->isVisible());
    WhenModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    main.Button_About->click();
    EXPECT_FALSE(ModalActionPending());
    EXPECT_EQ(about->result(), 1);
    EXPECT_TRUE(main.isVisible());
}

TEST_F(ProgramTest, TrayMenuItemsAndControlsCarryTheirNames) {
    Start();
    TForm_Main& main = Main();
    const char* items[] = {"Properties", "EncryptAll", "Upgrade", "About", "Line", "InternetSite"};
    const QList<QAction*> actions = main.PopupMenu_Tray->actions();
    ASSERT_EQ(actions.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(actions[i]->objectName(), QLatin1String(items[i]));
    EXPECT_TRUE(main.Line->isSeparator());
    EXPECT_EQ(main.Properties->text(), QStringLiteral("Configuration"));
    EXPECT_EQ(main.InternetSite->text(), QStringLiteral("https://brackenshade.example.org/"));
    EXPECT_EQ(tray.last->menu, main.PopupMenu_Tray);
    for (const char* name : {"Image_Title", "Label_Folder", "ListBox_Folders", "Image_RapaNui",
                             "Panel_Split", "Button_Help", "Button_About", "Button_Setup",
                             "Button_EncryptDecrypt", "Image_SplashScreen"})
        EXPECT_NE(main.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(main.Button_Setup->geometry(), QRect(200, 241, 81, 24));
    EXPECT_EQ(main.Label_Folder->text(), QStringLiteral("Protected &folders:"));
}

TEST_F(ProgramTest, TheScreenshotRunSavesEveryWindow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(drives.MakeDirectory("C:\\docs"));
    MakeFolder("Docs", "password1", {"C:\\docs"});
    Start();
    ArrangeScreenshots(&Main(), dir.path());
    // The run ends the program's event loop when it is done, as it does in the program: it
    // runs in the application's own loop (a nested one would leave every later loop of this
    // process quitting at once).
    QTimer guard; // stopped with the test, so it can never end a later test's loop
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    ASSERT_EQ(QApplication::exec(), 0) << "the screenshot run did not end in 10 s";
    const QStringList names = {"splash",         "main-window", "setup-folders",
                               "setup-settings", "password",    "new-folder",
                               "progress",       "replace",     "about"};
    for (const QString& name : names)
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(name + QStringLiteral(".png"))))
            << name.toStdString();
    const QImage setup(dir.filePath(QStringLiteral("setup-folders.png")));
    EXPECT_EQ(setup.size(), Forms().Form_Setup->size());
    const QImage about(dir.filePath(QStringLiteral("about.png")));
    EXPECT_EQ(about.size(), Forms().Form_About->size());
    // The dialogs were closed again, the program is in the tray as after any start.
    EXPECT_FALSE(Forms().Form_Setup->isVisible());
    EXPECT_FALSE(Forms().Form_Crypting->isVisible());
    EXPECT_FALSE(Main().isVisible());
}

} // namespace
} // namespace bs::test
