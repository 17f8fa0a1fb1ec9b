// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TImage: a picture control. It shows its picture at its top-left corner, or stretched over
// the whole control, and reports a double-click.
#include <QImage>
#include <QWidget>

namespace bs {

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture); // repaints when the picture changed
    bool Stretch = false;

signals:
    void DblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage picture_;
};

} // namespace bs
