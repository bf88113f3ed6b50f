#include "common/ScriptedPrompter.h"
#include "common/TempProgramFolder.h"
#include "serverscripts/PerlScriptPackages0100.h"
#include "transport/JobFileNames.h"
#include "transport/PerlFileAndIniFile0100.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(StartScript, InterpreterLine)
{
    const struct {
        const char* key09;
        const char* line;
    } cases[] = {
        {"#!/usr/bin/perl", "#!/usr/bin/perl"},
        {"/usr/bin/perl -w", "#!/usr/bin/perl -w"},
        {" #!/usr/local/bin/perl \r\n", "#!/usr/local/bin/perl"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InterpreterLine(QString::fromLatin1(c.key09)), QString::fromLatin1(c.line)) << c.key09;
}

TEST(StartScript, FilesAsTheServerReadsThem)
{
    qptest::TempProgramFolder program;
    const QString upl = program.file(QStringLiteral("web/upl"));
    QDir().mkpath(upl);
    program.write(QStringLiteral("web/upl/packindex"),
                  "patch_count=3\r\n1=000001.pack\r\n2=000002.pack\r\n3=000003.pack\r\n");
    WriteVexSendPl(QStringLiteral("/usr/bin/perl"), upl);
    EXPECT_EQ(readAll(upl + QStringLiteral("/vexsend.pl")),
              QByteArray("#!/usr/bin/perl\n\r\nuse FindBin; use lib $FindBin::Bin;\r\nuse VexSend;\r\n\r\n"
                         "my $object = VexSend->new();\r\n\r\nundef $object;\r\n\r\n"));
    WriteVexSendIni(QStringLiteral("12345678901234567890"), QStringLiteral("30"),
                    QStringLiteral("me@example.com"), QStringLiteral("/usr/sbin/sendmail"),
                    QStringLiteral("News\r\nBcc: evil@example.com"), QStringLiteral("0"),
                    QStringLiteral("me@example.com"), upl, upl + QStringLiteral("/packindex"));
    const QByteArray ini = readAll(upl + QStringLiteral("/vexsend.ini"));
    EXPECT_TRUE(
        ini.startsWith("This is an automatically generated file.\r\nIt will be read and overwritten.\r\n"
                       "Do Not Edit!\r\n\r\n[newsletter]\r\nv=0100\r\nsend_id=12345678901234567890\r\n"
                       "sleep=15\r\nsend_mode=2\r\nsend_max=30\r\n"));
    // A line break in a value cannot add a line (or a mail header) of its own.
    EXPECT_TRUE(ini.contains("\r\nnews_subject=NewsBcc: evil@example.com\r\n"));
    EXPECT_TRUE(ini.endsWith(
        "completed=0\r\npatch_count=3\r\n1=000001.pack\r\n2=000002.pack\r\n3=000003.pack\r\n\r\n"));
}

TEST(StartScript, RunsWithItsModulesFromAnyFolder)
{
    qptest::TempProgramFolder program;
    const QString dir = program.file(QStringLiteral("server/cgi-bin/news"));
    QDir().mkpath(dir);
    for (const PerlScriptPackage& module : PerlScriptPackageTable()) {
        QFile f(dir + QLatin1Char('/') + module.name());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(module.text().toLatin1());
    }
    program.write(QStringLiteral("server/cgi-bin/news/packindex"), "patch_count=0\r\n");
    WriteVexSendPl(QStringLiteral("/usr/bin/perl"), dir);
    WriteVexSendIni(QStringLiteral("98765432109876543210"), QStringLiteral("30"),
                    QStringLiteral("me@example.com"), QStringLiteral("/bin/false"), QStringLiteral("S"),
                    QStringLiteral("0"), QStringLiteral("me@example.com"), dir,
                    dir + QStringLiteral("/packindex"));
    QFile::setPermissions(dir + QStringLiteral("/vexsend.pl"),
                          QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);

    const auto request = [&](const QByteArray& body) {
        QProcess p;
        p.setWorkingDirectory(dir);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("REQUEST_METHOD"), QStringLiteral("POST"));
        env.insert(QStringLiteral("CONTENT_LENGTH"), QString::number(body.size()));
        env.insert(QStringLiteral("CONTENT_TYPE"), QStringLiteral("application/x-www-form-urlencoded"));
        p.setProcessEnvironment(env);
        p.start(dir + QStringLiteral("/vexsend.pl"), {});
        p.write(body);
        p.closeWriteChannel();
        p.waitForFinished(20000);
        return p.readAllStandardOutput() + p.readAllStandardError();
    };
    EXPECT_TRUE(request("v=0100&send_ID=98765432109876543210").contains("NOK 602"));
    EXPECT_TRUE(request("v=0100&send_ID=98765432109876543211").contains("NOK 600"));
    // A second job in the same folder: the one start script finds each job
    // by the code its request carries.
    WriteVexSendIni(QStringLiteral("98765432109876543211"), QStringLiteral("30"),
                    QStringLiteral("me@example.com"), QStringLiteral("/bin/false"), QStringLiteral("S"),
                    QStringLiteral("0"), QStringLiteral("me@example.com"), dir,
                    dir + QStringLiteral("/packindex"), QStringLiteral("q1w2e3r4t5y6u7i8o9p0.ini"),
                    QStringLiteral("q1w2e3r4t5y6u7i8o9p0.html"));
    EXPECT_TRUE(request("v=0100&send_ID=98765432109876543211").contains("NOK 602"));
    EXPECT_TRUE(request("v=0100&send_ID=98765432109876543210").contains("NOK 602"));
    EXPECT_TRUE(request("v=0100&send_ID=98765432109876543212").contains("NOK 600"));
}

} // namespace

