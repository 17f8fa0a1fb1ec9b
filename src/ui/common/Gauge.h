// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TGauge: a horizontal bar gauge without text or border. The bar is navy on the button-face
// colour and covers (Progress * 100) div MaxValue percent of the width (0 when MaxValue is 0).
// It is redrawn only when that whole-number percentage changes.
#include <QWidget>

namespace bs {

class TGauge : public QWidget {
    Q_OBJECT
public:
    explicit TGauge(QWidget* parent = nullptr);

    int MaxValue() const { return max_; }
    int Progress() const { return progress_; }
    int PercentDone() const;

    // A maximum below 0 is refused (false; nothing changes). A maximum below the progress
    // lowers the progress to it.
    bool SetMaxValue(int maximum);
    // Clamped to 0 .. MaxValue.
    void SetProgress(int progress);

    // How many times the gauge asked to be redrawn (the percentage changed).
    int RedrawRequests() const { return redraws_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Changed(int oldPercent);

    int max_ = 100;
    int progress_ = 0;
    int redraws_ = 0;
};

} // namespace bs
