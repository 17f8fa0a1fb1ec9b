// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/SessionReport.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "lang/GlobalTexts.h"
#include "platform/Platform.h"
#include "ui/common/UiText.h"

#if BRACKENSHADE_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#endif

namespace bs {
namespace {

// Every key of the record lives in this one section, which the writer and the reader share.
const char* const kSection = "SessionEnd";

// Turns a code page 1252 text into one line: CRLF, a lone CR and a lone LF each become a space,
// then simplified() trims the ends and squeezes runs of white space, so "Error\r\n\r\nDisk full "
// becomes "Error Disk full".
QString OneLine(const std::string& cp1252) {
    QString text = Qs(cp1252);
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QChar('\r'), QChar(' '));
    text.replace(QChar('\n'), QChar(' '));
    return text.simplified();
}

// Sends one desktop notification through the session bus's freedesktop Notifications service;
// without a session-bus connection, or in a build without D-Bus, it does nothing.
void Notify(const QString& body) {
#if BRACKENSHADE_HAVE_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The arguments follow the Notify method: application name, replaces-id 0 (a new
    // notification), icon, summary, body, no actions, no hints, and an expiry of -1 (the server's
    // default).
    call << QStringLiteral("Brackenshade") << 0u << QStringLiteral("dialog-warning")
         << QStringLiteral("Brackenshade") << body << QStringList() << QVariantMap() << -1;
    // The session is ending: a service that does not answer at once is not waited for.
    bus.call(call, QDBus::Block, 1000);
#else
    (void)body;
#endif
}

} // namespace

// Messages reach standard error even when every folder was encrypted; the notification names only
// folders, so with an empty folder list it is not sent.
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
    // The lines are flushed before the bus call, which can block for up to a second.
    std::fflush(stderr);
    // An empty catalogue text falls back to the English heading.
    QString heading = Qs(Texts().Msg_SessionEndNotEncrypted.Text());
    if (heading.isEmpty())
        heading = QStringLiteral("These folders could not be encrypted at the end of the session:");
    Notify(heading + QChar('\n') + names.join(QChar('\n')));
}

// Plain concatenation: "cfg" gives "cfg/SessionEnd.ini"; a trailing slash on configDir gives a
// double slash.
std::string SessionEndFilePath(const std::string& configDir) {
    return configDir + "/" + kSessionEndFileName;
}

// One key a line: "Folders" and "Messages" count the numbered keys that follow, so that a
// record cut short by the end of the machine shows what it holds.
bool RecordSessionEnd(Platform& platform, const std::string& file,
                      const std::vector<RecordedBox>& messages,
                      const std::vector<std::string>& notEncrypted) {
    // An older record goes: this session end is the truth now (one that encrypted everything
    // leaves nothing to tell).
    if (platform.Exists(file) && !platform.DeleteFile(file))
        return false;
    // After the delete, empty lists leave no file at all, which ShowRecordedSessionEnd takes as
    // nothing recorded.
    if (messages.empty() && notEncrypted.empty())
        return true;
    // Each write is attempted even after an earlier one failed, because the call stands before "&&
    // written"; the result is false if any single write failed.
    bool written = true;
    for (std::size_t i = 0; i < notEncrypted.size(); ++i)
        written = platform.WriteProfileString(file, kSection, "Folder" + std::to_string(i + 1),
                                              notEncrypted[i]) &&
                  written;
    written = platform.WriteProfileString(file, kSection, "Folders",
                                          std::to_string(notEncrypted.size())) &&
              written;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        // Each message is stored as "caption: text" on one line, converted back to code page 1252.
        const std::string line =
            Cp(OneLine(messages[i].caption) + QStringLiteral(": ") + OneLine(messages[i].text));
        written =
            platform.WriteProfileString(file, kSection, "Message" + std::to_string(i + 1), line) &&
            written;
    }
    written =
        platform.WriteProfileString(file, kSection, "Messages", std::to_string(messages.size())) &&
        written;
    return written;
}

SessionEndRecord ReadSessionEndRecord(Platform& platform, const std::string& file) {
    SessionEndRecord record;
    // A missing or non-numeric count reads as 0, a negative one is raised to 0 and a larger one is
    // cut to 1000. Keys 1 to count are read, and empty values are skipped, so gaps vanish:
    // "Folders=3" with "Folder2" missing yields two names.
    const auto read = [&](const char* countKey, const char* key, std::vector<std::string>& out) {
        // At most a thousand lines: a damaged count must not keep the start busy.
        const int count = std::clamp(
            std::atoi(platform.ReadProfileString(file, kSection, countKey, "0").c_str()), 0, 1000);
        for (int i = 1; i <= count; ++i) {
            std::string value =
                platform.ReadProfileString(file, kSection, key + std::to_string(i), "");
            if (!value.empty())
                out.push_back(std::move(value));
        }
    };
    read("Folders", "Folder", record.notEncrypted);
    read("Messages", "Message", record.messages);
    return record;
}

bool ShowRecordedSessionEnd(Platform& platform, const std::string& file, QWidget* owner) {
    if (!platform.Exists(file))
        return false;
    const SessionEndRecord record = ReadSessionEndRecord(platform, file);
    // A file that holds nothing readable is removed so that later starts do not read it again.
    if (record.Empty()) {
        platform.DeleteFile(file);
        return false;
    }
    const GlobalTexts& texts = Texts();
    std::string text;
    // Lines are joined with "\r" and the two blocks are separated by "\r\r": each heading, then
    // its names or messages.
    if (!record.notEncrypted.empty()) {
        text = texts.Msg_LastSessionEndNotEncrypted.Text();
        for (const std::string& name : record.notEncrypted)
            text += "\r" + name;
    }
    if (!record.messages.empty()) {
        if (!text.empty())
            text += "\r\r";
        text += texts.Msg_LastSessionEndMessages.Text();
        for (const std::string& message : record.messages)
            text += "\r" + message;
    }
    const int answer =
        ShowMessage(owner, text, texts.Title_LastSessionEnd.Text(), BoxIcon::Warning);
    // Only OK removes the record; any other result keeps it for the next start.
    if (answer == mrOk)
        platform.DeleteFile(file);
    // True whenever a non-empty record was shown, whatever the answer was.
    return true;
}

} // namespace bs
