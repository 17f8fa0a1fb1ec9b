// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TDBusMenu: a pop-up menu offered to the desktop over D-Bus (the "com.canonical.dbusmenu"
// protocol that status-notifier hosts read): the host draws the menu itself and sends back
// the clicks. The menu's actions keep their order; a change of a text or of the enabled state
// tells the host to read the layout again.
#include <QDBusAbstractAdaptor>
#include <QDBusVariant>
#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "desktop/DBusMenuTypes.h"

class QAction;

namespace bs {

class TDBusMenu : public QObject {
    Q_OBJECT
public:
    explicit TDBusMenu(QObject* parent = nullptr);

    void SetMenu(QMenu* menu);
    QMenu* Menu() const { return menu_; }

    // The item tree below `parentId` (0: the whole menu), `depth` levels deep (-1: all).
    DBusMenuLayout Layout(int parentId, int depth, const QStringList& names) const;
    QVariantMap Properties(int id, const QStringList& names) const;
    bool Exists(int id) const;
    // A click or other event on an item, run once the event loop is back (a command may open
    // a modal dialog; the host's call is answered first).
    void Event(int id, const QString& eventId);
    uint Revision() const { return revision_; }

    // A menu text is shown by the host with "_" before the access key.
    static QString Label(const QString& text);

signals:
    void LayoutUpdated(uint revision, int parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* ActionOf(int id) const;
    void ScheduleUpdate();

    QPointer<QMenu> menu_;
    // The same menu, only compared: a menu being destroyed still sends events (its actions
    // go), and reading it through menu_ then would treat a half-destroyed widget as a menu.
    const QObject* watched_ = nullptr;
    uint revision_ = 1;
    bool updatePending_ = false;
};

class DBusMenuAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ Version)
    Q_PROPERTY(QString TextDirection READ TextDirection)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(QStringList IconThemePath READ IconThemePath)
public:
    explicit DBusMenuAdaptor(TDBusMenu* menu);

    uint Version() const { return 3; }
    QString TextDirection() const;
    QString Status() const { return QStringLiteral("normal"); }
    QStringList IconThemePath() const { return {}; }

public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   bs::DBusMenuLayout& layout);
    bs::DBusMenuItemList GetGroupProperties(const QList<int>& ids,
                                            const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const bs::DBusMenuEventList& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

signals:
    void ItemsPropertiesUpdated(const bs::DBusMenuItemList& updatedProps,
                                const bs::DBusMenuItemKeysList& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    TDBusMenu* menu_;
};

} // namespace bs
