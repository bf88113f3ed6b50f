/*
 * Runs FTP sessions as blocking calls on top of event-driven sockets. A call writes a command to
 * the control socket and then serves events in serveUntil until a reply, a timeout, a cancel or
 * the end of the connection; onControlData feeds the arriving bytes to m_replies, where the waits
 * pick the replies up. FTPEstablishConnection has to come first, then FTPLogin. A transfer sets
 * TYPE, prepares a passive or an active data connection, and then sends its command through
 * transferExchange, while the data handlers move the bytes. The flags m_cancel, m_socketError and
 * m_controlClosed carry news from the handlers to the waits, and m_lastError with m_lastErrorText
 * keeps the reason for a failure.
 */
#include "transport/KaSenderFTP.h"

#include "frame/DivuDudezo.h"
#include "frame/SaveFiles.h"
#include "platform/Codec1252.h"
#include "platform/FileSystem.h"
#include "platform/LineBreaks.h"
#include "platform/Timers.h"
#include "platform/WsSocket.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTimer>

#include <limits>

using platform::WsSocket;

Q_LOGGING_CATEGORY(lcFtp, "quillpost.ftp", QtWarningMsg)

namespace {

// Milliseconds: 32 s for a connect, a TLS handshake or a reply on the control connection, 64 s for
// a passive data link to open and for one idle check of a running transfer.
constexpr int ControlTimeOutMs = 32000;
constexpr int TransferTimeOutMs = 64000;

// What has arrived on a socket that may be gone already.
QByteArray waitingData(WsSocket* socket)
{
    return socket ? socket->getData() : QByteArray();
}

// The leading whole number of a port text; 0 when there is none or it is out
// of range.
quint16 portNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype n = 0;
    while (n < t.size() && t[n].isDigit())
        ++n;
    // Five digits cover the largest port and keep toInt far from overflow. " 21/tcp" gives 21;
    // "70000" gets past this line and fails the range check below; "000021" is turned down for its
    // length.
    if (n == 0 || n > 5)
        return 0;
    const int value = t.left(n).toInt();
    return value > 0 && value <= 65535 ? quint16(value) : 0;
}

} // namespace

KaSenderFTP::KaSenderFTP(QObject* parent)
    : QObject(parent)
{
    // The first two timers need no handler, because waitEndNow takes a timer that no longer runs
    // as the end of the time allowed. The last two keep ticking, and onWatchdog stops them when a
    // whole interval brought no activity.
    m_controlTimeOut = platform::createTimer(this, ControlTimeOutMs, true);
    m_pasvConn = platform::createTimer(this, TransferTimeOutMs, true);
    m_fileTransfer = platform::createTimer(this, TransferTimeOutMs, false);
    m_fileReceive = platform::createTimer(this, TransferTimeOutMs, false);
    connect(m_fileTransfer, &QTimer::timeout, this, [this]() { onWatchdog(m_fileTransfer); });
    connect(m_fileReceive, &QTimer::timeout, this, [this]() { onWatchdog(m_fileReceive); });
}

KaSenderFTP::~KaSenderFTP()
{
    // This also gives up a half-written download, through closeTransferFile.
    CloseFTPSockets();
}

QString KaSenderFTP::listingPath() const
{
    return m_listingPath.isEmpty() ? platform::fileInFolder(ProgramDir, QStringLiteral("dirlist.ftp")) : m_listingPath;
}

void KaSenderFTP::discard(WsSocket*& socket)
{
    if (!socket)
        return;
    // The caller's pointer is cleared before the close, so code that runs meanwhile finds null and
    // not a dying socket. Signals are cut first, so the close doesn't come back through the
    // handlers. Deletion is deferred because this can run inside one of the socket's own signals,
    // as when sendNextBlock ends an upload.
    WsSocket* s = socket;
    socket = nullptr;
    s->disconnect();
    s->close();
    s->deleteLater();
}

// ---------------------------------------------------------------- busy guard

KaSenderFTP::BusyGuard::BusyGuard(KaSenderFTP& ftp)
    : m_ftp(ftp)
    , m_entered(!ftp.m_busy)
{
    // Events are served during a wait, so a caller can enter again while a call is still running.
    // That second guard is refused with Busy and tests false. Since it did not raise the flag, its
    // destructor leaves the flag to the guard that did.
    if (m_entered)
        ftp.m_busy = true;
    else
        ftp.m_lastError = int(FtpError::Busy);
}

KaSenderFTP::BusyGuard::~BusyGuard()
{
    if (m_entered)
        m_ftp.m_busy = false;
}

// ---------------------------------------------------------------- waits

KaSenderFTP::WaitEnd KaSenderFTP::serveUntil(const std::function<bool()>& done, QTimer* timer,
                                             bool endOnSocketError)
{
    // The platform's wait serves the events; `timer` bounds it. The end is
    // decided once and kept: done() may take a reply, so it is not asked twice.
    std::optional<WaitEnd> end;
    const auto ended = [&]() {
        if (!end)
            end = waitEndNow(done, timer, endOnSocketError);
        return end.has_value();
    };
    platform::waitUntil(ended, std::numeric_limits<int>::max());
    // The platform's wait came back without our condition having ended it; callers see that as a
    // timeout.
    if (!end) {
        m_lastError = int(FtpError::TimedOut);
        return WaitEnd::TimedOut;
    }
    return *end;
}

std::optional<KaSenderFTP::WaitEnd> KaSenderFTP::waitEndNow(const std::function<bool()>& done, QTimer* timer,
                                                            bool endOnSocketError)
{
    // The order of these tests matters. A cancel wins over everything, even over a reply that is
    // already there, and a socket error wins over done().
    if (m_cancel) {
        m_lastError = int(FtpError::Cancelled);
        return WaitEnd::Cancelled;
    }
    if (endOnSocketError && m_socketError)
        return WaitEnd::SocketError;
    if (done())
        return WaitEnd::Done;
    // This is tested after done() because a server may answer and close at once, as after QUIT:
    // the 221 taken by done() still counts, and the close ends a wait that has nothing left to
    // read.
    if (m_controlClosed)
        return WaitEnd::ControlClosed;
    // A null timer sets no limit. A timer has to be started before the wait begins, or the first
    // check that finds nothing done reports a timeout.
    if (timer && !timer->isActive()) {
        m_lastError = int(FtpError::TimedOut);
        return WaitEnd::TimedOut;
    }
    return std::nullopt;
}

