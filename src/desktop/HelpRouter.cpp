// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/HelpRouter.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStandardPaths>
#include <QWidget>
#include <algorithm>
#include <stdexcept>

#include "desktop/HelpViewer.h"
#include "platform/LinuxPlatform.h"

namespace bs {
namespace {

// Maps a numeric help context to a page, optionally with an anchor after #.
struct ContextPage {
    std::uint32_t context;
    const char* page;
};

// Searched in order by HelpPageForContext, so a context missing here opens nothing; HelpPages
// derives the page list from these same entries.
constexpr ContextPage kContextPages[] = {
    {1, "index.html"},
    {2, "index.html#tray"},
    {10, "folders.html"},
    {20, "encrypting.html"},
    {21, "encrypting.html#decrypting"},
    {22, "encrypting.html#progress"},
    {30, "configuration.html"},
    {31, "configuration.html#folders"},
    {32, "configuration.html#editor"},
    {33, "configuration.html#settings"},
    {34, "configuration.html#folder-password"},
    {40, "master-password.html"},
    {41, "master-password.html#change"},
    {42, "master-password.html#first"},
    {43, "master-password.html#prompt"},
    {50, "messages.html"},
    {60, "command-line.html"},
};

// Dynamic property names under which contexts and per-form help files are stored on Qt objects.
constexpr const char* kHelpContextProperty = "bsHelpContext";
constexpr const char* kHelpFileProperty = "bsHelpFile";

// The router of the process, and the application's help event (the router whose hooks are
// installed, with the handler it replaced).
THTMLhelpRouter* g_instance = nullptr;
// Set by InstallHooks and cleared by RemoveHooks; ApplicationHelpCommand goes through it, so
// application help works only while a router's hooks are in place.
THTMLhelpRouter* g_applicationHelp = nullptr;

// The extension is taken from the last dot after the last slash or backslash and compared dot
// included, ignoring case: "docs/App.CHM" matches ".chm", while "dir.v2/App" has no extension and
// gives false.
bool HasExtension(const std::string& file, std::string_view extension) {
    const std::size_t slash = file.find_last_of("/\\");
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return false;
    return QString::fromStdString(file.substr(dot))
               .compare(QString::fromUtf8(extension.data(), qsizetype(extension.size())),
                        Qt::CaseInsensitive) == 0;
}

} // namespace

// An unknown context gives an empty string, which OpenPage rejects.
std::string HelpPageForContext(std::uint32_t context) {
    for (const ContextPage& entry : kContextPages)
        if (entry.context == context)
            return entry.page;
    return {};
}

// Anchors are cut off and duplicates dropped, keeping first-seen order: the 17 entries give 7
// pages, starting with index.html, folders.html and encrypting.html.
std::vector<std::string> HelpPages() {
    std::vector<std::string> pages;
    for (const ContextPage& entry : kContextPages) {
        std::string page = entry.page;
        page = page.substr(0, page.find('#'));
        if (std::find(pages.begin(), pages.end(), page) == pages.end())
            pages.push_back(page);
    }
    return pages;
}

std::string ProgramHelpDirectory() {
    return AssetDirectory() + "/help";
}

// ---------------------------------------------------------------------------------------------
// Linux HTML Help

namespace {

// The translation subdirectory tried before the help directory itself; while it is empty no
// translated page is looked for.
std::string g_helpLanguage;

} // namespace

void SetHelpLanguage(std::string subdirectory) {
    g_helpLanguage = std::move(subdirectory);
}

const std::string& HelpLanguage() {
    return g_helpLanguage;
}

// Without an opener, pages go to the process-wide help viewer.
DesktopHtmlHelp::DesktopHtmlHelp(std::string helpDirectory, UrlOpener opener)
    : helpDirectory_(std::move(helpDirectory)), opener_(std::move(opener)) {
    if (!opener_)
        opener_ = [](const QUrl& url) { return THelpViewer::Instance().ShowPage(url); };
}

// The page in the user-interface language where it has been translated, else the English one.
bool DesktopHtmlHelp::OpenPage(const std::string& page) {
    // Example: "configuration.html#editor" with language "de" tries <dir>/de/configuration.html,
    // falls back to <dir>/configuration.html, and opens that URL with the fragment "editor"; false
    // when neither file exists or the opener fails.
    if (page.empty())
        return false;
    const std::size_t hash = page.find('#');
    const std::string name = page.substr(0, hash);
    QString path = QString::fromStdString(helpDirectory_ + "/" + name);
    if (!g_helpLanguage.empty()) {
        const QString translated =
            QString::fromStdString(helpDirectory_ + "/" + g_helpLanguage + "/" + name);
        if (QFileInfo(translated).isFile())
            path = translated;
    }
    if (!QFileInfo(path).isFile())
        return false;
    QUrl url = QUrl::fromLocalFile(path);
    if (hash != std::string::npos)
        url.setFragment(QString::fromStdString(page.substr(hash + 1)));
    return opener_(url);
}

// Only the name of the compiled help file is checked, never its contents: every page comes from
// helpDirectory_. Closing needs no file, which is why Route drops the file for HELP_QUIT.
std::intptr_t DesktopHtmlHelp::HtmlHelp(const HtmlHelpCall& call) {
    if (call.command == HH_CLOSE_ALL) {
        THelpViewer::CloseInstance();
        return 1;
    }
    // The compiled help file stands for the help directory.
    if (!call.file || !HasExtension(*call.file, ".chm"))
        return 0;
    switch (call.command) {
    case HH_DISPLAY_TOC:
        return OpenPage("index.html");
    case HH_DISPLAY_INDEX:
        return OpenPage("index.html#subjects");
    case HH_HELP_CONTEXT:
        return OpenPage(HelpPageForContext(static_cast<std::uint32_t>(call.data)));
    case HH_TP_HELP_WM_HELP:
        // Route puts the context into the middle popup id, so a popup request opens the same page
        // as a plain context request.
        return OpenPage(HelpPageForContext(static_cast<std::uint32_t>(call.popupIds[1])));
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Help contexts and help files of objects

void SetHelpContext(QObject* object, int context) {
    object->setProperty(kHelpContextProperty, context);
}

// A missing property converts to 0, so 0 means no context of its own, and ContextHelp then looks
// at the parent.
int HelpContext(const QObject* object) {
    return object ? object->property(kHelpContextProperty).toInt() : 0;
}

void SetFormHelpFile(QWidget* form, const std::string& file) {
    form->setProperty(kHelpFileProperty, QString::fromStdString(file));
}

std::string FormHelpFile(const QWidget* form) {
    return form ? form->property(kHelpFileProperty).toString().toStdString() : std::string();
}

// Replaces the extension after the last slash or backslash, or appends one: "App.chm" with ".hlp"
// gives "App.hlp", and "dir.d/readme" gives "dir.d/readme.hlp".
std::string ChangeFileExt(const std::string& file, std::string_view extension) {
    const std::size_t slash = file.find_last_of("/\\");
    const std::size_t dot = file.rfind('.');
    std::string stem = file;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        stem = file.substr(0, dot);
    return stem + std::string(extension);
}

bool ApplicationHelpCommand(unsigned command, HelpData data) {
    // False whenever no router has its hooks installed.
    if (!g_applicationHelp)
        return false;
    bool callHelp = true;
    const bool ok = g_applicationHelp->HelpHandler(command, data, callHelp);
    // A handler that leaves callHelp set would have the application call WinHelp itself,
    // which this platform does not have.
    return ok;
}

// ---------------------------------------------------------------------------------------------
// The router

THTMLhelpRouter::THTMLhelpRouter(QObject* owner, std::unique_ptr<HtmlHelpBackend> htmlHelp,
                                 std::unique_ptr<WinHelpBackend> winHelp)
    : QObject(owner), htmlHelp_(std::move(htmlHelp)), winHelp_(std::move(winHelp)) {
    // Checked before anything is installed, so a refused second router leaves the first one's
    // hooks and registration in place.
    if (g_instance)
        throw std::runtime_error("Multiple instances of THTMLhelpRouter are not allowed");
    if (!htmlHelp_)
        htmlHelp_ = std::make_unique<DesktopHtmlHelp>(ProgramHelpDirectory());
    if (!winHelp_)
        winHelp_ = std::make_unique<MissingWinHelp>();
    // These callbacks feed ChooseTarget and ConsideredForm with the application's help file and
    // the current form.
    ApplicationHelpFile = [] { return std::string("Brackenshade.chm"); };
    ActiveForm = [] { return QApplication::activeWindow(); };
    InstallHooks();
    g_instance = this;
    showType_ = stDefault;
}

THTMLhelpRouter::~THTMLhelpRouter() {
    // Set first so that ActiveForm changes handled from now on hook no form.
    destroying_ = true;
    // A form hook still in place is released here too, so no form keeps filtering into a
    // router that is gone.
    ReleaseFormHook();
    if (hooked_)
        RemoveHooks();
    // Cleared only if this router is the registered one.
    if (g_instance == this)
        g_instance = nullptr;
}

THTMLhelpRouter* THTMLhelpRouter::Instance() {
    return g_instance;
}

void THTMLhelpRouter::SetHelpType(THelpType type) {
    // An unchanged type does nothing; choosing automatic or HTML help probes the library at once
    // and caches the result for ChooseTarget.
    if (type == helpType_)
        return;
    helpType_ = type;
    if (type == htAuto || type == htHTMLhelp)
        HtmlHelpAvailable();
}

// The result is cached once the library has loaded; a failed load leaves libraryLoaded_ false, so
// the next call tries again, and until then the answer is false.
bool THTMLhelpRouter::HtmlHelpAvailable() {
    if (!libraryLoaded_) {
        entryFound_ = false;
        libraryLoaded_ = htmlHelp_->LoadLibrary();
        if (libraryLoaded_)
            entryFound_ = htmlHelp_->HasEntry();
    }
    return entryFound_;
}

void THTMLhelpRouter::InstallHooks() {
    // Idempotent. Without an application object no focus connection is made, yet the router still
    // counts as hooked and serves ApplicationHelpCommand.
    if (hooked_)
        return;
    g_applicationHelp = this;
    // Queued: the focus also changes while a form is being destroyed, and the form that is
    // then still active must not be hooked.
    if (qApp)
        focusConnection_ = connect(
            qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget*) { ActiveFormChange(); }, Qt::QueuedConnection);
    hooked_ = true;
}

void THTMLhelpRouter::RemoveHooks() {
    if (g_applicationHelp == this)
        g_applicationHelp = nullptr;
    // Disconnecting an invalid connection handle does nothing, which covers the case without an
    // application object.
    disconnect(focusConnection_);
    hooked_ = false;
}

// The active window first, then the top-level window of the owner; null when neither is a widget.
QWidget* THTMLhelpRouter::ConsideredForm() {
    if (QWidget* active = ActiveForm ? ActiveForm() : nullptr)
        return active;
    auto* owner = qobject_cast<QWidget*>(parent());
    return owner ? owner->window() : nullptr;
}

THTMLhelpRouter::Target THTMLhelpRouter::ChooseTarget() {
    Target target;
    // htHTMLhelp forces HTML help without probing, htAuto uses it only when the library and its
    // entry are found, and any other type never uses it.
    target.useHtmlHelp = helpType_ == htHTMLhelp || (helpType_ == htAuto && HtmlHelpAvailable());
    target.file = ApplicationHelpFile ? ApplicationHelpFile() : std::string();
    target.owner = nullptr;
    // A form with its own help file takes over both the file and the owner window of the call.
    if (QWidget* form = ConsideredForm()) {
        const std::string own = FormHelpFile(form);
        if (!own.empty()) {
            target.owner = form;
            target.file = own;
        }
    }
    return target;
}

// Turns a WinHelp-style command into an HTML help call when HTML help is chosen. Example:
// HELP_CONTEXT with data 31 becomes HH_HELP_CONTEXT on the .chm name, which DesktopHtmlHelp opens
// as configuration.html#folders. Commands not listed here, such as HELP_SETPOPUP_POS, are not
// handled as HTML help.
bool THTMLhelpRouter::Route(unsigned command, HelpData data, QWidget* control) {
    const Target target = ChooseTarget();
    bool ok = false;
    if (target.useHtmlHelp) {
        HtmlHelpCall call;
        call.window = target.owner;
        call.file = ChangeFileExt(target.file, ".chm");
        bool handled = true;
        switch (command) {
        case HELP_CONTEXT:
            call.command = HH_HELP_CONTEXT;
            call.data = data;
            break;
        case HELP_QUIT:
            // No file, so the close request passes DesktopHtmlHelp's file check.
            call.file.reset();
            call.command = HH_CLOSE_ALL;
            call.data = 0;
            break;
        case HELP_INDEX:
        case HELP_FINDER:
            call.command = HH_DISPLAY_TOC;
            call.data = 0;
            break;
        case HELP_KEY:
            call.command = HH_DISPLAY_INDEX;
            call.data = data;
            // For this command data carries the keyword's address.
            if (data)
                call.keyword = reinterpret_cast<const char*>(data);
            break;
        case HELP_CONTEXTPOPUP:
            // Popups need the hooks; without them the command falls through to WinHelp.
            if (!hooked_) {
                handled = false;
            } else if (!control) {
                call.command = HH_HELP_CONTEXT;
                call.data = data;
            } else {
                call.window = control;
                call.command = HH_TP_HELP_WM_HELP;
                call.data = data;
                // Slot 1 carries the context that DesktopHtmlHelp::HtmlHelp reads for
                // HH_TP_HELP_WM_HELP.
                call.popupIds = {reinterpret_cast<std::uintptr_t>(control), data, 0};
            }
            break;
        default:
            handled = false;
            break;
        }
        if (handled)
            ok = htmlHelp_->HtmlHelp(call) != 0;
    }
    // WinHelp is the fallback whenever HTML help was not used or failed, unless HTML help is the
    // only type allowed; without a given backend it is MissingWinHelp.
    if (!ok && helpType_ != htHTMLhelp)
        ok =
            winHelp_->WinHelp(target.owner, ChangeFileExt(target.file, ".hlp"), command, data) != 0;
    return ok;
}

bool THTMLhelpRouter::HelpHandler(unsigned command, HelpData data, bool& callHelp) {
    const bool ok = Route(command, data, nullptr);
    // Cleared so the caller does not go on to call help a second time.
    callHelp = false;
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Context help

bool THTMLhelpRouter::ShowsHelpButton(const QWidget* form) {
    return form && (form->windowFlags() & Qt::WindowContextHelpButtonHint);
}

void THTMLhelpRouter::ShowContext(int context, QWidget* control, QPoint position, QWidget* form) {
    // A popup is shown when the form has a title-bar help button and the show type is default, or
    // always with stPopup; otherwise the context goes to the full help through the application
    // command.
    if ((ShowsHelpButton(form) && showType_ == stDefault) || showType_ == stPopup) {
        // x goes in the low 16 bits and y in the high 16, each truncated: (300, 200) packs to
        // 0x00C8012C. The position is routed before the popup request that follows.
        const HelpData packed = (static_cast<std::uint32_t>(position.x()) & 0xFFFFu) |
                                ((static_cast<std::uint32_t>(position.y()) & 0xFFFFu) << 16);
        Route(HELP_SETPOPUP_POS, packed, control);
        Route(HELP_CONTEXTPOPUP, static_cast<HelpData>(context), control);
    } else {
        ApplicationHelpCommand(HELP_CONTEXT, static_cast<HelpData>(context));
    }
}

// Walks from the control up through its parents until one has a context, stopping at its window;
// with none found, or a null control, nothing is shown.
void THTMLhelpRouter::ContextHelp(QWidget* control) {
    QWidget* found = control;
    while (found && HelpContext(found) == 0)
        found = found->isWindow() ? nullptr : found->parentWidget();
    if (!found)
        return;
    // The hooked form decides the popup style; control is non-null here because found is.
    QWidget* form = hookedForm_ ? hookedForm_.data() : control->window();
    ShowContext(HelpContext(found), found, found->mapToGlobal(QPoint(0, 0)), form);
}

void THTMLhelpRouter::ContextHelpOnMenuItem(QAction* item) {
    // The item's own context, else that of the submenu it opens.
    int context = HelpContext(item);
    if (context == 0 && item && item->menu())
        context = HelpContext(item->menu());
    // The origin is the form's top-left corner, as a menu item has no widget of its own to point
    // at.
    QWidget* form = hookedForm_ ? hookedForm_.data() : ConsideredForm();
    const QPoint origin = form ? form->mapToGlobal(QPoint(0, 0)) : QPoint();
    ShowContext(context, nullptr, origin, form);
}

// ---------------------------------------------------------------------------------------------
// The form hook

void THTMLhelpRouter::ActiveFormChange() {
    // Runs queued after each focus change. The same form keeps its hook; any other change releases
    // the old hook before hooking the new form, and during destruction it only releases.
    QWidget* form = destroying_ ? nullptr : ConsideredForm();
    if (form && form == hookedForm_)
        return; // hooked already
    ReleaseFormHook();
    if (form)
        HookForm(form);
}

void THTMLhelpRouter::HookForm(QWidget* form) {
    // Reset so the next ReleaseFormHook is not skipped.
    releasing_ = false;
    hookedForm_ = form;
    form->installEventFilter(this);
    // Menus are windows of their own: F1 on an item reaches the menu, not the form.
    for (QMenu* menu : form->findChildren<QMenu*>()) {
        menu->installEventFilter(this);
        // Only menus that are children of the form now are filtered; a menu created later is not,
        // until the form is hooked again.
        hookedMenus_.append(menu);
    }
    // The form's destruction releases the hook, so a deleted form is not left hooked.
    destroyConnection_ = connect(form, &QObject::destroyed, this, [this] { FormDestroy(); });
}

void THTMLhelpRouter::FormDestroy() {
    ReleaseFormHook();
}

void THTMLhelpRouter::ReleaseFormHook() {
    // The flag makes a nested call during a release return at once.
    if (releasing_)
        return;
    releasing_ = true;
    // The menus remembered, not searched again: the form may be deleting its children.
    for (const QPointer<QMenu>& menu : hookedMenus_)
        if (menu)
            menu->removeEventFilter(this);
    hookedMenus_.clear();
    // The QPointer is null once the form is deleted, so only a living form has its filter removed.
    if (QWidget* form = hookedForm_.data())
        form->removeEventFilter(this);
    disconnect(destroyConnection_);
    hookedForm_ = nullptr;
    releasing_ = false;
}

bool THTMLhelpRouter::eventFilter(QObject* watched, QEvent* event) {
    // With no hooks or no hooked form, events pass through untouched.
    if (!hooked_ || !hookedForm_)
        return QObject::eventFilter(watched, event);
    // On a menu only F1 over a highlighted item is taken; every other menu event goes on.
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1 && menu->activeAction()) {
            ContextHelpOnMenuItem(menu->activeAction());
            return true;
        }
        return false;
    }
    // Any other watched object is left alone.
    if (watched != hookedForm_)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        // F1 asks about the control that has the focus (the key reaches the form when no
        // control took it).
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
            QWidget* focus = QApplication::focusWidget();
            // Focus in another window is ignored, and the form itself is asked instead.
            ContextHelp(focus && focus->window() == hookedForm_ ? focus : hookedForm_.data());
            return true;
        }
        return false;
    case QEvent::WhatsThis: {
        // The title bar's help button, then a click on a control.
        const QPoint global = static_cast<QHelpEvent*>(event)->globalPos();
        // The control under the pointer, or the form when the pointer is over another window or
        // over nothing.
        QWidget* control = QApplication::widgetAt(global);
        ContextHelp(control && control->window() == hookedForm_ ? control : hookedForm_.data());
        return true;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// The help command

DesktopHelpEnvironment::DesktopHelpEnvironment(std::string helpDirectory)
    : helpDirectory_(std::move(helpDirectory)) {}

// The built-in viewer shows the pages wherever they are installed; only without them does the
// desktop's own URL handler count.
std::string DesktopHelpEnvironment::BrowserVersion() {
    // When index.html is installed a fixed label stands in for a browser version; otherwise the
    // path of xdg-open, or an empty string when it is not found on the search path.
    if (HtmlHelpControlKeyExists())
        return "built-in help viewer";
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open")).toStdString();
}

bool DesktopHelpEnvironment::HtmlHelpControlKeyExists() {
    // True exactly when the help directory has an index.html file.
    return QFileInfo(QString::fromStdString(helpDirectory_ + "/index.html")).isFile();
}

HelpCommandResult RunHelpCommand(HelpEnvironment& environment) {
    HelpCommandResult result;
    // An empty browser version refuses help unless the environment's build is exactly "1300".
    if (environment.BrowserVersion().empty() && environment.BrowserBuild() != "1300") {
        result.outcome = HelpCommandOutcome::BrowserNoHtmlHelp;
        return result;
    }
    // Checked second, so a missing browser is reported before missing pages.
    if (!environment.HtmlHelpControlKeyExists()) {
        result.outcome = HelpCommandOutcome::NoHtmlHelp;
        return result;
    }
    result.outcome = HelpCommandOutcome::HelpRequested;
    // helpShown is false when no router's hooks are installed, since ApplicationHelpCommand then
    // does nothing.
    result.helpShown = ApplicationHelpCommand(HELP_FINDER, 0);
    return result;
}

} // namespace bs
