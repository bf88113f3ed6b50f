#include "FakeFtpServer.h"
#include "FakeHttpServer.h"
#include "FtpdProcess.h"
#include "SenderFixture.h"
#include "frame/DivuDudezo.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "frame/SendStatus.h"
#include "transport/FtpCertificatePins.h"
#include "transport/KaSender.h"
#include "transport/PerlFileAndIniFile0100.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

using namespace qptest;

namespace {

// The engine against a real FTP server and a scripted start script.
struct EngineRun {
    SenderSetup setup;
    ScriptedPrompter prompter;
    TimeScale fast{0.01};
    FtpdProcess ftpd;
    FakeHttpServer http;
    RecordingView view;
    KaSender sender;

    EngineRun()
    {
        QDir().mkpath(ftpd.home() + QStringLiteral("/cgi-bin"));
        http.probeAnswers = {FakeHttpServer::ok("NOK 600\r\n")};
        setup.writeKanet({
            {QStringLiteral("00"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("01"), QString::number(ftpd.port())},
            {QStringLiteral("02"), FtpdProcess::user()},
            {QStringLiteral("03"), QStringLiteral("plain:") + FtpdProcess::password()},
            {QStringLiteral("04"), QStringLiteral("/")},
            {QStringLiteral("05"), QStringLiteral("news")},
            {QStringLiteral("06"), QStringLiteral("/cgi-bin/")},
            {QStringLiteral("07"), QStringLiteral("755")},
            {QStringLiteral("08"), QStringLiteral("http://127.0.0.1:%1/").arg(http.port())},
            {QStringLiteral("09"), QStringLiteral("/usr/bin/perl")},
            {QStringLiteral("10"), QStringLiteral("/usr/sbin/sendmail")},
            {QStringLiteral("11"), QStringLiteral("3")},
            {QStringLiteral("12"), QStringLiteral("0")},
            {QStringLiteral("13"), QStringLiteral("me@example.com")},
            {QStringLiteral("P"), QStringLiteral("1")},
        });
        setup.makeJob(2, 3);
        SenderSetup::useTestCodec(sender);
        sender.SetSendJob(
            {setup.letter, QStringLiteral("Spring issue"), QStringLiteral("Spring news"), 6, QString()});
        sender.LoadStatusCaptions();
    }
    void run(qint16 mode = 1)
    {
        sender.SetSenderMode(mode);
        sender.InitSender(&view);
        sender.RunSender();
    }
    QString server(const QString& relative) const { return ftpd.home() + QLatin1Char('/') + relative; }
    static QString text(int code) { return LangLong(QString::number(code)); }
    // The send.log's steps in order.
    QList<int> loggedSteps() const
    {
        QList<int> steps;
        for (const QByteArray& line : setup.sendLog().split('\n'))
            if (line.startsWith("Status: "))
                steps << line.mid(8, line.indexOf(' ', 8) - 8).toInt();
        return steps;
    }
};

// A reply of the start script that handled `handled` (position, address,
// status) and ends with `tail`.
QByteArray replyOf(const QList<std::tuple<int, const char*, const char*>>& handled, const QByteArray& tail)
{
    QByteArray body = "Mode: 2\r\n1\r\n";
    for (const auto& [i, address, status] : handled)
        body += "Divududezo (" + QByteArray::number(i) + ") sent to: " + address + "\r\nStatus: " + status + "\r\n"
            + address + "=" + status + "\r\n";
    return body + "2\r\n" + tail;
}

const QByteArray kFault = "0\r\nThe mailer /usr/sbin/sendmial could not be started: No such file or directory\r\n"
                          "NOK 401 mailer fault\r\n";

QStringList inOrder(const QStringList& all, const QStringList& wanted)
{
    QStringList found;
    qsizetype from = 0;
    for (const QString& w : wanted) {
        const qsizetype at = all.indexOf(w, from);
        if (at < 0)
            break;
        found << w;
        from = at + 1;
    }
    return found;
}

TEST(SendEngine, FullSendUploadsMailsBatchByBatchAndCleansUp)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    r.http.responses = {FakeHttpServer::ok("Mode: 2\r\n1\r\n2\r\n0\r\nNOK 400 rock n roll\r\n"),
                        FakeHttpServer::ok("Mode: 2\r\n1\r\n2\r\n1\r\nJob completed.\r\nOK 200\r\n")};
    r.run();
    EXPECT_EQ(r.sender.requestCount(), 2);
    EXPECT_TRUE(r.http.request.contains("POST /cgi-bin/news/vexsend.pl HTTP/1.1\r\n"));
    EXPECT_TRUE(r.http.request.contains("v=0100&send_ID=" + r.sender.jobCode().toLatin1()));
    EXPECT_EQ(r.sender.jobCode().size(), 20);
    EXPECT_EQ(r.loggedSteps(), (QList<int>{1, 3, 5, 7, 9}));
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("9"));
    // Pictures stay; the script folder is gone; copies are in sav.
    EXPECT_EQ(QFile(r.server(QStringLiteral("news/6B69C5/a.gif"))).size(), 3006);
    EXPECT_TRUE(QFile::exists(r.server(QStringLiteral("news/6B69C5/b.jpg"))));
    EXPECT_FALSE(QFile::exists(r.server(QStringLiteral("news/6B69C5/index.html"))));
    EXPECT_FALSE(QDir(r.server(QStringLiteral("cgi-bin/news"))).exists());
    EXPECT_TRUE(QFile::exists(r.setup.sav() + QStringLiteral("/vexsend.ini")));
    EXPECT_TRUE(QFile::exists(r.setup.sav() + QStringLiteral("/000002.pack")));
    EXPECT_FALSE(QFile::exists(r.setup.upl() + QLatin1Char('/') + SendJobRecordName()));
    EXPECT_FALSE(QFile::exists(ProgramDir + QStringLiteral("/dirlist.ftp")));
    const QStringList wanted
        = {r.text(2019), r.text(2037), QString(),    r.text(2020), r.text(2021), r.text(2022),
           r.text(2021), r.text(2023), r.text(2024), r.text(2025), QString(),    r.text(2026)};
    EXPECT_EQ(inOrder(r.view.statuses, wanted), wanted);
    EXPECT_EQ(r.view.frames.last(), 1);
    EXPECT_FALSE(r.view.cancelEnabled);
    EXPECT_EQ(r.view.closes, 1);
}

TEST(SendEngine, UploadSetsAndStartScript)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    r.http.responses = {FakeHttpServer::ok("NOK 600\r\n")};
    r.prompter.answer(QStringLiteral("2230"), platform::Answer::Ok);
    r.run();
    // Unconfirmed: the job stays on the server, whole.
    const QString script = r.server(QStringLiteral("cgi-bin/news/"));
    const JobFileNames& names = r.sender.jobFileNames();
    for (const QString& name : {names.page(), names.batch(1), names.batch(2), QStringLiteral("vexsend.pl"),
                                names.settings(), QStringLiteral("ZintelBasic.pm"), QStringLiteral("VexSend.pm"),
                                QStringLiteral("ZinMail.pm")})
        EXPECT_TRUE(QFile::exists(script + name)) << qPrintable(name);
    for (const char* name : {"000001.pack", "vexsend.ini"})
        EXPECT_FALSE(QFile::exists(script + QString::fromLatin1(name))) << name;
    // index.html is the empty page that a folder listing shows, not the letter.
    QFile index(script + QStringLiteral("index.html"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_EQ(index.readAll().trimmed(), EmptyIndexText().toLatin1().trimmed());
    EXPECT_FALSE(QFile::exists(script + QStringLiteral("packindex")));
    EXPECT_FALSE(QFile::exists(script + SendJobRecordName()));
    EXPECT_FALSE(QFile::exists(script + QStringLiteral("a.gif")));
    EXPECT_TRUE(QFileInfo(script + QStringLiteral("vexsend.pl")).permissions() & QFile::ExeOwner);
    QFile pl(script + QStringLiteral("vexsend.pl"));
    ASSERT_TRUE(pl.open(QIODevice::ReadOnly));
    EXPECT_EQ(pl.readLine(), QByteArray("#!/usr/bin/perl\n"));
    EXPECT_EQ(r.sender.requestCount(), 1);
    EXPECT_EQ(r.loggedSteps(), (QList<int>{1, 3, 5, 7}));
    SendJobRecord record;
    ASSERT_TRUE(ReadSendJobRecord(r.setup.upl(), record));
    EXPECT_EQ(record.jobCode, r.sender.jobCode());
    EXPECT_EQ(record.jobName, names.jobName());
    EXPECT_FALSE(record.confirmed);
    ASSERT_EQ(r.prompter.messages().size(), 1);
    EXPECT_TRUE(r.prompter.messages()[0].text.endsWith(QStringLiteral("NOK 600")));
}

TEST(SendEngine, FailedRequestsAreRetriedAndBoundedThenResumeCompletes)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    const QList<QByteArray> error500 = {"HTTP/1.1 500 Internal Server Error\r\n\r\n"};
    // A 500, a batch, then the server fails for good.
    r.http.responses = {error500, FakeHttpServer::ok("NOK 400 rock n roll\r\n"),       error500,
                        error500, FakeHttpServer::ok("garbage without a status word"), error500,
                        error500};
    r.prompter.answer(QStringLiteral("2230"), platform::Answer::Ok);
    r.run();
    EXPECT_EQ(r.sender.requestCount(), 7); // one, the batch (resets the count), then five failures
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("7"));
    EXPECT_TRUE(QDir(r.server(QStringLiteral("cgi-bin/news"))).exists());

    // The server works again: the resume mails and cleans up, with the same job code.
    const QString code = r.sender.jobCode();
    r.http.responses = {FakeHttpServer::ok("OK 200\r\n")};
    r.http.answered = 0;
    r.http.request.clear();
    KaSender resume;
    SenderSetup::useTestCodec(resume);
    resume.LoadStatusCaptions();
    RecordingView view;
    resume.SetSenderMode(2);
    resume.InitSender(&view);
    resume.RunSender();
    EXPECT_EQ(resume.jobCode(), code);
    EXPECT_EQ(resume.jobFileNames().jobName(), r.sender.jobFileNames().jobName());
    EXPECT_EQ(resume.requestCount(), 1);
    EXPECT_TRUE(r.http.request.contains("send_ID=" + code.toLatin1()));
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("9"));
    EXPECT_FALSE(QDir(r.server(QStringLiteral("cgi-bin/news"))).exists());
    EXPECT_FALSE(QFile::exists(r.setup.upl() + QLatin1Char('/') + SendJobRecordName()));
    EXPECT_TRUE(view.statuses.contains(r.text(2040)));
}

