// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TLogindInhibitor: a delay lock on the system's shutdown, taken from logind over the system
// bus. While the lock is held, logind announces a shutdown or reboot with PrepareForShutdown
// and waits (at most its InhibitDelayMaxSec) until the lock is released, so that the
// session-end encryption can finish first. Without a bus, or when logind refuses, the program
// goes on without the lock.
#include <QDBusConnection>
#include <QObject>
#include <functional>

namespace bs {

class TLogindInhibitor : public QObject {
    Q_OBJECT
public:
    // Asks for the lock at once (the answer comes through the event loop).
    explicit TLogindInhibitor(const QDBusConnection& bus, QObject* parent = nullptr);
    ~TLogindInhibitor() override;

    bool Held() const { return fd_ >= 0; }
    // Asks logind for the lock unless it is held or asked for already.
    void Take();
    // Gives the lock back: the shutdown goes on.
    void Release();

    // logind announces a shutdown; the lock is still held.
    std::function<void()> OnPrepareForShutdown;

private slots:
    void PrepareForShutdown(bool starting);

private:
    QDBusConnection bus_;
    int fd_ = -1;
    bool asking_ = false;
    bool wanted_ = false;
};

} // namespace bs
