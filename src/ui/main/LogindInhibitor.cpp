// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/LogindInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace bs {
namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

TLogindInhibitor::TLogindInhibitor(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {
    if (!bus_.isConnected())
        return;
    bus_.connect(kService, kPath, kManager, QStringLiteral("PrepareForShutdown"), this,
                 SLOT(PrepareForShutdown(bool)));
    Take();
}

TLogindInhibitor::~TLogindInhibitor() {
    Release();
}

void TLogindInhibitor::Take() {
    wanted_ = true;
    if (!bus_.isConnected() || Held() || asking_)
        return;
    // Only shutdown and reboot: the folders are safe across a suspend.
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("Inhibit"));
    call << QStringLiteral("shutdown") << QStringLiteral("Brackenshade")
         << QStringLiteral("Encrypting protected folders") << QStringLiteral("delay");
    asking_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* answer) {
                answer->deleteLater();
                asking_ = false;
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *answer;
                if (reply.isError() || !reply.value().isValid()) {
                    std::fprintf(stderr, "brackenshade: no shutdown lock from logind: %s\n",
                                 reply.error().message().toLocal8Bit().constData());
                    return;
                }
                if (!wanted_ || Held())
                    return; // released while the answer was on its way
                // The reply's descriptor closes with the reply; the lock lives in a copy.
                fd_ = ::fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
            });
}

void TLogindInhibitor::Release() {
    wanted_ = false;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void TLogindInhibitor::PrepareForShutdown(bool starting) {
    if (starting) {
        if (OnPrepareForShutdown)
            OnPrepareForShutdown();
        return;
    }
    // The shutdown was called off: hold the next one back as well.
    Take();
}

} // namespace bs
