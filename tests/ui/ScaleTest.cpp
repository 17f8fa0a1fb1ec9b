// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures on a screen with a scale factor of 2: every window gets the pictures drawn for
// that scale (a device pixel ratio of 2 and twice the pixels) and puts their pixels on the
// screen one for one, so they stay as sharp as the text.
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "desktop/HelpViewer.h"
#include "desktop/TrayIcon.h"
#include "ui/ProgramFixture.h"
#include "ui/RecoveryKeyView.h"
#include "ui/common/Image.h"
#include "ui/common/Resources.h"
#include "ui/main/Cryptdlg.h"
#include "ui/main/Replace.h"

namespace bs::test {
namespace {

// Set before the test program's application is made: the scale of every screen.
const bool g_scaled = qputenv("QT_SCALE_FACTOR", "2");

// The offscreen platform's screen as a common display of 1280x1024 pixels (640x512 at scale 2)
// rather than its own 800x600.
bool UseCommonScreenSize() {
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen")
        return false;
    static const std::string file = (std::filesystem::temp_directory_path() /
                                     ("bs-scale-screen-" + std::to_string(::getpid()) + ".json"))
                                        .string();
    std::atexit([] { std::remove(file.c_str()); });
    std::ofstream(file) << R"({"screens": [{"name": "common", "x": 0, "y": 0, "width": 1280,)"
                           R"( "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96,)"
                           R"( "dpr": 1}]})";
    return qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + file.c_str());
}
[[maybe_unused]] const bool g_commonScreen = UseCommonScreenSize();

void ExpectFinePicture(const TImage* image, QSize logical) {
    const QImage picture = image->Picture();
    EXPECT_EQ(picture.devicePixelRatio(), 2.0) << image->objectName().toStdString();
    EXPECT_EQ(picture.size(), logical * 2) << image->objectName().toStdString();
}

class ScaleTest : public ProgramTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_scaled);
        ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "the screens are not scaled";
        ASSERT_EQ(ArtworkScale(), 2);
    }
};

TEST_F(ScaleTest, TheMainWindowDrawsTheFinePicturesPixelForPixel) {
    ASSERT_TRUE(drives.MakeDirectory("C:\\photos"));
    ASSERT_TRUE(drives.WriteFile("C:\\photos\\a.jpg", "picture"));
    MakeFolder("Photos", "password2", {"C:\\photos"}, true);
    Start();
    TForm_Main& main = Main();
    WaitForFirstSplashEnd();
    tray.last->notify(TrayMouse::LeftDoubleClick);
    ASSERT_TRUE(main.isVisible());
    QApplication::processEvents();

    ExpectFinePicture(main.Image_RapaNui, QSize(98, 156));
    ExpectFinePicture(main.Image_Title, QSize(368, 35));
    EXPECT_EQ(main.Bitmap_Locked.devicePixelRatio(), 2.0);
    EXPECT_EQ(main.Bitmap_Incomplete.size(), QSize(32, 32));

    // The logo over the window's background, every fine pixel of it.
    const QImage title = main.Image_Title->Picture();
    const QImage logo = LoadBitmap("LOGO", 2);
    const QImage logoMask = LoadBitmap("LOGO_MASK", 2);
    const QColor background = main.palette().color(QPalette::Window);
    for (int y = 0; y < title.height(); ++y)
        for (int x = 0; x < title.width(); ++x) {
            const bool inLogo = (logoMask.pixel(x, y) & 0xFFFFFF) == 0;
            ASSERT_EQ(title.pixelColor(x, y), inLogo ? logo.pixelColor(x, y) : background)
                << x << "," << y;
        }

    // The list line shows the fine red octagon as it is, not an enlarged small one.
    QListWidget* list = main.ListBox_Folders;
    const QImage shot = list->viewport()->grab().toImage();
    ASSERT_EQ(shot.devicePixelRatio(), 2.0);
    const QPoint at = (list->visualItemRect(list->item(0)).topLeft() + QPoint(4, 1)) * 2;
    const QImage locked = LoadBitmap("LOCKED", 2);
    const QImage mask = LoadBitmap("LOCKED_MASK", 2);
    int compared = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if ((mask.pixel(x, y) & 0xFFFFFF) == 0) {
                ASSERT_EQ(shot.pixelColor(at + QPoint(x, y)), locked.pixelColor(x, y))
                    << x << "," << y;
                ++compared;
            }
    EXPECT_GT(compared, 600);
}