bool KaSenderFTP::finishWait(WaitEnd end)
{
    switch (end) {
    case WaitEnd::Done:
        return true;
    case WaitEnd::TimedOut:
        // A reply that came late would be taken for the next command's.
        CloseFTPSockets();
        // Overwrites the value that the wait itself left in m_lastError.
        m_lastError = 58;
        return false;
    case WaitEnd::ControlClosed:
        m_lastError = 7;
        m_lastErrorText = QStringLiteral("The server closed the connection.");
        return false;
    // The reason is on record already: waitEndNow set it for a cancel, and the socket handlers set
    // it for an error.
    case WaitEnd::Cancelled:
    case WaitEnd::SocketError:
        return false;
    }
    return false;
}

// ---------------------------------------------------------------- control connection

void KaSenderFTP::initSession()
{
    m_firstResponseLine.clear();
    // The setting is asked for at the start of a session. Without a source the value is 0, which
    // makes openDataConnection use active mode (PORT); other values mean passive mode.
    m_passive = m_passiveSource ? m_passiveSource() : 0;
    m_transferType = QStringLiteral("A");
    m_debug = false;
    m_cancel = false;
    m_socketError = false;
    m_lastError = 0;
    m_continuation.clear();
    m_directText.clear();
    m_direct.clear();
    m_directActive = false;
}

void KaSenderFTP::sendLine(const QString& command, const QString& argument, bool hasArgument)
{
    QString line = command;
    // CR LF ends an FTP command, so a line break inside a file name would turn the rest of the
    // name into a second command. hasArgument is separate from the text so that an empty argument
    // still sends the space: "CWD " as against "QUIT".
    if (hasArgument)
        line += QLatin1Char(' ') + platform::withoutLineBreaks(argument);
    // In the log these two appear as "USER ***" and "PASS ***".
    const bool secret = command == QLatin1String("USER") || command == QLatin1String("PASS");
    if (m_debug || lcFtp().isDebugEnabled())
        qCDebug(lcFtp).noquote() << ">" << (secret ? command + QStringLiteral(" ***") : line);
    if (m_control)
        m_control->sendData(platform::toCp1252(line) + "\r\n");
}

bool KaSenderFTP::takeFinalReply(FtpReply& reply)
{
    FtpReply r;
    // Takes the first complete reply, a 1xx one included; openControl relies on that to see a 120
    // greeting. Later replies stay in the reader for the next take, which FTPAbor uses.
    while (m_replies.take(r)) {
        if (r.lines.size() > 1)
            m_continuation = r.continuation();
        reply = r;
        return true;
    }
    return false;
}

int KaSenderFTP::command(const QString& line, const QString& argument, bool hasArgument, FtpReply* reply)
{
    // The result is the reply code, or -1 when no reply came. With -1 `reply` is left untouched,
    // so callers look at the code before they read it.
    if (!m_control || m_control->state() != WsSocket::Connected) {
        m_lastError = 23; // not connected
        return -1;
    }
    // An unread reply to an earlier command would otherwise be taken as the answer to this one.
    m_replies.clear();
    m_lastError = 0;
    sendLine(line, argument, hasArgument);
    platform::setTimerInterval(m_controlTimeOut, ControlTimeOutMs, true);
    // A cancel holds for the wait in which it is raised; one left over from before would end this
    // wait at its first check.
    m_cancel = false;
    FtpReply r;
    const WaitEnd end = serveUntil([&]() { return takeFinalReply(r); }, m_controlTimeOut);
    m_controlTimeOut->stop();
    if (!finishWait(end))
        return -1;
    if (reply)
        *reply = r;
    return r.code;
}

void KaSenderFTP::mapReply(int code)
{
    if (code < 0)
        return; // no reply came (not connected, timed out, cancelled): the error is set
    QString text;
    // A negative result means that the code has no error of its own, and m_lastError then stays as
    // it was.
    const int error = ftpErrorForReply(code, &text);
    if (error >= 0) {
        m_lastError = error;
        if (!text.isEmpty())
            m_lastErrorText = text;
    }
    if (code == 426 && m_control) {
        // The server ends the transfer and the connection with it.
        discard(m_control);
        m_connected = false;
    }
}

bool KaSenderFTP::simpleCommand(const QString& word, const QString& argument, int success)
{
    // A null argument sends the bare word, an empty one sends the word and a space. QUIT passes
    // null for that reason, while the folder and file calls turn null into an empty string.
    const int code = command(word, argument, !argument.isNull());
    return acceptReply(code, code == success);
}

bool KaSenderFTP::acceptReply(int code, bool wanted)
{
    // A wanted reply leaves m_lastError at the 0 that command() set.
    if (!wanted)
        mapReply(code);
    return wanted;
}

void KaSenderFTP::onControlData()
{
    const QByteArray chunk = waitingData(m_control);
    if (chunk.isEmpty())
        return;
    // The reader joins chunks into replies. m_lastResponse holds just this chunk, which may be a
    // part of a reply or several replies at once.
    m_replies.append(chunk);
    m_lastResponse = platform::fromCp1252(chunk);
    if (m_debug || lcFtp().isDebugEnabled())
        qCDebug(lcFtp).noquote() << "<" << m_lastResponse.trimmed();
    // "220 ready\r\n331 go" gives "220 ready". A chunk without a line end leaves the earlier first
    // line in place.
    const qsizetype crlf = m_lastResponse.indexOf(QStringLiteral("\r\n"));
    if (crlf >= 0)
        m_firstResponseLine = m_lastResponse.left(crlf);
    if (m_replies.tooLong()) {
        // A reply longer than the reader holds is a faulty server, not a reply.
        m_replies.clear();
        // The socket itself is fine; the flag is raised because waitEndNow ends a wait on it.
        m_socketError = true;
        m_lastError = 16; // message too long
        m_lastErrorText = QStringLiteral("The server's reply is too long.");
    }
}

