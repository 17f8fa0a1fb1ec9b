// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/Startup.h"

#include <QApplication>
#include <QTimer>
#include <cstdlib>

#include "config/Settings.h"
#include "desktop/HelpRouter.h"
#include "desktop/HelpViewer.h"
#include "lang/Catalogue.h"
#include "lang/GlobalTexts.h"
#include "platform/LinuxPlatform.h"
#include "ui/common/ApplyLanguage.h"
#include "ui/common/Forms.h"
#include "ui/common/Resources.h"
#include "ui/common/UiText.h"
#include "ui/common/WindowOrder.h"
#include "ui/config/ChangeCreatePassword.h"
#include "ui/config/CheckCreatePassword.h"
#include "ui/config/Chngpwd.h"
#include "ui/config/FirstMasterPassword.h"
#include "ui/config/MainWindowHost.h"
#include "ui/config/NewFolder.h"
#include "ui/config/RecoveryKeyDialogs.h"
#include "ui/config/Setupwin.h"
#include "ui/config/Verify.h"
#include "ui/main/About.h"
#include "ui/main/Cryptdlg.h"
#include "ui/main/Mainwin.h"
#include "ui/main/QtEngineUi.h"
#include "ui/main/Replace.h"
#include "ui/main/Screenshots.h"
#include "ui/main/SessionEnd.h"
#include "ui/main/SessionReport.h"

