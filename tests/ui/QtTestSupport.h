// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for tests that drive the real forms: finding controls by objectName, answering a
// modal dialog the moment it appears, waiting for a condition while the event loop runs, and a
// recording backend for the tray icon, and a recorder of the addresses handed to the desktop.
//
//   WhenModal([](QWidget* dialog) {
//       SetEditText(dialog, "Edit_Password", "secret123");
//       ClickButton(dialog, "Button_OK");
//   });
//   form->Button_EncryptDecrypt->click(); // opens the dialog; the action above answers it
#include <QIcon>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "desktop/TrayIcon.h"

namespace bs::test {

// The child of `root` with this objectName and type; a test failure when there is none.
template <class T> T* Find(QObject* root, const char* name) {
    T* child = root->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << "no " << name << " in " << root->objectName().toStdString();
    return child;
}

void SetEditText(QWidget* dialog, const char* edit, const QString& text);

// Whether the whole text of a line edit is in view at once: with the cursor at either end, the
// first character stands at the field's left edge and the last one before its right edge.
// Empty when it is; else what is cut off.
std::string TextCutOff(QLineEdit* edit);
void ClickButton(QWidget* dialog, const char* button);

// Runs `action` on the next modal dialog that comes up, from inside its event loop. A test
// failure when none has come up within the timeout; the pending action is then dropped.
void WhenModal(std::function<void(QWidget* dialog)> action, int timeoutMs = 5000);
// True when an action given to WhenModal is still waiting for its dialog.
bool ModalActionPending();

// Cancels every modal dialog that comes up while it exists and counts them: a command that
// should have been held off, or should not have asked, shows up here instead of holding the
// test up.
struct DialogCatcher {
    DialogCatcher();
    QTimer timer;
    int caught = 0;
};

// Runs the event loop until `condition` holds or the timeout passes; returns the condition.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// While it exists, records the addresses of these schemes that the program asks the desktop to
// open (QDesktopServices::openUrl), instead of opening them.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    explicit UrlRecorder(QStringList schemes);
    ~UrlRecorder() override;
    std::vector<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened.push_back(url); }

private:
    QStringList schemes_;
};

// A notification area that records what the tray icon asks of it.
class FakeTray : public TrayBackend {
public:
    bool Available() const override { return available; }
    bool Add(const QIcon& icon, const QString& toolTip) override;
    bool Modify(const QIcon& icon, const QString& toolTip) override;
    bool Delete() override;
    bool SetMenu(QMenu* menu) override;

    bool available = true;
    bool showsMenuItself = false;
    std::vector<std::string> calls; // "add", "modify", "delete", "menu"
    // Shared with the installer, so that it outlives the tray icon that owns this backend.
    std::shared_ptr<std::vector<std::string>> journal;
    bool shown = false;
    QIcon icon;
    QString toolTip;
    QMenu* menu = nullptr;
};

// While it exists, every new TTrayIcon gets a FakeTray; `last` is the newest one (owned by its
// tray icon).
class FakeTrayInstaller {
public:
    explicit FakeTrayInstaller(bool available = true);
    ~FakeTrayInstaller();
    FakeTray* last = nullptr;
    // Every call of every fake made while the installer exists.
    std::shared_ptr<std::vector<std::string>> journal =
        std::make_shared<std::vector<std::string>>();

private:
    bool available_;
};

} // namespace bs::test
