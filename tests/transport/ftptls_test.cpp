// The FTP client's explicit TLS, its certificate pins and its IPv6 data
// commands, against pyftpdlib (with and without TLS, on 127.0.0.1 and ::1).
#include "FakeFtpServer.h"
#include "FtpdProcess.h"
#include "transport/FtpCertificatePins.h"
#include "transport/FtpExtensions.h"
#include "transport/KaSenderFTP.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives a marker text instead of empty bytes, so it cannot pass for
// an empty file in a comparison.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A short write counts as a failure too, so a test does not go on with a truncated file.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A self-signed certificate (as many shared hosts have) in `dir`: cert.pem
// and server.pem (certificate and key, for the server).
bool makeSelfSigned(const QTemporaryDir& dir)
{
    QProcess openssl;
    openssl.setWorkingDirectory(dir.path());
    // The -subj argument answers the questions openssl would otherwise ask on its input, and
    // -nodes leaves the key without a passphrase, so the server can load it unattended.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("key.pem"),
                   QStringLiteral("-out"), QStringLiteral("cert.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=ftp.hoster.example")});
    // The wait also fails when openssl could not be started, so a machine without it stops the
    // test at the caller's ASSERT_TRUE.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        return false;
    return writeAll(dir.filePath(QStringLiteral("server.pem")),
                    readAll(dir.filePath(QStringLiteral("cert.pem"))) + readAll(dir.filePath(QStringLiteral("key.pem"))));
}

