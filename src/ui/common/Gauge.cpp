// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/Gauge.h"

#include <QAccessible>
#include <QPainter>
#include <algorithm>
#include <cstdint>

#include "ui/common/GaugeAccessible.h"

namespace bs {

TGauge::TGauge(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    InstallGaugeAccessible();
}

int TGauge::PercentDone() const {
    if (max_ == 0)
        return 0;
    // Widened to 64 bits so progress * 100 cannot overflow int; e.g. progress 7 of 9 gives 700 / 9
    // = 77, truncated.
    return static_cast<int>(static_cast<std::int64_t>(progress_) * 100 / max_);
}

bool TGauge::SetMaxValue(int maximum) {
    if (maximum < 0)
        return false;
    // Taken before the change so Changed can skip the redraw when the whole percentage is the
    // same.
    const int before = PercentDone();
    max_ = maximum;
    // Keeps progress within the new maximum; e.g. maximum 50 with progress 80 leaves progress 50.
    progress_ = std::min(progress_, max_);
    Changed(before);
    return true;
}

void TGauge::SetProgress(int progress) {
    const int before = PercentDone();
    progress_ = std::clamp(progress, 0, max_);
    Changed(before);
}

void TGauge::Changed(int oldPercent) {
    if (PercentDone() == oldPercent)
        return;
    ++redraws_;
    update();
    // A screen reader hears the new percentage, as the user sees it.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, progress_);
        QAccessible::updateAccessibility(&event);
    }
}

void TGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    // The bar scales the widget's width by the whole percentage: width 200 at 37% fills 74 pixels.
    const int filled = static_cast<int>(static_cast<std::int64_t>(width()) * PercentDone() / 100);
    if (filled > 0)
        painter.fillRect(QRect(0, 0, filled, height()), QColor(0, 0, 128));
}

} // namespace bs
