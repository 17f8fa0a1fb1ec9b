#pragma once
// TSessionEnd: the program's answer when the desktop session ends. Every way Linux ends it
// comes to the same query (TForm_Main::WMQueryEndSession): Qt's session-management request
// (commitDataRequest), SIGTERM, logind's PrepareForShutdown while the program holds a delay
// lock on the shutdown, and a request to quit the application (the session manager's last
// word). The query encrypts every folder when "AutoEncrypt" is set and always answers yes.
//
// A query that comes while a folder operation runs waits for its end; a question asked before
// an operation (the folder's password) and the configuration dialog, whose working copy would
// no longer match the folders, are cancelled first. After the answer the process ends, except
// after the session manager's request: the session manager ends it in its own time.
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QDBusConnection;
class QSocketNotifier;

namespace bs {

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

signals:
    // The query has been answered (always 1).
    void Answered(int answer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Drain();
    void ScheduleDrain();
    void CancelConfigurationDialog();

    QPointer<TForm_Main> main_;
    std::vector<Trigger> pending_;
    bool running_ = false;
    bool ended_ = false;
    int answers_ = 0;
    bool quitHooked_ = false;
    QSocketNotifier* sigtermNotifier_ = nullptr;
    TLogindInhibitor* inhibitor_ = nullptr;
};

} // namespace bs
