// SPDX-License-Identifier: GPL-3.0-or-later
// A small notification area of the status-notifier kind, for the tests: it owns the name
// org.kde.StatusNotifierWatcher on the session bus, takes items' registrations and, as the
// host, reads each registered item and its menu as a panel would, and drives it on request.
//
// Standard output, one line each: "ready" once the watcher's name is owned; "item TITLE|LABELS"
// after an item registered and whenever its menu changes (LABELS: the menu's labels, ";"
// between them, "-" for a separator);
// "gone" when the registered item left the bus; "error TEXT".
// Standard input, one command a line: "activate", "secondary", "click LABEL" (a menu item's
// click), "layout" (read the item again and print its "item" line).
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QSocketNotifier>
#include <QStringList>
#include <cstdio>
#include <unistd.h>

#include "desktop/DBusMenuTypes.h"

namespace {

// Flushes after every line so that a test reading the pipe sees each line at once, rather than
// when the buffer fills or the process ends.
void Say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Host holds one item at a time. Each Take replaces the service, path and watcher of the item
// before it, and Read and Command always act on the item that registered last.
class Host : public QObject {
    Q_OBJECT
public:
    explicit Host(QDBusConnection bus) : bus_(bus) {}

    // The item as it registered: a service name (its object at /StatusNotifierItem) or an
    // object path of the calling connection.
    void Take(const QString& service, const QString& sender) {
        // A leading slash marks an object path on the caller's own connection, so the sender's
        // unique name becomes the service. Example: "/tray/Item" from ":1.42" gives service
        // ":1.42" and path "/tray/Item"; "org.x.Tray" gives service "org.x.Tray" and path
        // "/StatusNotifierItem".
        if (service.startsWith(QLatin1Char('/'))) {
            service_ = sender;
            path_ = service;
        } else {
            service_ = service;
            path_ = QStringLiteral("/StatusNotifierItem");
        }
        // The watcher of the previous item is dropped so that its departure cannot clear the new
        // item's service or print "gone".
        delete gone_;
        gone_ = new QDBusServiceWatcher(service_, bus_, QDBusServiceWatcher::WatchForUnregistration,
                                        this);
        // Once service_ is empty, HasItem is false: later Read calls print nothing and every
        // command answers "error no item".
        connect(gone_, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
            service_.clear();
            Say(QStringLiteral("gone"));
        });
        // Read once the registration has been answered, as a panel does.
        QMetaObject::invokeMethod(this, &Host::Read, Qt::QueuedConnection);
    }

