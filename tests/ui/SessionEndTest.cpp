// SPDX-License-Identifier: GPL-3.0-or-later
// The end of the desktop session: the query with "AutoEncrypt" on, off and missing, each way
// the session can end (session manager, SIGTERM, logind, a quit request), a query during an
// operation, during a password question and with the configuration dialog open, and SIGTERM to
// the real program.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <poll.h>
#include <unistd.h>

#include "config/Settings.h"
#include "engine/FolderDiskState.h"
#include "engine/Foldset.h"
#include "support/ScriptedUi.h"
#include "ui/ProgramFixture.h"
#include "ui/common/Forms.h"
#include "ui/config/Verify.h"
#include "ui/main/Cryptdlg.h"
#include "ui/main/SessionEnd.h"
#include "ui/main/SingleInstance.h"

#if BRACKENSHADE_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <atomic>
#include <fcntl.h>
#include <mutex>

#include "ui/main/LogindInhibitor.h"
#endif

#ifndef BRACKENSHADE_PROGRAM
#error "BRACKENSHADE_PROGRAM must name the program file"
#endif

namespace bs::test {
namespace {

class SessionEndTest : public ProgramTest {
protected:
    // "AutoEncrypt" as the configuration dialog leaves it; nullopt leaves the key out.
    void SetAutoEncrypt(const std::optional<std::string>& value) {
        if (value) {
            ASSERT_TRUE(drives.Platform().WriteProfileString(
                SettingsFilePath(drives.ConfigDir()), kSettingsSection, kAutoEncryptKey, *value));
        }
    }

    // Each folder's state as its definition files give it now.
    std::map<std::string, bool> EncryptedOnDisk() {
        ScriptedUi ui;
        EngineContext context;
        context.platform = &drives.Platform();
        context.ui = &ui;
        context.settingsFile = SettingsFilePath(drives.ConfigDir());
        std::map<std::string, bool> states;
        const std::unique_ptr<TFolderSet> set = TFolderSet::Create(context);
        for (const TFolderSet::Item& item : set->Folders)
            states[item.Name] = item.Folder->IsEncrypted();
        EXPECT_TRUE(ui.messages.empty());
        return states;
    }

    int LineOf(const std::string& name) {
        const auto& folders = Main().FolderSet->Folders;
        for (std::size_t i = 0; i < folders.size(); ++i)
            if (folders[i].Name == name)
                return static_cast<int>(i);
        ADD_FAILURE() << "no folder " << name;
        return -1;
    }

    // Two decrypted folders with files, one encrypted one; the program in the tray.
    void StartWithThreeFolders() {
        ASSERT_TRUE(drives.WriteFile("C:\\docs\\letter.txt", "Dear reader"));
        ASSERT_TRUE(drives.WriteFile("C:\\mail\\inbox.txt", std::string(30000, 'm')));
        ASSERT_TRUE(drives.WriteFile("C:\\photos\\a.jpg", "picture"));
        MakeFolder("Docs", "password1", {"C:\\docs"});
        MakeFolder("Mail", "password2", {"C:\\mail"});
        MakeFolder("Photos", "password3", {"C:\\photos"}, true);
        Start();
        WaitForFirstSplashEnd();
    }

    const std::map<std::string, bool> kAllEncrypted{
        {"Docs", true}, {"Mail", true}, {"Photos", true}};
    const std::map<std::string, bool> kAsMade{{"Docs", false}, {"Mail", false}, {"Photos", true}};
};

// ---------------------------------------------------------------------------------------------
// The query itself

struct AutoEncryptCase {
    const char* name;
    std::optional<std::string> value;
    bool encrypts;
};

void PrintTo(const AutoEncryptCase& c, std::ostream* os) {
    *os << c.name;
}

class QueryTest : public SessionEndTest, public ::testing::WithParamInterface<AutoEncryptCase> {};

TEST_P(QueryTest, EncryptsEveryFolderFirstOnlyWhenAutoEncryptIsSet) {
    const AutoEncryptCase& c = GetParam();
    StartWithThreeFolders();
    TForm_Main& main = Main();
    // Written after the start: the query reads the file afresh.
    SetAutoEncrypt(c.value);
    const std::string photosBefore = drives.ReadFile(
        main.FolderSet->Folders[static_cast<std::size_t>(LineOf("Photos"))].Folder->DefinitionFile(
            'C'));
    ASSERT_FALSE(photosBefore.empty());

    bool progressSeen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout,
                     [&] { progressSeen = progressSeen || Forms().Form_Crypting->isVisible(); });
    watch.start(0);
    EXPECT_EQ(main.WMQueryEndSession(), 1);
    watch.stop();

