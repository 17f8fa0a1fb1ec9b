// SPDX-License-Identifier: GPL-3.0-or-later
// The help router against recording backends: the routing table, the fallbacks, the single
// instance, context help on the active form; the Linux backends, the help command's checks and
// the help pages themselves.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/HelpRouter.h"

namespace bs {
namespace {

// One WinHelp call's arguments, as the backend received them.
struct WinHelpRecord {
    HelpWindow window;
    std::string file;
    unsigned command;
    HelpData data;
};

// What the backends were asked, shared between the test and the backends the router owns.
struct Journal {
    // Every HTML Help call in order. loads counts LoadLibrary calls; libraryLoads and entryFound
    // decide what the backend reports. htmlResult and winResult are returned by every call, and an
    // htmlResult of 0 reads as failure.
    std::vector<HtmlHelpCall> html;
    std::vector<WinHelpRecord> win;
    int loads = 0;
    bool libraryLoads = true;
    bool entryFound = true;
    std::intptr_t htmlResult = 1;
    int winResult = 1;
};

// Records each HTML Help call and answers from the journal. The shared_ptr keeps the journal alive
// for the test after the router that owns this backend is destroyed.
class RecordingHtmlHelp : public HtmlHelpBackend {
public:
    explicit RecordingHtmlHelp(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
    bool LoadLibrary() override {
        ++journal_->loads;
        return journal_->libraryLoads;
    }
    bool HasEntry() override { return journal_->entryFound; }
    std::intptr_t HtmlHelp(const HtmlHelpCall& call) override {
        journal_->html.push_back(call);
        return journal_->htmlResult;
    }

private:
    std::shared_ptr<Journal> journal_;
};

// Records each WinHelp call in the same shared journal and returns winResult.
class RecordingWinHelp : public WinHelpBackend {
public:
    explicit RecordingWinHelp(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
    int WinHelp(HelpWindow window, const std::string& file, unsigned command,
                HelpData data) override {
        journal_->win.push_back({window, file, command, data});
        return journal_->winResult;
    }

private:
    std::shared_ptr<Journal> journal_;
};

// The application's help file. WinHelp calls get the same path ending in .hlp.
constexpr const char* kAppHelpFile = "/opt/brackenshade/Brackenshade.chm";

class HelpRouterTest : public ::testing::Test {
protected:
    HelpRouterTest() { router = MakeRouter(); }

    // Both backends share the fixture's journal at the time of the call. ActiveForm reads active
    // whenever the router asks, so a test changes the active form by assigning active.
    std::unique_ptr<THTMLhelpRouter> MakeRouter() {
        auto made =
            std::make_unique<THTMLhelpRouter>(&owner, std::make_unique<RecordingHtmlHelp>(journal),
                                              std::make_unique<RecordingWinHelp>(journal));
        made->ApplicationHelpFile = [] { return std::string(kAppHelpFile); };
        made->ActiveForm = [this] { return active; };
        return made;
    }

