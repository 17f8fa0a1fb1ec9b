// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One running instance per user and configuration directory. The first instance holds an
// exclusive lock (the kernel drops it when the process dies, so a crash leaves nothing stale)
// and listens on a local socket; a later start finds the lock taken, asks the first instance
// through the socket to come forward, and ends.
#include <QObject>
#include <memory>
#include <string>

class QLocalServer;

namespace bs {

class Platform;
class Lock;

inline constexpr const char* kInstanceName = "RjvbbidkrElht_Zbk_Oubwnftjcvnd";

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    TSingleInstance(Platform& platform, const std::string& configDir, QObject* parent = nullptr);
    ~TSingleInstance() override;

    // True when another instance runs; it has then been asked to bring its window forward.
    // False when this is the only instance: it keeps the lock and listens from now on.
    bool FindRunningInstance();

    // The instance's name: kInstanceName, the user id and a digest of the configuration
    // directory, so that every user and every configuration has its own instance.
    static std::string InstanceKey(const std::string& configDir);
    const std::string& LockPath() const { return lockPath_; }
    const std::string& SocketName() const { return socketName_; }

signals:
    // Another start asked this instance to come forward.
    void RaiseRequested();

private:
    void Listen();
    static bool AskToRaise(const std::string& socketName);

    Platform& platform_;
    std::string lockPath_;
    std::string socketName_;
    std::unique_ptr<Lock> lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace bs