void KaSenderFTP::onControlError(int number, const QString& description)
{
    m_socketError = true;
    m_lastErrorText = description;
    const int error = ftpErrorForSocket(number);
    // A socket error without a mapping leaves m_lastError alone, but its text is kept all the
    // same.
    if (error >= 0)
        m_lastError = error;
    // A download in progress is given up here, and FTPRetr recognises that by the missing
    // m_receiveFile.
    if (m_sending || m_receiving)
        closeTransferFile();
    if (m_debug || lcFtp().isDebugEnabled())
        qCDebug(lcFtp).noquote() << "ErrorCode:" << number << description;
}

void KaSenderFTP::onControlClosed()
{
    // The data must be read before the flag goes up: waitEndNow asks for a reply first and for the
    // close second, so a last reply is still delivered.
    onControlData(); // anything that came before the end
    m_controlClosed = true;
}

bool KaSenderFTP::CheckControlSckState() const
{
    return m_control && m_control->state() == WsSocket::Connected;
}

bool KaSenderFTP::FTPEstablishConnection(const QString& Host, const QString& Port)
{
    initSession();
    const BusyGuard busy(*this);
    if (!busy)
        return false;
    if (Host.trimmed().isEmpty()) {
        m_lastError = int(FtpError::NoHost);
        return false;
    }
    const quint16 port = portNumber(Port);
    if (port == 0) {
        m_lastError = int(FtpError::BadPort);
        return false;
    }
    // Host and port have been checked by now; a bad one returns above and leaves the open sockets
    // alone.
    CloseFTPSockets();
    m_host = Host.trimmed();
    m_port = Port;
    // Nothing learnt about an earlier host's TLS may carry over, above all not its fingerprint or
    // dataProtected.
    m_tls = FtpTlsState();
    m_tls.port = port;
    if (openControl(port)) {
        m_connected = true;
        // (a failed handshake that the check lets go on plain connects again)
        m_connected = negotiateTls(port);
    }
    if (m_cancel)
        CloseFTPSockets();
    if (!m_connected && m_control) {
        const int error = m_lastError;
        discard(m_control);
        m_lastError = error;
    }
    return m_connected;
}

bool KaSenderFTP::openControl(quint16 port)
{
    discard(m_control);
    m_replies.clear();
    m_lastError = 0;
    m_connected = false;
    // Flags left by an earlier connection would end the wait below before the new socket had a
    // chance to connect.
    m_controlClosed = false;
    m_socketError = false;

    m_control = new WsSocket(this);
    m_control->setTlsCapable(true); // AUTH TLS turns it into a TLS connection
    connect(m_control, &WsSocket::dataArrival, this, &KaSenderFTP::onControlData);
    connect(m_control, &WsSocket::error, this, &KaSenderFTP::onControlError);
    connect(m_control, &WsSocket::closed, this, &KaSenderFTP::onControlClosed);
    m_control->connectToHost(m_host, port);
    platform::setTimerInterval(m_controlTimeOut, ControlTimeOutMs, true);
    m_cancel = false;
    WaitEnd end = serveUntil([this]() { return m_control && m_control->state() == WsSocket::Connected; },
                             m_controlTimeOut);
    m_controlTimeOut->stop();
    if (end == WaitEnd::TimedOut) {
        CloseFTPSockets();
        m_lastError = 58;
        return false;
    }
    if (end != WaitEnd::Done)
        return false;
    // This address is the reference for data connections: pasvStep connects to it, and
    // onConnectionRequest compares incoming connections with it.
    m_controlPeer = m_control->remoteAddress();
    // The greeting gets its own 32 s, so a server that accepts late and then stays silent can hold
    // the call for about 64 s.
    platform::setTimerInterval(m_controlTimeOut, ControlTimeOutMs, true);
    FtpReply greeting;
    end = serveUntil([&]() { return takeFinalReply(greeting); }, m_controlTimeOut);
    m_controlTimeOut->stop();
    if (!finishWait(end))
        return false;
    if (greeting.code == 220)
        return true;
    // 120 says that the service will be ready later. The 220 that would follow is not waited for:
    // the connection is dropped and the caller may try again.
    if (greeting.code == 120)
        m_lastError = int(FtpError::Greeting120);
    else
        mapReply(greeting.code);
    const int error = m_lastError;
    discard(m_control);
    m_lastError = error;
    return false;
}

bool KaSenderFTP::negotiateTls(quint16 port)
{
    FtpReply feat;
    int code = command(QStringLiteral("FEAT"), QString(), false, &feat);
    // This stops only for want of a reply. A server that doesn't know FEAT still answers, and
    // ftpTlsOffer is given that code as well.
    if (code < 0)
        return false;
    const FtpTlsOffer offer = ftpTlsOffer(code, feat);
    // FEAT is a hint: a server may speak TLS without listing it (vsftpd
    // without TLS 1.0), so AUTH TLS is asked of every server.
    FtpReply auth;
    code = command(QStringLiteral("AUTH"), QStringLiteral("TLS"), true, &auth);
    if (code < 0)
        return false;
    switch (ftpAuthOutcome(code)) {
    case FtpAuthOutcome::Closing:
        mapReply(code);
        return false;
    case FtpAuthOutcome::Refused:
        m_tls.refusal = auth.lines.join(QLatin1Char(' ')).simplified();
        // Listed and then refused: someone may have altered the reply, or
        // the server lists what it is not set up for. The check decides by
        // what it remembers of the host.
        m_tls.miss = offer == FtpTlsOffer::Listed ? FtpTlsMiss::RefusedAfterListing : FtpTlsMiss::NotOffered;
        // The link is still plain here. It is kept if the check accepts that, or if no check is
        // set.
        if (passTlsCheck())
            return true;
        // Replaces the general refusal that passTlsCheck just recorded, as the server's own words
        // tell more.
        if (m_tls.miss == FtpTlsMiss::RefusedAfterListing) {
            m_lastError = int(FtpError::TlsFailed);
            m_lastErrorText = QStringLiteral("The server lists AUTH TLS but refused it: ") + m_tls.refusal;
        }
        return false;
    case FtpAuthOutcome::StartTls:
        break;
    }
    // Protection of the data connections is settled before the check runs, so the check sees
    // dataProtected together with the certificate fields.
    if (handshake())
        return protectData() && passTlsCheck();
    // The handshake failed: the connection is of no further use. Only the
    // check can allow a plain connection (a new one, without AUTH).
    if (m_cancel) {
        discard(m_control);
        m_lastError = int(FtpError::Cancelled);
        return false;
    }
    m_tls.miss = FtpTlsMiss::HandshakeFailed;
    // Without a check the answer here is no, whereas passTlsCheck takes a missing check as yes:
    // falling back to plain text after a failed handshake needs express consent.
    const bool plainAllowed = m_tlsCheck && m_tlsCheck(m_host, m_tls);
    discard(m_control);
    if (!plainAllowed) {
        m_lastError = int(FtpError::TlsFailed);
        m_lastErrorText = QStringLiteral("The TLS handshake failed: ") + m_tls.handshakeError;
        return false;
    }
    // The new connection stays plain, and m_tls keeps the miss and the handshake error as the
    // record of why.
    return openControl(port);
}

