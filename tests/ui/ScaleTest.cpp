// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures on a screen with a scale factor of 2: every window gets the pictures drawn for
// that scale (a device pixel ratio of 2 and twice the pixels) and puts their pixels on the
// screen one for one, so they stay as sharp as the text.
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "desktop/HelpViewer.h"
#include "desktop/TrayIcon.h"
#include "ui/ProgramFixture.h"
#include "ui/common/Image.h"
#include "ui/common/Resources.h"
#include "ui/main/Cryptdlg.h"
#include "ui/main/Replace.h"

namespace bs::test {
namespace {

// Set before the test program's application is made: the scale of every screen.
const bool g_scaled = qputenv("QT_SCALE_FACTOR", "2");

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

} // namespace
} // namespace bs::test
