// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The gauge as a screen reader knows it: a progress bar whose value is the work done, from 0
// to the gauge's maximum, read out as a percentage.
#include <QAccessibleWidget>

namespace bs {

class TGauge;

class TGaugeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TGaugeAccessible(TGauge* gauge);

    void* interface_cast(QAccessible::InterfaceType type) override;
    // The name is the accessible name given to the gauge, else its window's title.
    QString text(QAccessible::Text t) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant&) override {} // the user does not set it
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    TGauge* Gauge() const;
};

// Makes the gauge's interface known to Qt's accessibility (once per process).
void InstallGaugeAccessible();

} // namespace bs
