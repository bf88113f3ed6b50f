#include "FakeHttpServer.h"
#include "FtpdProcess.h"
#include "SenderFixture.h"
#include "transport/KaSender.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qptest;

namespace {

struct FolderRun {
    SenderSetup setup;
    ScriptedPrompter prompter;
    TimeScale fast{0.01};
    FtpdProcess ftpd;
    FakeHttpServer http;
    RecordingView view;
    KaSender sender;

    explicit FolderRun(const QString& chmod = QStringLiteral("755"))
    {
        QDir().mkpath(ftpd.home() + QStringLiteral("/cgi-bin"));
        setup.writeKanet({
            {QStringLiteral("00"), QStringLiteral("127.0.0.1")},
            {QStringLiteral("01"), QString::number(ftpd.port())},
            {QStringLiteral("02"), FtpdProcess::user()},
            {QStringLiteral("03"), QStringLiteral("plain:") + FtpdProcess::password()},
            {QStringLiteral("04"), QStringLiteral("\\")},
            {QStringLiteral("05"), QStringLiteral("news")},
            {QStringLiteral("06"), QStringLiteral("cgi-bin")},
            {QStringLiteral("07"), chmod},
            {QStringLiteral("08"), QStringLiteral("http://127.0.0.1:%1").arg(http.port())},
            {QStringLiteral("09"), QStringLiteral("#!/usr/bin/perl")},
            {QStringLiteral("10"), QStringLiteral("/usr/sbin/sendmail")},
            {QStringLiteral("11"), QStringLiteral("3")},
            {QStringLiteral("13"), QStringLiteral("me@example.com")},
            {QStringLiteral("P"), QStringLiteral("1")},
        });
        setup.makeJob(3, 2);
        SenderSetup::useTestCodec(sender);
        sender.SetSendJob({setup.letter, QStringLiteral("L"), QStringLiteral("S"), 6, QString()});
        sender.LoadStatusCaptions();
    }
    void run()
    {
        sender.SetSenderMode(1);
        sender.InitSender(&view);
        sender.RunSender();
    }
    bool onServer(const QString& relative) const
    {
        return QFile::exists(ftpd.home() + QLatin1Char('/') + relative);
    }
};

TEST(ServerFolders, FileSetsGoToTheirFolders)
{
    FolderRun r;
    ASSERT_TRUE(r.ftpd.started());
    // Names are sorted into sets by what they contain, in any letter case.
    r.setup.home.write(QStringLiteral("web/upl/EXTRA.PL"), "#!/usr/bin/perl\r\n");
    r.setup.home.write(QStringLiteral("web/upl/notes.plan.txt"), "plan\r\n");
    r.setup.home.write(QStringLiteral("web/upl/pic.gif.html"), "both\r\n");
    r.setup.home.write(QStringLiteral("web/upl/readme.txt"), "neither\r\n");
    r.http.responses = {FakeHttpServer::ok("NOK 600\r\n")}; // keep the job on the server
    r.prompter.answer(QStringLiteral("2230"), platform::Answer::Ok);
    r.run();
    const QString pictures = QStringLiteral("news/6B69C5/");
    const QString script = QStringLiteral("cgi-bin/news/");
    for (const char* name : {"a.gif", "b.jpg", "pic.gif.html"})
        EXPECT_TRUE(r.onServer(pictures + QString::fromLatin1(name))) << name;
    for (const char* name : {"index.html", "000001.pack", "000003.pack", "vexsend.pl", "vexsend.ini",
                             "EXTRA.PL", "notes.plan.txt", "pic.gif.html"})
        EXPECT_TRUE(r.onServer(script + QString::fromLatin1(name))) << name;
    for (const char* name : {"packindex", "readme.txt", "a.gif", "sendjob.rec"})
        EXPECT_FALSE(r.onServer(script + QString::fromLatin1(name))) << name;
    EXPECT_FALSE(r.onServer(pictures + QStringLiteral("index.html")));
    // The access rights follow every name with ".pl" in it.
    EXPECT_TRUE(
        QFileInfo(r.ftpd.home() + QLatin1Char('/') + script + QStringLiteral("EXTRA.PL")).permissions()
        & QFile::ExeOwner);
    EXPECT_TRUE(
        QFileInfo(r.ftpd.home() + QLatin1Char('/') + script + QStringLiteral("notes.plan.txt")).permissions()
        & QFile::ExeOwner);
    EXPECT_FALSE(
        QFileInfo(r.ftpd.home() + QLatin1Char('/') + script + QStringLiteral("index.html")).permissions()
        & QFile::ExeOwner);
}

TEST(ServerFolders, CleanUpKeepsCopiesAndEmptiesTheScriptFolder)
{
    FolderRun r{QString()};
    ASSERT_TRUE(r.ftpd.started());
    // A copy in sav from an earlier job is replaced.
    r.setup.home.write(QStringLiteral("sav/vexsend.ini"), "old\r\n");
    r.http.responses = {FakeHttpServer::ok("OK 200\r\n")};
    r.run();
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("9"));
    for (const char* name : {"vexsend.ini", "000001.pack", "000002.pack", "000003.pack"})
        EXPECT_TRUE(QFile::exists(r.setup.sav() + QLatin1Char('/') + QString::fromLatin1(name))) << name;
    EXPECT_TRUE(r.setup.home.read(QStringLiteral("sav/vexsend.ini")).contains("send_id="));
    EXPECT_FALSE(QFile::exists(r.setup.sav() + QStringLiteral("/index.html")));
    EXPECT_FALSE(QDir(r.ftpd.home() + QStringLiteral("/cgi-bin/news")).exists());
    EXPECT_TRUE(r.onServer(QStringLiteral("news/6B69C5/a.gif")));
}

TEST(ServerFolders, UnwritableSavLeavesTheFilesOnTheServer)
{
    FolderRun r;
    ASSERT_TRUE(r.ftpd.started());
    // sav is a file, not a folder: no copy can be written there (also as root).
    QDir(r.setup.sav()).removeRecursively();
    r.setup.home.write(QStringLiteral("sav"), "not a folder");
    r.http.responses = {FakeHttpServer::ok("OK 200\r\n")};
    r.run();
    // Nothing whose copy could not be kept is deleted.
    EXPECT_TRUE(r.onServer(QStringLiteral("cgi-bin/news/vexsend.ini")));
    EXPECT_TRUE(r.onServer(QStringLiteral("cgi-bin/news/000001.pack")));
    EXPECT_FALSE(r.onServer(QStringLiteral("cgi-bin/news/index.html")));
}

} // namespace
