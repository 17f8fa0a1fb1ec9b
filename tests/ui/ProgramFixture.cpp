// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ProgramFixture.h"

#include <QApplication>
#include <QListWidget>
#include <filesystem>
#include <fstream>

#include "config/MasterPassword.h"
#include "config/Settings.h"
#include "lang/Catalogue.h"

#ifndef BRACKENSHADE_RESOURCES
#error "BRACKENSHADE_RESOURCES must name the resources directory"
#endif

namespace bs::test {

// The configuration directory must exist before drives.ini is written into it; that file lists
// drive C as the temporary drive's directory, marked fixed, and the engine context then points at
// the temporary drives' platform and at scripted_, so engine messages are recorded instead of
// shown.
ProgramTest::ProgramTest() {
    std::filesystem::create_directories(drives.ConfigDir());
    std::ofstream(drives.ConfigDir() + "/drives.ini")
        << "[Drives]\nC=" << drives.DriveDir('C') << ",fixed\n";
    SelectLanguage("english");
    context_.platform = &drives.Platform();
    context_.ui = &scripted_;
    context_.settingsFile = SettingsFilePath(drives.ConfigDir());
    // An installed program has its master password, so no first-run dialog comes up.
    EXPECT_TRUE(WriteMasterPasswordCode(drives.Platform(), context_.settingsFile,
                                        EncodeMasterPassword("program-master")));
}

ProgramTest::~ProgramTest() {
    // The program is destroyed while the english catalogue is still selected; only then is the
    // language cleared for the next test.
    program.reset();
    SelectLanguage("");
}

void ProgramTest::MakeFolder(const std::string& name, const std::string& password,
                             const std::vector<std::string>& directories, bool encrypted) {
    // Built on the fixture's own context, so any message the folder raises lands in scripted_ and
    // is checked below.
    TFolder folder(context_, name, "");
    folder.IsEncrypted();
    folder.SetPassword(password);
    folder.SetDirectories(directories);
    // ASSERT_TRUE in a void helper leaves only MakeFolder on failure, not the calling test, which
    // goes on.
    ASSERT_TRUE(folder.WriteDefinition());
    if (encrypted) {
        folder.Encrypt();
        ASSERT_TRUE(folder.IsEncrypted());
    }
    // The streamed text is only evaluated when the assertion fails, so front() is never read from
    // an empty list.
    ASSERT_TRUE(scripted_.messages.empty()) << scripted_.messages.front().text;
}

// Tests may set languageName and webSiteCaption before calling this; if Start fails, the assertion
// returns before AskFirstMasterPassword is reached.
void ProgramTest::Start(int splashMs) {
    ProgramOptions options;
    options.configDir = drives.ConfigDir();
    options.splashFile = std::string(BRACKENSHADE_RESOURCES) + "/brackenshade.png";
    options.languageName = languageName;
    options.webSiteCaption = webSiteCaption;
    options.splashIntervalMs = splashMs;
    program = std::make_unique<Program>(options);
    ASSERT_TRUE(program->Start());
    program->AskFirstMasterPassword();
}

void ProgramTest::WaitForFirstSplashEnd() {
    ASSERT_TRUE(WaitUntil([&] { return !Main().FirstSplash; }));
    // Lets the events queued as the splash ends run before the test looks at the main window.
    QApplication::processEvents();
}

QColor ProgramTest::StatePictureColour(int line) {
    QListWidget* list = Main().ListBox_Folders;
    // visualItemRect is in viewport coordinates, the same as the viewport grab below.
    const QRect rect = list->visualItemRect(list->item(line));
    const QImage picture = list->viewport()->grab().toImage();
    // The octagon is drawn at (left + 4, top + 1); its fill left of the mark at (3, 8).
    return picture.pixelColor(rect.left() + 4 + 3, rect.top() + 1 + 8);
}

bool ProgramTest::LineShowsLocked(int line) {
    const QColor c = StatePictureColour(line);
    // A colour that passes neither threshold makes both this and LineShowsUnlocked return false.
    return c.red() > 150 && c.green() < 80;
}

bool ProgramTest::LineShowsUnlocked(int line) {
    const QColor c = StatePictureColour(line);
    return c.green() > 120 && c.red() < 80;
}

} // namespace bs::test
