// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QImage>
#include <QTimer>
#include <QtEndian>

#include "desktop/DBusMenu.h"

namespace bs {
namespace {

// The item and its menu are registered at these two paths, and the destructor gives up the same
// two paths.
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kWatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");

// The sizes hosts ask for most; each is sent so that none has to scale a large picture down.
SniPixmapList Pixmaps(const QIcon& icon) {
    // A null icon gives an empty list, so hosts get no pixmap at all.
    SniPixmapList list;
    if (icon.isNull())
        return list;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        // A size the icon cannot provide gives a null image and is skipped, so the list may hold
        // fewer than six entries.
        QImage image = icon.pixmap(size, size).toImage();
        if (image.isNull())
            continue;
        // pixmap() need not return exactly size×size. Scaling fits the image into the box and
        // keeps its aspect ratio: for example, a 64×32 image in the 32 box becomes 32×16. That is
        // why width and height are read back from the result.
        image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32);
        SniPixmap pixmap;
        pixmap.width = image.width();
        pixmap.height = image.height();
        // Four bytes per pixel, so a 22×22 image takes 1936 bytes. The cast makes the
        // multiplication happen in qsizetype.
        pixmap.argb.resize(static_cast<qsizetype>(image.width()) * image.height() * 4);
        auto* out = reinterpret_cast<quint32*>(pixmap.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            // Format_ARGB32 keeps each pixel as one native 32-bit word. Writing that word
            // big-endian puts the bytes in the order A, R, G, B whatever the machine's byte order.
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                *out++ = qToBigEndian<quint32>(line[x]);
        }
        list.append(pixmap);
    }
    return list;
}

// One counter for the whole process, so that two items of the same process get different bus
// names. For example, the second item made in process 4321 gets a name ending in -4321-2.
int NextItemNumber() {
    static int number = 0;
    return ++number;
}

} // namespace

TStatusNotifierItem::TStatusNotifierItem(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)),
      serviceName_(QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(NextItemNumber())) {
    RegisterStatusNotifierTypes();
    menu_ = new TDBusMenu(this);
    // The menu's adaptor has menu_ as its parent, so registering menu_ with ExportAdaptors in
    // Export serves that adaptor at kMenuPath.
    new DBusMenuAdaptor(menu_);
    // The item's adaptor needs an object as its parent. That plain object, not the item, is what
    // Export registers at kItemPath.
    itemObject_ = new QObject(this);
    auto* adaptor = new StatusNotifierItemAdaptor(itemObject_, this);
    // The adaptor does not relay signals on its own, so NewIcon and NewToolTip reach the bus only
    // through these connections.
    connect(this, &TStatusNotifierItem::NewIcon, adaptor, &StatusNotifierItemAdaptor::NewIcon);
    connect(this, &TStatusNotifierItem::NewToolTip, adaptor,
            &StatusNotifierItemAdaptor::NewToolTip);
    // With no connection, nothing below is set up. No watcher is followed, Export fails, and Show
    // leaves the item off the bus.
    if (!bus_.isConnected())
        return; // no session bus: no item, and Available() stays false

    // An empty new owner means the watcher went; any other value is the new owner's name.
    watch_ = new QDBusServiceWatcher(QString::fromLatin1(WatcherService), bus_,
                                     QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watch_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                WatcherOwnerChanged(newOwner);
            });
    // HostRegistered and HostUnregistered ignore these signals while no watcher is known.
    bus_.connect(QString::fromLatin1(WatcherService), kWatcherPath, kWatcherInterface,
                 QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(HostRegistered()));
    bus_.connect(QString::fromLatin1(WatcherService), kWatcherPath, kWatcherInterface,
                 QStringLiteral("StatusNotifierHostUnregistered"), this, SLOT(HostUnregistered()));

    // Whether a watcher is there already; from now on the signals tell.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    ask << QString::fromLatin1(WatcherService);
    // Asked asynchronously so that the constructor does not wait on the bus.
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QString> reply = *call;
                // If the owner-change signal has already reported a watcher, that news is newer
                // and this answer is dropped. An error reply changes nothing, because the state
                // starts with no watcher.
                if (!reply.isError() && !watcherPresent_)
                    WatcherOwnerChanged(reply.value());
            });
}

TStatusNotifierItem::~TStatusNotifierItem() {
    // Only an exported item can have taken the name and registered the objects.
    if (exported_) {
        bus_.unregisterService(serviceName_);
        bus_.unregisterObject(kItemPath);
        bus_.unregisterObject(kMenuPath);
    }
}

void TStatusNotifierItem::SetIcon(const QIcon& icon) {
    // The pixmaps are made once here rather than on every property read by a host. NewIcon is sent
    // even when the icon is the same.
    icon_ = icon;
    pixmaps_ = Pixmaps(icon);
    emit NewIcon();
}

void TStatusNotifierItem::SetToolTip(const QString& text) {
    // An unchanged text sends no NewToolTip, so hosts are not made to fetch the tooltip again.
    if (text == toolTip_)
        return;
    toolTip_ = text;
    emit NewToolTip();
}

void TStatusNotifierItem::SetMenu(QMenu* menu) {
    menu_->SetMenu(menu);
}

SniToolTip TStatusNotifierItem::ToolTip() const {
    // Only the title is filled; the other fields keep SniToolTip's defaults.
    SniToolTip tip;
    tip.title = toolTip_;
    return tip;
}

QDBusObjectPath TStatusNotifierItem::MenuPath() const {
    // With no menu set, the item gives a path where nothing is registered instead of kMenuPath.
    return QDBusObjectPath(menu_->Menu() ? kMenuPath : QStringLiteral("/NO_DBUSMENU"));
}