bool KaSenderFTP::handshake()
{
    // Plain text that came in behind the AUTH reply must not be read later as a reply from the
    // encrypted session.
    m_replies.clear();
    if (!m_control->startTls(m_host, QByteArray(), false)) {
        m_tls.handshakeError = QStringLiteral("TLS is not available.");
        return false;
    }
    platform::setTimerInterval(m_controlTimeOut, ControlTimeOutMs, true);
    // The same condition as for a plain connect. It relies on the socket not counting as Connected
    // while TLS is being set up.
    const WaitEnd end = serveUntil(
        [this]() { return m_control && m_control->state() == WsSocket::Connected; }, m_controlTimeOut);
    m_controlTimeOut->stop();
    switch (end) {
    case WaitEnd::Done:
        m_tls.encrypted = true;
        // A certificate that could not be verified does not fail the handshake. The findings are
        // recorded here and weighed by m_tlsCheck in passTlsCheck.
        m_tls.verified = m_control->tlsVerified();
        m_tls.problem = m_control->tlsProblem();
        // onDataReady compares the certificate of each protected data connection with this one.
        m_tls.fingerprint = m_control->peerFingerprint();
        return true;
    case WaitEnd::SocketError:
        m_tls.handshakeError = m_lastErrorText;
        break;
    case WaitEnd::ControlClosed:
        m_tls.handshakeError = QStringLiteral("The server closed the connection during the handshake.");
        break;
    case WaitEnd::TimedOut:
        m_tls.handshakeError = QStringLiteral("The server did not finish the handshake in time.");
        break;
    case WaitEnd::Cancelled:
        m_tls.handshakeError = QStringLiteral("Cancelled.");
        break;
    }
    // The failure now stands in handshakeError. The flags it raised are lowered so that they don't
    // end a later wait.
    m_socketError = false;
    m_controlClosed = false;
    return false;
}

bool KaSenderFTP::protectData()
{
    // Data connections are protected too (PBSZ 0, PROT P).
    int code = command(QStringLiteral("PBSZ"), QStringLiteral("0"), true);
    if (code < 0)
        return false;
    // A refusal of PBSZ or PROT is not a failure: dataProtected stays false, data connections then
    // run without TLS, and the session goes on. The result is false just when a reply fails to
    // come.
    if (code == 200) {
        code = command(QStringLiteral("PROT"), QStringLiteral("P"), true);
        if (code < 0)
            return false;
        m_tls.dataProtected = code == 200;
    }
    return true;
}

bool KaSenderFTP::passTlsCheck()
{
    // With no check set, both plain and encrypted links pass.
    if (m_tlsCheck && !m_tlsCheck(m_host, m_tls)) {
        m_lastError = int(FtpError::TlsCheckRefused);
        m_lastErrorText = m_tls.encrypted ? QStringLiteral("The server's certificate was not accepted.")
                                          : QStringLiteral("A link without TLS was not accepted.");
        return false;
    }
    return true;
}

bool KaSenderFTP::FTPLogin(const QString& strUsername, const QString& strPassword, const QString& strAccount)
{
    const BusyGuard busy(*this);
    if (!busy)
        return false;
    if (strUsername.isEmpty()) {
        m_lastError = int(FtpError::NoUser);
        return false;
    }
    if (!m_connected)
        return false;
    m_user = strUsername;
    m_account = strAccount;
    m_lastError = 0;
    bool loggedIn = false;
    m_loginRefusal.clear();
    FtpReply reply;
    int code = command(QStringLiteral("USER"), strUsername, true, &reply);
    // 230 straight after USER means that no password is wanted, and 331 asks for one. Other codes
    // count as a refused login.
    if (code == 230) {
        loggedIn = true;
    } else if (code == 331) {
        code = command(QStringLiteral("PASS"), strPassword, true, &reply);
        loggedIn = code == 230;
    }
    if (!loggedIn) {
        // Without an answer to PASS, `reply` still holds the 331 to USER, which is no refusal;
        // hence the test.
        if (code >= 0) {
            mapReply(code);
            m_loginRefusal = reply.lines.join(QLatin1Char(' ')).simplified();
        }
        // 52 stands for the failed login as a whole and replaces the more exact code; the text set
        // by mapReply stays.
        m_lastError = 52;
    }
    return loggedIn;
}

bool KaSenderFTP::FTPPwdNew()
{
    FtpReply reply;
    const int code = command(QStringLiteral("PWD"), QString(), false, &reply);
    if (code != 257) {
        mapReply(code);
        return false;
    }
    // 257 "<folder>" text; a quote inside the name is written twice.
    const QString line = reply.lines.last();
    const qsizetype open = line.indexOf(QLatin1Char('"'));
    if (open < 0)
        return false;
    QString folder;
    qsizetype i = open + 1;
    bool closed = false;
    // Reads up to the first quote that isn't doubled. From 257 "/a ""b""" is current, the two
    // doubled quotes each add one quote and the last single one ends the name: /a "b".
    while (i < line.size()) {
        if (line[i] == QLatin1Char('"')) {
            if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                folder += QLatin1Char('"');
                i += 2;
                continue;
            }
            closed = true;
            break;
        }
        folder += line[i++];
    }
    // A name without its closing quote is cut short, so m_currentDirectory keeps its earlier
    // value.
    if (!closed)
        return false;
    // Servers that write \pub\in are brought to the form /pub/in.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    m_currentDirectory = folder;
    return true;
}

QString KaSenderFTP::FTPPwd()
{
    return FTPPwdNew() ? m_currentDirectory : QString();
}

