// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's start: the platform and the engine's context, the main window (which makes
// sure only one instance runs), the splash, every dialog once in a fixed order, the language,
// then the event loop.
#include <memory>
#include <optional>
#include <string>

#include "engine/Context.h"
#include "lang/Language.h"

namespace bs {

class DialogOwnership;
class LinuxPlatform;
class QtEngineUi;
class TForm_Main;

struct ProgramOptions {
    std::string configDir;       // the configuration directory: drive map, settings file
    std::string splashFile;      // the splash picture
    std::string languageName;    // given to the language step
    std::string webSiteCaption;  // the tray menu's web-site item
    int splashIntervalMs = 3000; // one splash display (tests shorten it)
};

// The options of a real start: the configuration directory is $BRACKENSHADE_CONFIG_DIR when
// that is set, else the platform's configuration directory; the splash picture is
// "brackenshade.png" in the asset directory; the language follows the locale.
ProgramOptions DefaultProgramOptions();

class Program {
public:
    explicit Program(ProgramOptions options);
    ~Program(); // the dialogs and the main window go, in the reverse order of their creation

    // The start-up up to the event loop. False when another instance runs: nothing has been
    // shown, and the process is to end with exit code 0.
    bool Start();
    // The last step of the start-up: without a master password, the first-run dialog asks for
    // one (and a message box tells when it is cancelled). Apart from Start so that the end of
    // the session can be attached to the main window before these modal questions come.
    void AskFirstMasterPassword();

    TForm_Main* MainWindow() const { return main_; }
    const EngineContext& Context() const { return context_; }
    LinuxPlatform& Platform() const { return *platform_; }
    const ProgramOptions& Options() const { return options_; }
    std::optional<Language> ChosenLanguage() const { return language_; }

private:
    void CreateDialogs();
    void ApplyLanguage();

    ProgramOptions options_;
    std::unique_ptr<DialogOwnership> dialogOwnership_;
    std::unique_ptr<LinuxPlatform> platform_;
    std::unique_ptr<QtEngineUi> ui_;
    EngineContext context_;
    TForm_Main* main_ = nullptr;
    std::optional<Language> language_;
};

// Points the help at the pages of the language (English without one) and gives the help viewer
// the language's texts.
void ApplyHelpLanguage(std::optional<Language> language);

// main(): the application object, the start-up and the event loop. With
// BRACKENSHADE_SCREENSHOT_DIR set, the program saves pictures of its windows there and ends.
int RunProgram(int argc, char** argv);

} // namespace bs
