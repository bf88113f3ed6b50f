#include "FakeFtpServer.h"
#include "FakeHttpServer.h"
#include "SenderFixture.h"
#include "frame/Lang.h"
#include "transport/GuardedFtp.h"
#include "transport/KaSender.h"

#include <QTcpServer>
#include <gtest/gtest.h>

using namespace qptest;

namespace {

// The engine against the scripted FTP server.
struct GuardedRun {
    SenderSetup setup;
    ScriptedPrompter prompter;
    TimeScale fast{0.01};
    FakeFtpServer ftp;
    FakeHttpServer http;
    RecordingView view;
    KaSender sender;

    GuardedRun()
    {
        ftp.folders << QStringLiteral("/home/user/www") << QStringLiteral("/home/user/www/cgi-bin");
        setup.writeKanet({
            {QStringLiteral("00"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("01"), QString::number(ftp.port())},
            {QStringLiteral("02"), QStringLiteral("user")},
            {QStringLiteral("03"), QStringLiteral("plain:pw")},
            {QStringLiteral("04"), QStringLiteral("/www/")},
            {QStringLiteral("05"), QStringLiteral("letters\\news")},
            {QStringLiteral("06"), QStringLiteral("/cgi-bin/")},
            {QStringLiteral("08"), QStringLiteral("http://127.0.0.1:%1").arg(http.port())},
            {QStringLiteral("09"), QStringLiteral("#!/usr/bin/perl")},
            {QStringLiteral("10"), QStringLiteral("/usr/sbin/sendmail")},
            {QStringLiteral("11"), QStringLiteral("3")},
            {QStringLiteral("13"), QStringLiteral("me@example.com")},
            {QStringLiteral("P"), QStringLiteral("1")},
        });
        setup.makeJob(1, 2);
        SenderSetup::useTestCodec(sender);
        sender.SetSendJob({setup.letter, QStringLiteral("L"), QStringLiteral("S"), 2, QString()});
        sender.LoadStatusCaptions();
        http.responses = {FakeHttpServer::ok("OK 200\r\n")};
        http.probeAnswers = {FakeHttpServer::ok("NOK 600\r\n")};
        ftp.retrData = "-rw-r--r-- 1 u u 5 Jan 1 00:00 index.html\r\n";
    }
    void run()
    {
        sender.SetSenderMode(1);
        sender.InitSender(&view);
        sender.RunSender();
    }
    static QString entry(int i) { return LangLong(QString::number(2000 + i)); }
    int count(const QString& prefix) const
    {
        int n = 0;
        for (const QString& c : ftp.commands)
            if (c.startsWith(prefix))
                ++n;
        return n;
    }
};

TEST(GuardedFtp, DeepLoginFolderAndFolderSettingsWithSlashes)
{
    GuardedRun r;
    r.run();
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("9"));
    // The FTP root below the login folder, the newsletter folder of two parts
    // made part by part, under the root and again under the CGI folder.
    EXPECT_TRUE(r.ftp.storedAt.contains(QStringLiteral("/home/user/www/letters/news/6B69C5/a.gif")))
        << r.ftp.commands.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(r.ftp.storedAt.contains(QStringLiteral("/home/user/www/cgi-bin/letters/news/")
                                        + r.sender.jobFileNames().page()));
    EXPECT_TRUE(r.ftp.storedAt.contains(QStringLiteral("/home/user/www/cgi-bin/letters/news/VexSend.pm")));
    EXPECT_TRUE(r.ftp.commands.contains(QStringLiteral("CWD cgi-bin")));
    EXPECT_TRUE(r.ftp.commands.contains(QStringLiteral("MKD letters")));
    EXPECT_TRUE(r.ftp.commands.contains(QStringLiteral("CWD /home/user/www/cgi-bin/letters/news")));
    // The start script gets no rights of its own (none set); what the send
    // made for the page and pictures gets rights the web server can use.
    for (const QString& c : r.ftp.commands)
        EXPECT_FALSE(c.startsWith(QStringLiteral("SITE chmod")) && c.endsWith(QStringLiteral(".pl")))
            << c.toStdString();
    EXPECT_TRUE(r.ftp.commands.contains(QStringLiteral("SITE chmod 755 letters")));
    EXPECT_TRUE(r.ftp.commands.contains(QStringLiteral("SITE chmod 644 a.gif")));
    EXPECT_TRUE(r.ftp.commands.contains(QStringLiteral("SITE chmod 644 ") + r.sender.jobFileNames().page()));
}

TEST(GuardedFtp, RefusedConnectAsksTwiceThenGivesUp)
{
    GuardedRun r;
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString freePort = QString::number(probe.serverPort());
    probe.close();
    r.setup.writeKanet({{QStringLiteral("01"), freePort}});
    // "Try again?" is a question: Yes tries again, No gives up.
    r.prompter.answer(QStringLiteral("2004"), platform::Answer::Yes, 2);
    r.run();
    EXPECT_EQ(r.prompter.messageKeys(), (QStringList{QStringLiteral("2004"), QStringLiteral("2004")}));
    EXPECT_TRUE(r.view.statuses.contains(r.entry(4) + QStringLiteral(" 127.0.0.1")));
    EXPECT_TRUE(r.view.frames.contains(2));
    EXPECT_TRUE(r.sender.sendCancelled());
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("3"));

