#include "ui/common/MaskedDraw.h"

#include <QPainter>

namespace bs {
namespace {

void Combine(QImage& dst, QPoint at, const QImage& src, QPainter::CompositionMode mode) {
    if (dst.isNull() || src.isNull())
        return;
    if (dst.format() != QImage::Format_RGB32)
        dst = dst.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&dst);
    painter.setCompositionMode(mode);
    painter.drawImage(
        at, src.format() == QImage::Format_RGB32 ? src : src.convertToFormat(QImage::Format_RGB32));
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
