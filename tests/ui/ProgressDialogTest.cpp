#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "ui/QtTestSupport.h"
#include "ui/common/Gauge.h"
#include "ui/common/Image.h"
#include "ui/main/Cryptdlg.h"

namespace bs::test {
namespace {

TEST(ProgressDialogTest, ShowingPreparesARunAndStartsWithTheNextFrame) {
    TForm_Crypting dialog;
    EXPECT_EQ(dialog.size(), QSize(350, 103));
    EXPECT_EQ(dialog.Image_HardDisk->size(), QSize(44, 36));
    dialog.Cancelled = true;
    dialog.SetFileName("stale");
    dialog.SetGaugeMax(7);
    dialog.SetGaugePos(3);

    ProgressDialog& seam = dialog;
    seam.SetCaption("Encrypting...");
    seam.Show();
    EXPECT_TRUE(seam.IsShown());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Encrypting..."));
    EXPECT_EQ(dialog.FrameIndex, 1); // the first showing begins with HARDDISK_1
    EXPECT_TRUE(dialog.Timer_DiskArrow->isActive());
    EXPECT_EQ(dialog.Timer_DiskArrow->interval(), 100);
    EXPECT_FALSE(dialog.Cancelled);
    EXPECT_EQ(dialog.Image_HardDisk->size(), QSize(32, 32));
    EXPECT_EQ(dialog.Gauge_EncipherDecipher->MaxValue(), 100);
    EXPECT_EQ(seam.GaugePos(), 0);
    EXPECT_TRUE(dialog.Label_FileName->text().isEmpty());
    EXPECT_TRUE(dialog.Label_Directory->text().isEmpty());

    // The frame: the drive over the button face, composed with the frame's mask.
    const QImage frame = dialog.Image_HardDisk->Picture();
    ASSERT_EQ(frame.size(), QSize(32, 32));
    EXPECT_EQ(frame.pixelColor(0, 31), dialog.palette().color(QPalette::Button));
    EXPECT_EQ(frame.pixelColor(10, 20), QColor(168, 168, 168)); // the drive's front

    // The animation runs while events are processed, and goes on from frame to frame.
    ASSERT_TRUE(WaitUntil([&] { return dialog.FrameIndex == 3; }, 2000));

    seam.Close();
    EXPECT_FALSE(seam.IsShown());
    EXPECT_FALSE(dialog.Timer_DiskArrow->isActive());
    const int stopped = dialog.FrameIndex;
    seam.Show(); // a new showing goes on from where the last one stopped
    EXPECT_EQ(dialog.FrameIndex, (stopped + 1) % 9);
    seam.Close();
}

TEST(ProgressDialogTest, CancelOnlyRaisesTheFlagAndStopsTheAnimation) {
    TForm_Crypting dialog;
    dialog.Show();
    dialog.SetCancelEnabled(true);
    dialog.Button_Cancel->click();
    EXPECT_TRUE(dialog.Cancelled);
    EXPECT_FALSE(dialog.Timer_DiskArrow->isActive());
    EXPECT_TRUE(dialog.isVisible());
    const int frame = dialog.FrameIndex;
    dialog.Button_Cancel->click(); // twice: nothing more
    EXPECT_TRUE(dialog.Cancelled);
    EXPECT_TRUE(dialog.isVisible());
    QTest::qWait(250);
    EXPECT_EQ(dialog.FrameIndex, frame);
    // Only the engine closes it: the window's close request is refused.
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    dialog.Close();
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ProgressDialogTest, EnterAndEscPressCancelWhileItIsEnabled) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        TForm_Crypting dialog;
        dialog.SetCancelEnabled(false);
        dialog.Show();
        dialog.activateWindow();
        QTest::keyClick(&dialog, key);
        EXPECT_FALSE(dialog.Cancelled) << key; // a phase that cannot be cancelled
        EXPECT_TRUE(dialog.isVisible());
        dialog.SetCancelEnabled(true);
        QTest::keyClick(&dialog, key);
        EXPECT_TRUE(dialog.Cancelled) << key;
        EXPECT_TRUE(dialog.isVisible()) << key;
        dialog.Close();
    }
}

TEST(ProgressDialogTest, TheEngineSetsTextsAndTheGauge) {
    TForm_Crypting dialog;
    ProgressDialog& seam = dialog;
    seam.Show();
    seam.SetDirectory("C:\\docs");
    seam.SetFileName("<b>Caf\xE9</b>.txt"); // shown as plain text, in code page 1252
    seam.SetGaugeMax(0);
    seam.SetGaugePos(5);
    EXPECT_EQ(dialog.Label_Directory->text(), QStringLiteral("C:\\docs"));
    EXPECT_EQ(dialog.Label_FileName->text(), QString::fromUtf8("<b>Caf\xC3\xA9</b>.txt"));
    EXPECT_EQ(dialog.Label_FileName->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.Gauge_EncipherDecipher->PercentDone(), 0);
    seam.SetGaugeMax(4);
    seam.SetGaugePos(9);
    EXPECT_EQ(seam.GaugePos(), 4);
    EXPECT_EQ(dialog.Gauge_EncipherDecipher->PercentDone(), 100);
    seam.Close();
}

} // namespace
} // namespace bs::test
