// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/DBusMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>

namespace bs {

// Ids: 0 is the menu itself, the actions follow from 1 in their order.
TDBusMenu::TDBusMenu(QObject* parent) : QObject(parent) {}

// The event filter moves from the previous menu to the new one, and the host is told to read again
// because every id may now name a different action; with a null menu only the root item remains.
void TDBusMenu::SetMenu(QMenu* menu) {
    if (menu_)
        menu_->removeEventFilter(this);
    menu_ = menu;
    watched_ = menu;
    if (menu_)
        menu_->installEventFilter(this);
    ScheduleUpdate();
}

// Converts Qt's mnemonic marking to the protocol's: a single & becomes _, && becomes a literal &,
// and a literal _ is doubled. For example "&Open && save_as" gives "_Open & save__as", and a
// trailing lone & becomes _.
QString TDBusMenu::Label(const QString& text) {
    QString label;
    label.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                label += QLatin1Char('&');
                ++i;
            } else {
                label += QLatin1Char('_');
            }
        } else if (c == QLatin1Char('_')) {
            label += QStringLiteral("__");
        } else {
            label += c;
        }
    }
    return label;
}

// Ids are positions, not stable handles: with three actions id 3 is actions()[2] and id 4 is null.
// Adding or removing an action shifts the ids after it, which is why those events schedule a
// layout update.
QAction* TDBusMenu::ActionOf(int id) const {
    if (!menu_ || id < 1)
        return nullptr;
    const QList<QAction*> actions = menu_->actions();
    return id <= actions.size() ? actions.at(id - 1) : nullptr;
}

bool TDBusMenu::Exists(int id) const {
    // The root id 0 exists even when no menu is set.
    return id == 0 || ActionOf(id) != nullptr;
}

// Builds every non-default property of the item, then keeps only the requested names; a requested
// name absent from the map is left out rather than sent with its default, and an unknown id gives
// an empty map.
QVariantMap TDBusMenu::Properties(int id, const QStringList& names) const {
    QVariantMap all;
    if (id == 0) {
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else if (const QAction* action = ActionOf(id)) {
        if (action->isSeparator()) {
            all.insert(QStringLiteral("type"), QStringLiteral("separator"));
        } else {
            all.insert(QStringLiteral("label"), Label(action->text()));
            if (action->isCheckable()) {
                all.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
                // The protocol takes an integer state here, not a boolean.
                all.insert(QStringLiteral("toggle-state"), action->isChecked() ? 1 : 0);
            }
        }
        // The protocol's defaults are enabled and visible: only the others are sent.
        if (!action->isEnabled())
            all.insert(QStringLiteral("enabled"), false);
        if (!action->isVisible())
            all.insert(QStringLiteral("visible"), false);
    }
    // An empty name list means all properties.
    if (names.isEmpty())
        return all;
    QVariantMap wanted;
    for (const QString& name : names)
        if (all.contains(name))
            wanted.insert(name, all.value(name));
    return wanted;
}

DBusMenuLayout TDBusMenu::Layout(int parentId, int depth, const QStringList& names) const {
    DBusMenuLayout layout;
    layout.id = parentId;
    layout.properties = Properties(parentId, names);
    // Only the root has children, and the tree is one level deep: an action's own submenu is not
    // listed, and a depth of -1 or any positive depth gives the same result.
    if (parentId != 0 || depth == 0 || !menu_)
        return layout;
    const int count = static_cast<int>(menu_->actions().size());
    for (int id = 1; id <= count; ++id) {
        DBusMenuLayout child;
        child.id = id;
        child.properties = Properties(id, names);
        layout.children.push_back(child);
    }
    return layout;
}

void TDBusMenu::Event(int id, const QString& eventId) {
    // Hover, open and other event kinds are accepted but do nothing.
    if (eventId != QLatin1String("clicked"))
        return;
    QAction* action = ActionOf(id);
    if (!action || action->isSeparator() || !action->isEnabled())
        return;
    // The QPointer drops the call if the action is deleted before the event loop runs it.
    QPointer<QAction> target(action);
    QTimer::singleShot(0, this, [target] {
        if (target)
            target->trigger();
    });
}

bool TDBusMenu::eventFilter(QObject* watched, QEvent* event) {
    // Adding, changing and removing actions all change what the host shows; the event itself
    // always goes on to the menu.
    if (watched == watched_ &&
        (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged ||
         event->type() == QEvent::ActionRemoved))
        ScheduleUpdate();
    return QObject::eventFilter(watched, event);
}

// Many changes in a row (the language applied to every item) make one update.
void TDBusMenu::ScheduleUpdate() {
    // The flag merges every request made before the event loop runs: five ActionChanged events in
    // one pass raise the revision once, say from 1 to 2, and emit one signal for parent 0, the
    // whole menu.
    if (updatePending_)
        return;
    updatePending_ = true;
    QTimer::singleShot(0, this, [this] {
        updatePending_ = false;
        ++revision_;
        emit LayoutUpdated(revision_, 0);
    });
}

DBusMenuAdaptor::DBusMenuAdaptor(TDBusMenu* menu) : QDBusAbstractAdaptor(menu), menu_(menu) {
    // Signals are relayed by hand: only the menu's LayoutUpdated is forwarded here.
    setAutoRelaySignals(false);
    connect(menu, &TDBusMenu::LayoutUpdated, this, &DBusMenuAdaptor::LayoutUpdated);
}

QString DBusMenuAdaptor::TextDirection() const {
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                 : QStringLiteral("ltr");
}

uint DBusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                DBusMenuLayout& layout) {
    // The revision returned lets the host match this layout against the LayoutUpdated signals it
    // has seen.
    layout = menu_->Layout(parentId, recursionDepth, propertyNames);
    return menu_->Revision();
}

DBusMenuItemList DBusMenuAdaptor::GetGroupProperties(const QList<int>& ids,
                                                     const QStringList& propertyNames) {
    DBusMenuItemList items;
    // Unknown ids are skipped silently rather than reported.
    for (int id : ids)
        if (menu_->Exists(id))
            items.append(DBusMenuItem{id, menu_->Properties(id, propertyNames)});
    return items;
}

QDBusVariant DBusMenuAdaptor::GetProperty(int id, const QString& name) {
    // A property that is not set, or an unknown id, gives an empty variant, since
    // QVariantMap::value returns a default QVariant for a missing key.
    return QDBusVariant(menu_->Properties(id, {name}).value(name));
}

void DBusMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    menu_->Event(id, eventId);
}

QList<int> DBusMenuAdaptor::EventGroup(const DBusMenuEventList& events) {
    QList<int> errors;
    for (const DBusMenuEvent& event : events) {
        // Ids that do not exist are collected as errors; events on existing ids still act only
        // when they are clicks.
        if (menu_->Exists(event.id))
            menu_->Event(event.id, event.eventId);
        else
            errors.append(event.id);
    }
    return errors;
}

bool DBusMenuAdaptor::AboutToShow(int) {
    return false; // the layout is always up to date
}

QList<int> DBusMenuAdaptor::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    // No item ever needs an update before it is shown, so the returned list is empty and only
    // unknown ids are reported.
    idErrors.clear();
    for (int id : ids)
        if (!menu_->Exists(id))
            idErrors.append(id);
    return {};
}

} // namespace bs
