// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TSessionEnd: the program's answer when the desktop session ends. Every way Linux ends it
// comes to the same query (TForm_Main::WMQueryEndSession): Qt's session-management request
// (commitDataRequest), SIGTERM, logind's PrepareForShutdown while the program holds a delay
// lock on the shutdown, and a request to quit the application (the session manager's last
// word). The query encrypts every folder when "AutoEncrypt" is set and always answers yes.
//
// Nothing may hold the query up: from the first request on no message box waits for a click
// (its message is collected and reported after the query), and every open modal dialog and
// message box of the program is closed as its Cancel (or OK) would close it; the query then
// runs once the closed dialogs have returned. A query that comes while a folder operation runs
// waits for its end. After the answer the process ends, except after the session manager's
// request: the session manager ends it in its own time.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDBusConnection;
class QSocketNotifier;
class QTimer;

namespace bs {

class MessageCollector;
class Platform;
class TForm_Main;
class TLogindInhibitor;

class TSessionEnd : public QObject {
    Q_OBJECT
public:
    enum class Trigger { SessionManager, Terminate, Shutdown, Quit };

    explicit TSessionEnd(QObject* parent = nullptr);
    ~TSessionEnd() override;

    // Qt's session manager, SIGTERM and the application's quit request. Requests that come
    // before Attach wait for the main window.
    void InstallTriggers();
    void HandleSessionManager();
    // False when the handler cannot be installed (another TSessionEnd has it, no pipe).
    bool HandleSigterm();
    void HandleQuitRequests();
    // A delay lock on shutdown from logind on the system bus; nothing without a system bus or
    // without Qt's D-Bus module.
    void HoldShutdown();
    // The same on a given bus (defined only with Qt's D-Bus module).
    void HoldShutdownWith(const QDBusConnection& bus);
    // The lock's holder (a child of this object); nullptr without one.
    TLogindInhibitor* Inhibitor() const { return inhibitor_; }

    // Where a session end that left folders unencrypted (cancelled or failed) or said something
    // is recorded for the next start (set before Attach).
    void RecordIn(Platform& platform, const std::string& file);

    // The window whose folders the query encrypts; a request that came before is answered now.
    void Attach(TForm_Main* main);

    // The desktop asks whether the session may end.
    void Request(Trigger trigger);

    bool Waiting() const { return !pending_.empty(); }
    int Answers() const { return answers_; }
    // The process is to end: a query whose trigger ends the process has been answered.
    bool Ended() const { return ended_; }

    // How the process ends after the answer; by default QCoreApplication::exit(0).
    std::function<void()> EndProcess;
    // How long the query waits for closed dialogs to return before it runs anyway.
    int CloseGraceMs = 1500;

signals:
    // The query has been answered (always 1).
    void Answered(int answer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Drain();
    void ScheduleDrain();
    // Closes every modal dialog and message box and every pop-up menu, except the progress
    // dialog (a run ends by itself). True when something was closed.
    bool CloseModalWindows();
    void Report();

    QPointer<TForm_Main> main_;
    std::vector<Trigger> pending_;
    bool running_ = false;
    bool ended_ = false;
    int answers_ = 0;
    bool quitHooked_ = false;
    QSocketNotifier* sigtermNotifier_ = nullptr;
    TLogindInhibitor* inhibitor_ = nullptr;
    // From the first request until the answer: the messages nobody is there to read, and the
    // timer that keeps closing what opens meanwhile.
    std::unique_ptr<MessageCollector> collector_;
    QTimer* sweep_ = nullptr;
    QElapsedTimer waiting_;
    Platform* recordPlatform_ = nullptr;
    std::string recordFile_;
};

} // namespace bs
