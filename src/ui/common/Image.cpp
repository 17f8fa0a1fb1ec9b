// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/Image.h"

#include <QMouseEvent>
#include <QPainter>

namespace bs {

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::SetPicture(const QImage& picture) {
    if (picture == picture_)
        return;
    picture_ = picture;
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    if (picture_.isNull())
        return;
    QPainter painter(this);
    // A 2x picture on a screen of scale 1 is made smaller: smoothly, not by dropping pixels.
    if (!qFuzzyCompare(picture_.devicePixelRatio(), devicePixelRatioF()))
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (Stretch)
        painter.drawImage(rect(), picture_);
    else
        painter.drawImage(QPoint(0, 0), picture_);
}

void TImage::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit DblClick();
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace bs
