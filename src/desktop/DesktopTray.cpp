// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/DesktopTray.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

#if BRACKENSHADE_HAVE_DBUS
#include "desktop/StatusNotifierItem.h"
#endif
#if BRACKENSHADE_HAVE_XCB
#include "desktop/XEmbedTrayWatch.h"
#endif

namespace bs {
namespace {

bool OnX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The icon goes where the desktop can show it: to a status-notifier watcher whenever one is on
// the session bus (KDE Plasma, GNOME with its AppIndicator extension, on X11 and Wayland), else
// on X11 to the XEmbed system tray through Qt's icon, which is made only then. Qt decides once
// per process whether to speak the status-notifier protocol itself, so the program speaks it
// on its own and follows the watcher for as long as it runs; off X11 no X11 path is touched.
class DesktopTrayBackend : public TrayBackend {
public:
    DesktopTrayBackend() : onX11_(OnX11()) {
#if BRACKENSHADE_HAVE_DBUS
        sni_ = std::make_unique<TStatusNotifierItem>(QDBusConnection::sessionBus());
        QObject::connect(sni_.get(), &TStatusNotifierItem::AvailabilityChanged, &context_,
                         [this] { Changed(); });
        QObject::connect(sni_.get(), &TStatusNotifierItem::Activated, &context_, [this] {
            if (notify)
                notify(TrayMouse::Activate);
        });
        // A host without a menu of its own asks for ours at the pointer.
        QObject::connect(sni_.get(), &TStatusNotifierItem::ContextMenuRequested, &context_,
                         [this](QPoint at) {
                             if (menu_)
                                 menu_->popup(at);
                         });
#endif
#if BRACKENSHADE_HAVE_XCB
        if (onX11_) {
            xembed_ = std::make_unique<TXEmbedTrayWatch>();
            QObject::connect(xembed_.get(), &TXEmbedTrayWatch::PresenceChanged, &context_,
                             [this] { Changed(); });
        }
#endif
    }

    ~DesktopTrayBackend() override {
        // The watches may not call back into a backend that is going.
        context_.disconnect();
        xembedIcon_.reset();
    }

    bool Available() const override {
        return StatusNotifierAvailable() || XEmbedAvailable();
    }

    bool Add(const QIcon& icon, const QString& toolTip) override {
        wanted_ = true;
        return Modify(icon, toolTip);
    }

    bool Modify(const QIcon& icon, const QString& toolTip) override {
        const bool newIcon = icon.cacheKey() != icon_.cacheKey();
        icon_ = icon;
        toolTip_ = toolTip;
#if BRACKENSHADE_HAVE_DBUS
        if (newIcon)
            sni_->SetIcon(icon);
        sni_->SetToolTip(toolTip);
#else
        (void)newIcon;
#endif
        Place();
        return Available();
    }

    bool Delete() override {
        wanted_ = false;
        Place();
        return true;
    }

    bool SetMenu(QMenu* menu) override {
        menu_ = menu;
#if BRACKENSHADE_HAVE_DBUS
        sni_->SetMenu(menu);
#endif
        if (xembedIcon_)
            xembedIcon_->setContextMenu(menu);
        return menu != nullptr;
    }

private:
    bool WatcherPresent() const {
#if BRACKENSHADE_HAVE_DBUS
        return sni_->WatcherPresent();
#else
        return false;
#endif
    }

    bool StatusNotifierAvailable() const {
#if BRACKENSHADE_HAVE_DBUS
        return sni_->Available();
#else
        return false;
#endif
    }

    bool XEmbedAvailable() const {
        if (!onX11_)
            return false;
#if BRACKENSHADE_HAVE_XCB
        if (xembed_->Watching())
            return xembed_->Present();
#endif
        return QSystemTrayIcon::isSystemTrayAvailable();
    }

    // A notification area came or went: the icon moves, and the component is told.
    void Changed() {
        Place();
        if (availabilityChanged)
            availabilityChanged();
    }

    // The status-notifier item is offered whenever the icon is wanted (a watcher that comes
    // later takes it up); Qt's icon exists only on X11 while an XEmbed tray and no watcher is
    // there (Qt may make it a status-notifier item of its own, which must not stand beside
    // ours).
    void Place() {
#if BRACKENSHADE_HAVE_DBUS
        if (wanted_ && !icon_.isNull())
            sni_->Show();
        else
            sni_->Hide();
#endif
        const bool xembed =
            wanted_ && onX11_ && !icon_.isNull() && !WatcherPresent() && XEmbedAvailable();
        if (!xembed) {
            xembedIcon_.reset();
            return;
        }
        if (!xembedIcon_) {
            xembedIcon_ = std::make_unique<QSystemTrayIcon>();
            xembedIcon_->setContextMenu(menu_);
            QObject::connect(xembedIcon_.get(), &QSystemTrayIcon::activated, &context_,
                             [this](QSystemTrayIcon::ActivationReason reason) { Clicked(reason); });
        }
        xembedIcon_->setIcon(icon_);
        xembedIcon_->setToolTip(toolTip_);
        if (!xembedIcon_->isVisible())
            xembedIcon_->show();
    }

    void Clicked(QSystemTrayIcon::ActivationReason reason) {
        if (!notify)
            return;
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            notify(TrayMouse::LeftButtonUp);
            break;
        case QSystemTrayIcon::DoubleClick:
            notify(TrayMouse::LeftDoubleClick);
            break;
        case QSystemTrayIcon::Context:
            notify(TrayMouse::RightButtonUp);
            break;
        default:
            notify(TrayMouse::Other);
            break;
        }
    }

    const bool onX11_;
    QObject context_; // the receiver of every connection, cut when the backend goes
    bool wanted_ = false;
    QIcon icon_;
    QString toolTip_;
    QPointer<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> xembedIcon_;
#if BRACKENSHADE_HAVE_DBUS
    std::unique_ptr<TStatusNotifierItem> sni_;
#endif
#if BRACKENSHADE_HAVE_XCB
    std::unique_ptr<TXEmbedTrayWatch> xembed_;
#endif
};

} // namespace

std::unique_ptr<TrayBackend> MakeDesktopTray() {
    return std::make_unique<DesktopTrayBackend>();
}

} // namespace bs
