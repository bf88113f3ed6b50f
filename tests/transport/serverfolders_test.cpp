#include "FakeHttpServer.h"
#include "FtpdProcess.h"
#include "SenderFixture.h"
#include "frame/Lang.h"
#include "serverscripts/PerlScriptPackages0100.h"
#include "transport/KaSender.h"
#include "transport/ServerFolders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

    explicit FolderRun(const QString& chmod = QStringLiteral("755"), const QStringList& ftpdArguments = {})
        : ftpd(ftpdArguments)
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
    // The files of the script folder on the server, sorted.
    QStringList scriptFolder() const
    {
        QStringList names = QDir(ftpd.home() + QStringLiteral("/cgi-bin/news"))
                                .entryList(QDir::Files | QDir::Hidden, QDir::Name);
        names.sort();
        return names;
    }
};

// The files every job in a script folder shares, as the program names them.
QStringList sharedFiles()
{
    QStringList names = ServerFolders::SharedFiles();
    names.sort();
    return names;
}

// A job from a second program folder, sent to the same servers as `r`
// (whose program folder is current again afterwards).
void sendFromAnotherFolder(FolderRun& r, const QByteArray& reply, int batches = 1)
{
    {
        SenderSetup other;
        other.writeKanet(r.setup.kanet);
        other.makeJob(batches, 2);
        KaSender sender;
        SenderSetup::useTestCodec(sender);
        sender.LoadStatusCaptions();
        sender.SetSendJob({other.letter, QStringLiteral("M"), QStringLiteral("T"), batches * 2, QString()});
        r.http.responses = {FakeHttpServer::ok(reply)};
        RecordingView view;
        sender.SetSenderMode(1);
        sender.InitSender(&view);
        sender.RunSender();
        EXPECT_EQ(other.letterValue("Send"), QStringLiteral("9"));
        EXPECT_TRUE(other.sendLog().contains(LangLong(QStringLiteral("2598")).toLatin1()));
    }
    r.setup.home.setPathGlobals();
}

QStringList logLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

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
    // The start script names no job (the request's code finds it); the
    // settings name the job's page and batch files.
    const QByteArray ini = r.setup.home.read(QStringLiteral("web/upl/") + names.settings());
    const QByteArray startScript = r.setup.home.read(QStringLiteral("web/upl/vexsend.pl"));
    EXPECT_TRUE(startScript.contains("VexSend->new();"));
    EXPECT_FALSE(startScript.contains(names.jobName().toLatin1()));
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
                           QStringLiteral("000003.pack"), QStringLiteral("addresses.txt"),
                           QStringLiteral("vexsend.ini")}));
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