TEST_F(ScaleTest, TheSplashIsTheFileBesideTheProgramAtTwiceTheSize) {
    Start();
    TForm_Main& main = Main();
    const QImage fine(QStringLiteral(BRACKENSHADE_RESOURCES "/brackenshade@2x.png"));
    ASSERT_EQ(fine.size(), QSize(800, 800));
    EXPECT_EQ(main.Image_SplashScreen->size(), QSize(400, 400));
    ExpectFinePicture(main.Image_SplashScreen, QSize(400, 400));
    EXPECT_EQ(main.Bitmap_Splash.pixelColor(400, 130), fine.pixelColor(400, 130));
}

TEST_F(ScaleTest, TheProgressAnimationAndTheReplacePictureAreFine) {
    TForm_Crypting progress;
    progress.Show();
    EXPECT_EQ(progress.Image_HardDisk->size(), QSize(32, 32));
    ExpectFinePicture(progress.Image_HardDisk, QSize(32, 32));
    // The frame is the fine frame over the button face.
    const QImage frame = progress.Image_HardDisk->Picture();
    const QImage disk = LoadBitmap("HARDDISK_1", 2);
    const QImage diskMask = LoadBitmap("HARDDISK_1_MASK", 2);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(frame.pixelColor(x, y), (diskMask.pixel(x, y) & 0xFFFFFF) == 0
                                                  ? disk.pixelColor(x, y)
                                                  : progress.palette().color(QPalette::Button))
                << x << "," << y;
    progress.Close();

    TForm_ReplaceFile prompt;
    ExpectFinePicture(prompt.Image_Replace, QSize(49, 49));
}

// A screen of 1280x1024 pixels at scale 2 is 640x512: the recovery key still shows whole.
TEST_F(ScaleTest, TheWholeRecoveryKeyIsInView) {
    ASSERT_EQ(QApplication::primaryScreen()->geometry().size(), QSize(640, 512));
    ExpectWholeRecoveryKeyInView();
}

// The help window's designed size is larger than a small screen at scale 2: it shrinks to fit.
TEST_F(ScaleTest, TheHelpWindowFitsTheScreen) {
    QTemporaryDir dir;
    QFile page(dir.filePath(QStringLiteral("index.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>help</body></html>");
    page.close();
    THelpViewer& viewer = THelpViewer::Instance();
    ASSERT_TRUE(viewer.ShowPage(QUrl::fromLocalFile(page.fileName())));
    const QRect available = viewer.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(viewer.frameGeometry()))
        << viewer.frameGeometry().width() << "x" << viewer.frameGeometry().height() << " on "
        << available.width() << "x" << available.height();
    THelpViewer::CloseInstance();
}

// The window manager places the help window's frame itself once it is shown; at scale 2 it may
// put the title bar above the screen, out of the mouse's reach. The window comes back whole at
// once, and again whenever help is asked for later.
TEST_F(ScaleTest, TheHelpWindowsTitleBarStaysOnTheScreen) {
    QTemporaryDir dir;
    QFile page(dir.filePath(QStringLiteral("index.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>help</body></html>");
    page.close();
    const QUrl url = QUrl::fromLocalFile(page.fileName());
    THelpViewer& viewer = THelpViewer::Instance();
    ASSERT_TRUE(viewer.ShowPage(url));
    const QRect available = viewer.screen()->availableGeometry();
    viewer.move(viewer.frameGeometry().left(), available.top() - 20);
    EXPECT_TRUE(WaitUntil([&] { return available.contains(viewer.frameGeometry()); }, 1000))
        << "frame at y = " << viewer.frameGeometry().top();
    // Moved out of reach later, it comes back when help is asked for again.
    QTest::qWait(2200);
    viewer.move(viewer.frameGeometry().left(), available.top() - 20);
    QApplication::processEvents();
    ASSERT_TRUE(viewer.isVisible());
    ASSERT_TRUE(viewer.ShowPage(url));
    EXPECT_TRUE(available.contains(viewer.frameGeometry()))
        << "frame at y = " << viewer.frameGeometry().top();
    THelpViewer::CloseInstance();
}

} // namespace
} // namespace bs::test
