/*
 * Interprets server replies for explicit TLS and extended passive mode, and builds the argument of
 * EPRT. The functions keep no state and send nothing; the caller passes in a reply or an address
 * and acts on the result.
 */
#include "transport/FtpExtensions.h"

#include <QHostAddress>
#include <QRegularExpression>

FtpTlsOffer ftpTlsOffer(int featCode, const FtpReply& feat)
{
    // A list needs an opening and a closing line. With just those two the loop below does not run
    // and the answer is NotListed.
    if (featCode != 211 || feat.lines.size() < 2)
        return FtpTlsOffer::Unknown;
    // Feature lines sit between the first and the last line, each starting
    // with a blank: " AUTH TLS", " AUTH SSL;TLS", " AUTH TLS-C".
    for (qsizetype i = 1; i + 1 < feat.lines.size(); ++i) {
        const QString line = feat.lines[i].trimmed();
        if (!line.startsWith(QLatin1String("AUTH"), Qt::CaseInsensitive))
            continue;
        // Skips longer feature words that merely begin with AUTH.
        if (line.size() > 4 && !line[4].isSpace())
            continue;
        const QStringList mechanisms
            = line.mid(4).split(QRegularExpression(QStringLiteral("[\\s;,]+")), Qt::SkipEmptyParts);
        // The whole word must match: "SSL;TLS" is split and found, while "TLS-C" is not taken for
        // TLS.
        for (const QString& m : mechanisms)
            if (m.compare(QLatin1String("TLS"), Qt::CaseInsensitive) == 0)
                return FtpTlsOffer::Listed;
    }
    return FtpTlsOffer::NotListed;
}

FtpAuthOutcome ftpAuthOutcome(int code)
{
    if (code == 234)
        return FtpAuthOutcome::StartTls;
    if (code == 421)
        return FtpAuthOutcome::Closing;
    return FtpAuthOutcome::Refused;
}

bool parseEpsvReply(const QString& line, quint16& port)
{
    if (line.size() < 4 || !line.startsWith(QLatin1String("229")))
        return false;
    const qsizetype open = line.indexOf(QLatin1Char('('), 3);
    if (open < 0 || open + 1 >= line.size())
        return false;
    const QChar d = line[open + 1];
    // A digit as delimiter could not be told from the port's own digits.
    if (d.unicode() < 33 || d.unicode() > 126 || d.isDigit())
        return false;
    // For "(|||50000|)" this steps over three bars, the digits give 50000, and a bar and the
    // closing parenthesis must follow.
    qsizetype i = open + 1;
    for (int n = 0; n < 3; ++n, ++i)
        if (i >= line.size() || line[i] != d)
            return false;
    const qsizetype digits = i;
    while (i < line.size() && line[i].isDigit())
        ++i;
    // Five digits at most keep the number within int; the range test below then rejects values
    // such as 99999.
    if (i == digits || i - digits > 5 || i + 1 >= line.size() || line[i] != d
        || line[i + 1] != QLatin1Char(')'))
        return false;
    const int value = line.mid(digits, i - digits).toInt();
    if (value <= 0 || value > 65535)
        return false;
    port = quint16(value);
    return true;
}

QString eprtArgument(const QString& address, quint16 port)
{
    QHostAddress a;
    if (port == 0 || !a.setAddress(address))
        return QString();
    if (a.protocol() == QAbstractSocket::IPv4Protocol)
        return QStringLiteral("|1|%1|%2|").arg(a.toString()).arg(port);
    if (a.protocol() == QAbstractSocket::IPv6Protocol) {
        // The zone of a link-local address means nothing to the server.
        a.setScopeId(QString());
        // With the zone cleared, "fe80::1%eth0" and port 50000 give "|2|fe80::1|50000|".
        return QStringLiteral("|2|%1|%2|").arg(a.toString()).arg(port);
    }
    return QString();
}
