// SPDX-License-Identifier: GPL-3.0-or-later
#include <QImage>
#include <gtest/gtest.h>
#include <string>

#include "ui/common/MaskedDraw.h"
#include "ui/common/Resources.h"

namespace bs::test {
namespace {

// Builds a solid RGB32 image of w x h pixels in one colour. Every test here starts its canvases,
// masks and pictures from it, so each pixel value is known before an operation runs.
QImage Filled(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(MaskedDrawTest, AndWithTheMaskThenOrWithThePicturePutsItOverAnyBackground) {
    // A 2 x 1 picture: its left pixel is part of the picture, its right one is not.
    QImage mask = Filled(2, 1, Qt::white);
    // Black in the mask marks the picture's own pixel. ANDing a canvas pixel with zero clears it,
    // and the OR that follows then leaves exactly the picture's colour. The white mask pixel ANDs
    // to the background unchanged, and the picture's black there ORs to nothing.
    mask.setPixelColor(0, 0, Qt::black);
    QImage picture = Filled(2, 1, Qt::black);
    picture.setPixelColor(0, 0, QColor(214, 24, 24));

    // Light, dark and middling backgrounds show that the result inside the shape does not depend
    // on what lay beneath it.
    for (QColor background : {QColor(240, 240, 240), QColor(0, 0, 128), QColor(51, 102, 153)}) {
        QImage canvas = Filled(4, 3, background);
        // Placed at (1,1), the picture's left pixel lands on canvas (1,1) and its right one on
        // (2,1); (0,0) lies outside it entirely.
        DrawMasked(canvas, QPoint(1, 1), mask, picture);
        EXPECT_EQ(canvas.pixelColor(1, 1), QColor(214, 24, 24));
        EXPECT_EQ(canvas.pixelColor(2, 1), background); // around the picture: untouched
        EXPECT_EQ(canvas.pixelColor(0, 0), background);
    }
}

TEST(MaskedDrawTest, RasterOperationsCombineBitsAndClipAtTheEdge) {
    QImage canvas = Filled(2, 2, QColor(0xF0, 0x0F, 0xAA));
    // Worked AND per channel: 0xF0 & 0x3C = 0x30, 0x0F & 0xFF = 0x0F, 0xAA & 0x0F = 0x0A. The 3 x
    // 3 source at (1,1) overhangs the 2 x 2 canvas, so only canvas (1,1) is inside it and the rest
    // is clipped without error.
    CombineAnd(canvas, QPoint(1, 1), Filled(3, 3, QColor(0x3C, 0xFF, 0x0F)));
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(0x30, 0x0F, 0x0A));
    EXPECT_EQ(canvas.pixelColor(0, 0), QColor(0xF0, 0x0F, 0xAA));
    // Worked OR at (0,0): 0xF0 | 0x0F = 0xFF, 0x0F | 0xF0 = 0xFF, 0xAA | 0x05 = 0xAF.
    CombineOr(canvas, QPoint(0, 0), Filled(1, 1, QColor(0x0F, 0xF0, 0x05)));
    EXPECT_EQ(canvas.pixelColor(0, 0), QColor(0xFF, 0xFF, 0xAF));
}

TEST(MaskedDrawTest, FinerPicturesCombineWithAllTheirPixelsAtTheirPlace) {
    // A 2x canvas of 4 x 3 and a 2x picture of 2 x 1 in the windows' coordinates.
    QImage canvas = Filled(8, 6, QColor(240, 240, 240));
    // With a device pixel ratio of 2, the 8 x 6 image stands for 4 x 3 logical pixels. Positions
    // handed to DrawMasked and CombineOr are logical.
    canvas.setDevicePixelRatio(2);
    QImage mask = Filled(4, 2, Qt::white);
    QImage picture = Filled(4, 2, Qt::black);
    mask.setPixelColor(0, 0, Qt::black); // one pixel of the finer grid only
    picture.setPixelColor(0, 0, QColor(214, 24, 24));
    mask.setDevicePixelRatio(2);
    picture.setDevicePixelRatio(2);

    // Logical (1,1) is physical (2,2). The mask's one black pixel covers a single physical pixel,
    // so only (2,2) takes the picture's colour while (3,2) and (2,3) keep the background.
    DrawMasked(canvas, QPoint(1, 1), mask, picture);
    // The canvas keeps its ratio and physical size after drawing, so DrawMasked neither rescales
    // nor replaces it.
    EXPECT_EQ(canvas.devicePixelRatio(), 2.0);
    EXPECT_EQ(canvas.size(), QSize(8, 6));
    EXPECT_EQ(canvas.pixelColor(2, 2), QColor(214, 24, 24));
    EXPECT_EQ(canvas.pixelColor(3, 2), QColor(240, 240, 240)); // not pixel-doubled
    EXPECT_EQ(canvas.pixelColor(2, 3), QColor(240, 240, 240));
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(240, 240, 240));

