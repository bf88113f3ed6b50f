// The data address of a 227 reply and the argument of PORT. Any line either
// gives four numbers 0..255 and a port 1..65535 or is refused; what it gives
// written as a PORT argument reads back the same. Parentheses change nothing
// (the numbers are scanned for), nor does a first line without numbers
// before it. The first seven bytes also
// make an address and port (written with leading zeros and blanks where
// bytes say so): its PORT argument read back as a 227 reply gives the same
// address and port. Any text as the local address gives an argument that
// reads back to it, or none.
// (A pure parser: no program folder, so the harness is not needed.)
#include "FuzzHarness.h"

#include "transport/FtpReply.h"

#include <QStringList>

namespace {

QString reply(const QString& argument)
{
    return QStringLiteral("227 Entering Passive Mode (") + argument + QLatin1Char(')');
}

// The four numbers of a dotted address, each checked to be 0..255 and
// written without leading zeros.
bool plainAddress(const QString& host)
{
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& p : parts) {
        bool ok = false;
        const int n = p.toInt(&ok);
        if (!ok || n < 0 || n > 255 || QString::number(n) != p)
            return false;
    }
    return true;
}

void checkReadsBack(const QString& argument, const QString& host, quint16 port, const QString& detail)
{
    QString backHost;
    quint16 backPort = 0;
    QP_FUZZ_CHECK(parsePasvReply(reply(argument), backHost, backPort),
                  detail + QStringLiteral(" -> ") + argument);
    QP_FUZZ_CHECK(backHost == host && backPort == port,
                  detail + QStringLiteral(" -> ") + argument + QStringLiteral(" -> ") + backHost
                      + QLatin1Char(':') + QString::number(backPort));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString line = qpfuzz::text(data, size);
    QString host = QStringLiteral("unset");
    quint16 port = 0;
    if (parsePasvReply(line, host, port)) {
        QP_FUZZ_CHECK(plainAddress(host), line + QStringLiteral(" gave ") + host);
        QP_FUZZ_CHECK(port != 0, line);
        checkReadsBack(portArgument(host, port), host, port, line);
    } else {
        QP_FUZZ_CHECK(host == QLatin1String("unset") && port == 0, line + QStringLiteral(" refused but set"));
    }
    const auto sameAs = [&](const QString& other) {
        QString otherHost = QStringLiteral("unset");
        quint16 otherPort = 0;
        parsePasvReply(other, otherHost, otherPort);
        QP_FUZZ_CHECK(otherHost == host && otherPort == port,
                      line + QStringLiteral(" gave ") + host + QStringLiteral(", ") + other
                          + QStringLiteral(" gave ") + otherHost);
    };
    // A parenthesis reads as any other character that is no digit, comma or blank.
    sameAs(QString(line).replace(QLatin1Char('('), QLatin1Char('x')).replace(QLatin1Char(')'), QLatin1Char('x')));
    sameAs(QStringLiteral("227-Entering Passive Mode\n") + line);

    if (size >= 7) {
        QStringList parts;
        for (int i = 0; i < 4; ++i) {
            QString n = QString::number(data[i]);
            if (data[6] & (1 << i))
                n = QStringLiteral("0").repeated(3 - n.size()) + n;
            parts.append(n);
        }
        const QString address = parts.join(QLatin1Char('.'));
        const quint16 p = quint16(data[4] << 8 | data[5]);
        const QString argument = portArgument(address, p);
        QStringList plain;
        for (int i = 0; i < 4; ++i)
            plain.append(QString::number(data[i]));
        const QString expected = plain.join(QLatin1Char('.'));
        if (p == 0) {
            QP_FUZZ_CHECK(argument.isNull(), address + QStringLiteral(" port 0 gave ") + argument);
        } else {
            QP_FUZZ_CHECK(!argument.isNull(), address);
            checkReadsBack(argument, expected, p, address);
            // Servers that write blanks after the commas read the same.
            if (data[6] & 0x10)
                checkReadsBack(QString(argument).replace(QLatin1Char(','), QStringLiteral(", ")), expected, p,
                               address);
        }
    }

    // Whatever the socket reports as its local address.
    const QString argument = portArgument(line, 4097);
    if (!argument.isNull()) {
        QString backHost;
        quint16 backPort = 0;
        QP_FUZZ_CHECK(parsePasvReply(reply(argument), backHost, backPort),
                      line + QStringLiteral(" -> ") + argument);
        QP_FUZZ_CHECK(backPort == 4097 && plainAddress(backHost), line + QStringLiteral(" -> ") + argument);
        const QStringList a = line.split(QLatin1Char('.'));
        const QStringList b = backHost.split(QLatin1Char('.'));
        for (int i = 0; i < 4; ++i)
            QP_FUZZ_CHECK(a[i].toInt() == b[i].toInt(), line + QStringLiteral(" -> ") + backHost);
    }
    return 0;
}
