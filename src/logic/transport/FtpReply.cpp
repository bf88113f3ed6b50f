/*
 * Turns the bytes of an FTP control connection into replies, and replies into data addresses and
 * error numbers. FtpReplyReader::append() cuts the bytes into lines, addLine() groups the lines
 * into replies and queues them, and take() hands them out in order of arrival. Byte counts follow
 * the data from the pending line through the partial reply to the queue, so that heldBytes() can
 * be held against the limit. takeFtpReply() runs the same reader over a caller's buffer.
 */
#include "transport/FtpReply.h"

#include "frame/TextBasics.h"
#include "platform/Codec1252.h"

#include <cctype>
#include <limits>

namespace {

bool startsWithCode(const QByteArray& line)
{
    // The cast matters: isdigit() is undefined for negative values, which a plain char above 127
    // can have.
    return line.size() >= 3 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1]))
        && std::isdigit(uchar(line[2]));
}

// A number of one to three digits, at most 255; -1 for anything else.
int byteNumber(const QString& text)
{
    const qint64 value = plainDigits(text, 3);
    return value <= 255 ? int(value) : -1;
}

} // namespace

QString FtpReply::continuation() const
{
    QStringList parts;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString& l = lines[i];
        // Any three digits and a hyphen are cut, so "220-Welcome" gives "Welcome". Other lines are
        // kept whole, and a single-line reply gives an empty text.
        if (l.size() >= 4 && l[0].isDigit() && l[1].isDigit() && l[2].isDigit() && l[3] == QLatin1Char('-'))
            parts << l.mid(4);
        else
            parts << l;
    }
    return parts.join(QStringLiteral("\r\n"));
}

QString FtpReply::finalText() const
{
    return lines.isEmpty() ? QString() : lines.last().mid(4);
}

void FtpReplyReader::append(const QByteArray& bytes)
{
    if (m_tooLong)
        return;
    qsizetype from = 0;
    for (;;) {
        const qsizetype lf = bytes.indexOf('\n', from);
        if (lf < 0)
            break;
        // Only the first line found here can continue an earlier piece; m_pending is emptied at
        // once so that later lines start afresh.
        QByteArray line = m_pending + bytes.mid(from, lf - from);
        m_pending.clear();
        // Counted before the CR is cut, plus one for the LF, so the limit applies to bytes as
        // received: "220 Ok" with CR LF counts 8.
        const qsizetype size = line.size() + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        from = lf + 1;
        addLine(line, size);
        if (heldBytes() > m_limit)
            break;
    }
    // The unfinished rest waits for the next call. It is not copied when the limit is already
    // passed, since everything is dropped below.
    if (heldBytes() <= m_limit)
        m_pending += bytes.mid(from);
    if (heldBytes() > m_limit) {
        // clear() also resets m_tooLong, so the flag has to be set after it. Complete replies not
        // yet taken are lost as well.
        clear();
        m_tooLong = true;
    }
}

void FtpReplyReader::addLine(const QByteArray& line, qsizetype bytes)
{
    const QString text = platform::fromCp1252(line);
    // A non-empty m_closing means that a multi-line reply is open, and then every line belongs to
    // it, even one with another code.
    if (!m_closing.isEmpty()) {
        m_partial.lines << text;
        m_partialBytes += bytes;
        // After "220-Hello", the line "220 Ready" or a bare "220" ends the reply, while "220-More"
        // only adds to it.
        if (line.startsWith(m_closing) && (line.size() == 3 || line[3] == ' ')) {
            m_queue.append(m_partial);
            m_queueSizes.append(m_partialBytes);
            // The bytes move from the partial count to the queue's count; without the reset below
            // they would be counted twice.
            m_queuedBytes += m_partialBytes;
            m_partial = FtpReply();
            m_partialBytes = 0;
            m_closing.clear();
        }
        return;
    }
    FtpReply reply;
    reply.lines << text;
    if (startsWithCode(line)) {
        reply.code = line.left(3).toInt();
        if (line.size() >= 4 && line[3] == '-') {
            m_partial = reply;
            m_partialBytes = bytes;
            m_closing = line.left(3);
            return;
        }
    }
    m_queue.append(reply);
    m_queueSizes.append(bytes);
    m_queuedBytes += bytes;
}

bool FtpReplyReader::take(FtpReply& reply)
{
    if (m_queue.isEmpty())
        return false;
    reply = m_queue.takeFirst();
    // m_queueSizes runs parallel to m_queue, so both must lose their first entry together or the
    // byte count drifts.
    m_queuedBytes -= m_queueSizes.takeFirst();
    return true;
}

void FtpReplyReader::clear()
{
    m_pending.clear();
    m_partial = FtpReply();
    m_closing.clear();
    m_partialBytes = 0;
    m_queue.clear();
    m_queueSizes.clear();
    m_queuedBytes = 0;
    m_tooLong = false;
}

bool takeFtpReply(QByteArray& buffer, FtpReply& reply)
{
    // Line by line, so that only the first reply's bytes are consumed.
    FtpReplyReader reader(std::numeric_limits<qsizetype>::max() / 2);
    qsizetype from = 0;
    for (;;) {
        const qsizetype lf = buffer.indexOf('\n', from);
        if (lf < 0)
            return false;
        // Each piece ends with its LF and so completes one line; at most one reply can be ready
        // after it.
        reader.append(buffer.mid(from, lf + 1 - from));
        from = lf + 1;
        if (reader.take(reply)) {
            buffer.remove(0, from);
            return true;
        }
    }
}