bool KaSenderFTP::FTPCwd(const QString& strDir)
{
    // simpleCommand would send a null folder as a bare CWD; the empty literal is not null and
    // keeps the argument. The calls below do the same.
    return simpleCommand(QStringLiteral("CWD"), strDir.isNull() ? QStringLiteral("") : strDir, 250);
}

bool KaSenderFTP::FTPMkd(const QString& strDir)
{
    return simpleCommand(QStringLiteral("MKD"), strDir.isNull() ? QStringLiteral("") : strDir, 257);
}

bool KaSenderFTP::FTPRmd(const QString& strDir)
{
    return simpleCommand(QStringLiteral("RMD"), strDir.isNull() ? QStringLiteral("") : strDir, 250);
}

bool KaSenderFTP::FTPDele(const QString& strDeleFile)
{
    return simpleCommand(QStringLiteral("DELE"), strDeleFile.isNull() ? QStringLiteral("") : strDeleFile,
                         250);
}

bool KaSenderFTP::FTPChmod(const QString& FileRights, const QString& TFileName)
{
    // The whole of "chmod 644 a.txt" goes out as SITE's argument, so sendLine takes line breaks
    // out of the rights and the name too.
    return simpleCommand(QStringLiteral("SITE"),
                         QStringLiteral("chmod ") + FileRights + QLatin1Char(' ') + TFileName, 200);
}

bool KaSenderFTP::FTPRein()
{
    if (!CheckControlSckState())
        return false;
    const int code = command(QStringLiteral("REIN"), QString(), false);
    return acceptReply(code, code >= 200 && code < 300);
}

bool KaSenderFTP::FTPAbor()
{
    if (!CheckControlSckState())
        return false;
    // ABOR may be answered by 426 for the transfer and then 226.
    const int code = command(QStringLiteral("ABOR"), QString(), false);
    if (code >= 200 && code < 300)
        return true;
    if (code == 426) {
        // The second reply may have arrived together with the 426, so m_replies must not be
        // cleared before this wait.
        FtpReply next;
        platform::setTimerInterval(m_controlTimeOut, ControlTimeOutMs, true);
        const WaitEnd end = serveUntil([&]() { return takeFinalReply(next); }, m_controlTimeOut);
        m_controlTimeOut->stop();
        if (finishWait(end) && next.code >= 200 && next.code < 300)
            return true;
    }
    // After a 426 with no good reply behind it, mapReply also drops the control connection.
    mapReply(code);
    return false;
}

QString KaSenderFTP::FTPSyst()
{
    if (!m_connected)
        return QString();
    FtpReply reply;
    const int code = command(QStringLiteral("SYST"), QString(), false, &reply);
    // Skips the code and the space after it: "215 UNIX Type: L8" gives "UNIX Type: L8".
    if (code >= 200 && code < 300)
        return reply.lines.last().mid(4);
    mapReply(code);
    return QString();
}

bool KaSenderFTP::FTPLogout()
{
    return FTPQuit();
}

bool KaSenderFTP::FTPQuit()
{
    // This is just the farewell to the server; our sockets remain until CloseFTPSockets runs.
    return simpleCommand(QStringLiteral("QUIT"), QString(), 221);
}

bool KaSenderFTP::FTPCdup()
{
    const int code = command(QStringLiteral("CDUP"), QString(), false);
    // Both codes are in use among servers for a successful CDUP.
    return acceptReply(code, code == 250 || code == 200);
}

bool KaSenderFTP::FTPRena(const QString& strOldFileName, const QString& strNewFileName)
{
    // RNTO must follow its RNFR directly. The guard keeps other guarded calls, started from events
    // served during the wait, from getting between the two.
    const BusyGuard busy(*this);
    if (!busy)
        return false;
    bool result = false;
    int code = command(QStringLiteral("RNFR"), strOldFileName, true);
    if (code == 350) {
        code = command(QStringLiteral("RNTO"), strNewFileName, true);
        result = code == 250;
    }
    if (!result)
        mapReply(code);
    return result;
}

void KaSenderFTP::CloseFTPSockets()
{
    m_sending = false;
    m_receiving = false;
    closeTransferFile();
    // m_connected changes just when there was a control connection to lose. m_lastError is left
    // alone, so callers can set the reason before or after this call.
    const bool hadControl = m_control != nullptr;
    discard(m_control);
    discard(m_data);
    discard(m_setup);
    if (hadControl)
        m_connected = false;
    m_controlClosed = false;
}

void KaSenderFTP::CancelAnyCall()
{
    // This just raises the flag. The running wait notices it at its next check and returns, and
    // sendNextBlock stops sending. With no wait running it has no effect on a later command, which
    // lowers the flag first.
    m_cancel = true;
    m_lastError = 61;
}

void KaSenderFTP::CancelFtp()
{
    m_cancel = true;
    // Unlike CancelAnyCall, this gives up the local file at once, so a partial download is gone
    // before the wait has ended.
    closeTransferFile();
}

// ---------------------------------------------------------------- data connections

WsSocket* KaSenderFTP::makeDataSocket()
{
    auto* socket = new WsSocket(this);
    socket->setTlsCapable(m_tls.dataProtected);
    useAsDataSocket(socket);
    return m_data;
}

// Makes socket the data connection, dropping the one before it.
void KaSenderFTP::useAsDataSocket(WsSocket* socket)
{
    // The old socket goes first: the handlers below work on m_data, not on the sender, and must
    // not hear from two sockets.
    discard(m_data);
    m_data = socket;
    connect(m_data, &WsSocket::dataArrival, this, &KaSenderFTP::onDataArrival);
    connect(m_data, &WsSocket::error, this, &KaSenderFTP::onDataError);
    connect(m_data, &WsSocket::closed, this, &KaSenderFTP::onDataClosed);
    connect(m_data, &WsSocket::connected, this, &KaSenderFTP::onDataReady);
    // This keeps an upload going: each finished block asks for the next one, so a large file is
    // not queued in memory as a whole.
    connect(m_data, &WsSocket::sendComplete, this, [this]() {
        m_activity = true;
        sendNextBlock();
    });
}

bool KaSenderFTP::dataConnected() const
{
    return m_data && m_data->state() == WsSocket::Connected;
}