namespace {

TEST(JobFileNames, UploadSetsGoByExactNames)
{
    const QString job = QStringLiteral("abcdefghij0123456789");
    const JobFileNames named(job);
    const JobFileNames fixed;
    const struct {
        QString file;
        UploadSet ownName;
        UploadSet fixedNames;
    } cases[] = {
        {QStringLiteral("vexsend.pl"), UploadSet::StartScript, UploadSet::StartScript},
        {QStringLiteral("VEXSEND.PL"), UploadSet::None, UploadSet::None},
        {QStringLiteral("evil.pl"), UploadSet::None, UploadSet::None},
        {QStringLiteral("notes.plan.txt"), UploadSet::None, UploadSet::None},
        {QStringLiteral("x.pl.png"), UploadSet::Picture, UploadSet::Picture},
        {QStringLiteral("a.GIF"), UploadSet::Picture, UploadSet::Picture},
        {QStringLiteral("pic.gif.html"), UploadSet::None, UploadSet::None},
        {QStringLiteral(".hidden.png"), UploadSet::None, UploadSet::None},
        {QStringLiteral(".png"), UploadSet::None, UploadSet::None},
        {job + QStringLiteral(".ini"), UploadSet::JobFile, UploadSet::None},
        {job + QStringLiteral(".html"), UploadSet::JobFile, UploadSet::None},
        {job + QStringLiteral("-000001.pack"), UploadSet::JobFile, UploadSet::None},
        {job + QStringLiteral("-00001.pack"), UploadSet::None, UploadSet::None},
        {QStringLiteral("vexsend.ini"), UploadSet::None, UploadSet::JobFile},
        {QStringLiteral("index.html"), UploadSet::None, UploadSet::JobFile},
        {QStringLiteral("000001.pack"), UploadSet::None, UploadSet::JobFile},
        {QStringLiteral("000001.pack.png"), UploadSet::Picture, UploadSet::Picture},
        {QStringLiteral("packindex"), UploadSet::None, UploadSet::None},
        {QStringLiteral("sendjob.rec"), UploadSet::None, UploadSet::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(named.setOf(c.file), c.ownName) << qPrintable(c.file);
        EXPECT_EQ(fixed.setOf(c.file), c.fixedNames) << qPrintable(c.file);
    }
    EXPECT_EQ(named.copyName(job + QStringLiteral(".ini")), QStringLiteral("vexsend.ini"));
    EXPECT_EQ(named.copyName(job + QStringLiteral("-000012.pack")), QStringLiteral("000012.pack"));
    EXPECT_EQ(named.serverMadeFiles(), (QStringList{job + QStringLiteral(".progress"), job + QStringLiteral(".lck")}));
    EXPECT_EQ(fixed.serverMadeFiles(), (QStringList{QStringLiteral("news.progress"), QStringLiteral("news.lck")}));
    // Anything but a job name gives the fixed names.
    EXPECT_EQ(JobFileNames(QStringLiteral("../x")).settings(), QStringLiteral("vexsend.ini"));

    const QString a = NewJobName();
    EXPECT_EQ(a.size(), 20);
    EXPECT_TRUE(IsJobName(a));
    EXPECT_NE(a, NewJobName());
}

TEST(JobFileNames, PreparedJobTakesItsName)
{
    qptest::TempProgramFolder program;
    const QString upl = program.file(QStringLiteral("web/upl"));
    program.write(QStringLiteral("web/upl/index.html"), "<HTML></HTML>");
    program.write(QStringLiteral("web/upl/000001.pack"), "one");
    program.write(QStringLiteral("web/upl/000002.pack"), "two");
    program.write(QStringLiteral("web/upl/packindex"), "patch_count=2\r\n1=000001.pack\r\n2=000002.pack\r\n");
    const JobFileNames names(QStringLiteral("abcdefghij0123456789"));
    ASSERT_TRUE(NameJobFiles(upl, upl + QStringLiteral("/packindex"), names));
    EXPECT_EQ(QDir(upl).entryList(QDir::Files, QDir::Name),
              (QStringList{names.batch(1), names.batch(2), names.page(), QStringLiteral("packindex")}));
    EXPECT_EQ(program.read(QStringLiteral("web/upl/") + names.batch(2)), "two");
    EXPECT_EQ(program.read(QStringLiteral("web/upl/packindex")),
              "patch_count=2\r\n1=" + names.batch(1).toLatin1() + "\r\n2=" + names.batch(2).toLatin1() + "\r\n");
}

} // namespace
