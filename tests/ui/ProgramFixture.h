// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The whole program started as the user starts it, over a temporary drive C: and a temporary
// configuration directory, with recorded message boxes and a recording notification area.
#include <QPoint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "engine/Folders.h"
#include "support/ScriptedUi.h"
#include "support/TempDrives.h"
#include "ui/QtTestSupport.h"
#include "ui/common/MessageBox.h"
#include "ui/main/Mainwin.h"
#include "ui/main/Startup.h"

namespace bs::test {

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest();
    ~ProgramTest() override;

    // A folder written to its definition files, as the configuration dialog makes one; with
    // `encrypted` it is encrypted too, its files then living only in the definition file.
    void MakeFolder(const std::string& name, const std::string& password,
                    const std::vector<std::string>& directories, bool encrypted = false);

    // The start-up up to the event loop, with a splash of `splashMs`, in the language that
    // `languageName` names and with `webSiteCaption` as the web-site item.
    void Start(int splashMs = 60);
    std::string languageName = "english";
    std::string webSiteCaption = "https://brackenshade.example.org/";
    // Waits for the end of the first splash.
    void WaitForFirstSplashEnd();

    TForm_Main& Main() { return *program->MainWindow(); }
    // The colour in the middle of the state picture of a list line (left of the mark).
    QColor StatePictureColour(int line);
    // Whether the line's state picture is the red (encrypted) or green one.
    bool LineShowsLocked(int line);
    bool LineShowsUnlocked(int line);

    TempDrives drives{'C'};
    FakeTrayInstaller tray{true};
    MessageRecorder boxes;
    std::unique_ptr<Program> program;

private:
    ScriptedUi scripted_;
    EngineContext context_;
};

} // namespace bs::test