    EXPECT_EQ(progressSeen, c.encrypts);
    EXPECT_EQ(EncryptedOnDisk(), c.encrypts ? kAllEncrypted : kAsMade);
    EXPECT_EQ(drives.ReadFile("C:\\docs\\letter.txt").empty(), c.encrypts);
    EXPECT_EQ(drives.ReadFile("C:\\mail\\inbox.txt").empty(), c.encrypts);
    // The folder that was encrypted already is not touched.
    EXPECT_EQ(drives.ReadFile(main.FolderSet->Folders[static_cast<std::size_t>(LineOf("Photos"))]
                                  .Folder->DefinitionFile('C')),
              photosBefore);
    // The program is where it was, ready for commands.
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(main.TrayBusy);
    EXPECT_TRUE(main.Button_EncryptDecrypt->isEnabled());
    EXPECT_FALSE(main.FolderOperationRunning());
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
}

INSTANTIATE_TEST_SUITE_P(AutoEncrypt, QueryTest,
                         ::testing::Values(AutoEncryptCase{"Missing", std::nullopt, false},
                                           AutoEncryptCase{"Off", "0", false},
                                           AutoEncryptCase{"On", "1", true},
                                           AutoEncryptCase{"AnyNonzeroNumber", "2", true},
                                           AutoEncryptCase{"NotANumber", "yes", false}),
                         [](const ::testing::TestParamInfo<AutoEncryptCase>& info) {
                             return info.param.name;
                         });

// A folder whose other drive is away is encrypted as far as the list goes, but its files on
// the drive that is here are plain: the session end names it among those left unencrypted.
TEST_F(SessionEndTest, AFolderPlainOnThisDriveWithAnotherDriveAwayIsNamed) {
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\letter.txt", "Dear reader"));
    MakeFolder("Docs", "password1", {"C:\\docs"});
    Start();
    WaitForFirstSplashEnd();
    SetAutoEncrypt("1");
    ScriptedUi ui;
    EngineContext context;
    context.platform = &drives.Platform();
    context.ui = &ui;
    context.settingsFile = SettingsFilePath(drives.ConfigDir());
    // It was last written to C: and D:; D: is not there now.
    ASSERT_TRUE(RememberDrives(context, Main().FolderSet->Folders[0].Folder->FileId, "CD"));

    EXPECT_EQ(Main().WMQueryEndSession(), 1);
    EXPECT_EQ(Main().NotEncryptedAtSessionEnd, std::vector<std::string>{"Docs"});
    EXPECT_EQ(drives.ReadFile("C:\\docs\\letter.txt"), "Dear reader");
}

// ---------------------------------------------------------------------------------------------
// The ways a session ends

struct TriggerCase {
    const char* name;
    TSessionEnd::Trigger trigger;
    bool endsProcess;
};

void PrintTo(const TriggerCase& c, std::ostream* os) {
    *os << c.name;
}

class TriggerTest : public SessionEndTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(TriggerTest, EveryWayOfEndingAnswersAfterTheFoldersAreEncrypted) {
    const TriggerCase& c = GetParam();
    StartWithThreeFolders();
    SetAutoEncrypt("1");
    TForm_Main& main = Main();

    TSessionEnd end;
    int ended = 0;
    std::map<std::string, bool> atAnswer;
    end.EndProcess = [&] { ++ended; };
    QObject::connect(&end, &TSessionEnd::Answered, [&](int answer) {
        EXPECT_EQ(answer, 1);
        atAnswer = EncryptedOnDisk();
    });
    end.Attach(&main);

