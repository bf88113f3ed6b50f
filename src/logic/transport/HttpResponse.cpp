#include "transport/HttpResponse.h"

#include "frame/TextBasics.h"
#include "platform/Codec1252.h"

#include <QStringList>

#include <limits>

namespace {

bool startsWithCi(const QString& text, const QString& prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

int unit(const QString& text, qsizetype i)
{
    return text[i].unicode();
}

int unit(const QByteArray& bytes, qsizetype i)
{
    return uchar(bytes[i]);
}

// The end of the first empty line of the header block that begins at
// `start`, looking at the line ends that end at `from` or later; -1 when
// there is none. An empty line is a line end right after a LF: LF, or CR LF
// (so header lines ended by LF may be closed by CR LF); or CR CR. Every
// pattern lies wholly after `start`.
template <typename Text> qsizetype blankLineEnd(const Text& text, qsizetype start, qsizetype from)
{
    for (qsizetype i = qMax(from, start + 1); i < text.size(); ++i) {
        const int c = unit(text, i);
        const int before = unit(text, i - 1);
        if (c == '\n') {
            if (before == '\n')
                return i + 1;
            if (before == '\r' && i - 2 >= start && unit(text, i - 2) == '\n')
                return i + 1;
        } else if (c == '\r' && before == '\r') {
            return i + 1;
        }
    }
    return -1;
}

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// A Content-Length value: decimal digits, as many as there are (leading
// zeros count for nothing); -1 for anything else (a sign, a list, blanks).
// A number too big to be a length is the largest length: no response
// reaches it, so its end never comes.
qint64 contentLength(const QString& value)
{
    if (value.isEmpty())
        return -1;
    qsizetype zeros = 0;
    while (zeros + 1 < value.size() && value[zeros] == QLatin1Char('0'))
        ++zeros;
    for (const QChar c : value)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    const qsizetype digits = value.size() - zeros;
    if (digits > 18)
        return std::numeric_limits<qint64>::max();
    return plainDigits(value.mid(zeros), 18);
}

// tchar of RFC 9110: the characters of a token (an extension's name or value).
bool isTokenChar(QChar c)
{
    if (c.unicode() > 126 || c.unicode() <= 32)
        return false;
    return c.isLetterOrNumber() || QStringLiteral("!#$%&'*+-.^_`|~").contains(c);
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The chunk extensions after a size, from `at`: *( BWS ";" BWS name
// [ BWS "=" BWS ( token / quoted-string ) ] ) and nothing else, so that no
// control character (a lone LF above all) hides inside a size line.
bool validChunkExtensions(const QString& line, qsizetype at)
{
    const auto skipBlanks = [&]() {
        while (at < line.size() && isBlank(line[at]))
            ++at;
    };
    const auto token = [&]() {
        const qsizetype from = at;
        while (at < line.size() && isTokenChar(line[at]))
            ++at;
        return at > from;
    };
    const auto quoted = [&]() {
        ++at; // the opening quote
        while (at < line.size() && line[at] != QLatin1Char('"')) {
            const ushort c = line[at].unicode();
            if (c == '\\') {
                ++at;
                if (at >= line.size())
                    return false;
                const ushort escaped = line[at].unicode();
                if ((escaped < 32 && escaped != '\t') || escaped == 127)
                    return false;
            } else if ((c < 32 && c != '\t') || c == 127) {
                return false;
            }
            ++at;
        }
        if (at >= line.size())
            return false;
        ++at; // the closing quote
        return true;
    };
    skipBlanks();
    while (at < line.size()) {
        if (line[at] != QLatin1Char(';'))
            return false;
        ++at;
        skipBlanks();
        if (!token())
            return false;
        skipBlanks();
        if (at < line.size() && line[at] == QLatin1Char('=')) {
            ++at;
            skipBlanks();
            const bool value = at < line.size() && line[at] == QLatin1Char('"') ? quoted() : token();
            if (!value)
                return false;
            skipBlanks();
        }
    }
    return true;
}

bool isThreeDigits(const QString& text, qsizetype at)
{
    if (at + 3 > text.size())
        return false;
    for (qsizetype i = at; i < at + 3; ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

namespace httpresponse {

qsizetype headerEnd(const QString& text)
{
    return blankLineEnd(text, 0, 1);
}

QStringList headerValues(const QString& headers, const QString& name)
{
    // A line that begins with a blank or a tab continues the line before it
    // (an obsolete fold): it is part of that header, never a header itself.
    QStringList fields;
    for (const QString& line : headers.split(QLatin1Char('\n'))) {
        const bool folded = !line.isEmpty() && (line[0] == QLatin1Char(' ') || line[0] == QLatin1Char('\t'));
        if (folded && !fields.isEmpty())
            fields.last() += QLatin1Char(' ') + line.trimmed();
        else
            fields << line.trimmed();
    }
    QStringList values;
    for (const QString& field : fields) {
        if (field.size() > name.size() && startsWithCi(field, name) && field[name.size()] == QLatin1Char(':'))
            values << field.mid(name.size() + 1).trimmed();
    }
    return values;
}

QString headerValue(const QString& headers, const QString& name)
{
    const QStringList values = headerValues(headers, name);
    return values.isEmpty() ? QString() : values.first();
}

bool conflictingLengths(const QString& headers)
{
    const QStringList values = headerValues(headers, QStringLiteral("Content-Length"));
    for (const QString& value : values) {
        const qint64 length = contentLength(value);
        const qint64 first = contentLength(values.first());
        if (length != first || (length < 0 && value != values.first()))
            return true;
    }
    return false;
}

int statusCode(const QString& statusLine)
{
    // "HTTP/1.x" SP three digits, then SP or the end of the line.
    if (!startsWithCi(statusLine, QStringLiteral("HTTP/1.")) || statusLine.size() < 12
        || statusLine[8] != QLatin1Char(' ') || !isThreeDigits(statusLine, 9))
        return -1;
    if (statusLine.size() > 12 && statusLine[12] != QLatin1Char(' ') && statusLine[12] != QLatin1Char('\r')
        && statusLine[12] != QLatin1Char('\n'))
        return -1;
    return statusLine.mid(9, 3).toInt();
}

bool isInterim(const QString& headerBlock)
{
    const int code = statusCode(headerBlock);
    return code >= 100 && code <= 199;
}

QString withoutInterimResponses(const QString& raw)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = blankLineEnd(raw, start, start + 1);
        if (end < 0 || !isInterim(raw.mid(start, end - start)))
            break;
        start = end;
    }
    return raw.mid(start);
}

qint64 chunkSize(const QString& sizeLine)
{
    // chunk-size [ BWS ";" chunk-ext ]: hexadecimal digits and nothing else
    // before the extensions ("0x11" and "0junk" are no sizes).
    qsizetype digits = 0;
    while (digits < sizeLine.size() && isHexDigit(sizeLine[digits]))
        ++digits;
    if (digits == 0)
        return -1;
    if (!validChunkExtensions(sizeLine, digits))
        return -1;
    // Leading zeros add nothing; more than 15 digits that count is a size
    // no response has.
    qsizetype zeros = 0;
    while (zeros + 1 < digits && sizeLine[zeros] == QLatin1Char('0'))
        ++zeros;
    if (digits - zeros > 15)
        return -1;
    return sizeLine.mid(zeros, digits - zeros).toLongLong(nullptr, 16);
}

QString decodeChunkedBody(const QString& text)
{
    QString body;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lineEnd = text.indexOf(QStringLiteral("\r\n"), pos);
        if (lineEnd < 0)
            break;
        const qint64 size = chunkSize(text.mid(pos, lineEnd - pos));
        if (size <= 0)
            break; // the last chunk, or not a size line: what was decoded stands
        const qsizetype start = lineEnd + 2;
        if (start + size > text.size()) {
            body += text.mid(start); // a short last chunk: take what came
            break;
        }
        body += text.mid(start, size);
        pos = start + size;
        if (text.mid(pos, 2) != QLatin1String("\r\n"))
            break; // chunk data without its CR LF: the body cannot go on
        pos += 2;
    }
    return body;
}

QString parseStatusLine(const QString& raw, QString& statusLine)
{
    if (raw.isEmpty())
        return QStringLiteral("0 Invalid HTTP Response");
    // The status line ends at its own line end, CR or LF, whichever comes
    // first: a head with bare LF line ends keeps its body out of the text.
    qsizetype end = 0;
    while (end < raw.size() && raw[end] != QLatin1Char('\r') && raw[end] != QLatin1Char('\n'))
        ++end;
    if (end == raw.size())
        return QStringLiteral("0 Invalid HTTP Response");
    statusLine = raw.left(end);
    if (!startsWithCi(statusLine, QStringLiteral("HTTP/1.1"))
        && !startsWithCi(statusLine, QStringLiteral("HTTP/1.0")))
        return QStringLiteral("0 not a HTTP host");
    // A status code is three digits ("HTTP/1.1 2 OK" has none).
    const int code = statusCode(statusLine);
    if (code < 0)
        return QStringLiteral("0 Invalid HTTP Status-Code");
    const int cls = code / 100;
    // The code and the reason as the server gave them, and where a redirect
    // points, so that "use https://" can be read from it.
    const auto reason = [&]() {
        QString text = QStringLiteral("HTTP ") + statusLine.mid(9).trimmed();
        const qsizetype end = headerEnd(raw);
        const QString target
            = cls == 3 ? headerValue(end < 0 ? raw : raw.left(end), QStringLiteral("Location")) : QString();
        if (!target.isEmpty())
            text += QStringLiteral(", moved to ") + target;
        return text;
    };
    if (cls == 2)
        return QStringLiteral("1 OK HTTP Response");
    if (code == 100)
        return QStringLiteral("0 Continue");
    if (cls >= 1 && cls <= 5)
        return QStringLiteral("0 ") + reason();
    return QStringLiteral("0 Non existing Status-Code category");
}

QString splitResponse(const QString& raw, QString& headerBlock, QString& body)
{
    const qsizetype end = headerEnd(raw);
    if (end < 0)
        return QStringLiteral("0 Invalid HTTP Response from server");
    headerBlock = raw.left(end);
    const QString rest = raw.mid(end);
    const QString coding = headerValue(headerBlock, QStringLiteral("Transfer-Encoding"));
    if (coding.isNull()) {
        body = rest;
        return QStringLiteral("1 Valid HTTP headers and message body received from server");
    }
    if (coding.compare(QStringLiteral("chunked"), Qt::CaseInsensitive) != 0) {
        body = rest;
        return QStringLiteral("0 Non standard transfer encoding applied on message body");
    }
    body = decodeChunkedBody(rest);
    return QStringLiteral("1 Valid HTTP headers and message body received from server");
}

} // namespace httpresponse

void HttpResponseReader::append(const QByteArray& bytes)
{
    if (m_phase == Phase::Done || bytes.isEmpty())
        return;
    m_data += bytes;
    advance();
    if (m_phase == Phase::Done)
        m_data.truncate(m_end);
    // Whether the response fits is judged by all the reader had to look at,
    // so that the answer does not depend on how the bytes were cut.
    if (qMax(m_data.size(), m_phase == Phase::Done ? m_seen : 0) > m_limit) {
        m_tooLong = true;
        m_phase = Phase::Done;
        m_data = QByteArray();
    }
}

qsizetype HttpResponseReader::findCrLf(qsizetype from)
{
    const qsizetype at = m_data.indexOf("\r\n", qMax(from, m_searchFrom));
    // A failed search goes on where it stopped (the CR may be the last byte).
    m_searchFrom = at < 0 ? qMax(from, m_data.size() - 1) : 0;
    return at;
}

void HttpResponseReader::advance()
{
    for (;;) {
        switch (m_phase) {
        case Phase::Headers: {
            const qsizetype end = blankLineEnd(m_data, m_start, m_scan);
            if (end < 0) {
                m_scan = m_data.size();
                return;
            }
            const QString block = platform::fromCp1252(m_data.mid(m_start, end - m_start));
            m_scan = end;
            if (httpresponse::isInterim(block)) {
                m_start = end;
                continue;
            }
            // The final response: its body ends at the last chunk, at the
            // length it announced, or at the close. A transfer coding wins
            // over a length; a length that is not a plain number is ignored.
            // 204 and 304 have no body, whatever their headers say.
            m_pos = end;
            m_phase = Phase::UntilClose;
            const int code = httpresponse::statusCode(block);
            if (code < 0)
                continue;
            if (code == 204 || code == 304) {
                m_end = end;
                m_phase = Phase::Done;
                return;
            }
            const QString coding = httpresponse::headerValue(block, QStringLiteral("Transfer-Encoding"));
            if (!coding.isNull()) {
                if (coding.compare(QStringLiteral("chunked"), Qt::CaseInsensitive) == 0)
                    m_phase = Phase::Chunks;
                continue;
            }
            if (httpresponse::conflictingLengths(block)) {
                // Two lengths that differ: where the response ends is not
                // known, so nothing of it is an answer (RFC 9112 6.3).
                m_conflictingLength = true;
                m_end = end;
                m_phase = Phase::Done;
                return;
            }
            const qint64 length
                = contentLength(httpresponse::headerValue(block, QStringLiteral("Content-Length")));
            if (length >= 0) {
                m_end = qsizetype(saturatingAdd(end, length));
                m_phase = Phase::Length;
            }
            continue;
        }
        case Phase::Length:
            if (m_data.size() >= m_end)
                m_phase = Phase::Done;
            return;
        case Phase::Chunks: {
            const qsizetype lineEnd = findCrLf(m_pos);
            if (lineEnd < 0)
                return;
            const qint64 size
                = httpresponse::chunkSize(platform::fromCp1252(m_data.mid(m_pos, lineEnd - m_pos)));
            if (size < 0) {
                // Not a size line: the body cannot go on, it ends before it.
                m_end = m_pos;
                m_seen = lineEnd + 2;
                m_badChunk = true;
                m_phase = Phase::Done;
                return;
            }
            m_pos = lineEnd + 2;
            m_phase = size == 0 ? Phase::Trailers : Phase::ChunkData;
            if (size > 0)
                m_pos += size;
            continue;
        }
        case Phase::ChunkData:
            if (m_data.size() < m_pos + 2)
                return;
            if (m_data[m_pos] != '\r' || m_data[m_pos + 1] != '\n') {
                // Chunk data without its CR LF: the body cannot go on.
                m_end = m_pos;
                m_seen = m_pos + 2;
                m_badChunk = true;
                m_phase = Phase::Done;
                return;
            }
            m_pos += 2;
            m_phase = Phase::Chunks;
            continue;
        case Phase::Trailers: {
            const qsizetype lineEnd = findCrLf(m_pos);
            if (lineEnd < 0)
                return;
            if (lineEnd == m_pos) {
                m_end = lineEnd + 2;
                m_phase = Phase::Done;
                return;
            }
            m_pos = lineEnd + 2;
            continue;
        }
        case Phase::UntilClose:
        case Phase::Done:
            return;
        }
    }
}

QString HttpResponseReader::finalResponse() const
{
    return platform::fromCp1252(m_data.mid(m_start));
}

HttpResponseReader::Outcome HttpResponseReader::outcome() const
{
    Outcome o;
    if (m_tooLong) {
        o.result = QStringLiteral("0 Invalid HTTP Response");
        return o;
    }
    const QString response = finalResponse();
    if (m_conflictingLength) {
        o.result = QStringLiteral("0 Invalid HTTP Response: two different Content-Length headers");
        return o;
    }
    o.result = httpresponse::parseStatusLine(response, o.statusLine);
    if (!o.result.startsWith(QLatin1Char('1')))
        return o;
    o.result = httpresponse::splitResponse(response, o.headerBlock, o.body);
    if (!o.result.startsWith(QLatin1Char('1')))
        return o;
    // The connection ended inside the body: what came is not the answer
    // (a cut-off reply may still hold a status word).
    const bool cutShort = m_badChunk || m_phase == Phase::Length || m_phase == Phase::Chunks
        || m_phase == Phase::ChunkData;
    o.result = cutShort ? QStringLiteral("0 Incomplete HTTP Response") : QStringLiteral("1 OK");
    return o;
}

void HttpResponseReader::reset()
{
    m_data = QByteArray();
    m_phase = Phase::Headers;
    m_tooLong = false;
    m_badChunk = false;
    m_conflictingLength = false;
    m_start = 0;
    m_scan = 0;
    m_searchFrom = 0;
    m_pos = 0;
    m_end = -1;
    m_seen = 0;
}
