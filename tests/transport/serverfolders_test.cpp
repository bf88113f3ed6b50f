#include "FakeHttpServer.h"
#include "FtpdProcess.h"
#include "SenderFixture.h"
#include "serverscripts/PerlScriptPackages0100.h"
#include "transport/KaSender.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sys/stat.h>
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
        http.probeAnswers = {FakeHttpServer::ok("NOK 600\r\n")};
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

TEST(ServerFolders, FileSetsGoByExactNamesAndExtensions)
{
    FolderRun r;
    ASSERT_TRUE(r.ftpd.started());
    // Files that merely contain a set's text, and files that look like job
    // files but are not this job's, are not uploaded.
    for (const char* name : {"EXTRA.PL", "evil.pl", "notes.plan.txt", "pic.gif.html", "readme.txt",
                             "000009.pack", "vexsend.ini"})
        r.setup.home.write(QStringLiteral("web/upl/") + QString::fromLatin1(name), "foreign\r\n");
    r.setup.home.write(QStringLiteral("web/upl/x.pl.png"), "picture");
    r.http.responses = {FakeHttpServer::ok("NOK 600\r\n")}; // keep the job on the server
    r.prompter.answer(QStringLiteral("2230"), platform::Answer::Ok);
    r.run();
    const JobFileNames& names = r.sender.jobFileNames();
    ASSERT_TRUE(IsJobName(names.jobName()));
    const QString pictures = QStringLiteral("news/6B69C5/");
    const QString script = QStringLiteral("cgi-bin/news/");
    const QStringList pictureFolder = QDir(r.ftpd.home() + QLatin1Char('/') + pictures).entryList(QDir::Files);
    EXPECT_EQ(pictureFolder, (QStringList{QStringLiteral("a.gif"), QStringLiteral("b.jpg"), QStringLiteral("x.pl.png")}));
    QStringList scriptFolder
        = QDir(r.ftpd.home() + QLatin1Char('/') + script).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const PerlScriptPackage& module : PerlScriptPackageTable())
        scriptFolder.removeOne(module.name());
    QStringList expected = {QStringLiteral(".htaccess"), QStringLiteral("index.html"), names.batch(1),
                            names.batch(2), names.batch(3), names.page(), names.settings(),
                            QStringLiteral("vexsend.pl")};
    expected.sort();
    scriptFolder.sort();
    EXPECT_EQ(scriptFolder, expected);
    // The start script names the job's settings file; the settings name the
    // job's page and batch files.
    const QByteArray ini = r.setup.home.read(QStringLiteral("web/upl/") + names.settings());
    EXPECT_TRUE(r.setup.home.read(QStringLiteral("web/upl/vexsend.pl")).contains("VexSend->new('" + names.settings().toLatin1() + "')"));
    EXPECT_TRUE(ini.contains("news_letter_mdl=" + names.page().toLatin1() + "\r\n"));
    EXPECT_TRUE(ini.contains("\r\n3=" + names.batch(3).toLatin1() + "\r\n"));
    // The access rights go to the start script alone.
    const auto executable = [&](const QString& name) {
        return bool(QFileInfo(r.ftpd.home() + QLatin1Char('/') + script + name).permissions() & QFile::ExeOwner);
    };
    EXPECT_TRUE(executable(QStringLiteral("vexsend.pl")));
    EXPECT_FALSE(executable(names.settings()));
    EXPECT_FALSE(executable(names.page()));
}

// Under an FTP server that keeps new files private (umask 077), the files
// the web server itself reads get rights it can read: a rule file it cannot
// read closes the whole folder. The job files stay private.
TEST(ServerFolders, RuleFileIndexAndPageAreReadableUnderAPrivateUmask)
{
    const mode_t before = ::umask(077);
    FolderRun r;
    ::umask(before);
    ASSERT_TRUE(r.ftpd.started());
    r.http.responses = {FakeHttpServer::ok("NOK 600\r\n")}; // keep the job on the server
    r.prompter.answer(QStringLiteral("2230"), platform::Answer::Ok);
    r.run();
    const QString script = r.ftpd.home() + QStringLiteral("/cgi-bin/news/");
    const auto rights = [&](const QString& name) {
        return QFileInfo(script + name).permissions()
            & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther);
    };
    const QFileDevice::Permissions readable
        = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const JobFileNames& names = r.sender.jobFileNames();
    EXPECT_EQ(rights(QStringLiteral(".htaccess")), readable);
    EXPECT_EQ(rights(QStringLiteral("index.html")), readable);
    EXPECT_EQ(rights(names.page()), readable);
    EXPECT_EQ(rights(names.settings()), QFile::ReadOwner | QFile::WriteOwner);
    // The index shows nothing.
    QFile index(script + QStringLiteral("index.html"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QByteArray page = index.readAll();
    EXPECT_FALSE(page.contains(names.jobName().toLatin1()));
    EXPECT_TRUE(page.contains("<body></body>"));
}

// The deny rule lets the start script and pictures through (a picture
// folder may lie below the script folder) and nothing else.
TEST(ServerFolders, DenyRuleSparesTheStartScriptAndPicturesOnly)
{
    const QRegularExpression files(QStringLiteral("<FilesMatch \"([^\"]+)\">"));
    const QRegularExpressionMatch m = files.match(DenyRuleText());
    ASSERT_TRUE(m.hasMatch());
    const QRegularExpression denied(m.captured(1));
    ASSERT_TRUE(denied.isValid());
    for (const char* name : {"vexsend.pl", "sun.gif", "TREE.JPG", "a.jpeg", "b.png", "c.bmp", "d.ico", "e.mng"})
        EXPECT_FALSE(denied.match(QString::fromLatin1(name)).hasMatch()) << name;
    const JobFileNames names(NewJobName());
    for (const QString& name : {names.settings(), names.page(), names.batch(1), names.lock(), names.progress(),
                                QStringLiteral("index.html"), QStringLiteral("VexSend.pm"),
                                QStringLiteral("vexsend.pl.bak"), QStringLiteral("xvexsend.pl"),
                                QStringLiteral("sun.gif.ini"), QStringLiteral("vexsend.ini")})
        EXPECT_TRUE(denied.match(name).hasMatch()) << qPrintable(name);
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
    // The copies keep the fixed names, so a later job's replace them.
    EXPECT_EQ(QDir(r.setup.sav()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("000001.pack"), QStringLiteral("000002.pack"),
                           QStringLiteral("000003.pack"), QStringLiteral("vexsend.ini")}));
    EXPECT_TRUE(r.setup.home.read(QStringLiteral("sav/vexsend.ini")).contains("send_id="));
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
    const JobFileNames& names = r.sender.jobFileNames();
    EXPECT_TRUE(r.onServer(QStringLiteral("cgi-bin/news/") + names.settings()));
    EXPECT_TRUE(r.onServer(QStringLiteral("cgi-bin/news/") + names.batch(1)));
    EXPECT_FALSE(r.onServer(QStringLiteral("cgi-bin/news/") + names.page()));
}

} // namespace