    // While the query encrypts, neither the tray's commands nor the window's may start.
    bool tried = false;
    bool heldOff = false;
    DialogCatcher catcher;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (tried || !Forms().Form_Crypting->isVisible())
            return;
        tried = true;
        heldOff = main.TrayBusy && !main.Button_EncryptDecrypt->isEnabled() &&
                  main.FolderOperationRunning();
        main.Properties->trigger(); // would open the configuration dialog over the run
        main.EncryptAll->trigger();
        main.Button_EncryptDecrypt->click();
    });
    during.start(0);

    switch (c.trigger) {
    case TSessionEnd::Trigger::Terminate:
        ASSERT_TRUE(end.HandleSigterm());
        ASSERT_EQ(::raise(SIGTERM), 0);
        break;
    case TSessionEnd::Trigger::Quit: {
        end.HandleQuitRequests();
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
        break;
    }
    default:
        end.Request(c.trigger);
        break;
    }
    ASSERT_TRUE(WaitUntil([&] { return end.Answers() == 1; }, 10000));
    during.stop();
    QApplication::processEvents();

    EXPECT_EQ(atAnswer, kAllEncrypted);
    EXPECT_TRUE(tried);
    EXPECT_TRUE(heldOff);
    EXPECT_EQ(catcher.caught, 0);
    EXPECT_EQ(ended, c.endsProcess ? 1 : 0);
    EXPECT_EQ(end.Ended(), c.endsProcess);
    EXPECT_FALSE(end.Waiting());
    // As it was before the query: in the tray, the commands free again.
    EXPECT_FALSE(main.TrayBusy);
    EXPECT_TRUE(main.Button_EncryptDecrypt->isEnabled());
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, TriggerTest,
    ::testing::Values(TriggerCase{"SessionManager", TSessionEnd::Trigger::SessionManager, false},
                      TriggerCase{"Sigterm", TSessionEnd::Trigger::Terminate, true},
                      TriggerCase{"LogindShutdown", TSessionEnd::Trigger::Shutdown, true},
                      TriggerCase{"QuitRequest", TSessionEnd::Trigger::Quit, true}),
    [](const ::testing::TestParamInfo<TriggerCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// A query that comes in the middle of something

TEST_F(SessionEndTest, AQueryDuringAnOperationWaitsForItsEnd) {
    ASSERT_TRUE(drives.WriteFile("C:\\big\\data.bin", std::string(8192 * 40, 'd')));
    ASSERT_TRUE(drives.WriteFile("C:\\small\\note.txt", "note"));
    MakeFolder("Big", "password1", {"C:\\big"});
    MakeFolder("Small", "password2", {"C:\\small"});
    SetAutoEncrypt("1");
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    main.TrayIcon1DblClick();
    main.ListBox_Folders->setCurrentRow(LineOf("Big"));
    TFolder* small = main.FolderOfLine(LineOf("Small"));

    TSessionEnd end;
    bool ended = false;
    end.EndProcess = [&] { ended = true; };
    end.Attach(&main);

    bool asked = false;
    bool waitedDuringTheRun = false;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (asked || !Forms().Form_Crypting->isVisible() || Forms().Form_Crypting->GaugePos() < 2)
            return;
        asked = true;
        end.Request(TSessionEnd::Trigger::Terminate);
        waitedDuringTheRun = end.Waiting() && end.Answers() == 0;
    });
    // When the window's command ends, the query has not run yet.
    int operationEnds = 0;
    bool smallUntouchedAtOperationEnd = false;
    QObject::connect(&main, &TForm_Main::FolderOperationEnded, [&] {
        if (++operationEnds == 1)
            smallUntouchedAtOperationEnd = !small->IsEncrypted() && end.Answers() == 0;
    });
    during.start(0);
    main.Button_EncryptDecrypt->click();
    during.stop();
    ASSERT_TRUE(asked);
    EXPECT_TRUE(waitedDuringTheRun);
    EXPECT_TRUE(smallUntouchedAtOperationEnd);
    ASSERT_TRUE(WaitUntil([&] { return ended; }, 10000));
    EXPECT_EQ(end.Answers(), 1);
    EXPECT_EQ(EncryptedOnDisk(), (std::map<std::string, bool>{{"Big", true}, {"Small", true}}));
    EXPECT_FALSE(Forms().Form_Crypting->Cancelled);
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
}

