// SPDX-License-Identifier: GPL-3.0-or-later
// Where the main window is and who stands above whom: the states of the window against the
// notification area, every transition between them, and the owner each dialog is kept above.
//
//   area     window     | close     minimise   restore  tray icon  area comes  area goes
//   present  shown      | in tray   minimised  -        -          -           shown, notice
//   present  minimised  | in tray   -          shown    -          -           shown, notice
//   present  in tray    | -         -          -        shown      -           shown, notice
//   absent   shown      | minimised minimised  -        -          shown       -
//   absent   minimised  | minimised -          shown    -          minimised   -
//   absent   in tray    | never: without an area the window does not leave the screen
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

#include "lang/GlobalTexts.h"
#include "ui/ProgramFixture.h"
#include "ui/common/Forms.h"
#include "ui/main/Cryptdlg.h"

namespace bs::test {
namespace {

enum class Window { Shown, Minimised, InTray };
enum class Event { Close, Minimise, Restore, TrayDoubleClick, AreaComes, AreaGoes };

const char* Name(Window w) {
    switch (w) {
    case Window::Shown:
        return "Shown";
    case Window::Minimised:
        return "Minimised";
    case Window::InTray:
        return "InTray";
    }
    return "?";
}

const char* Name(Event e) {
    switch (e) {
    case Event::Close:
        return "Close";
    case Event::Minimise:
        return "Minimise";
    case Event::Restore:
        return "Restore";
    case Event::TrayDoubleClick:
        return "TrayDoubleClick";
    case Event::AreaComes:
        return "AreaComes";
    case Event::AreaGoes:
        return "AreaGoes";
    }
    return "?";
}

struct Transition {
    bool area;
    Window from;
    Event event;
    bool areaAfter;
    Window to;
    bool notice; // the "no notification area" notice, owned by the main window
};

void PrintTo(const Transition& t, std::ostream* os) {
    *os << (t.area ? "area " : "no area ") << Name(t.from) << " + " << Name(t.event);
}

std::string TransitionName(const ::testing::TestParamInfo<Transition>& info) {
    const Transition& t = info.param;
    return std::string(t.area ? "Area" : "NoArea") + Name(t.from) + "_" + Name(t.event);
}

Window WindowState(TForm_Main& main) {
    if (!main.isVisible())
        return Window::InTray;
    return main.isMinimized() ? Window::Minimised : Window::Shown;
}

class TrayStateTest : public ProgramTest, public ::testing::WithParamInterface<Transition> {
protected:
    // Two looks of the watch: one miss may be a panel restarting.
    void Watch() {
        Main().CheckTrayStillThere();
        Main().CheckTrayStillThere();
        QApplication::processEvents();
    }

    void Apply(Event event) {
        TForm_Main& main = Main();
        switch (event) {
        case Event::Close:
            main.close();
            break;
        case Event::Minimise:
            main.WMSysCommand(TForm_Main::SC_MINIMIZE);
            break;
        case Event::Restore:
            main.showNormal();
            break;
        case Event::TrayDoubleClick:
            tray.last->notify(TrayMouse::LeftDoubleClick);
            break;
        case Event::AreaComes:
            tray.last->available = true;
            Watch();
            break;
        case Event::AreaGoes:
            tray.last->available = false;
            Watch();
            break;
        }
        QApplication::processEvents();
    }

