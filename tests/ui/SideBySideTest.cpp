// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program and the real command-line tool working on the same folders side by side:
// whatever one of them changed, the other acts on what the disk holds now, and no file of any
// folder is lost.
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QProcess>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#include "config/MasterPassword.h"
#include "config/Settings.h"
#include "engine/Foldset.h"
#include "ui/ProgramFixture.h"
#include "ui/common/Forms.h"
#include "ui/config/Setupwin.h"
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

// The configuration dialog's Add and New, as the user gives them.
void AddDirectoryInDialog(TForm_Setup& setup, const std::string& dosPath) {
    setup.SetSelectedDrive(dosPath[0]);
    ASSERT_TRUE(setup.HighlightDirectory(dosPath)) << dosPath;
    ClickButton(&setup, "Button_Add");
}

void NewFolderInDialog(TForm_Setup& setup, const QString& name, const QString& password) {
    WhenModal([=](QWidget* prompt) {
        SetEditText(prompt, "Edit_Password", QStringLiteral("program-master"));
        WhenModal([=](QWidget* dialog) {
            SetEditText(dialog, "Edit_Name", name);
            SetEditText(dialog, "Edit_NewPassword", password);
            SetEditText(dialog, "Edit_ConfirmPassword", password);
            ClickButton(dialog, "Button_OK");
        });
        ClickButton(prompt, "Button_OK");
    });
    ClickButton(&setup, "Button_New");
}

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

    // The tool decrypts an encrypted Beta and waits at its replace question, holding Beta's
    // lock, until ReleaseBeta answers Yes.
    void HoldBetaInTheTool(QProcess& tool) {
        ASSERT_EQ(Cli({"encrypt", "Beta"}), 0) << lastErr;
        ASSERT_TRUE(drives.WriteFile("C:\\beta\\b.txt", "a newer beta"));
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
    }

    void ReleaseBeta(QProcess& tool) {
        tool.write("y\n");
        tool.closeWriteChannel();
        ASSERT_TRUE(WaitUntil([&] { return tool.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }

    QStringList Arguments(const std::vector<std::string>& args) {
        QStringList all = {QStringLiteral("--config-dir"),
                           QString::fromStdString(drives.ConfigDir()), QStringLiteral("--language"),
                           QStringLiteral("english")};
        for (const std::string& a : args)
            all << QString::fromStdString(a);
        return all;
    }

    // The tool run to its end while the program's event loop goes on; with configDir, for
    // that configuration instead of the program's.
    int Cli(const std::vector<std::string>& args, const std::string& input = {},
            const std::string& configDir = {}) {
        QStringList arguments = Arguments(args);
        if (!configDir.empty())
            arguments[1] = QString::fromStdString(configDir);
        QProcess tool;
        tool.start(QStringLiteral(BRACKENSHADE_CLI), arguments);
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

    // What a folder's definition files hold now.
    void ReadOnDisk(const std::string& fileId, DiskFolder& disk) {
        ScriptedUi ui;
        EngineContext context{&drives.Platform(), &ui, SettingsFilePath(drives.ConfigDir())};
        ReadFolderFromDisk(context, fileId, disk);
    }

    // The names of the folders on the disks, and of the main window's lines, sorted.
    std::vector<std::string> NamesOnDisk() {
        ScriptedUi ui;
        EngineContext context{&drives.Platform(), &ui, SettingsFilePath(drives.ConfigDir())};
        const auto set = TFolderSet::Create(context);
        std::vector<std::string> names;
        for (const TFolderSet::Item& item : set->Folders)
            names.push_back(item.Folder->Name);
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> NamesShown() {
        std::vector<std::string> names;
        for (int line = 0; line < Main().ListBox_Folders->count(); ++line)
            names.push_back(Main().FolderOfLine(line)->Name);
        std::sort(names.begin(), names.end());
        return names;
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
    bool Locked(const std::string& name) { return LineShowsLocked(LineOf(name)); }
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
    // Nothing to write: the dialog follows the disk without a word.
    {"ConfigurationOkWithoutEdits",
     [](SideBySideTest& t) {
         WhenModal([](QWidget* setup) { ClickButton(setup, "Button_Ok"); });
         static_cast<StaleStateTest&>(t).Window().Properties->trigger();
         EXPECT_TRUE(static_cast<StaleStateTest&>(t).Locked("Alpha"));
     },
     nullptr},
    {"ConfigurationRenameThenOk",
     [](SideBySideTest& t) {
         auto& test = static_cast<StaleStateTest&>(t);
         test.Window().ListBox_Folders->setCurrentRow(test.Line("Alpha"));
         WhenModal([](QWidget* setup) {
             SetEditText(setup, "Edit_FolderName", QStringLiteral("Renamed"));
             ClickButton(setup, "Button_Ok");
         });
         test.Window().Properties->trigger();
         EXPECT_EQ(test.Line("Renamed"), -1);
         EXPECT_TRUE(test.Locked("Alpha"));
     },
     "Another program has changed this folder since the settings were opened (encrypted or "
     "decrypted)"},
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
    } else {
        for (const RecordedBox& box : boxes.messages)
            ADD_FAILURE() << box.text;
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
    QProcess tool;
    ASSERT_NO_FATAL_FAILURE(HoldBetaInTheTool(tool));
    // Nothing to write: Beta is not even locked, and nothing is said.
    boxes.messages.clear();
    WhenModal([](QWidget* setup) { ClickButton(setup, "Button_Ok"); });
    Main().Properties->trigger();
    for (const RecordedBox& box : boxes.messages)
        ADD_FAILURE() << box.caption << ": " << box.text;
    ASSERT_NO_FATAL_FAILURE(ReleaseBeta(tool));
    EXPECT_FALSE(EncryptedOnDisk("Beta"));
    EXPECT_EQ(drives.ReadFile("C:\\beta\\b.txt"), "beta");
}

// ---------------------------------------------------------------------------------------------
// The tool changes Alpha while the configuration dialog is open; then OK, with or without an
// edit of Alpha in the dialog. The disk keeps what the tool did; an edit that could not be
// written is told of, and the main window shows the disk.

struct ToolChange {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    std::function<void(TForm_Setup& setup)> edit; // the user's edit of Alpha
    std::function<void(const DiskFolder& alpha)> expectOnDisk;
    const char* told; // the start of the message when the edit was dropped
};

void RenameInDialog(TForm_Setup& setup) {
    SetEditText(&setup, "Edit_FolderName", QStringLiteral("Renamed"));
}

std::vector<std::string> SortedDirectories(const DiskFolder& folder) {
    std::vector<std::string> directories = folder.directories;
    std::sort(directories.begin(), directories.end());
    return directories;
}

constexpr const char* kOutOfDate =
    "Another program has changed this folder since the settings were opened (";

const ToolChange kToolChanges[] = {
    {"Convert",
     {"convert", "Alpha"},
     "alpha-pw-1\nstrong-password-1\nstrong-password-1\n",
     RenameInDialog,
     [](const DiskFolder& alpha) {
         EXPECT_EQ(alpha.name, "Alpha");
         EXPECT_EQ(alpha.format, FolderFormat::Strong);
     },
     "format)"},
    {"Delete",
     {"delete", "Alpha"},
     "",
     RenameInDialog,
     [](const DiskFolder& alpha) { EXPECT_FALSE(alpha.found); },
     "deleted)"},
    {"Rename",
     {"rename", "Alpha", "ToolName"},
     "",
     RenameInDialog,
     [](const DiskFolder& alpha) { EXPECT_EQ(alpha.name, "ToolName"); },
     "name)"},
    // The user deletes the folder the tool renamed: it stays, under the tool's name.
    {"RenameThenDelete",
     {"rename", "Alpha", "ToolName"},
     "",
     [](TForm_Setup& setup) { ClickButton(&setup, "Button_Delete"); }, // answered Yes
     [](const DiskFolder& alpha) { EXPECT_EQ(alpha.name, "ToolName"); },
     "name)"},
    {"Password",
     {"passwd", "Alpha"},
     "alpha-pw-1\nnew-alpha-pw\nnew-alpha-pw\n",
     RenameInDialog,
     [](const DiskFolder& alpha) {
         EXPECT_EQ(alpha.name, "Alpha");
         EXPECT_EQ(alpha.password, "new-alpha-pw");
     },
     "password)"},
    {"AddDirectory",
     {"add-dir", "Alpha", "C:\\extra"},
     "",
     RenameInDialog,
     [](const DiskFolder& alpha) {
         EXPECT_EQ(alpha.name, "Alpha");
         EXPECT_EQ(SortedDirectories(alpha),
                   (std::vector<std::string>{"C:\\alpha", "C:\\alpha2", "C:\\extra"}));
     },
     "directories)"},
    {"RemoveDirectory",
     {"remove-dir", "Alpha", "C:\\alpha2"},
     "",
     RenameInDialog,
     [](const DiskFolder& alpha) {
         EXPECT_EQ(alpha.name, "Alpha");
         EXPECT_EQ(alpha.directories, std::vector<std::string>{"C:\\alpha"});
     },
     "directories)"},
    // The user gives Alpha the directory the tool's new folder took meanwhile: refused as Add
    // would refuse it, and the dialog stays open on Alpha.
    {"CreateOverlapping",
     {"create", "Other", "C:\\newdir"},
     "program-master\nother-pw-12\nother-pw-12\n",
     [](TForm_Setup& setup) { AddDirectoryInDialog(setup, "C:\\newdir"); },
     [](const DiskFolder& alpha) {
         EXPECT_EQ(alpha.name, "Alpha");
         EXPECT_EQ(SortedDirectories(alpha), (std::vector<std::string>{"C:\\alpha", "C:\\alpha2"}));
     },
     "This directory contains at least one directory that already exists in the folder:\r\r"
     "Other"},
};

class DialogBesideToolTest : public SideBySideTest,
                             public ::testing::WithParamInterface<std::tuple<ToolChange, bool>> {};

std::string PrintToolChange(const ::testing::TestParamInfo<std::tuple<ToolChange, bool>>& info) {
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) ? "ThenEditAndOk" : "ThenOk");
}

TEST_P(DialogBesideToolTest, TheToolsChangeStaysAndADroppedEditIsTold) {
    const auto& [change, edited] = GetParam();
    for (const char* dir : {"C:\\alpha", "C:\\alpha2", "C:\\beta", "C:\\extra", "C:\\newdir"})
        ASSERT_TRUE(drives.MakeDirectory(dir));
    MakeFolder("Alpha", "alpha-pw-1", {"C:\\alpha", "C:\\alpha2"});
    MakeFolder("Beta", "beta-pw-12", {"C:\\beta"});
    Start();
    WaitForFirstSplashEnd();
    const std::string alphaId = Main().FolderOfLine(LineOf("Alpha"))->FileId;
    Main().ListBox_Folders->setCurrentRow(LineOf("Alpha"));
    boxes.messages.clear();
    bool keptOpen = false;
    WhenModal([&, edited = edited](QWidget* dialog) {
        auto& setup = *static_cast<TForm_Setup*>(dialog);
        ASSERT_TRUE(setup.currentFolder && setup.currentFolder->Name == "Alpha");
        EXPECT_EQ(Cli(change.args, change.input), 0) << lastErr;
        if (edited)
            change.edit(setup);
        ClickButton(&setup, "Button_Ok");
        keptOpen = setup.isVisible();
        if (keptOpen)
            ClickButton(&setup, "Button_Cancel");
    });
    Main().Properties->trigger();
    ASSERT_FALSE(ModalActionPending());

    DiskFolder alpha;
    ReadOnDisk(alphaId, alpha);
    change.expectOnDisk(alpha);
    if (edited) {
        // One message besides the question of Delete.
        std::erase_if(boxes.messages,
                      [](const RecordedBox& box) { return box.icon == BoxIcon::Question; });
        ASSERT_EQ(boxes.messages.size(), 1u);
        const std::string& text = boxes.messages.front().text;
        if (std::string(change.told).find(')') != std::string::npos) {
            EXPECT_EQ(text.rfind(kOutOfDate + std::string(change.told), 0), 0u) << text;
            EXPECT_EQ(text.substr(text.size() - 7), "\r\rAlpha") << text;
        } else {
            EXPECT_EQ(text, change.told);
            EXPECT_TRUE(keptOpen);
        }
    } else {
        for (const RecordedBox& box : boxes.messages)
            ADD_FAILURE() << box.text;
    }
    // The main window shows the disk, and so will the dialog's next showing: at once after OK;
    // after Cancel it follows the disk on its own.
    if (keptOpen) {
        EXPECT_TRUE(WaitUntil([&] { return NamesShown() == NamesOnDisk(); }, 1500));
    }
    EXPECT_EQ(NamesShown(), NamesOnDisk());
    if (alpha.found) {
        const TFolder* shown = Main().FolderOfLine(LineOf(alpha.name));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->Format, alpha.format);
        std::vector<std::string> directories = shown->Directories;
        std::sort(directories.begin(), directories.end());
        EXPECT_EQ(directories, SortedDirectories(alpha));
    }
}

INSTANTIATE_TEST_SUITE_P(Each, DialogBesideToolTest,
                         ::testing::Combine(::testing::ValuesIn(kToolChanges), ::testing::Bool()),
                         PrintToolChange);

// ---------------------------------------------------------------------------------------------
// Two configurations share drive S:. While the program's dialog is open, the other
// configuration's tool makes a folder of S:\SQ; the dialog's new folder with the same directory
// is refused at OK, as the tool would refuse it.

TEST_F(SideBySideTest, OkChecksTheRulesAgainstFoldersOfAnotherConfigurationOnASharedDrive) {
    namespace fs = std::filesystem;
    const std::string shared = drives.Root() + "/shared";
    const std::string otherConfig = drives.Root() + "/config-a";
    ASSERT_TRUE(fs::create_directories(shared + "/SQ"));
    ASSERT_TRUE(fs::create_directories(otherConfig));
    fs::permissions(otherConfig, fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(drives.ConfigDir() + "/drives.ini")
        << "[Drives]\nC=" << drives.DriveDir('C') << ",fixed\nS=" << shared << ",fixed\n";
    std::ofstream(otherConfig + "/drives.ini") << "[Drives]\nS=" << shared << ",fixed\n";
    ASSERT_TRUE(WriteMasterPasswordCode(drives.Platform(), SettingsFilePath(otherConfig),
                                        EncodeMasterPassword("other-master")));
    Start();
    WaitForFirstSplashEnd();
    boxes.messages.clear();
    bool keptOpen = false;
    WhenModal([&](QWidget* dialog) {
        auto& setup = *static_cast<TForm_Setup*>(dialog);
        EXPECT_EQ(
            Cli({"create", "SQ", "S:\\SQ"}, "other-master\nsq-pw-1234\nsq-pw-1234\n", otherConfig),
            0)
            << lastErr;
        NewFolderInDialog(setup, QStringLiteral("Mine"), QStringLiteral("mine-pw-12"));
        AddDirectoryInDialog(setup, "S:\\SQ");
        ASSERT_EQ(setup.ListBox_Selected->count(), 1); // the working copy knows no SQ
        ClickButton(&setup, "Button_Ok");
        keptOpen = setup.isVisible();
        if (keptOpen)
            ClickButton(&setup, "Button_Cancel");
    });
    Main().Properties->trigger();
    ASSERT_FALSE(ModalActionPending());
    EXPECT_TRUE(keptOpen);
    ASSERT_FALSE(boxes.messages.empty());
    EXPECT_EQ(boxes.messages.back().text,
              "This directory contains at least one directory that already exists in the "
              "folder:\r\rSQ");
    // S: holds the other configuration's folder alone.
    int definitions = 0;
    for (const auto& entry : fs::directory_iterator(shared + "/" + kFolderDirName))
        definitions += entry.path().extension() == ".FLD";
    EXPECT_EQ(definitions, 1);
    EXPECT_EQ(LineOf("Mine"), -1);
}

// ---------------------------------------------------------------------------------------------
// The tool holds Beta's lock (it waits at its replace question) while the dialog renames Beta:
// the rename is refused as "Folder in use", and the main window and the next showing keep the
// name the disk holds.

TEST_F(SideBySideTest, ARenameRefusedAsFolderInUseLeavesTheDisksName) {
    StartWithThreeFolders();
    QProcess tool;
    ASSERT_NO_FATAL_FAILURE(HoldBetaInTheTool(tool));
    // The window has followed the lock files; its view of Beta is made the decrypted one that
    // a reading just before the tool's run would have left, so that the dialog may rename it.
    QTest::qWait(400);
    TFolder* beta = Main().FolderOfLine(LineOf("Beta"));
    ASSERT_NE(beta, nullptr);
    beta->State = fsDecrypted;
    beta->SetPassword("beta-pw-12");
    Main().ListBox_Folders->setCurrentRow(LineOf("Beta"));
    boxes.messages.clear();
    WhenModal([](QWidget* setup) {
        SetEditText(setup, "Edit_FolderName", QStringLiteral("Renamed"));
        ClickButton(setup, "Button_Ok");
    });
    Main().Properties->trigger();
    ASSERT_FALSE(boxes.messages.empty());
    EXPECT_EQ(boxes.messages.back().caption, "Brackenshade - Folder in use");
    EXPECT_EQ(LineOf("Renamed"), -1);
    EXPECT_GE(LineOf("Beta"), 0);
    std::vector<std::string> listed;
    WhenModal([&](QWidget* dialog) {
        auto& setup = *static_cast<TForm_Setup*>(dialog);
        for (int i = 0; i < setup.ListBox_Folders->count(); ++i)
            listed.push_back(setup.ListBox_Folders->item(i)->text().toStdString());
        ClickButton(&setup, "Button_Cancel");
    });
    Main().Properties->trigger();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "Beta"), 1);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "Renamed"), 0);
    ASSERT_NO_FATAL_FAILURE(ReleaseBeta(tool));
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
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
