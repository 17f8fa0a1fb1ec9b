// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace bs {

void CentreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // No screen at all: the window stays where it is.
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // The frame includes the title bar and borders; e.g. a screen 1920 wide at x 0 and a frame 400
    // wide give left 760.
    const QSize outer = window->frameGeometry().size();
    window->move(area.x() + (area.width() - outer.width()) / 2,
                 area.y() + (area.height() - outer.height()) / 2);
}

} // namespace bs