// A mailer fault on the server is retried with the pause and gives up after
// five in a row, unless a request mailed someone before its fault; giving up
// shows the cause the server named and leaves the job to a resume.
TEST(SendEngine, MailerFaultsAreRetriedAndTheCauseIsShownWhenTheSendGivesUp)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    const auto fault = FakeHttpServer::ok(replyOf({}, kFault));
    r.http.responses = {fault, FakeHttpServer::ok(replyOf({{1, "reader1@example.com", "1"}}, kFault)),
                        fault, fault, fault, fault};
    r.prompter.answer(QStringLiteral("2230"), platform::Answer::Ok);
    r.run();
    EXPECT_EQ(r.sender.requestCount(), 6); // the request that mailed someone starts the count again
    // A pause after each but the last, named for the fault and the next try.
    const QStringList pauses = r.view.statuses.filter(r.text(2587).section(QLatin1Char('('), 0, 0));
    EXPECT_EQ(pauses,
              (QStringList{r.text(2587).arg(2).arg(5), r.text(2587).arg(2).arg(5), r.text(2587).arg(3).arg(5),
                           r.text(2587).arg(4).arg(5), r.text(2587).arg(5).arg(5)}));
    EXPECT_EQ(r.view.statuses.count(r.text(2022)), 0);
    ASSERT_EQ(r.prompter.messages().size(), 1);
    EXPECT_EQ(r.prompter.messages()[0].text,
              r.text(2230) + QStringLiteral("\r\nThe mailer /usr/sbin/sendmial could not be started: No such file or directory"));
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("7"));
    EXPECT_TRUE(QDir(r.server(QStringLiteral("cgi-bin/news"))).exists());
    SendJobRecord record;
    EXPECT_TRUE(ReadSendJobRecord(r.setup.upl(), record));
}

// The end of a job tells how many of how many were mailed and which were
// not, with the server's reason: in the last status, send.log and a message.
TEST(SendEngine, TheCountsAndTheAddressesNotMailedReachTheUser)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    r.http.responses = {
        FakeHttpServer::ok(replyOf({{1, "reader1@example.com", "1"}, {2, "reader2@example.com", "1"},
                                    {3, "reader3@example.com", "1"}},
                                   "1\r\nNOK 400 rock n roll\r\n")),
        FakeHttpServer::ok(replyOf({{1, "reader4@example.com", "1"}}, kFault)),
        FakeHttpServer::ok(replyOf({{2, "reader5@example.com", "0 - mailer exit status 75"},
                                    {3, "reader6@example.com", "1"}},
                                   "1\r\nJob completed.\r\nOK 200\r\n"))};
    r.prompter.answer(QStringLiteral("2243"), platform::Answer::Ok);
    r.run();
    const QString counts = r.text(2241).arg(5).arg(6).arg(1);
    EXPECT_EQ(r.view.statuses.last(), counts);
    ASSERT_EQ(r.prompter.messages().size(), 1);
    EXPECT_EQ(r.prompter.messages()[0].text, counts + QStringLiteral("\r\n\r\n") + r.text(2243)
                                                 + QStringLiteral("\r\nreader5@example.com - mailer exit status 75"));
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("9"));
    EXPECT_TRUE(r.setup.sendLog().endsWith("E-mail addresses: 6\r\n"
                                           "Mailed: 5 of 6 E-mail addresses, not mailed: 1\r\n"
                                           "Not mailed: reader5@example.com - mailer exit status 75\r\n\r\n"))
        << r.setup.sendLog().constData();
}

// Statuses no reply showed (a request stopped on the server and taken up by
// the next) come from the copies of the batch files fetched in the
// clean-up. When nobody was mailed the letter keeps the state it had before
// the job, and nothing is left to resume.
TEST(SendEngine, NobodyMailedLeavesTheLetterAsItWas)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    SaveLetterIndexValue(r.setup.letter, QStringLiteral("Send"), QStringLiteral("9"));
    SaveLetterIndexValue(r.setup.letter, QStringLiteral("SendDate"), QStringLiteral("2026-01-02"));
    SaveLetterIndexValue(r.setup.letter, QStringLiteral("SendTime"), QStringLiteral("10:11"));
    WriteSendStatus(r.setup.letter, 1, 6); // the send preparation of this job
    // The server's batch files get their statuses while the job is mailed.
    r.view.onStatus = [&r](const QString& text) {
        if (text != r.text(2021))
            return;
        for (int b = 1; b <= 2; ++b) {
            QFile pack(r.server(QStringLiteral("cgi-bin/news/") + r.sender.jobFileNames().batch(b)));
            if (!pack.open(QIODevice::Append))
                return;
            for (int k = 3 * b - 2; k <= 3 * b; ++k)
                pack.write("reader" + QByteArray::number(k) + "@example.com=0 - incorrect email adress\r\n");
        }
    };
    r.http.responses = {FakeHttpServer::ok("Mode: 2\r\n1\r\n2\r\n1\r\nJob completed.\r\nOK 200\r\n")};
    r.prompter.answer(QStringLiteral("2243"), platform::Answer::Ok);
    r.run();
    ASSERT_EQ(r.prompter.messages().size(), 1);
    EXPECT_TRUE(r.prompter.messages()[0].text.startsWith(r.text(2242)));
    EXPECT_TRUE(r.prompter.messages()[0].text.contains(QStringLiteral("reader6@example.com - incorrect email adress")));
    EXPECT_EQ(r.view.statuses.last(), r.text(2241).arg(0).arg(6).arg(6));
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("9")); // as before the job
    EXPECT_EQ(r.setup.letterValue("SendDate"), QStringLiteral("2026-01-02"));
    EXPECT_EQ(r.setup.letterValue("SendTime"), QStringLiteral("10:11"));
    EXPECT_EQ(r.loggedSteps().last(), 7); // no step 9 in the log
    EXPECT_TRUE(r.setup.sendLog().contains("Nobody was mailed: the letter is not marked as sent."));
    EXPECT_FALSE(QFile::exists(r.setup.upl() + QLatin1Char('/') + SendJobRecordName()));
    EXPECT_FALSE(QDir(r.server(QStringLiteral("cgi-bin/news"))).exists());
}

TEST(SendEngine, AlreadyCompletedCountsAsConfirmed)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    r.http.responses = {FakeHttpServer::ok("Mode: 2\r\nNOK 601 job comlpleted already\r\n")};
    r.run();
    EXPECT_EQ(r.sender.requestCount(), 1);
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("9"));
    EXPECT_FALSE(r.view.statuses.contains(r.text(2024)));
}

TEST(SendEngine, CancelInEachPhaseStoresItsStep)
{
    const struct {
        int atText;
        const char* stored;
        QList<int> steps;
    } cases[] = {
        {2019, "1", {1}},             // before the upload began: nothing stored
        {2037, "4", {1, 3, 4}},       // during the upload
        {2021, "6", {1, 3, 5, 7, 6}}, // during the mailing
        {2025, "8", {1, 3, 5, 7, 8}}, // during the clean-up
    };
    for (const auto& c : cases) {
        EngineRun r;
        ASSERT_TRUE(r.ftpd.started());
        r.http.responses = {FakeHttpServer::ok("OK 200\r\n")};
        const QString at = r.text(c.atText);
        bool pressed = false;
        r.view.onStatus = [&](const QString& text) {
            if (text == at && !pressed) {
                pressed = true;
                r.sender.CancelSend();
            }
        };
        r.run();
        EXPECT_TRUE(pressed) << c.atText;
        EXPECT_EQ(r.setup.letterValue("Send"), QString::fromLatin1(c.stored)) << c.atText;
        EXPECT_EQ(r.loggedSteps(), c.steps) << c.atText;
        EXPECT_TRUE(r.sender.sendCancelled());
        EXPECT_TRUE(r.view.statuses.contains(r.text(2030))) << c.atText;
        EXPECT_FALSE(r.view.statuses.contains(r.text(2026))) << c.atText;
        EXPECT_EQ(r.view.closes, 1);
        // send.log says why, and whether the job waits on the server.
        const QString log = QString::fromLatin1(r.setup.sendLog());
        EXPECT_TRUE(log.contains(r.text(2590).arg(r.text(2030)))) << c.atText;
        const bool onServer = c.atText == 2021 || c.atText == 2025;
        EXPECT_TRUE(log.contains(r.text(onServer ? 2591 : 2592))) << c.atText << log.toStdString();
        if (c.atText == 2021) {
            EXPECT_LE(r.sender.requestCount(), 0);
        }
    }
}

