// The guarded FTP work of the send engine: connect and log in, find the
// login, FTP root and CGI folders, wrap every FTP command so that a lost
// link is noticed, retry refused commands up to a limit and then ask, and
// restore a lost link with a back-off.
#include "frame/Lang.h"
#include "platform/Prompter.h"
#include "platform/Timers.h"
#include "transport/KaSender.h"

#include <QTimer>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// Countdowns that may go on by themselves for one retried command.
constexpr int MaxCountdownsByItself = 3;

} // namespace

void KaSender::errorFrame()
{
    if (m_window)
        m_window->showImage(2);
}

// ---------------------------------------------------------------- guarded operations

void KaSender::linkCheck()
{
    if (m_shell.ShellIsConnected() == 0 || m_shell.ShellSocketError() == 1) {
        m_shell.ShellClose();
        MarkLinkDown();
    }
}

qint16 KaSender::guarded(const std::function<qint16()>& call)
{
    if (aborted())
        return 0;
    qint16 result = 0;
    if (m_shell.ShellIsConnected() == 1 && m_ftpLinkUp == -1) {
        result = call();
        if (result != 0)
            return result;
    }
    linkCheck();
    return result;
}

QString KaSender::GuardedPwd()
{
    QString folder;
    guarded([&]() -> qint16 {
        folder = m_shell.ShellPwd();
        return folder.isEmpty() ? 0 : 1;
    });
    return folder;
}

qint16 KaSender::GuardedCwd(const QString& folder)
{
    return guarded([&]() { return m_shell.ShellCwd(folder); });
}

qint16 KaSender::GuardedMkd(const QString& folder)
{
    return guarded([&]() { return m_shell.ShellMkd(folder); });
}

qint16 KaSender::GuardedRmd(const QString& folder)
{
    return guarded([&]() { return m_shell.ShellRmd(folder); });
}

qint16 KaSender::GuardedDele(const QString& fileName)
{
    return guarded([&]() { return m_shell.ShellDele(fileName); });
}

qint16 KaSender::GuardedList()
{
    return guarded([&]() { return m_shell.ShellList(); });
}

qint16 KaSender::GuardedChmod(const QString& rights, const QString& fileName)
{
    return guarded([&]() { return m_shell.ShellChmod(rights, fileName); });
}

qint16 KaSender::GuardedStorBinary(const QString& fileName, const QString& folder)
{
    return guarded([&]() { return m_shell.ShellStorBinary(fileName, folder); });
}

qint16 KaSender::GuardedStorAscii(const QString& fileName, const QString& folder)
{
    return guarded([&]() { return m_shell.ShellStorAscii(fileName, folder); });
}

qint16 KaSender::GuardedStorDirect(const QString& remoteName, const QString& text)
{
    return guarded([&]() { return m_shell.ShellStorDirect(remoteName, text); });
}

qint16 KaSender::GuardedRetr(const QString& fileName, const QString& folder)
{
    return guarded([&]() { return m_shell.ShellRetr(fileName, folder); });
}

// ---------------------------------------------------------------- retries

QString KaSender::retryQuestion(int firstText, const QString& subject, int triedText,
                                const QString& times) const
{
    return SenderMessageText(firstText) + kCrLf + subject + kCrLf + SenderMessageText(triedText) + times
        + SenderMessageText(13) + kCrLf + SenderMessageText(14);
}

QString KaSender::pwdQuestion() const
{
    return SenderMessageText(5) + kCrLf + SenderMessageText(11) + QStringLiteral(" 10 ")
        + SenderMessageText(13) + kCrLf + SenderMessageText(14);
}

qint32 KaSender::CountRetry(RetryCount& retry, qint32 limit, const QString& question)
{
    if (m_shell.ShellSocketError() == 1 || m_shell.ShellIsConnected() == 0) {
        retry.count = 0;
        return 0;
    }
    ++retry.count;
    if (retry.count < limit)
        return retry.count;
    retry.count = 0;
    SenderView::Countdown answer = SenderView::Countdown::GoOnByItself;
    if (m_window)
        answer = m_window->askToGoOn(question, 30);
    if (answer == SenderView::Countdown::GoOnByItself
        && ++m_countdownsByItself[question] > MaxCountdownsByItself) {
        // Nobody is there and the server keeps refusing: stop for good.
        statusLine(statusCaption(21));
        errorFrame();
        windowMessage(LangLong(QStringLiteral("2234")), QStringLiteral("2234"));
        AbortSend();
        return 0;
    }
    if (answer != SenderView::Countdown::Stop) {
        m_shell.ShellClose();
        MarkLinkDown();
        return 0;
    }
    statusLine(statusCaption(21));
    errorFrame();
    AbortSend();
    return 0;
}

