// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <cstdlib>

namespace bs {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// An Exec value: the program's path quoted, with the characters desktop entries reserve
// escaped inside the quotes.
QString ExecValue(const std::string& program) {
    // Backslash is escaped first, so the backslashes added before the other three characters are
    // not escaped a second time.
    QString quoted = Q(program);
    for (const QString& c :
         {QStringLiteral("\\"), QStringLiteral("\""), QStringLiteral("`"), QStringLiteral("$")})
        quoted.replace(c, QStringLiteral("\\") + c);
    // The desktop-entry escape: a backslash in a string value is written twice.
    quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    quoted.replace(QStringLiteral("%"), QStringLiteral("%%"));
    // For /opt/a$b 50% the result is "/opt/a\\$b 50%%": the quoting-level backslash is doubled
    // again by the string-level escape, and the percent sign is doubled so it is not read as a
    // field code.
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

std::string AutostartEntryPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An unset variable and an empty one both fall back to the home-directory default below, as
    // does a relative path.
    QString base = config ? QString::fromLocal8Bit(config) : QString();
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return (base + QStringLiteral("/autostart/brackenshade.desktop")).toStdString();
}

// Lines are read without parsing groups, so a switch-off key anywhere counts; each line is
// compared whole after trimming, ignoring case. A missing or unreadable file means not enabled,
// and a readable file with neither key means enabled.
bool AutostartEnabled(const std::string& entryPath) {
    QFile file(Q(entryPath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.compare(QStringLiteral("Hidden=true"), Qt::CaseInsensitive) == 0 ||
            line.compare(QStringLiteral("X-GNOME-Autostart-enabled=false"), Qt::CaseInsensitive) ==
                0)
            return false;
    }
    return true;
}

bool SetAutostart(bool enabled, const std::string& program, const std::string& entryPath) {
    const QString path = Q(entryPath);
    // Turning off an entry that is not there succeeds; only a failed removal gives false.
    if (!enabled)
        return !QFileInfo::exists(path) || QFile::remove(path);
    // The autostart directory may not exist yet under a fresh config directory.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any previous entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The whole entry is rewritten, so a Hidden=true or X-GNOME-Autostart-enabled=false added
    // earlier by a desktop is dropped, and AutostartEnabled reports true afterwards.
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Brackenshade\n"
                                         "Comment=Protected folders, encrypted at the end of the "
                                         "session\n"
                                         "Exec=%1\n"
                                         "Icon=brackenshade\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(ExecValue(program));
    file.write(entry.toUtf8());
    // commit gives false if the write above or the final replacement failed.
    return file.commit();
}

} // namespace bs
