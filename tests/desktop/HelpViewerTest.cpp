// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in help viewer as the Linux help backend: context numbers open their pages in it,
// its contents, back and forward and links between the pages, the browser button, the pages of
// the user-interface language, and closing it with the help.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "desktop/HelpRouter.h"
#include "desktop/HelpViewer.h"
#include "ui/QtTestSupport.h"

namespace bs {
namespace {

class HelpViewerTest : public ::testing::Test {
protected:
    HelpViewerTest() {
        Write("index.html", "<html><body><a href=\"folders.html\">Folders</a></body></html>");
        Write("folders.html", "<html><body>folders</body></html>");
        Write("configuration.html", "<html><body><a name=\"settings\">settings</a></body></html>");
        Write("de/index.html", "<html><body>Inhalt</body></html>");
    }
    ~HelpViewerTest() override {
        SetHelpLanguage("");
        THelpViewer::CloseInstance();
    }

    void Write(const char* name, const char* html) {
        const QString path = dir.filePath(QLatin1String(name));
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(html);
    }

    std::intptr_t Call(unsigned command, HelpData data = 0) {
        HtmlHelpCall call;
        call.file = "Brackenshade.chm";
        call.command = command;
        call.data = data;
        return help.HtmlHelp(call);
    }

    QUrl Page(const char* name, const char* fragment = nullptr) {
        QUrl url = QUrl::fromLocalFile(dir.filePath(QLatin1String(name)));
        if (fragment)
            url.setFragment(QLatin1String(fragment));
        return url;
    }

    QTemporaryDir dir;
    DesktopHtmlHelp help{dir.path().toStdString()}; // the viewer, not a browser
};

TEST_F(HelpViewerTest, ContextsOpenTheirPagesAndTheViewerFindsItsWay) {
    THelpViewer& viewer = THelpViewer::Instance();
    EXPECT_NE(Call(HH_HELP_CONTEXT, 33), 0);
    EXPECT_TRUE(viewer.isVisible());
    EXPECT_EQ(viewer.CurrentPage(), Page("configuration.html", "settings"));
    EXPECT_FALSE(viewer.Button_Back->isEnabled());

    viewer.Button_Contents->click();
    EXPECT_EQ(viewer.CurrentPage(), Page("index.html"));
    EXPECT_TRUE(viewer.Button_Back->isEnabled());
    // A link between the pages (chosen with the keyboard) stays in the viewer.
    viewer.Browser->setFocus();
    QTest::keyClick(viewer.Browser, Qt::Key_Tab);
    QTest::keyClick(viewer.Browser, Qt::Key_Return);
    EXPECT_EQ(viewer.CurrentPage(), Page("folders.html"));
    viewer.Button_Back->click();
    EXPECT_EQ(viewer.CurrentPage(), Page("index.html"));
    viewer.Button_Back->click();
    EXPECT_EQ(viewer.CurrentPage(), Page("configuration.html", "settings"));
    EXPECT_TRUE(viewer.Button_Forward->isEnabled());
    viewer.Button_Forward->click();
    EXPECT_EQ(viewer.CurrentPage(), Page("index.html"));

    EXPECT_EQ(Call(HH_HELP_CONTEXT, 999), 0) << "a context with no page opens nothing";
    EXPECT_EQ(viewer.CurrentPage(), Page("index.html"));
    EXPECT_NE(Call(HH_CLOSE_ALL), 0);
    EXPECT_FALSE(viewer.isVisible());
}

TEST_F(HelpViewerTest, PagesComeInTheLanguageWhereTheyHaveBeenTranslated) {
    SetHelpLanguage("de");
    EXPECT_NE(Call(HH_DISPLAY_TOC), 0);
    THelpViewer& viewer = THelpViewer::Instance();
    EXPECT_EQ(viewer.CurrentPage(), Page("de/index.html"));
    EXPECT_NE(Call(HH_HELP_CONTEXT, 10), 0);
    EXPECT_EQ(viewer.CurrentPage(), Page("folders.html")) << "not translated: English";
}

TEST_F(HelpViewerTest, TheBrowserButtonHandsThePageToTheDesktop) {
    test::UrlRecorder recorder({QStringLiteral("file")});
    EXPECT_NE(Call(HH_HELP_CONTEXT, 33), 0);
    THelpViewer::Instance().Button_InBrowser->click();
    ASSERT_EQ(recorder.opened.size(), 1u);
    EXPECT_EQ(recorder.opened[0], Page("configuration.html", "settings"));
}

TEST_F(HelpViewerTest, TheViewerTakesTheTextsOfTheLanguage) {
    THelpViewer::Texts german;
    german.title = QStringLiteral("Brackenshade-Hilfe");
    german.contents = QStringLiteral("&Inhalt");
    THelpViewer::SetTexts(german);
    EXPECT_NE(Call(HH_DISPLAY_TOC), 0);
    EXPECT_EQ(THelpViewer::Instance().windowTitle(), german.title);
    EXPECT_EQ(THelpViewer::Instance().Button_Contents->text(), german.contents);
    THelpViewer::SetTexts({});
    EXPECT_EQ(THelpViewer::Instance().Button_Contents->text(), QStringLiteral("&Contents"));
}

// Help asked for from a modal dialog: the viewer stands above the dialog and takes the keyboard
// and the mouse while the dialog waits; Escape closes it and the dialog goes on.
TEST_F(HelpViewerTest, HelpFromAModalDialogTakesInputAndEscapeClosesIt) {
    QDialog dialog;
    bool scrolled = false, closedByEscape = false, dialogStillOpen = false;
    QTimer::singleShot(0, &dialog, [&] {
        ASSERT_NE(Call(HH_HELP_CONTEXT, 33), 0);
        THelpViewer& viewer = THelpViewer::Instance();
        ASSERT_TRUE(test::WaitUntil([&] { return viewer.isVisible(); }));
        QWindow* window = viewer.windowHandle();
        ASSERT_NE(window, nullptr);
        // Through the window system, as a user's click and keys come: a window the dialog
        // blocks never sees them.
        viewer.Browser->setHtml(QString(QStringLiteral("<p>line</p>")).repeated(200));
        viewer.Browser->setFocus();
        const int before = viewer.Browser->verticalScrollBar()->value();
        QTest::keyClick(window, Qt::Key_PageDown);
        scrolled = viewer.Browser->verticalScrollBar()->value() > before;
        QTest::keyClick(window, Qt::Key_Escape);
        closedByEscape = !viewer.isVisible();
        dialogStillOpen = dialog.isVisible();
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(scrolled) << "the help window takes no key while the dialog is open";
    EXPECT_TRUE(closedByEscape);
    EXPECT_TRUE(dialogStillOpen) << "Escape in the help closes only the help";
}

// However small the screen (or however large its scale), the whole window is on it.
TEST_F(HelpViewerTest, TheViewerFitsTheScreen) {
    ASSERT_NE(Call(HH_HELP_CONTEXT, 33), 0);
    THelpViewer& viewer = THelpViewer::Instance();
    const QRect available = viewer.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(viewer.frameGeometry()))
        << viewer.frameGeometry().width() << "x" << viewer.frameGeometry().height() << " on "
        << available.width() << "x" << available.height();
}

} // namespace
} // namespace bs
