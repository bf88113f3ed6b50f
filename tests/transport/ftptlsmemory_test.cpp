// The memory of FTP servers that spoke TLS. A link to a host and port that
// was encrypted before and now is not (the TLS offer stripped, AUTH TLS
// refused, the handshake broken, as someone on the way could do) gets no
// USER until the user says Yes, and a Yes lasts ("plain since"); AUTH TLS
// listed and then refused is plain on a host never seen with TLS and a stop
// on one that spoke it; a host whose certificate verified asks before it
// takes one that does not; an unreadable memory stops the send; a failed
// handshake is named with the TLS library's reason. A scripted FTP stand-in
// (or pyftpdlib for real TLS) plays the server; the send runs its server
// check (mode 3), whose first step is the login.
#include "FakeFtpServer.h"
#include "FtpdProcess.h"
#include "SenderFixture.h"
#include "frame/Lang.h"
#include "platform/Clock.h"
#include "platform/WsSocket.h"
#include "transport/FtpCertificatePins.h"
#include "transport/KaSender.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace qptest;

namespace {

const QByteArray kFeatWithAuth = "211-Features:\r\n AUTH TLS\r\n PBSZ\r\n PROT\r\n211 End\r\n";
const QByteArray kFeatWithoutAuth = "211-Features:\r\n EPSV\r\n SIZE\r\n211 End\r\n";
// What a TLS client gets instead of the server's hello.
const QByteArray kNoTls = "this is no TLS record, just text\r\n";

// One server check; runs of one test may share a program folder.
struct CheckRun {
    std::unique_ptr<SenderSetup> own;
    SenderSetup& setup;
    ScriptedPrompter prompter;
    TimeScale fast{0.01};
    RecordingView view;
    KaSender sender;

