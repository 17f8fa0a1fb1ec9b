// SPDX-License-Identifier: GPL-3.0-or-later
// The window order and the tray's coming and going on a real X server (a virtual one, Xvfb)
// with a real notification area (TrayHost) that starts and is killed, as a desktop panel does.
#include <QApplication>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "lang/GlobalTexts.h"
#include "ui/ProgramFixture.h"
#include "ui/common/Forms.h"
#include "ui/main/About.h"
#include "ui/main/Cryptdlg.h"

#ifndef BRACKENSHADE_TRAY_HOST
#error "BRACKENSHADE_TRAY_HOST must name the test notification area"
#endif

namespace bs::test {
namespace {

// A second connection to the display, to see the windows as the window manager sees them.
class XView {
public:
    // Passing nullptr as the display name connects to the display named by the DISPLAY environment
    // variable, the same one the program under test uses.
    XView() : c_(xcb_connect(nullptr, nullptr)) {}
    ~XView() { xcb_disconnect(c_); }
    XView(const XView&) = delete;
    XView& operator=(const XView&) = delete;

    // A window counts as viewable only when it and all its ancestors are mapped; a missing reply,
    // such as for a destroyed window, counts as not viewable.
    bool Viewable(WId window) {
        xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
            c_, xcb_get_window_attributes(c_, static_cast<xcb_window_t>(window)), nullptr);
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return viewable;
    }

    // The window that `window` is transient for (WM_TRANSIENT_FOR), or 0.
    WId TransientFor(WId window) {
        // Asks for one 32-bit item of type WINDOW. A reply of exactly 4 bytes is a single window
        // ID; no property, or one of another type, gives 0.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c_,
            xcb_get_property(c_, 0, static_cast<xcb_window_t>(window), XCB_ATOM_WM_TRANSIENT_FOR,
                             XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        WId owner = 0;
        if (reply && xcb_get_property_value_length(reply) == 4)
            owner = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return owner;
    }

private:
    xcb_connection_t* c_;
};

class X11Test : public ProgramTest {
protected:
    // The real notification area backend instead of the recording one.
    X11Test() { TTrayIcon::SetBackendFactory(nullptr); }
    // Killing the host here means no notification area outlives a test that started one.
    ~X11Test() override {
        host_.kill();
        host_.waitForFinished();
    }

    void StartTrayHost() {
        // waitForReadyRead returns on TrayHost's "ready" line, printed only after it owns the tray
        // selection and has sent MANAGER. The area therefore exists before the test goes on.
        host_.start(QStringLiteral(BRACKENSHADE_TRAY_HOST), {});
        ASSERT_TRUE(host_.waitForReadyRead(5000)) << "the test notification area did not start";
    }
    void KillTrayHost() {
        // The X server drops the selection with the host's connection, which is how a panel that
        // goes away looks to the program.
        host_.kill();
        ASSERT_TRUE(host_.waitForFinished(5000));
    }

    XView x;

private:
    QProcess host_;
};

TEST_F(X11Test, AnAreaThatComesAndGoesBringsTheWindowBackOnScreen) {
    Start();
    TForm_Main& main = Main();
    main.TrayWatchInterval = 50;
    WaitForFirstSplashEnd();
    // No host has started yet, so the program begins without an area and its window must stay
    // mapped.
    ASSERT_FALSE(main.TrayIcon1->Available());
    EXPECT_TRUE(WaitUntil([&] { return x.Viewable(main.winId()); }));

    StartTrayHost();
    ASSERT_TRUE(WaitUntil([&] { return main.TrayIcon1->Available(); }));
    // 200 ms is four 50 ms watch intervals, so the watch has seen the area before the close hides
    // the window.
    QTest::qWait(200); // the watch sees the area
    main.close();
    ASSERT_TRUE(WaitUntil([&] { return !x.Viewable(main.winId()); }));

    // This drops the notice from the start without an area, so only the notice about the lost area
    // is counted.
    boxes.messages.clear();
    KillTrayHost();
    ASSERT_TRUE(WaitUntil([&] { return x.Viewable(main.winId()); }));
    EXPECT_FALSE(main.isMinimized());
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, Texts().Msg_NoSystemTray.Text());
    EXPECT_EQ(boxes.messages[0].owner, &main);
}

TEST_F(X11Test, DialogsAreTransientForTheMainWindow) {
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\a.txt", std::string(8192 * 8, 'a')));
    MakeFolder("Docs", "password1", {"C:\\docs"});
    // The host starts before the program, so the program comes up with an area and ends the splash
    // in the tray; the double-click then brings the window on screen.
    StartTrayHost();
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    main.TrayIcon1DblClick();
    ASSERT_TRUE(WaitUntil([&] { return x.Viewable(main.winId()); }));

    WId aboutOwner = 0;
    WhenModal([&](QWidget* dialog) {
        WaitUntil([&] { return x.Viewable(dialog->winId()); });
        aboutOwner = x.TransientFor(dialog->winId());
        dialog->close();
    });
    main.Button_About->click();
    EXPECT_EQ(aboutOwner, main.winId());

    TForm_Crypting* progress = Forms().Form_Crypting;
    WId progressOwner = 0;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        // Only the first reading while the dialog is visible is kept. If the dialog never shows,
        // the owner stays 0 and the expectation below fails.
        if (progress->isVisible() && !progressOwner)
            progressOwner = x.TransientFor(progress->winId());
    });
    look.start(0);
    main.ListBox_Folders->setCurrentRow(0);
    main.Button_EncryptDecrypt->click();
    look.stop();
    EXPECT_EQ(progressOwner, main.winId());
}

} // namespace
} // namespace bs::test