bool KaSenderFTP::typeStep(const QString& type)
{
    // Whatever is not "I" is sent as "A". m_transferType changes just when the server has agreed.
    const QString t = type == QLatin1String("I") ? type : QStringLiteral("A");
    const int code = command(QStringLiteral("TYPE"), t, true);
    if (code == 200) {
        m_transferType = t;
        return true;
    }
    mapReply(code);
    return false;
}

bool KaSenderFTP::openDataConnection()
{
    if (!CheckControlSckState())
        return false;
    discard(m_data);
    discard(m_setup);
    // It must be lowered before the new connection exists, or the last transfer's reply would let
    // TLS or an upload start too early.
    m_preliminary = false; // the coming transfer command's reply is awaited
    return m_passive != 0 ? pasvStep() : portStep();
}

bool KaSenderFTP::pasvStep()
{
    // PASV names IPv4 addresses only: over IPv6 the extended form is used.
    const bool extended = m_controlPeer.contains(QLatin1Char(':'));
    FtpReply reply;
    const int code = command(extended ? QStringLiteral("EPSV") : QStringLiteral("PASV"), QString(), false, &reply);
    if (code != (extended ? 229 : 227)) {
        mapReply(code);
        return false;
    }
    QString named;
    quint16 port = 0;
    // A 227 reply gives the port as two bytes: 195,80 means 195 * 256 + 80 = 50000. A 229 reply
    // gives it as one number.
    if (extended ? !parseEpsvReply(reply.lines.last(), port)
                 : !parsePasvReply(reply.lines.join(QLatin1Char('\n')), named, port))
        return false;
    // The data connection goes to the server we are talking to, whatever
    // address the reply names.
    makeDataSocket();
    m_data->connectToHost(m_controlPeer, port);
    platform::setTimerInterval(m_pasvConn, TransferTimeOutMs, true);
    m_cancel = false;
    // A protected data connection's TLS starts after the transfer command's
    // preliminary reply (startDataTls): here the link itself is enough.
    const WaitEnd end = serveUntil([this]() { return m_data && m_data->isLinkUp(); }, m_pasvConn);
    m_pasvConn->stop();
    if (end == WaitEnd::TimedOut)
        m_lastError = 58;
    if (end != WaitEnd::Done) {
        discard(m_data);
        return false;
    }
    return true;
}

bool KaSenderFTP::portStep()
{
    discard(m_setup);
    m_setup = new WsSocket(this);
    m_setup->setTlsCapable(m_tls.dataProtected);
    connect(m_setup, &WsSocket::connectionRequest, this, &KaSenderFTP::onConnectionRequest);
    const QString local = m_control->localAddress();
    // Port 0 lets the system choose a free port, which localPort() then tells us for the command.
    // The address is the one the control connection uses, so the server can reach it by the same
    // route.
    if (!m_setup->listen(local, 0)) {
        m_lastError = m_setup->lastErrorNumber();
        discard(m_setup);
        return false;
    }
    // PORT names IPv4 addresses only: over IPv6 the extended form is used.
    const bool extended = local.contains(QLatin1Char(':'));
    const QString argument
        = extended ? eprtArgument(local, m_setup->localPort()) : portArgument(local, m_setup->localPort());
    if (argument.isNull()) {
        discard(m_setup);
        return false;
    }
    const int code = command(extended ? QStringLiteral("EPRT") : QStringLiteral("PORT"), argument, true);
    // Success means that the server knows where to connect, not that it has connected. The
    // listener stays open, and onConnectionRequest takes the connection during the transfer's own
    // wait.
    if (code == 200)
        return true;
    mapReply(code);
    discard(m_setup);
    return false;
}

void KaSenderFTP::onConnectionRequest()
{
    if (!m_setup)
        return;
    auto* candidate = new WsSocket(this);
    if (!candidate->accept(*m_setup)) {
        candidate->deleteLater();
        return;
    }
    // Only the server we are talking to may connect.
    if (candidate->remoteAddress() != m_controlPeer) {
        candidate->close();
        candidate->deleteLater();
        return;
    }
    useAsDataSocket(candidate);
    // One data connection serves one transfer, so listening ends with the first connection
    // accepted from the server.
    discard(m_setup);
    // The server may have sent its preliminary reply before it connected.
    startDataTls();
    // An upload whose preliminary reply came first starts now.
    startUploadIfReady();
}

void KaSenderFTP::startDataTls()
{
    // We are the TLS client on every protected data connection, whichever
    // side opened it. The handshake starts once the connection is there and
    // the server has answered the transfer command with its preliminary
    // reply: only then is every server ready for it (some close a data
    // connection on which anything arrives before the command). A link not
    // yet encrypted that counts as connected has not started TLS.
    if (!m_tls.dataProtected || !m_preliminary || !m_data || m_data->isEncrypted()
        || m_data->state() != WsSocket::Connected)
        return;
    // The control connection's TLS session is handed over so that it can be resumed; some FTP
    // servers turn away a data connection that doesn't do this.
    if (!m_data->startTls(m_host, m_control ? m_control->tlsSession() : QByteArray(), false))
        onDataError(WsSocket::ConnectionAborted, QStringLiteral("TLS could not be started."));
}

void KaSenderFTP::onDataClosed()
{
    // Must come before the discard below, which would lose bytes that are still buffered.
    onDataArrival();
    // Over TLS the server may wait for our end of the shutdown before it
    // answers the transfer: close our side at once.
    if (m_data && m_data->isEncrypted())
        discard(m_data);
}

void KaSenderFTP::onDataReady()
{
    if (!m_data)
        return;
    // A protected data connection is ready once its TLS is (the plain link
    // comes first), and it must come from the server of the control
    // connection: the same certificate.
    if (m_tls.dataProtected && !m_data->isEncrypted())
        return;
    if (m_tls.dataProtected && m_data->peerFingerprint() != m_tls.fingerprint) {
        onDataError(WsSocket::ConnectionAborted,
                    QStringLiteral("The data connection showed another certificate than the server."));
        discard(m_data);
        return;
    }
    startUploadIfReady();
}

void KaSenderFTP::startUploadIfReady()
{
    // The preliminary reply and the data connection come in either order, so this is called from
    // the handlers of both. m_firstBlockSent lets just one of the calls start the chain; later
    // blocks follow from sendComplete.
    if (m_sending && m_preliminary && !m_firstBlockSent && dataConnected()) {
        m_firstBlockSent = true;
        sendNextBlock();
    }
}

