// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TTrayIcon: one icon in the desktop's notification area (status notifier or system tray),
// with its tooltip, its click, double-click and right-click, and a pop-up menu.
//
// The notification area is reached through a TrayBackend. The default one offers the icon as a
// status-notifier item on the session bus whenever a watcher is there (however late it comes),
// and otherwise, on X11 only, to the XEmbed system tray. Tests install their own backend to
// see every call.
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

namespace bs {

// What the notification area reports about the mouse on the icon. Activate is a status-notifier
// host's own word for a single left (or middle) click: such hosts know no double-click.
enum class TrayMouse { LeftButtonUp, LeftDoubleClick, RightButtonUp, Activate, Other };

class TrayBackend {
public:
    virtual ~TrayBackend() = default;
    // Whether the desktop has a notification area at all.
    virtual bool Available() const = 0;
    virtual bool Add(const QIcon& icon, const QString& toolTip) = 0;
    virtual bool Modify(const QIcon& icon, const QString& toolTip) = 0;
    virtual bool Delete() = 0;
    // Hands the pop-up menu to the backend; true when the notification area shows it itself on
    // a right click (then the component does not show it again).
    virtual bool SetMenu(QMenu* menu) = 0;

    // Set by the component: the mouse notifications, and a notification area that appeared or
    // went away.
    std::function<void(TrayMouse)> notify;
    std::function<void()> availabilityChanged;
};

class TTrayIcon : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kToolTipMax = 62;

    explicit TTrayIcon(QObject* owner = nullptr);
    ~TTrayIcon() override;

    bool Active() const { return active_; }
    // Adds the icon (true) or removes it (false); the same value again does nothing.
    void SetActive(bool active);

    const QIcon& Icon() const { return icon_; }
    void SetIcon(const QIcon& icon);

    // Code page 1252, cut to its first 62 characters.
    const std::string& ToolTip() const { return toolTip_; }
    void SetToolTip(const std::string& text);

    QMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(QMenu* menu);

    std::function<void(TTrayIcon*)> OnClick;
    std::function<void(TTrayIcon*)> OnDblClick;
    // A status-notifier host activated the icon (its single click).
    std::function<void(TTrayIcon*)> OnActivate;
    std::function<void(TTrayIcon*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)>
        OnRightClick;

    // Whether the desktop has a notification area: without one the icon cannot be seen.
    bool Available() const;

    // A mouse notification from the notification area.
    void Notify(TrayMouse mouse);

    // The backend every new component gets (tests); null restores the desktop's own.
    using BackendFactory = std::function<std::unique_ptr<TrayBackend>()>;
    static void SetBackendFactory(BackendFactory factory);

    TrayBackend& Backend() { return *backend_; }

signals:
    // The notification area appeared or went away (Available() tells which).
    void AvailabilityChanged();

private:
    void Add();
    void Modify();
    void RefreshToolTip();
    void RightClick();

    std::unique_ptr<TrayBackend> backend_;
    bool active_ = false;
    QIcon icon_;
    std::string toolTip_;
    QPointer<QMenu> popupMenu_;
    bool backendShowsMenu_ = false;
};

} // namespace bs
