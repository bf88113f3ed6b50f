#pragma once
// The response to one HTTP/1.x request, read apart from the socket.
//
// The free functions work on a whole response text (every byte of the
// connection one character, as the Windows-1252 codec gives it).
// HttpResponseReader takes the bytes as they arrive, in pieces of any size,
// and knows where the response ends: after interim (1xx) responses, at the
// length the final one announced, at the end of its chunked body, or else at
// the close of the connection. Bytes after that end are not read, so the same
// bytes give the same response however they were cut into pieces.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace httpresponse {

// Where the header block of `text` ends (the index after its empty line):
// the earliest end of "\r\n\r\n", "\r\r" or "\n\n"; -1 while it has not ended.
qsizetype headerEnd(const QString& text);
// The value of the first header line `name` (case ignored), trimmed; a null
// text when there is none.
QString headerValue(const QString& headers, const QString& name);
// The values of every header line `name`, in order.
QStringList headerValues(const QString& headers, const QString& name);
// True when the block holds Content-Length lines that do not all say the
// same length.
bool conflictingLengths(const QString& headers);
// The status code of a status line or header block: "HTTP/1.x", one blank,
// exactly three digits, then a blank or the line's end; -1 for anything else.
int statusCode(const QString& statusLine);
// True for the header block of an interim response ("HTTP/1.x 1xx").
bool isInterim(const QString& headerBlock);
// The text without the interim responses before the final one.
QString withoutInterimResponses(const QString& raw);
// The size a chunk's size line names: hexadecimal digits, then blanks and
// well-formed extensions (";name" or ";name=value", the value a token or a
// quoted string) or nothing. -1 for any other line ("0x11", "0junk", " 5",
// a control character in an extension) and for more than 15 digits after
// the leading zeros.
qint64 chunkSize(const QString& sizeLine);
// The decoded chunked body: chunk by chunk up to the size 0, a bad size line,
// chunk data not followed by CR LF or the end of the text (a short last chunk
// counts as far as it goes).
// Trailer lines are not read.
QString decodeChunkedBody(const QString& text);
// The status line's verdict: "1 OK HTTP Response" for 2xx, else "0 " and why
// ("0 Invalid HTTP Status-Code" for a code that is not three digits).
QString parseStatusLine(const QString& raw, QString& statusLine);
// Headers and body of a response whose status line was accepted; the body is
// decoded when it is chunked.
QString splitResponse(const QString& raw, QString& headerBlock, QString& body);

} // namespace httpresponse

class HttpResponseReader {
public:
    // A response longer than this is a faulty server.
    static constexpr qsizetype DefaultLimit = 16 * 1024 * 1024;
    explicit HttpResponseReader(qsizetype limit = DefaultLimit)
        : m_limit(limit)
    {
    }

    void append(const QByteArray& bytes);
    // The response has ended (by its own framing, or it grew too long):
    // nothing further is read.
    bool complete() const { return m_phase == Phase::Done; }
    bool tooLong() const { return m_tooLong; }
    // The bytes kept: interim responses and the final one up to its end.
    const QByteArray& received() const { return m_data; }
    // The final response as text (interim ones left out).
    QString finalResponse() const;

    struct Outcome {
        QString result; // "1 OK", or the failure text of the step that failed
        QString statusLine;
        QString headerBlock;
        QString body;
    };
    // What the bytes so far say once the connection has ended. A response
    // whose body ended before its announced length or its last chunk (or at
    // a line that is no chunk size, or chunk data without its CR LF) is
    // incomplete: "0 Incomplete HTTP Response", however good its start.
    // Content-Length lines that differ make the response invalid. A
    // length too big to be real is never reached. 1xx, 204 and 304 end at
    // their empty line.
    Outcome outcome() const;

    void reset();

private:
    enum class Phase { Headers, Length, Chunks, ChunkData, Trailers, UntilClose, Done };
    void advance();
    qsizetype findCrLf(qsizetype from);

    qsizetype m_limit;
    QByteArray m_data;
    Phase m_phase = Phase::Headers;
    bool m_tooLong = false;
    bool m_badChunk = false; // the chunked body broke off at a line that is no size
    bool m_conflictingLength = false; // two Content-Length lines that differ
    qsizetype m_start = 0; // where the response being read begins
    qsizetype m_scan = 0;  // where the search for the header end goes on
    qsizetype m_searchFrom = 0;
    qsizetype m_pos = 0; // next size line, trailer line, or end of chunk data
    qsizetype m_end = -1;
    // How far the reader had to look to find the end (a line that is not a
    // chunk size is known as such only at its line break, past the end).
    qsizetype m_seen = 0;
};
