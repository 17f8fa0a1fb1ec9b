// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's presence states and TrayBusy: close, minimise and the tray icon's
// double-click, the guarded tray commands and the unguarded ones, a close during an operation,
// and a notification area that goes away.
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "desktop/HelpViewer.h"
#include "engine/Foldset.h"
#include "ui/ProgramFixture.h"
#include "ui/common/Forms.h"
#include "ui/common/Image.h"
#include "ui/main/Cryptdlg.h"

namespace bs::test {
namespace {

enum class Presence { InTray, OnScreen, Minimised };

const char* Name(Presence p) {
    switch (p) {
    case Presence::InTray:
        return "in the tray";
    case Presence::OnScreen:
        return "on screen";
    case Presence::Minimised:
        return "minimised";
    }
    return "?";
}

// The state as the table of presence states gives it; a window that fits none is a failure.
::testing::AssertionResult IsIn(TForm_Main& main, Presence expected) {
    const bool visible = main.isVisible();
    const bool minimised = main.isMinimized();
    bool fits = false;
    switch (expected) {
    case Presence::InTray:
        fits = !visible && !main.TrayBusy;
        break;
    case Presence::OnScreen:
        fits = visible && !minimised && main.TrayBusy;
        break;
    case Presence::Minimised:
        fits = visible && minimised && main.TrayBusy;
        break;
    }
    if (fits)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected " << Name(expected) << ", but visible=" << visible
           << " minimised=" << minimised << " TrayBusy=" << main.TrayBusy;
}

// Runs the event loop while `action` runs; every modal dialog that comes up meanwhile is
// recorded with the state of the program at that moment and then cancelled, and the progress
// dialog is noticed.
struct Watch {
    std::vector<std::string> dialogs;
    bool progressSeen = false;
    bool busyWhileRunning = true;
    bool hiddenWhileRunning = true;

    void Around(TForm_Main& main, const std::function<void()>& action) {
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const bool progress = Forms().Form_Crypting->isVisible();
            QWidget* modal = QApplication::activeModalWidget();
            if (!progress && !modal)
                return;
            busyWhileRunning = busyWhileRunning && main.TrayBusy;
            hiddenWhileRunning = hiddenWhileRunning && !main.isVisible();
            progressSeen = progressSeen || progress;
            if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible()) {
                dialogs.push_back(dialog->objectName().toStdString());
                dialog->reject();
            }
        });
        timer.start(0);
        action();
        timer.stop();
    }
};

TEST_F(ProgramTest, PresenceStatesFollowCloseMinimiseAndTheTrayDoubleClick) {
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    ASSERT_TRUE(IsIn(main, Presence::InTray));
    ASSERT_TRUE(tray.last->shown);

    enum class Act { DoubleClick, Close, SysCloseLowBits, Minimise, RestoreFromTaskbar };
    struct Step {
        Act act;
        Presence after;
        const char* what;
    };
    const Step steps[] = {
        {Act::DoubleClick, Presence::OnScreen, "a double-click in the tray shows the window"},
        {Act::DoubleClick, Presence::OnScreen, "a double-click while on screen does nothing"},
        {Act::Close, Presence::InTray, "the close box sends the program to the tray"},
        {Act::DoubleClick, Presence::OnScreen, "and the icon brings it back"},
        {Act::Minimise, Presence::Minimised, "the minimise box keeps the taskbar entry"},
        {Act::DoubleClick, Presence::Minimised, "a double-click while minimised does nothing"},
        {Act::RestoreFromTaskbar, Presence::OnScreen, "restored from the taskbar"},
        {Act::SysCloseLowBits, Presence::InTray, "close with the low four bits set"},
        {Act::DoubleClick, Presence::OnScreen, "the icon works again after the tray"},
    };
    for (const Step& step : steps) {
        switch (step.act) {
        case Act::DoubleClick:
            tray.last->notify(TrayMouse::LeftDoubleClick);
            break;
        case Act::Close: // the close box and Alt+F4 reach the window as a close event
            main.close();
            break;
        case Act::SysCloseLowBits:
            main.WMSysCommand(TForm_Main::SC_CLOSE | 0x3);
            break;
        case Act::Minimise:
            main.WMSysCommand(TForm_Main::SC_MINIMIZE);
            break;
        case Act::RestoreFromTaskbar:
            main.showNormal();
            break;
        }
        QApplication::processEvents();
        EXPECT_TRUE(IsIn(main, step.after)) << step.what;
    }
    // The window came back in the normal layout; the icon stayed in the tray throughout.
    EXPECT_FALSE(main.ListBox_Folders->isHidden());
    EXPECT_TRUE(main.Image_SplashScreen->isHidden());
    EXPECT_TRUE(tray.last->shown);
    EXPECT_TRUE(boxes.messages.empty());
}

