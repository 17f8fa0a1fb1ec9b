// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TXEmbedTrayWatch: whether an X11 system tray (the XEmbed kind) is there, followed through
// the X server's events: the tray announces itself on the root window when it takes the
// "_NET_SYSTEM_TRAY_S<screen>" selection, and its window's destruction tells that it went.
// Only for the xcb platform; anywhere else it is never made.
#include <QObject>
#include <cstdint>

class QSocketNotifier;
struct xcb_connection_t;

namespace bs {

class TXEmbedTrayWatch : public QObject {
    Q_OBJECT
public:
    explicit TXEmbedTrayWatch(QObject* parent = nullptr);
    ~TXEmbedTrayWatch() override;

    // Whether the X server could be reached at all.
    bool Watching() const { return connection_ != nullptr; }
    bool Present() const { return owner_ != 0; }

signals:
    void PresenceChanged();

private:
    void ReadEvents();
    void LookForOwner();
    std::uint32_t Atom(const char* name);

    xcb_connection_t* connection_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t selection_ = 0;
    std::uint32_t manager_ = 0;
    std::uint32_t owner_ = 0;
};

} // namespace bs
