// SPDX-License-Identifier: GPL-3.0-or-later
// The tray on a status-notifier desktop (KDE Plasma, GNOME with its AppIndicator extension),
// against a small watcher and host of the tests' own on a private session bus that this test
// program starts: the item and its menu, the single click, a watcher that comes late, one that
// goes and comes back. Run on the offscreen platform (no X11, as on Wayland) and under Xvfb.
#include <QAction>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

#include "desktop/TrayIcon.h"
#include "lang/GlobalTexts.h"
#include "ui/ProgramFixture.h"
#include "ui/common/Forms.h"
#include "ui/main/About.h"

namespace bs::test {
namespace {

// The test's notification area, a process of its own that the tests start, kill and start
// again.
class SniHost {
public:
    ~SniHost() { Kill(); }

    ::testing::AssertionResult Start() {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(BRACKENSHADE_SNI_HOST), {});
        if (!process_.waitForStarted(5000))
            return ::testing::AssertionFailure() << "the test host did not start";
        const QString first = NextLine(5000);
        if (first != QLatin1String("ready"))
            return ::testing::AssertionFailure() << "the test host said: " << first.toStdString();
        return ::testing::AssertionSuccess();
    }

    void Kill() {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished(5000);
    }

    // The host's next line that starts with `prefix` (others are kept in `said`), or "".
    QString Await(const QString& prefix, int timeoutMs = 5000) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            const int left = timeoutMs - static_cast<int>(clock.elapsed());
            if (left <= 0)
                return {};
            const QString line = NextLine(left);
            if (line.startsWith(prefix))
                return line;
            if (!line.isEmpty())
                said.push_back(line.toStdString());
        }
    }

    void Send(const char* command) {
        process_.write(command);
        process_.write("\n");
    }

    std::vector<std::string> said;

private:
    // The event loop runs meanwhile: the program in this process answers the host's calls.
    QString NextLine(int timeoutMs) {
        if (!WaitUntil([&] { return process_.canReadLine(); }, timeoutMs))
            return {};
        return QString::fromUtf8(process_.readLine()).trimmed();
    }

    QProcess process_;
};

std::vector<std::string>& QtMessages() {
    static std::vector<std::string> messages;
    return messages;
}

void KeepQtMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    QtMessages().push_back(text.toStdString());
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

class SniTrayTest : public ProgramTest {
protected:
    // The real notification area backend instead of the recording one.
    SniTrayTest() {
        TTrayIcon::SetBackendFactory(nullptr);
        QtMessages().clear();
        previous_ = qInstallMessageHandler(KeepQtMessage);
    }
    ~SniTrayTest() override { qInstallMessageHandler(previous_); }

    SniHost host;

private:
    QtMessageHandler previous_ = nullptr;
};

bool InTray(TForm_Main& main) {
    return !main.isVisible() && !main.TrayBusy;
}

TEST_F(SniTrayTest, TheItemCarriesTheMenuAndItsSingleClickShowsTheWindow) {
    ASSERT_TRUE(host.Start());
    Start(400);
    const QString item = host.Await(QStringLiteral("item "));
    ASSERT_FALSE(item.isEmpty()) << "no item was registered";
    EXPECT_EQ(item.toStdString(), "item Brackenshade|Configuration;Encrypt all folders;Help;About;"
                                  "-;https://brackenshade.example.org/|6 pictures");
    // A changed text reaches the host, which reads the menu again; the access key is marked
    // the host's way.
    Main().Upgrade->setText(QStringLiteral("&Help && pages"));
    EXPECT_EQ(host.Await(QStringLiteral("item ")).toStdString(),
              "item Brackenshade|Configuration;Encrypt all folders;_Help & pages;About;-;"
              "https://brackenshade.example.org/|6 pictures");
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    ASSERT_TRUE(main.TrayIcon1->Available());
    ASSERT_TRUE(InTray(main));

    // A click on a menu item reaches its command (About, a guarded command, from the tray).
    bool aboutShown = false;
    WhenModal([&](QWidget* dialog) {
        aboutShown = dialog == Forms().Form_About;
        dialog->close();
    });
    host.Send("click About");
    EXPECT_EQ(host.Await(QStringLiteral("done")).toStdString(), "done");
    EXPECT_TRUE(WaitUntil([&] { return aboutShown && !ModalActionPending(); }));
    EXPECT_TRUE(WaitUntil([&] { return InTray(main); }));

    // The host's single click (Activate) brings the window, as the double-click does.
    host.Send("activate");
    EXPECT_EQ(host.Await(QStringLiteral("done")).toStdString(), "done");
    ASSERT_TRUE(WaitUntil([&] { return main.isVisible(); }));
    EXPECT_TRUE(main.TrayBusy);
    main.close();
    EXPECT_TRUE(InTray(main));
    // The middle click too.
    host.Send("secondary");
    EXPECT_TRUE(WaitUntil([&] { return main.isVisible() && main.TrayBusy; }));
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
}