TEST_F(ProgramTest, ClosingTheSplashSendsTheProgramToTheTray) {
    Start(60000);
    TForm_Main& main = Main();
    ASSERT_TRUE(main.isVisible());
    ASSERT_TRUE(main.TrayBusy);
    tray.last->notify(TrayMouse::LeftDoubleClick); // starting: the icon does nothing yet
    EXPECT_TRUE(main.isVisible());
    main.close();
    EXPECT_TRUE(IsIn(main, Presence::InTray));
    tray.last->notify(TrayMouse::LeftDoubleClick);
    EXPECT_TRUE(IsIn(main, Presence::OnScreen));
}

// Each guarded item does nothing while the window is on screen; from the tray it runs with
// TrayBusy set and the window hidden, and the program is back in the tray afterwards.
TEST_F(ProgramTest, GuardedTrayCommandsRunOnlyFromTheTray) {
    // Several pieces, so that the event loop runs while the progress dialog is up.
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\letter.txt", std::string(8192 * 8, 'l')));
    MakeFolder("Docs", "password1", {"C:\\docs"});
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    TFolder* docs = main.FolderOfLine(0);
    ASSERT_NE(docs, nullptr);

    struct Row {
        QAction* item;
        const char* dialog; // the modal dialog it shows, or nullptr
        bool encrypts;
    };
    const Row rows[] = {
        {main.Properties, "TForm_Setup", false},
        {main.About, "TForm_About", false},
        {main.EncryptAll, nullptr, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item->objectName().toStdString());
        // On screen: nothing at all.
        tray.last->notify(TrayMouse::LeftDoubleClick);
        ASSERT_TRUE(IsIn(main, Presence::OnScreen));
        Watch onScreen;
        onScreen.Around(main, [&] { row.item->trigger(); });
        EXPECT_TRUE(onScreen.dialogs.empty());
        EXPECT_FALSE(onScreen.progressSeen);
        EXPECT_FALSE(docs->IsEncrypted());
        EXPECT_TRUE(IsIn(main, Presence::OnScreen));

        // From the tray: the command, then back to the tray.
        main.close();
        ASSERT_TRUE(IsIn(main, Presence::InTray));
        Watch fromTray;
        fromTray.Around(main, [&] { row.item->trigger(); });
        if (row.dialog) {
            EXPECT_EQ(fromTray.dialogs, std::vector<std::string>{row.dialog});
        }
        EXPECT_EQ(fromTray.progressSeen, row.encrypts);
        EXPECT_TRUE(fromTray.busyWhileRunning);
        EXPECT_TRUE(fromTray.hiddenWhileRunning);
        EXPECT_EQ(docs->IsEncrypted(), row.encrypts);
        EXPECT_TRUE(IsIn(main, Presence::InTray));
    }
    // Encrypt all folders did its work: the files are gone, and the window shows it.
    EXPECT_TRUE(drives.ReadFile("C:\\docs\\letter.txt").empty());
    tray.last->notify(TrayMouse::LeftDoubleClick);
    QApplication::processEvents();
    EXPECT_TRUE(LineShowsLocked(0));
    EXPECT_EQ(main.Button_EncryptDecrypt->text(), QStringLiteral("&Decrypt"));
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
}

