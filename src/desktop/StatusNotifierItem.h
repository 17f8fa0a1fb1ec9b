// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TStatusNotifierItem: the tray icon as a status-notifier item on the session bus, the kind of
// notification area that KDE Plasma and GNOME's AppIndicator extension offer (on X11 and on
// Wayland alike). The item and its menu are served under a name of their own; the item is
// registered with the org.kde.StatusNotifierWatcher whenever one appears, however late (a panel
// that starts after the program, or restarts). The watcher is followed through the bus's
// name-owner signals on the one session connection: nothing is polled.
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include "desktop/DBusMenuTypes.h"

class QDBusServiceWatcher;
class QMenu;

namespace bs {

class TDBusMenu;

class TStatusNotifierItem : public QObject {
    Q_OBJECT
public:
    static constexpr const char* WatcherService = "org.kde.StatusNotifierWatcher";

    explicit TStatusNotifierItem(QDBusConnection bus, QObject* parent = nullptr);
    ~TStatusNotifierItem() override;

    void SetIcon(const QIcon& icon);
    void SetToolTip(const QString& text);
    void SetMenu(QMenu* menu);

    // The item is wanted on the desktop (registered now or as soon as a watcher appears), or
    // not (its name is given up, which takes it off the desktop).
    void Show();
    void Hide();

    // A watcher with a host that draws items is there (and the item, when wanted, registered).
    bool Available() const;
    bool WatcherPresent() const { return watcherPresent_; }
    bool Registered() const { return registered_; }
    QString ServiceName() const { return serviceName_; }

    // What the adaptor answers.
    QString Title() const { return QStringLiteral("Brackenshade"); }
    SniPixmapList IconPixmap() const { return pixmaps_; }
    SniToolTip ToolTip() const;
    QDBusObjectPath MenuPath() const;
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);

signals:
    // A left click (Activate) or a middle click (SecondaryActivate) on the item.
    void Activated();
    // The host has no menu of its own and asks the program to show it.
    void ContextMenuRequested(QPoint at);
    void AvailabilityChanged();
    // For the adaptor.
    void NewIcon();
    void NewToolTip();

private slots:
    // The watcher's signals.
    void HostRegistered();
    void HostUnregistered();

private:
    void WatcherOwnerChanged(const QString& newOwner);
    void Register();
    void ReadHostRegistered();
    void SetState(bool watcher, bool registered, bool host);
    bool Export();

    QDBusConnection bus_;
    QString serviceName_;
    QDBusServiceWatcher* watch_ = nullptr;
    QObject* itemObject_ = nullptr;
    TDBusMenu* menu_ = nullptr;
    bool exported_ = false;
    bool wanted_ = false;
    bool watcherPresent_ = false;
    bool registered_ = false;
    bool hostRegistered_ = false;
    // Counts the registrations sent, so that a late answer to an old one is ignored.
    int registration_ = 0;
    QIcon icon_;
    SniPixmapList pixmaps_;
    QString toolTip_;
};

class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ Category)
    Q_PROPERTY(QString Id READ Id)
    Q_PROPERTY(QString Title READ Title)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(int WindowId READ WindowId)
    Q_PROPERTY(QString IconName READ IconName)
    Q_PROPERTY(bs::SniPixmapList IconPixmap READ IconPixmap)
    Q_PROPERTY(QString OverlayIconName READ OverlayIconName)
    Q_PROPERTY(bs::SniPixmapList OverlayIconPixmap READ OverlayIconPixmap)
    Q_PROPERTY(QString AttentionIconName READ AttentionIconName)
    Q_PROPERTY(bs::SniPixmapList AttentionIconPixmap READ AttentionIconPixmap)
    Q_PROPERTY(bs::SniToolTip ToolTip READ ToolTip)
    Q_PROPERTY(bool ItemIsMenu READ ItemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ Menu)
public:
    StatusNotifierItemAdaptor(QObject* object, TStatusNotifierItem* item);

    QString Category() const { return QStringLiteral("ApplicationStatus"); }
    QString Id() const { return QStringLiteral("brackenshade"); }
    QString Title() const { return item_->Title(); }
    QString Status() const { return QStringLiteral("Active"); }
    int WindowId() const { return 0; }
    QString IconName() const { return {}; }
    SniPixmapList IconPixmap() const { return item_->IconPixmap(); }
    QString OverlayIconName() const { return {}; }
    SniPixmapList OverlayIconPixmap() const { return {}; }
    QString AttentionIconName() const { return {}; }
    SniPixmapList AttentionIconPixmap() const { return {}; }
    SniToolTip ToolTip() const { return item_->ToolTip(); }
    // A left click activates the program; the menu is for the right click.
    bool ItemIsMenu() const { return false; }
    QDBusObjectPath Menu() const { return item_->MenuPath(); }

public slots:
    void Activate(int x, int y) { item_->Activate(x, y); }
    void SecondaryActivate(int x, int y) { item_->SecondaryActivate(x, y); }
    void ContextMenu(int x, int y) { item_->ContextMenu(x, y); }
    void Scroll(int, const QString&) {}

signals:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    TStatusNotifierItem* item_;
};

} // namespace bs
