// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include "lang/Catalogue.h"
#include "ui/QtTestSupport.h"
#include "ui/common/Gauge.h"
#include "ui/common/Image.h"
#include "ui/main/Cryptdlg.h"

namespace bs::test {
namespace {

TEST(ProgressDialogTest, ShowingPreparesARunAndStartsWithTheNextFrame) {
    TForm_Crypting dialog;
    EXPECT_EQ(dialog.size(), QSize(350, 141)); // 103 as designed, and the whole run's gauge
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

// The engine's calls for a run of two files: the file's gauge starts again with each file, the
// whole run's only moves on, and its line tells the bytes, the time left and the files.
TEST(ProgressDialogTest, TheWholeRunsGaugeMovesAcrossTheFiles) {
    SelectLanguage("english");
    TForm_Crypting dialog;
    std::int64_t now = 0;
    dialog.RunMilliseconds = [&now] { return now; };
    ProgressDialog& seam = dialog;
    seam.Show();
    ASSERT_TRUE(seam.WantsRunProgress());
    const std::int64_t total = 3 * 1024 * 1024; // two files: 1 MB, then 2 MB
    seam.SetRunProgress(0, total);
    seam.SetRunFileTotal(2);
    std::vector<int> runSeen, fileSeen;
    std::int64_t done = 0;
    for (const auto& [name, pieces] : {std::pair{"a.bin", 128}, std::pair{"b.bin", 256}}) {
        seam.SetDirectory("C:\\docs");
        seam.SetFileName(name);
        seam.SetGaugeMax(pieces);
        for (int piece = 1; piece <= pieces; piece += 32) {
            seam.SetGaugePos(piece);
            done += 32 * 8192;
            now += 250;
            seam.SetRunProgress(done, total);
            runSeen.push_back(dialog.Gauge_Run->PercentDone());
            fileSeen.push_back(dialog.Gauge_EncipherDecipher->PercentDone());
        }
    }
    EXPECT_TRUE(std::is_sorted(runSeen.begin(), runSeen.end()));
    EXPECT_FALSE(std::is_sorted(fileSeen.begin(), fileSeen.end())) << "the file gauge restarts";
    EXPECT_EQ(runSeen[3], 33); // the first file: a third of the bytes
    EXPECT_EQ(runSeen.back(), 100);
    EXPECT_EQ(dialog.FilesWorkedOn(), 2);
    EXPECT_EQ(dialog.Label_RunProgress->text(),
              QStringLiteral("3.00 MB of 3.00 MB  \u00B7  Files: 2 of 2"));

    // Halfway through (a strong archive does not tell its number of files before the end), a second after the start: as long again to go.
    seam.Close();
    seam.Show();
    now = 0;
    seam.SetRunProgress(0, 4096 * 1024);
    seam.SetDirectory("C:\\docs");
    now = 60000;
    seam.SetRunProgress(2048 * 1024, 4096 * 1024);
    EXPECT_EQ(dialog.Gauge_Run->PercentDone(), 50);
    EXPECT_EQ(dialog.Label_RunProgress->text(),
              QStringLiteral("2.00 MB of 4.00 MB  \u00B7  1:00 left  \u00B7  Files: 1"));
    seam.Close();
    SelectLanguage("");
}

// A name too long for its line keeps its start and end around "…" and fits the label.
TEST(ProgressDialogTest, LongNamesAreElidedInTheMiddle) {
    TForm_Crypting dialog;
    ProgressDialog& seam = dialog;
    seam.Show();
    const std::string directory = "C:\\Documents\\Projects\\Quarterly reports of the "
                                  "northern region\\Final revisions\\Appendices";
    const std::string file = "The very long name of the annual report of the northern region with "
                             "all its tables and appendices.xlsx";
    seam.SetDirectory(directory);
    seam.SetFileName(file);
    for (QLabel* label : {dialog.Label_Directory, dialog.Label_FileName}) {
        const QString shown = label->text();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(shown), label->width());
    }
    EXPECT_TRUE(dialog.Label_FileName->text().startsWith(QStringLiteral("The very")));
    EXPECT_TRUE(dialog.Label_FileName->text().endsWith(QStringLiteral("appendices.xlsx")));
    EXPECT_TRUE(dialog.Label_Directory->text().startsWith(QStringLiteral("C:\\Documents")));
    EXPECT_EQ(dialog.Label_FileName->toolTip(), QString::fromStdString(file));
    seam.SetFileName("short.txt");
    EXPECT_EQ(dialog.Label_FileName->text(), QStringLiteral("short.txt"));
    seam.Close();
}

} // namespace
} // namespace bs::test