// Which names are a job's files, and what a listing holds: the clean-up's
// rule that protection stays while any job's file does depends on both.
TEST(ServerFolders, JobFileNamesAndListings)
{
    const struct {
        const char* name;
        bool job;
    } names[] = {
        {"k3j9x0a1b2c3d4e5f6g7.ini", true},
        {"k3j9x0a1b2c3d4e5f6g7.html", true},
        {"k3j9x0a1b2c3d4e5f6g7-000012.pack", true},
        {"k3j9x0a1b2c3d4e5f6g7.lck", true},
        {"k3j9x0a1b2c3d4e5f6g7.progress", true},
        {"k3j9x0a1b2c3d4e5f6g7.ini.tmp4711", true},
        {"vexsend.ini", true},
        {"000001.pack", true},
        {"news.lck", true},
        {"news.progress.tmp12", true},
        {".htaccess", false},
        {"index.html", false},
        {"vexsend.pl", false},
        {"VexSend.pm", false},
        {"short.ini", false},
        {"K3J9X0A1B2C3D4E5F6G7.ini", false},
        {"k3j9x0a1b2c3d4e5f6g7.ini.bak", false},
        {"k3j9x0a1b2c3d4e5f6g7-12.pack", false},
    };
    for (const auto& n : names)
        EXPECT_EQ(ServerFolders::IsAnyJobFile(QString::fromLatin1(n.name)), n.job) << n.name;

    // The listing's forms: read with certainty, or not at all.
    const QString unixListing
        = QStringLiteral("total 12\r\n"
                         "drwxr-xr-x   2 tester   tester       4096 Dec 17 23:00 sub folder\r\n"
                         "-rw-r--r--   1 tester   tester        120 Dec 17 23:00 k3j9x0a1b2c3d4e5f6g7.ini\r\n"
                         "-rw-r--r--   1 1000     1000            0 Jan  1  2026 name with blanks.txt\r\n"
                         "lrwxrwxrwx   1 tester   tester          9 Dec 17 23:00 link.pack -> /etc/hosts\r\n"
                         "12-17-26  11:00PM       <DIR>          old\r\n"
                         "12-17-26  11:00PM                  512 000001.pack\r\n");
    const ServerFolders::Listing read = ServerFolders::ReadListing(unixListing);
    EXPECT_TRUE(read.certain);
    EXPECT_EQ(read.names,
              (QStringList{QStringLiteral("k3j9x0a1b2c3d4e5f6g7.ini"), QStringLiteral("name with blanks.txt"),
                           QStringLiteral("link.pack"), QStringLiteral("000001.pack")}));
    EXPECT_EQ(read.sizeOf(QStringLiteral("k3j9x0a1b2c3d4e5f6g7.ini")), 120);
    EXPECT_EQ(read.sizeOf(QStringLiteral("000001.pack")), 512);
    EXPECT_EQ(read.sizeOf(QStringLiteral("VexSend.pm")), -1);
    EXPECT_TRUE(ServerFolders::ReadListing(QString()).certain); // an empty folder
    const char* uncertain[] = {
        "-rw-r--r--   1 tester        120 Dec 17 23:00 k3j9x0a1b2c3d4e5f6g7.ini", // no group column
        "type=file;size=120;modify=20261217230000; k3j9x0a1b2c3d4e5f6g7.ini",     // MLSD-style facts
        "k3j9x0a1b2c3d4e5f6g7.ini",                                               // a bare name
        "-rw-r--r--   1 tester   tester        120 Dec 17 23:00 news/k3j9x0a1b2c3d4e5f6g7.ini",
        "-rw-r--r--   1 TESTER   TESTER        120 DEC 17 23:00 K3J9X0A1B2C3D4E5F6G7.INI",
        "-rw-r--r--   1 tester   tester        120 Dec 17 23:00 K3J9X0A1B2C3D4E5F6G7.INI",
        "12-17-26  11:00PM                  512 \\cgi-bin\\000001.pack",
    };
    for (const char* line : uncertain) {
        const QString text = QStringLiteral("-rw-r--r--   1 tester   tester   9 Dec 17 23:00 VexSend.pm\r\n")
            + QString::fromLatin1(line) + QStringLiteral("\r\n");
        EXPECT_FALSE(ServerFolders::ReadListing(text).certain) << line;
    }
    // Names in capitals that are no job's are read as they stand.
    EXPECT_TRUE(ServerFolders::ReadListing(
                    QStringLiteral("-rw-r--r--   1 tester   tester   9 Dec 17 23:00 README.TXT\r\n"))
                    .certain);
}

// Another job's files in the script folder (a job left there earlier): the
// clean-up removes this job's files only; the deny rule, the index page, the
// start script, the modules and the folder stay to protect and run the
// other's. Without them, all goes.
TEST(ServerFolders, CleanUpKeepsProtectionWhileAnotherJobsFilesAreThere)
{
    FolderRun r{QString()};
    ASSERT_TRUE(r.ftpd.started());
    const QString folder = r.ftpd.home() + QStringLiteral("/cgi-bin/news/");
    QDir().mkpath(folder);
    const JobFileNames other(QStringLiteral("q1w2e3r4t5y6u7i8o9p0"));
    for (const QString& name : {other.settings(), other.batch(1), QStringLiteral("index.html")}) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name == QLatin1String("index.html") ? "" : "send_id=1\r\nreader@example.org\r\n");
    }
    r.http.responses = {FakeHttpServer::ok("OK 200\r\n")};
    r.run();
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("9"));
    const JobFileNames& names = r.sender.jobFileNames();
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QStringList expected{QStringLiteral(".htaccess"), other.batch(1), QStringLiteral("index.html"),
                         other.settings()};
    expected << sharedFiles();
    expected.removeDuplicates();
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected) << "this job: " << names.jobName().toStdString();
    EXPECT_TRUE(r.setup.sendLog().contains(LangLong(QStringLiteral("2598")).toLatin1()));

    // The other job gone too: the next send's clean-up leaves nothing.
    QFile::remove(folder + other.settings());
    QFile::remove(folder + other.batch(1));
    KaSender next;
    SenderSetup::useTestCodec(next);
    next.LoadStatusCaptions();
    r.setup.makeJob(1, 2);
    next.SetSendJob({r.setup.letter, QStringLiteral("L"), QStringLiteral("S"), 2, QString()});
    r.http.answered = 0;
    RecordingView view;
    next.SetSenderMode(1);
    next.InitSender(&view);
    next.RunSender();
    EXPECT_FALSE(QDir(folder).exists())
        << QDir(folder).entryList(QDir::AllEntries | QDir::Hidden).join(' ').toStdString();
}