    explicit CheckRun(quint16 port, SenderSetup* shared = nullptr)
        : own(shared ? nullptr : std::make_unique<SenderSetup>())
        , setup(shared ? *shared : *own)
    {
        setup.writeKanet({
            {QStringLiteral("00"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("01"), QString::number(port)},
            {QStringLiteral("02"), FtpdProcess::user()},
            {QStringLiteral("03"), QStringLiteral("plain:") + FtpdProcess::password()},
            {QStringLiteral("04"), QStringLiteral("/")},
            {QStringLiteral("05"), QStringLiteral("news")},
            {QStringLiteral("06"), QStringLiteral("/cgi-bin/")},
            {QStringLiteral("07"), QStringLiteral("755")},
            {QStringLiteral("08"), QStringLiteral("http://127.0.0.1:9/")},
            {QStringLiteral("09"), QStringLiteral("/usr/bin/perl")},
            {QStringLiteral("10"), QStringLiteral("/usr/sbin/sendmail")},
            {QStringLiteral("11"), QStringLiteral("3")},
            {QStringLiteral("12"), QStringLiteral("0")},
            {QStringLiteral("13"), QStringLiteral("me@example.com")},
            {QStringLiteral("P"), QStringLiteral("1")},
        });
        SenderSetup::useTestCodec(sender);
        sender.SetSendJob({setup.letter, QStringLiteral("Spring issue"), QStringLiteral("Spring news"), 6, QString()});
        sender.LoadStatusCaptions();
    }
    void run()
    {
        sender.SetSenderMode(3);
        sender.InitSender(&view);
        sender.RunSender();
    }
    // The text of the first box with `key` ("" when none came).
    QString message(const QString& key) const
    {
        for (const platform::MessageRequest& m : prompter.messages())
            if (m.key() == key)
                return m.text;
        return QString();
    }
    QString log() const { return QString::fromLatin1(setup.sendLog()); }
};

FtpCertificatePins pins()
{
    return FtpCertificatePins(FtpCertificatePins::defaultPath());
}

bool sawLogin(const FakeFtpServer& server)
{
    for (const QString& line : server.commands)
        if (line.startsWith(QStringLiteral("USER")) || line.startsWith(QStringLiteral("PASS")))
            return true;
    return false;
}

// The stand-in's answers to FEAT and AUTH TLS; `garbage`: AUTH gets 234 and
// then bytes that are no TLS.
void script(FakeFtpServer& server, const QByteArray& feat, const QByteArray& auth, bool garbage)
{
    server.reply(QStringLiteral("FEAT"), feat);
    if (!garbage) {
        server.reply(QStringLiteral("AUTH"), auth);
        return;
    }
    server.on(QStringLiteral("AUTH"), [&server](const QString&) {
        server.sendLater(30, kNoTls);
        return QByteArray("234 Proceed with negotiation.\r\n");
    });
}

TEST(FtpTlsMemory, ATlsSessionIsRememberedAndAStrippedOfferOnTheSamePortIsAskedAbout)
{
    // A first server check over real TLS (pyftpdlib, self-signed: pinned).
    QTemporaryDir certs;
    ASSERT_TRUE(certs.isValid());
    QProcess openssl;
    openssl.setWorkingDirectory(certs.path());
    openssl.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                         QStringLiteral("openssl req -x509 -newkey rsa:2048 -nodes -keyout k.pem "
                                                        "-out c.pem -days 2 -subj /CN=ftp.hoster.example "
                                                        "2>/dev/null && cat c.pem k.pem > server.pem")});
    ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
    SenderSetup home;
    quint16 port = 0;
    {
        FtpdProcess tls({QStringLiteral("--tls"), certs.filePath(QStringLiteral("server.pem"))});
        ASSERT_TRUE(tls.started());
        QDir().mkpath(tls.home() + QStringLiteral("/cgi-bin"));
        port = tls.port();
        CheckRun first(port, &home);
        first.run();
        EXPECT_TRUE(first.log().contains(LangStr(QStringLiteral("2441")))) << first.log().toStdString();
        EXPECT_TRUE(pins().spokeTls(QStringLiteral("127.0.0.1"), port));
        EXPECT_FALSE(pins().spokeTls(QStringLiteral("127.0.0.1"), quint16(port + 1)));
        EXPECT_TRUE(first.message(QStringLiteral("2500")).isEmpty());

        // The same server again, before anything changed: no question.
        CheckRun again(port, &home);
        again.run();
        EXPECT_TRUE(again.message(QStringLiteral("2500")).isEmpty());
        EXPECT_TRUE(pins().spokeTls(QStringLiteral("127.0.0.1"), port));
    }
    // Now something on the same address strips the offer and refuses AUTH TLS.
    FakeFtpServer stripped(port);
    ASSERT_EQ(stripped.port(), port);
    script(stripped, kFeatWithoutAuth, "502 Command not implemented.\r\n", false);
    CheckRun later(port, &home);
    later.prompter.answer(QStringLiteral("2500"), platform::Answer::No);
    later.prompter.answer(QStringLiteral("2504"), platform::Answer::Ok);
    later.run();
    const QString question = later.message(QStringLiteral("2500"));
    EXPECT_TRUE(question.contains(QStringLiteral("127.0.0.1:%1").arg(port))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("502 Command not implemented."))) << question.toStdString();
    EXPECT_TRUE(stripped.commands.contains(QStringLiteral("AUTH TLS")));
    EXPECT_FALSE(sawLogin(stripped)) << stripped.commands.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(later.log().contains(LangLong(QStringLiteral("2504")))) << later.log().toStdString();
    EXPECT_TRUE(later.sender.sendCancelled());
}