bool parsePasvReply(const QString& reply, QString& host, quint16& port)
{
    // Servers write the six numbers in many ways: in parentheses or not,
    // with blanks after the commas, on any line of a multi-line reply. They
    // are found by scanning for the first run of numbers joined by commas;
    // a run of six is the address and port, a run of any other length is
    // passed over.
    const auto isDigit = [&](qsizetype i) {
        // Indexes outside the text count as no digit, so the scan may ask for i - 1 at the start
        // and for positions past the end.
        return i >= 0 && i < reply.size() && reply[i] >= QLatin1Char('0') && reply[i] <= QLatin1Char('9');
    };
    const auto isBlank = [&](qsizetype i) {
        return i < reply.size() && (reply[i] == QLatin1Char(' ') || reply[i] == QLatin1Char('\t'));
    };
    for (qsizetype i = 0; i < reply.size(); ++i) {
        // Starts only at the first digit of a number; otherwise the tail of a longer number could
        // begin a run of its own.
        if (!isDigit(i) || isDigit(i - 1))
            continue;
        QStringList numbers;
        qsizetype pos = i;
        for (;;) {
            const qsizetype begin = pos;
            while (isDigit(pos))
                ++pos;
            numbers << reply.mid(begin, pos - begin);
            qsizetype next = pos;
            while (isBlank(next))
                ++next;
            if (next >= reply.size() || reply[next] != QLatin1Char(','))
                break;
            ++next;
            while (isBlank(next))
                ++next;
            if (!isDigit(next))
                break;
            // Moves on only once a digit is found after the comma, so pos stays at the end of the
            // last number when the run breaks off.
            pos = next;
        }
        // The reply code itself is such a run: "227" followed by text is one number and is passed
        // over.
        if (numbers.size() != 6) {
            i = pos; // the scan goes on after this run
            continue;
        }
        int values[6];
        for (int n = 0; n < 6; ++n) {
            values[n] = byteNumber(numbers[n]);
            // A run of six with a bad number ends the search; no later run is tried.
            if (values[n] < 0)
                return false;
        }
        // For example, 195 and 80 give 195 * 256 + 80 = 50000. The outputs are set only after this
        // last test.
        const int value = values[4] * 256 + values[5];
        if (value == 0)
            return false;
        host = QStringLiteral("%1.%2.%3.%4").arg(values[0]).arg(values[1]).arg(values[2]).arg(values[3]);
        port = quint16(value);
        return true;
    }
    return false;
}

QString portArgument(const QString& address, quint16 port)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    if (port == 0 || parts.size() != 4)
        return QString();
    QStringList out;
    for (const QString& part : parts) {
        const int value = byteNumber(part);
        if (value < 0)
            return QString();
        // The number is written anew from its value, so leading zeros do not reach the server.
        out << QString::number(value);
    }
    // The reverse of the sum in parsePasvReply(): port 50000 becomes 195 and 80.
    out << QString::number(port / 256) << QString::number(port % 256);
    return out.join(QLatin1Char(','));
}

int ftpErrorForReply(int code, QString* text)
{
    struct Row {
        int code;
        int error;
        const char* text;
    };
    static const Row rows[] = {
        {331, 38, ""},
        {332, 39, ""},
        {350, 40, ""},
        {421, 41, "Service not available, closing control connection."},
        {425, 42, "Can't open data connection."},
        {426, 43, "Connection closed; transfer aborted."},
        {450, 46, "Requested file action not taken."},
        {451, 45, "Requested action aborted: local error in processing."},
        {452, 46, "Requested action not taken. Insufficient storage space in system."},
        {500, 47, "Syntax error, command unrecognized."},
        {501, 48, "Syntax error in parameters or arguments."},
        {502, 49, "Command not implemented."},
        {503, 50, "Bad sequence of commands."},
        {504, 51, "Command not implemented for that parameter."},
        {530, 52, "Not logged in."},
        {532, 53, "Need account for storing files."},
        {550, 54, "Requested action not taken. File unavailable (e.g., file not found, no access)."},
        {551, 55, "Requested action aborted: page type unknown."},
        {552, 56,
         "Requested file action aborted. Exceeded storage allocation (for current directory or dataset)."},
        {553, 57, "Requested action not taken. File name not allowed."},
    };
    for (const Row& r : rows) {
        if (r.code == code) {
            // A row with an empty text leaves the caller's text as it was, as does a code that is
            // not in the table.
            if (text && r.text[0])
                *text = QString::fromLatin1(r.text);
            return r.error;
        }
    }
    return -1;
}

int ftpErrorForSocket(int winsockNumber)
{
    static const int table[][2] = {
        {10048, 0},  {10049, 1},  {10037, 2},  {10056, 3},  {40006, 4},  {10053, 5},  {10061, 6},
        {10054, 7},  {394, 8},    {11001, 9},  {11002, 10}, {10036, 11}, {40014, 12}, {10014, 13},
        {40020, 14}, {380, 15},   {10040, 16}, {10052, 17}, {10050, 18}, {10051, 19}, {10055, 20},
        {11004, 21}, {11003, 22}, {10057, 23}, {10093, 24}, {10038, 25}, {10004, 26}, {7, 27},
        {40021, 28}, {10043, 29}, {383, 30},   {10058, 31}, {40017, 32}, {10060, 33}, {40018, 34},
        {10035, 35}, {40026, 36},
    };
    // 0 is a real result, as for 10048, so callers must compare with -1 to see that nothing was
    // found.
    for (const auto& row : table)
        if (row[0] == winsockNumber)
            return row[1];
    return -1;
}
