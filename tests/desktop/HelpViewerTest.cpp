// The built-in help viewer as the Linux help backend: context numbers open their pages in it,
// its contents, back and forward and links between the pages, the browser button, the pages of
// the user-interface language, and closing it with the help.
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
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

} // namespace
} // namespace bs