// Builds the form in which the client reports a fingerprint: SHA-256 as upper-case hex pairs with
// colons between them, 32 pairs and 31 colons, 95 characters. An unreadable certificate gives an
// empty string, which matches no real fingerprint.
QString fingerprintOf(const QString& certPath)
{
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(certPath);
    return certs.isEmpty() ? QString()
                           : QString::fromLatin1(certs.first().digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

// The commands the server saw, in order ("FEAT", "AUTH", ...).
QStringList commandsIn(const QString& log)
{
    QStringList words;
    // Lines starting with DROPPED or SILENT are notes in the log and not commands; counted as
    // words they would shift the positions that the tests compare. Only the first word is kept, so
    // arguments such as the password stay out of failure messages.
    for (const QByteArray& line : readAll(log).split('\n'))
        if (!line.isEmpty() && !line.startsWith("DROPPED") && !line.startsWith("SILENT"))
            words << QString::fromLatin1(line.split(' ').first());
    return words;
}

// A client set up for one test: its own local folder, a fixed choice of passive or active data
// connections, and a TLS check that records what it is told and answers with `accept`. The check
// holds a pointer to this object, so a Client has to stay where it was made.
struct Client {
    KaSenderFTP ftp;
    QTemporaryDir local;
    // Counts the calls of the check. The tests expect one per connection attempt, even where the
    // client connects a second time without TLS.
    int checks = 0;
    FtpTlsState seen;
    // May be changed until open() is called. False ends the connection before a user name is sent;
    // after a failed handshake true means that going on without encryption is allowed.
    bool accept = true;

    explicit Client(int passive)
    {
        // Captured by value, since the function is called long after the constructor's argument is
        // gone.
        ftp.setPassiveSource([passive]() { return passive; });
        ftp.setListingPath(local.filePath(QStringLiteral("dirlist.ftp")));
        ftp.setTlsCheck([this](const QString&, const FtpTlsState& tls) {
            ++checks;
            seen = tls;
            return accept;
        });
    }
    bool open(const QString& host, quint16 port, const QString& password = qptest::FtpdProcess::password())
    {
        // The login is not tried after a failed connect, so GetLastError() still tells of the step
        // that failed.
        return ftp.FTPEstablishConnection(host, QString::number(port))
            && ftp.FTPLogin(qptest::FtpdProcess::user(), password, QString());
    }
    // An upload, its download and a listing, each over its own data connection.
    void roundTrip(const QString& serverHome)
    {
        // 70000 bytes need several TLS records, which hold at most 16384 each. The pattern repeats
        // every 251 bytes (5, 18, 31, ...), a length that fits no power of two, so a lost or
        // swapped buffer shows up. It also contains CR, LF and zero bytes, which a text conversion
        // would damage.
        QByteArray bytes(70000, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 13 + 5) % 251);
        ASSERT_TRUE(writeAll(local.filePath(QStringLiteral("pic.gif")), bytes));
        // A failed ASSERT leaves this method only, not the calling test, which then goes on with
        // its own checks.
        ASSERT_EQ(ftp.FTPStor(QStringLiteral("pic.gif"), QStringLiteral("pic.gif"), local.path(), 1),
                  FtpStoreResult::Stored)
            << ftp.GetLastError() << " " << ftp.GetLastErrorText().toStdString();
        // The sizes are compared first because a mismatch prints two numbers; the contents go
        // through EXPECT_TRUE so that a failure does not print 70000 bytes.
        EXPECT_EQ(readAll(serverHome + QStringLiteral("/pic.gif")).size(), bytes.size());
        EXPECT_TRUE(readAll(serverHome + QStringLiteral("/pic.gif")) == bytes);
        // Fetched under another name, so the comparison cannot succeed by reading the local
        // original.
        ASSERT_TRUE(ftp.FTPRetr(QStringLiteral("back.gif"), QStringLiteral("pic.gif"), local.path(), 1));
        EXPECT_EQ(readAll(local.filePath(QStringLiteral("back.gif"))).size(), bytes.size());
        EXPECT_TRUE(readAll(local.filePath(QStringLiteral("back.gif"))) == bytes);
        ASSERT_TRUE(ftp.FTPList());
        EXPECT_TRUE(readAll(local.filePath(QStringLiteral("dirlist.ftp"))).contains("pic.gif"));
    }
};

// ---------------------------------------------------------------- replies

TEST(FtpExtensions, FeatSaysWhetherAuthTlsIsListed)
{
    const auto feat = [](QStringList lines) {
        FtpReply r;
        r.code = 211;
        r.lines = lines;
        return r;
    };
    // An AUTH line may list several mechanisms separated by semicolons, in either case, and one of
    // them must be exactly TLS: "tls-c;tls" counts, "TLS-C" alone does not. A reply without a
    // feature list is Unknown rather than NotListed, because it says nothing about AUTH.
    const struct {
        int code;
        QStringList lines;
        FtpTlsOffer offer;
    } cases[] = {
        {211, {"211-Features:", " AUTH TLS", " PBSZ", " PROT", "211 End"}, FtpTlsOffer::Listed},
        {211, {"211-Features:", " AUTH SSL;TLS", "211 End"}, FtpTlsOffer::Listed},
        {211, {"211-Features:", " auth tls-c;tls", "211 End"}, FtpTlsOffer::Listed},
        {211, {"211-Features:", " AUTH TLS-C", " EPSV", "211 End"}, FtpTlsOffer::NotListed},
        {211, {"211-Features:", " MDTM", " SIZE", " AUTHX TLS", "211 End"}, FtpTlsOffer::NotListed},
        {211, {"211 No features"}, FtpTlsOffer::Unknown},
        {500, {"500 FEAT not understood"}, FtpTlsOffer::Unknown},
        {502, {"502 Command not implemented"}, FtpTlsOffer::Unknown},
    };
    for (const auto& c : cases) {
        FtpReply r = feat(c.lines);
        // The helper always fills in 211, so the row's own code is set afterwards to keep the
        // reply and the separate code argument in agreement.
        r.code = c.code;
        EXPECT_EQ(ftpTlsOffer(c.code, r), c.offer) << c.lines.join(QLatin1Char('|')).toStdString();
    }
    // 421 is kept apart from the refusals: after it the server closes the connection, so there is
    // nothing left to continue on without TLS.
    EXPECT_EQ(ftpAuthOutcome(234), FtpAuthOutcome::StartTls);
    EXPECT_EQ(ftpAuthOutcome(421), FtpAuthOutcome::Closing);
    for (int refused : {500, 502, 504, 534, 431, 530})
        EXPECT_EQ(ftpAuthOutcome(refused), FtpAuthOutcome::Refused) << refused;
}

TEST(FtpExtensions, EpsvReplies)
{
    // The delimiter is whatever character follows the bracket, as long as it is no digit, and it
    // has to stand three times before the port and once after it. The 227 row has a perfect
    // bracket and is still refused for its code.
    const struct {
        const char* line;
        int port; // 0: refused
    } cases[] = {
        {"229 Entering Extended Passive Mode (|||6446|)", 6446},
        {"229 Entering Extended Passive Mode (!!!1!)", 1},
        {"229 EPSV ok (###65535#)", 65535},
        {"229 (|||6446|) and more text", 6446},
        {"229 Entering Extended Passive Mode (|||65536|)", 0},
        {"229 Entering Extended Passive Mode (|||0|)", 0},
        {"229 Entering Extended Passive Mode (|2|::1|6446|)", 0}, // address fields must be empty
        {"229 Entering Extended Passive Mode (|||6446)", 0},
        {"229 Entering Extended Passive Mode (||6446|)", 0},
        {"229 Entering Extended Passive Mode (111644611)", 0}, // a digit is no delimiter
        {"229 Entering Extended Passive Mode (|||123456|)", 0},
        {"229 Entering Extended Passive Mode", 0},
        {"227 Entering Passive Mode (|||6446|)", 0},
    };
    for (const auto& c : cases) {
        // 7 is a port that no row contains. Finding it unchanged after a refusal shows that a
        // failed parse does not touch the caller's variable.
        quint16 port = 7;
        const bool ok = parseEpsvReply(QString::fromLatin1(c.line), port);
        EXPECT_EQ(ok, c.port != 0) << c.line;
        EXPECT_EQ(port, c.port != 0 ? c.port : 7) << c.line;
    }
}

TEST(FtpExtensions, EprtArguments)
{
    // The first field is the address family, 1 for IPv4 and 2 for IPv6. The "%eth0" is cut off
    // because an interface name has a meaning only on the machine it belongs to.
    EXPECT_EQ(eprtArgument(QStringLiteral("::1"), 6275), QStringLiteral("|2|::1|6275|"));
    EXPECT_EQ(eprtArgument(QStringLiteral("2001:db8::5"), 80), QStringLiteral("|2|2001:db8::5|80|"));
    EXPECT_EQ(eprtArgument(QStringLiteral("fe80::1%eth0"), 80), QStringLiteral("|2|fe80::1|80|"));
    EXPECT_EQ(eprtArgument(QStringLiteral("132.235.1.2"), 6275), QStringLiteral("|1|132.235.1.2|6275|"));
    // Port 0, a host name and an empty address give a null string, which a caller can tell from an
    // argument fit to send.
    EXPECT_TRUE(eprtArgument(QStringLiteral("::1"), 0).isNull());
    EXPECT_TRUE(eprtArgument(QStringLiteral("ftp.example.com"), 21).isNull());
    EXPECT_TRUE(eprtArgument(QString(), 21).isNull());
}

// ---------------------------------------------------------------- pins

TEST(FtpCertificatePins, FirstIsRememberedAndAChangeIsNoticed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ftpcerts"));
    // A section that has nothing to do with the pins is put in the file first; it must still be
    // there after remember() has written twice.
    ASSERT_TRUE(writeAll(path, "[Other]\r\nkeep=this\r\n"));
    const FtpCertificatePins pins(path);
    const QString a = QStringLiteral("AA:BB:CC");
    const QString b = QStringLiteral("DD:EE:FF");
    // Starts non-empty, so the expectation below proves that a first check clears it.
    QString before = QStringLiteral("x");
    EXPECT_EQ(pins.check(QStringLiteral("ftp.host.example"), a, &before), FtpCertificatePins::Check::First);
    EXPECT_TRUE(before.isEmpty());
    ASSERT_TRUE(pins.remember(QStringLiteral("ftp.host.example"), a));
    // Host names without regard to case; fingerprints too.
    EXPECT_EQ(pins.check(QStringLiteral("FTP.Host.Example"), QStringLiteral("aa:bb:cc")), FtpCertificatePins::Check::Same);
    // A changed certificate hands back the remembered fingerprint, so both can be shown. The check
    // itself stores nothing: `a` is still reported as Same at the end, after `b` was offered here.
    EXPECT_EQ(pins.check(QStringLiteral("ftp.host.example"), b, &before), FtpCertificatePins::Check::Changed);
    EXPECT_EQ(before, a);
    // Each host has its own; an IPv6 address is a host like any other.
    EXPECT_EQ(pins.check(QStringLiteral("::1"), b), FtpCertificatePins::Check::First);
    ASSERT_TRUE(pins.remember(QStringLiteral("::1"), b));
    EXPECT_EQ(pins.check(QStringLiteral("::1"), b), FtpCertificatePins::Check::Same);
    EXPECT_EQ(pins.check(QStringLiteral("ftp.host.example"), a), FtpCertificatePins::Check::Same);
    EXPECT_TRUE(readAll(path).contains("keep=this"));
}

// ---------------------------------------------------------------- against a server

TEST(FtpTls, TlsServerEncryptsTheControlConnectionBeforeTheLogin)
{
    QTemporaryDir certs;
    ASSERT_TRUE(makeSelfSigned(certs));
    for (int passive : {1, 0}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        // Each mode gets its own log, so the first five words belong to this round's login and not
        // to the previous one.
        const QString log = certs.filePath(QStringLiteral("log%1").arg(passive));
        qptest::FtpdProcess server({QStringLiteral("--tls"), certs.filePath(QStringLiteral("server.pem")),
                                    QStringLiteral("--log"), log});
        ASSERT_TRUE(server.started());
        Client c(passive);
        ASSERT_TRUE(c.open(QStringLiteral("127.0.0.1"), server.port()))
            << c.ftp.GetLastError() << " " << c.ftp.GetLastErrorText().toStdString();
        EXPECT_EQ(c.checks, 1);
        EXPECT_TRUE(c.seen.encrypted);
        EXPECT_FALSE(c.seen.verified); // self-signed
        EXPECT_FALSE(c.seen.problem.isEmpty());
        // Compared with the fingerprint taken from the certificate file itself, so the check is
        // shown to receive the certificate the server really uses.
        EXPECT_EQ(c.seen.fingerprint, fingerprintOf(certs.filePath(QStringLiteral("cert.pem"))));
        EXPECT_TRUE(c.seen.dataProtected);
        // The server refuses plain data connections: the upload (longer than
        // one TLS buffer), the download and the listing all go over TLS.
        c.roundTrip(server.home());
        const QStringList words = commandsIn(log);
        // The order is the point: AUTH comes before USER, so neither name nor password crosses the
        // connection in the clear, and PBSZ has to precede PROT, which asks for protected data
        // connections.
        EXPECT_EQ(words.mid(0, 5), (QStringList{"FEAT", "AUTH", "PBSZ", "PROT", "USER"})) << words.join(' ').toStdString();
    }
}

TEST(FtpTls, DataConnectionWithAnotherCertificateIsRefused)
{
    // The data connections of a host are held to the control connection's
    // certificate (the one the check or the user accepted).
    QTemporaryDir certs;
    QTemporaryDir other;
    ASSERT_TRUE(makeSelfSigned(certs));
    ASSERT_TRUE(makeSelfSigned(other));
    for (int passive : {1, 0}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        qptest::FtpdProcess server({QStringLiteral("--tls"), certs.filePath(QStringLiteral("server.pem")),
                                    QStringLiteral("--data-tls"), other.filePath(QStringLiteral("server.pem"))});
        ASSERT_TRUE(server.started());
        Client c(passive);
        ASSERT_TRUE(c.open(QStringLiteral("127.0.0.1"), server.port()));
        // Without protected data connections the upload below would fail for another reason, and
        // the test would say nothing about the certificate.
        ASSERT_TRUE(c.seen.dataProtected);
        ASSERT_TRUE(writeAll(c.local.filePath(QStringLiteral("pic.gif")), QByteArray(5000, 'p')));
        EXPECT_EQ(c.ftp.FTPStor(QStringLiteral("pic.gif"), QStringLiteral("pic.gif"), c.local.path(), 1),
                  FtpStoreResult::Failed);
        EXPECT_TRUE(c.ftp.GetLastErrorText().contains(QStringLiteral("certificate")))
            << c.ftp.GetLastErrorText().toStdString();
        // Holds for a file that was never made as well as for an empty one, since the "<missing>"
        // marker contains no 'p'.
        EXPECT_FALSE(readAll(server.home() + QStringLiteral("/pic.gif")).contains('p'));
    }
}

TEST(FtpTls, AuthTlsIsAskedWhereFeatDoesNotListIt)
{
    // A TLS server whose feature list names no AUTH (vsftpd without TLS 1.0).
    QTemporaryDir certs;
    ASSERT_TRUE(makeSelfSigned(certs));
    const QString log = certs.filePath(QStringLiteral("log"));
    qptest::FtpdProcess server({QStringLiteral("--tls"), certs.filePath(QStringLiteral("server.pem")),
                                QStringLiteral("--hide-auth"), QStringLiteral("--log"), log});
    ASSERT_TRUE(server.started());
    Client c(1);
    ASSERT_TRUE(c.open(QStringLiteral("127.0.0.1"), server.port()))
        << c.ftp.GetLastError() << " " << c.ftp.GetLastErrorText().toStdString();
    EXPECT_TRUE(c.seen.encrypted);
    EXPECT_TRUE(c.seen.dataProtected);
    EXPECT_EQ(c.seen.port, server.port());
    // AUTH follows FEAT although the list did not name it: a missing entry must not lead the
    // client to log in without encryption.
    EXPECT_EQ(commandsIn(log).mid(0, 5), (QStringList{"FEAT", "AUTH", "PBSZ", "PROT", "USER"}));
    c.roundTrip(server.home());
}

TEST(FtpTls, PlainServerIsUsedAsItIsAndARefusedCheckSendsNoUser)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log"));
    qptest::FtpdProcess server({QStringLiteral("--log"), log});
    ASSERT_TRUE(server.started());
    {
        Client c(1);
        ASSERT_TRUE(c.open(QStringLiteral("127.0.0.1"), server.port()));
        EXPECT_EQ(c.checks, 1);
        EXPECT_FALSE(c.seen.encrypted);
        // Its feature list has no AUTH TLS: AUTH TLS is asked all the same,
        // and its refusal reaches the check.
        EXPECT_EQ(commandsIn(log).mid(0, 3), (QStringList{"FEAT", "AUTH", "USER"}));
        // The check learns why there is no TLS, here that the server does not offer it, and gets
        // the server's own refusal text along with it.
        EXPECT_EQ(c.seen.miss, FtpTlsMiss::NotOffered);
        EXPECT_TRUE(c.seen.refusal.startsWith(QStringLiteral("500"))) << c.seen.refusal.toStdString();
        c.roundTrip(server.home());
    }
    {
        // The server's own words for a refused login.
        Client c(1);
        EXPECT_FALSE(c.open(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("wrong")));
        EXPECT_TRUE(c.ftp.loginRefusal().startsWith(QStringLiteral("530"))) << c.ftp.loginRefusal().toStdString();
    }
    // The earlier clients have left USER lines in this log; with them still there the last
    // expectation would fail whatever this client does.
    QFile::remove(log);
    Client refusing(1);
    refusing.accept = false;
    // The refusal already fails the connect, so FTPLogin is not needed to show that the user name
    // is held back.
    EXPECT_FALSE(
        refusing.ftp.FTPEstablishConnection(QStringLiteral("127.0.0.1"), QString::number(server.port())));
    EXPECT_EQ(refusing.ftp.GetLastError(), int(FtpError::TlsCheckRefused));
    EXPECT_FALSE(refusing.ftp.GetControlSocketConnected());
    EXPECT_FALSE(commandsIn(log).contains(QStringLiteral("USER")));
}