    GuardedRun c;
    c.setup.writeKanet({{QStringLiteral("01"), freePort}});
    c.prompter.answer(QStringLiteral("2004"), platform::Answer::No);
    c.run();
    EXPECT_EQ(c.prompter.messageKeys(), QStringList{QStringLiteral("2004")});
}

TEST(GuardedFtp, RefusedLoginAndMissingRootFolder)
{
    {
        GuardedRun r;
        r.ftp.reply(QStringLiteral("PASS"), "530 Login incorrect\r\n");
        r.prompter.answerPrefix(r.entry(8), platform::Answer::Ok);
        r.run();
        EXPECT_EQ(r.count(QStringLiteral("PASS")), 2);
        EXPECT_TRUE(r.view.statuses.contains(r.entry(8)));
        EXPECT_TRUE(r.sender.sendCancelled());
    }
    {
        GuardedRun r;
        r.setup.writeKanet({{QStringLiteral("04"), QStringLiteral("missing")}});
        r.prompter.answerPrefix(r.entry(12), platform::Answer::Ok);
        r.run();
        EXPECT_EQ(r.count(QStringLiteral("CWD missing")), 2); // two passes
        EXPECT_TRUE(r.view.statuses.contains(r.entry(13)));
        EXPECT_EQ(r.count(QStringLiteral("STOR")), 0);
    }
}

TEST(GuardedFtp, RefusedUploadAsksAndUnattendedRetriesAreBounded)
{
    GuardedRun r;
    r.ftp.reply(QStringLiteral("STOR"), "553 Not allowed\r\n");
    r.prompter.answer(QStringLiteral("2234"), platform::Answer::Ok);
    r.run();
    // Five tries, a countdown that goes on by itself, a new connection; the
    // fourth countdown without an answer ends the send.
    EXPECT_EQ(r.view.questions.size(), 4);
    EXPECT_EQ(r.count(QStringLiteral("STOR")), 20);
    EXPECT_TRUE(r.view.questions[0].contains(QStringLiteral("a.gif")));
    EXPECT_TRUE(r.view.questions[0].contains(QStringLiteral(" 5 ")));
    EXPECT_TRUE(r.sender.sendCancelled());
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("3"));
    EXPECT_EQ(r.sender.requestCount(), 0);
}

TEST(GuardedFtp, CountdownCancelStopsTheSend)
{
    GuardedRun r;
    r.ftp.reply(QStringLiteral("STOR"), "553 Not allowed\r\n");
    r.view.answers = {SenderView::Countdown::Stop};
    r.run();
    EXPECT_EQ(r.view.questions.size(), 1);
    EXPECT_EQ(r.count(QStringLiteral("STOR")), 5);
    EXPECT_TRUE(r.view.statuses.contains(r.entry(21)));
    EXPECT_TRUE(r.view.frames.contains(2));
    EXPECT_EQ(r.sender.requestCount(), 0);
    // send.log names the refused command and the server's words, not a
    // cancel: the user stopped a command the server kept refusing.
    const QString log = QString::fromLatin1(r.setup.sendLog());
    const QString line = log.section(LangLong(QStringLiteral("2590")).section(QLatin1Char('%'), 0, 0), 1)
                             .section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(line.contains(QStringLiteral("553 Not allowed"))) << log.toStdString();
    EXPECT_FALSE(line.contains(LangLong(QStringLiteral("2030")))) << log.toStdString();
}

