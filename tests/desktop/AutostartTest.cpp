// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's autostart entry: where it lives, what it starts, and switched-off entries.
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "desktop/Autostart.h"

namespace bs {
namespace {

// A file that cannot be opened reads as the empty string.
std::string Read(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The autostart directory does not exist yet, so SetAutostart must create it. The program path
// holds a space and must come back quoted on the Exec line. Switching off deletes the file without
// needing a path. Switching off again, with no file left, still gives true.
TEST(AutostartTest, TheEntryIsWrittenReadAndRemoved) {
    QTemporaryDir home;
    const std::string entry = home.path().toStdString() + "/autostart/brackenshade.desktop";
    EXPECT_FALSE(AutostartEnabled(entry));
    ASSERT_TRUE(SetAutostart(true, "/opt/my apps/brackenshade", entry));
    EXPECT_TRUE(AutostartEnabled(entry));
    const std::string text = Read(entry);
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=\"/opt/my apps/brackenshade\"\n"), std::string::npos) << text;
    ASSERT_TRUE(SetAutostart(false, "", entry));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(entry)));
    EXPECT_TRUE(SetAutostart(false, "", entry)) << "removing a missing entry is no failure";
}

// WriteOnly truncates, so each pass replaces the file. Either line switches the entry off even
// though Type and Exec are present.
TEST(AutostartTest, AnEntrySwitchedOffByTheDesktopCountsAsOff) {
    QTemporaryDir home;
    const std::string entry = home.path().toStdString() + "/brackenshade.desktop";
    for (const char* off : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        QFile file(QString::fromStdString(entry));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Desktop Entry]\nType=Application\nExec=x\n") + off + "\n");
        file.close();
        EXPECT_FALSE(AutostartEnabled(entry)) << off;
    }
}

// An absolute XDG_CONFIG_HOME is used as the configuration home. A relative one is ignored in
// favour of ~/.config.
TEST(AutostartTest, TheEntryLivesInTheConfigurationHome) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The old value is copied before setenv, since the pointer getenv returned may not outlive the
    // change. It is put back, or the variable removed, at the end so that other tests are
    // unaffected.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-config", 1);
    EXPECT_EQ(AutostartEntryPath(), "/tmp/xdg-config/autostart/brackenshade.desktop");
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_NE(AutostartEntryPath().find("/.config/autostart/brackenshade.desktop"),
              std::string::npos);
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
} // namespace bs
