// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/GaugeAccessible.h"

#include "ui/common/Gauge.h"

namespace bs {
namespace {

// Only a widget whose class name is bs::TGauge gets a TGaugeAccessible; for every other object the
// factory gives nullptr, leaving it to Qt's other interfaces.
QAccessibleInterface* GaugeFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("bs::TGauge") && object && object->isWidgetType())
        return new TGaugeAccessible(static_cast<TGauge*>(object));
    return nullptr;
}

} // namespace

TGaugeAccessible::TGaugeAccessible(TGauge* gauge)
    : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

TGauge* TGaugeAccessible::Gauge() const {
    return static_cast<TGauge*>(widget());
}

void* TGaugeAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The value interface is this object itself, so a screen reader can ask for the progress and
    // its range; other interface types go to the widget base.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TGaugeAccessible::text(QAccessible::Text t) const {
    switch (t) {
    case QAccessible::Name: {
        const QString name = QAccessibleWidget::text(t);
        return name.isEmpty() ? Gauge()->window()->windowTitle() : name;
    }
    case QAccessible::Value:
        // Read as the whole percentage: progress 30 of 120 reads 25%.
        return QStringLiteral("%1%").arg(Gauge()->PercentDone());
    default:
        return QAccessibleWidget::text(t);
    }
}

QVariant TGaugeAccessible::currentValue() const {
    return Gauge()->Progress();
}

QVariant TGaugeAccessible::maximumValue() const {
    return Gauge()->MaxValue();
}

QVariant TGaugeAccessible::minimumValue() const {
    return 0;
}

QVariant TGaugeAccessible::minimumStepSize() const {
    return 1;
}

void InstallGaugeAccessible() {
    // A function-local static is initialised once, so the factory is installed a single time
    // however many gauges are built.
    static const bool installed = [] {
        QAccessible::installFactory(GaugeFactory);
        return true;
    }();
    (void)installed;
}

} // namespace bs