// A send that cannot go names the setting to mend, uploads nothing and keeps
// step 1.
TEST(SendEngine, IncompleteSettingsNameTheFieldAndKeepStepOne)
{
    const struct {
        const char* key;
        const char* value;
        const char* code;
        const char* named;
    } cases[] = {
        {"06", "", "2401", "CGI-BIN folder"},
        {"10", "", "2401", "Sendmail path"},
        {"08", "", "2401", "Home page address"},
        {"13", "", "2401", "Sender e-mail address"},
        {"13", "news at example.org", "2402", "Sender e-mail address: news at example.org"},
    };
    for (const auto& c : cases) {
        EngineRun r;
        r.setup.writeKanet({{QLatin1String(c.key), QLatin1String(c.value)}});
        r.prompter.answer(QLatin1String(c.code), platform::Answer::Ok);
        r.run();
        ASSERT_FALSE(r.prompter.messages().isEmpty()) << c.key;
        EXPECT_TRUE(r.prompter.messages().last().text.endsWith(QStringLiteral("\r\n\r\n") + QLatin1String(c.named)))
            << r.prompter.messages().last().text.toStdString();
        EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("1"));
        EXPECT_EQ(r.loggedSteps(), (QList<int>{1}));
        EXPECT_EQ(r.view.closes, 1);
        EXPECT_EQ(r.sender.requestCount(), 0);
        EXPECT_EQ(QDir(r.ftpd.home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"cgi-bin"})
            << c.key;
    }

    // A settings file without any key: the prompt asks, then the first field.
    EngineRun bare;
    bare.setup.home.write(QStringLiteral("data/kanet"), "[FTP]\r\n");
    bare.prompter.answer(QStringLiteral("2401"), platform::Answer::Ok);
    bare.run();
    EXPECT_EQ(bare.view.passwordAsked, 1);
    ASSERT_FALSE(bare.prompter.messages().isEmpty());
    EXPECT_TRUE(bare.prompter.messages().last().text.endsWith(QStringLiteral("\r\n\r\nFTP host")));
    EXPECT_EQ(bare.setup.letterValue("Send"), QStringLiteral("1"));
    EXPECT_EQ(bare.sender.requestCount(), 0);
}

// A job without recipients is refused before the upload and leaves nothing
// to resume.
TEST(SendEngine, JobWithoutRecipientsIsRefusedBeforeTheUpload)
{
    EngineRun r;
    r.sender.SetSendJob({r.setup.letter, QStringLiteral("Spring issue"), QStringLiteral("Spring news"), 0, QString()});
    r.prompter.answer(QStringLiteral("2403"), platform::Answer::Ok);
    r.run();
    EXPECT_EQ(r.prompter.messageKeys(), QStringList{"2403"});
    EXPECT_EQ(r.sender.requestCount(), 0);
    EXPECT_EQ(QDir(r.ftpd.home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"cgi-bin"});
    EXPECT_FALSE(QFile::exists(r.setup.upl() + QLatin1Char('/') + SendJobRecordName()));
}

TEST(SendEngine, PasswordFromThePromptStoredOnlyProtected)
{
    {
        EngineRun r;
        r.setup.writeKanet({{QStringLiteral("03"), QString()}, {QStringLiteral("06"), QString()}});
        r.view.typedPassword = QStringLiteral("typed pw");
        r.view.storePassword = true;
        r.prompter.answer(QStringLiteral("2401"), platform::Answer::Ok);
        r.run();
        EXPECT_EQ(r.view.passwordAsked, 1);
        EXPECT_TRUE(r.setup.home.read(QStringLiteral("data/kanet")).contains("03=plain:typed pw\r\n"));
    }
    {
        // A stored value that does not decrypt: the prompt asks; nothing is stored.
        EngineRun r;
        r.setup.writeKanet(
            {{QStringLiteral("03"), QStringLiteral("#garbled")}, {QStringLiteral("06"), QString()}});
        r.view.typedPassword = QStringLiteral("once");
        r.prompter.answer(QStringLiteral("2401"), platform::Answer::Ok);
        r.run();
        EXPECT_EQ(r.view.passwordAsked, 1);
        EXPECT_TRUE(r.setup.home.read(QStringLiteral("data/kanet")).contains("03=#garbled\r\n"));
    }
    {
        // No encoder: a typed password is never stored in plain text.
        EngineRun r;
        r.sender.setPasswordCodec(nullptr, nullptr);
        r.setup.writeKanet({{QStringLiteral("03"), QString()}, {QStringLiteral("06"), QString()}});
        r.view.typedPassword = QStringLiteral("secret");
        r.view.storePassword = true;
        r.prompter.answer(QStringLiteral("2401"), platform::Answer::Ok);
        r.run();
        EXPECT_FALSE(r.setup.home.read(QStringLiteral("data/kanet")).contains("secret"));
    }
}

TEST(SendEngine, ServerCheckFetchesAndRemovesWhatAJobLeft)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    r.http.responses = {FakeHttpServer::ok("NOK 600\r\n")};
    r.prompter.answer(QStringLiteral("2230"), platform::Answer::Ok);
    r.run();
    ASSERT_TRUE(QFile::exists(r.server(QStringLiteral("cgi-bin/news/") + r.sender.jobFileNames().settings())));

    KaSender check;
    SenderSetup::useTestCodec(check);
    check.LoadStatusCaptions();
    check.SetSendJob(
        {r.setup.letter, QStringLiteral("Spring issue"), QStringLiteral("Spring news"), 6, QString()});
    RecordingView view;
    check.SetSenderMode(3);
    check.InitSender(&view);
    check.RunSender();
    EXPECT_EQ(view.passwordAsked, 0);
    EXPECT_EQ(check.requestCount(), 0);
    EXPECT_FALSE(QDir(r.server(QStringLiteral("cgi-bin/news"))).exists());
    EXPECT_TRUE(QFile::exists(r.setup.sav() + QStringLiteral("/vexsend.ini")));
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("1"));
    EXPECT_TRUE(view.statuses.contains(r.text(2043)));
}

// The start script is asked with a request that mails nothing, before the
// upload and before the mailing, and the send goes by what comes back.
TEST(SendEngine, ProbeAnswersAreReadByWhatTheServerDidWithTheScript)
{
    const struct {
        const char* result;
        const char* raw;
        const char* body;
        ProbeVerdict verdict;
        int status;
        const char* target;
    } cases[] = {
        {"1 OK", "HTTP/1.1 200 OK\r\n\r\nNOK 600\r\n", "NOK 600\r\n", ProbeVerdict::Script, 200, ""},
        {"1 OK", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\nNOK 600\r\n", "NOK 600\r\n",
         ProbeVerdict::Script, 200, ""},
        // The file itself came back: the web server does not run .pl files.
        {"1 OK", "HTTP/1.1 200 OK\r\n\r\n#!/usr/bin/perl\nuse VexSend;\r\n",
         "#!/usr/bin/perl\nuse FindBin; use lib $FindBin::Bin;\r\nuse VexSend;\r\n"
         "my $object = VexSend->new('abc.ini');\r\nNOK 600\r\n",
         ProbeVerdict::ShownAsFile, 200, ""},
        {"0 HTTP 405 Method Not Allowed from x", "HTTP/1.1 405 Method Not Allowed\r\n\r\n", "",
         ProbeVerdict::ShownAsFile, 405, ""},
        {"0 HTTP 403 Forbidden from x", "HTTP/1.1 403 Forbidden\r\n\r\n", "", ProbeVerdict::Denied, 403, ""},
        {"0 HTTP 500 Internal Server Error from x", "HTTP/1.0 500 Internal Server Error\r\n\r\n", "",
         ProbeVerdict::Denied, 500, ""},
        {"0 HTTP 301 Moved Permanently from x, moved to https://h.example/cgi-bin/news/vexsend.pl",
         "HTTP/1.1 301 Moved Permanently\r\nLocation: https://h.example/cgi-bin/news/vexsend.pl\r\n\r\n", "",
         ProbeVerdict::Redirect, 301, "https://h.example/cgi-bin/news/vexsend.pl"},
        {"0 HTTP 307 Temporary Redirect from x", "HTTP/1.1 307 Temporary Redirect\r\nlocation:  /elsewhere \r\n\r\n",
         "", ProbeVerdict::Redirect, 307, "/elsewhere"},
        {"0 HTTP 404 Not Found from x", "HTTP/1.1 404 Not Found\r\n\r\n", "", ProbeVerdict::Other, 404, ""},
        // A page of the host instead of the script's answer.
        {"1 OK", "HTTP/1.1 200 OK\r\n\r\n<html>Welcome</html>", "<html>Welcome</html>", ProbeVerdict::Other, 200, ""},
        {"0 Connection failure", "", "", ProbeVerdict::Other, 0, ""},
        {"0 Incomplete HTTP Response", "HTTP/1.1 200 OK\r\nContent-Length: 90\r\n\r\nNOK 600\r\n", "NOK 600\r\n",
         ProbeVerdict::Other, 200, ""},
    };
    for (const auto& c : cases) {
        const QString body = QString::fromLatin1(c.body);
        const ProbeAnswer a = ReadProbeAnswer(QString::fromLatin1(c.result), QString::fromLatin1(c.raw), body,
                                              StatusWordOf(body));
        EXPECT_EQ(a.verdict, c.verdict) << c.raw;
        EXPECT_EQ(a.status, c.status) << c.raw;
        EXPECT_EQ(a.target, QString::fromLatin1(c.target)) << c.raw;
    }
    EXPECT_FALSE(ProbeRequestBody().contains(QStringLiteral("send_ID")));
}