// Two program folders send to one script folder. The second job's clean-up
// leaves the first job's files and everything it runs on; a resume of the
// first puts back whatever is missing or differs (as an older clean-up or a
// hand on the server left it) and stores nothing that is there as it is.
TEST(ServerFolders, TwoJobsInOneFolderAndTheResumePutsBackWhatTheJobRunsOn)
{
    const QTemporaryDir logs;
    const QString files = logs.path() + QStringLiteral("/files.log");
    FolderRun r{QStringLiteral("755"), {QStringLiteral("--log-files"), files}};
    ASSERT_TRUE(r.ftpd.started());
    r.http.responses = {FakeHttpServer::ok("NOK 600\r\n")}; // refused: the first job stays
    r.prompter.answer(QStringLiteral("2230"), platform::Answer::Ok);
    r.run();
    const JobFileNames first = r.sender.jobFileNames();
    ASSERT_EQ(r.setup.letterValue("Send"), QStringLiteral("7"));
    QStringList firstJob = {first.settings(), first.page(), first.batch(1), first.batch(2), first.batch(3)};
    QStringList expected = sharedFiles() + firstJob;
    expected.sort();
    EXPECT_EQ(r.scriptFolder(), expected);

    sendFromAnotherFolder(r, "Mode: 2\r\nOK 200\r\n");
    EXPECT_EQ(r.scriptFolder(), expected);

    // Missing (the start script, a module, the rule) and different (a
    // module of another text): put back by the resume. The index page is
    // there as it was.
    const QString folder = r.ftpd.home() + QStringLiteral("/cgi-bin/news/");
    for (const char* gone : {"vexsend.pl", "ZintelCookie.pm", ".htaccess"})
        ASSERT_TRUE(QFile::remove(folder + QString::fromLatin1(gone)));
    {
        QFile changed(folder + QStringLiteral("VexSend.pm"));
        ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
        QByteArray text = changed.readAll();
        text[text.size() / 2] = text[text.size() / 2] == 'x' ? 'y' : 'x'; // same size, other text
        changed.seek(0);
        changed.write(text);
    }
    QFile::remove(files);
    r.http.responses = {FakeHttpServer::ok("Mode: 2\r\nOK 200\r\n")};
    QStringList atMailing;
    RecordingView view;
    view.onStatus = [&](const QString& text) {
        if (text == LangLong(QStringLiteral("2021")) && atMailing.isEmpty())
            atMailing = r.scriptFolder();
    };
    KaSender resume;
    SenderSetup::useTestCodec(resume);
    resume.LoadStatusCaptions();
    resume.SetSenderMode(2);
    resume.InitSender(&view);
    resume.RunSender();
    EXPECT_EQ(atMailing, expected);
    QStringList stored;
    for (const QString& line : logLines(files))
        if (line.startsWith(QStringLiteral("STOR ")))
            stored << line.mid(5);
    stored.sort();
    QStringList putBack = {QStringLiteral(".htaccess"), first.settings(), QStringLiteral("VexSend.pm"),
                           QStringLiteral("ZintelCookie.pm"), QStringLiteral("vexsend.pl")};
    putBack.sort();
    EXPECT_EQ(stored, putBack);
    // The first job's end: no job is left, so nothing is.
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("9"));
    EXPECT_FALSE(QDir(folder).exists()) << r.scriptFolder().join(QLatin1Char(' ')).toStdString();
}

// A host whose listing this program cannot read with certainty: the job's
// own files go, but the shared files and the folder stay, and send.log says
// why.
TEST(ServerFolders, CleanUpWithAListingOfAnotherFormKeepsTheSharedFiles)
{
    FolderRun r{QStringLiteral("755"), {QStringLiteral("--list-form"), QStringLiteral("nogroup")}};
    ASSERT_TRUE(r.ftpd.started());
    r.http.responses = {FakeHttpServer::ok("Mode: 2\r\nOK 200\r\n")};
    r.run();
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("9"));
    EXPECT_EQ(r.scriptFolder(), sharedFiles());
    EXPECT_TRUE(r.setup.sendLog().contains(LangLong(QStringLiteral("2666")).toLatin1()));
    SendJobRecord record;
    EXPECT_FALSE(ReadSendJobRecord(r.setup.upl(), record));
}

// A host that lists no file whose name starts with a dot (vsftpd by
// default): the last job's clean-up still removes the rule file, and with
// it the folder.
TEST(ServerFolders, CleanUpRemovesTheRuleFileAHostDoesNotList)
{
    FolderRun r{QStringLiteral("755"), {QStringLiteral("--list-form"), QStringLiteral("nodot")}};
    ASSERT_TRUE(r.ftpd.started());
    r.http.responses = {FakeHttpServer::ok("Mode: 2\r\nOK 200\r\n")};
    r.run();
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("9"));
    EXPECT_FALSE(QDir(r.ftpd.home() + QStringLiteral("/cgi-bin/news")).exists())
        << r.scriptFolder().join(QLatin1Char(' ')).toStdString();
}