// Answered first, run once the event loop is back: the window that comes up must not hold
// the host's call.
void TStatusNotifierItem::Activate(int, int) {
    QTimer::singleShot(0, this, &TStatusNotifierItem::Activated);
}

void TStatusNotifierItem::SecondaryActivate(int, int) {
    // A middle click is handled like a left click: both emit Activated once the event loop is
    // back.
    QTimer::singleShot(0, this, &TStatusNotifierItem::Activated);
}

void TStatusNotifierItem::ContextMenu(int x, int y) {
    // x and y are captured by value, because the deferred call runs after this method has
    // returned.
    QTimer::singleShot(0, this, [this, x, y] { emit ContextMenuRequested(QPoint(x, y)); });
}

bool TStatusNotifierItem::Export() {
    // Hide gives up only the name, so after a Hide the objects are still registered and Show can
    // reuse them.
    if (exported_)
        return true;
    if (!bus_.isConnected())
        return false;
    // Both objects are registered or neither is. If the menu fails, the item's object is taken
    // back so that a later call can start again from nothing.
    if (!bus_.registerObject(kItemPath, itemObject_, QDBusConnection::ExportAdaptors) ||
        !bus_.registerObject(kMenuPath, menu_, QDBusConnection::ExportAdaptors)) {
        bus_.unregisterObject(kItemPath);
        return false;
    }
    exported_ = true;
    return true;
}

void TStatusNotifierItem::Show() {
    if (wanted_)
        return;
    wanted_ = true;
    if (!Export())
        return;
    // If no watcher is there yet, WatcherOwnerChanged registers the item when one appears, since
    // wanted_ and exported_ are now set.
    bus_.registerService(serviceName_);
    if (watcherPresent_)
        Register();
    SetState(watcherPresent_, registered_, hostRegistered_);
}

// Giving up the name takes the item off every host: the watcher forgets it.
void TStatusNotifierItem::Hide() {
    if (!wanted_)
        return;
    wanted_ = false;
    // Bumping the counter drops any registration answer still on its way, so that answer cannot
    // mark the hidden item registered.
    ++registration_;
    // Show takes the name only after a successful export.
    if (exported_)
        bus_.unregisterService(serviceName_);
    SetState(watcherPresent_, false, hostRegistered_);
}

bool TStatusNotifierItem::Available() const {
    // An item that is not wanted needs only a watcher with a host. A wanted item also needs the
    // watcher's acceptance. For example, with the watcher and host present but the answer not yet
    // in, the result is false.
    return watcherPresent_ && hostRegistered_ && (!wanted_ || registered_);
}

void TStatusNotifierItem::WatcherOwnerChanged(const QString& newOwner) {
    // Any registration answer still in flight belongs to the previous watcher and is dropped.
    ++registration_;
    if (newOwner.isEmpty()) {
        // With no watcher, there is no host and no registration either.
        SetState(false, false, false);
        return;
    }
    // A new watcher has not registered this item, and whether it has a host is asked next.
    SetState(true, false, false);
    ReadHostRegistered();
    if (wanted_ && exported_)
        Register();
}

void TStatusNotifierItem::Register() {
    // Each call takes a new number, and its answer counts only if nothing has bumped the counter
    // since. For example, a call is sent as 3, then the watcher restarts and the counter becomes
    // 4, so the answer to 3 is dropped.
    const int registration = ++registration_;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(WatcherService), kWatcherPath, kWatcherInterface,
        QStringLiteral("RegisterStatusNotifierItem"));
    call << serviceName_;
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, registration](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                if (registration != registration_ || !wanted_)
                    return;
                // A refusal leaves the wanted item unregistered, and so unavailable, until a new
                // watcher appears.
                const bool ok = !answer->isError();
                if (!ok)
                    qWarning("brackenshade: the status notifier watcher refused the tray icon: %s",
                             qPrintable(answer->error().message()));
                SetState(watcherPresent_, ok, hostRegistered_);
            });
}

void TStatusNotifierItem::ReadHostRegistered() {
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(WatcherService), kWatcherPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    // Properties.Get takes the interface name first, then the property name.
    get << kWatcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *answer;
                // An answer that arrives after the watcher has gone is stale.
                if (reply.isError() || !watcherPresent_)
                    return;
                // The answer is ORed with the current value, so a HostRegistered signal that came
                // before it is not undone by an older false.
                SetState(watcherPresent_, registered_,
                         hostRegistered_ || reply.value().variant().toBool());
            });
}

void TStatusNotifierItem::HostRegistered() {
    // While no watcher is known, the signal is ignored; WatcherOwnerChanged asks for the host
    // state itself when a watcher comes.
    if (watcherPresent_)
        SetState(true, registered_, true);
}

void TStatusNotifierItem::HostUnregistered() {
    if (!watcherPresent_)
        return;
    SetState(true, registered_, false);
    ReadHostRegistered(); // another host may still be there
}

void TStatusNotifierItem::SetState(bool watcher, bool registered, bool host) {
    // Availability is compared across the update, so AvailabilityChanged fires only when it really
    // changes.
    const bool before = Available();
    watcherPresent_ = watcher;
    registered_ = registered;
    hostRegistered_ = host;
    if (Available() != before)
        emit AvailabilityChanged();
}

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(QObject* object, TStatusNotifierItem* item)
    : QDBusAbstractAdaptor(object), item_(item) {
    // Left on, QDBusAbstractAdaptor would connect the parent object's signals of the same
    // signature by itself.
    setAutoRelaySignals(false);
}

} // namespace bs