// Before anything is uploaded, a script address that redirects (http to
// https included) stops the send, naming where it leads.
TEST(SendEngine, RedirectingScriptAddressStopsTheSendBeforeTheUpload)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    const QByteArray target = "https://127.0.0.1/cgi-bin/news/vexsend.pl";
    r.http.probeAnswers = {{"HTTP/1.1 301 Moved Permanently\r\nLocation: " + target + "\r\nContent-Length: 0\r\n\r\n"}};
    r.prompter.answer(QStringLiteral("2543"), platform::Answer::Ok);
    r.run();
    EXPECT_EQ(r.http.probes, 1);
    EXPECT_EQ(r.http.answered, 0);
    ASSERT_EQ(r.prompter.messages().size(), 1);
    EXPECT_TRUE(r.prompter.messages()[0].text.contains(QString::fromLatin1(target)));
    EXPECT_TRUE(QDir(r.server(QStringLiteral("cgi-bin"))).isEmpty());
    EXPECT_FALSE(QDir(r.server(QStringLiteral("news"))).exists());
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("1"));
    EXPECT_TRUE(r.setup.sendLog().contains(target));
}

// A host that refuses the folder while the deny rule is there (it cannot
// read the file, or allows no access rules in it) loses the rule, the
// send.log says so with the status, and the script is asked once more.
TEST(SendEngine, HostThatRefusesTheDenyRuleLosesItAndTheScriptIsAskedAgain)
{
    for (const QByteArray& status : {QByteArray("403 Forbidden"), QByteArray("500 Internal Server Error")}) {
        EngineRun r;
        ASSERT_TRUE(r.ftpd.started());
        const QString rule = r.server(QStringLiteral("cgi-bin/news/.htaccess"));
        bool ruleAtMailing = true;
        r.http.probeAnswers = {{"HTTP/1.1 404 Not Found\r\n\r\n"}, {"HTTP/1.1 " + status + "\r\n\r\n"},
                               FakeHttpServer::ok("NOK 600\r\n")};
        r.http.responses = {FakeHttpServer::ok("Mode: 2\r\nOK 200\r\n")};
        r.view.onStatus = [&](const QString& text) {
            if (text == r.text(2021) && r.http.answered == 0)
                ruleAtMailing = QFile::exists(rule);
        };
        r.run();
        EXPECT_EQ(r.http.probes, 3) << status.constData();
        EXPECT_EQ(r.sender.requestCount(), 1);
        EXPECT_FALSE(ruleAtMailing) << status.constData();
        EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("9"));
        const QString note = r.text(2540).arg(status.left(3).toInt());
        EXPECT_TRUE(QString::fromLatin1(r.setup.sendLog()).contains(note)) << status.constData();
    }
}

// A web server that hands out the start script's text: nothing is mailed,
// the user is told what to set up, none of the job's own files went up, and
// what was uploaded for it leaves the host.
TEST(SendEngine, ScriptShownAsAFileStopsTheSendAndRemovesTheJob)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    QString script;
    r.http.probeAnswers = {{"HTTP/1.1 404 Not Found\r\n\r\n"}};
    r.view.onStatus = [&](const QString& text) {
        // Once the start script is up, the server hands out the file.
        if (text == LangStr(QStringLiteral("2545")) && script.isEmpty()) {
            QFile f(r.server(QStringLiteral("cgi-bin/news/vexsend.pl")));
            if (f.open(QIODevice::ReadOnly))
                script = QString::fromLatin1(f.readAll());
            r.http.probeAnswers = {FakeHttpServer::ok(script.toLatin1())};
        }
    };
    r.prompter.answer(QStringLiteral("2541"), platform::Answer::Ok);
    r.run();
    ASSERT_FALSE(script.isEmpty());
    EXPECT_EQ(r.http.answered, 0);
    EXPECT_EQ(r.sender.requestCount(), 0);
    ASSERT_EQ(r.prompter.messages().size(), 1);
    EXPECT_EQ(r.prompter.messages()[0].text, r.text(2541));
    const QString folder = r.server(QStringLiteral("cgi-bin/news"));
    EXPECT_TRUE(!QDir(folder).exists() || QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << qPrintable(QDir(folder).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')));
    EXPECT_FALSE(QFile::exists(r.setup.upl() + QLatin1Char('/') + SendJobRecordName()));
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("1"));
    EXPECT_TRUE(QString::fromLatin1(r.setup.sendLog()).contains(r.text(2541)));
    EXPECT_FALSE(script.contains(r.sender.jobFileNames().jobName()));
}

// A refused rights change on the start script is in send.log, and the
// message for the HTTP 500 that follows names it as the likely cause. The
// deny rule was not the cause: it is back at once. None of the job's own
// files went up, so nothing is left to resume.
TEST(SendEngine, RefusedScriptRightsAreNamedAsTheCauseOfAnHttp500)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    r.setup.writeKanet({{QStringLiteral("07"), QStringLiteral("999")}}); // refused by the server
    const QByteArray error = "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/html\r\n\r\n"
                             "<html><head>\n<title>500 Internal Server Error</title>\n</head></html>\n";
    r.http.probeAnswers = {{"HTTP/1.1 404 Not Found\r\n\r\n"}, {error}};
    r.prompter.answer(QStringLiteral("2660"), platform::Answer::Ok);
    r.run();
    EXPECT_EQ(r.http.answered, 0);
    EXPECT_EQ(r.http.probes, 3);
    const QString log = QString::fromLatin1(r.setup.sendLog());
    EXPECT_TRUE(log.contains(LangStr(QStringLiteral("2450")) + QStringLiteral(" 999 vexsend.pl"))) << qPrintable(log);
    ASSERT_EQ(r.prompter.messages().size(), 1);
    const QString message = r.prompter.messages()[0].text;
    EXPECT_TRUE(message.startsWith(r.text(2660)));
    // The web server's own words: its status line and the body's first line.
    EXPECT_TRUE(
        message.contains(QStringLiteral("HTTP/1.1 500 Internal Server Error\r\n500 Internal Server Error")))
        << qPrintable(message);
    EXPECT_TRUE(message.contains(r.text(2542)));
    EXPECT_TRUE(message.contains(r.text(2661)));
    EXPECT_TRUE(log.contains(QStringLiteral("HTTP/1.1 500 Internal Server Error")));
    EXPECT_FALSE(log.contains(r.text(2540).arg(500)));
    EXPECT_TRUE(log.contains(r.text(2661)));
    // Not "resume later": nothing of the job's own was uploaded.
    EXPECT_FALSE(log.contains(r.text(2589)));
    EXPECT_EQ(r.view.statuses.last(), r.text(2664));
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("1"));
    EXPECT_FALSE(QFile::exists(r.setup.upl() + QLatin1Char('/') + SendJobRecordName()));
    EXPECT_FALSE(
        QFile::exists(r.server(QStringLiteral("cgi-bin/news/")) + r.sender.jobFileNames().settings()));
}

TEST(SendEngine, StatusWordsAndScriptAddresses)
{
    const struct {
        const char* reply;
        const char* word;
    } words[] = {
        {"Mode: 2\r\n1\r\nNOK 400 rock n roll\r\n", "NOK 400"},
        {"Job completed.\r\nOK 200\r\n\r\n", "OK 200"},
        {"ok 200", "OK 200"},
        {"NOK 601 job comlpleted already", "NOK 601"},
        {"2\r\n0\r\nThe mailer /x ended with exit status 75\r\nNOK 401 mailer fault\r\n", "NOK 401"},
        {"Left (2) refused by the mailer: a@b.c - mailer exit status 67\r\nNOK 402 only addresses the mailer "
         "refuses are left\r\n",
         "NOK 402"},
        {"OK 200\r\nsomething after", ""},
        {"status: NOK 400", ""},
        {"NOK 6000", ""},
        {"", ""},
    };
    for (const auto& w : words)
        EXPECT_EQ(StatusWordOf(QString::fromLatin1(w.reply)), QString::fromLatin1(w.word)) << w.reply;
    const struct {
        const char* home;
        const char* cgi;
        const char* folder;
        const char* url;
    } urls[] = {
        {"http://example.com/", "/cgi-bin/", "news", "http://example.com/cgi-bin/news/vexsend.pl"},
        {"http://example.com", "cgi-bin", "/news/", "http://example.com/cgi-bin/news/vexsend.pl"},
        {"https://example.com/site/", "\\cgi-bin\\", "a\\b",
         "https://example.com/site/cgi-bin/a/b/vexsend.pl"},
    };
    for (const auto& u : urls)
        EXPECT_EQ(KaSender::JoinScriptUrl(QString::fromLatin1(u.home), QString::fromLatin1(u.cgi),
                                          QString::fromLatin1(u.folder), QStringLiteral("vexsend.pl")),
                  QString::fromLatin1(u.url));
    const QString code = NewJobCode();
    EXPECT_EQ(code.size(), 20);
    EXPECT_NE(code[0], QLatin1Char('0'));
    EXPECT_NE(code, NewJobCode());
}

} // namespace