// The start script and what it runs on go up and are asked before any file
// of the job's own: a host that cannot run the job never holds its code or
// its addresses. After a 500 the deny rule is removed and the script asked
// again; still a 500: the rule is back at once (before anything else), the
// message names the server's answer, and what went up for the job goes.
TEST(ServerFolders, HostThatCannotRunTheScriptNeverHoldsTheJobsFiles)
{
    const QTemporaryDir logs;
    const QString files = logs.path() + QStringLiteral("/files.log");
    FolderRun r{QStringLiteral("755"), {QStringLiteral("--log-files"), files}};
    ASSERT_TRUE(r.ftpd.started());
    const QByteArray error = "HTTP/1.1 500 Internal Server Error\r\n\r\n"
                             "End of script output before headers: vexsend.pl\r\n";
    r.http.probeAnswers = {{"HTTP/1.1 404 Not Found\r\n\r\n"}, {error}};
    r.prompter.answer(QStringLiteral("2660"), platform::Answer::Ok);
    r.run();
    EXPECT_EQ(r.http.probes, 3);
    EXPECT_EQ(r.http.answered, 0);
    const JobFileNames& names = r.sender.jobFileNames();
    QStringList operations;
    for (const QString& line : logLines(files)) {
        EXPECT_FALSE(line.contains(names.jobName())) << qPrintable(line);
        const bool storeOrDelete
            = line.startsWith(QStringLiteral("STOR ")) || line.startsWith(QStringLiteral("DELE "));
        if (storeOrDelete
            && (line.endsWith(QStringLiteral(" .htaccess")) || line == QStringLiteral("DELE vexsend.pl")))
            operations << line;
    }
    // Stored, removed for the second question, back at once, and removed
    // with the start script at the end (no job is left).
    EXPECT_EQ(operations,
              (QStringList{QStringLiteral("STOR .htaccess"), QStringLiteral("DELE .htaccess"),
                           QStringLiteral("STOR .htaccess"), QStringLiteral("DELE .htaccess"),
                           QStringLiteral("DELE vexsend.pl")}));
    ASSERT_EQ(r.prompter.messages().size(), 1);
    const QString message = r.prompter.messages()[0].text;
    EXPECT_TRUE(message.contains(QStringLiteral("HTTP/1.1 500 Internal Server Error\r\n"
                                                "End of script output before headers: vexsend.pl")))
        << qPrintable(message);
    EXPECT_TRUE(message.contains(LangLong(QStringLiteral("2663"))));
    EXPECT_TRUE(message.contains(LangLong(QStringLiteral("2665"))));
    EXPECT_FALSE(QDir(r.ftpd.home() + QStringLiteral("/cgi-bin/news")).exists());
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("1"));

    // An upload stopped earlier left a batch file of the job: a refused
    // upload removes it too, and with it everything else.
    {
        r.http.probeAnswers = {{"HTTP/1.1 404 Not Found\r\n\r\n"}, {error}};
        r.http.probes = 0;
        r.prompter.answer(QStringLiteral("2660"), platform::Answer::Ok);
        KaSender again;
        SenderSetup::useTestCodec(again);
        again.LoadStatusCaptions();
        again.SetSendJob({r.setup.letter, QStringLiteral("L"), QStringLiteral("S"), 6, QString()});
        RecordingView view;
        again.SetSenderMode(1);
        again.InitSender(&view);
        const QString folder = r.ftpd.home() + QStringLiteral("/cgi-bin/news/");
        QDir().mkpath(folder);
        QFile left(folder + again.jobFileNames().batch(1));
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write("1=reader1@example.com\r\n");
        left.close();
        again.RunSender();
        EXPECT_FALSE(QDir(folder).exists()) << r.scriptFolder().join(QLatin1Char(' ')).toStdString();
        SendJobRecord record;
        EXPECT_FALSE(ReadSendJobRecord(r.setup.upl(), record));
    }

    // Mended: the next send goes through and mails.
    r.http.probeAnswers = {FakeHttpServer::ok("NOK 600\r\n")};
    r.http.probes = 0;
    r.http.responses = {FakeHttpServer::ok("Mode: 2\r\nOK 200\r\n")};
    KaSender next;
    SenderSetup::useTestCodec(next);
    next.LoadStatusCaptions();
    next.SetSendJob({r.setup.letter, QStringLiteral("L"), QStringLiteral("S"), 6, QString()});
    RecordingView view;
    next.SetSenderMode(1);
    next.InitSender(&view);
    next.RunSender();
    EXPECT_EQ(next.requestCount(), 1);
    EXPECT_EQ(r.setup.letterValue("Send"), QStringLiteral("9"));
}

} // namespace