void KaSenderFTP::onDataArrival()
{
    const QByteArray bytes = waitingData(m_data);
    if (bytes.isEmpty())
        return;
    m_activity = true;
    // The bytes go to whichever receiver is switched on: the listing, the file or the direct
    // buffer. With none on they are read and dropped.
    if (m_listingActive)
        m_listing += bytes;
    if (m_receiving && m_receiveFile && !m_receiveFailed) {
        // After a short write, as on a full disk, the remaining data is still read so that the
        // exchange can end in order; FTPRetr then refuses to commit the file.
        if (m_receiveFile->write(bytes) != bytes.size())
            m_receiveFailed = true;
    }
    if (m_directActive)
        m_direct += bytes;
}

void KaSenderFTP::onDataError(int number, const QString& description)
{
    // Ends the wait in transferExchange. The number goes into m_lastError as it is, without the
    // mapping that onControlError applies.
    m_socketError = true;
    m_lastError = number;
    m_lastErrorText = description;
    if (m_sending || m_receiving)
        closeTransferFile();
}

void KaSenderFTP::onWatchdog(QTimer* timer)
{
    // Each tick uses up the activity seen since the last one. If data stops 1 s after the start,
    // the tick at 64 s lowers the flag and the one at 128 s stops the timer, which ends the wait.
    // Silence from the start ends it at 64 s.
    if (m_activity)
        m_activity = false;
    else
        timer->stop();
}

void KaSenderFTP::closeTransferFile()
{
    if (m_sendFile) {
        m_sendFile->close();
        m_sendFile.reset();
    }
    if (m_receiveFile) {
        // QSaveFile writes to a temporary file, so cancelling leaves an existing target as it was.
        // A finished download doesn't get here, since FTPRetr commits it and lets go of it first.
        m_receiveFile->cancelWriting();
        m_receiveFile.reset();
    }
}

void KaSenderFTP::closeDataSocket()
{
    discard(m_data);
}

void KaSenderFTP::sendNextBlock()
{
    // sendComplete may still arrive after the upload has ended or failed; it must not send more.
    if (!m_sending || !dataConnected() || m_cancel || m_socketError)
        return;
    if (m_sendPos >= m_sendLength) {
        // Everything is out: closing the data connection tells the server
        // that the file is complete.
        m_allSent = true;
        m_sending = false;
        if (m_sendFile) {
            m_sendFile->close();
            m_sendFile.reset();
        }
        closeDataSocket();
        return;
    }
    // With a block size of 4096 and 10000 bytes, the calls send 4096, 4096 and 1808 bytes. The
    // fourth finds m_sendPos at 10000 and closes the connection above. A length of 0 closes on the
    // first call.
    const qint64 n = qMin<qint64>(m_blockSize, m_sendLength - m_sendPos);
    QByteArray block;
    if (m_sendFile) {
        block = m_sendFile->read(n);
        if (block.size() != n) {
            // The file shrank or could not be read: the upload is not whole.
            m_localFailed = true;
            m_lastError = 45;
            m_lastErrorText = QStringLiteral("The local file could not be read.");
            m_sending = false;
            closeTransferFile();
            closeDataSocket();
            return;
        }
    } else {
        // Without a file, the data comes from the buffer that FTPStorDirect filled.
        block = m_sendText.mid(m_sendPos, n);
    }
    m_sendPos += n;
    m_data->sendData(block);
}

int KaSenderFTP::transferExchange(const QString& line, const QString& argument, QTimer* watchdog, bool upload)
{
    // All state of the previous transfer is reset before the command goes out, because the
    // handlers act on these fields as soon as events are served. The result is the final reply's
    // code, or -1.
    m_replies.clear();
    m_lastError = 0;
    m_preliminary = false;
    m_firstBlockSent = false;
    m_allSent = false;
    m_localFailed = false;
    m_sendPos = 0;
    m_activity = false;
    m_sending = upload;
    sendLine(line, argument, !argument.isNull());
    platform::setTimerInterval(watchdog, TransferTimeOutMs, true);
    m_cancel = false;
    FtpReply final;
    const WaitEnd end = serveUntil(
        [&]() {
            // A failed local read is no socket error, so it has to end the wait from here; the
            // code after the wait turns it into -1.
            if (m_localFailed)
                return true;
            FtpReply r;
            // The 150 and the 226 of a short transfer can arrive together, so reading goes on past
            // a preliminary reply. Just the first of these starts TLS and the upload; a further
            // one merely counts as activity.
            while (m_replies.take(r)) {
                if (r.isPreliminary()) {
                    m_activity = true;
                    if (!m_preliminary) {
                        m_preliminary = true;
                        startDataTls();
                        // The first block goes out once both the reply and
                        // the data connection are there.
                        if (upload)
                            startUploadIfReady();
                    }
                    continue;
                }
                final = r;
                return true;
            }
            return false;
        },
        watchdog);
    watchdog->stop();
    m_sending = false;
    if (end == WaitEnd::Done && m_localFailed) {
        m_lastError = 45;
        return -1;
    }
    if (end == WaitEnd::TimedOut) {
        m_lastError = 58;
        CloseFTPSockets();
        m_lastError = 58;
        return -1;
    }
    if (end != WaitEnd::Done) {
        finishWait(end);
        return -1;
    }
    return final.code;
}

bool KaSenderFTP::waitDataClosed()
{
    platform::setTimerInterval(m_controlTimeOut, ControlTimeOutMs, true);
    m_cancel = false;
    const WaitEnd end = serveUntil(
        [this]() {
            // The final reply travels on another connection and can overtake the last data, so the
            // end of the data connection is awaited as well. A null m_data is one already let go,
            // as after an upload or after a close over TLS.
            return !m_data || m_data->state() == WsSocket::Closed || m_data->state() == WsSocket::Closing
                || m_data->state() == WsSocket::Error;
        },
        m_controlTimeOut, false);
    m_controlTimeOut->stop();
    if (end == WaitEnd::TimedOut)
        m_lastError = 58;
    // The callers keep their receiving flags up until this returns, or these last bytes would be
    // dropped.
    onDataArrival(); // whatever is still buffered
    return end == WaitEnd::Done;
}