namespace {

// A resume starts from the record in the upload folder, as the send window does.
struct ResumeRun {
    KaSender sender;
    RecordingView view;
    explicit ResumeRun(qint16 mode)
    {
        SenderSetup::useTestCodec(sender);
        sender.LoadStatusCaptions();
        sender.SetSenderMode(mode);
        sender.InitSender(&view);
        sender.RunSender();
    }
};

// The entries of a settings file as the server reads them (its last value of a key wins nothing:
// a repeated key is one value of two lines, so each key must stand once).
QMap<QString, QStringList> entriesOf(const QString& text)
{
    QMap<QString, QStringList> entries;
    bool inEntries = false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (!inEntries) {
            inEntries = line.contains(QLatin1Char('['));
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            entries[line.left(eq)] << line.mid(eq + 1);
    }
    return entries;
}

} // namespace

// A resume's settings: today's values in place, the server's progress and
// batch index kept as the server wrote them, each key once, the server's
// line ends; a file of another job (or none) is not rewritten.
TEST(ResumeSettings, TodaysValuesInPlaceProgressKept)
{
    const QString code = QStringLiteral("12345678901234567890");
    // As the server rewrites it: sorted, LF line ends, a key the server added.
    const QString host
        = QStringLiteral("This is an automatically generated file.\n[newsletter]\n"
                         "1=job-000001.pack\n2=job-000002.pack\ncompleted=0\ncurrent_patch=2\n"
                         "mailer_refusals=job-000002.pack 1 2\nnews_server=/usr/sbin/sendmial\n"
                         "news_subject=Spring news\nnews_sender=old@example.com\n"
                         "patch_count=2\nsend_fail=1\nsend_id=")
        + code + QStringLiteral("\nsend_max=3\nsend_succe=3\nv=0100\n");
    const auto today = JobSettingsEntries(code, QStringLiteral("50"), QStringLiteral("new@example.com"),
                                          QStringLiteral("/usr/sbin/sendmail"),
                                          QStringLiteral("Spring news 2"), QStringLiteral("0"),
                                          QStringLiteral("new@example.com"), QStringLiteral("job.html"));
    const QString text = RewriteJobSettings(host, today, code);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains(QLatin1Char('\r')));
    EXPECT_TRUE(text.startsWith(QStringLiteral("This is an automatically generated file.\n[newsletter]\n")));
    const auto entries = entriesOf(text);
    for (const auto& [key, value] : today)
        EXPECT_EQ(entries.value(key), QStringList{value}) << key.toStdString();
    const QMap<QString, QString> progress = {
        {"1", "job-000001.pack"}, {"2", "job-000002.pack"},
        {"completed", "0"},       {"current_patch", "2"},
        {"patch_count", "2"},     {"send_fail", "1"},
        {"send_succe", "3"},      {"mailer_refusals", "job-000002.pack 1 2"},
    };
    for (auto it = progress.begin(); it != progress.end(); ++it)
        EXPECT_EQ(entries.value(it.key()), QStringList{it.value()}) << it.key().toStdString();

    // Without the letter's subject at hand the server's stays; a repeated key
    // of the program's becomes one.
    auto noSubject = today;
    noSubject.removeIf([](const auto& e) { return e.first == QLatin1String("news_subject"); });
    const QString twice = host + QStringLiteral("news_server=/bin/false\n");
    EXPECT_EQ(entriesOf(RewriteJobSettings(twice, noSubject, code)).value(QStringLiteral("news_server")),
              QStringList{QStringLiteral("/usr/sbin/sendmail")});
    EXPECT_EQ(entriesOf(RewriteJobSettings(host, noSubject, code)).value(QStringLiteral("news_subject")),
              QStringList{QStringLiteral("Spring news")});
    // CR LF stays CR LF.
    QString crlf = host;
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    EXPECT_EQ(RewriteJobSettings(crlf, today, code).count(QStringLiteral("\r\n")),
              RewriteJobSettings(crlf, today, code).count(QLatin1Char('\n')));
    // Not this job's settings: nothing to rewrite.
    EXPECT_TRUE(RewriteJobSettings(host, today, QStringLiteral("99999999999999999999")).isEmpty());
    EXPECT_TRUE(RewriteJobSettings(QStringLiteral("send_id=") + code, today, code).isEmpty());
    EXPECT_TRUE(RewriteJobSettings(QString(), today, code).isEmpty());
}

// A mailer path typed wrong and mended in the settings: the resume takes the
// server's settings file, puts today's mailer path in it, keeps the progress
// the server recorded, and uploads it before its first request.
TEST(SendEngine, ResumeRewritesTheJobSettingsWithTodaysValuesKeepingProgress)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    r.setup.writeKanet({{QStringLiteral("10"), QStringLiteral("/usr/sbin/sendmial")}});
    const auto fault = FakeHttpServer::ok(replyOf({}, kFault));
    r.http.responses = {fault, fault, fault, fault, fault};
    r.prompter.answer(QStringLiteral("2230"), platform::Answer::Ok);
    r.run();
    ASSERT_EQ(r.setup.letterValue("Send"), QStringLiteral("7"));
    const QString onServer = r.server(QStringLiteral("cgi-bin/news/") + r.sender.jobFileNames().settings());
    // What the server recorded meanwhile: the first batch done, three mailed.
    {
        QFile f(onServer);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Line ends as the upload left them.
        const QByteArray text = f.readAll().replace("send_succe=0", "send_succe=3") + "current_patch=2\n";
        f.close();
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    r.setup.writeKanet({{QStringLiteral("10"), QStringLiteral("/usr/sbin/sendmail")},
                        {QStringLiteral("13"), QStringLiteral("editor@example.com")}});
    r.http.responses = {
        FakeHttpServer::ok(replyOf({{1, "reader4@example.com", "1"}}, "1\r\nJob completed.\r\nOK 200\r\n"))};
    r.prompter.answer(QStringLiteral("2243"), platform::Answer::Ok); // the others were not in this reply
    ResumeRun resume(2);
    // The server's copy, fetched into sav by the clean-up (the scripted
    // server changes nothing in it).
    const QByteArray uploaded = r.setup.home.read(QStringLiteral("sav/vexsend.ini"));
    ASSERT_FALSE(uploaded.isEmpty());
    const auto entries = entriesOf(QString::fromLatin1(uploaded));
    EXPECT_EQ(entries.value(QStringLiteral("news_server")), QStringList{"/usr/sbin/sendmail"});
    EXPECT_EQ(entries.value(QStringLiteral("news_sender")), QStringList{"editor@example.com"});
    EXPECT_EQ(entries.value(QStringLiteral("news_subject")), QStringList{"Spring news"});
    EXPECT_EQ(entries.value(QStringLiteral("current_patch")), QStringList{"2"});
    EXPECT_EQ(entries.value(QStringLiteral("send_succe")), QStringList{"3"});
    EXPECT_EQ(entries.value(QStringLiteral("send_id")), QStringList{r.sender.jobCode()});
    EXPECT_EQ(resume.sender.requestCount(), 1);
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("9"));
    const QString log = QString::fromLatin1(r.setup.sendLog());
    EXPECT_TRUE(log.contains(r.text(2595))) << log.toStdString();
    // The first run's end says why, in words.
    EXPECT_TRUE(log.contains(r.text(2590).arg(r.text(2230))));
    EXPECT_TRUE(log.contains(r.text(2591)));
}

// A resume that cannot read the job's settings on the server sends nothing
// and keeps the job; the statuses during the faults name them.
TEST(SendEngine, MailerFaultPausesAreNamedAndAResumeWithoutTheServersSettingsSendsNothing)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    const auto fault = FakeHttpServer::ok(replyOf({}, kFault));
    r.http.responses = {fault, fault, fault, fault, fault};
    r.prompter.answer(QStringLiteral("2230"), platform::Answer::Ok);
    r.run();
    for (int next = 2; next <= 5; ++next)
        EXPECT_TRUE(r.view.statuses.contains(r.text(2587).arg(next).arg(5))) << next;
    EXPECT_FALSE(r.view.statuses.contains(r.text(2023)));
    EXPECT_FALSE(r.view.statuses.contains(r.text(2026)));
    EXPECT_EQ(r.view.statuses.last(), r.text(2589));

    QFile::remove(r.server(QStringLiteral("cgi-bin/news/") + r.sender.jobFileNames().settings()));
    r.http.responses = {FakeHttpServer::ok("OK 200\r\n")};
    r.prompter.answer(QStringLiteral("2581"), platform::Answer::Ok);
    ResumeRun resume(2);
    EXPECT_EQ(resume.sender.requestCount(), 0);
    EXPECT_EQ(r.prompter.messageKeys().last(), QStringLiteral("2581"));
    SendJobRecord record;
    EXPECT_TRUE(ReadSendJobRecord(r.setup.upl(), record));
    EXPECT_TRUE(r.setup.sendLog().contains(r.text(2596).toLatin1()));
}