TEST(FtpTlsMemory, EachWayOfLosingTlsIsAskedAboutAndNoStopsBeforeUser)
{
    const struct {
        const char* name;
        QByteArray feat;
        QByteArray auth;
        bool garbage;
        bool remembered;
        platform::Answer answer; // to 2500 when it comes
        bool login;              // USER and PASS reached the server
        const char* shown;       // a text of the question or the message
    } cases[] = {
        {"feature list without AUTH TLS", kFeatWithoutAuth, "502 Command not implemented.\r\n", false, true,
         platform::Answer::No, false, "502 Command not implemented."},
        {"FEAT and AUTH unknown", "500 FEAT not understood\r\n", "500 AUTH not understood\r\n", false, true,
         platform::Answer::No, false, "500 AUTH not understood"},
        {"AUTH TLS refused as not implemented", "500 FEAT not understood\r\n", "504 Not implemented\r\n", false,
         true, platform::Answer::No, false, "504 Not implemented"},
        {"a handshake that fails", kFeatWithAuth, QByteArray(), true, true, platform::Answer::No, false, "SSL"},
        // Yes: the user knows the server dropped TLS; the link goes on plain.
        {"Yes after a stripped offer", kFeatWithoutAuth, "502 Command not implemented.\r\n", false, true,
         platform::Answer::Yes, true, "502"},
        // Never seen with TLS: used as it is, no question.
        {"a server never seen with TLS", kFeatWithoutAuth, "530 Please login with USER and PASS.\r\n", false, false,
         platform::Answer::No, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFtpServer server;
        server.folders << QStringLiteral("/home/user/cgi-bin");
        script(server, c.feat, c.auth, c.garbage);
        CheckRun r(server.port());
        // Only the boxes named here may come.
        if (c.remembered) {
            ASSERT_TRUE(pins().rememberTls(QStringLiteral("127.0.0.1"), server.port()));
            r.prompter.answer(QStringLiteral("2500"), c.answer);
        }
        if (!c.login)
            r.prompter.answer(QStringLiteral("2504"), platform::Answer::Ok);
        r.run();
        const QString question = r.message(QStringLiteral("2500"));
        EXPECT_EQ(question.isEmpty(), !c.remembered);
        EXPECT_TRUE(question.contains(QString::fromLatin1(c.shown))) << question.toStdString();
        // AUTH TLS is asked whatever FEAT says.
        EXPECT_TRUE(server.commands.contains(QStringLiteral("AUTH TLS")));
        EXPECT_EQ(sawLogin(server), c.login) << server.commands.join(QLatin1Char('|')).toStdString();
        const QString log = r.log();
        if (c.login) {
            // The log says the link is unencrypted (and who allowed it).
            EXPECT_TRUE(log.contains(LangStr(QStringLiteral("2442")))) << log.toStdString();
            EXPECT_EQ(log.contains(LangStr(QStringLiteral("2507"))), c.remembered) << log.toStdString();
            EXPECT_TRUE(r.message(QStringLiteral("2504")).isEmpty());
        } else {
            EXPECT_TRUE(r.message(QStringLiteral("2504")).contains(QString::fromLatin1(c.shown)));
            EXPECT_TRUE(log.contains(LangLong(QStringLiteral("2504")))) << log.toStdString();
            EXPECT_FALSE(log.contains(LangStr(QStringLiteral("2442")))) << log.toStdString();
            EXPECT_TRUE(r.sender.sendCancelled());
        }
        // A No keeps the memory: the next downgrade is asked about again. A
        // Yes lasts: the host is plain since today, and not asked again.
        const bool yes = c.remembered && c.login;
        EXPECT_EQ(pins().spokeTls(QStringLiteral("127.0.0.1"), server.port()), c.remembered && !yes);
        EXPECT_EQ(pins().plainSince(QStringLiteral("127.0.0.1"), server.port()),
                  yes ? platform::today().toString(QStringLiteral("yyyy-MM-dd")) : QString());
        if (yes) {
            server.commands.clear();
            CheckRun next(server.port(), &r.setup);
            next.run();
            EXPECT_TRUE(next.message(QStringLiteral("2500")).isEmpty());
            EXPECT_TRUE(sawLogin(server));
            EXPECT_TRUE(
                next.log().contains(LangLong(QStringLiteral("2513"))
                                        .arg(platform::today().toString(QStringLiteral("yyyy-MM-dd")))))
                << next.log().toStdString();
        }
    }
}

TEST(FtpTlsMemory, PlainSinceLastsUntilTlsIsSeenAgain)
{
    QTemporaryDir dir;
    const FtpCertificatePins pins(dir.filePath(QStringLiteral("ftpcerts")));
    const QString host = QStringLiteral("ftp.host.example");
    ASSERT_TRUE(pins.rememberTls(host, 21));
    ASSERT_TRUE(pins.rememberPlainSince(host, 21, QStringLiteral("2026-12-01")));
    EXPECT_FALSE(pins.spokeTls(host, 21));
    EXPECT_EQ(pins.plainSince(QStringLiteral("FTP.HOST.EXAMPLE"), 21), QStringLiteral("2026-12-01"));
    EXPECT_TRUE(pins.plainSince(host, 2121).isEmpty());
    ASSERT_TRUE(pins.rememberTls(host, 21));
    EXPECT_TRUE(pins.spokeTls(host, 21));
    EXPECT_TRUE(pins.plainSince(host, 21).isEmpty());
    // Verified, per host, until forgotten.
    EXPECT_FALSE(pins.verifiedBefore(host));
    ASSERT_TRUE(pins.rememberVerified(host));
    EXPECT_TRUE(pins.verifiedBefore(QStringLiteral("Ftp.Host.Example")));
    ASSERT_TRUE(pins.forgetVerified(host));
    EXPECT_FALSE(pins.verifiedBefore(host));
    EXPECT_TRUE(pins.readable());
}

TEST(FtpTlsMemory, AMemoryThatCannotBeReadStopsBeforeTheLogin)
{
    // Never "never seen with TLS": a memory the program cannot read could
    // hold exactly the mark that keeps the password from a stripped link.
    FakeFtpServer server;
    server.folders << QStringLiteral("/home/user/cgi-bin");
    script(server, kFeatWithoutAuth, "502 Command not implemented.\r\n", false);
    CheckRun r(server.port());
    ASSERT_TRUE(QDir().mkpath(FtpCertificatePins::defaultPath()));   // a folder where the file belongs
    r.prompter.answer(QStringLiteral("2508"), platform::Answer::Ok); // the only box
    r.run();
    const QString shown = r.message(QStringLiteral("2508"));
    EXPECT_TRUE(shown.contains(FtpCertificatePins::defaultPath())) << shown.toStdString();
    EXPECT_FALSE(sawLogin(server)) << server.commands.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(r.log().contains(LangLong(QStringLiteral("2508")))) << r.log().toStdString();
    EXPECT_TRUE(r.sender.sendCancelled());
    EXPECT_FALSE(r.sender.userCancelled());
    EXPECT_FALSE(pins().readable());
}

// A server certificate for 127.0.0.1 signed by a test authority, and a
// self-signed one; each as a pem of certificate and key for ftpd.py.
struct FtpCertificates {
    QTemporaryDir dir;
    bool ok = false;
    FtpCertificates()
    {
        const QString script
            = QStringLiteral(
                  "cd '%1' && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem "
                  "-days 2 -subj /CN=Test-CA 2>/dev/null && "
                  "openssl req -newkey rsa:2048 -nodes -keyout srv.key -out srv.csr -subj /CN=127.0.0.1 "
                  "2>/dev/null && printf 'subjectAltName=IP:127.0.0.1\\n' > ext && "
                  "openssl x509 -req -in srv.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out srv.pem "
                  "-days 2 -extfile ext 2>/dev/null && cat srv.pem srv.key > verified.pem && "
                  "openssl req -x509 -newkey rsa:2048 -nodes -keyout self.key -out self.crt -days 2 "
                  "-subj /CN=127.0.0.1 2>/dev/null && cat self.crt self.key > self.pem")
                  .arg(dir.path());
        ok = dir.isValid() && QProcess::execute(QStringLiteral("bash"), {QStringLiteral("-c"), script}) == 0;
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QByteArray ca() const
    {
        QFile f(path("ca.pem"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST(FtpTlsMemory, AHostThatVerifiedAsksBeforeACertificateThatDoesNot)
{
    FtpCertificates certs;
    ASSERT_TRUE(certs.ok);
    platform::WsSocket::addCaCertificates(certs.ca());
    SenderSetup home;
    quint16 port = 0;
    {
        FtpdProcess verified({QStringLiteral("--tls"), certs.path("verified.pem")});
        ASSERT_TRUE(verified.started());
        QDir().mkpath(verified.home() + QStringLiteral("/cgi-bin"));
        port = verified.port();
        CheckRun first(port, &home);
        first.run();
        EXPECT_TRUE(first.log().contains(LangStr(QStringLiteral("2440")))) << first.log().toStdString();
        EXPECT_TRUE(pins().verifiedBefore(QStringLiteral("127.0.0.1")));
        EXPECT_TRUE(pins().spokeTls(QStringLiteral("127.0.0.1"), port));
    }
    // The same address now shows a certificate that does not verify.
    for (const platform::Answer answer : {platform::Answer::No, platform::Answer::Yes}) {
        SCOPED_TRACE(answer == platform::Answer::Yes ? "Yes" : "No");
        const QString log = home.home.file(QStringLiteral("ftpd%1.log").arg(int(answer)));
        FtpdProcess impostor({QStringLiteral("--tls"), certs.path("self.pem"), QStringLiteral("--port"),
                              QString::number(port), QStringLiteral("--log"), log});
        ASSERT_TRUE(impostor.started());
        QDir().mkpath(impostor.home() + QStringLiteral("/cgi-bin"));
        CheckRun later(port, &home);
        later.prompter.answer(QStringLiteral("2510"), answer);
        if (answer == platform::Answer::No) {
            later.prompter.answer(QStringLiteral("2448"), platform::Answer::Ok);
        }
        later.run();
        const QString question = later.message(QStringLiteral("2510"));
        EXPECT_TRUE(question.contains(QStringLiteral("127.0.0.1"))) << question.toStdString();
        QFile commands(log);
        const QByteArray seen = commands.open(QIODevice::ReadOnly) ? commands.readAll() : QByteArray();
        EXPECT_EQ(seen.contains("USER"), answer == platform::Answer::Yes) << seen.constData();
        EXPECT_EQ(later.sender.sendCancelled(), answer == platform::Answer::No);
        // Yes: the new certificate is the host's pin, and a later link
        // with it goes on without a question.
        EXPECT_EQ(pins().verifiedBefore(QStringLiteral("127.0.0.1")), answer == platform::Answer::No);
        EXPECT_EQ(pins().check(QStringLiteral("127.0.0.1"), QString()) != FtpCertificatePins::Check::First,
                  answer == platform::Answer::Yes);
    }
}

TEST(FtpTlsMemory, AuthTlsListedAndRefusedIsPlainOnANewHostAndAStopOnOneThatSpokeTls)
{
    // Stock pure-ftpd on Debian lists AUTH TLS with TLS switched off and
    // refuses it: a host never seen with TLS offers none (said in send.log).
    // Where the host spoke TLS before, the same answer may be someone on the
    // way: the send stops before USER. A first handshake that fails stops.
    const struct {
        const char* name;
        bool remembered;
        QByteArray auth;
        bool garbage;
        const char* code; // the only box; "" when the send goes on plain
        const char* shown;
    } cases[] = {
        {"stock pure-ftpd", false, "500 This security scheme is not implemented\r\n", false, "",
         "500 This security scheme is not implemented"},
        {"listed, then refused, on a host that spoke TLS", true, "534 Request denied for policy reasons.\r\n",
         false, "2505", "534 Request denied for policy reasons."},
        {"listed, then not implemented, on a host that spoke TLS", true, "502 Command not implemented.\r\n",
         false, "2505", "502"},
        {"a first handshake that fails", false, QByteArray(), true, "2506", "SSL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFtpServer server;
        server.folders << QStringLiteral("/home/user/cgi-bin");
        script(server, kFeatWithAuth, c.auth, c.garbage);
        CheckRun r(server.port());
        if (c.remembered) {
            ASSERT_TRUE(pins().rememberTls(QStringLiteral("127.0.0.1"), server.port()));
        }
        const QString code = QString::fromLatin1(c.code);
        if (!code.isEmpty())
            r.prompter.answer(code, platform::Answer::Ok);
        r.run();
        EXPECT_TRUE(r.message(QStringLiteral("2500")).isEmpty());
        const QString log = r.log();
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.shown), Qt::CaseInsensitive)) << log.toStdString();
        if (code.isEmpty()) {
            EXPECT_TRUE(sawLogin(server)) << server.commands.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(log.contains(LangLong(QStringLiteral("2509")))) << log.toStdString();
            EXPECT_TRUE(log.contains(LangStr(QStringLiteral("2442")))) << log.toStdString();
            EXPECT_FALSE(r.sender.sendCancelled());
            continue;
        }
        const QString shown = r.message(code);
        EXPECT_TRUE(shown.contains(QStringLiteral("127.0.0.1:%1").arg(server.port()))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromLatin1(c.shown), Qt::CaseInsensitive)) << shown.toStdString();
        // Not the message of a host that is down.
        EXPECT_FALSE(shown.contains(LangStr(QStringLiteral("2004")).trimmed())) << shown.toStdString();
        EXPECT_FALSE(sawLogin(server)) << server.commands.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(log.contains(LangLong(code))) << log.toStdString();
        EXPECT_TRUE(r.sender.sendCancelled());
        EXPECT_EQ(pins().spokeTls(QStringLiteral("127.0.0.1"), server.port()), c.remembered);
    }
}

} // namespace
