// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/TrayIcon.h"

#include <QCursor>
#include <QMenu>

#include "common/Cp1252.h"
#include "desktop/DesktopTray.h"

namespace bs {
namespace {

TTrayIcon::BackendFactory& Factory() {
    // A function-local static, made on first use and read by every TTrayIcon made afterwards.
    static TTrayIcon::BackendFactory factory;
    return factory;
}

} // namespace

void TTrayIcon::SetBackendFactory(BackendFactory factory) {
    Factory() = std::move(factory);
}

TTrayIcon::TTrayIcon(QObject* owner)
    : QObject(owner), backend_(Factory() ? Factory()() : MakeDesktopTray()) {
    backend_->notify = [this](TrayMouse mouse) { Notify(mouse); };
    backend_->availabilityChanged = [this] { emit AvailabilityChanged(); };
}

TTrayIcon::~TTrayIcon() {
    // Only an added icon is removed from the notification area.
    if (active_)
        backend_->Delete();
    // Cleared so that the backend, destroyed right after this body, cannot call back into the
    // object being destroyed.
    backend_->notify = nullptr;
    backend_->availabilityChanged = nullptr;
}

void TTrayIcon::SetActive(bool active) {
    if (active == active_)
        return;
    active_ = active;
    if (active_)
        Add();
    else
        backend_->Delete();
}

void TTrayIcon::SetIcon(const QIcon& icon) {
    // Copies of the same QIcon share a cache key, so setting the same icon again sends nothing.
    if (icon.cacheKey() == icon_.cacheKey())
        return;
    icon_ = icon;
    Modify();
}

void TTrayIcon::SetToolTip(const std::string& text) {
    // In code page 1252 one byte is one character, so a 100-character text keeps its first 62.
    toolTip_ = text.substr(0, kToolTipMax);
    Modify();
}

void TTrayIcon::SetPopupMenu(QMenu* menu) {
    popupMenu_ = menu;
    // The backend's answer decides whether RightClick shows the menu itself.
    backendShowsMenu_ = backend_->SetMenu(menu);
}

bool TTrayIcon::Available() const {
    return backend_->Available();
}

void TTrayIcon::Add() {
    backend_->Add(icon_, QString::fromStdString(Cp1252ToUtf8(toolTip_)));
    // A tooltip set right after the add (while it was still empty) is delivered once the
    // event loop runs.
    if (toolTip_.empty())
        QMetaObject::invokeMethod(this, &TTrayIcon::RefreshToolTip, Qt::QueuedConnection);
}

void TTrayIcon::Modify() {
    // While the icon is inactive, changes are only stored; Add sends the latest icon and tooltip.
    if (active_)
        backend_->Modify(icon_, QString::fromStdString(Cp1252ToUtf8(toolTip_)));
}

void TTrayIcon::RefreshToolTip() {
    // Sends the stored tooltip to the backend again, through Modify.
    SetToolTip(toolTip_);
}

void TTrayIcon::Notify(TrayMouse mouse) {
    switch (mouse) {
    case TrayMouse::LeftButtonUp:
        if (OnClick)
            OnClick(this);
        break;
    case TrayMouse::LeftDoubleClick:
        if (OnDblClick)
            OnDblClick(this);
        break;
    case TrayMouse::RightButtonUp:
        RightClick();
        break;
    case TrayMouse::Activate:
        if (OnActivate)
            OnActivate(this);
        break;
    case TrayMouse::Other:
        break;
    }
}

void TTrayIcon::RightClick() {
    // Read once, so the menu and OnRightClick see the same point; the menu is shown before
    // OnRightClick runs.
    const QPoint cursor = QCursor::pos();
    if (popupMenu_ && !backendShowsMenu_)
        popupMenu_->exec(cursor); // returns when the menu has closed
    if (OnRightClick)
        OnRightClick(this, Qt::RightButton, Qt::NoModifier, cursor.x(), cursor.y());
}

} // namespace bs
