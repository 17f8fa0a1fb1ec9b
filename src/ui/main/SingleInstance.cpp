// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/Platform.h"

namespace bs {
namespace {

constexpr const char* kRaiseRequest = "raise\n";
// A socket path must fit sockaddr_un (108 bytes with its terminating zero).
constexpr std::size_t kMaxSocketPath = 100;

std::string RuntimeDirectory(const std::string& configDir) {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const QFileInfo info(QString::fromLocal8Bit(runtime));
        if (info.isDir() && info.isWritable())
            return runtime;
    }
    return configDir;
}

} // namespace

std::string TSingleInstance::InstanceKey(const std::string& configDir) {
    // FNV-1a of the configuration directory: short, stable, and enough to tell them apart.
    std::uint64_t hash = 1469598103934665603ULL;
    for (unsigned char c : configDir) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(kInstanceName) + "-" + std::to_string(getuid()) + "-" + digest;
}

TSingleInstance::TSingleInstance(Platform& platform, const std::string& configDir, QObject* parent)
    : QObject(parent), platform_(platform) {
    const std::string key = InstanceKey(configDir);
    const std::string dir = RuntimeDirectory(configDir);
    lockPath_ = dir + "/" + key + ".lock";
    socketName_ = dir + "/" + key + ".socket";
    // Too long for a socket path: a plain name, which Qt puts in the temporary directory.
    if (socketName_.size() > kMaxSocketPath)
        socketName_ = key;
}

TSingleInstance::~TSingleInstance() {
    if (server_)
        server_->close();
}

bool TSingleInstance::FindRunningInstance() {
    lock_ = platform_.TryLock(lockPath_);
    if (lock_) {
        Listen();
        return false;
    }
    if (!platform_.Exists(lockPath_)) {
        // The lock file cannot even be made (no such directory, no permission): the program
        // starts as the only instance, as it does when the platform has no way to tell.
        return false;
    }
    AskToRaise(socketName_);
    return true;
}

void TSingleInstance::Listen() {
    // We hold the lock, so a socket left behind belongs to an instance that has died.
    QLocalServer::removeServer(QString::fromStdString(socketName_));
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(QString::fromStdString(socketName_))) {
        std::fprintf(stderr, "brackenshade: cannot listen on %s: %s\n", socketName_.c_str(),
                     server_->errorString().toLocal8Bit().constData());
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine()) {
                    if (socket->readLine() == kRaiseRequest)
                        emit RaiseRequested();
                }
            });
        }
    });
}

bool TSingleInstance::AskToRaise(const std::string& socketName) {
    // The running instance may still be starting: give it a moment to listen.
    QDeadlineTimer deadline(2000);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(socketName));
        if (socket.waitForConnected(200)) {
            socket.write(kRaiseRequest);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(500);
            return sent;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

} // namespace bs
