#include "ui/main/SessionEnd.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QListWidget>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

#include "config/Settings.h"
#include "engine/Foldset.h"
#include "ui/common/Forms.h"
#include "ui/common/MessageBox.h"
#include "ui/config/Verify.h"
#include "ui/main/Cryptdlg.h"
#include "ui/main/Mainwin.h"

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
        FolderSet->EncryptAll();
    } catch (const std::exception& e) {
        ShowMessage(nullptr, e.what(), Application().Title, BoxIcon::Error);
    }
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
    Drain();
}

void TSessionEnd::ScheduleDrain() {
    if (!pending_.empty())
        QMetaObject::invokeMethod(this, &TSessionEnd::Drain, Qt::QueuedConnection);
}

// The configuration dialog works on a copy of the folders made before the query encrypts them;
// its OK would write that stale copy back over the encrypted folders (their archives lost), so
// it is cancelled, together with any dialog it has opened.
void TSessionEnd::CancelConfigurationDialog() {
    QDialog* setup = Forms().Form_Setup;
    if (!setup || !setup->isVisible())
        return;
    while (QWidget* top = QApplication::activeModalWidget()) {
        if (top == setup)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(top))
            dialog->reject();
        else
            top->close();
        if (top->isVisible())
            break; // it will not go; the configuration dialog is cancelled under it
    }
    setup->reject();
}

void TSessionEnd::Drain() {
    if (!main_ || running_ || pending_.empty())
        return;
    if (main_->FolderOperationRunning()) {
        // The query follows the operation (FolderOperationEnded or the progress dialog's
        // disappearance brings it back here). A folder's password asked before a decryption
        // would hold the query up for as long as the dialog stays open: it is cancelled, and
        // the command ends without an operation.
        if (TForm_VerifyPassword* verify = Forms().Form_VerifyPassword;
            verify && verify->isVisible())
            verify->reject();
        return;
    }
    running_ = true;
    CancelConfigurationDialog();
    const int answer = main_ ? main_->WMQueryEndSession() : 1;
    running_ = false;
    ++answers_;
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

} // namespace bs
