// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps every dialog of the program above the window it belongs to. Most dialogs and message
// boxes are made without a parent (they live as long as the program, or are owned by "the
// application"); without a transient parent the window manager may put the main window over
// them, hiding a progress dialog's Cancel button behind a disabled window. While a
// DialogOwnership exists, each such dialog is made transient for its owner just before it
// appears.
#include <QObject>

class QWidget;

namespace bs {

// The window a dialog that is about to appear belongs to: the modal dialog on top (a box
// opened from the configuration dialog belongs to it), else the main window while it is on
// screen and not minimised, else none (a dialog opened from the tray stands on its own).
QWidget* DialogOwner(const QWidget* dialog);

// Makes `dialog` transient for `owner`'s window (nullptr: for none).
void KeepAbove(QWidget* dialog, QWidget* owner);

class DialogOwnership : public QObject {
public:
    DialogOwnership();
    ~DialogOwnership() override;
    DialogOwnership(const DialogOwnership&) = delete;
    DialogOwnership& operator=(const DialogOwnership&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace bs
