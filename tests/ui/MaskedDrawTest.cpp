#include <QImage>
#include <gtest/gtest.h>

#include "ui/common/MaskedDraw.h"
#include "ui/common/Resources.h"

namespace bs::test {
namespace {

QImage Filled(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(MaskedDrawTest, AndWithTheMaskThenOrWithThePicturePutsItOverAnyBackground) {
    // A 2 x 1 picture: its left pixel is part of the picture, its right one is not.
    QImage mask = Filled(2, 1, Qt::white);
    mask.setPixelColor(0, 0, Qt::black);
    QImage picture = Filled(2, 1, Qt::black);
    picture.setPixelColor(0, 0, QColor(214, 24, 24));

    for (QColor background : {QColor(240, 240, 240), QColor(0, 0, 128), QColor(51, 102, 153)}) {
        QImage canvas = Filled(4, 3, background);
        DrawMasked(canvas, QPoint(1, 1), mask, picture);
        EXPECT_EQ(canvas.pixelColor(1, 1), QColor(214, 24, 24));
        EXPECT_EQ(canvas.pixelColor(2, 1), background); // around the picture: untouched
        EXPECT_EQ(canvas.pixelColor(0, 0), background);
    }
}

TEST(MaskedDrawTest, RasterOperationsCombineBitsAndClipAtTheEdge) {
    QImage canvas = Filled(2, 2, QColor(0xF0, 0x0F, 0xAA));
    CombineAnd(canvas, QPoint(1, 1), Filled(3, 3, QColor(0x3C, 0xFF, 0x0F)));
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(0x30, 0x0F, 0x0A));
    EXPECT_EQ(canvas.pixelColor(0, 0), QColor(0xF0, 0x0F, 0xAA));
    CombineOr(canvas, QPoint(0, 0), Filled(1, 1, QColor(0x0F, 0xF0, 0x05)));
    EXPECT_EQ(canvas.pixelColor(0, 0), QColor(0xFF, 0xFF, 0xAF));
}

TEST(MaskedDrawTest, ResourcePicturesFollowTheMaskConvention) {
    struct Pair {
        const char* picture;
        const char* mask;
        QSize size;
    } pairs[] = {{"LOGO", "LOGO_MASK", QSize(368, 35)},
                 {"LOCKED", "LOCKED_MASK", QSize(16, 16)},
                 {"UNLOCKED", "LOCKED_MASK", QSize(16, 16)},
                 {"HARDDISK_0", "HARDDISK_0_MASK", QSize(32, 32)},
                 {"HARDDISK_8", "HARDDISK_8_MASK", QSize(32, 32)}};
    for (const Pair& p : pairs) {
        const QImage picture = LoadBitmap(p.picture);
        const QImage mask = LoadBitmap(p.mask);
        ASSERT_EQ(picture.size(), p.size) << p.picture;
        ASSERT_EQ(mask.size(), p.size) << p.mask;
        int inside = 0;
        for (int y = 0; y < p.size.height(); ++y)
            for (int x = 0; x < p.size.width(); ++x) {
                const QRgb m = mask.pixel(x, y) & 0xFFFFFF;
                ASSERT_TRUE(m == 0 || m == 0xFFFFFF) << p.mask << " " << x << "," << y;
                if (m == 0xFFFFFF)
                    ASSERT_EQ(picture.pixel(x, y) & 0xFFFFFF, 0u) << p.picture << " " << x;
                else
                    ++inside;
            }
        EXPECT_GT(inside, 0) << p.mask;
    }
    // The state pictures: red and green octagons with a white mark, sharing one mask.
    const QImage locked = LoadBitmap("LOCKED");
    const QImage unlocked = LoadBitmap("UNLOCKED");
    EXPECT_GT(locked.pixelColor(3, 8).red(), 150);
    EXPECT_LT(locked.pixelColor(3, 8).green(), 80);
    EXPECT_GT(unlocked.pixelColor(3, 8).green(), 120);
    EXPECT_LT(unlocked.pixelColor(3, 8).red(), 80);
    EXPECT_EQ(locked.pixelColor(7, 5), QColor(Qt::white));
    EXPECT_EQ(LoadBitmap("RAPANUI").size(), QSize(98, 156));
    EXPECT_EQ(LoadBitmap("REPLACE").size(), QSize(49, 49));
}

} // namespace
} // namespace bs::test
