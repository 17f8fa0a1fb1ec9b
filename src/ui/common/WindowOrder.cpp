// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/common/WindowOrder.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "ui/common/Forms.h"
#include "ui/main/Mainwin.h"

namespace bs {
namespace {

bool IsParentlessDialog(const QWidget* widget) {
    return widget->isWindow() && widget->windowType() == Qt::Dialog && !widget->parentWidget();
}

// Whether `window` already stands above `dialog` (directly or through others): making the
// dialog transient for it would close a loop.
bool StandsAbove(const QWindow* window, const QWindow* dialog) {
    for (const QWindow* w = window; w; w = w->transientParent())
        if (w == dialog)
            return true;
    return false;
}

} // namespace

QWidget* DialogOwner(const QWidget* dialog) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != dialog && modal->isVisible())
        return modal;
    QWidget* main = Forms().Form_Main;
    if (main && main != dialog && main->isVisible() && !main->isMinimized())
        return main;
    return nullptr;
}

void KeepAbove(QWidget* dialog, QWidget* owner) {
    dialog->winId(); // the window handle exists from here on
    QWindow* handle = dialog->windowHandle();
    if (!handle)
        return;
    QWindow* ownerHandle = nullptr;
    if (owner) {
        owner->window()->winId();
        ownerHandle = owner->window()->windowHandle();
    }
    if (ownerHandle && StandsAbove(ownerHandle, handle))
        return;
    handle->setTransientParent(ownerHandle);
}

DialogOwnership::DialogOwnership() {
    qApp->installEventFilter(this);
}

DialogOwnership::~DialogOwnership() {
    qApp->removeEventFilter(this);
}

// A widget gets its show event just before its window is mapped, early enough for the window
// manager to see the owner.
bool DialogOwnership::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (IsParentlessDialog(widget))
            KeepAbove(widget, DialogOwner(widget));
    }
    return false;
}

} // namespace bs
