// The memory of FTP servers that spoke TLS. A link to a host and port that
// was encrypted before and now is not (the TLS offer stripped, AUTH TLS
// refused, the handshake broken, as someone on the way could do) gets no
// USER until the user says Yes; AUTH TLS listed and then refused fails; a
// failed handshake is named with the TLS library's reason. A scripted FTP
// stand-in plays the server; the send runs its server check (mode 3), whose
// first step is the login.
#include "FakeFtpServer.h"
#include "FtpdProcess.h"
#include "SenderFixture.h"
#include "frame/Lang.h"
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
        // What is remembered stays: the next downgrade is asked about again.
        EXPECT_EQ(pins().spokeTls(QStringLiteral("127.0.0.1"), server.port()), c.remembered);
    }
}

TEST(FtpTlsMemory, AuthTlsListedAndRefusedFailsAndAFailedHandshakeIsNamed)
{
    // Neither is ever used plain, remembered or not, and nothing is asked.
    const struct {
        const char* name;
        QByteArray auth;
        bool garbage;
        const char* code;
        const char* shown;
    } cases[] = {
        {"listed, then refused", "534 Request denied for policy reasons.\r\n", false, "2505",
         "534 Request denied for policy reasons."},
        {"listed, then not implemented", "502 Command not implemented.\r\n", false, "2505", "502"},
        {"a first handshake that fails", QByteArray(), true, "2506", "SSL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFtpServer server;
        script(server, kFeatWithAuth, c.auth, c.garbage);
        CheckRun r(server.port());
        r.prompter.answer(QString::fromLatin1(c.code), platform::Answer::Ok); // the only box
        r.run();
        const QString shown = r.message(QString::fromLatin1(c.code));
        EXPECT_TRUE(shown.contains(QStringLiteral("127.0.0.1:%1").arg(server.port()))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromLatin1(c.shown), Qt::CaseInsensitive)) << shown.toStdString();
        EXPECT_TRUE(r.message(QStringLiteral("2500")).isEmpty());
        // Not the message of a host that is down.
        EXPECT_FALSE(shown.contains(LangStr(QStringLiteral("2004")).trimmed())) << shown.toStdString();
        EXPECT_FALSE(sawLogin(server)) << server.commands.join(QLatin1Char('|')).toStdString();
        const QString log = r.log();
        EXPECT_TRUE(log.contains(LangLong(QString::fromLatin1(c.code)))) << log.toStdString();
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.shown), Qt::CaseInsensitive)) << log.toStdString();
        EXPECT_TRUE(r.sender.sendCancelled());
        EXPECT_FALSE(pins().spokeTls(QStringLiteral("127.0.0.1"), server.port()));
    }
}

} // namespace