    // Declaration order matters: journal and owner are built before router and destroyed after it,
    // and the router keeps &owner.
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    QWidget owner;
    QWidget* active = nullptr;
    std::unique_ptr<THTMLhelpRouter> router;
};

// ---------------------------------------------------------------------------------------------
// The routing table

struct RouteRow {
    // Each row gives the help type and the request, what HTML Help returns, the HTML Help and
    // WinHelp calls expected, and HelpHandler's result.
    const char* what;
    THelpType type;
    unsigned command;
    HelpData data;
    std::intptr_t htmlResult;
    unsigned htmlCommand; // 0: HTML Help is not called
    bool htmlHasFile;
    HelpData htmlData;
    bool winCalled;
    bool result;
};

// FINDER and INDEX both open the contents with data 0, dropping the index's 7. QUIT closes all
// windows and passes no file. SETPOPUP_POS has no HTML Help form, so it goes to WinHelp under
// htAuto and fails under htHTMLhelp. A zero from HTML Help falls back to WinHelp only under
// htAuto.
TEST_F(HelpRouterTest, RoutesEachCommandAsTheTableSays) {
    const RouteRow rows[] = {
        {"finder", htAuto, HELP_FINDER, 0, 1, HH_DISPLAY_TOC, true, 0, false, true},
        {"index", htAuto, HELP_INDEX, 7, 1, HH_DISPLAY_TOC, true, 0, false, true},
        {"context", htAuto, HELP_CONTEXT, 31, 1, HH_HELP_CONTEXT, true, 31, false, true},
        {"quit", htAuto, HELP_QUIT, 5, 1, HH_CLOSE_ALL, false, 0, false, true},
        {"popup without control", htAuto, HELP_CONTEXTPOPUP, 40, 1, HH_HELP_CONTEXT, true, 40,
         false, true},
        {"popup position: not an HTML Help command", htAuto, HELP_SETPOPUP_POS, 0x00100020, 1, 0,
         false, 0, true, true},
        {"WinHelp only", htWinhelp, HELP_FINDER, 0, 1, 0, false, 0, true, true},
        {"HTML Help fails: WinHelp", htAuto, HELP_FINDER, 0, 0, HH_DISPLAY_TOC, true, 0, true,
         true},
        {"HTML Help only fails: no WinHelp", htHTMLhelp, HELP_FINDER, 0, 0, HH_DISPLAY_TOC, true, 0,
         false, false},
        {"HTML Help only, unknown command", htHTMLhelp, HELP_SETPOPUP_POS, 0, 1, 0, false, 0, false,
         false},
    };
    for (const RouteRow& row : rows) {
        SCOPED_TRACE(row.what);
        journal->html.clear();
        journal->win.clear();
        journal->htmlResult = row.htmlResult;
        router->SetHelpType(row.type);
        // callHelp starts true and must come back false in every row, success or failure alike.
        bool callHelp = true;
        EXPECT_EQ(router->HelpHandler(row.command, row.data, callHelp), row.result);
        EXPECT_FALSE(callHelp);
        if (row.htmlCommand == 0) {
            EXPECT_TRUE(journal->html.empty());
        } else {
            ASSERT_EQ(journal->html.size(), 1u);
            const HtmlHelpCall& call = journal->html[0];
            EXPECT_EQ(call.command, row.htmlCommand);
            // No active form has its own help file, so the call goes to no particular window.
            EXPECT_EQ(call.window, nullptr);
            EXPECT_EQ(call.data, row.htmlData);
            if (row.htmlHasFile)
                EXPECT_EQ(call.file, std::optional<std::string>(kAppHelpFile));
            else
                EXPECT_FALSE(call.file.has_value());
        }
        if (row.winCalled) {
            ASSERT_EQ(journal->win.size(), 1u);
            // WinHelp gets the command and data unchanged, with the .hlp sibling of the
            // application's file.
            EXPECT_EQ(journal->win[0].file, "/opt/brackenshade/Brackenshade.hlp");
            EXPECT_EQ(journal->win[0].command, row.command);
            EXPECT_EQ(journal->win[0].data, row.data);
        } else {
            EXPECT_TRUE(journal->win.empty());
        }
    }
}

TEST_F(HelpRouterTest, KeywordGoesToTheIndex) {
    // Static storage keeps the text alive while the router reads it through the HelpData pointer.
    static const char keyword[] = "master password";
    EXPECT_TRUE(router->Route(HELP_KEY, reinterpret_cast<HelpData>(keyword), nullptr));
    ASSERT_EQ(journal->html.size(), 1u);
    EXPECT_EQ(journal->html[0].command, HH_DISPLAY_INDEX);
    EXPECT_EQ(journal->html[0].keyword, "master password");
}

TEST_F(HelpRouterTest, PopupWithControlGoesToTheControlWindow) {
    QWidget control;
    // With a control the popup is shown at that control. popupIds carries the control's address,
    // then the context, then a terminating 0.
    EXPECT_TRUE(router->Route(HELP_CONTEXTPOPUP, 32, &control));
    ASSERT_EQ(journal->html.size(), 1u);
    const HtmlHelpCall& call = journal->html[0];
    EXPECT_EQ(call.command, HH_TP_HELP_WM_HELP);
    EXPECT_EQ(call.window, &control);
    EXPECT_EQ(call.popupIds[0], reinterpret_cast<std::uintptr_t>(&control));
    EXPECT_EQ(call.popupIds[1], 32u);
    EXPECT_EQ(call.popupIds[2], 0u);
}

TEST_F(HelpRouterTest, AnyHelpFileIsOpenedAsChmByHtmlHelpAndAsHlpByWinHelp) {
    // The extension is replaced whatever its case: .HLP becomes .chm for HTML Help and .hlp for
    // WinHelp. Dots in directory names are left alone, and a path with no extension gets one.
    // htmlResult 0 forces the fallback so that both calls are seen.
    router->ApplicationHelpFile = [] { return std::string("/usr/share/help.v2/Guide.HLP"); };
    journal->htmlResult = 0;
    EXPECT_TRUE(router->Route(HELP_FINDER, 0, nullptr));
    ASSERT_EQ(journal->html.size(), 1u);
    EXPECT_EQ(*journal->html[0].file, "/usr/share/help.v2/Guide.chm");
    ASSERT_EQ(journal->win.size(), 1u);
    EXPECT_EQ(journal->win[0].file, "/usr/share/help.v2/Guide.hlp");

    EXPECT_EQ(ChangeFileExt("/usr/share/help.v2/Guide", ".chm"), "/usr/share/help.v2/Guide.chm");
    EXPECT_EQ(ChangeFileExt("C:\\a.b\\Brackenshade.chm", ".hlp"), "C:\\a.b\\Brackenshade.hlp");
}

TEST_F(HelpRouterTest, WithoutTheLibraryOrItsEntryEverythingGoesToWinHelp) {
    for (const bool loads : {false, true}) {
        journal = std::make_shared<Journal>();
        journal->libraryLoads = loads;
        journal->entryFound = false;
        // The old router is destroyed before the new one is made, since a second instance is
        // refused while one exists. A fresh journal and router give each pass its own LoadLibrary
        // answers. Without the entry, HTML Help is unavailable whether or not the library loaded.
        router.reset();
        router = MakeRouter();
        EXPECT_TRUE(router->Route(HELP_FINDER, 0, nullptr));
        EXPECT_TRUE(journal->html.empty());
        ASSERT_EQ(journal->win.size(), 1u);
        EXPECT_FALSE(router->HtmlHelpAvailable());
    }
}

TEST_F(HelpRouterTest, LibraryIsLoadedOnceWhenFirstNeeded) {
    // Construction alone loads nothing. The first Route loads the library, and neither later
    // routes nor changes of help type load it again.
    EXPECT_EQ(journal->loads, 0); // htAuto from the start: not loaded until a request
    router->Route(HELP_FINDER, 0, nullptr);
    router->Route(HELP_CONTEXT, 10, nullptr);
    router->SetHelpType(htWinhelp);
    router->SetHelpType(htHTMLhelp);
    EXPECT_EQ(journal->loads, 1);
}

TEST_F(HelpRouterTest, FormWithItsOwnHelpFileOwnsTheCall) {
    QWidget form;
    active = &form;
    router->Route(HELP_FINDER, 0, nullptr);
    EXPECT_EQ(journal->html.back().window, nullptr); // no file of its own: the application's
    EXPECT_EQ(*journal->html.back().file, kAppHelpFile);

    SetFormHelpFile(&form, "/srv/other/Other.chm");
    router->Route(HELP_FINDER, 0, nullptr);
    EXPECT_EQ(journal->html.back().window, &form);
    EXPECT_EQ(*journal->html.back().file, "/srv/other/Other.chm");

    // No active form: the router's owner is the form considered.
    active = nullptr;
    SetFormHelpFile(&owner, "/srv/owner/Owner.hlp");
    router->Route(HELP_FINDER, 0, nullptr);
    EXPECT_EQ(journal->html.back().window, &owner);
    EXPECT_EQ(*journal->html.back().file, "/srv/owner/Owner.chm");
}

// ---------------------------------------------------------------------------------------------
// One router per process

TEST_F(HelpRouterTest, SecondRouterIsRefusedAndTheFirstKeepsWorking) {
    QWidget other;
    try {
        // Making a second router while the fixture's one lives must throw this runtime_error.
        THTMLhelpRouter second(&other);
        FAIL() << "a second router was made";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Multiple instances of THTMLhelpRouter are not allowed");
    }
    // The first router stays the instance, and ApplicationHelpCommand still reaches it.
    EXPECT_EQ(THTMLhelpRouter::Instance(), router.get());
    EXPECT_TRUE(ApplicationHelpCommand(HELP_CONTEXT, 20));
    ASSERT_EQ(journal->html.size(), 1u);
    EXPECT_EQ(journal->html[0].data, 20u);
}

TEST_F(HelpRouterTest, WithoutARouterTheApplicationHelpFails) {
    // Destroying the router clears Instance(), after which ApplicationHelpCommand fails without
    // calling either backend.
    router.reset();
    EXPECT_EQ(THTMLhelpRouter::Instance(), nullptr);
    EXPECT_FALSE(ApplicationHelpCommand(HELP_FINDER, 0));
    EXPECT_TRUE(journal->html.empty());
    EXPECT_TRUE(journal->win.empty());
    // A new router may be made once the first has gone.
    router = MakeRouter();
    EXPECT_TRUE(ApplicationHelpCommand(HELP_FINDER, 0));
}

// ---------------------------------------------------------------------------------------------
// Context help

class ContextHelpTest : public HelpRouterTest {
protected:
    // The tree is form, then panel, then edit, with bare directly under form; Qt parenting makes
    // form own them all. form is made the active form, and the router is told.
    ContextHelpTest() {
        form.setObjectName(QStringLiteral("Form"));
        panel = new QWidget(&form);
        edit = new QLineEdit(panel);
        bare = new QLineEdit(&form);
        active = &form;
        router->ActiveFormChange();
    }

