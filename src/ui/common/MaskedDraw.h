// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Masked drawing with raster operations: a picture is put over any background by combining its
// mask with AND (black where the picture goes, white around it) and then the picture with OR
// (black outside). Works on 32-bit raster images, where Qt offers the raster operations.
// Positions are in the windows' coordinates; a picture with a device pixel ratio of 2 is
// combined with all its pixels into a canvas of the same ratio.
#include <QImage>
#include <QPoint>

namespace bs {

// dst := dst AND src, with src's top-left corner at `at` (clipped to dst).
void CombineAnd(QImage& dst, QPoint at, const QImage& src);
// dst := dst OR src.
void CombineOr(QImage& dst, QPoint at, const QImage& src);
// AND with the mask, then OR with the picture, both at `at`.
void DrawMasked(QImage& dst, QPoint at, const QImage& mask, const QImage& picture);

} // namespace bs
