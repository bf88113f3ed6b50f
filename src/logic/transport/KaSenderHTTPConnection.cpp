/*
 * Sends one form as an HTTP POST over a plain or encrypted socket and returns a text that starts
 * with 1 for success or 0 for a failure. HTTPPost runs the whole exchange in a fixed order: clear
 * the state, split the address, connect, send and wait, close, then judge what was received. The
 * socket handlers and a one-second timer only set flags and collect data; the two waits watch
 * m_connectEnded and m_requestDone. The response reader outlives the socket, so the result is
 * worked out after the connection is gone.
 */
#include "transport/KaSenderHTTPConnection.h"

#include "platform/Codec1252.h"
#include "platform/Timers.h"
#include "platform/WsSocket.h"

#include <QTimer>

using platform::WsSocket;

namespace {

bool startsWithCi(const QString& text, const QString& prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

KaSenderHTTPConnection::KaSenderHTTPConnection(QObject* parent)
    : QObject(parent)
{
    m_closeCGISocket = platform::createTimer(this, 1000, false);
    connect(m_closeCGISocket, &QTimer::timeout, this, [this]() {
        // Each tick adds one until the count equals TimeOutSeconds; the tick after that ends the
        // exchange, so the limit falls about one second later than the constant says.
        if (m_timeoutTicks < TimeOutSeconds) {
            ++m_timeoutTicks;
            return;
        }
        m_timeoutTicks = 0;
        m_closeCGISocket->stop();
        m_timedOut = true;
        // Both flags are set because the timer does not know which wait is running, the one for
        // the connection or the one for the response.
        m_connectEnded = true;
        m_requestDone = true;
    });
}

KaSenderHTTPConnection::~KaSenderHTTPConnection()
{
    UnloadHTTPForm();
}

// Clears the results and flags of the previous exchange. The socket, the timer and its tick count
// are left alone; OpenConnection deals with those.
void KaSenderHTTPConnection::ResetHTTPState()
{
    m_urlHost.clear();
    m_urlPort.clear();
    m_urlPath.clear();
    m_secure = false;
    m_requestBody.clear();
    m_requestText.clear();
    m_rawResponse.clear();
    m_response.reset();
    m_statusLine.clear();
    m_headerBlock.clear();
    m_responseBody.clear();
    m_socketErrorText.clear();
    m_connectEnded = false;
    m_requestDone = false;
    m_timedOut = false;
}

// Adds a closing slash when the last part of the path has no dot and so counts as a folder:
// "/cgi/send" becomes "/cgi/send/", while "/cgi/send.php" stays as it is.
QString KaSenderHTTPConnection::SplitPathFile(const QString& path)
{
    if (path.endsWith(QLatin1Char('/')))
        return path;
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (last.contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('/');
}

// Splits a web address into its parts and returns "1 URL OK" or a text starting with 0. For
// example "host:8080/cgi/send?x=1" gives host "host", port "8080" and path "/cgi/send/"; the query
// is dropped. After a failure the output arguments may be partly filled and must not be used.
QString KaSenderHTTPConnection::ParseURL(const QString& url, QString& host, QString& port, QString& path,
                                         bool& secure)
{
    QString address = url;
    secure = startsWithCi(address, QStringLiteral("https://"));
    const bool hasScheme = secure || startsWithCi(address, QStringLiteral("http://"));
    const qsizetype schemeLength = secure ? 8 : (hasScheme ? 7 : 0);
    const QString defaultPort = secure ? QStringLiteral("443") : QStringLiteral("80");

    if (address.isEmpty())
        return QStringLiteral("0 URL syntax error 01");
    if (hasScheme && address.size() == schemeLength)
        return QStringLiteral("0 URL syntax error 02");
    if (address.endsWith(QLatin1Char('.')))
        return QStringLiteral("0 URL syntax error 03");
    // This search and the next start behind the scheme, so the scheme's own "//" does not count.
    // Both run before the query is cut off and therefore look at it too.
    if (address.indexOf(QStringLiteral(".."), schemeLength) >= 0)
        return QStringLiteral("0 URL syntax error 04");
    if (address.indexOf(QStringLiteral("//"), schemeLength) >= 0)
        return QStringLiteral("0 URL syntax error 05");
    const qsizetype query = address.indexOf(QLatin1Char('?'));
    if (query >= 0)
        address = address.left(query);

    QString rest = address.mid(schemeLength);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    // With a scheme or a slash the host part ends at the first slash. With neither, the whole text
    // is the host and needs a dot: "localhost" fails with error 11, "localhost/" is accepted.
    if (slash >= 0 || hasScheme) {
        QString hostPort = slash >= 0 ? rest.left(slash) : rest;
        QString pathPart = slash >= 0 ? rest.mid(slash) : QStringLiteral("/");
        const QString failure
            = hasScheme ? QStringLiteral("0 URL syntax error 06") : QStringLiteral("0 URL syntax error 07");
        const qsizetype colon = hostPort.indexOf(QLatin1Char(':'));
        // Brackets are tested before the plain colon case because the address inside them has
        // colons of its own. In "[::1]:8080" the bracket closes at index 4, which leaves "::1" as
        // the host and "8080" as the port; "[]" closes at 1 and is refused.
        if (hostPort.startsWith(QLatin1Char('['))) {
            // An IPv6 address: "[::1]" or "[::1]:8080".
            const qsizetype close = hostPort.indexOf(QLatin1Char(']'));
            const QString after = close < 0 ? QString() : hostPort.mid(close + 1);
            if (close < 2 || (!after.isEmpty() && !after.startsWith(QLatin1Char(':'))))
                return failure;
            port = after.isEmpty() ? defaultPort : after.mid(1);
            if (port.isEmpty())
                return failure;
            hostPort = hostPort.mid(1, close - 1);
        } else if (colon >= 0) {
            port = hostPort.mid(colon + 1);
            hostPort = hostPort.left(colon);
            // An empty port with no slash behind it passes here; OpenConnection then refuses it.
            if (port.isEmpty() && slash >= 0)
                return failure;
        } else {
            // Without a port in the host part, a colon in the path is an error: "host/a:b" fails,
            // "host:80/a:b" does not.
            if (pathPart.contains(QLatin1Char(':')))
                return failure;
            port = defaultPort;
        }
        host = hostPort;
        path = pathPart;
    } else {
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            port = rest.mid(colon + 1);
            rest = rest.left(colon);
        } else {
            port = defaultPort;
        }
        if (!rest.contains(QLatin1Char('.')))
            return QStringLiteral("0 URL syntax error 11");
        host = rest;
        path = QStringLiteral("/");
    }
    path = SplitPathFile(path);
    return QStringLiteral("1 URL OK");
}

// Encodes for a form body, working on Windows-1252 bytes and not on UTF-8: "a b&ü" becomes
// "a+b%26%FC". Zero bytes are left out. The result is plain ASCII.
QString KaSenderHTTPConnection::URLEncode(const QString& text)
{
    const QByteArray bytes = platform::toCp1252(text);
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const uchar u = uchar(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '*' || u == '-'
            || u == '.' || u == '_')
            out += QLatin1Char(c);
        else if (u == ' ')
            out += QLatin1Char('+');
        else if (u != 0)
            out += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// Encodes names and values but keeps the separators between them. Only the first "=" of a piece
// separates, so "a=1&b=x=y" becomes "a=1&b=x%3Dy". A text without any "=" is encoded as a whole,
// its "&" included.
QString KaSenderHTTPConnection::URLEncodeQuery(const QString& text)
{
    if (!text.contains(QLatin1Char('=')))
        return URLEncode(text);
    QStringList pairs;
    for (const QString& piece : text.split(QLatin1Char('&'))) {
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        if (eq < 0)
            pairs << URLEncode(piece); // a piece without "=" is encoded whole
        else
            pairs << URLEncode(piece.left(eq)) + QLatin1Char('=') + URLEncode(piece.mid(eq + 1));
    }
    return pairs.join(QLatin1Char('&'));
}

QString KaSenderHTTPConnection::DecodeChunkedBody(const QString& text)
{
    return httpresponse::decodeChunkedBody(text);
}

QString KaSenderHTTPConnection::BuildPostRequest(const QString& host, const QString& port,
                                                 const QString& path, bool secure, const QString& encodedBody)
{
    const QString defaultPort = secure ? QStringLiteral("443") : QStringLiteral("80");
    QString r;
    r += QStringLiteral("POST ") + path + QStringLiteral(" HTTP/1.1\r\n");
    // An IPv6 address is written in brackets, as in the web address.
    r += QStringLiteral("Host: ") + (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host);
    if (port != defaultPort)
        r += QLatin1Char(':') + port;
    r += QStringLiteral("\r\n");
    r += QStringLiteral("Connection: Close\r\n");
    r += QStringLiteral("User-Agent: HTTP download/0200\r\n");
    r += QStringLiteral("Accept: text/plain, text/html, image/gif, */*\r\n");
    // The empty value asks for a body without compression, as the response is read as text.
    r += QStringLiteral("Accept-Encoding: \r\n");
    r += QStringLiteral("Content-type: application/x-www-form-urlencoded\r\n");
    // The length counts characters, which equals the bytes sent because the request goes out in
    // Windows-1252, one byte for each character.
    r += QStringLiteral("Content-length:  ") + QString::number(encodedBody.size()) + QStringLiteral("\r\n");
    r += QStringLiteral("\r\n");
    r += encodedBody;
    return r;
}

QString KaSenderHTTPConnection::WithoutInterimResponses(const QString& raw)
{
    return httpresponse::withoutInterimResponses(raw);
}

QString KaSenderHTTPConnection::OpenConnection(const QString& host, const QString& port, bool secure)
{
    if (host.isEmpty())
        return QStringLiteral("0 syntax error, Host empty string");
    if (port.isEmpty())
        return QStringLiteral("0 syntax error, Port empty string");
    if (m_socket)
        UnloadHTTPForm();
    // The count starts here and is not reset when the connection stands, so connecting and waiting
    // for the response share one time allowance.
    m_timeoutTicks = 0;
    platform::setTimerInterval(m_closeCGISocket, 1000, true);
    bool ok = false;
    const uint number = port.toUInt(&ok);
    // The range is checked before the cast to 16 bits below, where 65537 would turn into port 1.
    if (!ok || number == 0 || number > 65535)
        return QStringLiteral("0 Connection failure");
    m_socket = new WsSocket(this);
    m_socket->setEncrypted(secure);
    m_socket->setResetWatch(true);
    connect(m_socket, &WsSocket::connected, this, [this]() { m_connectEnded = true; });
    connect(m_socket, &WsSocket::closed, this, [this]() {
        // A reset leaves an error text, which lets HTTPPost tell it from an ordinary close; that
        // may be the regular end of a response.
        if (m_socket && m_socket->peerReset())
            m_socketErrorText = QStringLiteral(" 10054 The connection was reset.");
        m_requestDone = true;
    });
    connect(m_socket, &WsSocket::error, this, [this](int n, const QString& description) {
        const qint16 n16 = qint16(n);
        m_socketErrorText = (n16 >= 0 ? QStringLiteral(" ") : QString()) + QString::number(n16)
            + QLatin1Char(' ') + description;
        // An error ends whichever wait is running, and the text kept above tells the caller why.
        m_connectEnded = true;
        m_requestDone = true;
    });
    connect(m_socket, &WsSocket::dataArrival, this, [this]() {
        if (!m_socket)
            return;
        m_response.append(m_socket->getData());
        // A response that is complete by its own framing ends the wait without waiting for the
        // server to close.
        if (m_response.complete())
            m_requestDone = true;
    });
    m_connectEnded = false;
    m_socket->connectToHost(host, quint16(number));
    // The extra five seconds let the tick timer end the wait first; this limit is only the
    // backstop.
    platform::waitUntil([this]() { return m_connectEnded; }, (TimeOutSeconds + 5) * 1000);
    // The socket's state decides, not m_connectEnded, since an error or a time-out sets that flag
    // as well.
    if (m_socket->state() == WsSocket::Connected)
        return QStringLiteral("1 OK, Socket Connected");
    if (!m_socketErrorText.isEmpty())
        return QStringLiteral("0 Connection failure, ") + m_socketErrorText;
    return QStringLiteral("0 Connection failure");
}

void KaSenderHTTPConnection::PostAndWait()
{
    const QString encoded = m_requestBody.isEmpty() ? QString() : URLEncodeQuery(m_requestBody);
    m_requestText = BuildPostRequest(m_urlHost, m_urlPort, m_urlPath, m_secure, encoded);
    // Cleared before sending, so that only events from here on can end the wait for the response.
    m_requestDone = false;
    if (m_socket && m_socket->state() == WsSocket::Connected)
        m_socket->sendData(platform::toCp1252(m_requestText));
    if (!platform::waitUntil([this]() { return m_requestDone; }, (TimeOutSeconds + 5) * 1000))
        m_timedOut = true;
    // Takes what the socket still holds before the caller closes it, so the last bytes are not
    // lost.
    if (m_socket)
        m_response.append(m_socket->getData());
    m_rawResponse = platform::fromCp1252(m_response.received());
}

// Stores the status line in m_statusLine, the same field HTTPPost fills, so a call replaces what
// the last exchange left there.
QString KaSenderHTTPConnection::ParseStatusLine(const QString& raw)
{
    return httpresponse::parseStatusLine(raw, m_statusLine);
}

QString KaSenderHTTPConnection::SplitResponse(const QString& raw)
{
    return httpresponse::splitResponse(raw, m_headerBlock, m_responseBody);
}

// Drops the socket without letting it report back: the member is emptied and the handlers are cut
// off before close(), so closing cannot set flags or error texts. Deletion is put off because the
// call may come from one of the socket's own signals. Calling it without a socket does nothing.
void KaSenderHTTPConnection::UnloadHTTPForm()
{
    if (m_socket) {
        WsSocket* s = m_socket;
        m_socket = nullptr;
        s->disconnect(this);
        s->close();
        s->deleteLater();
    }
}

void KaSenderHTTPConnection::CloseAndUnload()
{
    m_closeCGISocket->stop();
    UnloadHTTPForm();
}

QString KaSenderHTTPConnection::HTTPPost(const QString& url, const QString& body)
{
    ResetHTTPState();
    m_requestBody = body;
    QString result = ParseURL(url, m_urlHost, m_urlPort, m_urlPath, m_secure);
    if (!result.startsWith(QLatin1Char('1')))
        return result;
    result = OpenConnection(m_urlHost, m_urlPort, m_secure);
    if (!result.startsWith(QLatin1Char('1'))) {
        // The timer was set going before the connection attempt, so it has to be stopped on
        // failure too.
        CloseAndUnload();
        return result;
    }
    PostAndWait();
    CloseAndUnload();
    // What the response says, its interim responses left out and nothing
    // read beyond its end.
    const HttpResponseReader::Outcome outcome = m_response.outcome();
    m_statusLine = outcome.statusLine;
    m_headerBlock = outcome.headerBlock;
    m_responseBody = outcome.body;
    QString answer = outcome.result;
    // A response still incomplete after an ordinary close passes, because one without a stated
    // length ends there. An error that arrives after a complete response does not spoil it either.
    if (answer.startsWith(QLatin1Char('1')) && !m_response.complete() && (m_timedOut || !m_socketErrorText.isEmpty())) {
        // The wait ended before the response did (a time-out, a reset): what
        // came is a part, never the answer, even where the response would
        // have ended only at the close.
        answer = QStringLiteral("0 Incomplete HTTP Response, ")
            + (m_timedOut ? QStringLiteral("no end within %1 seconds").arg(TimeOutSeconds)
                          : m_socketErrorText.trimmed());
    }
    if (answer.startsWith(QLatin1String("0 HTTP "))) {
        // Which address gave that status.
        const qsizetype moved = answer.indexOf(QLatin1String(", moved to "));
        // The address goes in front of the redirect target: "0 HTTP 302, moved to /b" for "host/a"
        // reads "0 HTTP 302 from host/a, moved to /b". Without a target it goes at the end.
        answer.insert(moved < 0 ? answer.size() : moved, QStringLiteral(" from ") + url);
    }
    return answer;
}