    QWidget form;
    QWidget* panel;
    QLineEdit* edit;
    QLineEdit* bare;
};

// Neither bare nor form has a context, so nothing is shown.
TEST_F(ContextHelpTest, ControlWithoutAnyContextDoesNothing) {
    router->ContextHelp(bare);
    EXPECT_TRUE(journal->html.empty());
    EXPECT_TRUE(journal->win.empty());
}

// edit has no context of its own, so its nearest ancestor with one, panel, gives 32. Without the
// help button flag the topic opens in the main window.
TEST_F(ContextHelpTest, PlainFormShowsTheParentsContextInTheMainWindow) {
    SetHelpContext(panel, 32);
    router->ContextHelp(edit);
    EXPECT_TRUE(journal->win.empty());
    ASSERT_EQ(journal->html.size(), 1u);
    EXPECT_EQ(journal->html[0].command, HH_HELP_CONTEXT);
    EXPECT_EQ(journal->html[0].data, 32u);
    EXPECT_EQ(journal->html[0].window, nullptr);
}

// With the help button the popup is first placed by sending the control's screen origin to
// WinHelp, x in the low 16 bits and y in the high 16. The HTML Help popup then uses edit's own 34,
// which wins over panel's 32. Moving panel keeps that origin away from the form's corner.
TEST_F(ContextHelpTest, FormWithHelpButtonShowsAPopupAtTheControl) {
    form.setWindowFlags(form.windowFlags() | Qt::WindowContextHelpButtonHint);
    SetHelpContext(panel, 32);
    SetHelpContext(edit, 34);
    panel->move(40, 50);
    router->ContextHelp(edit);
    // The position is not an HTML Help command: it goes to WinHelp.
    ASSERT_EQ(journal->win.size(), 1u);
    EXPECT_EQ(journal->win[0].command, HELP_SETPOPUP_POS);
    const QPoint origin = edit->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(journal->win[0].data,
              HelpData((origin.x() & 0xFFFF) | ((origin.y() & 0xFFFF) << 16)));
    ASSERT_EQ(journal->html.size(), 1u);
    EXPECT_EQ(journal->html[0].command, HH_TP_HELP_WM_HELP);
    EXPECT_EQ(journal->html[0].window, edit);
    EXPECT_EQ(journal->html[0].popupIds[1], 34u);
}

// The show type overrides the flag. stPopup gives a popup at the form, taking form's 30 since bare
// has none. stMain keeps the main window even with the button present, and sends no position to
// WinHelp.
TEST_F(ContextHelpTest, ShowTypeDecidesPopupOrMainWindow) {
    SetHelpContext(&form, 30);
    router->SetShowType(stPopup);
    router->ContextHelp(bare);
    ASSERT_EQ(journal->html.size(), 1u);
    EXPECT_EQ(journal->html[0].command, HH_TP_HELP_WM_HELP);
    EXPECT_EQ(journal->html[0].window, &form);

    journal->html.clear();
    journal->win.clear();
    form.setWindowFlags(form.windowFlags() | Qt::WindowContextHelpButtonHint);
    router->SetShowType(stMain);
    router->ContextHelp(bare);
    EXPECT_TRUE(journal->win.empty());
    ASSERT_EQ(journal->html.size(), 1u);
    EXPECT_EQ(journal->html[0].command, HH_HELP_CONTEXT);
    EXPECT_EQ(journal->html[0].data, 30u);
}

// F1 is caught only on a shown, active form that ActiveFormChange has hooked. It routes edit's
// help through panel's 32, while other keys still reach the edit.
TEST_F(ContextHelpTest, F1ReachesTheRouterThroughTheHookedForm) {
    SetHelpContext(panel, 32);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    router->ActiveFormChange();
    EXPECT_EQ(router->HookedForm(), &form);
    QTest::keyClick(edit, Qt::Key_F1);
    ASSERT_EQ(journal->html.size(), 1u);
    EXPECT_EQ(journal->html[0].data, 32u);
    // Other keys are left to the form.
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(journal->html.size(), 1u);
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
}

// A menu item uses its own context. A submenu's action has none itself and takes the submenu's 60.
TEST_F(ContextHelpTest, MenuItemTakesItsOwnContextElseItsSubmenus) {
    auto* menu = new QMenu(&form);
    QAction* item = menu->addAction(QStringLiteral("About"));
    QMenu* sub = menu->addMenu(QStringLiteral("More"));
    SetHelpContext(item, 2);
    SetHelpContext(sub, 60);
    router->ContextHelpOnMenuItem(item);
    router->ContextHelpOnMenuItem(sub->menuAction());
    ASSERT_EQ(journal->html.size(), 2u);
    EXPECT_EQ(journal->html[0].data, 2u);
    EXPECT_EQ(journal->html[1].data, 60u);
}

// Deleting the hooked form clears the hook without another ActiveFormChange. The next change, with
// no active form, hooks the owner.
TEST_F(ContextHelpTest, DestroyedFormReleasesTheHook) {
    auto* transient = new QWidget();
    active = transient;
    router->ActiveFormChange();
    EXPECT_EQ(router->HookedForm(), transient);
    active = nullptr;
    delete transient;
    EXPECT_EQ(router->HookedForm(), nullptr);
    // The next change hooks the owner.
    router->ActiveFormChange();
    EXPECT_EQ(router->HookedForm(), &owner);
}

// ---------------------------------------------------------------------------------------------
// The Linux backends

class DesktopHtmlHelpTest : public ::testing::Test {
protected:
    // Only these three pages exist, so commands that map to any other page fail.
    DesktopHtmlHelpTest() {
        for (const char* page : {"index.html", "folders.html", "configuration.html"}) {
            QFile file(dir.filePath(QLatin1String(page)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("<html></html>");
        }
    }

    // The context goes into popupIds[1], where the router places a popup's context. The file
    // defaults to a .chm name.
    std::intptr_t Call(unsigned command, HelpData data, const char* file = "x/Brackenshade.chm") {
        HtmlHelpCall call;
        call.file = file;
        call.command = command;
        call.data = data;
        call.popupIds = {0, data, 0};
        return help.HtmlHelp(call);
    }

    QTemporaryDir dir;
    std::vector<QUrl> opened;
    // The URL handler records every URL it is asked to open and reports success.
    DesktopHtmlHelp help{dir.path().toStdString(), [this](const QUrl& url) {
                             opened.push_back(url);
                             return true;
                         }};
};

// The contents open index.html, the keyword index opens index.html#subjects, and contexts map to a
// page with an optional anchor. A context of 0, one with no page, or one whose page is absent
// gives 0 and opens nothing.
TEST_F(DesktopHtmlHelpTest, OpensThePageOfEachCommand) {
    const QString base = QUrl::fromLocalFile(dir.path()).toString() + QLatin1Char('/');
    struct Row {
        unsigned command;
        HelpData data;
        const char* url; // nullptr: nothing is opened and the call fails
    } rows[] = {
        {HH_DISPLAY_TOC, 0, "index.html"},
        {HH_DISPLAY_INDEX, 0, "index.html#subjects"},
        {HH_HELP_CONTEXT, 10, "folders.html"},
        {HH_HELP_CONTEXT, 33, "configuration.html#settings"},
        {HH_TP_HELP_WM_HELP, 31, "configuration.html#folders"},
        {HH_HELP_CONTEXT, 50, nullptr},  // messages.html is not in this directory
        {HH_HELP_CONTEXT, 999, nullptr}, // no page for the context
        {HH_HELP_CONTEXT, 0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url ? row.url : "nothing");
        opened.clear();
        const std::intptr_t result = Call(row.command, row.data);
        if (row.url) {
            EXPECT_NE(result, 0);
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0].toString(), base + QLatin1String(row.url));
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(opened.empty());
        }
    }
}

// Only a file name ending in .chm, in any case, stands for the pages; .hlp gives 0. HH_CLOSE_ALL
// needs no file and succeeds without opening anything, so only one URL is opened in all.
TEST_F(DesktopHtmlHelpTest, OnlyACompiledHelpFileStandsForThePages) {
    EXPECT_EQ(Call(HH_DISPLAY_TOC, 0, "x/Brackenshade.hlp"), 0);
    EXPECT_NE(Call(HH_DISPLAY_TOC, 0, "x/BRACKENSHADE.CHM"), 0);
    HtmlHelpCall closeAll;
    closeAll.command = HH_CLOSE_ALL;
    EXPECT_NE(help.HtmlHelp(closeAll), 0);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(DesktopHtmlHelpTest, FailingUrlHandlerFailsTheCall) {
    // A handler that refuses makes the call give 0.
    DesktopHtmlHelp refusing(dir.path().toStdString(), [](const QUrl&) { return false; });
    HtmlHelpCall call;
    call.file = "Brackenshade.chm";
    call.command = HH_DISPLAY_TOC;
    EXPECT_EQ(refusing.HtmlHelp(call), 0);
}

TEST(LinuxHelpTest, RouterWithLinuxBackendsOpensTheInstalledPages) {
    std::vector<QUrl> opened;
    QWidget owner;
    // Uses the installed page directory and only an HTML Help backend. Context 41 must open the
    // "change" anchor of master-password.html.
    THTMLhelpRouter router(&owner, std::make_unique<DesktopHtmlHelp>(BRACKENSHADE_HELP_SOURCE,
                                                                     [&opened](const QUrl& url) {
                                                                         opened.push_back(url);
                                                                         return true;
                                                                     }));
    router.ActiveForm = [] { return static_cast<QWidget*>(nullptr); };
    EXPECT_TRUE(ApplicationHelpCommand(HELP_CONTEXT, 41));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].fileName(), QStringLiteral("master-password.html"));
    EXPECT_EQ(opened[0].fragment(), QStringLiteral("change"));
    // WinHelp does not exist here.
    router.SetHelpType(htWinhelp);
    EXPECT_FALSE(ApplicationHelpCommand(HELP_FINDER, 0));
    EXPECT_EQ(opened.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// The help command

class FakeEnvironment : public HelpEnvironment {
public:
    // Fixed answers. buildAsked counts BrowserBuild calls, so the test can see when the build is
    // consulted.
    FakeEnvironment(std::string version, std::string build, bool key)
        : version_(std::move(version)), build_(std::move(build)), key_(key) {}
    std::string BrowserVersion() override { return version_; }
    std::string BrowserBuild() override {
        ++buildAsked;
        return build_;
    }
    bool HtmlHelpControlKeyExists() override { return key_; }
    int buildAsked = 0;

private:
    std::string version_, build_;
    bool key_;
};

// When a version is given, the build is never asked for. When it is empty, the build must be at
// least 1300, else the result is BrowserNoHtmlHelp. Once the browser passes, a missing control key
// gives NoHtmlHelp. Otherwise the contents are shown through the fixture's router.
TEST_F(HelpRouterTest, HelpCommandChecksBrowserThenViewer) {
    struct Row {
        const char* version;
        const char* build;
        bool key;
        HelpCommandOutcome outcome;
        int buildAsked;
    } rows[] = {
        {"6.0", "", true, HelpCommandOutcome::HelpRequested, 0},
        {"6.0", "0", false, HelpCommandOutcome::NoHtmlHelp, 0},
        {"", "1300", true, HelpCommandOutcome::HelpRequested, 1},
        {"", "1300", false, HelpCommandOutcome::NoHtmlHelp, 1},
        {"", "1299", true, HelpCommandOutcome::BrowserNoHtmlHelp, 1},
        {"", "", true, HelpCommandOutcome::BrowserNoHtmlHelp, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.version) + "/" + row.build);
        journal->html.clear();
        FakeEnvironment environment(row.version, row.build, row.key);
        const HelpCommandResult result = RunHelpCommand(environment);
        EXPECT_EQ(result.outcome, row.outcome);
        EXPECT_EQ(environment.buildAsked, row.buildAsked);
        if (row.outcome == HelpCommandOutcome::HelpRequested) {
            EXPECT_TRUE(result.helpShown);
            ASSERT_EQ(journal->html.size(), 1u);
            EXPECT_EQ(journal->html[0].command, HH_DISPLAY_TOC);
        } else {
            EXPECT_TRUE(journal->html.empty());
        }
    }
}

// Without the pages only the desktop's URL handler could show help; with them the program's own
// viewer shows them, browser or not.
TEST(DesktopHelpEnvironmentTest, AnswersFromTheDesktopAndTheInstalledPages) {
    // PATH points at an empty directory, so no opener is found at first. The control key exists
    // only once index.html is in the page directory, and then a version is reported even with no
    // opener. PATH is put back at the end.
    QTemporaryDir pages;
    QTemporaryDir bin;
    DesktopHelpEnvironment environment(pages.path().toStdString());
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    ::setenv("PATH", bin.path().toLocal8Bit().constData(), 1);
    EXPECT_FALSE(environment.HtmlHelpControlKeyExists());
    EXPECT_EQ(environment.BrowserVersion(), "");
    EXPECT_EQ(environment.BrowserBuild(), "");
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\n");
    opener.close();
    // Without the execute bit xdg-open would not count as found on PATH.
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_NE(environment.BrowserVersion(), "");
    ASSERT_TRUE(opener.remove());

    QFile index(pages.filePath(QStringLiteral("index.html")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.close();
    EXPECT_TRUE(environment.HtmlHelpControlKeyExists());
    EXPECT_NE(environment.BrowserVersion(), "") << "no browser, but the built-in viewer";
    ::setenv("PATH", savedPath.c_str(), 1);
}

// ---------------------------------------------------------------------------------------------
// The help pages

QString ReadPage(const QString& name) {
    // The name is taken relative to the help source directory. A file that cannot be read gives an
    // empty string, which callers treat as a broken page.
    QFile file(QDir(QStringLiteral(BRACKENSHADE_HELP_SOURCE)).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Every value of an id="..." attribute in the page, as a set.
std::set<QString> IdsOf(const QString& html) {
    std::set<QString> ids;
    static const QRegularExpression id(QStringLiteral(R"re(\bid="([^"]+)")re"));
    for (auto it = id.globalMatch(html); it.hasNext();)
        ids.insert(it.next().captured(1));
    return ids;
}

TEST(HelpPagesTest, EveryContextOpensAPageAndAnchorThatExist) {
    // Contexts 0 to 99 are tried, and an empty page means no mapping. Each mapping's file must
    // exist, and its anchor, if any, must be an id in that file.
    for (std::uint32_t context = 0; context < 100; ++context) {
        const std::string page = HelpPageForContext(context);
        if (page.empty())
            continue;
        SCOPED_TRACE(page);
        const std::size_t hash = page.find('#');
        const QString html = ReadPage(QString::fromStdString(page.substr(0, hash)));
        ASSERT_FALSE(html.isEmpty());
        if (hash != std::string::npos) {
            EXPECT_TRUE(IdsOf(html).count(QString::fromStdString(page.substr(hash + 1))));
        }
    }
}

struct PageSet {
    const char* directory; // under the help directory; "" for English
    const char* lang;
};

class HelpPageSetTest : public ::testing::TestWithParam<PageSet> {};

// Every language has every page, with the same anchors as the English one (context numbers
// lead to them); every link leads to a page and anchor that exist.
TEST_P(HelpPageSetTest, PagesAreCompleteAndTheirLinksLeadSomewhere) {
    // Every page HelpPages names must exist in the language's directory. Each page must declare
    // the language, have a title and link help.css, and, outside English, carry exactly the
    // English page's ids.
    const PageSet set = GetParam();
    const QString directory = QLatin1String(set.directory);
    // cleanPath joins the language directory and a link target into one normalised path.
    const auto path = [&](const QString& name) {
        return QDir::cleanPath(directory.isEmpty() ? name : directory + QLatin1Char('/') + name);
    };
    const QStringList pages =
        QDir(QStringLiteral(BRACKENSHADE_HELP_SOURCE) + QLatin1Char('/') + directory)
            .entryList({QStringLiteral("*.html")}, QDir::Files);
    for (const std::string& page : HelpPages())
        EXPECT_TRUE(pages.contains(QString::fromStdString(page))) << page;
    EXPECT_TRUE(pages.contains(QStringLiteral("index.html")));
    static const QRegularExpression link(QStringLiteral(R"re(href="([^"]+)")re"));
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        const QString html = ReadPage(path(page));
        EXPECT_TRUE(html.contains(QStringLiteral("<html lang=\"%1\">").arg(set.lang)));
        if (!directory.isEmpty()) {
            // ReadPage without the directory reads the English page of the same name.
            EXPECT_EQ(IdsOf(html), IdsOf(ReadPage(page))) << "not the English page's anchors";
        }
        EXPECT_TRUE(html.contains(QStringLiteral("<title>")));
        EXPECT_TRUE(html.contains(QStringLiteral("help.css\"")));
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            // Links to the web and mail addresses are not followed.
            if (target.startsWith(QStringLiteral("http")) ||
                target.startsWith(QStringLiteral("mailto:")))
                continue;
            const QString file = target.section(QLatin1Char('#'), 0, 0);
            const QString anchor = target.section(QLatin1Char('#'), 1);
            // A target that is only an anchor points into the same page.
            const QString linked = file.isEmpty() ? html : ReadPage(path(file));
            EXPECT_FALSE(linked.isEmpty()) << "broken link " << target.toStdString();
            // A stylesheet has no ids, so anchors are checked only in pages.
            if (!anchor.isEmpty() && !file.endsWith(QStringLiteral(".css"))) {
                EXPECT_TRUE(IdsOf(linked).count(anchor)) << "no anchor " << target.toStdString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, HelpPageSetTest,
                         ::testing::Values(PageSet{"", "en"}, PageSet{"de", "de"},
                                           PageSet{"es", "es"}, PageSet{"nl", "nl"}),
                         [](const ::testing::TestParamInfo<PageSet>& info) {
                             // The language code names each instance, e.g. "en" or "de".
                             return std::string(info.param.lang);
                         });

} // namespace
} // namespace bs
