/*
 * Cuts complete replies from the receive buffer of an FTP control connection and turns reply codes
 * and Winsock numbers into the client's error numbers. takeFtpReply() builds the reply in a local
 * object and changes the buffer only when the last line is in, so the caller can append bytes and
 * call again. Lines are stored with their codes; continuation() and finalText() cut these off on
 * reading. Socket errors give 0 to 36 and reply codes 38 to 57, so the two ranges do not overlap.
 */
#include "transport/FtpReply.h"

#include "platform/Codec1252.h"

namespace {

bool startsWithCode(const QByteArray& line)
{
    // The casts matter: std::isdigit is undefined for negative char values.
    return line.size() >= 3 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1]))
        && std::isdigit(uchar(line[2]));
}

// The line that starts at `from` (without its line end) and where the next
// one starts; false when the line has not ended yet.
bool nextLine(const QByteArray& buffer, qsizetype from, QByteArray& line, qsizetype& next)
{
    const qsizetype lf = buffer.indexOf('\n', from);
    if (lf < 0)
        return false;
    // For "220 Hi" with CR LF the LF is at 7 and the CR at 6, so the line is the first 6 bytes and
    // next is 8. The test against from keeps a blank line from looking at the byte before it.
    qsizetype end = lf;
    if (end > from && buffer[end - 1] == '\r')
        --end;
    line = buffer.mid(from, end - from);
    next = lf + 1;
    return true;
}

} // namespace

QString FtpReply::continuation() const
{
    QStringList parts;
    // Stops before the last line, so a one-line reply gives an empty text. A hyphen prefix is cut
    // whatever its code is.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString& l = lines[i];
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

bool takeFtpReply(QByteArray& buffer, FtpReply& reply)
{
    QByteArray first;
    qsizetype next = 0;
    if (!nextLine(buffer, 0, first, next))
        return false;
    FtpReply out;
    out.lines << platform::fromCp1252(first);
    if (!startsWithCode(first)) {
        out.code = 0;
    } else {
        out.code = first.left(3).toInt();
        if (first.size() >= 4 && first[3] == '-') {
            const QByteArray closing = first.left(3);
            for (;;) {
                QByteArray line;
                qsizetype after = 0;
                // The lines gathered so far are dropped; the next call reads them again from the
                // front.
                if (!nextLine(buffer, next, line, after))
                    return false;
                out.lines << platform::fromCp1252(line);
                next = after;
                // After "230-a", a line "231 b" is still part of the text and "230 c" ends the
                // reply. The size test comes first because a bare "230" has no fourth byte.
                if (line.startsWith(closing) && (line.size() == 3 || line[3] == ' '))
                    break;
            }
        }
    }
    buffer.remove(0, next);
    reply = out;
    return true;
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
            // Rows with an empty text leave *text as it was, as does an unknown code.
            if (text && r.text[0])
                *text = QString::fromLatin1(r.text);
            return r.error;
        }
    }
    return -1;
}

int ftpErrorForSocket(int winsockNumber)
{
    // Each row holds a Winsock number and the client's number: 10061 gives 6. Since 0 is a real
    // result (10048), a miss has to be -1.
    static const int table[][2] = {
        {10048, 0},  {10049, 1},  {10037, 2},  {10056, 3},  {40006, 4},  {10053, 5},  {10061, 6},
        {10054, 7},  {394, 8},    {11001, 9},  {11002, 10}, {10036, 11}, {40014, 12}, {10014, 13},
        {40020, 14}, {380, 15},   {10040, 16}, {10052, 17}, {10050, 18}, {10051, 19}, {10055, 20},
        {11004, 21}, {11003, 22}, {10057, 23}, {10093, 24}, {10038, 25}, {10004, 26}, {7, 27},
        {40021, 28}, {10043, 29}, {383, 30},   {10058, 31}, {40017, 32}, {10060, 33}, {40018, 34},
        {10035, 35}, {40026, 36},
    };
    for (const auto& row : table)
        if (row[0] == winsockNumber)
            return row[1];
    return -1;
}
