/*
 * Runs FTP commands through one gate, guardedCall, which holds them back when the send is aborted
 * or the link is down and, after a failure, tells a refused command from a lost link. A refusal
 * leaves m_linkUp true, so the retry loop around the command goes on; a loss clears it, which ends
 * that loop and leaves an outer one to reconnect. A new session starts in the login folder, so
 * code that reconnects has to enter its folder again. OpenFtpSession comes first, then
 * ReadHomeFolder, GoToFtpRoot and GoToCgiFolder, each building on the folders found before;
 * closeLink forgets them.
 */
#include "transport/GuardedFtp.h"

#include "frame/DivuDudezo.h"
#include "frame/Lang.h"
#include "platform/Prompter.h"
#include "platform/Timers.h"
#include "transport/KaSenderFTP.h"

#include <QFile>
#include <QTimer>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Countdowns that may go on by themselves for one retried command.
constexpr int MaxCountdownsByItself = 3;

QString slashForm(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// A folder setting below the current folder: forward slashes, no leading one.
QString relativeForm(const QString& path)
{
    QString rest = slashForm(path);
    // With a leading slash, CWD would count from the server's root and not from the current
    // folder. One slash is taken off: "\www\site" gives "www/site".
    if (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    return rest;
}

} // namespace

// `send` and `settings` are kept as references and must outlive this object. The tick handler
// captures `this` while `timerParent` owns the timer, so this object must still exist whenever the
// timer ticks.
GuardedFtp::GuardedFtp(SendContext& send, const FtpLinkSettings& settings, QObject* timerParent)
    : m_send(send)
    , m_settings(settings)
{
    m_tmrRestoreConnection = platform::createTimer(timerParent, 6000, false);
    QObject::connect(m_tmrRestoreConnection, &QTimer::timeout, m_tmrRestoreConnection, [this]() {
        ++m_restoreTickCount;
        if (m_restoreTickCount >= m_restoreTickLimit) {
            m_restoreTickCount = 0;
            m_tmrRestoreConnection->stop();
        }
    });
    // The mode is looked up when the shell asks for it, so a later change in the settings is seen.
    m_shell.setPassiveSource([this]() { return int(m_settings.passiveMode); });
}

QString GuardedFtp::listingPath()
{
    // Without a program folder the name is relative and the listing lies in the working directory.
    return ProgramDir.isEmpty() ? QStringLiteral("dirlist.ftp") : ProgramDir + QStringLiteral("/dirlist.ftp");
}

// Unlike MarkLinkDown, which clears m_linkUp alone and leaves the session restorable, this clears
// m_loggedIn too. The folder methods then do nothing until OpenFtpSession has run again. The
// countdown tally starts afresh as well.
void GuardedFtp::closeLink()
{
    m_shell.ShellClose();
    m_linkUp = false;
    m_loggedIn = false;
    m_homeFolder.clear();
    m_ftpRootPath.clear();
    m_cgiPath.clear();
    m_cgiFound = false;
    m_reconnectTries = 0;
    m_reconnectFailures = 0;
    m_countdownsByItself.clear();
    QFile::remove(listingPath());
}

// ---------------------------------------------------------------- guarded operations

void GuardedFtp::linkCheck()
{
    // A command the server merely refused passes this test and leaves the link up; that is how the
    // retry loops know they may repeat it on the same connection.
    if (!m_shell.ShellIsConnected() || m_shell.ShellSocketError()) {
        m_shell.ShellClose();
        MarkLinkDown();
    }
}

bool GuardedFtp::guardedCall(const std::function<bool()>& call)
{
    if (m_send.aborted())
        return false;
    // `call` comes last in the condition, so it does not run on a closed or given-up link. All
    // failures, a command that did not run included, end in linkCheck.
    if (m_shell.ShellIsConnected() && m_linkUp && call())
        return true;
    linkCheck();
    return false;
}

QString GuardedFtp::GuardedPwd()
{
    QString folder;
    guardedCall([&]() {
        folder = m_shell.ShellPwd();
        return !folder.isEmpty();
    });
    return folder;
}

// ---------------------------------------------------------------- retries

QString GuardedFtp::retryQuestion(int firstText, const QString& subject, int triedText,
                                  const QString& times) const
{
    // CountRetry takes the first two lines of this text as the cause of a stop, so the text and
    // the subject must stay on top. The whole string is also the key of the countdown tally: two
    // folders give two tallies.
    return m_send.SenderMessageText(firstText) + kCrLf + subject + kCrLf + m_send.SenderMessageText(triedText)
        + times + m_send.SenderMessageText(13) + kCrLf + m_send.SenderMessageText(14);
}

QString GuardedFtp::pwdQuestion() const
{
    // The " 10 " is only text and has to agree with the limit of 10 that the callers pass along
    // with this question.
    return m_send.SenderMessageText(5) + kCrLf + m_send.SenderMessageText(11) + QStringLiteral(" 10 ")
        + m_send.SenderMessageText(13) + kCrLf + m_send.SenderMessageText(14);
}

// Counts one refusal and asks at the limit. The caller learns the outcome from the state, not from
// the number: after "go on" the link is down, after "stop" the send is aborted, and both end
// retryWhileLinkUp.
qint32 GuardedFtp::CountRetry(RetryCount& retry, qint32 limit, const QString& question)
{
    // A lost link is no refusal: the count starts again, so that only refusals in a row on a live
    // link lead to the question.
    if (m_shell.ShellSocketError() || !m_shell.ShellIsConnected()) {
        retry.count = 0;
        return 0;
    }
    ++retry.count;
    if (retry.count < limit)
        return retry.count;
    retry.count = 0;
    // Without a window nobody can answer, which counts as a countdown that ran out.
    SenderView::Countdown answer = SenderView::Countdown::GoOnByItself;
    if (SenderView* window = m_send.window())
        answer = window->askToGoOn(question, 30);
    // The refused command and the server's own words name the cause.
    const QString words = lastServerWords();
    const QString cause = question.section(kCrLf, 0, 1) + (words.isEmpty() ? QString() : kCrLf + words);
    // The tally outlives reconnects, as `retry` does not. With a limit of 10 and nobody answering,
    // refusals 10, 20 and 30 each go on by themselves; the 40th makes the tally 4, above 3, and
    // the send stops.
    if (answer == SenderView::Countdown::GoOnByItself
        && ++m_countdownsByItself[question] > MaxCountdownsByItself) {
        // Nobody is there and the server keeps refusing: stop for good.
        m_send.statusLine(m_send.statusCaption(21));
        m_send.errorFrame();
        m_send.windowMessage(LangLong(QStringLiteral("2234")), QStringLiteral("2234"));
        m_send.noteStopCause(LangLong(QStringLiteral("2234")) + kCrLf + cause);
        m_send.AbortSend();
        return 0;
    }
    // Going on means a fresh session: the link is closed on purpose, and the caller's outer loop
    // reconnects before it tries the command again.
    if (answer != SenderView::Countdown::Stop) {
        m_shell.ShellClose();
        MarkLinkDown();
        return 0;
    }
    m_send.statusLine(m_send.statusCaption(21));
    m_send.errorFrame();
    m_send.noteStopCause(cause);
    m_send.AbortSend();
    return 0;
}

// False does not say why. The caller has to look at aborted() and linkUp() to tell a stopped send
// from a link to be restored.
bool GuardedFtp::retryWhileLinkUp(const std::function<bool()>& step, qint32 limit, const QString& question)
{
    RetryCount retry;
    while (m_linkUp && !m_send.aborted()) {
        if (step())
            return true;
        if (!m_linkUp)
            return false;
        CountRetry(retry, limit, question);
    }
    return false;
}

// False can mean that all tries were refused or that the link went down on the way; linkUp() tells
// which.
bool GuardedFtp::tryWhileLinkUp(int times, const std::function<bool()>& step)
{
    for (int i = 0; i < times && m_linkUp && !m_send.aborted(); ++i)
        if (step())
            return true;
    return false;
}

bool GuardedFtp::pwdWhileLinkUp(QString& folder)
{
    // A folder already known costs no command, so a caller's loop may call this again after a
    // reconnect.
    if (!folder.isEmpty())
        return true;
    return retryWhileLinkUp(
        [&]() {
            folder = GuardedPwd();
            return !folder.isEmpty();
        },
        10, pwdQuestion());
}

// ---------------------------------------------------------------- connecting

bool GuardedFtp::ConnectToServer(qint16 limit)
{
    if (SenderView* window = m_send.window())
        window->setAnimation(SenderView::Animation::Login, true);
    m_send.statusLine(m_send.statusCaption(3) + QLatin1Char(' ') + m_settings.host);
    // An empty user or password ends here before any connect is made, so an anonymous login needs
    // both filled in as well.
    if (m_settings.password.isEmpty() || m_settings.user.isEmpty()) {
        m_send.errorFrame();
        m_send.windowMessage(loginRefusedText(QString()));
        loginFailed(m_send.statusCaption(8));
        return false;
    }
    int attempts = 0;
    int failures = 0;
    bool connected = false;
    bool checkStopped = false; // the TLS check stopped the send and said why
    while (attempts < limit && !connected) {
        if (m_send.aborted())
            return false;
        const bool r = m_shell.ShellConnect(m_settings.host, m_settings.port);
        ++attempts;
        if (r) {
            connected = true;
            break;
        }
        if (m_send.aborted()) {
            checkStopped = true; // the server's certificate or its plain link was refused
            break;
        }

        // The third failure ends the loop without a question. A Yes takes its attempt back, so
        // even a limit of 1 allows three connects with two questions between them.
        if (++failures >= 3)
            break;
        if (askToTryAgain()) {
            --attempts;
        } else {
            m_send.AbortSend();
            break;
        }
    }
    if (connected)
        return true;
    // Read before the shell is closed, because the words come from the shell's current client.
    const QString words = lastServerWords();
    m_shell.ShellCloseAfterConnectFailure();
    m_send.errorFrame();
    const QString status = m_send.statusCaption(4) + QLatin1Char(' ') + m_settings.host;
    if (!checkStopped)
        m_send.noteStopCause(status + (words.isEmpty() ? QString() : QStringLiteral(": ") + words));
    // After a No, or a refusal by the check, the send is already aborted here and loginFailed
    // aborts it once more, so AbortSend must bear a second call.
    loginFailed(status);
    return false;
}

QString GuardedFtp::lastServerWords() const
{
    const KaSenderFTP* client = m_shell.client();
    if (!client)
        return QString();
    const QString reply = client->GetLastServerResponse().trimmed();
    return reply.isEmpty() ? client->GetLastErrorText().trimmed() : reply;
}

QString GuardedFtp::loginRefusedText(const QString& refusal) const
{
    return m_send.statusCaption(8) + kCrLf + m_send.statusCaption(9) + kCrLf + m_send.statusCaption(10)
        + (refusal.isEmpty() ? QString() : kCrLf + kCrLf + LangStr(QStringLiteral("2449")) + kCrLf + refusal);
}

void GuardedFtp::stopLoginAnimation()
{
    if (SenderView* window = m_send.window())
        window->setAnimation(SenderView::Animation::Login, false);
}

void GuardedFtp::loginFailed(const QString& status)
{
    m_send.statusLine(status);
    m_send.oneSecondWait(false);
    stopLoginAnimation();
    m_send.AbortSend();
}

bool GuardedFtp::askToTryAgain()
{
    return platform::messageBox(
               m_send.statusCaption(4) + QLatin1Char(' ') + m_settings.host + kCrLf + m_send.statusCaption(5),
               platform::Buttons::YesNo, platform::Icon::None,
               m_send.window() ? m_send.window()->caption() : QString(), QStringLiteral("2004"))
        == platform::Answer::Yes;
}

bool GuardedFtp::LogInToServer(qint16 limit)
{
    if (m_send.aborted())
        return false;
    m_send.statusLine(m_send.statusCaption(6) + QLatin1Char(' ') + m_settings.host);
    m_send.oneSecondWait(false);
    m_send.statusLine(m_send.statusCaption(7));
    bool loggedIn = false;
    for (int i = 0; i < limit && !loggedIn; ++i) {
        // Looked at before each try, since a login can take long enough for the user to stop the
        // send; such a stop shows no login message.
        if (m_send.aborted())
            return false;
        loggedIn = m_shell.ShellLogin(m_settings.user, m_settings.password, QString());
    }
    if (loggedIn) {
        if (m_send.aborted())
            return false;
        m_send.statusLine(m_send.statusCaption(11));
        m_send.oneSecondWait(false);
        stopLoginAnimation();
        return true;
    }
    m_send.errorFrame();
    // The server's own words tell a wrong password from a server that wants
    // something else (encryption, another account).
    m_send.windowMessage(loginRefusedText(m_shell.ShellLoginRefusal()));
    loginFailed(m_send.statusCaption(8));
    return false;
}

bool GuardedFtp::OpenFtpSession(qint16 limit)
{
    if (m_send.aborted() || !ConnectToServer(limit) || m_send.aborted())
        return false;
    if (LogInToServer(limit)) {
        // Both flags are set only after the login, and guardedCall runs nothing before that.
        // m_loggedIn then stays true through a lost link, so the folder methods can pass their
        // check and reconnect.
        m_loggedIn = true;
        m_linkUp = true;
        return true;
    }
    m_shell.ShellCloseAfterLoginFailure();
    return false;
}

// ---------------------------------------------------------------- the three folders

void GuardedFtp::ReadHomeFolder()
{
    if (!m_homeFolder.isEmpty() || !m_loggedIn)
        return;
    RetryCount retry;
    while (m_homeFolder.isEmpty() && !m_send.aborted()) {
        // CountRetry may have closed the link in the pass before. The new session begins in the
        // login folder, so PWD still names the right one; no CWD may come before this method on
        // the same link.
        Reconnect();
        if (m_send.aborted())
            return;
        m_homeFolder = GuardedPwd();
        if (m_homeFolder.isEmpty())
            CountRetry(retry, 10, pwdQuestion());
    }
}

bool GuardedFtp::GoToFtpRoot(qint16 limit)
{
    if (m_send.aborted() || !m_loggedIn)
        return false;
    const QString setting = m_settings.rootFolder.trimmed();
    const bool loginFolder
        = setting.isEmpty() || setting == QLatin1String("/") || setting == QLatin1String("\\");
    int count = 0;
    while (m_ftpRootPath.isEmpty() && count < limit) {
        // A pass cut off by a lost link comes back here and walks again from the login folder.
        Reconnect();
        if (m_send.aborted())
            return false;
        if (loginFolder) {
            // The login folder is usually known from ReadHomeFolder, and then no command is sent.
            if (!m_homeFolder.isEmpty()) {
                m_ftpRootPath = m_homeFolder;
                break;
            }
            m_ftpRootPath = GuardedPwd();
            ++count;
            linkCheck();
            if (m_send.aborted())
                return false;
            continue;
        }
        // A named folder below the login folder, walked part by part from
        // where the last pass ended.
        QString path = relativeForm(setting);
        bool last = false;
        bool lost = false;
        while (path.contains(QLatin1Char('/'))) {
            const qsizetype slash = path.indexOf(QLatin1Char('/'));
            const QString part = path.left(slash);
            path = path.mid(slash + 1);
            if (!part.isEmpty())
                last = guarded(&KaSenderFTPShell::ShellCwd, part);
            if (!m_linkUp) {
                lost = true;
                break;
            }
            if (m_send.aborted())
                return false;
        }
        // A walk broken off by a lost link does not use up one of the `limit` passes.
        if (lost)
            continue;
        if (!path.isEmpty())
            last = guarded(&KaSenderFTPShell::ShellCwd, path);
        // Only the last CWD decides. If a pass entered www but was refused site, the next one may
        // be refused www, being inside it already, and still succeed with site.
        if (last)
            m_ftpRootPath = GuardedPwd();
        ++count;
        linkCheck();
        if (m_send.aborted())
            return false;
    }
    if (!m_ftpRootPath.isEmpty())
        return true;
    m_send.errorFrame();
    if (loginFolder)
        m_send.windowMessage(m_send.statusCaption(14) + kCrLf + m_send.statusCaption(15));
    else
        m_send.windowMessage(m_send.statusCaption(12) + QLatin1Char(' ') + m_settings.rootFolder + kCrLf
                             + m_send.statusCaption(13) + kCrLf + m_send.statusCaption(14) + kCrLf
                             + m_send.statusCaption(15));
    m_send.statusLine(m_send.statusCaption(13));
    m_send.AbortSend();
    return false;
}

bool GuardedFtp::GoToCgiFolder(qint16 limit)
{
    if (m_ftpRootPath.isEmpty())
        return false;
    // The CGI folder is given relative to the FTP root, so the CWD below is right only from there.
    ReturnToFtpRoot();
    int count = 0;
    QString path = relativeForm(m_settings.cgiFolder.trimmed());
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // No CGI folder is set: false comes back without a message and with the send still running, so
    // false alone does not mean a stop.
    if (m_settings.cgiFolder.trimmed().isEmpty())
        return false;
    while (m_cgiPath.isEmpty() && count < limit) {
        // True means a new session, which stands in the login folder; without the way back to the
        // root the relative CWD would miss.
        if (ReconnectIfLost())
            GoToPath(m_ftpRootPath);
        if (m_send.aborted())
            return false;
        if (!m_linkUp)
            continue;
        if (guarded(&KaSenderFTPShell::ShellCwd, path))
            m_cgiPath = GuardedPwd();
        ++count;
        linkCheck();
        if (m_send.aborted())
            return false;
        // ReturnToFtpRoot reconnects by itself. The next pass then finds the link up and
        // ReconnectIfLost gives false, so the root must be entered again here.
        if (!m_linkUp)
            ReturnToFtpRoot();
    }
    if (!m_cgiPath.isEmpty()) {
        m_cgiFound = true;
        return true;
    }
    const QString question = m_send.SenderMessageText(16) + kCrLf + m_settings.cgiFolder + kCrLf
        + m_send.SenderMessageText(17) + kCrLf + m_send.SenderMessageText(18) + kCrLf
        + m_send.SenderMessageText(19) + kCrLf + m_send.SenderMessageText(20);
    const platform::Answer answer = platform::messageBox(
        question, platform::Buttons::OkCancel, platform::Icon::None,
        m_send.window() ? m_send.window()->caption() : QString(), QStringLiteral("2216"));
    // Going on without the folder also gives true; m_cgiPath stays empty and cgiFound() false,
    // which is how the two cases differ.
    if (answer == platform::Answer::Ok)
        return true;
    m_send.statusLine(m_send.statusCaption(21));
    m_send.errorFrame();
    m_send.AbortSend();
    return false;
}

void GuardedFtp::ReturnToFtpRoot()
{
    returnTo(m_ftpRootPath, false);
}

void GuardedFtp::ReturnToHomeFolder()
{
    returnTo(m_homeFolder, true);
}

void GuardedFtp::returnTo(const QString& target, bool toHome)
{
    // Both folders must be known, even for the way to just one of them; before that the call does
    // nothing.
    if (m_send.aborted() || m_homeFolder.isEmpty() || m_ftpRootPath.isEmpty())
        return;
    QString current;
    // Repeated until PWD was answered on a live link. `current` stays empty until then, so it is
    // asked for anew after a reconnect.
    do {
        Reconnect();
        if (m_send.aborted())
            return;
        pwdWhileLinkUp(current);
        if (m_send.aborted())
            return;
    } while (!m_linkUp);
    if (current != target)
        cwdAfterEachLoss(target,
                         retryQuestion(0, toHome ? m_homeFolder : current, 11, QStringLiteral(" 10 ")));
}

// Returns only when the folder was entered or the send was aborted, so callers check aborted().
// `path` must be absolute, as each reconnect puts the session back in the login folder.
void GuardedFtp::cwdAfterEachLoss(const QString& path, const QString& question)
{
    for (;;) {
        Reconnect();
        if (m_send.aborted())
            return;
        if (retryWhileLinkUp([&]() { return guarded(&KaSenderFTPShell::ShellCwd, path); }, 10, question))
            return;
        if (m_send.aborted())
            return;
    }
}

// ---------------------------------------------------------------- paths

bool GuardedFtp::TryCwd(const QString& folder)
{
    if (m_send.aborted() || folder.trimmed().isEmpty())
        return false;
    return tryWhileLinkUp(5, [&]() { return guarded(&KaSenderFTPShell::ShellCwd, folder); });
}

bool GuardedFtp::TryList()
{
    if (m_send.aborted())
        return false;
    return tryWhileLinkUp(5, [&]() { return guarded(&KaSenderFTPShell::ShellList); });
}

bool GuardedFtp::CwdOrMkd(const QString& folder)
{
    if (m_send.aborted() || folder.trimmed().isEmpty())
        return false;
    return tryWhileLinkUp(5, [&]() {
        if (guarded(&KaSenderFTPShell::ShellCwd, folder))
            return true;
        // A folder the send makes is one the web server must be able to read.
        if (guarded(&KaSenderFTPShell::ShellMkd, folder))
            SetRights(QStringLiteral("755"), folder);
        // Tried whether or not MKD succeeded, and its result alone counts: a folder that exists by
        // now is entered even if making it was refused.
        return guarded(&KaSenderFTPShell::ShellCwd, folder);
    });
}

bool GuardedFtp::MakePath(const QString& path)
{
    if (m_send.aborted() || !m_linkUp || path.isEmpty() || !m_loggedIn)
        return false;
    // Made from the current folder, as the leading slash is dropped. "a/b/" gives a and b; "/"
    // gives no parts, and the result is false with no command sent.
    QStringList parts = relativeForm(path).split(QLatin1Char('/'));
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    bool last = false;
    for (const QString& part : parts) {
        // The 25 comes from two nested loops: CwdOrMkd makes up to 5 rounds per call, and the
        // question comes after 5 failed calls.
        const QString question = retryQuestion(6, part, 11, QStringLiteral(" 25 "));
        // A stopped send ends the tries before the question.
        const bool entered = retryWhileLinkUp(
            [&]() {
                last = CwdOrMkd(part);
                return last || m_send.aborted();
            },
            5, question);
        if (!entered || !m_linkUp || m_send.aborted())
            return false;
    }
    return last;
}

void GuardedFtp::GoToPath(const QString& path)
{
    // A folder that PWD reported is absolute: one CWD reaches it from anywhere.
    if (m_send.aborted() || path.isEmpty() || !m_loggedIn)
        return;
    cwdAfterEachLoss(path, retryQuestion(0, path, 11, QStringLiteral(" 10 ")));
}

bool GuardedFtp::WalkPath(const QString& path)
{
    if (m_send.aborted() || !m_linkUp || path.isEmpty() || !m_loggedIn)
        return false;
    bool last = false;
    for (const QString& part : relativeForm(path).split(QLatin1Char('/'))) {
        if (part.isEmpty())
            continue;
        // A refused part does not end the walk: the next one is tried from wherever the session
        // stands, and only the last result is returned.
        last = TryCwd(part);
        if (!m_linkUp || m_send.aborted())
            return last;
    }
    return last;
}

// ---------------------------------------------------------------- reconnecting

void GuardedFtp::QuickReconnect()
{
    // Restores the session but not the folder; m_linkUp stays false if either step fails.
    if (m_shell.ShellConnect(m_settings.host, m_settings.port)
        && m_shell.ShellLogin(m_settings.user, m_settings.password, QString()))
        m_linkUp = true;
}

void GuardedFtp::CountReconnectFailure(qint32& count)
{
    // Failures 1 to 1000 are only counted, the next one asks. A Yes starts the count again at 0.
    if (count < 1000) {
        ++count;
        return;
    }
    if (!askToTryAgain())
        m_send.AbortSend();
    count = 0;
}

// True only if this call restored the link; false when it was up all along or the send stopped.
// GoToCgiFolder relies on this to know that the session's folder was lost.
bool GuardedFtp::ReconnectIfLost()
{
    m_reconnectTries = 0;
    m_reconnectFailures = 0;
    while (!m_linkUp && !m_send.aborted()) {
        // Three tries follow each other at once, then comes a wait of 10 ticks of 6000 ms, a
        // minute before time scaling. The try after the wait is not counted, so four tries lie
        // between later waits.
        if (m_reconnectTries == 3) {
            m_restoreTickLimit = 10;
            m_restoreTickCount = 0;
            platform::setTimerInterval(m_tmrRestoreConnection, 6000, true);
            // The wait ends when the tick handler stops the timer, so timer events must get
            // through meanwhile. An abort ends it early, and the timer is then stopped by hand.
            platform::waitUntil([this]() { return !m_tmrRestoreConnection->isActive() || m_send.aborted(); },
                                24 * 3600 * 1000);
            if (m_send.aborted()) {
                m_tmrRestoreConnection->stop();
                m_reconnectTries = 0;
                return false;
            }
            m_reconnectTries = 0;
        } else {
            ++m_reconnectTries;
        }
        QuickReconnect();
        if (m_linkUp)
            return true;
        CountReconnectFailure(m_reconnectFailures);
    }
    return false;
}

void GuardedFtp::Reconnect()
{
    ReconnectIfLost();
}

// ---------------------------------------------------------------- rights

bool GuardedFtp::SetRights(const QString& rights, const QString& name)
{
    // True here means "not refused" and not "rights set": nothing was sent.
    if (m_send.aborted() || !m_linkUp || rights.isEmpty())
        return true;
    // A link lost during the command is no refusal either; it is left to the caller's next
    // reconnect and not noted in the log.
    if (guarded(&KaSenderFTPShell::ShellChmod, rights, name) || !m_linkUp)
        return true;
    // Refused (a server without SITE CHMOD, or one that sets rights itself):
    // noted, and the send goes on.
    QString reply;
    if (KaSenderFTP* client = m_shell.client())
        reply = client->GetLastServerResponse().trimmed();
    m_send.NoteInSendLog(LangStr(QStringLiteral("2450")) + QLatin1Char(' ') + rights + QLatin1Char(' ') + name
                         + (reply.isEmpty() ? QString() : QStringLiteral(": ") + reply));
    return false;
}
