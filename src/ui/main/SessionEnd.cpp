// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/SessionEnd.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QListWidget>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

#include "config/Settings.h"
#include "engine/Foldset.h"
#include "ui/common/Forms.h"
#include "ui/common/MessageBox.h"
#include "ui/main/Cryptdlg.h"
#include "ui/main/Mainwin.h"
#include "ui/main/SessionReport.h"

#if BRACKENSHADE_HAVE_DBUS
#include <QDBusConnection>

#include "ui/main/LogindInhibitor.h"
#endif

#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif

namespace bs {

// ---------------------------------------------------------------------------------------------
// The query

int TForm_Main::WMQueryEndSession() {
    NotEncryptedAtSessionEnd.clear();
    // Read afresh: a change made in the configuration dialog counts at once.
    if (!ReadAutoEncrypt(*context_.platform, context_.settingsFile) || !FolderSet)
        return 1;
    // Nothing else may start on the folders meanwhile: the window's command and the tray's
    // commands wait, as during any other operation.
    const bool trayBusy = TrayBusy;
    const bool controlsFree = !OperationRunning();
    TrayBusy = true;
    SetOperationControlsEnabled(false);
    sessionEncrypting_ = true;
    try {
        // The folders as the disk holds them now: another program may have made, encrypted or
        // decrypted some since the list was read.
        ReloadFolders();
        FolderSet->EncryptAll();
    } catch (const std::exception& e) {
        ShowMessage(nullptr, e.what(), Application().Title, BoxIcon::Error);
    }
    // A folder decrypted on some drives (another still encrypted or away) has plain files too.
    for (const TFolderSet::Item& item : FolderSet->Folders)
        if (item.Folder->State != fsEncrypted || item.Folder->IsPartlyDecrypted())
            NotEncryptedAtSessionEnd.push_back(item.Name);
    sessionEncrypting_ = false;
    TrayBusy = trayBusy;
    ListBox_Folders->viewport()->update();
    if (controlsFree)
        EndFolderOperation();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// SIGTERM: the handler only writes a byte into a pipe; the event loop reads it and asks.

namespace {

int g_sigtermPipe[2] = {-1, -1};
struct sigaction g_previousSigterm {};

void OnSigterm(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request.
    [[maybe_unused]] const ssize_t written = ::write(g_sigtermPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TSessionEnd::TSessionEnd(QObject* parent) : QObject(parent) {}

TSessionEnd::~TSessionEnd() {
    if (sigtermNotifier_) {
        ::sigaction(SIGTERM, &g_previousSigterm, nullptr);
        delete sigtermNotifier_;
        ::close(g_sigtermPipe[0]);
        ::close(g_sigtermPipe[1]);
        g_sigtermPipe[0] = g_sigtermPipe[1] = -1;
    }
}

void TSessionEnd::InstallTriggers() {
    HandleSessionManager();
    HandleSigterm();
    HandleQuitRequests();
}

void TSessionEnd::HandleSessionManager() {
#ifndef QT_NO_SESSIONMANAGER
    // The query runs inside the request, so the session manager hears from the program only
    // after the folders are encrypted. The shutdown is never cancelled. During a folder
    // operation the request cannot wait inside itself (the operation goes on only when it
    // returns): the query then follows the operation.
    connect(
        qGuiApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager&) { Request(Trigger::SessionManager); }, Qt::DirectConnection);
#endif
}

bool TSessionEnd::HandleSigterm() {
    if (sigtermNotifier_ || g_sigtermPipe[0] >= 0)
        return false;
    if (::pipe2(g_sigtermPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_sigtermPipe[0] = g_sigtermPipe[1] = -1;
        return false;
    }
    sigtermNotifier_ = new QSocketNotifier(g_sigtermPipe[0], QSocketNotifier::Read, this);
    connect(sigtermNotifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[64];
        while (::read(g_sigtermPipe[0], bytes, sizeof bytes) > 0) {
        }
        Request(Trigger::Terminate);
    });
    struct sigaction action {};
    action.sa_handler = OnSigterm;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &g_previousSigterm);
    return true;
}

void TSessionEnd::HandleQuitRequests() {
    if (quitHooked_)
        return;
    quitHooked_ = true;
    QCoreApplication::instance()->installEventFilter(this);
}

void TSessionEnd::HoldShutdown() {
#if BRACKENSHADE_HAVE_DBUS
    HoldShutdownWith(QDBusConnection::systemBus());
#endif
}

#if BRACKENSHADE_HAVE_DBUS
void TSessionEnd::HoldShutdownWith(const QDBusConnection& bus) {
    delete inhibitor_;
    inhibitor_ = new TLogindInhibitor(bus, this);
    inhibitor_->OnPrepareForShutdown = [this] { Request(Trigger::Shutdown); };
}
#endif

void TSessionEnd::RecordIn(Platform& platform, const std::string& file) {
    recordPlatform_ = &platform;
    recordFile_ = file;
}

void TSessionEnd::Attach(TForm_Main* main) {
    main_ = main;
    if (!main)
        return;
    // The end of a folder operation lets a waiting query run; so does the progress dialog's
    // disappearance, whatever run it belonged to.
    connect(main, &TForm_Main::FolderOperationEnded, this, &TSessionEnd::ScheduleDrain,
            Qt::UniqueConnection);
    if (TForm_Crypting* progress = Forms().Form_Crypting)
        progress->installEventFilter(this);
    Drain();
}

bool TSessionEnd::eventFilter(QObject* watched, QEvent* event) {
    // The program has no exit command: a request to quit comes from the desktop (the session
    // manager's last word) and ends the process after the query, even with the window on
    // screen, whose close command only sends it to the tray.
    if (quitHooked_ && event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        Request(Trigger::Quit);
        return true;
    }
    if (event->type() == QEvent::Hide && watched == Forms().Form_Crypting)
        ScheduleDrain();
    return QObject::eventFilter(watched, event);
}

void TSessionEnd::Request(Trigger trigger) {
    pending_.push_back(trigger);
    if (!collector_) {
        // Nobody is there to click any more: no message box waits from now on, and whatever
        // dialog opens meanwhile is closed again.
        collector_ = std::make_unique<MessageCollector>();
        waiting_.start();
        if (!sweep_) {
            sweep_ = new QTimer(this);
            sweep_->setInterval(25);
            connect(sweep_, &QTimer::timeout, this, [this] {
                if (!running_ && CloseModalWindows())
                    ScheduleDrain();
            });
        }
        sweep_->start();
    }
    Drain();
}

void TSessionEnd::ScheduleDrain() {
    if (!pending_.empty())
        QMetaObject::invokeMethod(this, &TSessionEnd::Drain, Qt::QueuedConnection);
}

bool TSessionEnd::CloseModalWindows() {
    bool closed = false;
    for (int guard = 0; guard < 16; ++guard) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
        closed = true;
        if (popup->isVisible())
            break;
    }
    // Topmost first; each dialog's own Cancel (reject) runs, so its caller sees a cancelled
    // dialog. The configuration dialog's working copy goes with it: it was made before the
    // query and must not be written over what the query encrypts.
    for (int guard = 0; guard < 64; ++guard) {
        QWidget* top = QApplication::activeModalWidget();
        if (!top || top == Forms().Form_Crypting)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(top))
            dialog->reject();
        else
            top->close();
        closed = true;
        if (top->isVisible())
            break; // it will not go
    }
    return closed;
}

void TSessionEnd::Drain() {
    if (!main_ || running_ || pending_.empty())
        return;
    const bool closed = CloseModalWindows();
    // The query follows a running operation (FolderOperationEnded or the progress dialog's
    // disappearance brings it back here); dialogs it opens meanwhile are closed by the sweep.
    if (main_->FolderOperationRunning())
        return;
    if (closed && waiting_.elapsed() < CloseGraceMs) {
        // The closed dialogs return to their callers first, which end their commands; the
        // query then runs from the event loop and not inside a command that is still open.
        QTimer::singleShot(10, this, &TSessionEnd::Drain);
        return;
    }
    running_ = true;
    if (sweep_)
        sweep_->stop();
    const int answer = main_ ? main_->WMQueryEndSession() : 1;
    running_ = false;
    ++answers_;
    Report();
    collector_.reset();
    // Requests that came while the query ran are answered by it too.
    std::vector<Trigger> answered;
    answered.swap(pending_);
    bool endProcess = false;
    for (Trigger trigger : answered)
        endProcess = endProcess || trigger != Trigger::SessionManager;
    emit Answered(answer);
#if BRACKENSHADE_HAVE_DBUS
    // The shutdown may go on.
    if (endProcess && inhibitor_)
        inhibitor_->Release();
#endif
    if (endProcess && !ended_) {
        ended_ = true;
        if (EndProcess)
            EndProcess();
        else
            QCoreApplication::exit(0);
    }
}

void TSessionEnd::Report() {
    const std::vector<RecordedBox> messages =
        collector_ ? collector_->messages : std::vector<RecordedBox>();
    const std::vector<std::string> notEncrypted =
        main_ ? main_->NotEncryptedAtSessionEnd : std::vector<std::string>();
    // Kept first: the notification may take its time, and the machine may go down meanwhile.
    if (recordPlatform_ && !RecordSessionEnd(*recordPlatform_, recordFile_, messages, notEncrypted))
        std::fprintf(stderr, "brackenshade: session end: the report could not be kept in %s\n",
                     recordFile_.c_str());
    ReportSessionEnd(messages, notEncrypted);
}

} // namespace bs