// ---------------------------------------------------------------- connecting

qint16 KaSender::ConnectToServer(qint16 limit)
{
    if (m_window)
        m_window->setAnimation(SenderView::Animation::Login, true);
    statusLine(statusCaption(3) + QLatin1Char(' ') + m_ftpHost);
    const auto stopLogin = [this]() {
        if (m_window)
            m_window->setAnimation(SenderView::Animation::Login, false);
    };
    if (m_ftpPassword.isEmpty() || m_ftpUser.isEmpty()) {
        errorFrame();
        windowMessage(statusCaption(8) + kCrLf + statusCaption(9) + kCrLf + statusCaption(10));
        statusLine(statusCaption(8));
        oneSecondWait(false);
        stopLogin();
        AbortSend();
        return 0;
    }
    int attempts = 0;
    int failures = 0;
    bool connected = false;
    while (attempts < limit && !connected) {
        if (aborted())
            return 0;
        const qint16 r = m_shell.ShellConnect(m_ftpHost, m_ftpPort);
        ++attempts;
        if (r == 1) {
            connected = true;
            break;
        }
        if (aborted())
            break; // the server's certificate was refused

        if (++failures >= 3)
            break;
        const platform::Answer answer
            = platform::messageBox(statusCaption(4) + QLatin1Char(' ') + m_ftpHost + kCrLf + statusCaption(5),
                                   platform::Buttons::OkCancel, platform::Icon::None,
                                   m_window ? m_window->caption() : QString(), QStringLiteral("2004"));
        if (answer == platform::Answer::Ok) {
            --attempts;
        } else {
            AbortSend();
            break;
        }
    }
    if (connected)
        return 1;
    m_shell.ShellCloseAfterConnectFailure();
    errorFrame();
    statusLine(statusCaption(4) + QLatin1Char(' ') + m_ftpHost);
    oneSecondWait(false);
    stopLogin();
    AbortSend();
    return 0;
}

qint16 KaSender::LogInToServer(qint16 limit)
{
    if (aborted())
        return 0;
    statusLine(statusCaption(6) + QLatin1Char(' ') + m_ftpHost);
    oneSecondWait(false);
    statusLine(statusCaption(7));
    bool loggedIn = false;
    for (int i = 0; i < limit && !loggedIn; ++i) {
        if (aborted())
            return 0;
        loggedIn = m_shell.ShellLogin(m_ftpUser, m_ftpPassword, QString()) == 1;
    }
    const auto stopLogin = [this]() {
        if (m_window)
            m_window->setAnimation(SenderView::Animation::Login, false);
    };
    if (loggedIn) {
        if (aborted())
            return 0;
        statusLine(statusCaption(11));
        oneSecondWait(false);
        stopLogin();
        return 1;
    }
    errorFrame();
    // The server's own words tell a wrong password from a server that wants
    // something else (encryption, another account).
    const QString refusal = m_shell.ShellLoginRefusal();
    windowMessage(statusCaption(8) + kCrLf + statusCaption(9) + kCrLf + statusCaption(10)
                  + (refusal.isEmpty() ? QString()
                                       : kCrLf + kCrLf + LangStr(QStringLiteral("2449")) + kCrLf + refusal));
    statusLine(statusCaption(8));
    oneSecondWait(false);
    stopLogin();
    AbortSend();
    return 0;
}

qint16 KaSender::OpenFtpSession(qint16 limit)
{
    if (aborted())
        return 0;
    if (ConnectToServer(limit) != 1)
        return 0;
    if (aborted())
        return 0;
    if (LogInToServer(limit) == 1) {
        m_ftpLoggedIn = -1;
        m_ftpLinkUp = -1;
        return 1;
    }
    m_shell.ShellCloseAfterLoginFailure();
    return 0;
}

// ---------------------------------------------------------------- the three folders

void KaSender::ReadHomeFolder()
{
    if (!m_homeFolder.isEmpty() || m_ftpLoggedIn == 0)
        return;
    RetryCount retry;
    while (m_homeFolder.isEmpty() && !aborted()) {
        Reconnect();
        if (aborted())
            return;
        m_homeFolder = GuardedPwd();
        if (m_homeFolder.isEmpty())
            CountRetry(retry, 10, pwdQuestion());
    }
}

