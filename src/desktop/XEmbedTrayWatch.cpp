// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/XEmbedTrayWatch.h"

#include <QSocketNotifier>
#include <cstdlib>
#include <cstring>
#include <string>
#include <xcb/xcb.h>

namespace bs {

TXEmbedTrayWatch::TXEmbedTrayWatch(QObject* parent) : QObject(parent) {
    int screenNumber = 0;
    // The watch opens its own connection to the display the environment names; screenNumber
    // receives the default screen.
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even when it fails, and that object must still be
    // disconnected. connection_ then stays null, so Watching() is false and ReadEvents does
    // nothing.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return;
    }
    connection_ = c;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps to the default screen's entry; screen 1, for example, skips one root.
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    root_ = it.data->root;
    // The screen number is part of the selection's name: screen 0 gives _NET_SYSTEM_TRAY_S0.
    selection_ = Atom(("_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber)).c_str());
    manager_ = Atom("MANAGER");
    // A tray that takes the selection says so to the root window's structure listeners.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root_, XCB_CW_EVENT_MASK, &mask);
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TXEmbedTrayWatch::ReadEvents);
    // The current owner is looked up first. Then events that xcb may already hold are read, since
    // the notifier fires only for new data on the socket.
    LookForOwner();
    ReadEvents();
}

TXEmbedTrayWatch::~TXEmbedTrayWatch() {
    if (connection_)
        xcb_disconnect(connection_);
}

std::uint32_t TXEmbedTrayWatch::Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    // A failed request gives atom 0.
    const std::uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

// The selection's owner, and its window's structure events so that its end is seen.
void TXEmbedTrayWatch::LookForOwner() {
    // Presence is compared across the look, so PresenceChanged fires only when it changes.
    const bool before = Present();
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, selection_), nullptr);
    owner_ = reply ? reply->owner : 0;
    std::free(reply);
    if (owner_) {
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // Listening on the owner's window is what lets its destruction arrive here as
        // DESTROY_NOTIFY.
        xcb_change_window_attributes(connection_, owner_, XCB_CW_EVENT_MASK, &mask);
    }
    // The attribute change is only queued by xcb until it is flushed.
    xcb_flush(connection_);
    if (Present() != before)
        emit PresenceChanged();
}

void TXEmbedTrayWatch::ReadEvents() {
    if (!connection_)
        return;
    for (;;) {
        bool look = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            // The top bit marks events sent by another client, such as the tray's MANAGER message;
            // masking it keeps those events recognisable.
            const std::uint8_t type = event->response_type & 0x7F;
            if (type == 0) {
                // An error: the owner went between the look and the selection of its events.
                look = true;
            } else if (type == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                // A 32-bit MANAGER message whose second word names this selection means a tray has
                // just taken it.
                look = look || (message->type == manager_ && message->format == 32 &&
                                message->data.data32[1] == selection_);
            } else if (type == XCB_DESTROY_NOTIFY) {
                const auto* destroyed = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
                // Only the destruction of the current owner's window matters.
                look = look || (owner_ != 0 && destroyed->window == owner_);
            }
            // xcb allocates each event with malloc, so each is released with free.
            std::free(event);
        }
        if (xcb_connection_has_error(connection_)) {
            // The X server went away: no tray any more, and nothing left to watch.
            notifier_->setEnabled(false);
            const bool before = Present();
            owner_ = 0;
            if (before)
                emit PresenceChanged();
            return;
        }
        // With nothing relevant, reading stops until the notifier fires again. After a look, the
        // loop reads the events that came in meanwhile.
        if (!look)
            return;
        LookForOwner();
    }
}

} // namespace bs
