/*
 * Posts a form body to a URL over HTTP/1.1, waits for the response and sorts it into status line,
 * headers and body. Most steps return a text that begins with "1" for success or "0" for failure,
 * and HTTPPost() stops at the first that is not "1". The order is ParseURL(), OpenConnection(),
 * PostAndWait(), ParseStatusLine(), SplitResponse(), with the member fields carrying data between
 * them. Socket signals and a one-second timer set m_connectEnded and m_requestDone, which end the
 * two waits. Responses are handled as CP1252 text, a single-byte encoding, so character counts
 * serve as byte counts.
 */
#include "transport/KaSenderHTTPConnection.h"

#include "platform/Codec1252.h"
#include "platform/Timers.h"
#include "platform/WsSocket.h"

#include <QTimer>

using platform::WsSocket;

namespace {

// Limit on what is gathered in memory; a longer response ends the wait and makes HTTPPost() fail.
constexpr qsizetype MaxResponseBytes = 16 * 1024 * 1024;

bool startsWithCi(const QString& text, const QString& prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

// Where the headers of `raw` end (the index after the blank line) and how
// long the line ends were; -1 when they have not ended.
qsizetype headerEnd(const QString& raw)
{
    // The CR LF form is looked for in the whole text before the other two. For "HTTP/1.1 200 OK",
    // CR LF CR LF and a body, i is 15 and the result 19, so left() gives the headers and mid() the
    // body.
    qsizetype i = raw.indexOf(QStringLiteral("\r\n\r\n"));
    if (i >= 0)
        return i + 4;
    i = raw.indexOf(QStringLiteral("\r\r"));
    if (i >= 0)
        return i + 2;
    i = raw.indexOf(QStringLiteral("\n\n"));
    if (i >= 0)
        return i + 2;
    return -1;
}

// The value of a header line (case ignored), or a null text.
QString headerValue(const QString& headers, const QString& name)
{
    const QStringList lines = headers.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        // The colon must follow the name directly, so a longer name with the same beginning does
        // not match. The first matching line wins, and trimming has already removed the CR.
        if (line.size() > name.size() && startsWithCi(line, name) && line[name.size()] == QLatin1Char(':'))
            return line.mid(name.size() + 1).trimmed();
    }
    return QString();
}

} // namespace

KaSenderHTTPConnection::KaSenderHTTPConnection(QObject* parent)
    : QObject(parent)
{
    m_closeCGISocket = platform::createTimer(this, 1000, false);
    // Counts seconds since OpenConnection(), across connecting and posting. If TimeOutSeconds is
    // N, ticks 1 to N only count and tick N + 1 ends the waits. Both flags are set because either
    // wait may be the one running.
    connect(m_closeCGISocket, &QTimer::timeout, this, [this]() {
        if (m_timeoutTicks < TimeOutSeconds) {
            ++m_timeoutTicks;
            return;
        }
        m_timeoutTicks = 0;
        m_closeCGISocket->stop();
        m_connectEnded = true;
        m_requestDone = true;
    });
}

KaSenderHTTPConnection::~KaSenderHTTPConnection()
{
    UnloadHTTPForm();
}

// Clears the results of the last post, so that an early return cannot leave old ones behind. The
// socket and the timer are not touched.
void KaSenderHTTPConnection::ResetHTTPState()
{
    m_urlHost.clear();
    m_urlPort.clear();
    m_urlPath.clear();
    m_secure = false;
    m_requestBody.clear();
    m_requestText.clear();
    m_rawResponse.clear();
    m_rawBytes.clear();
    m_statusLine.clear();
    m_headerBlock.clear();
    m_responseBody.clear();
    m_socketErrorText.clear();
    m_connectEnded = false;
    m_requestDone = false;
    m_tooLong = false;
}