TEST_F(ProgramTest, TheWebSiteAndHelpItemsAreNotGuarded) {
    UrlRecorder recorder({QStringLiteral("https"), QStringLiteral("file")});
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    main.InternetSite->trigger(); // from the tray
    tray.last->notify(TrayMouse::LeftDoubleClick);
    main.InternetSite->trigger(); // with the window on screen
    ASSERT_EQ(recorder.opened.size(), 2u);
    EXPECT_EQ(recorder.opened[0], QUrl(QStringLiteral("https://brackenshade.example.org/")));
    EXPECT_EQ(recorder.opened[1], recorder.opened[0]);

    // Help with the window on screen: the program's own viewer shows the contents.
    main.Upgrade->trigger();
    EXPECT_EQ(recorder.opened.size(), 2u);
    EXPECT_TRUE(boxes.messages.empty());
    EXPECT_TRUE(THelpViewer::Instance().isVisible());
    EXPECT_EQ(THelpViewer::Instance().CurrentPage().fileName(), QStringLiteral("index.html"));
    THelpViewer::CloseInstance();
    EXPECT_TRUE(IsIn(main, Presence::OnScreen));
}

// Close and minimise during an operation: a close is dropped (the operation and the process go
// on), a minimise is the window system's; the tray's commands stay held off meanwhile.
TEST_F(ProgramTest, CloseDuringAnOperationNeverEndsIt) {
    ASSERT_TRUE(drives.WriteFile("C:\\big\\data.bin", std::string(8192 * 40, 'd')));
    MakeFolder("Big", "password1", {"C:\\big"});
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    main.TrayIcon1DblClick();
    TForm_Crypting* progress = Forms().Form_Crypting;

    bool tried = false;
    bool stayedAfterClose = false;
    bool minimised = false;
    // A guarded item that did open its dialog is cancelled here and counted.
    int dialogs = 0;
    QTimer catcher;
    QObject::connect(&catcher, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            ++dialogs;
            dialog->reject();
        }
    });
    catcher.start(5);
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (tried || !progress->isVisible() || progress->GaugePos() < 2)
            return;
        tried = true;
        main.close();
        main.WMSysCommand(TForm_Main::SC_CLOSE);
        stayedAfterClose = main.isVisible() && main.TrayBusy && main.FolderOperationRunning();
        // The icon and the guarded items do nothing while the window is on screen.
        tray.last->notify(TrayMouse::LeftDoubleClick);
        main.About->trigger();
        main.Properties->trigger();
        main.WMSysCommand(TForm_Main::SC_MINIMIZE);
        minimised = main.isMinimized();
    });
    during.start(0);
    main.Button_EncryptDecrypt->click();
    during.stop();
    ASSERT_TRUE(tried);
    EXPECT_TRUE(stayedAfterClose);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(minimised);
    // The operation ran to its end.
    EXPECT_FALSE(progress->Cancelled);
    EXPECT_TRUE(main.FolderOfLine(0)->IsEncrypted());
    EXPECT_TRUE(drives.ReadFile("C:\\big\\data.bin").empty());
    EXPECT_FALSE(main.FolderOperationRunning());
    EXPECT_TRUE(IsIn(main, Presence::Minimised));
    // Afterwards the window's commands are the usual ones again.
    main.showNormal();
    main.close();
    EXPECT_TRUE(IsIn(main, Presence::InTray));
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
}

TEST_F(ProgramTest, ANotificationAreaThatGoesAwayBringsTheWindowBack) {
    Start();
    TForm_Main& main = Main();
    main.TrayWatchInterval = 20;
    WaitForFirstSplashEnd();
    ASSERT_TRUE(IsIn(main, Presence::InTray));
    // A short absence (a panel restarting) is not enough.
    tray.last->available = false;
    main.CheckTrayStillThere();
    EXPECT_TRUE(IsIn(main, Presence::InTray));
    tray.last->available = true;
    main.CheckTrayStillThere();
    EXPECT_TRUE(IsIn(main, Presence::InTray));
    // Gone for good: the watch brings the window on screen and says why, once.
    tray.last->available = false;
    ASSERT_TRUE(WaitUntil([&] { return main.isVisible(); }, 3000));
    EXPECT_TRUE(IsIn(main, Presence::OnScreen));
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_FALSE(boxes.messages[0].modal);
    // Without a notification area a close minimises the window instead of hiding it.
    main.close();
    EXPECT_TRUE(IsIn(main, Presence::Minimised));
}

} // namespace
} // namespace bs::test
