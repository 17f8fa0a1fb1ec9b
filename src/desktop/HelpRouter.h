// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// THTMLhelpRouter: takes over the application's help requests and sends each one to HTML Help
// or to WinHelp, and answers context help (F1, and the help button of a dialog's title bar) on
// whichever form is active.
//
// The two help systems are reached through backends, so that tests can record every call. On
// Linux the HTML Help backend shows the program's own help pages in the desktop's browser, and
// WinHelp does not exist: its backend fails every call.
//
// Help contexts and their pages (the help directory holds one HTML page per subject):
//
//   context  page                                   subject
//   -------  -------------------------------------  -----------------------------------------
//         1  index.html                             contents: what the program does
//         2  index.html#tray                        the tray icon, its menu, the main window
//        10  folders.html                           protected folders
//        20  encrypting.html                        encrypting and decrypting
//        21  encrypting.html#decrypting             decrypting a folder, its password prompt
//        22  encrypting.html#progress               the progress dialog and the replace prompt
//        30  configuration.html                     the configuration dialog
//        31  configuration.html#folders             its list of protected folders, New, Delete
//        32  configuration.html#editor              its folder editor: name, password, dirs
//        33  configuration.html#settings            its settings page
//        34  configuration.html#folder-password     the folder password dialogs
//        40  master-password.html                   the master password
//        41  master-password.html#change            changing the master password
//        42  master-password.html#first             choosing the first master password
//        43  master-password.html#prompt            the prompt before a new folder
//        50  messages.html                          every message and what to do about it
//        60  command-line.html                      the command-line tool
//
// A context that is not in the table opens nothing: the HTML Help call fails, as it does for a
// context the help file does not know.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace bs {

enum THelpType { htAuto = 0, htWinhelp = 1, htHTMLhelp = 2 };
enum TShowType { stDefault = 0, stMain = 1, stPopup = 2 };

// WinHelp commands.
inline constexpr unsigned HELP_CONTEXT = 1;
inline constexpr unsigned HELP_QUIT = 2;
inline constexpr unsigned HELP_INDEX = 3;
inline constexpr unsigned HELP_CONTEXTPOPUP = 8;
inline constexpr unsigned HELP_FINDER = 11;
inline constexpr unsigned HELP_SETPOPUP_POS = 13;
inline constexpr unsigned HELP_KEY = 257;

// HTML Help commands.
inline constexpr unsigned HH_DISPLAY_TOC = 1;
inline constexpr unsigned HH_DISPLAY_INDEX = 2;
inline constexpr unsigned HH_HELP_CONTEXT = 15;
inline constexpr unsigned HH_TP_HELP_WM_HELP = 17;
inline constexpr unsigned HH_CLOSE_ALL = 18;

// The data of a help command: a context number, a packed position, or (HELP_KEY) the address
// of a zero-terminated keyword.
using HelpData = std::uintptr_t;

// A window as the help systems see it: nullptr stands for the application's own window.
using HelpWindow = QWidget*;

struct HtmlHelpCall {
    HelpWindow window = nullptr;
    std::optional<std::string> file; // none for HH_CLOSE_ALL
    unsigned command = 0;
    HelpData data = 0;
    std::string keyword; // HH_DISPLAY_INDEX: the keyword that data points to
    // HH_TP_HELP_WM_HELP: the three values that its data points to: the control window, the
    // context and 0 (data itself carries the context).
    std::array<std::uintptr_t, 3> popupIds{};
};

// The HTML Help library and its entry.
class HtmlHelpBackend {
public:
    virtual ~HtmlHelpBackend() = default;
    // Loads the library; true when it was loaded. Called at most once per router.
    virtual bool LoadLibrary() = 0;
    // Whether the loaded library offers its HtmlHelp entry.
    virtual bool HasEntry() = 0;
    // The entry's call; non-zero is success.
    virtual std::intptr_t HtmlHelp(const HtmlHelpCall& call) = 0;
};

class WinHelpBackend {
public:
    virtual ~WinHelpBackend() = default;
    // Non-zero is success.
    virtual int WinHelp(HelpWindow window, const std::string& file, unsigned command,
                        HelpData data) = 0;
};

// The page of the help directory that shows a help context ("encrypting.html#decrypting");
// empty when the context has no page.
std::string HelpPageForContext(std::uint32_t context);
// Every page that the context table names, without anchors, each once.
std::vector<std::string> HelpPages();

// The subdirectory of the help directory that holds the pages in the user-interface language
// ("de", "es", "nl"; empty: English, the help directory itself). A page that has not been
// translated is shown in English.
void SetHelpLanguage(std::string subdirectory);
const std::string& HelpLanguage();

// Linux HTML Help: the pages of helpDirectory (in the help language) shown by the opener, by
// default the program's own help viewer. The library counts as loaded and its entry as found;
// a call succeeds when the file named has the extension ".chm", its page exists and the opener
// showed it. HH_CLOSE_ALL closes the viewer.
class DesktopHtmlHelp : public HtmlHelpBackend {
public:
    using UrlOpener = std::function<bool(const QUrl&)>;

    // An empty opener shows the page in the program's help viewer.
    explicit DesktopHtmlHelp(std::string helpDirectory, UrlOpener opener = {});

    bool LoadLibrary() override { return true; }
    bool HasEntry() override { return true; }
    std::intptr_t HtmlHelp(const HtmlHelpCall& call) override;

    const std::string& HelpDirectory() const { return helpDirectory_; }

private:
    bool OpenPage(const std::string& page);

    std::string helpDirectory_;
    UrlOpener opener_;
};

// Linux has no WinHelp: every call fails, as with WinHelp missing.
class MissingWinHelp : public WinHelpBackend {
public:
    int WinHelp(HelpWindow, const std::string&, unsigned, HelpData) override { return 0; }
};