TEST_F(SessionEndTest, AQueryDuringThePasswordQuestionCancelsItAndRuns) {
    ASSERT_TRUE(drives.WriteFile("C:\\locked\\secret.txt", "secret"));
    ASSERT_TRUE(drives.WriteFile("C:\\open\\plain.txt", "plain"));
    MakeFolder("Locked", "password1", {"C:\\locked"}, true);
    MakeFolder("Open", "password2", {"C:\\open"});
    SetAutoEncrypt("1");
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();
    main.TrayIcon1DblClick();
    main.ListBox_Folders->setCurrentRow(LineOf("Locked"));

    TSessionEnd end;
    bool ended = false;
    end.EndProcess = [&] { ended = true; };
    end.Attach(&main);
    WhenModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog, static_cast<QWidget*>(Forms().Form_VerifyPassword));
        SetEditText(dialog, "Edit_Password", QStringLiteral("password1"));
        end.Request(TSessionEnd::Trigger::Terminate);
    });
    main.Button_EncryptDecrypt->click();
    EXPECT_FALSE(ModalActionPending());
    EXPECT_FALSE(Forms().Form_VerifyPassword->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return ended; }, 10000));
    // Nothing was decrypted; the other folder was encrypted.
    EXPECT_EQ(EncryptedOnDisk(), (std::map<std::string, bool>{{"Locked", true}, {"Open", true}}));
    EXPECT_TRUE(drives.ReadFile("C:\\locked\\secret.txt").empty());
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
}

// The configuration dialog's working copy was made before the query encrypted the folders: its
// OK would write the old definitions over the encrypted ones. The query cancels it first.
TEST_F(SessionEndTest, AQueryWithTheConfigurationDialogOpenCancelsIt) {
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\letter.txt", "Dear reader"));
    MakeFolder("Docs", "password1", {"C:\\docs"});
    SetAutoEncrypt("1");
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();

    TSessionEnd end;
    end.EndProcess = [] {};
    end.Attach(&main);
    QDialog* setup = Forms().Form_Setup;
    ASSERT_NE(setup, nullptr);
    bool closedByTheQuery = false;
    WhenModal([&](QWidget* dialog) {
        ASSERT_EQ(dialog, static_cast<QWidget*>(setup));
        // The session manager asks while the dialog is open (the session may go on after).
        end.Request(TSessionEnd::Trigger::SessionManager);
        closedByTheQuery = !setup->isVisible();
        if (setup->isVisible())
            ClickButton(dialog, "Button_Ok"); // what the user would do next
    });
    main.Properties->trigger();
    EXPECT_FALSE(ModalActionPending());
    EXPECT_TRUE(closedByTheQuery);
    EXPECT_EQ(setup->result(), 2); // cancelled
    // The query runs once the cancelled dialog has returned.
    EXPECT_TRUE(WaitUntil([&] { return end.Answers() == 1; }, 5000));
    EXPECT_FALSE(end.Ended());
    // The folder stays encrypted, its archive intact: decrypting brings the letter back.
    EXPECT_EQ(EncryptedOnDisk(), (std::map<std::string, bool>{{"Docs", true}}));
    TFolder* docs = main.FolderOfLine(0);
    ASSERT_TRUE(docs->IsEncrypted());
    ASSERT_TRUE(docs->Decrypt("password1"));
    EXPECT_EQ(drives.ReadFile("C:\\docs\\letter.txt"), "Dear reader");
    EXPECT_FALSE(main.isVisible()); // back in the tray
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front().text;
}

