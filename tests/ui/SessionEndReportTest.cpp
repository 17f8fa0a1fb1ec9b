// SPDX-License-Identifier: GPL-3.0-or-later
// A session end that leaves folders unencrypted (its encryption cancelled or failed) is told
// at once in a desktop notification when a notification service answers, and kept in the
// configuration directory until the next start shows it in a message box. On the test
// program's own session bus, with a notification service of the test's.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

#include "config/Settings.h"
#include "lang/GlobalTexts.h"
#include "ui/ProgramFixture.h"
#include "ui/common/Forms.h"
#include "ui/common/UiText.h"
#include "ui/main/Cryptdlg.h"
#include "ui/main/SessionEnd.h"
#include "ui/main/SessionReport.h"

namespace bs::test {
namespace {

// org.freedesktop.Notifications as far as the program uses it: Notify, answered with an id.
// Messages arrive on the bus connection's own thread.
class FakeNotifications : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("Notify") || message.arguments().size() < 5)
            return false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            bodies_.push_back(message.arguments().at(4).toString().toStdString());
        }
        connection.send(message.createReply(QVariant::fromValue(1u)));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    std::vector<std::string> Bodies() {
        std::lock_guard<std::mutex> lock(mutex_);
        return bodies_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> bodies_;
};

class SessionEndReportTest : public ProgramTest {
protected:
    std::string RecordFile() { return SessionEndFilePath(drives.ConfigDir()); }

    // The boxes with the last session end's title.
    std::vector<RecordedBox> ReportBoxes() {
        std::vector<RecordedBox> found;
        for (const RecordedBox& box : boxes.messages)
            if (box.caption == Texts().Title_LastSessionEnd.Text())
                found.push_back(box);
        return found;
    }

    void Restart() {
        program.reset();
        boxes.messages.clear();
        Start();
        WaitForFirstSplashEnd();
        QTest::qWait(50); // the report comes from the event loop
    }
};

TEST_F(SessionEndReportTest, ACancelledSessionEndIsNotifiedAndShownAtTheNextStart) {
    const std::string letter(8192 * 64, 'l');
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\letter.txt", letter));
    MakeFolder("Docs", "password1", {"C:\\docs"});
    ASSERT_TRUE(drives.Platform().WriteProfileString(SettingsFilePath(drives.ConfigDir()),
                                                     kSettingsSection, kAutoEncryptKey, "1"));
    FakeNotifications notifications;
    QDBusConnection service = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                            QStringLiteral("fake-notifications"));
    struct Disconnect {
        ~Disconnect() { QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications")); }
    } disconnect;
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"),
                                              &notifications));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));

    Start();
    WaitForFirstSplashEnd();
    EXPECT_TRUE(ReportBoxes().empty());
    {
        TSessionEnd end;
        bool ended = false;
        end.EndProcess = [&] { ended = true; };
        end.RecordIn(drives.Platform(), RecordFile());
        end.Attach(&Main());
        // The user presses Cancel as soon as the session end's progress dialog shows.
        QTimer cancel;
        bool cancelled = false;
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            if (!cancelled && Forms().Form_Crypting->isVisible()) {
                Forms().Form_Crypting->Cancelled = true;
                cancelled = true;
            }
        });
        cancel.start(0);
        end.Request(TSessionEnd::Trigger::Terminate);
        ASSERT_TRUE(WaitUntil([&] { return ended; }, 20000));
        ASSERT_TRUE(cancelled);
    }
    // The folder stayed decrypted, and the notification said so.
    EXPECT_EQ(drives.ReadFile("C:\\docs\\letter.txt"), letter);
    EXPECT_EQ(Main().NotEncryptedAtSessionEnd, std::vector<std::string>{"Docs"});
    ASSERT_TRUE(WaitUntil([&] { return !notifications.Bodies().empty(); }));
    EXPECT_NE(notifications.Bodies().front().find("Docs"), std::string::npos)
        << notifications.Bodies().front();

    // The next start shows it on screen, once.
    Restart();
    const std::vector<RecordedBox> shown = ReportBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, Texts().Msg_LastSessionEndNotEncrypted.Text() + "\rDocs");
    EXPECT_EQ(shown[0].icon, BoxIcon::Warning);
    Restart();
    EXPECT_TRUE(ReportBoxes().empty());
}

// A session end that encrypted everything leaves nothing for the next start; one whose report
// held messages shows them; a box that was not answered (closed by the end of a session)
// keeps the record for the start after.
TEST_F(SessionEndReportTest, OnlyWhatWentWrongIsKeptAndItStaysUntilSeen) {
    Platform& platform = drives.Platform();
    ASSERT_TRUE(RecordSessionEnd(platform, RecordFile(), {}, {}));
    EXPECT_FALSE(platform.Exists(RecordFile()));

    RecordedBox message;
    message.caption = "Brackenshade - Write error";
    message.text = "Could not write the file\rC:\\docs\\letter.txt";
    ASSERT_TRUE(RecordSessionEnd(platform, RecordFile(), {message}, {"Docs", "Mail"}));
    const SessionEndRecord record = ReadSessionEndRecord(platform, RecordFile());
    EXPECT_EQ(record.notEncrypted, (std::vector<std::string>{"Docs", "Mail"}));
    EXPECT_EQ(record.messages, std::vector<std::string>{"Brackenshade - Write error: Could not "
                                                        "write the file C:\\docs\\letter.txt"});

    // Unanswered: kept.
    boxes.answers.push_back(mrCancel);
    Start();
    WaitForFirstSplashEnd();
    QTest::qWait(50);
    ASSERT_EQ(ReportBoxes().size(), 1u);
    EXPECT_EQ(ReportBoxes()[0].text,
              Texts().Msg_LastSessionEndNotEncrypted.Text() + "\rDocs\rMail\r\r" +
                  Texts().Msg_LastSessionEndMessages.Text() +
                  "\rBrackenshade - Write error: Could not write the file C:\\docs\\letter.txt");
    EXPECT_TRUE(platform.Exists(RecordFile()));
    Restart();
    EXPECT_EQ(ReportBoxes().size(), 1u);
    EXPECT_FALSE(platform.Exists(RecordFile()));

    // A later session end that encrypted everything takes an unseen record away: its folders
    // are encrypted now.
    ASSERT_TRUE(RecordSessionEnd(platform, RecordFile(), {}, {"Docs"}));
    ASSERT_TRUE(RecordSessionEnd(platform, RecordFile(), {}, {}));
    EXPECT_FALSE(platform.Exists(RecordFile()));
}

} // namespace
} // namespace bs::test