// The help directory of the program: "help" in the asset directory.
std::string ProgramHelpDirectory();

// Help contexts of controls, forms and menu items, and a form's own help file. A control
// without a context of its own takes the first non-zero context of its parents.
void SetHelpContext(QObject* object, int context);
int HelpContext(const QObject* object);
void SetFormHelpFile(QWidget* form, const std::string& file);
std::string FormHelpFile(const QWidget* form);

// The extension of a file name replaced ("Brackenshade.chm", ".hlp" -> "Brackenshade.hlp"); a
// name without one gets it appended. Only the last path component is looked at.
std::string ChangeFileExt(const std::string& file, std::string_view extension);

// The application's help command: goes to the router's help handler while a router has its
// hooks installed; without one, the application calls nothing (the platform has no WinHelp)
// and the command fails.
bool ApplicationHelpCommand(unsigned command, HelpData data);

class THTMLhelpRouter : public QObject {
    Q_OBJECT
public:
    // Throws std::runtime_error("Multiple instances of THTMLhelpRouter are not allowed") when
    // a router exists already; that one stays in charge. Null backends mean the Linux ones.
    explicit THTMLhelpRouter(QObject* owner, std::unique_ptr<HtmlHelpBackend> htmlHelp = nullptr,
                             std::unique_ptr<WinHelpBackend> winHelp = nullptr);
    ~THTMLhelpRouter() override;

    // The router of the process, or nullptr.
    static THTMLhelpRouter* Instance();

    THelpType HelpType() const { return helpType_; }
    void SetHelpType(THelpType type);
    TShowType ShowType() const { return showType_; }
    void SetShowType(TShowType type) { showType_ = type; }

    // Whether HTML Help can be used: the library loaded (loading it now if it is not) and its
    // entry found.
    bool HtmlHelpAvailable();

    // The application's help file (its full path once the language step has set it).
    std::function<std::string()> ApplicationHelpFile;
    // The active form; by default the application's active window.
    std::function<QWidget*()> ActiveForm;

    // Installed as the application's help event: routes the command with no control window
    // and sets callHelp to false.
    bool HelpHandler(unsigned command, HelpData data, bool& callHelp);

    // Routes one command; control is the control window of context help, or nullptr.
    bool Route(unsigned command, HelpData data, QWidget* control);

    // Context help on a control of the hooked form (F1, or the title bar's help button).
    void ContextHelp(QWidget* control);
    // Context help on an item of a menu of the hooked form.
    void ContextHelpOnMenuItem(QAction* item);

    bool Hooked() const { return hooked_; }
    QWidget* HookedForm() const { return hookedForm_; }

    // The active-form-change handler (connected to the application's focus changes).
    void ActiveFormChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Target {
        bool useHtmlHelp = false;
        std::string file;
        HelpWindow owner = nullptr;
    };
    Target ChooseTarget();
    QWidget* ConsideredForm();
    void InstallHooks();
    void RemoveHooks();
    void HookForm(QWidget* form);
    void ReleaseFormHook();
    void FormDestroy();
    void ShowContext(int context, QWidget* control, QPoint position, QWidget* form);
    static bool ShowsHelpButton(const QWidget* form);

    std::unique_ptr<HtmlHelpBackend> htmlHelp_;
    std::unique_ptr<WinHelpBackend> winHelp_;
    THelpType helpType_ = htAuto;
    TShowType showType_ = stDefault;
    bool hooked_ = false;
    bool libraryLoaded_ = false;
    bool entryFound_ = false;
    QPointer<QWidget> hookedForm_;
    QList<QPointer<QMenu>> hookedMenus_;
    QMetaObject::Connection focusConnection_;
    QMetaObject::Connection destroyConnection_;
    bool releasing_ = false;
    bool destroying_ = false;
};

// The help command of the main window and the tray menu: its checks for a browser that can
// show the help and for the help viewer, then the help's table of contents.
class HelpEnvironment {
public:
    virtual ~HelpEnvironment() = default;
    // The browser's version; empty when there is none.
    virtual std::string BrowserVersion() = 0;
    // The browser's build number, asked only when there is no version.
    virtual std::string BrowserBuild() = 0;
    // Whether the help viewer is installed.
    virtual bool HtmlHelpControlKeyExists() = 0;
};

// Linux: the help viewer is installed when the help pages are (index.html in the help
// directory); the program's own viewer then stands for the browser. Without the pages a browser
// exists when the desktop can open a URL (xdg-open in PATH; its path stands for the version).
// There is no build number.
class DesktopHelpEnvironment : public HelpEnvironment {
public:
    explicit DesktopHelpEnvironment(std::string helpDirectory = ProgramHelpDirectory());
    std::string BrowserVersion() override;
    std::string BrowserBuild() override { return {}; }
    bool HtmlHelpControlKeyExists() override;

private:
    std::string helpDirectory_;
};

enum class HelpCommandOutcome {
    BrowserNoHtmlHelp, // show Text_BrowserNoHtmlHelp
    NoHtmlHelp,        // show Text_NoHtmlHelp
    HelpRequested,     // the application was asked for the help finder
};

struct HelpCommandResult {
    HelpCommandOutcome outcome = HelpCommandOutcome::NoHtmlHelp;
    bool helpShown = false; // HelpRequested: whether the router showed the help
};

// The help command's steps: the browser's version, else its build, which must be "1300";
// then the help viewer's key; then HELP_FINDER with data 0 through ApplicationHelpCommand.
// The caller shows the message that the outcome names, in the application's message box.
HelpCommandResult RunHelpCommand(HelpEnvironment& environment);

} // namespace bs