// ---------------------------------------------------------------------------------------------
// Every modal state of the program: the session end closes what is open, never waits for a
// click, encrypts every folder it can and ends well within logind's 5 seconds.

struct ModalState {
    const char* name;
    // Brings the program into the state and asks for the session end from inside it; returns
    // when the command that opened the state has ended.
    std::function<void(SessionEndTest& test, TSessionEnd& end)> open;
    // Folders besides the three of StartWithThreeFolders, made before the start.
    std::function<void(SessionEndTest& test)> prepare = [](SessionEndTest&) {};
    std::vector<std::string> leftUnencrypted = {};
};

std::string PrintModalState(const ::testing::TestParamInfo<ModalState>& info) {
    return info.param.name;
}

class ModalStateTest : public SessionEndTest, public ::testing::WithParamInterface<ModalState> {
public:
    using SessionEndTest::drives;
    using SessionEndTest::LineOf;
    using SessionEndTest::Main;
    using SessionEndTest::MakeFolder;
};

// Answers the next modal dialog by asking for the session end from inside it.
void EndSessionInNextDialog(TSessionEnd& end) {
    WhenModal([&end](QWidget*) { end.Request(TSessionEnd::Trigger::Terminate); });
}

void OpenPassword(ModalStateTest& t, const char* password, std::function<void()> next) {
    t.Main().TrayIcon1DblClick();
    t.Main().ListBox_Folders->setCurrentRow(t.LineOf("Photos"));
    WhenModal([password, next](QWidget* verify) {
        SetEditText(verify, "Edit_Password", QString::fromLatin1(password));
        next();
        ClickButton(verify, "Button_OK");
    });
    t.Main().Button_EncryptDecrypt->click();
}

const ModalState kModalStates[] = {
    {"PasswordQuestion",
     [](SessionEndTest& test, TSessionEnd& end) {
         auto& t = static_cast<ModalStateTest&>(test);
         t.Main().TrayIcon1DblClick();
         t.Main().ListBox_Folders->setCurrentRow(t.LineOf("Photos"));
         EndSessionInNextDialog(end);
         t.Main().Button_EncryptDecrypt->click();
     }},
    {"WrongPasswordBox",
     [](SessionEndTest& test, TSessionEnd& end) {
         OpenPassword(static_cast<ModalStateTest&>(test), "not-the-one",
                      [&end] { EndSessionInNextDialog(end); });
     }},
    {"ReplacePrompt",
     [](SessionEndTest& test, TSessionEnd& end) {
         auto& t = static_cast<ModalStateTest&>(test);
         ASSERT_TRUE(t.drives.WriteFile("C:\\photos\\a.jpg", "a newer picture"));
         OpenPassword(t, "password3", [&end] { EndSessionInNextDialog(end); });
     }},
    {"ConfigurationDialog",
     [](SessionEndTest& test, TSessionEnd& end) {
         EndSessionInNextDialog(end);
         static_cast<ModalStateTest&>(test).Main().Properties->trigger();
     }},
    {"MasterPasswordQuestionOfNew",
     [](SessionEndTest& test, TSessionEnd& end) {
         WhenModal([&end](QWidget* setup) {
             EndSessionInNextDialog(end);
             ClickButton(setup, "Button_New");
         });
         static_cast<ModalStateTest&>(test).Main().Properties->trigger();
     }},
    {"WriteErrorBoxOfConfigurationOk",
     [](SessionEndTest& test, TSessionEnd& end) {
         auto& t = static_cast<ModalStateTest&>(test);
         // A directory where OK stages the definitions: every write fails with its box.
         std::vector<std::string> blocks;
         for (const char* name : {"Docs", "Mail"})
             blocks.push_back(t.drives.HostPath("C:\\Brackenshade.DIR\\" +
                                                t.Main().FolderOfLine(t.LineOf(name))->FileId +
                                                ".NEW"));
         for (const std::string& block : blocks)
             std::filesystem::create_directory(block);
         const int docs = t.LineOf("Docs");
         WhenModal([&end, blocks, docs](QWidget* setup) {
             WhenModal([&end, blocks](QWidget* box) {
                 EXPECT_TRUE(box->inherits("QMessageBox"));
                 for (const std::string& block : blocks)
                     std::filesystem::remove(block);
                 end.Request(TSessionEnd::Trigger::Terminate);
             });
             // OK writes only a folder the user changed.
             Find<QListWidget>(setup, "ListBox_Folders")->setCurrentRow(docs);
             SetEditText(setup, "Edit_FolderName", QStringLiteral("Documents"));
             ClickButton(setup, "Button_Ok");
         });
         t.Main().Properties->trigger();
     }},
    {"AboutBox",
     [](SessionEndTest& test, TSessionEnd& end) {
         EndSessionInNextDialog(end);
         static_cast<ModalStateTest&>(test).Main().About->trigger();
     }},
    {"EngineErrorOfEncryptAll",
     [](SessionEndTest& test, TSessionEnd& end) {
         EndSessionInNextDialog(end);
         static_cast<ModalStateTest&>(test).Main().EncryptAll->trigger();
     },
     [](SessionEndTest& test) {
         auto& t = static_cast<ModalStateTest&>(test);
         std::filesystem::create_directories(t.drives.HostPath("C:\\gone"));
         t.MakeFolder("Broken", "password4", {"C:\\gone"});
         std::filesystem::remove(t.drives.HostPath("C:\\gone"));
     },
     {"Broken"}},
};

