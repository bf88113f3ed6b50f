#pragma once
// The send's FTP link, guarded: connect and log in, find the login, FTP root
// and CGI folders, run every FTP command so that a lost link is noticed,
// retry refused commands up to a limit and then ask, and restore a lost link
// with a back-off. Each FTP phase of a send opens it and ends it.
#include "transport/KaSenderFTPShell.h"
#include "transport/SenderView.h"

#include <QHash>
#include <QString>
#include <functional>

class QObject;
class QTimer;

// What the pieces of a send need of the send that runs them: whether it goes
// on, its window, its texts and its log.
class SendContext {
public:
    virtual ~SendContext() = default;
    virtual bool aborted() const = 0;
    virtual void AbortSend() = 0;
    virtual SenderView* window() const = 0;
    virtual void statusLine(const QString& text) = 0;
    virtual QString statusCaption(int index) const = 0;
    virtual QString SenderMessageText(int n) const = 0;
    virtual void windowMessage(const QString& text, const QString& code = QString()) = 0;
    virtual void errorFrame() = 0;
    virtual void oneSecondWait(bool cancelShortens) = 0;
    virtual void NoteInSendLog(const QString& text) = 0;
    // Why the send stopped where no message said it (a question answered
    // No or Stop), with the server's words where it had any: send.log names it.
    virtual void noteStopCause(const QString& cause) { (void)cause; }
};

// The FTP settings of a send.
struct FtpLinkSettings {
    QString host, port, user, password;
    QString rootFolder; // below the login folder; "", "/" or "\": the login folder
    QString cgiFolder;
    qint16 passiveMode = 0;
};

class GuardedFtp {
public:
    // `timerParent` owns the back-off timer.
    GuardedFtp(SendContext& send, const FtpLinkSettings& settings, QObject* timerParent);
    GuardedFtp(const GuardedFtp&) = delete;
    GuardedFtp& operator=(const GuardedFtp&) = delete;

    KaSenderFTPShell& shell() { return m_shell; }

    // Connect and log in (each up to `limit` times); false (said, the send
    // stopped) when the server cannot be used.
    bool OpenFtpSession(qint16 limit);
    // The login folder, by PWD (asked about after 10 refusals).
    void ReadHomeFolder();
    // The FTP root setting walked from the login folder; false (said, the
    // send stopped) when it is not there after `limit` passes.
    bool GoToFtpRoot(qint16 limit);
    // The CGI folder below the FTP root; when it is not there the user says
    // whether the send goes on without it (true) or stops (false).
    bool GoToCgiFolder(qint16 limit);
    // Ends the link and forgets the folders found.
    void closeLink();

    // The link as the last command left it; the folders found (empty until then).
    bool linkUp() const { return m_linkUp; }
    bool cgiFound() const { return m_cgiFound; }
    QString homeFolder() const { return m_homeFolder; }
    QString ftpRootPath() const { return m_ftpRootPath; }
    QString cgiPath() const { return m_cgiPath; }
    // Where the FTP client writes a listing.
    static QString listingPath();

    // Back in the FTP root or the login folder (PWD first: no CWD when already there).
    void ReturnToFtpRoot();
    void ReturnToHomeFolder();
    // One CWD to a folder PWD reported, retried and repeated after a lost link.
    void GoToPath(const QString& path);
    // Each part of `path` entered or made (rights 755), asked about after 25
    // failures; true when the last part was entered.
    bool MakePath(const QString& path);
    // Each part of `path` entered, nothing made; the last result.
    bool WalkPath(const QString& path);
    // Up to five tries each, asking nothing: CWD, LIST, CWD or else MKD and CWD.
    bool TryCwd(const QString& folder);
    bool TryList();
    bool CwdOrMkd(const QString& folder);
    // A lost link restored (three quick tries, then a back-off; asked about
    // after 1000 failures); ReconnectIfLost gives true when it was restored.
    void Reconnect();
    bool ReconnectIfLost();

    // One FTP command of the shell, run only while the link is up and the
    // send goes on; a failure checks the link (and marks it down when it is
    // lost). Its result; a failure's when it did not run.
    // E.g. guarded(&KaSenderFTPShell::ShellCwd, folder).
    template <typename Result, typename... Params, typename... Args>
    Result guarded(Result (KaSenderFTPShell::*command)(Params...), const Args&... args)
    {
        Result result{}; // false, FtpStoreResult::Failed
        guardedCall([&]() {
            result = (m_shell.*command)(args...);
            return succeeded(result);
        });
        return result;
    }
    QString GuardedPwd();
    // Rights the web server can use; a refusal is noted and the send goes on.
    // False when the server refused them.
    bool SetRights(const QString& rights, const QString& name);

    // The question after `times` refused tries: texts 22<firstText>, the
    // subject, 22<triedText>, times, 2213, 2214.
    QString retryQuestion(int firstText, const QString& subject, int triedText, const QString& times) const;
    // Runs `step` until it gives true, while the link is up and the send goes
    // on; each failure counts towards the question after `limit` tries
    // (CountRetry). False when the link was lost or the send stopped first.
    bool retryWhileLinkUp(const std::function<bool()>& step, qint32 limit, const QString& question);
    // PWD into an empty `folder` (retried as above); true once it is known.
    bool pwdWhileLinkUp(QString& folder);

private:
    struct RetryCount {
        qint32 count = 0;
    };

    bool ConnectToServer(qint16 limit);
    bool LogInToServer(qint16 limit);
    // The message of a refused or impossible login, with the server's words.
    QString loginRefusedText(const QString& refusal) const;
    void stopLoginAnimation();
    // A connect or login that failed for good: said, and the send stops.
    void loginFailed(const QString& status);
    // The server's last reply, or the client's last error ("" when none).
    QString lastServerWords() const;
    // "Could not connect to <host>, try again?"
    bool askToTryAgain();
    void returnTo(const QString& target, bool toHome);
    // CWD to `path`, retried (`question`) and started again after each lost link.
    void cwdAfterEachLoss(const QString& path, const QString& question);
    // Runs `call` while the link is up and the send goes on; true when it
    // ran and succeeded, else the link is checked.
    bool guardedCall(const std::function<bool()>& call);
    // Whether a shell command's result spares the link check.
    static bool succeeded(bool result) { return result; }
    static bool succeeded(FtpStoreResult result) { return result != FtpStoreResult::Failed; }
    void linkCheck();
    qint32 CountRetry(RetryCount& count, qint32 limit, const QString& question);
    // Up to `times` tries of `step` while the link is up, asking nothing.
    bool tryWhileLinkUp(int times, const std::function<bool()>& step);
    QString pwdQuestion() const;
    void QuickReconnect();
    void CountReconnectFailure(qint32& count);
    void MarkLinkDown() { m_linkUp = false; }

    SendContext& m_send;
    const FtpLinkSettings& m_settings;
    KaSenderFTPShell m_shell;
    bool m_linkUp = false;
    bool m_loggedIn = false;
    QString m_homeFolder, m_ftpRootPath, m_cgiPath;
    bool m_cgiFound = false;
    qint16 m_reconnectTries = 0;
    qint32 m_reconnectFailures = 0;
    // Countdowns that went on by themselves, per question (one retried command).
    QHash<QString, int> m_countdownsByItself;

    // The back-off before the link is tried again (scaled by the platform's time scale).
    QTimer* m_tmrRestoreConnection = nullptr;
    qint16 m_restoreTickLimit = 10;
    qint16 m_restoreTickCount = 0;
};
