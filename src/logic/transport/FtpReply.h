#pragma once
// FTP control-connection replies as RFC 959 defines them, and the client's
// error numbers for reply codes and socket errors.
//
// A reply is one line "ddd text" or a multi-line reply that opens with
// "ddd-text" and ends at the first later line that begins with the same code
// and a blank (the lines between may be anything, blank ones too). Lines end
// with CR LF; a lone LF is accepted as well. A line that does not begin with
// a code is taken as a reply of its own with the code 0.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct FtpReply {
    int code = 0;
    QStringList lines; // every line of the reply, without line ends
    // Text of the lines before the final one (their code and hyphen removed),
    // joined by CR LF: the welcome message of a multi-line greeting.
    QString continuation() const;
    // The final line's text after the code and blank.
    QString finalText() const;
    bool isPreliminary() const { return code >= 100 && code < 200; }
};

// Takes the first complete reply from the front of `buffer` into `reply` and
// removes it from the buffer. False (buffer untouched) when no complete reply
// is there yet.
bool takeFtpReply(QByteArray& buffer, FtpReply& reply);

// Reads the replies of a control connection as the bytes arrive, in pieces of
// any size, looking at each byte once. It holds at most `limit` bytes of
// replies that are not taken yet (the one still arriving included): more is a
// faulty server, so the reader drops what it holds and refuses everything
// further (tooLong) until it is cleared.
class FtpReplyReader {
public:
    static constexpr qsizetype DefaultLimit = 1024 * 1024;
    explicit FtpReplyReader(qsizetype limit = DefaultLimit)
        : m_limit(limit)
    {
    }

    void append(const QByteArray& bytes);
    // The next complete reply, oldest first; false when there is none.
    bool take(FtpReply& reply);
    bool tooLong() const { return m_tooLong; }
    // Bytes held: replies not taken and the one still arriving.
    qsizetype heldBytes() const { return m_queuedBytes + m_partialBytes + m_pending.size(); }
    void clear();

private:
    // One whole line (without its line end) of `bytes` bytes.
    void addLine(const QByteArray& line, qsizetype bytes);

    qsizetype m_limit;
    QByteArray m_pending; // the line that has not ended yet
    FtpReply m_partial;   // the lines so far of a multi-line reply
    QByteArray m_closing; // the code that ends it ("" when none is open)
    qsizetype m_partialBytes = 0;
    QList<FtpReply> m_queue;
    QList<qsizetype> m_queueSizes;
    qsizetype m_queuedBytes = 0;
    bool m_tooLong = false;
};

// The data address of a 227 reply (its lines joined by LF): the first run of
// six numbers h1,h2,h3,h4,p1,p2 joined by commas (blanks around the commas
// allowed), wherever it stands, with or without parentheses. Runs of another
// length are passed over. Each number has one to three digits and is at
// most 255. `host` becomes "h1.h2.h3.h4", `port` p1 * 256 + p2. False
// (nothing set) when there is no such run, its numbers are out of range, or
// the port is 0.
bool parsePasvReply(const QString& reply, QString& host, quint16& port);

// The argument of a PORT command, "h1,h2,h3,h4,p1,p2", for a dotted IPv4
// address and a port; a null text for anything else (an IPv6 address, port 0).
QString portArgument(const QString& address, quint16 port);

// The client's error number for a reply code; -1 for a positive reply or an
// unknown code (the error stays as it was). `text` receives the error text.
int ftpErrorForReply(int code, QString* text = nullptr);

// The client's error number (0 to 36) for a Winsock error number; -1 when the
// table has none.
int ftpErrorForSocket(int winsockNumber);