bool KaSenderFTP::openTransfer(bool binary)
{
    // TYPE goes first, so that the transfer command can directly follow the PASV or PORT that
    // belongs to it.
    return typeStep(binary ? QStringLiteral("I") : QStringLiteral("A")) && openDataConnection();
}

bool KaSenderFTP::runTransfer(bool binary, const std::function<bool()>& exchange)
{
    const BusyGuard busy(*this);
    // The guard covers `exchange` too, which therefore must not call a method that takes a guard
    // of its own: that call would be refused as Busy.
    if (!busy || !openTransfer(binary))
        return false;
    const bool result = exchange();
    discard(m_data);
    return result;
}

FtpStoreResult KaSenderFTP::FTPStor(const QString& strLFileName, const QString& strRFileName,
                                    const QString& TPath, qint16 iType)
{
    const BusyGuard busy(*this);
    if (!busy)
        return FtpStoreResult::Failed;
    const QString path = platform::fileInFolder(TPath, strLFileName);
    const QFileInfo info(path);
    // An empty file is reported like a missing one and nothing is sent. FTPStorDirect makes no
    // such exception for empty text.
    if (!info.isFile() || info.size() == 0)
        return FtpStoreResult::LocalFileMissing;
    // Opened before the server is asked for anything, so that an unreadable file costs no commands
    // and no data connection.
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return FtpStoreResult::LocalFileMissing;
    if (!openTransfer(iType == 1))
        return FtpStoreResult::Failed;
    m_sendLength = file->size();
    m_sendFile = std::move(file);
    m_sendText.clear();
    const int code = transferExchange(QStringLiteral("STOR"), strRFileName, m_fileTransfer, true);
    // Has an effect when the upload stopped midway; a complete one has closed the file in
    // sendNextBlock.
    closeTransferFile();
    return storeOutcome(code) ? FtpStoreResult::Stored : FtpStoreResult::Failed;
}

bool KaSenderFTP::FTPStorDirect(const QString& strRFileName, const QString& strDirectData)
{
    return runTransfer(false, [&]() {
        // sendNextBlock prefers a file when there is one, so none may be left here.
        m_sendFile.reset();
        m_sendText = platform::toCp1252(strDirectData);
        // Counted after the conversion, since the blocks are cut from the bytes and not from the
        // characters.
        m_sendLength = m_sendText.size();
        const int code = transferExchange(QStringLiteral("STOR"), strRFileName, m_fileTransfer, true);
        m_sendText.clear();
        return storeOutcome(code);
    });
}

// A store is whole when the server confirmed it, everything went out and the
// data connection ended cleanly.
bool KaSenderFTP::storeOutcome(int code)
{
    bool result = false;
    if (code == 226 || code == 250) {
        // A server may confirm before our last block is out; the copy there is then short, and the
        // store counts as failed with 45.
        result = m_allSent;
        if (!m_allSent)
            m_lastError = 45;
    } else {
        mapReply(code);
    }
    if (result && !waitDataClosed())
        result = false;
    discard(m_data);
    return result;
}

bool KaSenderFTP::FTPRetr(const QString& strLFileName, const QString& strRFileName, const QString& TPath,
                          qint16 iType)
{
    const QString path = platform::fileInFolder(TPath, strLFileName);
    return runTransfer(iType == 1, [&]() {
        // The copy replaces the target only when it arrived whole.
        m_receiveFile = std::make_unique<QSaveFile>(path);
        if (!m_receiveFile->open(QIODevice::WriteOnly)) {
            m_lastError = 45;
            m_lastErrorText = m_receiveFile->errorString();
            m_receiveFile.reset();
            return false;
        }
        // Raised once the file is open and lowered after retrieveStep, so that onDataArrival
        // writes just the bytes of this transfer.
        m_receiving = true;
        m_receiveFailed = false;
        const bool received = retrieveStep(strRFileName);
        m_receiving = false;
        // An error or a cancel has already dropped the file through closeTransferFile, and the
        // reason is already set.
        if (!m_receiveFile)
            return false;
        if (received && !m_receiveFailed && m_receiveFile->commit()) {
            m_receiveFile.reset();
            return true;
        }
        // The transfer went well but writing or committing failed, so the local error is reported.
        // After a failed transfer, the server's or the socket's error stays.
        if (received) {
            m_lastError = 45;
            m_lastErrorText = m_receiveFile->errorString();
        }
        m_receiveFile->cancelWriting();
        m_receiveFile.reset();
        return false;
    });
}

bool KaSenderFTP::FTPRetrDirect(const QString& strRFileName, qint16 iType)
{
    return runTransfer(iType == 1, [&]() {
        m_direct.clear();
        m_directActive = true;
        const bool result = retrieveStep(strRFileName);
        m_directActive = false;
        // Converted after a failure as well, so m_directText then holds the part that arrived.
        m_directText = platform::fromCp1252(m_direct);
        return result;
    });
}

bool KaSenderFTP::retrieveStep(const QString& name)
{
    const int code = transferExchange(QStringLiteral("RETR"), name, m_fileReceive, false);
    // The server's confirmation alone isn't enough, as data may still be on its way.
    if (code == 226 || code == 250)
        return waitDataClosed();
    mapReply(code);
    return false;
}

bool KaSenderFTP::FTPList()
{
    if (!CheckControlSckState())
        return false;
    return runTransfer(false, [&]() {
        m_listing.clear();
        m_listingActive = true;
        // The null argument sends a bare LIST, which asks for the current folder.
        const int code = transferExchange(QStringLiteral("LIST"), QString(), m_fileReceive, false);
        bool result = false;
        if (code == 226 || code == 250) {
            if (waitDataClosed()) {
                result = true;
                const QString path = listingPath();
                // Removed before saving, so that an empty folder doesn't leave the previous
                // folder's listing behind. After a failed LIST the old file stays.
                QFile::remove(path);
                // An empty folder lists nothing: no file, and nothing to report.
                if (!m_listing.isEmpty())
                    SaveTextFile(platform::fromCp1252(m_listing), path, QStringLiteral("FTPListFileSave"));
            }
        } else {
            mapReply(code);
        }
        // Lowered after waitDataClosed, whose last read still adds to m_listing.
        m_listingActive = false;
        return result;
    });
}