TEST_P(ModalStateTest, SessionEndClosesItAndEncryptsEveryFolderWithin5Seconds) {
    const ModalState& state = GetParam();
    state.prepare(*this);
    StartWithThreeFolders();
    SetAutoEncrypt("1");
    RealMessageBoxes real;
    TSessionEnd end;
    bool ended = false;
    end.EndProcess = [&] { ended = true; };
    end.Attach(&Main());
    QElapsedTimer clock;
    clock.start();
    state.open(*this, end);
    ASSERT_TRUE(WaitUntil([&] { return ended; }, 5000));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(ModalActionPending());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(end.Answers(), 1);
    std::map<std::string, bool> expected = kAllEncrypted;
    for (const std::string& name : state.leftUnencrypted)
        expected[name] = false;
    EXPECT_EQ(EncryptedOnDisk(), expected);
    EXPECT_EQ(Main().NotEncryptedAtSessionEnd, state.leftUnencrypted);
    EXPECT_TRUE(drives.ReadFile("C:\\docs\\letter.txt").empty());
    EXPECT_TRUE(drives.ReadFile("C:\\mail\\inbox.txt").empty());
}

INSTANTIATE_TEST_SUITE_P(Each, ModalStateTest, ::testing::ValuesIn(kModalStates), PrintModalState);

// ---------------------------------------------------------------------------------------------
// logind's delay lock, against a logind of our own on a private bus

#if BRACKENSHADE_HAVE_DBUS

// logind's Manager as far as the program uses it: Inhibit hands out the write end of a pipe, so
// the read end sees the end of the file once every copy of the lock is closed.
class FakeLogind : public QDBusVirtualObject {
public:
    ~FakeLogind() override {
        if (readEnd >= 0)
            ::close(readEnd);
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QLatin1String("org.freedesktop.login1.Manager") ||
            message.member() != QLatin1String("Inhibit"))
            return false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            arguments.clear();
            for (const QVariant& v : message.arguments())
                arguments.push_back(v.toString().toStdString());
        }
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        const QDBusUnixFileDescriptor lock(fds[1]); // a copy goes into the reply
        ::close(fds[1]);
        if (readEnd >= 0)
            ::close(readEnd);
        readEnd = fds[0];
        ++inhibits;
        connection.send(message.createReply(QVariant::fromValue(lock)));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    // Every copy of the lock handed out last has been closed.
    bool Released() const {
        pollfd p{readEnd.load(), POLLIN, 0};
        if (p.fd < 0 || ::poll(&p, 1, 0) <= 0)
            return false;
        char byte;
        return ::read(p.fd, &byte, 1) == 0;
    }

    std::vector<std::string> Arguments() {
        std::lock_guard<std::mutex> lock(mutex);
        return arguments;
    }

    std::atomic<int> readEnd{-1};
    std::atomic<int> inhibits{0};