TEST_F(SniTrayTest, AWatcherThatStartsLateTakesUpTheItem) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    // No notification area yet: the window stays on screen and says why.
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.TrayIcon1->Available());
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, Texts().Msg_NoSystemTray.Text());

    // The panel comes up 6 s after the program (after the autostart programs of a login).
    QTest::qWait(std::max<int>(0, 6000 - static_cast<int>(sinceStart.elapsed())));
    ASSERT_TRUE(host.Start());
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(host.Await(QStringLiteral("item ")).isEmpty()) << "no item within 5 s";
    ASSERT_TRUE(WaitUntil([&] { return main.TrayIcon1->Available(); }, 5000));
    EXPECT_LT(clock.elapsed(), 5000);
    // Now closing the window sends it to the tray, and a click brings it back.
    main.close();
    EXPECT_TRUE(InTray(main));
    host.Send("activate");
    EXPECT_TRUE(WaitUntil([&] { return main.isVisible() && main.TrayBusy; }));
}

TEST_F(SniTrayTest, AWatcherThatGoesBringsTheWindowBackAndOneThatReturnsTakesTheItemAgain) {
    ASSERT_TRUE(host.Start());
    Start(400);
    ASSERT_FALSE(host.Await(QStringLiteral("item ")).isEmpty());
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    main.TrayWatchInterval = 50;
    ASSERT_TRUE(InTray(main));

    host.Kill();
    ASSERT_TRUE(WaitUntil([&] { return main.isVisible(); }, 3000));
    EXPECT_TRUE(main.TrayBusy);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text, Texts().Msg_NoSystemTray.Text());

    ASSERT_TRUE(host.Start());
    EXPECT_FALSE(host.Await(QStringLiteral("item ")).isEmpty()) << "the item was not taken again";
    ASSERT_TRUE(WaitUntil([&] { return main.TrayIcon1->Available(); }));
    main.close();
    EXPECT_TRUE(InTray(main));
    host.Send("activate");
    EXPECT_TRUE(WaitUntil([&] { return main.isVisible() && main.TrayBusy; }));
}

// Off X11 (Wayland, or here the offscreen platform) nothing of the X11 system tray is touched,
// with a watcher or without; and the splash has no frame on any platform.
TEST_F(SniTrayTest, NoX11PathOffX11AndAFramelessSplash) {
    const bool onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
    for (bool watcher : {false, true}) {
        SCOPED_TRACE(watcher ? "with a watcher" : "without a watcher");
        if (watcher) {
            ASSERT_TRUE(host.Start());
        }
        Start(400);
        TForm_Main& main = Main();
        EXPECT_TRUE(main.windowFlags().testFlag(Qt::FramelessWindowHint))
            << "the splash has a frame";
        WaitForFirstSplashEnd();
        EXPECT_FALSE(main.windowFlags().testFlag(Qt::FramelessWindowHint))
            << "the normal layout has no frame";
        EXPECT_TRUE(main.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        if (!watcher) {
            EXPECT_TRUE(main.isVisible());
        }
        QTest::qWait(300);
        for (const std::string& message : QtMessages()) {
            if (!onX11) {
                EXPECT_EQ(message.find("systemTray"), std::string::npos) << message;
            }
        }
        program.reset();
        host.Kill();
        QtMessages().clear();
    }
}

} // namespace
} // namespace bs::test