TEST(FtpTls, AFailedHandshakeEndsTheConnectionUnlessTheCheckAllowsPlain)
{
    // 234, then bytes that are no TLS.
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow ? "plain allowed" : "refused");
        qptest::FakeFtpServer server;
        int auths = 0;
        // The reply 234 invites the client to start the handshake; 30 ms later plain text arrives
        // where a TLS answer is due, which makes the handshake fail.
        server.on(QStringLiteral("AUTH"), [&](const QString&) {
            server.sendLater(30, "no TLS here\r\n");
            ++auths;
            return QByteArray("234 Proceed\r\n");
        });
        Client c(1);
        c.accept = allow;
        const bool opened = c.open(QStringLiteral("127.0.0.1"), server.port());
        EXPECT_EQ(opened, allow) << c.ftp.GetLastError() << " " << c.ftp.GetLastErrorText().toStdString();
        EXPECT_EQ(c.checks, 1);
        EXPECT_EQ(c.seen.miss, FtpTlsMiss::HandshakeFailed);
        EXPECT_FALSE(c.seen.encrypted);
        EXPECT_FALSE(c.seen.handshakeError.isEmpty());
        // Only a new connection, without AUTH, is used plain.
        EXPECT_EQ(auths, 1);
        // Ties both rounds together: the user name reaches the server exactly when the check
        // allowed the plain connection.
        EXPECT_EQ(server.commands.contains(QStringLiteral("USER tester")), allow)
            << server.commands.join(QLatin1Char('|')).toStdString();
        if (!allow) {
            EXPECT_EQ(c.ftp.GetLastError(), int(FtpError::TlsFailed));
            // The error text has to carry the reason that the check was given, so the user sees
            // why TLS failed and not just that it did.
            EXPECT_TRUE(c.ftp.GetLastErrorText().contains(c.seen.handshakeError));
        }
    }
}