    // A picture of the normal size on a finer canvas covers the same place.
    QImage coarse = Filled(1, 1, QColor(0x0F, 0x0F, 0x0F));
    // A ratio-1 image of 1 x 1 at logical (3,2) covers the physical block (6,4) to (7,5). Each
    // channel is 240 = 0xF0, and 0xF0 | 0x0F = 0xFF. Physical (5,5) lies in logical (2,2) and is
    // untouched.
    CombineOr(canvas, QPoint(3, 2), coarse);
    EXPECT_EQ(canvas.pixelColor(6, 4), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(canvas.pixelColor(7, 5), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(canvas.pixelColor(5, 5), QColor(240, 240, 240));
}

// Parameterised by the scale k, which the instantiation below sets to 1 and 2.
class ResourcePicturesTest : public ::testing::TestWithParam<int> {};

TEST_P(ResourcePicturesTest, FollowTheMaskConvention) {
    const int k = GetParam();
    struct Pair {
        const char* picture;
        const char* mask;
        QSize size;
    } pairs[] = {{"LOGO", "LOGO_MASK", QSize(368, 35)},
                 {"LOCKED", "LOCKED_MASK", QSize(16, 16)},
                 {"UNLOCKED", "LOCKED_MASK", QSize(16, 16)},
                 {"INCOMPLETE", "LOCKED_MASK", QSize(16, 16)},
                 {"HARDDISK_0", "HARDDISK_0_MASK", QSize(32, 32)},
                 {"HARDDISK_8", "HARDDISK_8_MASK", QSize(32, 32)}};
    for (const Pair& p : pairs) {
        const QImage picture = LoadBitmap(p.picture, k);
        const QImage mask = LoadBitmap(p.mask, k);
        // The sizes are stated in logical pixels and scaled by k, so one table serves both scales.
        ASSERT_EQ(picture.size(), p.size * k) << p.picture;
        ASSERT_EQ(mask.size(), p.size * k) << p.mask;
        EXPECT_EQ(picture.devicePixelRatio(), k) << p.picture;
        EXPECT_EQ(LogicalSize(picture), p.size) << p.picture;
        int inside = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                // The alpha byte is masked off so that only the RGB bits, which the raster
                // operations combine, are compared.
                const QRgb m = mask.pixel(x, y) & 0xFFFFFF;
                ASSERT_TRUE(m == 0 || m == 0xFFFFFF) << p.mask << " " << x << "," << y;
                // Where the mask is white the canvas survives the AND, so the picture must be zero
                // there or the OR would tint the background.
                if (m == 0xFFFFFF)
                    ASSERT_EQ(picture.pixel(x, y) & 0xFFFFFF, 0u) << p.picture << " " << x;
                else
                    ++inside;
            }
        // inside counts the black mask pixels. A mask with none would draw nothing at all.
        EXPECT_GT(inside, 0) << p.mask;
    }
    // The state pictures: red, green and amber octagons with a white mark, sharing one mask.
    const QImage locked = LoadBitmap("LOCKED", k);
    const QImage unlocked = LoadBitmap("UNLOCKED", k);
    const QImage incomplete = LoadBitmap("INCOMPLETE", k);
    // The samples sit at logical (3,8), scaled by k, so both scales probe the same spot.
    // Thresholds rather than exact colours tell red, green and amber apart.
    EXPECT_GT(locked.pixelColor(3 * k, 8 * k).red(), 150);
    EXPECT_LT(locked.pixelColor(3 * k, 8 * k).green(), 80);
    EXPECT_GT(unlocked.pixelColor(3 * k, 8 * k).green(), 120);
    EXPECT_LT(unlocked.pixelColor(3 * k, 8 * k).red(), 80);
    EXPECT_GT(incomplete.pixelColor(3 * k, 8 * k).red(), 200);
    EXPECT_GT(incomplete.pixelColor(3 * k, 8 * k).green(), 100);
    // Logical (7,5) lies on the white mark and must be pure white.
    EXPECT_EQ(locked.pixelColor(7 * k, 5 * k), QColor(Qt::white));
    EXPECT_EQ(LoadBitmap("RAPANUI", k).size(), QSize(98, 156) * k);
    EXPECT_EQ(LoadPicture("REPLACE", k).size(), QSize(49, 49) * k);
}

// Counts the aligned 2 x 2 blocks whose four pixels are not all equal. An image enlarged from
// scale 1 has none, so more than 4 shows the finer grid was drawn on its own.
TEST(MaskedDrawTest, TheFinerPicturesAreDrawnAnewNotEnlarged) {
    // An enlarged picture repeats every pixel in 2 x 2 blocks; a picture drawn at the finer
    // grid has edges inside such blocks (the octagon's slants, the logo's rounded letters).
    for (const char* name : {"LOCKED_MASK", "LOGO_MASK", "HARDDISK_0_MASK", "RAPANUI"}) {
        const QImage picture = LoadBitmap(name, 2);
        ASSERT_EQ(picture.devicePixelRatio(), 2.0) << name;
        int split = 0;
        // Stepping by 2 keeps the blocks aligned. The y + 1 and x + 1 bounds keep the reads inside
        // an image of odd size.
        for (int y = 0; y + 1 < picture.height(); y += 2)
            for (int x = 0; x + 1 < picture.width(); x += 2) {
                const QRgb c = picture.pixel(x, y);
                // A true comparison adds 1, so each block counts at most once.
                split += picture.pixel(x + 1, y) != c || picture.pixel(x, y + 1) != c ||
                         picture.pixel(x + 1, y + 1) != c;
            }
        EXPECT_GT(split, 4) << name;
    }
}

TEST_P(ResourcePicturesTest, TheReplacePictureIsTransparentAroundThePages) {
    const int k = GetParam();
    const QImage picture = LoadPicture("REPLACE", k);
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.hasAlphaChannel());
    // last is the last physical index on either axis: 48 at k = 1 and 97 at k = 2.
    const int last = 49 * k - 1;
    for (QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
        EXPECT_EQ(qAlpha(picture.pixel(corner)), 0) << corner.x() << "," << corner.y();
    // The pages themselves are opaque.
    EXPECT_EQ(qAlpha(picture.pixel(10 * k, 20 * k)), 255);
}

INSTANTIATE_TEST_SUITE_P(Scales, ResourcePicturesTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Names the instances x1 and x2 after the scale.
                             return "x" + std::to_string(info.param);
                         });

} // namespace
} // namespace bs::test