    // From the state after the first splash (area present, in the tray) to the row's state,
    // through the same events the table lists.
    void Reach(bool area, Window window) {
        if (!area) {
            Apply(Event::TrayDoubleClick);
            Apply(Event::AreaGoes);
            boxes.messages.clear();
        } else if (window != Window::InTray) {
            Apply(Event::TrayDoubleClick);
        }
        if (window == Window::Minimised)
            Apply(Event::Minimise);
        ASSERT_EQ(Main().TrayIcon1->Available(), area);
        ASSERT_EQ(WindowState(Main()), window);
    }
};

TEST_P(TrayStateTest, EachTransitionEndsInTheStateOfTheTable) {
    const Transition& t = GetParam();
    Start();
    WaitForFirstSplashEnd();
    Reach(t.area, t.from);
    Apply(t.event);
    TForm_Main& main = Main();
    EXPECT_EQ(main.TrayIcon1->Available(), t.areaAfter);
    EXPECT_EQ(Name(WindowState(main)), std::string(Name(t.to)));
    // On screen (also minimised) the icon's double-click and the tray commands are held off.
    EXPECT_EQ(main.TrayBusy, t.to != Window::InTray);
    if (t.notice) {
        ASSERT_EQ(boxes.messages.size(), 1u);
        EXPECT_EQ(boxes.messages[0].text, Texts().Msg_NoSystemTray.Text());
        EXPECT_EQ(boxes.messages[0].owner, &main);
        EXPECT_FALSE(boxes.messages[0].modal);
    } else {
        EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
    }
}

using W = Window;
using E = Event;
INSTANTIATE_TEST_SUITE_P(
    Table, TrayStateTest,
    ::testing::Values(Transition{true, W::Shown, E::Close, true, W::InTray, false},
                      Transition{true, W::Shown, E::Minimise, true, W::Minimised, false},
                      Transition{true, W::Shown, E::AreaGoes, false, W::Shown, true},
                      Transition{true, W::Minimised, E::Close, true, W::InTray, false},
                      Transition{true, W::Minimised, E::Restore, true, W::Shown, false},
                      Transition{true, W::Minimised, E::AreaGoes, false, W::Shown, true},
                      Transition{true, W::InTray, E::TrayDoubleClick, true, W::Shown, false},
                      Transition{true, W::InTray, E::AreaGoes, false, W::Shown, true},
                      Transition{false, W::Shown, E::Close, false, W::Minimised, false},
                      Transition{false, W::Shown, E::Minimise, false, W::Minimised, false},
                      Transition{false, W::Shown, E::AreaComes, true, W::Shown, false},
                      Transition{false, W::Minimised, E::Close, false, W::Minimised, false},
                      Transition{false, W::Minimised, E::Restore, false, W::Shown, false},
                      Transition{false, W::Minimised, E::AreaComes, true, W::Minimised, false}),
    TransitionName);

// Started without a notification area, one comes, the program goes into it, and the area goes
// away again: the window comes back with the notice both times the area is lost.
TEST_F(ProgramTest, AnAreaThatComesAndGoesNeverLeavesTheProgramUnreachable) {
    Start();
    tray.last->available = false;
    Main().TrayWatchInterval = 20;
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    ASSERT_TRUE(main.isVisible());
    ASSERT_EQ(boxes.messages.size(), 1u); // no area at the start: said once
    main.close();
    ASSERT_TRUE(main.isMinimized());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        tray.last->available = true;
        main.CheckTrayStillThere();
        main.showNormal();
        main.close();
        ASSERT_FALSE(main.isVisible());
        tray.last->available = false;
        ASSERT_TRUE(WaitUntil([&] { return main.isVisible(); }, 3000));
        EXPECT_FALSE(main.isMinimized());
        EXPECT_TRUE(main.TrayBusy);
        EXPECT_EQ(boxes.messages.size(), 2u + round);
    }
}

// A parentless dialog belongs to the modal dialog on top, else to the main window on screen,
// else to nothing.
TEST_F(ProgramTest, DialogsStandAboveTheWindowTheyBelongTo) {
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    QDialog loose;
    loose.show();
    EXPECT_EQ(loose.windowHandle()->transientParent(), nullptr) << "window in the tray";
    loose.hide();

    main.TrayIcon1DblClick();
    loose.show();
    EXPECT_EQ(loose.windowHandle()->transientParent(), main.windowHandle());
    loose.hide();

    QDialog* setup = Forms().Form_Setup;
    QWindow* ownerOfBoxOverSetup = nullptr;
    QWindow* ownerOfSetup = nullptr;
    WhenModal([&](QWidget* dialog) {
        ownerOfSetup = dialog->windowHandle()->transientParent();
        loose.show();
        ownerOfBoxOverSetup = loose.windowHandle()->transientParent();
        loose.hide();
        dialog->close();
    });
    main.Button_Setup->click();
    EXPECT_EQ(ownerOfSetup, main.windowHandle());
    EXPECT_EQ(ownerOfBoxOverSetup, setup->windowHandle());

    main.WMSysCommand(TForm_Main::SC_MINIMIZE);
    loose.show();
    EXPECT_EQ(loose.windowHandle()->transientParent(), nullptr) << "minimised window";
}

// The progress dialog of a command of the window stands above the window for the whole run.
TEST_F(ProgramTest, TheProgressDialogStandsAboveTheMainWindow) {
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", std::string(8192 * 8, 'a')));
    MakeFolder("Docs", "password1", {"C:\\docs"});
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    main.TrayIcon1DblClick();
    main.ListBox_Folders->setCurrentRow(0);
    TForm_Crypting* progress = Forms().Form_Crypting;
    bool seen = false;
    bool aboveAllTheTime = true;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!progress->isVisible())
            return;
        seen = true;
        aboveAllTheTime =
            aboveAllTheTime && progress->windowHandle()->transientParent() == main.windowHandle();
    });
    look.start(0);
    main.Button_EncryptDecrypt->click();
    look.stop();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(aboveAllTheTime);
}

} // namespace
} // namespace bs::test