qint16 KaSender::GoToFtpRoot(qint16 limit)
{
    if (aborted() || m_ftpLoggedIn == 0)
        return 0;
    const QString setting = m_ftpRootFolder.trimmed();
    const bool loginFolder
        = setting.isEmpty() || setting == QLatin1String("/") || setting == QLatin1String("\\");
    int count = 0;
    while (m_ftpRootPath.isEmpty() && count < limit) {
        Reconnect();
        if (aborted())
            return 0;
        if (loginFolder) {
            if (!m_homeFolder.isEmpty()) {
                m_ftpRootPath = m_homeFolder;
                break;
            }
            m_ftpRootPath = GuardedPwd();
            ++count;
            linkCheck();
            if (aborted())
                return 0;
            continue;
        }
        // A named folder below the login folder, walked part by part from
        // where the last pass ended.
        QString path = ToForwardSlashes(setting);
        if (path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
        qint16 last = 0;
        bool lost = false;
        while (path.contains(QLatin1Char('/'))) {
            const qsizetype slash = path.indexOf(QLatin1Char('/'));
            const QString part = path.left(slash);
            path = path.mid(slash + 1);
            if (!part.isEmpty())
                last = GuardedCwd(part);
            if (m_ftpLinkUp == 0) {
                lost = true;
                break;
            }
            if (aborted())
                return 0;
        }
        if (lost)
            continue;
        if (!path.isEmpty())
            last = GuardedCwd(path);
        if (last == 1)
            m_ftpRootPath = GuardedPwd();
        ++count;
        linkCheck();
        if (aborted())
            return 0;
    }
    if (!m_ftpRootPath.isEmpty())
        return 1;
    errorFrame();
    if (loginFolder)
        windowMessage(statusCaption(14) + kCrLf + statusCaption(15));
    else
        windowMessage(statusCaption(12) + QLatin1Char(' ') + m_ftpRootFolder + kCrLf + statusCaption(13)
                      + kCrLf + statusCaption(14) + kCrLf + statusCaption(15));
    statusLine(statusCaption(13));
    AbortSend();
    return 0;
}

qint16 KaSender::GoToCgiFolder(qint16 limit)
{
    if (m_ftpRootPath.isEmpty())
        return 0;
    ReturnToFtpRoot();
    int count = 0;
    QString path = ToForwardSlashes(m_cgiFolder.trimmed());
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (m_cgiFolder.trimmed().isEmpty())
        return 0;
    while (m_cgiPath.isEmpty() && count < limit) {
        if (ReconnectIfLost() == 1)
            GoToPath(m_ftpRootPath);
        if (aborted())
            return 0;
        if (m_ftpLinkUp == 0)
            continue;
        if (GuardedCwd(path) == 1)
            m_cgiPath = GuardedPwd();
        ++count;
        linkCheck();
        if (aborted())
            return 0;
        if (m_ftpLinkUp == 0)
            ReturnToFtpRoot();
    }
    if (!m_cgiPath.isEmpty()) {
        m_cgiFound = -1;
        return 1;
    }
    const QString question = SenderMessageText(16) + kCrLf + m_cgiFolder + kCrLf + SenderMessageText(17)
        + kCrLf + SenderMessageText(18) + kCrLf + SenderMessageText(19) + kCrLf + SenderMessageText(20);
    const platform::Answer answer
        = platform::messageBox(question, platform::Buttons::OkCancel, platform::Icon::None,
                               m_window ? m_window->caption() : QString(), QStringLiteral("2216"));
    if (answer == platform::Answer::Ok)
        return 1;
    statusLine(statusCaption(21));
    errorFrame();
    AbortSend();
    return 0;
}

void KaSender::ReturnToFtpRoot()
{
    returnTo(m_ftpRootPath, false);
}

void KaSender::ReturnToHomeFolder()
{
    returnTo(m_homeFolder, true);
}

void KaSender::returnTo(const QString& target, bool toHome)
{
    if (aborted() || m_homeFolder.isEmpty() || m_ftpRootPath.isEmpty())
        return;
    QString current;
    for (;;) {
        Reconnect();
        if (aborted())
            return;
        RetryCount retry;
        while (current.isEmpty() && m_ftpLinkUp == -1 && !aborted()) {
            current = GuardedPwd();
            if (current.isEmpty())
                CountRetry(retry, 10, pwdQuestion());
        }
        if (aborted())
            return;
        if (m_ftpLinkUp == 0)
            continue;
        if (current == target)
            return;
        const QString question
            = retryQuestion(0, toHome ? m_homeFolder : current, 11, QStringLiteral(" 10 "));
        RetryCount cwdRetry;
        while (m_ftpLinkUp == -1 && !aborted()) {
            if (GuardedCwd(target) != 0)
                return;
            if (m_ftpLinkUp == 0)
                break;
            CountRetry(cwdRetry, 10, question);
        }
        if (aborted())
            return;
    }
}

// ---------------------------------------------------------------- paths

qint16 KaSender::TryCwd(const QString& folder)
{
    if (aborted() || folder.trimmed().isEmpty())
        return 0;
    for (int i = 0; i < 5 && m_ftpLinkUp == -1 && !aborted(); ++i)
        if (GuardedCwd(folder) != 0)
            return 1;
    return 0;
}

qint16 KaSender::TryList()
{
    if (aborted())
        return 0;
    for (int i = 0; i < 5 && m_ftpLinkUp == -1 && !aborted(); ++i)
        if (GuardedList() != 0)
            return 1;
    return 0;
}

qint16 KaSender::CwdOrMkd(const QString& folder)
{
    if (aborted() || folder.trimmed().isEmpty())
        return 0;
    for (int i = 0; i < 5 && m_ftpLinkUp == -1 && !aborted(); ++i) {
        if (GuardedCwd(folder) == 1)
            return 1;
        // A folder the send makes is one the web server must be able to read.
        if (GuardedMkd(folder) == 1)
            SetRights(QStringLiteral("755"), folder);
        if (GuardedCwd(folder) == 1)
            return 1;
    }
    return 0;
}

qint16 KaSender::MakePath(const QString& path)
{
    if (aborted() || m_ftpLinkUp == 0 || path.isEmpty() || m_ftpLoggedIn == 0)
        return 0;
    QString rest = ToForwardSlashes(path);
    if (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    QStringList parts = rest.split(QLatin1Char('/'));
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    qint16 last = 0;
    for (const QString& part : parts) {
        RetryCount retry;
        const QString question = retryQuestion(6, part, 11, QStringLiteral(" 25 "));
        for (;;) {
            last = CwdOrMkd(part);
            if (m_ftpLinkUp == 0 || aborted())
                return 0;
            if (last == 1)
                break;
            CountRetry(retry, 5, question);
            if (m_ftpLinkUp == 0 || aborted())
                return 0;
        }
    }
    return last;
}

void KaSender::GoToPath(const QString& path)
{
    // A folder that PWD reported is absolute: one CWD reaches it from anywhere.
    if (aborted() || path.isEmpty() || m_ftpLoggedIn == 0)
        return;
    const QString question = retryQuestion(0, path, 11, QStringLiteral(" 10 "));
    for (;;) {
        Reconnect();
        if (aborted())
            return;
        RetryCount retry;
        while (m_ftpLinkUp == -1 && !aborted()) {
            if (GuardedCwd(path) != 0)
                return;
            if (m_ftpLinkUp == 0)
                break;
            CountRetry(retry, 10, question);
        }
        if (aborted())
            return;
    }
}

qint16 KaSender::WalkPath(const QString& path)
{
    if (aborted() || m_ftpLinkUp == 0 || path.isEmpty() || m_ftpLoggedIn == 0)
        return 0;
    QString rest = ToForwardSlashes(path);
    if (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    qint16 last = 0;
    for (const QString& part : rest.split(QLatin1Char('/'))) {
        if (part.isEmpty())
            continue;
        last = TryCwd(part);
        if (m_ftpLinkUp == 0 || aborted())
            return last;
    }
    return last;
}

// ---------------------------------------------------------------- reconnecting

void KaSender::QuickReconnect()
{
    if (m_shell.ShellConnect(m_ftpHost, m_ftpPort) == 1
        && m_shell.ShellLogin(m_ftpUser, m_ftpPassword, QString()) == 1)
        m_ftpLinkUp = -1;
}

void KaSender::CountReconnectFailure(qint32& count)
{
    if (count < 1000) {
        ++count;
        return;
    }
    const platform::Answer answer
        = platform::messageBox(statusCaption(4) + QLatin1Char(' ') + m_ftpHost + kCrLf + statusCaption(5),
                               platform::Buttons::OkCancel, platform::Icon::None,
                               m_window ? m_window->caption() : QString(), QStringLiteral("2004"));
    if (answer != platform::Answer::Ok)
        AbortSend();
    count = 0;
}

qint16 KaSender::ReconnectIfLost()
{
    m_reconnectTries = 0;
    m_reconnectFailures = 0;
    while (m_ftpLinkUp == 0 && !aborted()) {
        if (m_reconnectTries == 3) {
            m_restoreTickLimit = 10;
            m_restoreTickCount = 0;
            platform::setTimerInterval(m_tmrRestoreConnection, 6000, true);
            platform::waitUntil([this]() { return !m_tmrRestoreConnection->isActive() || aborted(); },
                                24 * 3600 * 1000);
            if (aborted()) {
                m_tmrRestoreConnection->stop();
                m_reconnectTries = 0;
                return 0;
            }
            m_reconnectTries = 0;
        } else {
            ++m_reconnectTries;
        }
        QuickReconnect();
        if (m_ftpLinkUp == -1)
            return 1;
        CountReconnectFailure(m_reconnectFailures);
    }
    return 0;
}

void KaSender::Reconnect()
{
    ReconnectIfLost();
}
