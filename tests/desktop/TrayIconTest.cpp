// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

#include "desktop/TrayIcon.h"
#include "ui/QtTestSupport.h"

namespace bs::test {
namespace {

// Tests TTrayIcon against a fake notification area that FakeTrayInstaller puts in place, where
// install.last is read right after constructing a TTrayIcon to reach that icon's fake. Each
// FakeTray records the calls it receives ("add", "modify", "delete") and the icon, tooltip and
// menu it was last given. The tests check that nothing reaches the area while the icon is
// inactive, that the tooltip is cut to 62 characters, that mouse notifications map to the right
// handlers, and that destruction deletes an active icon.
QIcon SolidIcon(Qt::GlobalColor colour) {
    QPixmap picture(16, 16);
    picture.fill(colour);
    return QIcon(picture);
}

class TrayIconTest : public ::testing::Test {
protected:
    // Each test gets its own installer, so fakes and their journal start empty per test.
    FakeTrayInstaller install;
};

TEST_F(TrayIconTest, ToolTipKeepsAtMost62Characters) {
    TTrayIcon tray;
    struct Case {
        std::size_t length;
        std::size_t kept;
    } cases[] = {{0, 0}, {61, 61}, {62, 62}, {63, 62}, {255, 62}};
    for (const Case& c : cases) {
        const std::string text(c.length, 'x');
        tray.SetToolTip(text);
        EXPECT_EQ(tray.ToolTip(), text.substr(0, c.kept)) << c.length;
    }
    // Code page 1252 bytes reach the notification area as their characters.
    tray.SetActive(true);
    tray.SetToolTip("Caf\xE9");
    // The fake receives the UTF-8 encoding of the same text, not the raw single byte.
    EXPECT_EQ(install.last->toolTip, QString::fromUtf8("Caf\xC3\xA9"));
}

TEST_F(TrayIconTest, SettingActiveToItsValueDoesNotCallTheNotificationArea) {
    TTrayIcon tray;
    FakeTray* area = install.last;
    tray.SetActive(false);
    EXPECT_TRUE(area->calls.empty());
    tray.SetActive(true);
    tray.SetActive(true);
    // Counting "add" shows the second SetActive(true) reached nothing.
    EXPECT_EQ(std::count(area->calls.begin(), area->calls.end(), "add"), 1);
    tray.SetActive(false);
    tray.SetActive(false);
    EXPECT_EQ(std::count(area->calls.begin(), area->calls.end(), "delete"), 1);
    EXPECT_FALSE(area->shown);
}

TEST_F(TrayIconTest, IconAndToolTipWhileInactiveShowOnlyWhenActivated) {
    TTrayIcon tray;
    FakeTray* area = install.last;
    const QIcon red = SolidIcon(Qt::red);
    tray.SetIcon(red);
    tray.SetToolTip("Brackenshade");
    // While inactive, icon and tooltip are only stored, and ToolTip() still returns the stored
    // text.
    EXPECT_TRUE(area->calls.empty());
    EXPECT_EQ(tray.ToolTip(), "Brackenshade");

    tray.SetActive(true);
    ASSERT_EQ(area->calls, std::vector<std::string>{"add"});
    // cacheKey equality shows the very icon set before activation was handed over.
    EXPECT_EQ(area->icon.cacheKey(), red.cacheKey());
    EXPECT_EQ(area->toolTip, QStringLiteral("Brackenshade"));

    // Active: each change is passed on; the component's own icon again changes nothing.
    const QIcon blue = SolidIcon(Qt::blue);
    tray.SetIcon(blue);
    tray.SetIcon(tray.Icon());
    EXPECT_EQ(area->calls, (std::vector<std::string>{"add", "modify"}));
    EXPECT_EQ(area->icon.cacheKey(), blue.cacheKey());
}

TEST_F(TrayIconTest, ToolTipSetAfterAnEmptyAddArrivesOnceTheEventLoopRuns) {
    TTrayIcon tray;
    FakeTray* area = install.last;
    tray.SetActive(true); // added while the tooltip is still empty...
    // Clearing leaves only what the event loop delivers in view.
    area->calls.clear();
    QApplication::processEvents(); // ...so it is delivered once more when the loop runs
    EXPECT_EQ(area->calls, std::vector<std::string>{"modify"});

    // A refresh that finds the icon removed is not passed on.
    TTrayIcon other;
    FakeTray* second = install.last;
    other.SetActive(true);
    // Deactivated before the loop runs, so the deferred tooltip delivery finds the icon removed.
    other.SetActive(false);
    second->calls.clear();
    QApplication::processEvents();
    EXPECT_TRUE(second->calls.empty());

    // With a tooltip at the add there is nothing to deliver later.
    TTrayIcon third;
    FakeTray* thirdArea = install.last;
    // The tooltip is non-empty at the add, so no later delivery is queued.
    third.SetToolTip("Brackenshade");
    third.SetActive(true);
    thirdArea->calls.clear();
    QApplication::processEvents();
    EXPECT_TRUE(thirdArea->calls.empty());
}

TEST_F(TrayIconTest, MouseNotificationsReachTheirEvents) {
    TTrayIcon tray;
    int clicks = 0, doubleClicks = 0, rightClicks = 0, activations = 0;
    Qt::MouseButton rightButton = Qt::NoButton;
    tray.OnClick = [&](TTrayIcon* sender) {
        EXPECT_EQ(sender, &tray);
        ++clicks;
    };
    tray.OnDblClick = [&](TTrayIcon*) { ++doubleClicks; };
    tray.OnActivate = [&](TTrayIcon*) { ++activations; };
    tray.OnRightClick = [&](TTrayIcon*, Qt::MouseButton button, Qt::KeyboardModifiers shift, int,
                            int) {
        rightButton = button;
        EXPECT_EQ(shift, Qt::NoModifier);
        ++rightClicks;
    };
    // Other maps to no handler, so every counter stays at zero.
    tray.Notify(TrayMouse::Other); // e.g. the mouse moving over the icon
    EXPECT_EQ(clicks + doubleClicks + rightClicks + activations, 0);
    tray.Notify(TrayMouse::LeftButtonUp);
    tray.Notify(TrayMouse::LeftDoubleClick);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(doubleClicks, 1);
    // A status-notifier host's activation is neither a click nor a double-click.
    tray.Notify(TrayMouse::Activate);
    EXPECT_EQ(activations, 1);
    // Activate raised neither count, which stays at one click plus one double-click.
    EXPECT_EQ(clicks + doubleClicks, 2);
    // No pop-up menu: a right click calls only OnRightClick.
    tray.Notify(TrayMouse::RightButtonUp);
    EXPECT_EQ(rightClicks, 1);
    EXPECT_EQ(rightButton, Qt::RightButton);

    // Without handlers nothing happens.
    TTrayIcon bare;
    // Handlers left unset are simply skipped; these calls must not crash.
    bare.Notify(TrayMouse::LeftButtonUp);
    bare.Notify(TrayMouse::LeftDoubleClick);
    bare.Notify(TrayMouse::RightButtonUp);
    bare.Notify(TrayMouse::Activate);
}

TEST_F(TrayIconTest, RightClickShowsThePopupMenuBeforeOnRightClick) {
    TTrayIcon tray;
    QMenu menu;
    menu.addAction(QStringLiteral("About"));
    tray.SetPopupMenu(&menu);
    std::vector<std::string> order;
    QObject::connect(&menu, &QMenu::aboutToShow, [&] {
        order.push_back("menu");
        // Closing through a zero-delay timer lets the menu's own event loop end, so Notify can go
        // on to OnRightClick and the order can be checked.
        QTimer::singleShot(0, &menu, &QMenu::close);
    });
    tray.OnRightClick = [&](TTrayIcon*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        order.push_back("event");
    };
    tray.Notify(TrayMouse::RightButtonUp);
    EXPECT_EQ(order, (std::vector<std::string>{"menu", "event"}));

    // A notification area that shows the menu itself: only the event.
    install.last = nullptr;
    FakeTrayInstaller own;
    TTrayIcon native;
    // Set before SetPopupMenu, so the menu is handed to the area rather than shown by the icon.
    own.last->showsMenuItself = true;
    native.SetPopupMenu(&menu);
    order.clear();
    // Reuses the handler that records "event" in order.
    native.OnRightClick = tray.OnRightClick;
    native.Notify(TrayMouse::RightButtonUp);
    EXPECT_EQ(order, std::vector<std::string>{"event"});
    // The area received the menu that the icon did not show itself.
    EXPECT_EQ(own.last->menu, &menu);
}

TEST_F(TrayIconTest, DestroyingAnActiveIconRemovesItFromTheArea) {
    { TTrayIcon tray; }
    EXPECT_TRUE(install.journal->empty());
    {
        TTrayIcon tray;
        tray.SetActive(true);
    }
    EXPECT_EQ(*install.journal, (std::vector<std::string>{"add", "delete"}));
    // Cleared so the next block's journal is checked on its own.
    install.journal->clear();
    {
        TTrayIcon tray;
        tray.SetActive(true);
        tray.SetActive(false);
    }
    // An icon already deactivated is not deleted a second time at destruction.
    EXPECT_EQ(*install.journal, (std::vector<std::string>{"add", "delete"}));
}

} // namespace
} // namespace bs::test
