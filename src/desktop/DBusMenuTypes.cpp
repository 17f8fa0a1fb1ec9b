// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/DBusMenuTypes.h"

#include <QDBusMetaType>

namespace bs {

// Each pair of operators writes and reads the fields in the same order; that order makes the D-Bus
// signature, here (iiay) for a picture, and both sides must keep matching it.
QDBusArgument& operator<<(QDBusArgument& arg, const SniPixmap& value) {
    arg.beginStructure();
    arg << value.width << value.height << value.argb;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, SniPixmap& value) {
    arg.beginStructure();
    arg >> value.width >> value.height >> value.argb;
    arg.endStructure();
    return arg;
}

// The picture list nests as an array of those structures, giving (sa(iiay)ss).
QDBusArgument& operator<<(QDBusArgument& arg, const SniToolTip& value) {
    arg.beginStructure();
    arg << value.iconName << value.pixmaps << value.title << value.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, SniToolTip& value) {
    arg.beginStructure();
    arg >> value.iconName >> value.pixmaps >> value.title >> value.text;
    arg.endStructure();
    return arg;
}

// The children go as an array of variants, giving (ia{sv}av); each child is marshalled through
// this same operator, so the whole tree is written recursively, which needs DBusMenuLayout
// registered with Qt's D-Bus meta-types first.
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuLayout& value) {
    arg.beginStructure();
    arg << value.id << value.properties;
    arg.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const DBusMenuLayout& child : value.children)
        arg << QDBusVariant(QVariant::fromValue(child));
    arg.endArray();
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuLayout& value) {
    arg.beginStructure();
    arg >> value.id >> value.properties;
    // Cleared first so a reused value does not keep children from an earlier read.
    value.children.clear();
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        // Each variant holds the child as a QDBusArgument, and qdbus_cast decodes it through this
        // same operator, recursing down the tree.
        value.children.push_back(qdbus_cast<DBusMenuLayout>(child.variant()));
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItem& value) {
    arg.beginStructure();
    arg << value.id << value.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItem& value) {
    arg.beginStructure();
    arg >> value.id >> value.properties;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItemKeys& value) {
    arg.beginStructure();
    arg << value.id << value.names;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItemKeys& value) {
    arg.beginStructure();
    arg >> value.id >> value.names;
    arg.endStructure();
    return arg;
}

// The field order gives (isvu), the structure EventGroup receives in its list.
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuEvent& value) {
    arg.beginStructure();
    arg << value.id << value.eventId << value.data << value.timestamp;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuEvent& value) {
    arg.beginStructure();
    arg >> value.id >> value.eventId >> value.data >> value.timestamp;
    arg.endStructure();
    return arg;
}

// Registration runs once per process: the static local is initialised on the first call only, with
// C++'s thread-safe initialisation of statics, and later calls do nothing.
void RegisterStatusNotifierTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmapList>();
        qDBusRegisterMetaType<SniToolTip>();
        qDBusRegisterMetaType<DBusMenuLayout>();
        qDBusRegisterMetaType<DBusMenuItem>();
        qDBusRegisterMetaType<DBusMenuItemList>();
        qDBusRegisterMetaType<DBusMenuItemKeys>();
        qDBusRegisterMetaType<DBusMenuItemKeysList>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<DBusMenuEventList>();
        // QList<int> is registered for the id lists, which travel as arrays of integers.
        qDBusRegisterMetaType<QList<int>>();
        return true;
    }();
    (void)registered;
}

} // namespace bs
