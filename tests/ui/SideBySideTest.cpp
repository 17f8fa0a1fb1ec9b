// The desktop program and the real command-line tool working on the same folders side by side:
// whatever one of them changed, the other acts on what the disk holds now, and no file of any
// folder is lost.
#include <QApplication>
#include <QListWidget>
#include <QProcess>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#include "config/Settings.h"
#include "engine/Foldset.h"
#include "ui/ProgramFixture.h"
#include "ui/common/Forms.h"
#include "ui/main/SessionEnd.h"

#ifndef BRACKENSHADE_CLI
#error "BRACKENSHADE_CLI must name the command-line tool"
#endif

namespace bs::test {
namespace {

const std::map<std::string, std::string> kAlphaFiles = {
    {"C:\\alpha\\one.txt", "first"},        {"C:\\alpha\\two.txt", std::string(9000, '2')},
    {"C:\\alpha\\sub\\three.txt", "third"}, {"C:\\alpha\\sub\\four.bin", std::string(300, '\4')},
    {"C:\\alpha\\five.txt", "fifth"},       {"C:\\alpha\\six.txt", "sixth"}};

class SideBySideTest : public ProgramTest {
protected:
    // Alpha (six files), Beta and Gamma, all decrypted; the program in the tray.
    void StartWithThreeFolders() {
        for (const auto& [path, bytes] : kAlphaFiles)
            ASSERT_TRUE(drives.WriteFile(path, bytes));
        ASSERT_TRUE(drives.WriteFile("C:\\beta\\b.txt", "beta"));
        ASSERT_TRUE(drives.WriteFile("C:\\gamma\\g.txt", "gamma"));
        MakeFolder("Alpha", "alpha-pw-1", {"C:\\alpha"});
        MakeFolder("Beta", "beta-pw-12", {"C:\\beta"});
        MakeFolder("Gamma", "gamma-pw-1", {"C:\\gamma"});
        ASSERT_TRUE(drives.Platform().WriteProfileString(SettingsFilePath(drives.ConfigDir()),
                                                         kSettingsSection, kAutoEncryptKey, "1"));
        Start();
        WaitForFirstSplashEnd();
    }

    QStringList Arguments(const std::vector<std::string>& args) {
        QStringList all = {QStringLiteral("--config-dir"),
                           QString::fromStdString(drives.ConfigDir()), QStringLiteral("--language"),
                           QStringLiteral("english")};
        for (const std::string& a : args)
            all << QString::fromStdString(a);
        return all;
    }

    // The tool run to its end while the program's event loop goes on.
    int Cli(const std::vector<std::string>& args, const std::string& input = {}) {
        QProcess tool;
        tool.start(QStringLiteral(BRACKENSHADE_CLI), Arguments(args));
        EXPECT_TRUE(tool.waitForStarted(5000));
        tool.write(input.data(), static_cast<qint64>(input.size()));
        tool.closeWriteChannel();
        EXPECT_TRUE(WaitUntil([&] { return tool.state() == QProcess::NotRunning; }, 30000));
        lastErr = tool.readAllStandardError().toStdString();
        return tool.exitCode();
    }

    bool EncryptedOnDisk(const std::string& name) {
        ScriptedUi ui;
        EngineContext context{&drives.Platform(), &ui, SettingsFilePath(drives.ConfigDir())};
        const auto set = TFolderSet::Create(context);
        for (const TFolderSet::Item& item : set->Folders)
            if (item.Name == name)
                return item.Folder->IsEncrypted();
        ADD_FAILURE() << "no folder " << name;
        return false;
    }

    // Alpha's six files are back, byte for byte, after the tool decrypts it.
    void ExpectAlphaRestoredByTheTool() {
        ASSERT_EQ(Cli({"decrypt", "Alpha"}, "alpha-pw-1\n"), 0) << lastErr;
        for (const auto& [path, bytes] : kAlphaFiles)
            EXPECT_TRUE(drives.ReadFile(path) == bytes) << path;
    }

    int LineOf(const std::string& name) {
        for (int line = 0; line < Main().ListBox_Folders->count(); ++line)
            if (Main().FolderOfLine(line)->Name == name)
                return line;
        return -1;
    }