private:
    std::mutex mutex;
    std::vector<std::string> arguments;
};

// A message bus of its own for the test, from the system's dbus-daemon.
class PrivateBus {
public:
    bool Start() {
        if (!dir_.isValid())
            return false;
        const QString config = dir_.filePath(QStringLiteral("bus.conf"));
        std::ofstream(config.toStdString())
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir="
            << dir_.path().toStdString()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>\n";
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(5000))
            return false;
        if (!WaitUntil([&] { return daemon_.canReadLine(); }, 5000))
            return false;
        address = QString::fromLocal8Bit(daemon_.readLine()).trimmed();
        return !address.isEmpty();
    }
    ~PrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }

    QString address;

private:
    QTemporaryDir dir_;
    QProcess daemon_;
};

TEST_F(SessionEndTest, LogindHoldsTheShutdownUntilTheFoldersAreEncrypted) {
    PrivateBus bus;
    if (!bus.Start())
        GTEST_SKIP() << "no dbus-daemon to run a private message bus";
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\letter.txt", std::string(8192 * 20, 'l')));
    MakeFolder("Docs", "password1", {"C:\\docs"});
    SetAutoEncrypt("1");
    Start();
    WaitForFirstSplashEnd();
    TForm_Main& main = Main();

    FakeLogind logind;
    {
        QDBusConnection service =
            QDBusConnection::connectToBus(bus.address, QStringLiteral("fake-logind"));
        ASSERT_TRUE(service.isConnected());
        ASSERT_TRUE(
            service.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &logind));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.login1")));
    }
    QDBusConnection programBus =
        QDBusConnection::connectToBus(bus.address, QStringLiteral("program-bus"));
    // Both connections go before the fake logind does, whatever way the test ends.
    struct Disconnect {
        ~Disconnect() {
            QDBusConnection::disconnectFromBus(QStringLiteral("program-bus"));
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
        }
    } disconnect;
    ASSERT_TRUE(programBus.isConnected());

    {
        TSessionEnd end;
        bool ended = false;
        bool releasedAtEnd = false;
        end.EndProcess = [&] {
            ended = true;
            releasedAtEnd = logind.Released();
        };
        end.Attach(&main);
        end.HoldShutdownWith(programBus);
        ASSERT_NE(end.Inhibitor(), nullptr);
        ASSERT_TRUE(WaitUntil([&] { return end.Inhibitor()->Held(); }, 5000));
        EXPECT_EQ(logind.Arguments(),
                  (std::vector<std::string>{"shutdown", "Brackenshade",
                                            "Encrypting protected folders", "delay"}));
        EXPECT_FALSE(logind.Released());

        // The shutdown is announced; the lock holds it back while the folders are encrypted.
        bool heldWhileEncrypting = false;
        QTimer during;
        QObject::connect(&during, &QTimer::timeout, [&] {
            if (Forms().Form_Crypting->isVisible())
                heldWhileEncrypting = !logind.Released();
        });
        during.start(0);
        QDBusMessage announce = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForShutdown"));
        announce << true;
        ASSERT_TRUE(QDBusConnection(QStringLiteral("fake-logind")).send(announce));
        ASSERT_TRUE(WaitUntil([&] { return ended; }, 10000));
        during.stop();
        EXPECT_TRUE(heldWhileEncrypting);
        EXPECT_TRUE(releasedAtEnd);
        EXPECT_FALSE(end.Inhibitor()->Held());
        EXPECT_EQ(EncryptedOnDisk(), (std::map<std::string, bool>{{"Docs", true}}));

        // A shutdown that is called off: the lock is taken again for the next one.
        QDBusMessage calledOff = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForShutdown"));
        calledOff << false;
        ASSERT_TRUE(QDBusConnection(QStringLiteral("fake-logind")).send(calledOff));
        EXPECT_TRUE(WaitUntil([&] { return end.Inhibitor()->Held(); }, 5000));
        EXPECT_EQ(logind.inhibits.load(), 2);
    }
    // The lock goes with the program.
    EXPECT_TRUE(WaitUntil([&] { return logind.Released(); }, 2000));
}

