// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The D-Bus types of a status-notifier item and of the menu it exports (the "dbusmenu"
// protocol): icon pictures, the tooltip, the menu's layout tree and item properties. Shared by
// the program's item and by the tests' notification area, which reads them back.
#include <QByteArray>
#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <vector>

namespace bs {

// One picture: width, height, ARGB32 pixels in network byte order.
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using SniPixmapList = QList<SniPixmap>;

struct SniToolTip {
    QString iconName;
    SniPixmapList pixmaps;
    QString title;
    QString text;
};

// A menu item and, below it, its children (each sent as a variant).
struct DBusMenuLayout {
    int id = 0;
    QVariantMap properties;
    std::vector<DBusMenuLayout> children;
};

struct DBusMenuItem {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemList = QList<DBusMenuItem>;

struct DBusMenuItemKeys {
    int id = 0;
    QStringList names;
};
using DBusMenuItemKeysList = QList<DBusMenuItemKeys>;

struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

QDBusArgument& operator<<(QDBusArgument& arg, const SniPixmap& value);
const QDBusArgument& operator>>(const QDBusArgument& arg, SniPixmap& value);
QDBusArgument& operator<<(QDBusArgument& arg, const SniToolTip& value);
const QDBusArgument& operator>>(const QDBusArgument& arg, SniToolTip& value);
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuLayout& value);
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuLayout& value);
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItem& value);
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItem& value);
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuItemKeys& value);
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuItemKeys& value);
QDBusArgument& operator<<(QDBusArgument& arg, const DBusMenuEvent& value);
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusMenuEvent& value);

// Makes the types known to Qt's D-Bus module; safe to call more than once.
void RegisterStatusNotifierTypes();

} // namespace bs

Q_DECLARE_METATYPE(bs::SniPixmap)
Q_DECLARE_METATYPE(bs::SniToolTip)
Q_DECLARE_METATYPE(bs::DBusMenuLayout)
Q_DECLARE_METATYPE(bs::DBusMenuItem)
Q_DECLARE_METATYPE(bs::DBusMenuItemKeys)
Q_DECLARE_METATYPE(bs::DBusMenuEvent)