// "No" to the resume: the job is fetched into sav and removed from the
// server, and only then forgotten; a server that cannot be reached keeps the
// record for another try.
// Only addresses the mailer refuses are left ("NOK 402"): the send ends as
// not finished, names them with the mailer's status in a question and in
// send.log, and the user either keeps the send for a resume (No, also the
// answer of Escape) or ends it: the job leaves the server and those
// addresses are listed as not mailed.
TEST(SendEngine, OnlyAddressesTheMailerRefusesLeftAskToEndOrKeepTheSend)
{
    const QByteArray left
        = "0\r\nLeft (2) refused by the mailer: reader5@example.com - mailer exit status 67\r\n"
          "The mailer /usr/sbin/sendmail ended with exit status 67\r\n"
          "NOK 402 only addresses the mailer refuses are left\r\n";
    for (const platform::Answer answer : {platform::Answer::No, platform::Answer::Yes}) {
        SCOPED_TRACE(answer == platform::Answer::Yes ? "ended" : "kept");
        EngineRun r;
        ASSERT_TRUE(r.ftpd.started());
        // The server's batch files as its mailing leaves them.
        r.view.onStatus = [&r](const QString& text) {
            if (text != r.text(2021))
                return;
            for (int b = 1; b <= 2; ++b) {
                QFile pack(r.server(QStringLiteral("cgi-bin/news/") + r.sender.jobFileNames().batch(b)));
                if (!pack.open(QIODevice::Append))
                    return;
                for (int k = 3 * b - 2; k <= 3 * b; ++k)
                    if (k != 5)
                        pack.write("reader" + QByteArray::number(k) + "@example.com=1\r\n");
                if (b == 2)
                    pack.write("pending=2:1:67\r\n");
            }
        };
        r.http.responses = {FakeHttpServer::ok(replyOf({{1, "reader1@example.com", "1"},
                                                        {2, "reader2@example.com", "1"},
                                                        {3, "reader3@example.com", "1"}},
                                                       "1\r\nNOK 400 rock n roll\r\n")),
                            FakeHttpServer::ok(replyOf(
                                {{1, "reader4@example.com", "1"}, {3, "reader6@example.com", "1"}}, left))};
        r.prompter.answer(QStringLiteral("2680"), answer);
        if (answer == platform::Answer::Yes)
            r.prompter.answer(QStringLiteral("2243"), platform::Answer::Ok);
        r.run();
        EXPECT_EQ(r.sender.requestCount(), 2);
        const QStringList keys = r.prompter.messageKeys();
        ASSERT_FALSE(keys.isEmpty());
        EXPECT_EQ(keys[0], QStringLiteral("2680"));
        EXPECT_EQ(r.prompter.messages()[0].text,
                  r.text(2680) + QStringLiteral("\r\nreader5@example.com - mailer exit status 67\r\n\r\n")
                      + QStringLiteral("The mailer /usr/sbin/sendmail ended with exit status 67\r\n\r\n")
                      + r.text(2681));
        const QByteArray log = r.setup.sendLog();
        EXPECT_TRUE(log.contains(r.text(2682).toLatin1()
                                 + "\r\n"
                                   "Refused by the mailer: reader5@example.com - mailer exit status 67\r\n"))
            << log.constData();
        const QString folder = r.server(QStringLiteral("cgi-bin/news"));
        SendJobRecord record;
        if (answer == platform::Answer::No) {
            EXPECT_EQ(keys.size(), 1);
            EXPECT_EQ(r.view.statuses.last(), r.text(2589));
            EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("7"));
            EXPECT_TRUE(QDir(folder).exists());
            EXPECT_TRUE(ReadSendJobRecord(r.setup.upl(), record));
            EXPECT_FALSE(log.contains("Not mailed:"));
        } else {
            EXPECT_EQ(keys, (QStringList{QStringLiteral("2680"), QStringLiteral("2243")}));
            EXPECT_EQ(r.prompter.messages()[1].text,
                      r.text(2241).arg(5).arg(6).arg(1) + QStringLiteral("\r\n\r\n") + r.text(2243)
                          + QStringLiteral("\r\nreader5@example.com - mailer exit status 67"));
            EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("9")); // the letter reached five
            EXPECT_FALSE(QDir(folder).exists());
            EXPECT_FALSE(ReadSendJobRecord(r.setup.upl(), record));
            EXPECT_TRUE(log.contains(r.text(2683).toLatin1()));
            EXPECT_TRUE(log.contains("Mailed: 5 of 6 E-mail addresses, failed: 0, not mailed: 1\r\n"))
                << log.constData();
            EXPECT_TRUE(log.contains("Not mailed: reader5@example.com - mailer exit status 67\r\n"))
                << log.constData();
            EXPECT_EQ(r.view.statuses.last(), r.text(2585));
        }
    }
}

TEST(SendEngine, DeclinedResumeRemovesTheJobFromTheServerThenForgetsIt)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    r.http.responses = {FakeHttpServer::ok("NOK 600\r\n")};
    r.prompter.answer(QStringLiteral("2230"), platform::Answer::Ok);
    r.run();
    const QString folder = r.server(QStringLiteral("cgi-bin/news"));
    ASSERT_TRUE(QFile::exists(folder + QLatin1Char('/') + r.sender.jobFileNames().settings()));

    // The server is not reachable: said, and the record stays.
    const QString port = QString::number(r.ftpd.port());
    r.setup.writeKanet({{QStringLiteral("00"), QStringLiteral("127.0.0.1")}});
    SendJobRecord record;
    ASSERT_TRUE(ReadSendJobRecord(r.setup.upl(), record));
    record.port = QStringLiteral("1"); // nothing listens there
    ASSERT_TRUE(SaveSendJobRecord(r.setup.upl(), record));
    r.prompter.setFailOnUnexpected(false);
    {
        ResumeRun refused(4);
        EXPECT_TRUE(r.prompter.messageKeys().contains(QStringLiteral("2586")));
        EXPECT_TRUE(ReadSendJobRecord(r.setup.upl(), record));
        EXPECT_TRUE(QDir(folder).exists());
        EXPECT_EQ(refused.sender.requestCount(), 0);
    }

    record.port = port;
    ASSERT_TRUE(SaveSendJobRecord(r.setup.upl(), record));
    ResumeRun declined(4);
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_TRUE(QFile::exists(r.setup.sav() + QStringLiteral("/vexsend.ini")));
    EXPECT_FALSE(ReadSendJobRecord(r.setup.upl(), record));
    EXPECT_EQ(declined.sender.requestCount(), 0);
    EXPECT_EQ(declined.view.statuses.last(), r.text(2585));
    const QByteArray log = r.setup.sendLog();
    EXPECT_TRUE(log.contains(r.text(2593).toLatin1()));
    EXPECT_TRUE(log.contains(r.text(2594).toLatin1()));
    EXPECT_TRUE(log.contains(r.text(2585).toLatin1()));
    // The server's copies show nobody handled: nobody was mailed, and said so.
    EXPECT_TRUE(log.contains("Mailed: 0 of 6 E-mail addresses, failed: 0, not mailed: 6\r\n"))
        << log.constData();
    EXPECT_TRUE(log.contains("Not mailed: reader6@example.com - ")) << log.constData();
}

// A job whose upload was stopped before it completed (no request was sent)
// and whose files are not on the host: ended, it reports nobody mailed.
TEST(SendEngine, DeclinedJobThatNeverUploadedReportsNobodyMailed)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    r.http.responses = {FakeHttpServer::ok("NOK 600\r\n")};
    r.prompter.answer(QStringLiteral("2230"), platform::Answer::Ok);
    r.run();
    const QString folder = r.server(QStringLiteral("cgi-bin/news/"));
    for (const QString& name :
         QDir(folder).entryList({r.sender.jobFileNames().jobName() + QStringLiteral("*")}))
        ASSERT_TRUE(QFile::remove(folder + name));
    WriteSendStatus(r.setup.letter, 3, 6);
    r.prompter.setFailOnUnexpected(false);
    ResumeRun declined(4);
    EXPECT_EQ(declined.view.statuses.last(), r.text(2585));
    const QByteArray log = r.setup.sendLog();
    EXPECT_TRUE(log.contains("Mailed: 0 of 6 E-mail addresses, failed: 0, not mailed: 6\r\n"))
        << log.constData();
}