TEST(LogindInhibitorTest, WithoutABusTheProgramGoesOnWithoutTheLock) {
    TLogindInhibitor inhibitor(QDBusConnection(QStringLiteral("no-such-bus")));
    inhibitor.Take();
    EXPECT_FALSE(inhibitor.Held());
    inhibitor.Release();
}

#endif // BRACKENSHADE_HAVE_DBUS

// ---------------------------------------------------------------------------------------------
// SIGTERM to the real program

// Starts the real program on the offscreen platform over this test's configuration, and waits
// until its single-instance socket exists (from then on its main window is being made).
bool StartProgram(QProcess& program, TempDrives& drives) {
    const std::string runtime = drives.Root() + "/runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("BRACKENSHADE_CONFIG_DIR"),
               QString::fromStdString(drives.ConfigDir()));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime));
    env.remove(QStringLiteral("BRACKENSHADE_SCREENSHOT_DIR"));
    // No system bus of the test machine's: the program is to do without logind here.
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=") +
                                                              QString::fromStdString(runtime) +
                                                              QStringLiteral("/no-bus"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(BRACKENSHADE_PROGRAM), {});
    if (!program.waitForStarted(5000))
        return false;
    const QString socket = QString::fromStdString(
        runtime + "/" + TSingleInstance::InstanceKey(drives.ConfigDir()) + ".socket");
    return WaitUntil([&] { return QFileInfo::exists(socket); }, 20000);
}

// SIGTERM, then whether the program ended by itself within the time.
bool TerminateAndWait(QProcess& program, int milliseconds) {
    if (::kill(static_cast<pid_t>(program.processId()), SIGTERM) != 0)
        return false;
    const bool finished = program.waitForFinished(milliseconds);
    if (!finished) {
        program.kill();
        program.waitForFinished(5000);
    }
    return finished;
}

TEST_F(SessionEndTest, SigtermEndsTheProgramWithExitCode0AfterEncrypting) {
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\letter.txt", "Dear reader"));
    ASSERT_TRUE(drives.WriteFile("C:\\docs\\sub\\notes.txt", std::string(50000, 'n')));
    MakeFolder("Docs", "password1", {"C:\\docs"});
    SetAutoEncrypt("1");
    QProcess program;
    // It answers SIGTERM from before its single-instance socket exists.
    ASSERT_TRUE(StartProgram(program, drives));
    EXPECT_EQ(EncryptedOnDisk(), (std::map<std::string, bool>{{"Docs", false}}));

    ASSERT_TRUE(TerminateAndWait(program, 30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(EncryptedOnDisk(), (std::map<std::string, bool>{{"Docs", true}}));
    EXPECT_TRUE(drives.ReadFile("C:\\docs\\letter.txt").empty());
    EXPECT_TRUE(drives.ReadFile("C:\\docs\\sub\\notes.txt").empty());
}

// The first start without a master password asks for one in a modal dialog (and tells, when
// it is cancelled, in a message box); SIGTERM ends the program while either is open.
TEST_F(SessionEndTest, SigtermEndsTheProgramWhileTheFirstStartAsksForAMasterPassword) {
    const std::string file = SettingsFilePath(drives.ConfigDir());
    ASSERT_TRUE(drives.Platform().WriteProfileString(file, kSettingsSection, kPasswordKey, ""));
    ASSERT_FALSE(HasMasterPassword(drives.Platform(), file));
    QProcess program;
    ASSERT_TRUE(StartProgram(program, drives));
    QThread::msleep(700); // the splash and the dialog come up
    ASSERT_EQ(program.state(), QProcess::Running);
    ASSERT_TRUE(TerminateAndWait(program, 10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace
} // namespace bs::test