TEST(GuardedFtp, LostLinkIsRestoredAndTheStepStartsAgain)
{
    GuardedRun r;
    int stors = 0;
    r.ftp.on(QStringLiteral("STOR"), [&](const QString&) -> QByteArray {
        if (++stors == 2) {
            r.ftp.dropControl();
            return QByteArray();
        }
        return "TRANSFER";
    });
    r.run();
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("9"));
    EXPECT_GE(r.count(QStringLiteral("USER")), 3); // upload, reconnect, clean-up
    // After the reconnect the pictures are stored again from the first.
    EXPECT_GE(r.ftp.storedAt.count(QStringLiteral("/home/user/www/letters/news/6B69C5/a.gif")), 2);
    EXPECT_TRUE(r.view.questions.isEmpty());
}

TEST(GuardedFtp, MissingCgiFolderAsks)
{
    {
        GuardedRun r;
        r.setup.writeKanet({{QStringLiteral("06"), QStringLiteral("cgi-nope")}});
        r.prompter.answer(QStringLiteral("2216"), platform::Answer::Ok);
        r.run();
        // Pictures only: no job file, no module, and nothing to mail or clean up.
        EXPECT_TRUE(r.ftp.storedAt.contains(QStringLiteral("/home/user/www/letters/news/6B69C5/a.gif")));
        EXPECT_EQ(r.count(QStringLiteral("STOR index.html")), 0);
        EXPECT_EQ(r.count(QStringLiteral("STOR VexSend.pm")), 0);
    }
    {
        GuardedRun r;
        r.setup.writeKanet({{QStringLiteral("06"), QStringLiteral("cgi-nope")}});
        r.prompter.answer(QStringLiteral("2216"), platform::Answer::Cancel);
        r.run();
        EXPECT_EQ(r.count(QStringLiteral("STOR")), 0);
        EXPECT_TRUE(r.view.statuses.contains(r.entry(21)));
        EXPECT_TRUE(r.sender.sendCancelled());
    }
}

} // namespace

namespace {

// The send as the link sees it: a window that records the questions, and a
// stop flag.
struct LinkContext : SendContext {
    RecordingView view;
    bool stopped = false;
    bool aborted() const override { return stopped; }
    void AbortSend() override { stopped = true; }
    SenderView* window() const override { return const_cast<RecordingView*>(&view); }
    void statusLine(const QString&) override { }
    QString statusCaption(int) const override { return QString(); }
    QString SenderMessageText(int n) const override { return QString::number(n); }
    void windowMessage(const QString&, const QString&) override { }
    void errorFrame() override { }
    void oneSecondWait(bool) override { }
    void NoteInSendLog(const QString&) override { }
};

} // namespace

// The retry helper on a live link: it ends at the first success, asks after
// `limit` failures, and stops without a further try when the send stops or
// the link is dropped (a countdown that answers "go on" drops it for a
// reconnect).
TEST(GuardedFtp, RetryWhileLinkUpEndsAtSuccessStopAndLostLink)
{
    TimeScale fast{0.01};
    FakeFtpServer server;
    LinkContext send;
    const FtpLinkSettings settings{QStringLiteral("127.0.0.1"),
                                   QString::number(server.port()),
                                   QStringLiteral("user"),
                                   QStringLiteral("pw"),
                                   QString(),
                                   QString(),
                                   1};
    QObject owner;
    GuardedFtp link(send, settings, &owner);
    ASSERT_TRUE(link.OpenFtpSession(1));
    ASSERT_TRUE(link.linkUp());

    int tries = 0;
    EXPECT_TRUE(link.retryWhileLinkUp([&]() { return ++tries == 3; }, 5, QStringLiteral("q")));
    EXPECT_EQ(tries, 3);
    EXPECT_TRUE(send.view.questions.isEmpty());

    // The send stops during a failed try: no further try and no question.
    tries = 0;
    EXPECT_FALSE(link.retryWhileLinkUp(
        [&]() {
            ++tries;
            send.stopped = true;
            return false;
        },
        5, QStringLiteral("q")));
    EXPECT_EQ(tries, 1);
    EXPECT_TRUE(send.view.questions.isEmpty());
    EXPECT_TRUE(link.linkUp());
    send.stopped = false;

    // Two failures reach the question; "go on" drops the link for a
    // reconnect, which ends the tries.
    send.view.answers = {SenderView::Countdown::GoOn};
    tries = 0;
    EXPECT_FALSE(link.retryWhileLinkUp([&]() { return ++tries > 5; }, 2, QStringLiteral("q")));
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(send.view.questions, QStringList{QStringLiteral("q")});
    EXPECT_FALSE(link.linkUp());
    EXPECT_FALSE(link.retryWhileLinkUp([&]() { return ++tries > 0; }, 2, QStringLiteral("q")));
    EXPECT_EQ(tries, 2);
}