// A resume whose start script the host refuses (a Perl line made wrong since
// the send began): the deny rule is removed for the second question and put
// back at once, since it was not the cause; the job stays protected and
// recorded, and the resume after mending the line finishes it.
TEST(SendEngine, ResumeRefusedByTheHostPutsTheRuleBackAndKeepsTheJob)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    r.http.responses = {FakeHttpServer::ok("NOK 600\r\n")};
    r.prompter.answer(QStringLiteral("2230"), platform::Answer::Ok);
    r.run();
    ASSERT_EQ(r.setup.letterValue("Send"), QStringLiteral("7"));
    const QString folder = r.server(QStringLiteral("cgi-bin/news/"));
    const QString settings = folder + r.sender.jobFileNames().settings();
    r.setup.writeKanet({{QStringLiteral("09"), QStringLiteral("/usr/bin/perk")}});
    r.http.probeAnswers = {{"HTTP/1.1 500 Internal Server Error\r\n\r\n"}};
    r.prompter.answer(QStringLiteral("2660"), platform::Answer::Ok);
    {
        ResumeRun refused(2);
        EXPECT_EQ(refused.sender.requestCount(), 0);
    }
    EXPECT_TRUE(r.setup.home.read(QStringLiteral("web/upl/vexsend.pl")).startsWith("#!/usr/bin/perk\n"));
    QFile script(folder + QStringLiteral("vexsend.pl"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    EXPECT_TRUE(script.readAll().startsWith("#!/usr/bin/perk")); // the start script with today's line
    script.close();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral(".htaccess")));
    EXPECT_TRUE(QFile::exists(settings));
    const QString message = r.prompter.messages().last().text;
    EXPECT_TRUE(message.startsWith(r.text(2660)));
    EXPECT_TRUE(message.contains(r.text(2661)));
    EXPECT_FALSE(message.contains(r.text(2665))); // the job's own files are there
    SendJobRecord record;
    EXPECT_TRUE(ReadSendJobRecord(r.setup.upl(), record));
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("7"));

    // Mended: the start script is put back with the right line and the job ends.
    r.setup.writeKanet({{QStringLiteral("09"), QStringLiteral("/usr/bin/perl")}});
    r.http.probeAnswers = {FakeHttpServer::ok("NOK 600\r\n")};
    r.http.responses = {FakeHttpServer::ok("Mode: 2\r\nOK 200\r\n")};
    ResumeRun mended(2);
    EXPECT_EQ(mended.sender.requestCount(), 1);
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("9"));
    EXPECT_FALSE(QDir(folder).exists());
}

// A host whose CGI runs the script as a user who may not write the job's
// files: named as such, not "resume later".
TEST(SendEngine, ScriptThatMayNotWriteTheJobsFilesIsNamed)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    r.http.responses = {FakeHttpServer::ok(
        "Mode: 2\r\nError: the job lock cannot be taken: /srv/cgi-bin/news/x.lck: Permission denied\r\n")};
    r.prompter.answer(QStringLiteral("2671"), platform::Answer::Ok);
    r.run();
    ASSERT_FALSE(r.prompter.messages().isEmpty());
    EXPECT_TRUE(r.prompter.messages().last().text.contains(QStringLiteral("Permission denied")));
    EXPECT_EQ(r.view.statuses.last(), r.text(2672));
    EXPECT_FALSE(r.setup.sendLog().contains(r.text(2589).toLatin1()));
}

// The host's settings file is fetched with a size limit: one far larger than
// any job's is not read, and the job is not resumed from it.
TEST(SendEngine, ResumeDoesNotFetchAnOversizedSettingsFile)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    r.http.responses = {FakeHttpServer::ok("NOK 600\r\n")};
    r.prompter.answer(QStringLiteral("2230"), platform::Answer::Ok);
    r.run();
    const QString name = r.sender.jobFileNames().settings();
    {
        QFile f(r.server(QStringLiteral("cgi-bin/news/")) + name);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray(2 * 1024 * 1024, 'x'));
    }
    const QByteArray local = r.setup.home.read(QStringLiteral("web/upl/") + name);
    r.prompter.answer(QStringLiteral("2581"), platform::Answer::Ok);
    ResumeRun resume(2);
    EXPECT_EQ(resume.sender.requestCount(), 0);
    EXPECT_EQ(r.setup.home.read(QStringLiteral("web/upl/") + name), local);
    EXPECT_TRUE(r.setup.sendLog().contains(r.text(2596).toLatin1()));
}

// An ended job keeps who was mailed: the clean-up fetches the progress file
// (who a stopped request mailed) with the batch files before it removes
// anything, and send.log, the final message and the status list in sav name
// the mailed, the failed and those not mailed.
TEST(SendEngine, EndedJobListsWhoWasMailedFailedAndNotMailed)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    r.http.responses = {FakeHttpServer::ok("NOK 600\r\n")};
    r.prompter.answer(QStringLiteral("2230"), platform::Answer::Ok);
    r.run();
    const JobFileNames names = r.sender.jobFileNames();
    const QString folder = r.server(QStringLiteral("cgi-bin/news/"));
    // What the server recorded: reader1 in the batch file, reader2 and
    // reader3 only in the progress file of a request that was killed.
    {
        QFile batch(folder + names.batch(1));
        ASSERT_TRUE(batch.open(QIODevice::Append));
        batch.write("next_start=1\nreader1@example.com=1\n");
    }
    {
        QFile progress(folder + names.progress());
        ASSERT_TRUE(progress.open(QIODevice::WriteOnly));
        progress.write("send_id=" + r.sender.jobCode().toLatin1() + "\nfile=" + names.batch(1).toLatin1()
                       + "\nsend_succe=1\nsend_fail=0\nnext_start=1\n[progress]\n2=1\n"
                         "3=0 - incorrect email adress\n");
    }
    r.prompter.answer(QStringLiteral("2243"), platform::Answer::Ok);
    ResumeRun ended(4);
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_TRUE(r.setup.home.read(QStringLiteral("sav/news.progress")).contains("2=1"));
    EXPECT_EQ(
        r.setup.home.read(QStringLiteral("sav/addresses.txt")),
        QByteArray("reader1@example.com=1\r\nreader2@example.com=1\r\n"
                   "reader3@example.com=0 - incorrect email adress\r\nreader4@example.com=not mailed\r\n"
                   "reader5@example.com=not mailed\r\nreader6@example.com=not mailed\r\n"));
    const QString log = QString::fromLatin1(r.setup.sendLog());
    for (const char* line :
         {"Mailed: reader1@example.com", "Mailed: reader2@example.com",
          "Failed: reader3@example.com - incorrect email adress", "Not mailed: reader6@example.com"})
        EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line;
    ASSERT_FALSE(r.prompter.messages().isEmpty());
    const QString message = r.prompter.messages().last().text;
    EXPECT_TRUE(message.contains(r.text(2667).arg(2)
                                 + QStringLiteral("\r\nreader1@example.com\r\nreader2@example.com")))
        << qPrintable(message);
    EXPECT_TRUE(message.contains(r.text(2668).arg(1)));
    EXPECT_TRUE(message.contains(r.text(2669).arg(3)));
    SendJobRecord record;
    EXPECT_FALSE(ReadSendJobRecord(r.setup.upl(), record));
}

// Today's settings name another FTP server: the job cannot go on there; the
// user may end it where it started, or leave it.
TEST(SendEngine, ResumeOnAnotherServerOffersToEndTheJobWhereItStarted)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    r.http.responses = {FakeHttpServer::ok("NOK 600\r\n")};
    r.prompter.answer(QStringLiteral("2230"), platform::Answer::Ok);
    r.run();
    const QString folder = r.server(QStringLiteral("cgi-bin/news"));
    r.setup.writeKanet(
        {{QStringLiteral("01"), QStringLiteral("2121")}, {QStringLiteral("05"), QStringLiteral("letters")}});
    SendJobRecord record;

    r.prompter.answer(QStringLiteral("2582"), platform::Answer::No);
    ResumeRun left(2);
    EXPECT_EQ(left.sender.requestCount(), 0);
    EXPECT_TRUE(ReadSendJobRecord(r.setup.upl(), record));
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_TRUE(r.prompter.messages().last().text.contains(QStringLiteral("news")));
    EXPECT_EQ(r.prompter.messages().last().defaultButton, 1) << "Enter leaves the job on the host";

    r.prompter.answer(QStringLiteral("2582"), platform::Answer::Yes);
    r.prompter.answer(QStringLiteral("2243"), platform::Answer::Ok); // who was not mailed
    ResumeRun ended(2);
    EXPECT_EQ(ended.sender.requestCount(), 0);
    EXPECT_FALSE(ReadSendJobRecord(r.setup.upl(), record));
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_TRUE(r.setup.sendLog().contains(r.text(2597).toLatin1()));
    EXPECT_TRUE(r.setup.sendLog().contains("Mailed: 0 of 6 E-mail addresses, failed: 0, not mailed: 6\r\n"));
}

namespace {

// The commands of `server` that carry an account or a password.
QStringList loginLines(const FakeFtpServer& server)
{
    QStringList lines;
    for (const QString& line : server.commands)
        if (line.startsWith(QStringLiteral("USER")) || line.startsWith(QStringLiteral("PASS")))
            lines << line;
    return lines;
}

} // namespace

