// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/MaskedDraw.h"

#include <QPainter>

namespace bs {
namespace {

void Combine(QImage& dst, QPoint at, const QImage& src, QPainter::CompositionMode mode) {
    if (dst.isNull() || src.isNull())
        return;
    if (dst.format() != QImage::Format_RGB32)
        dst = dst.convertToFormat(QImage::Format_RGB32);
    // The raster operations work pixel for pixel, so the painter must not scale: both pictures
    // are combined in pixels, the position taken from the windows' coordinates.
    const qreal ratio = dst.devicePixelRatio();
    QImage source =
        src.format() == QImage::Format_RGB32 ? src : src.convertToFormat(QImage::Format_RGB32);
    if (source.devicePixelRatio() != ratio)
        source = source.scaled((source.deviceIndependentSize() * ratio).toSize());
    source.setDevicePixelRatio(1);
    dst.setDevicePixelRatio(1);
    {
        QPainter painter(&dst);
        painter.setCompositionMode(mode);
        painter.drawImage((QPointF(at) * ratio).toPoint(), source);
    }
    dst.setDevicePixelRatio(ratio);
}

} // namespace

void CombineAnd(QImage& dst, QPoint at, const QImage& src) {
    Combine(dst, at, src, QPainter::RasterOp_SourceAndDestination);
}

void CombineOr(QImage& dst, QPoint at, const QImage& src) {
    Combine(dst, at, src, QPainter::RasterOp_SourceOrDestination);
}

void DrawMasked(QImage& dst, QPoint at, const QImage& mask, const QImage& picture) {
    CombineAnd(dst, at, mask);
    CombineOr(dst, at, picture);
}

} // namespace bs