// A last part with a dot counts as a file and stays; otherwise a "/" is added: "/send" becomes
// "/send/", "/send.cgi" is unchanged.
QString KaSenderHTTPConnection::SplitPathFile(const QString& path)
{
    if (path.endsWith(QLatin1Char('/')))
        return path;
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (last.contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('/');
}

// The out parameters are filled along the way, so after a failure they may hold some parts; only a
// result with "1" makes them usable.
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
    // The search begins behind the scheme, whose own "//" would otherwise be refused by the next
    // test. The query is still attached here, so ".." or "//" in it is refused as well.
    if (address.indexOf(QStringLiteral(".."), schemeLength) >= 0)
        return QStringLiteral("0 URL syntax error 04");
    if (address.indexOf(QStringLiteral("//"), schemeLength) >= 0)
        return QStringLiteral("0 URL syntax error 05");
    // The query is dropped, not stored: only the path reaches the request line.
    const qsizetype query = address.indexOf(QLatin1Char('?'));
    if (query >= 0)
        address = address.left(query);

    QString rest = address.mid(schemeLength);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    // With a scheme or a slash the host needs no dot; a bare name without one is refused below.
    // For "host:8080/cgi?x=1" this gives host "host", port "8080" and path "/cgi", which
    // SplitPathFile() makes "/cgi/".
    if (slash >= 0 || hasScheme) {
        QString hostPort = slash >= 0 ? rest.left(slash) : rest;
        QString pathPart = slash >= 0 ? rest.mid(slash) : QStringLiteral("/");
        const QString failure
            = hasScheme ? QStringLiteral("0 URL syntax error 06") : QStringLiteral("0 URL syntax error 07");
        const qsizetype colon = hostPort.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            port = hostPort.mid(colon + 1);
            hostPort = hostPort.left(colon);
            // An empty port without a slash gets through here and is refused by OpenConnection(),
            // which also checks the number.
            if (port.isEmpty() && slash >= 0)
                return failure;
        } else {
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

// Form encoding of the CP1252 bytes, not of UTF-8: "a b&c" becomes "a+b%26c". Zero bytes are left
// out.
QString KaSenderHTTPConnection::URLEncode(const QString& text)
{
    const QByteArray bytes = platform::toCp1252(text);
    QString out;
    // Three characters per byte is the longest case, a "%" and two hex digits.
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

// Keeps the "&" and "=" that build the form and encodes what lies between. Only the first "=" of a
// piece separates: "a=1 2&b=x=y" becomes "a=1+2&b=x%3Dy". Without any "=" the whole text is one
// value and its "&" are encoded too.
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

// Joins the chunks: size line "3", "abc", size line "2;x", "de" and size line "0" give "abcde".
// What follows ";" in a size line is ignored, and so is everything after the zero chunk.
QString KaSenderHTTPConnection::DecodeChunkedBody(const QString& text)
{
    QString body;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lineEnd = text.indexOf(QStringLiteral("\r\n"), pos);
        if (lineEnd < 0)
            break;
        QString sizeText = text.mid(pos, lineEnd - pos);
        const qsizetype semicolon = sizeText.indexOf(QLatin1Char(';'));
        if (semicolon >= 0)
            sizeText = sizeText.left(semicolon);
        sizeText = sizeText.trimmed();
        qsizetype digits = 0;
        while (digits < sizeText.size() && std::isxdigit(sizeText[digits].toLatin1()))
            ++digits;
        // At most 15 hex digits are 60 bits, so neither the conversion nor start + size below can
        // overflow a qint64.
        if (digits == 0 || digits > 15)
            break; // not a size line: what was decoded stands
        bool ok = false;
        const qint64 size = sizeText.left(digits).toLongLong(&ok, 16);
        // Size 0 is the regular last chunk.
        if (!ok || size <= 0)
            break;
        const qsizetype start = lineEnd + 2;
        if (start + size > text.size()) {
            body += text.mid(start); // a short last chunk: take what came
            break;
        }
        body += text.mid(start, size);
        pos = start + size;
        if (text.mid(pos, 2) == QLatin1String("\r\n"))
            pos += 2;
    }
    return body;
}

// The body must already be encoded: it is then plain ASCII, so its character count is the right
// Content-length.
QString KaSenderHTTPConnection::BuildPostRequest(const QString& host, const QString& port,
                                                 const QString& path, bool secure, const QString& encodedBody)
{
    const QString defaultPort = secure ? QStringLiteral("443") : QStringLiteral("80");
    QString r;
    r += QStringLiteral("POST ") + path + QStringLiteral(" HTTP/1.1\r\n");
    r += QStringLiteral("Host: ") + host;
    // The port is named only when it differs from the scheme's default.
    if (port != defaultPort)
        r += QLatin1Char(':') + port;
    r += QStringLiteral("\r\n");
    // Asks the server to close after the response. That close ends the wait when the response
    // announces no length.
    r += QStringLiteral("Connection: Close\r\n");
    r += QStringLiteral("User-Agent: HTTP download/0200\r\n");
    r += QStringLiteral("Accept: text/plain, text/html, image/gif, */*\r\n");
    // Left empty to ask for no compression, as nothing here could unpack a body.
    r += QStringLiteral("Accept-Encoding: \r\n");
    r += QStringLiteral("Content-type: application/x-www-form-urlencoded\r\n");
    r += QStringLiteral("Content-length:  ") + QString::number(encodedBody.size()) + QStringLiteral("\r\n");
    r += QStringLiteral("\r\n");
    r += encodedBody;
    return r;
}

QString KaSenderHTTPConnection::WithoutInterimResponses(const QString& raw)
{
    QString rest = raw;
    // In "HTTP/1.1 100 Continue" index 9 is the first digit of the status, so each leading 1xx
    // block is cut off. One whose headers have not ended stays, and the caller sees an unfinished
    // response.
    while (startsWithCi(rest, QStringLiteral("HTTP/1.")) && rest.size() > 9 && rest[9] == QLatin1Char('1')) {
        const qsizetype end = headerEnd(rest);
        if (end < 0)
            break;
        rest = rest.mid(end);
    }
    return rest;
}

// Starts the timer and the connection and returns when the attempt has ended. The timer runs on
// after success and failure alike, so CloseAndUnload() has to follow.
QString KaSenderHTTPConnection::OpenConnection(const QString& host, const QString& port, bool secure)
{
    if (host.isEmpty())
        return QStringLiteral("0 syntax error, Host empty string");
    if (port.isEmpty())
        return QStringLiteral("0 syntax error, Port empty string");
    if (m_socket)
        UnloadHTTPForm();
    m_timeoutTicks = 0;
    platform::setTimerInterval(m_closeCGISocket, 1000, true);
    bool ok = false;
    const uint number = port.toUInt(&ok);
    if (!ok || number == 0 || number > 65535)
        return QStringLiteral("0 Connection failure");
    m_socket = new WsSocket(this);
    m_socket->setEncrypted(secure);
    connect(m_socket, &WsSocket::connected, this, [this]() { m_connectEnded = true; });
    connect(m_socket, &WsSocket::closed, this, [this]() { m_requestDone = true; });
    connect(m_socket, &WsSocket::error, this, [this](int n, const QString& description) {
        // A number that is not negative gets a blank where the sign would be: 10061 gives " 10061
        // " and then the description.
        const qint16 n16 = qint16(n);
        m_socketErrorText = (n16 >= 0 ? QStringLiteral(" ") : QString()) + QString::number(n16)
            + QLatin1Char(' ') + description;
        // An error can come while connecting or while waiting for the response, so both waits are
        // released.
        m_connectEnded = true;
        m_requestDone = true;
    });
    connect(m_socket, &WsSocket::dataArrival, this, [this]() {
        if (!m_socket)
            return;
        m_rawBytes += m_socket->getData();
        // Tested before responseComplete(), which decodes the whole buffer again on each arrival.
        if (m_rawBytes.size() > MaxResponseBytes) {
            m_tooLong = true;
            m_requestDone = true;
            return;
        }
        if (responseComplete())
            m_requestDone = true;
    });
    m_connectEnded = false;
    m_socket->connectToHost(host, quint16(number));
    // The timer normally ends this wait; the 5 extra seconds make it a second limit behind the
    // timer.
    platform::waitUntil([this]() { return m_connectEnded; }, (TimeOutSeconds + 5) * 1000);
    // The state decides, not the flag, because errors and the timeout set m_connectEnded too.
    if (m_socket->state() == WsSocket::Connected)
        return QStringLiteral("1 OK, Socket Connected");
    if (!m_socketErrorText.isEmpty())
        return QStringLiteral("0 Connection failure, ") + m_socketErrorText;
    return QStringLiteral("0 Connection failure");
}

// Lets the wait end without the server closing. A response with neither a length nor chunked
// coding gives false here and ends with the close, the size limit or the timeout.
bool KaSenderHTTPConnection::responseComplete() const
{
    // The whole response is there when the length it announced has arrived.
    const QString raw = WithoutInterimResponses(platform::fromCp1252(m_rawBytes));
    const qsizetype end = headerEnd(raw);
    if (end < 0 || !startsWithCi(raw, QStringLiteral("HTTP/")))
        return false;
    const QString headers = raw.left(end);
    const QString body = raw.mid(end);
    const QString length = headerValue(headers, QStringLiteral("Content-Length"));
    // A Content-Length decides alone, even when a Transfer-Encoding is present; one that is not a
    // number never counts as complete.
    if (!length.isNull()) {
        bool ok = false;
        const qint64 n = length.toLongLong(&ok);
        return ok && body.size() >= n;
    }
    // Looks only for the closing zero chunk, at the start for an empty body or at the end after a
    // CR LF, and does not walk the chunks.
    if (headerValue(headers, QStringLiteral("Transfer-Encoding"))
            .compare(QStringLiteral("chunked"), Qt::CaseInsensitive)
        == 0)
        return body.startsWith(QStringLiteral("0\r\n\r\n")) || body.endsWith(QStringLiteral("\r\n0\r\n\r\n"));
    return false;
}

void KaSenderHTTPConnection::PostAndWait()
{
    const QString encoded = m_requestBody.isEmpty() ? QString() : URLEncodeQuery(m_requestBody);
    m_requestText = BuildPostRequest(m_urlHost, m_urlPort, m_urlPath, m_secure, encoded);
    m_requestDone = false;
    if (m_socket && m_socket->state() == WsSocket::Connected)
        m_socket->sendData(platform::toCp1252(m_requestText));
    platform::waitUntil([this]() { return m_requestDone; }, (TimeOutSeconds + 5) * 1000);
    // Fetches what is still unread in the socket; WsSocket keeps it after the peer has closed.
    // After a timeout, what has come so far is judged like a full response.
    if (m_socket)
        m_rawBytes += m_socket->getData();
    m_rawResponse = platform::fromCp1252(m_rawBytes);
}

// Stores the status line and judges it by the first digit of the code. Only 2xx is a success;
// redirects are not followed and fail with their reason text.
QString KaSenderHTTPConnection::ParseStatusLine(const QString& raw)
{
    if (raw.isEmpty())
        return QStringLiteral("0 Invalid HTTP Response");
    qsizetype end = raw.indexOf(QStringLiteral("\r\n"));
    if (end < 0)
        end = raw.indexOf(QLatin1Char('\r'));
    if (end < 0)
        end = raw.indexOf(QLatin1Char('\n'));
    if (end < 0)
        return QStringLiteral("0 Invalid HTTP Response");
    m_statusLine = raw.left(end);
    if (!startsWithCi(m_statusLine, QStringLiteral("HTTP/1.1"))
        && !startsWithCi(m_statusLine, QStringLiteral("HTTP/1.0")))
        return QStringLiteral("0 not a HTTP host");
    const qsizetype blank = m_statusLine.indexOf(QLatin1Char(' '));
    // Stays a null character when no code follows, which leads to the last return.
    const QChar cls = blank >= 0 && blank + 1 < m_statusLine.size() ? m_statusLine[blank + 1] : QChar();
    const auto reason = [&]() {
        // For "HTTP/1.1 404 Not Found" blank is 8 and next is 12, so the result is "0 Not Found".
        // Without a reason text the whole status line is returned.
        const qsizetype next = m_statusLine.indexOf(QLatin1Char(' '), blank + 1);
        return next < 0 ? m_statusLine : m_statusLine.mid(next + 1);
    };
    if (cls == QLatin1Char('2'))
        return QStringLiteral("1 OK HTTP Response");
    if (cls == QLatin1Char('1') && m_statusLine.mid(blank + 1, 3) == QLatin1String("100"))
        return QStringLiteral("0 Continue");
    if (cls == QLatin1Char('1') || cls == QLatin1Char('3') || cls == QLatin1Char('4')
        || cls == QLatin1Char('5'))
        return QStringLiteral("0 ") + reason();
    return QStringLiteral("0 Non existing Status-Code category");
}

// Fills m_headerBlock and m_responseBody. With a coding other than chunked the body is stored as
// it came, although the result is a failure.
QString KaSenderHTTPConnection::SplitResponse(const QString& raw)
{
    const qsizetype end = headerEnd(raw);
    if (end < 0)
        return QStringLiteral("0 Invalid HTTP Response from server");
    m_headerBlock = raw.left(end);
    const QString body = raw.mid(end);
    const QString coding = headerValue(m_headerBlock, QStringLiteral("Transfer-Encoding"));
    if (coding.isNull()) {
        m_responseBody = body;
        return QStringLiteral("1 Valid HTTP headers and message body received from server");
    }
    if (coding.compare(QStringLiteral("chunked"), Qt::CaseInsensitive) != 0) {
        m_responseBody = body;
        return QStringLiteral("0 Non standard transfer encoding applied on message body");
    }
    m_responseBody = DecodeChunkedBody(body);
    return QStringLiteral("1 Valid HTTP headers and message body received from server");
}

void KaSenderHTTPConnection::UnloadHTTPForm()
{
    if (m_socket) {
        WsSocket* s = m_socket;
        // The pointer is cleared and the signals are cut before close(), so no handler of this
        // object runs for a socket on its way out. A second call does nothing.
        m_socket = nullptr;
        s->disconnect(this);
        s->close();
        s->deleteLater();
    }
}

void KaSenderHTTPConnection::CloseAndUnload()
{
    // OpenConnection() started the timer; left running, it would go on ticking after the post.
    m_closeCGISocket->stop();
    UnloadHTTPForm();
}

// One call at a time: the waits let events run, and all steps share the member fields. After "1
// OK" the response is in those fields until the next post.
QString KaSenderHTTPConnection::HTTPPost(const QString& url, const QString& body)
{
    ResetHTTPState();
    m_requestBody = body;
    QString result = ParseURL(url, m_urlHost, m_urlPort, m_urlPath, m_secure);
    // Nothing has been opened yet, so this return needs no CloseAndUnload(), unlike the later
    // ones.
    if (!result.startsWith(QLatin1Char('1')))
        return result;
    result = OpenConnection(m_urlHost, m_urlPort, m_secure);
    if (!result.startsWith(QLatin1Char('1'))) {
        CloseAndUnload();
        return result;
    }
    PostAndWait();
    // Checked first, as a cut-off response could still have a good status line.
    if (m_tooLong) {
        CloseAndUnload();
        return QStringLiteral("0 Invalid HTTP Response");
    }
    const QString response = WithoutInterimResponses(m_rawResponse);
    result = ParseStatusLine(response);
    if (!result.startsWith(QLatin1Char('1'))) {
        CloseAndUnload();
        return result;
    }
    result = SplitResponse(response);
    CloseAndUnload();
    if (!result.startsWith(QLatin1Char('1')))
        return result;
    return QStringLiteral("1 OK");
}
