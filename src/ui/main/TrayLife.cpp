// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's life in the tray: where the window goes on close and minimise, the tray
// icon's double-click (a status-notifier host's single click), the tray menu's commands, and the
// watch that brings the window back when the notification area disappears. TrayBusy is true while
// the window is on screen (also minimised) or a guarded tray command runs; the double-click and the
// guarded commands (Configuration, Encrypt all folders, About) do nothing then.
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QListWidget>
#include <QTimer>
#include <QUrl>
#include <exception>

#include "desktop/TrayIcon.h"
#include "engine/Foldset.h"
#include "ui/common/Forms.h"
#include "ui/common/MessageBox.h"
#include "ui/common/UiText.h"
#include "ui/main/About.h"
#include "ui/main/Cryptdlg.h"
#include "ui/main/Mainwin.h"

namespace bs {
namespace {

// Sets a flag for the length of a scope, also when the scope is left by an exception.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

} // namespace

bool TForm_Main::FolderOperationRunning() const {
    const TForm_Crypting* progress = Forms().Form_Crypting;
    return OperationRunning() || trayEncrypting_ || sessionEncrypting_ ||
           (progress && progress->isVisible());
}

// The window disappears together with its taskbar entry; only the tray icon remains.
void TForm_Main::SendToTray() {
    if (!TrayIcon1->Available()) {
        // Never an invisible program: without a notification area the window stays reachable,
        // and the notice stands in front of it. The watch sees an area that comes later.
        if (isHidden())
            showNormal();
        TrayBusy = true;
        TellNoSystemTray();
        StartTrayWatch();
        return;
    }
    CloseNoSystemTrayNotice();
    hide();
    TrayBusy = false;
    trayWasThere_ = true;
    toldNoSystemTray_ = false; // the next loss is told again
    StartTrayWatch();
}

void TForm_Main::StartTrayWatch() {
    trayMisses_ = 0;
    if (!trayWatch_) {
        trayWatch_ = new QTimer(this);
        connect(trayWatch_, &QTimer::timeout, this, &TForm_Main::CheckTrayStillThere);
        // A notification area that appears or goes is seen at once; the timer counts the
        // misses of one that stays away.
        connect(TrayIcon1, &TTrayIcon::AvailabilityChanged, this, &TForm_Main::CheckTrayStillThere);
    }
    trayWatch_->start(TrayWatchInterval);
}

// A desktop whose panel goes away (or is restarted) takes the icon with it. One miss may be a
// restart in progress; after the second the window comes back. The watch runs whatever the
// window's state: a tray that appears later and goes away again must not leave the program
// unreachable.
void TForm_Main::CheckTrayStillThere() {
    if (trayWatch_ && trayWatch_->interval() != TrayWatchInterval)
        trayWatch_->setInterval(TrayWatchInterval);
    if (TrayIcon1->Available()) {
        trayMisses_ = 0;
        trayWasThere_ = true;
        toldNoSystemTray_ = false; // the next loss is told again
        CloseNoSystemTrayNotice();
        return;
    }
    if (!trayWasThere_ || ++trayMisses_ < 2)
        return;
    if (isHidden() && TrayBusy)
        return; // a tray command runs; its end looks at the tray again when it sends us back
    trayWasThere_ = false;
    trayMisses_ = 0;
    TrayLost();
}

void TForm_Main::TrayLost() {
    TrayBusy = true;
    showNormal();
    raise();
    activateWindow();
    // After the window, so that the notice (owned by it) stands on top.
    TellNoSystemTray();
}

void TForm_Main::WMSysCommand(int command) {
    const int code = command & 0xFFF0;
    if (!FolderOperationRunning()) {
        if (code == SC_CLOSE) {
            // There is no exit command: closing sends the program to the tray. Without a
            // notification area the window is minimised instead, so it stays reachable.
            if (TrayIcon1->Available())
                SendToTray();
            else
                showMinimized();
            return;
        }
        if (code == SC_MINIMIZE) {
            // TrayBusy stays true: the program keeps its taskbar entry, and is restored from
            // there.
            showMinimized();
            return;
        }
    }
    // The window system's own handling; a close is dropped, so that the process never ends in
    // the middle of an operation.
    if (code == SC_MINIMIZE)
        showMinimized();
}

// The close box and Alt+F4.
void TForm_Main::closeEvent(QCloseEvent* event) {
    event->ignore();
    WMSysCommand(SC_CLOSE);
}

void TForm_Main::TrayIcon1DblClick() {
    if (TrayBusy)
        return;
    TrayBusy = true;
    showNormal();
    raise();
    activateWindow();
}

void TForm_Main::PropertiesClick() {
    if (TrayBusy)
        return;
    QDialog* setup = Forms().Form_Setup;
    if (!setup)
        return;
    TrayBusy = true;
    setup->exec();
    if (ListBox_Folders->count() > 0 && ItemIndex() >= 0)
        UpdateEncryptDecryptCaption();
    SendToTray();
}

void TForm_Main::EncryptAllClick() {
    if (TrayBusy)
        return;
    TrayBusy = true;
    if (FolderSet) {
        {
            FlagScope running(trayEncrypting_);
            try {
                FolderSet->EncryptAll();
            } catch (const std::exception& e) {
                ShowMessage(nullptr, e.what(), Application().Title, BoxIcon::Error);
            }
        }
        // The list shows the new states when the window comes back.
        ListBox_Folders->viewport()->update();
        UpdateEncryptDecryptCaption();
    }
    SendToTray();
    emit FolderOperationEnded();
}

void TForm_Main::AboutClick() {
    if (TrayBusy)
        return;
    TForm_About* about = Forms().Form_About;
    if (!about)
        return;
    TrayBusy = true;
    about->exec();
    SendToTray();
}

// The maker's web site, through the desktop's URL handler. Nothing is checked or reported.
void TForm_Main::InternetSiteClick() {
    QDesktopServices::openUrl(QUrl(Qs(WebSiteCaption)));
}

} // namespace bs