TEST(FtpTls, Ipv6UsesExtendedDataCommands)
{
    QTemporaryDir certs;
    ASSERT_TRUE(makeSelfSigned(certs));
    // PASV and PORT have room for four address bytes only, so an IPv6 connection needs EPSV when
    // passive and EPRT when active. Both are tried with and without TLS.
    const struct {
        int passive;
        bool tls;
        const char* command;
    } cases[] = {{1, false, "EPSV"}, {0, false, "EPRT"}, {1, true, "EPSV"}, {0, true, "EPRT"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.command) + (k.tls ? " tls" : " plain"));
        // The bool is written as 0 or 1, giving names such as "log-EPSV-0", so the four rounds do
        // not share a log.
        const QString log = certs.filePath(QStringLiteral("log-%1-%2").arg(k.command).arg(k.tls));
        QStringList args{QStringLiteral("--host"), QStringLiteral("::1"), QStringLiteral("--log"), log};
        if (k.tls)
            args << QStringLiteral("--tls") << certs.filePath(QStringLiteral("server.pem"));
        qptest::FtpdProcess server(args);
        ASSERT_TRUE(server.started());
        Client c(k.passive);
        ASSERT_TRUE(c.open(QStringLiteral("::1"), server.port()))
            << c.ftp.GetLastError() << " " << c.ftp.GetLastErrorText().toStdString();
        EXPECT_EQ(c.seen.encrypted, k.tls);
        c.roundTrip(server.home());
        const QStringList words = commandsIn(log);
        // roundTrip() opens three data connections, for the upload, the download and the listing,
        // and each must have been set up by its own command.
        EXPECT_EQ(words.count(QString::fromLatin1(k.command)), 3) << words.join(' ').toStdString();
        EXPECT_FALSE(words.contains(QStringLiteral("PASV")) || words.contains(QStringLiteral("PORT")));
    }
}

} // namespace