    std::string lastErr;
};

// ---------------------------------------------------------------------------------------------
// The tool encrypted Alpha behind the program's back; then the program acts.

struct StaleAction {
    const char* name;
    std::function<void(SideBySideTest& test)> act;
    const char* told; // the start of the message the user is given, or nullptr
};

class StaleStateTest : public SideBySideTest, public ::testing::WithParamInterface<StaleAction> {
public:
    TForm_Main& Window() { return Main(); }
    int Line(const std::string& name) { return LineOf(name); }
};

std::string PrintStaleAction(const ::testing::TestParamInfo<StaleAction>& info) {
    return info.param.name;
}

const StaleAction kStaleActions[] = {
    {"TrayEncryptAll",
     [](SideBySideTest& t) { static_cast<StaleStateTest&>(t).Window().EncryptAll->trigger(); },
     nullptr},
    {"SessionEnd",
     [](SideBySideTest& t) {
         TSessionEnd end;
         bool ended = false;
         end.EndProcess = [&] { ended = true; };
         end.Attach(&static_cast<StaleStateTest&>(t).Window());
         end.Request(TSessionEnd::Trigger::Terminate);
         EXPECT_TRUE(WaitUntil([&] { return ended; }, 5000));
     },
     nullptr},
    {"ConfigurationOkWithoutEdits",
     [](SideBySideTest& t) {
         WhenModal([](QWidget* setup) { ClickButton(setup, "Button_Ok"); });
         static_cast<StaleStateTest&>(t).Window().Properties->trigger();
     },
     "Another program has changed this folder"},
    {"ConfigurationDeleteThenOk",
     [](SideBySideTest& t) {
         auto& test = static_cast<StaleStateTest&>(t);
         test.Window().ListBox_Folders->setCurrentRow(test.Line("Alpha"));
         WhenModal([](QWidget* setup) {
             ClickButton(setup, "Button_Delete"); // the recorded box answers Yes
             ClickButton(setup, "Button_Ok");
         });
         test.Window().Properties->trigger();
     },
     "This folder is encrypted. Decrypt it before deleting it"},
};

TEST_P(StaleStateTest, AFolderTheToolEncryptedKeepsItsArchive) {
    StartWithThreeFolders();
    ASSERT_EQ(Cli({"encrypt", "Alpha"}), 0) << lastErr;
    // The window follows the disk; its view is made stale again, as one read just before the
    // tool's change would be.
    ASSERT_TRUE(WaitUntil([&] { return LineShowsLocked(LineOf("Alpha")); }, 1500));
    TFolder* alpha = Main().FolderOfLine(LineOf("Alpha"));
    alpha->State = fsDecrypted;
    alpha->SetPassword("alpha-pw-1");
    boxes.messages.clear();
    GetParam().act(*this);
    if (GetParam().told) {
        ASSERT_FALSE(boxes.messages.empty());
        EXPECT_EQ(boxes.messages.back().text.rfind(GetParam().told, 0), 0u)
            << boxes.messages.back().text;
    }
    EXPECT_TRUE(EncryptedOnDisk("Alpha"));
    ExpectAlphaRestoredByTheTool();
}

INSTANTIATE_TEST_SUITE_P(Each, StaleStateTest, ::testing::ValuesIn(kStaleActions),
                         PrintStaleAction);

// ---------------------------------------------------------------------------------------------
// The tool is working on Beta (it waits at its replace question) while the dialog's OK runs.

TEST_F(SideBySideTest, ConfigurationOkLeavesAFolderTheToolWorksOnAlone) {
    StartWithThreeFolders();
    ASSERT_EQ(Cli({"encrypt", "Beta"}), 0) << lastErr;
    ASSERT_TRUE(drives.WriteFile("C:\\beta\\b.txt", "a newer beta")); // asks whether to replace
    QProcess tool;
    tool.start(QStringLiteral(BRACKENSHADE_CLI),
               Arguments({"--replace", "ask", "decrypt", "Beta"}));
    ASSERT_TRUE(tool.waitForStarted(5000));
    tool.write("beta-pw-12\n");
    QByteArray err;
    ASSERT_TRUE(WaitUntil(
        [&] {
            err += tool.readAllStandardError();
            return err.contains("Replace");
        },
        20000));
    boxes.messages.clear();
    WhenModal([](QWidget* setup) { ClickButton(setup, "Button_Ok"); });
    Main().Properties->trigger();
    ASSERT_FALSE(boxes.messages.empty());
    EXPECT_EQ(boxes.messages.back().caption, "Brackenshade - Folder in use");
    tool.write("y\n");
    tool.closeWriteChannel();
    ASSERT_TRUE(WaitUntil([&] { return tool.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_FALSE(EncryptedOnDisk("Beta"));
    EXPECT_EQ(drives.ReadFile("C:\\beta\\b.txt"), "beta");
}

// ---------------------------------------------------------------------------------------------
// The tool decrypted Alpha and made a new folder: the window shows it at once, and the end of
// the session encrypts both.

TEST_F(SideBySideTest, FoldersTheToolChangedShowAtOnceAndAreEncryptedAtTheSessionEnd) {
    ASSERT_TRUE(drives.WriteFile("C:\\eps\\e.txt", "epsilon"));
    StartWithThreeFolders();
    ASSERT_EQ(Cli({"encrypt", "Alpha"}), 0) << lastErr;
    ASSERT_TRUE(
        WaitUntil([&] { return LineOf("Alpha") >= 0 && LineShowsLocked(LineOf("Alpha")); }, 1500));
    ASSERT_EQ(Cli({"decrypt", "Alpha"}, "alpha-pw-1\n"), 0) << lastErr;
    ASSERT_EQ(Cli({"create", "Eps", "C:\\eps"}, "program-master\neps-pw-123\neps-pw-123\n"), 0)
        << lastErr;
    // Within a second the window shows the disk: Alpha green, Eps listed.
    ASSERT_TRUE(
        WaitUntil([&] { return LineOf("Eps") >= 0 && LineShowsUnlocked(LineOf("Alpha")); }, 1000));

    TSessionEnd end;
    bool ended = false;
    end.EndProcess = [&] { ended = true; };
    end.Attach(&Main());
    end.Request(TSessionEnd::Trigger::Terminate);
    ASSERT_TRUE(WaitUntil([&] { return ended; }, 5000));
    for (const char* name : {"Alpha", "Beta", "Gamma", "Eps"})
        EXPECT_TRUE(EncryptedOnDisk(name)) << name;
    EXPECT_TRUE(drives.ReadFile("C:\\eps\\e.txt").empty());
    ExpectAlphaRestoredByTheTool();
}

} // namespace
} // namespace bs::test