    bool HasItem() const { return !service_.isEmpty(); }

public slots:
    // Queued like the read in Take, so Read runs later from the event loop and not inside the
    // delivery of the signal.
    void LayoutUpdated() { QMetaObject::invokeMethod(this, &Host::Read, Qt::QueuedConnection); }

public:
    // Makes a blocking Properties.Get that waits at most 5000 ms. On failure it prints "error
    // NAME: message" and returns an invalid QVariant, which the callers turn into an empty title,
    // an empty pixmap list or an empty menu path.
    QVariant Property(const QString& name) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            service_, path_, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << name;
        QDBusReply<QDBusVariant> reply = bus_.call(get, QDBus::Block, 5000);
        if (!reply.isValid()) {
            Say(QStringLiteral("error ") + name + QStringLiteral(": ") + reply.error().message());
            return {};
        }
        return reply.value().variant();
    }

    bs::DBusMenuLayout Layout() {
        const QString menuPath =
            qvariant_cast<QDBusObjectPath>(Property(QStringLiteral("Menu"))).path();
        QDBusMessage call = QDBusMessage::createMethodCall(service_, menuPath,
                                                           QStringLiteral("com.canonical.dbusmenu"),
                                                           QStringLiteral("GetLayout"));
        // Parent id 0, depth -1 and no property names: the whole tree from the root, with all
        // properties.
        call << 0 << -1 << QStringList();
        QDBusMessage reply = bus_.call(call, QDBus::Block, 5000);
        bs::DBusMenuLayout layout;
        // A valid reply carries two arguments, a revision and the layout, and only the layout is
        // read. On any other reply the empty layout returned gives no labels and no menu items to
        // click.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
            Say(QStringLiteral("error GetLayout: ") + reply.errorMessage());
            return layout;
        }
        reply.arguments().at(1).value<QDBusArgument>() >> layout;
        // Subscribes to LayoutUpdated only when the menu path differs from the last one read, so
        // repeated reads of the same menu do not connect the signal again.
        if (menuPath_ != menuPath) {
            // A panel reads the menu again when the item says it changed.
            menuPath_ = menuPath;
            bus_.connect(service_, menuPath_, QStringLiteral("com.canonical.dbusmenu"),
                         QStringLiteral("LayoutUpdated"), this, SLOT(LayoutUpdated()));
        }
        return layout;
    }

    // Only the top-level entries of the menu give labels, and the count of icon pixmaps closes the
    // line. Example: title "Tray", entries Open, a separator and Quit, and one pixmap print "item
    // Tray|Open;-;Quit|1 pictures".
    void Read() {
        if (!HasItem())
            return;
        const QString title = Property(QStringLiteral("Title")).toString();
        const bs::SniPixmapList icons =
            qdbus_cast<bs::SniPixmapList>(Property(QStringLiteral("IconPixmap")));
        QStringList labels;
        for (const bs::DBusMenuLayout& child : Layout().children)
            labels << (child.properties.value(QStringLiteral("type")).toString() ==
                               QLatin1String("separator")
                           ? QStringLiteral("-")
                           : child.properties.value(QStringLiteral("label")).toString());
        Say(QStringLiteral("item %1|%2|%3 pictures")
                .arg(title, labels.join(QLatin1Char(';')))
                .arg(icons.size()));
    }

    void Command(const QString& line) {
        if (!HasItem()) {
            Say(QStringLiteral("error no item"));
            return;
        }
        // A line that matches no command is ignored without any output.
        if (line == QLatin1String("layout")) {
            Read();
        } else if (line == QLatin1String("activate") || line == QLatin1String("secondary")) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                service_, path_, QStringLiteral("org.kde.StatusNotifierItem"),
                line == QLatin1String("activate") ? QStringLiteral("Activate")
                                                  : QStringLiteral("SecondaryActivate"));
            // Activate and SecondaryActivate take x and y screen coordinates, and this host always
            // sends 10, 10.
            call << 10 << 10;
            const QDBusMessage reply = bus_.call(call, QDBus::Block, 5000);
            Say(reply.type() == QDBusMessage::ReplyMessage
                    ? QStringLiteral("done")
                    : QStringLiteral("error ") + reply.errorMessage());
        } else if (line.startsWith(QLatin1String("click "))) {
            // Drops the six characters of "click ". Only the first top-level entry whose label
            // matches exactly is clicked; submenus are not searched.
            const QString label = line.mid(6);
            for (const bs::DBusMenuLayout& child : Layout().children) {
                if (child.properties.value(QStringLiteral("label")).toString() != label)
                    continue;
                QDBusMessage call = QDBusMessage::createMethodCall(
                    service_, menuPath_, QStringLiteral("com.canonical.dbusmenu"),
                    QStringLiteral("Event"));
                // Event takes the entry id, the event name, a data variant and a timestamp; here
                // the data is 0 and the timestamp is 0.
                call << child.id << QStringLiteral("clicked")
                     << QVariant::fromValue(QDBusVariant(0)) << 0u;
                const QDBusMessage reply = bus_.call(call, QDBus::Block, 5000);
                Say(reply.type() == QDBusMessage::ReplyMessage
                        ? QStringLiteral("done")
                        : QStringLiteral("error ") + reply.errorMessage());
                return;
            }
            Say(QStringLiteral("error no menu item ") + label);
        }
    }

private:
    QDBusConnection bus_;
    QString service_;
    QString path_;
    QString menuPath_;
    QDBusServiceWatcher* gone_ = nullptr;
};

// Exported under the watcher's interface on the object passed in. It always reports a registered
// host and protocol version 0, and lists only the latest item.
class Watcher : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ Items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ HostRegistered)
    Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
public:
    Watcher(QObject* object, Host* host) : QDBusAbstractAdaptor(object), host_(host) {}

    QStringList Items() const { return items_; }
    bool HostRegistered() const { return true; }
    int ProtocolVersion() const { return 0; }

public slots:
    // Qt fills the trailing QDBusMessage with the incoming call, so message.service() is the
    // caller's unique name, which Take needs when the item registered by object path.
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
        items_ = {service};
        host_->Take(service, message.service());
        emit StatusNotifierItemRegistered(service);
    }
    // Host registrations are accepted and ignored, since HostRegistered already answers true.
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    Host* host_;
    QStringList items_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bs::RegisterStatusNotifierTypes();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        Say(QStringLiteral("error no session bus"));
        return 1;
    }
    Host host(bus);
    QObject object;
    new Watcher(&object, &host);
    // The object is exported before the name is claimed, so a client that sees the name owned
    // finds the watcher answering; "ready" is printed only after both succeed.
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &object,
                            QDBusConnection::ExportAdaptors) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        Say(QStringLiteral("error the watcher's name is taken"));
        return 1;
    }
    Say(QStringLiteral("ready"));

    // Standard input is read through the event loop, so commands run on the same thread as the
    // D-Bus calls and queued reads.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[512];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // At end of input or on a read error the notifier is disabled, so it does not keep firing,
        // and the application quits.
        if (got <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, got);
        // Input may arrive in pieces, and bytes after the last newline wait in pending until their
        // line is complete. Example: "activ" and then "ate\nlayout\n" run "activate" and then
        // "layout", each trimmed.
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QByteArray line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            host.Command(QString::fromUtf8(line));
        }
    });
    return QCoreApplication::exec();
}

#include "SniHost.moc"
