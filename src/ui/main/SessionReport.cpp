#include "ui/main/SessionReport.h"

#include <QString>
#include <QStringList>
#include <cstdio>

#include "lang/GlobalTexts.h"
#include "ui/common/UiText.h"

#if BRACKENSHADE_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#endif

namespace bs {
namespace {

QString OneLine(const std::string& cp1252) {
    QString text = Qs(cp1252);
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QChar('\r'), QChar(' '));
    text.replace(QChar('\n'), QChar(' '));
    return text.simplified();
}

void Notify(const QString& body) {
#if BRACKENSHADE_HAVE_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    call << QStringLiteral("Brackenshade") << 0u << QStringLiteral("dialog-warning")
         << QStringLiteral("Brackenshade") << body << QStringList() << QVariantMap() << -1;
    // The session is ending: a service that does not answer at once is not waited for.
    bus.call(call, QDBus::Block, 1000);
#else
    (void)body;
#endif
}

} // namespace

void ReportSessionEnd(const std::vector<RecordedBox>& messages,
                      const std::vector<std::string>& notEncrypted) {
    for (const RecordedBox& message : messages)
        std::fprintf(stderr, "brackenshade: session end: %s: %s\n",
                     OneLine(message.caption).toLocal8Bit().constData(),
                     OneLine(message.text).toLocal8Bit().constData());
    if (notEncrypted.empty())
        return;
    QStringList names;
    for (const std::string& name : notEncrypted) {
        names << Qs(name);
        std::fprintf(stderr, "brackenshade: session end: not encrypted: %s\n",
                     Qs(name).toLocal8Bit().constData());
    }
    std::fflush(stderr);
    QString heading = Qs(Texts().Msg_SessionEndNotEncrypted.Text());
    if (heading.isEmpty())
        heading = QStringLiteral("These folders could not be encrypted at the end of the session:");
    Notify(heading + QChar('\n') + names.join(QChar('\n')));
}

} // namespace bs
