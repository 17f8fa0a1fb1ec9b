// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include "ui/common/Gauge.h"

namespace bs::test {
namespace {

// PercentDone truncates: max 3 and progress 1 give 100/3 = 33, and progress 2 gives 66. A maximum
// of 0 gives 0 whatever the progress. The last case expects 100, so the product 2147483647 * 100,
// which is beyond int's range, must be formed in a wider type.
TEST(GaugeTest, PercentIsProgressTimes100DivMaximumAndZeroForAnEmptyMaximum) {
    struct Case {
        int max, progress, percent;
    } cases[] = {
        {100, 0, 0},
        {100, 37, 37},
        {100, 100, 100},
        {3, 1, 33},
        {3, 2, 66},
        {7, 7, 100},
        {0, 0, 0},
        {0, 5, 0}, // an empty file: always empty
        {200000, 199999, 99},
        {2147483647, 2147483647, 100},
    };
    for (const Case& c : cases) {
        TGauge gauge;
        gauge.SetMaxValue(c.max);
        gauge.SetProgress(c.progress);
        EXPECT_EQ(gauge.PercentDone(), c.percent) << c.max << " " << c.progress;
    }
}

// Progress is kept within 0..MaxValue. Lowering the maximum pulls a larger progress down with it,
// so 8 becomes 5 here.
TEST(GaugeTest, ProgressIsClampedAndALowerMaximumLowersIt) {
    TGauge gauge;
    gauge.SetMaxValue(10);
    gauge.SetProgress(25);
    EXPECT_EQ(gauge.Progress(), 10);
    EXPECT_EQ(gauge.PercentDone(), 100);
    gauge.SetProgress(-4);
    EXPECT_EQ(gauge.Progress(), 0);
    gauge.SetProgress(8);
    gauge.SetMaxValue(5);
    EXPECT_EQ(gauge.Progress(), 5);
    EXPECT_EQ(gauge.PercentDone(), 100);
    // A negative maximum is refused and changes nothing.
    EXPECT_FALSE(gauge.SetMaxValue(-1));
    // The refused SetMaxValue(-1) leaves both the maximum and the clamped progress as they were.
    EXPECT_EQ(gauge.MaxValue(), 5);
    EXPECT_EQ(gauge.Progress(), 5);
}

TEST(GaugeTest, RedrawsOnlyWhenTheWholePercentChanges) {
    TGauge gauge;
    gauge.SetMaxValue(1000);
    const int before = gauge.RedrawRequests();
    // With a maximum of 1000, each step adds 0.1 %. The integer percent stays 0 until progress
    // reaches 10.
    for (int p = 1; p <= 9; ++p) // 0.1 % .. 0.9 %: still 0 %
        gauge.SetProgress(p);
    EXPECT_EQ(gauge.RedrawRequests(), before);
    gauge.SetProgress(10); // 1 %
    EXPECT_EQ(gauge.RedrawRequests(), before + 1);
    gauge.SetProgress(19);
    EXPECT_EQ(gauge.RedrawRequests(), before + 1);
    for (int p = 20; p <= 1000; ++p)
        gauge.SetProgress(p);
    // One redraw came at 1 %, and progress 20..1000 adds one for each of 2..100 %, which is 99
    // more, so 100 in all.
    EXPECT_EQ(gauge.RedrawRequests(), before + 100);
    // A new maximum that keeps the percentage does not redraw either.
    gauge.SetMaxValue(1000);
    EXPECT_EQ(gauge.RedrawRequests(), before + 100);
}

TEST(GaugeTest, DrawsANavyBarOnTheButtonFace) {
    TGauge gauge;
    gauge.resize(229, 11);
    gauge.SetMaxValue(4);
    gauge.SetProgress(1); // 25 %
    const QImage picture = gauge.grab().toImage();
    const QColor navy(0, 0, 128);
    const QColor face = gauge.palette().color(QPalette::Button);
    EXPECT_EQ(picture.pixelColor(0, 5), navy);
    // The bar width truncates 57.25 to 57, so columns 0..56 are navy and column 57 is the first of
    // the face.
    EXPECT_EQ(picture.pixelColor(56, 5), navy); // 229 * 25 / 100 = 57 columns
    EXPECT_EQ(picture.pixelColor(57, 5), face);
    EXPECT_EQ(picture.pixelColor(228, 10), face);

    // A maximum of 0 means 0 %, so no bar is drawn at all.
    gauge.SetMaxValue(0);
    const QImage empty = gauge.grab().toImage();
    EXPECT_EQ(empty.pixelColor(0, 5), face);
}

} // namespace
} // namespace bs::test