// A job recorded on one host and account, and today's settings name another
// host and account: ending it there (the declined resume, or Yes to 2582)
// asks for that account's password by host and account, and today's user
// name and password never reach that host. Cancel says what stays there.
TEST(SendEngine, WorkOnTheRecordedHostUsesOnlyThatHostsAccount)
{
    const struct {
        const char* name;
        qint16 mode;
        bool typed; // the old account's password given (else the prompt is cancelled)
        platform::Answer forget;
    } cases[] = {
        {"declined resume, password given", 4, true, platform::Answer::No},
        {"declined resume, prompt cancelled, record kept", 4, false, platform::Answer::No},
        {"Yes to 2582, password given", 2, true, platform::Answer::No},
        {"Yes to 2582, prompt cancelled, record forgotten", 2, false, platform::Answer::Yes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRun r;
        FakeFtpServer old;
        old.folders << QStringLiteral("/home/user/cgi-bin");
        // Today: another host and account, with a stored password.
        r.setup.writeKanet({{QStringLiteral("00"), QStringLiteral("localhost")},
                            {QStringLiteral("02"), QStringLiteral("newuser")},
                            {QStringLiteral("03"), QStringLiteral("plain:newsecret")}});
        SendJobRecord record;
        record.letterId = r.setup.letter;
        record.letterName = QStringLiteral("Spring issue");
        record.recipientCount = 6;
        record.jobCode = QStringLiteral("12345678901234567890");
        record.host = QStringLiteral("127.0.0.1");
        record.port = QString::number(old.port());
        record.rootFolder = QStringLiteral("/");
        record.newsFolder = QStringLiteral("news");
        record.cgiFolder = QStringLiteral("/cgi-bin/");
        record.user = QStringLiteral("olduser");
        ASSERT_TRUE(SaveSendJobRecord(r.setup.upl(), record));
        if (c.typed)
            r.view.otherHostPasswords.insert(QStringLiteral("127.0.0.1/olduser"),
                                             QStringLiteral("oldsecret"));
        if (c.mode == 2)
            r.prompter.answer(QStringLiteral("2582"), platform::Answer::Yes);
        if (!c.typed)
            r.prompter.answer(QStringLiteral("2753"), c.forget);
        // What the clean-up on the stand-in says is not this test's matter.
        r.prompter.setFailOnUnexpected(false);
        r.run(c.mode);

        EXPECT_EQ(r.view.passwordsAskedFor, QStringList{QStringLiteral("127.0.0.1/olduser")});
        EXPECT_EQ(r.view.passwordAsked, 0);
        const QStringList lines = loginLines(old);
        EXPECT_FALSE(lines.join(QLatin1Char('|')).contains(QStringLiteral("new")))
            << lines.join('|').toStdString();
        SendJobRecord kept;
        if (c.typed) {
            EXPECT_EQ(lines.value(0), QStringLiteral("USER olduser"));
            EXPECT_EQ(lines.value(1), QStringLiteral("PASS oldsecret"));
            continue;
        }
        EXPECT_TRUE(lines.isEmpty()) << lines.join('|').toStdString();
        const QString shown = r.prompter.messages().isEmpty() ? QString() : r.prompter.messages().last().text;
        EXPECT_TRUE(shown.contains(QStringLiteral("127.0.0.1"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("olduser"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("news"))) << shown.toStdString();
        EXPECT_TRUE(r.setup.sendLog().contains(r.text(2752).toLatin1()));
        EXPECT_EQ(ReadSendJobRecord(r.setup.upl(), kept), c.forget == platform::Answer::No);
    }
}

// The record keeps the account; a record on another host without one
// (older) never borrows today's.
TEST(SendEngine, TheRecordKeepsItsAccountAndOnlyAHostAndAccountChangeAsksForAnother)
{
    TempProgramFolder home{true};
    SendJobRecord r;
    r.letterId = QStringLiteral("6B69C5");
    r.jobCode = QStringLiteral("1");
    r.host = QStringLiteral("ftp.example.org");
    r.user = QStringLiteral("news");
    ASSERT_TRUE(SaveSendJobRecord(home.path(), r));
    SendJobRecord back;
    ASSERT_TRUE(ReadSendJobRecord(home.path(), back));
    EXPECT_EQ(back.user, QStringLiteral("news"));
    EXPECT_FALSE(SendJobAccountDiffers(back, QStringLiteral("FTP.example.org"), QStringLiteral("news")));
    EXPECT_TRUE(SendJobAccountDiffers(back, QStringLiteral("ftp.example.org"), QStringLiteral("other")));
    EXPECT_TRUE(SendJobAccountDiffers(back, QStringLiteral("ftp.example.net"), QStringLiteral("news")));
    back.user.clear();
    EXPECT_FALSE(SendJobAccountDiffers(back, QStringLiteral("ftp.example.org"), QStringLiteral("anyone")));
    EXPECT_TRUE(SendJobAccountDiffers(back, QStringLiteral("ftp.example.net"), QStringLiteral("anyone")));
    EXPECT_FALSE(
        SendJobAccountDiffers(SendJobRecord(), QStringLiteral("anywhere"), QStringLiteral("anyone")));
}

// send.log names what stopped the send: "cancelled" only for the user's
// Cancel (the password prompt's too, which is no "incomplete settings"), and
// a refused login, a host that cannot be reached, or a TLS stop by their
// own words.
TEST(SendEngine, SendLogNamesTheRealCauseOfAnInterruption)
{
    enum class Way { WrongPassword, Unreachable, TlsStop, PromptCancelled };
    const struct {
        const char* name;
        Way way;
        const char* code; // the box that comes (answered Ok or No)
        const char* cause;
    } cases[] = {
        {"a refused login", Way::WrongPassword, "", "530"},
        {"Unable to connect, answered No", Way::Unreachable, "2004", "Unable to connect"},
        {"AUTH TLS refused by a host that spoke TLS", Way::TlsStop, "2505", "534 Request denied"},
        {"the password prompt cancelled", Way::PromptCancelled, "", "The send was cancelled."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRun r;
        ASSERT_TRUE(r.ftpd.started());
        std::unique_ptr<FakeFtpServer> fake;
        switch (c.way) {
        case Way::WrongPassword:
            r.setup.writeKanet({{QStringLiteral("03"), QStringLiteral("plain:wrong")}});
            break;
        case Way::Unreachable:
            r.setup.writeKanet({{QStringLiteral("01"), QStringLiteral("1")}});
            break;
        case Way::TlsStop:
            fake = std::make_unique<FakeFtpServer>();
            fake->reply(QStringLiteral("FEAT"), "211-Features:\r\n AUTH TLS\r\n211 End\r\n");
            fake->reply(QStringLiteral("AUTH"), "534 Request denied for policy reasons.\r\n");
            ASSERT_TRUE(FtpCertificatePins(FtpCertificatePins::defaultPath())
                            .rememberTls(QStringLiteral("127.0.0.1"), fake->port()));
            r.setup.writeKanet({{QStringLiteral("01"), QString::number(fake->port())}});
            break;
        case Way::PromptCancelled:
            r.setup.writeKanet({{QStringLiteral("03"), QString()}});
            r.view.cancelPassword = true;
            break;
        }
        // Each run is a resume of the job a first send left on the server.
        SendJobRecord record;
        record.letterId = r.setup.letter;
        record.letterName = QStringLiteral("Spring issue");
        record.recipientCount = 6;
        record.jobCode = QStringLiteral("12345678901234567890");
        ASSERT_TRUE(SaveSendJobRecord(r.setup.upl(), record));
        const QString code = QString::fromLatin1(c.code);
        if (!code.isEmpty())
            r.prompter.answer(code,
                              code == QLatin1String("2004") ? platform::Answer::No : platform::Answer::Ok);
        r.prompter.setFailOnUnexpected(false);
        r.run(2);
        const QString log = QString::fromLatin1(r.setup.sendLog());
        const QString line
            = log.section(r.text(2590).section(QLatin1Char('%'), 0, 0), 1).section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(line.contains(QString::fromLatin1(c.cause))) << log.toStdString();
        EXPECT_EQ(r.sender.userCancelled(), c.way == Way::PromptCancelled);
        if (c.way != Way::PromptCancelled) {
            EXPECT_FALSE(line.contains(r.text(2030))) << log.toStdString();
        }
        EXPECT_FALSE(r.prompter.messageKeys().contains(QStringLiteral("2401")));
        EXPECT_FALSE(r.prompter.messageKeys().contains(QStringLiteral("2233")));
        EXPECT_EQ(r.sender.requestCount(), 0);
    }
}

// A full send while another job is recorded leaves that record as it is and
// uploads nothing; a resume after the job ended says so.
TEST(SendEngine, ARecordIsNeverOverwrittenAndAnEndedJobIsNotResumed)
{
    EngineRun r;
    ASSERT_TRUE(r.ftpd.started());
    SendJobRecord record;
    record.letterId = QStringLiteral("0A0A0A");
    record.letterName = QStringLiteral("Winter issue");
    record.recipientCount = 25;
    record.jobCode = QStringLiteral("98765432109876543210");
    record.host = QStringLiteral("127.0.0.1");
    record.user = FtpdProcess::user();
    ASSERT_TRUE(SaveSendJobRecord(r.setup.upl(), record));
    r.prompter.answer(QStringLiteral("2755"), platform::Answer::Ok);
    r.run(1);
    SendJobRecord kept;
    ASSERT_TRUE(ReadSendJobRecord(r.setup.upl(), kept));
    EXPECT_EQ(kept.jobCode, record.jobCode);
    EXPECT_EQ(kept.letterId, record.letterId);
    EXPECT_EQ(QDir(r.ftpd.home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"cgi-bin"});
    EXPECT_EQ(r.prompter.messageKeys(), QStringList{"2755"});

    RemoveSendJobRecord(r.setup.upl());
    ScriptedPrompter ended;
    ended.answer(QStringLiteral("2750"), platform::Answer::Ok);
    ResumeRun resume(2);
    EXPECT_EQ(ended.messageKeys(), QStringList{"2750"});
    EXPECT_EQ(resume.sender.requestCount(), 0);
}