namespace bs {
namespace {

DriveMap LoadDriveMap(const std::string& configDir) {
    DriveMap map;
    if (!DriveMap::Load(configDir + "/drives.ini", map))
        map = DriveMap::Default();
    return map;
}

} // namespace

ProgramOptions DefaultProgramOptions() {
    ProgramOptions options;
    options.configDir = ConfigDirectory();
    options.splashFile = AssetDirectory() + "/brackenshade.png";
    options.languageName = LanguageNameFromLocale();
    options.webSiteCaption = WebSiteCaption();
    return options;
}

Program::Program(ProgramOptions options)
    : options_(std::move(options)), dialogOwnership_(std::make_unique<DialogOwnership>()),
      platform_(std::make_unique<LinuxPlatform>(LoadDriveMap(options_.configDir))),
      ui_(std::make_unique<QtEngineUi>()) {
    context_.platform = platform_.get();
    context_.ui = ui_.get();
    context_.settingsFile = SettingsFilePath(options_.configDir);
    platform_->SetConfigDirectory(options_.configDir);
}

Program::~Program() {
    AppForms& forms = Forms();
    delete forms.Form_VerifyPassword;
    delete forms.Form_Setup;
    delete forms.Form_ReplaceFile;
    delete forms.Form_RecoveryKey;
    delete forms.Form_RecoverFolder;
    delete forms.Form_NewFolder;
    delete forms.Form_Crypting;
    delete forms.Form_ChangePassword;
    delete forms.Form_CheckCreatePassword;
    delete forms.Form_ChangeCreatePassword;
    delete forms.Form_About;
    forms = AppForms{};
    delete main_;
}

bool Program::Start() {
    // 1. Nothing of the program is on screen yet; let the platform settle.
    QCoreApplication::processEvents();

    // 2. The application's title and help file.
    Application().Title = "Brackenshade";
    Application().HelpFile = "Brackenshade.chm";

    // 3. The main window; its creation makes sure no other instance runs.
    EnsureConfigDirectory(options_.configDir);
    main_ = new TForm_Main(context_, options_.configDir);
    main_->SplashFile = options_.splashFile;
    main_->SplashInterval = options_.splashIntervalMs;
    if (!main_->FormCreate()) {
        delete main_;
        main_ = nullptr;
        return false;
    }
    Forms().Form_Main = main_;
    // The splash stands alone, without the window's frame (the title bar's hints would bring
    // the frame back); the window's own flags return with the normal layout once the splash has
    // ended (the window is in the tray by then, or it comes back framed at once).
    const Qt::WindowFlags framed = main_->windowFlags();
    main_->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    QObject::connect(
        main_, &TForm_Main::SplashEnded, main_,
        [main = main_, framed] {
            const bool shown = main->isVisible();
            // The client area stays where the normal layout put it (a new frame would
            // otherwise keep the frameless window's corner and push the client area down).
            const QRect client = main->geometry();
            main->setWindowFlags(framed);
            main->setGeometry(client);
            if (shown)
                main->show();
        },
        Qt::SingleShotConnection);
    main_->show();

    // 4. The splash, painted at once: the first paint starts the splash timer.
    main_->ShowSplashImage();
    main_->repaint();

    // 5. Every dialog, once.
    CreateDialogs();

    // 6. The language.
    ApplyLanguage();

    // 7. What the end of the last session could not do, once the event loop runs (so that the
    // end of this session, attached by then, can close the box).
    QTimer::singleShot(0, main_, [this] {
        ShowRecordedSessionEnd(*platform_, SessionEndFilePath(options_.configDir), nullptr);
    });
    return true;
}

void Program::AskFirstMasterPassword() {
    // 8. The first start without a master password asks for one, before the tray.
    EnsureMasterPassword(*platform_, context_.settingsFile, language_);
}

void Program::CreateDialogs() {
    AppForms& forms = Forms();
    forms.Form_About = new TForm_About();
    forms.Form_ChangeCreatePassword = new TForm_ChangeCreatePassword();
    forms.Form_CheckCreatePassword = new TForm_CheckCreatePassword();
    forms.Form_ChangePassword = new TForm_ChangePassword();
    forms.Form_Crypting = new TForm_Crypting();
    forms.Form_NewFolder = new TFormNewFolder();
    forms.Form_RecoverFolder = new TForm_RecoverFolder();
    forms.Form_RecoveryKey = new TForm_RecoveryKey();
    forms.Form_ReplaceFile = new TForm_ReplaceFile();
    forms.Form_Setup = new TForm_Setup(context_, std::make_unique<TMainWindowSetupHost>(*main_));
    forms.Form_VerifyPassword = new TForm_VerifyPassword();
    // F1 on a dialog opens the help page about it.
    SetHelpContext(forms.Form_About, 1);
    SetHelpContext(forms.Form_ChangeCreatePassword, 41);
    SetHelpContext(forms.Form_CheckCreatePassword, 43);
    SetHelpContext(forms.Form_ChangePassword, 34);
    SetHelpContext(forms.Form_Crypting, 22);
    SetHelpContext(forms.Form_NewFolder, 34);
    SetHelpContext(forms.Form_ReplaceFile, 22);
    SetHelpContext(forms.Form_VerifyPassword, 21);
    SetHelpContext(forms.Form_RecoverFolder, 21);
    SetHelpContext(forms.Form_RecoveryKey, 34);
}

// The help file, then the catalogue's texts for the chosen language: the global slots, the
// dialogs' own slots and the captions of every form. The web address is what the tray menu's
// web-site item opens, whatever the language; the chosen language is kept for the dialogs
// that are made later (the first-run master password).
void Program::ApplyLanguage() {
    main_->WebSiteCaption = options_.webSiteCaption;
    // A build without a web address has no web-site item rather than an empty one.
    main_->InternetSite->setVisible(!options_.webSiteCaption.empty());
    bs::ApplyLanguage(options_.languageName, options_.webSiteCaption);
    language_ = LanguageFromName(options_.languageName);
    ApplyHelpLanguage(language_);
}

// The help pages and the help viewer's own texts in the user-interface language.
void ApplyHelpLanguage(std::optional<Language> language) {
    std::string subdirectory;
    if (language == Language::Dutch)
        subdirectory = "nl";
    else if (language == Language::German)
        subdirectory = "de";
    else if (language == Language::Spanish)
        subdirectory = "es";
    SetHelpLanguage(subdirectory);
    if (!language) {
        THelpViewer::SetTexts({});
        return;
    }
    const GlobalTexts& texts = Texts();
    THelpViewer::SetTexts({Qs(texts.Title_Help.Text()), Qs(texts.Caption_HelpContents.Text()),
                           Qs(texts.Caption_HelpBack.Text()), Qs(texts.Caption_HelpForward.Text()),
                           Qs(texts.Caption_HelpInBrowser.Text())});
}

int RunProgram(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brackenshade"));
    QApplication::setWindowIcon(ProgramIcon());
    // Closing the window sends the program to the tray; it does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    // The end of the session (SIGTERM included) is answered from now on; a request that comes
    // while the program starts is answered once the main window is there.
    TSessionEnd sessionEnd;
    sessionEnd.InstallTriggers();
    Program program(DefaultProgramOptions());
    sessionEnd.RecordIn(program.Platform(), SessionEndFilePath(program.Options().configDir));
    if (!program.Start())
        return 0;
    sessionEnd.Attach(program.MainWindow());
    if (sessionEnd.Ended())
        return 0;
    // Its dialog and message box come after the session end is attached, so that SIGTERM ends
    // the program while they are open.
    program.AskFirstMasterPassword();
    if (sessionEnd.Ended())
        return 0;
    sessionEnd.HoldShutdown();
    if (const char* dir = std::getenv("BRACKENSHADE_SCREENSHOT_DIR"); dir && *dir)
        ArrangeScreenshots(program.MainWindow(), QString::fromLocal8Bit(dir));
    return QApplication::exec();
}

} // namespace bs
