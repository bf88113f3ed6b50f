/*
 * Drives KaSenderFTP through uploads, downloads and listings, first against a scripted
 * FakeFtpServer and at the end against a pyftpdlib process. Shared helper functions take a passive
 * flag, so the same steps run with both ways of opening the data connection. A test with the
 * scripted server logs in through a Session, sets the replies or data the server will give, runs a
 * transfer, then compares the server's record, the local files and the client's error state. Login
 * has to come before any such setting, because a Session connects while it is being constructed.
 * Server and client settings persist within a test, so later steps build on earlier ones.
 */
#include "FakeFtpServer.h"
#include "FtpdProcess.h"
#include "common/ScriptedPrompter.h"
#include "common/Seams.h"
#include "common/TempProgramFolder.h"
#include "transport/KaSenderFTP.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using qptest::FakeFtpServer;

namespace {

// Bytes run 3, 10, 17 and so on. As 7 and 256 have no common factor, 256 bytes in a row hold each
// byte value once, CR, LF and NUL included, so a line-end conversion or a stop at NUL would show
// in the comparison.
QByteArray pattern(qsizetype n)
{
    QByteArray b(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char((i * 7 + 3) % 256);
    return b;
}

// An earlier file of the same name is truncated, and the QFile destructor flushes before the
// return, so a following upload sees all the bytes. A failed open ends only this helper, not the
// test that called it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // The marker keeps a file that can't be opened apart from an empty one, which gives an empty
    // array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A logged-in client with its own temporary folder. Members are destroyed in reverse order, so the
// client goes before the folder it writes to. A fatal gtest assertion can't be used in a
// constructor, so the outcome is kept in ok and each test asserts it first.
struct Session {
    explicit Session(int passive, FakeFtpServer& server)
    {
        // Captured by value, since the client keeps the function after this constructor's
        // parameter is gone.
        ftp.setPassiveSource([passive]() { return passive; });
        ftp.setListingPath(dir.filePath(QStringLiteral("dirlist.ftp")));
        ok = ftp.FTPEstablishConnection(QStringLiteral("127.0.0.1"), QString::number(server.port()))
            && ftp.FTPLogin(QStringLiteral("u"), QStringLiteral("p"), QString());
    }
    QTemporaryDir dir;
    KaSenderFTP ftp;
    bool ok = false;
};

void blockEdgeSizes(int passive)
{
    FakeFtpServer server;
    Session s(passive, server);
    ASSERT_TRUE(s.ok);
    s.ftp.setBlockSize(4096);
    // With blocks of 4096 bytes: a part of one block, exactly one, one block and a single byte,
    // and 24 full blocks with 1696 bytes left over.
    for (qsizetype size : {qsizetype(1), qsizetype(4096), qsizetype(4097), qsizetype(100000)}) {
        const QByteArray bytes = pattern(size);
        writeFile(s.dir.filePath(QStringLiteral("f.bin")), bytes);
        EXPECT_EQ(s.ftp.FTPStor(QStringLiteral("f.bin"), QStringLiteral("f.bin"), s.dir.path(), 1),
                  FtpStoreResult::Stored)
            << size;
        EXPECT_EQ(server.stored, bytes) << size;
        // The next round uses the same client, so a finished upload has to leave it idle.
        EXPECT_FALSE(s.ftp.isBusy());
    }
    EXPECT_TRUE(server.commands.contains(QStringLiteral("TYPE I")));
    // Empty and missing files are not sent, and the client stays ready.
    writeFile(s.dir.filePath(QStringLiteral("empty")), QByteArray());
    EXPECT_EQ(s.ftp.FTPStor(QStringLiteral("empty"), QStringLiteral("empty"), s.dir.path(), 0),
              FtpStoreResult::LocalFileMissing);
    EXPECT_EQ(s.ftp.FTPStor(QStringLiteral("gone"), QStringLiteral("gone"), s.dir.path(), 0),
              FtpStoreResult::LocalFileMissing);
    EXPECT_FALSE(s.ftp.isBusy());
    // A text from memory.
    EXPECT_TRUE(s.ftp.FTPStorDirect(QStringLiteral("m.pm"), QStringLiteral("package M;\r\n1;\r\n")));
    EXPECT_EQ(server.stored, QByteArray("package M;\r\n1;\r\n"));
    EXPECT_TRUE(server.commands.contains(QStringLiteral("STOR m.pm")));
    // Every data connection came from the control connection's peer.
    for (const QString& peer : server.dataPeers)
        EXPECT_TRUE(peer.endsWith(QStringLiteral("127.0.0.1"))) << peer.toStdString();
}

void downloadsAndListings(int passive)
{
    FakeFtpServer server;
    Session s(passive, server);
    ASSERT_TRUE(s.ok);
    server.retrData = pattern(70000);
    EXPECT_TRUE(s.ftp.FTPRetr(QStringLiteral("copy.ini"), QStringLiteral("vexsend.ini"), s.dir.path(), 0));
    EXPECT_EQ(readFile(s.dir.filePath(QStringLiteral("copy.ini"))), server.retrData);
    EXPECT_TRUE(server.commands.contains(QStringLiteral("RETR vexsend.ini")));

    // A failed download keeps the copy that was there.
    server.reply(QStringLiteral("RETR"), "550 No such file\r\n");
    // The local name is the one just downloaded and only the remote name is new. A client that
    // opened the local file before the server agreed would already have emptied it.
    EXPECT_FALSE(s.ftp.FTPRetr(QStringLiteral("copy.ini"), QStringLiteral("gone.ini"), s.dir.path(), 0));
    EXPECT_EQ(s.ftp.GetLastError(), ftpErrorForReply(550));
    EXPECT_EQ(readFile(s.dir.filePath(QStringLiteral("copy.ini"))), server.retrData);

    server.retrData = "-rw-r--r-- 1 u u 5 Jan 1 00:00 index.html\r\n";
    EXPECT_TRUE(s.ftp.FTPList());
    // The saved listing is what the server sent plus one more CR LF, so it ends in an empty line.
    EXPECT_EQ(readFile(s.ftp.listingPath()), server.retrData + "\r\n");
    // An empty listing succeeds, and leaves no (old) listing behind.
    server.retrData.clear();
    EXPECT_TRUE(s.ftp.FTPList());
    // The file was there after the previous listing, so its absence shows that the second call
    // removed it.
    EXPECT_FALSE(QFile::exists(s.ftp.listingPath()));
}

// 1 selects PASV, where the client opens the data connection; 0 selects PORT, where the server
// connects back to the client.
TEST(FtpTransfer, BlockEdgeSizesPassive)
{
    blockEdgeSizes(1);
}

TEST(FtpTransfer, BlockEdgeSizesActive)
{
    blockEdgeSizes(0);
}

TEST(FtpTransfer, DownloadsAndListingsPassive)
{
    downloadsAndListings(1);
}

TEST(FtpTransfer, DownloadsAndListingsActive)
{
    downloadsAndListings(0);
}

TEST(FtpTransfer, PassiveGoesToTheControlPeerAndBad227Fails)
{
    FakeFtpServer server;
    Session s(1, server);
    ASSERT_TRUE(s.ok);
    // The reply names another host: the data connection still goes to ours.
    server.pasvAddressText = QStringLiteral("10,0,0,5");
    server.retrData = "abc";
    EXPECT_TRUE(s.ftp.FTPRetr(QStringLiteral("a"), QStringLiteral("a"), s.dir.path(), 1));
    EXPECT_EQ(readFile(s.dir.filePath(QStringLiteral("a"))), QByteArray("abc"));
    server.pasvAddressText.clear();

    // The numbers are found without parentheses and on the first line of a
    // multi-line reply.
    for (const char* form : {"227 Entering Passive Mode %1\r\n", "227-Entering Passive Mode (%1)\r\n227 OK\r\n"}) {
        server.pasvReply = QString::fromLatin1(form);
        // The reply form doubles as the file's content, so each round expects different bytes and
        // a file left by the round before can't pass.
        server.retrData = form;
        EXPECT_TRUE(s.ftp.FTPRetr(QStringLiteral("c"), QStringLiteral("c"), s.dir.path(), 1)) << form;
        EXPECT_EQ(readFile(s.dir.filePath(QStringLiteral("c"))), QByteArray(form));
    }

    // A usable reply holds six numbers, four for the address and two for the port, each fitting a
    // byte. These have three numbers, five, a letter, and 300, which would give port 300 * 256 + 1
    // = 76801, above 65535.
    const QByteArray bad[] = {
        "227 Entering Passive Mode (127,0,0\r\n",
        "227 Entering Passive Mode (127,0,0,1,4)\r\n",
        "227 Entering Passive Mode (127,0,0,1,x,1)\r\n",
        "227 Entering Passive Mode (127,0,0,1,300,1)\r\n",
    };
    for (const QByteArray& reply : bad) {
        server.reply(QStringLiteral("PASV"), reply);
        EXPECT_FALSE(s.ftp.FTPRetr(QStringLiteral("b"), QStringLiteral("b"), s.dir.path(), 1))
            << reply.constData();
        EXPECT_FALSE(s.ftp.isBusy());
    }
    // Here PASV itself is refused, so the error has to come from the reply code and not from
    // reading the numbers.
    server.reply(QStringLiteral("PASV"), "425 no\r\n");
    EXPECT_FALSE(s.ftp.FTPList());
    EXPECT_EQ(s.ftp.GetLastError(), ftpErrorForReply(425));
}

TEST(FtpTransfer, PortLineNamesTheLocalAddressAndPort)
{
    FakeFtpServer server;
    Session s(0, server);
    ASSERT_TRUE(s.ok);
    server.retrData = "x";
    EXPECT_TRUE(s.ftp.FTPRetr(QStringLiteral("a"), QStringLiteral("a"), s.dir.path(), 1));
    // Ends up as the last PORT line. If none was sent it stays empty, the split gives one part,
    // and the size assertion stops the test before parts[4] is read.
    QString port;
    for (const QString& c : server.commands)
        if (c.startsWith(QStringLiteral("PORT ")))
            port = c;
    const QStringList parts = port.mid(5).split(QLatin1Char(','));
    ASSERT_EQ(parts.size(), 6) << port.toStdString();
    EXPECT_EQ(parts.mid(0, 4).join(QLatin1Char('.')), QStringLiteral("127.0.0.1"));
    const int p1 = parts[4].toInt();
    const int p2 = parts[5].toInt();
    EXPECT_TRUE(p1 >= 0 && p1 < 256 && p2 >= 0 && p2 < 256);
    // The port is high byte * 256 + low byte: 195,80 means 50000. toInt gives 0 for text that is
    // no number, so two unreadable parts fail here.
    EXPECT_GT(p1 * 256 + p2, 0);
}

TEST(FtpTransfer, PreliminaryAndFinalRepliesInAnyShape)
{
    FakeFtpServer server;
    Session s(1, server);
    ASSERT_TRUE(s.ok);
    writeFile(s.dir.filePath(QStringLiteral("p.txt")), "hello\r\n");
    server.preliminary = "125 Data connection already open\r\n";
    EXPECT_EQ(s.ftp.FTPStor(QStringLiteral("p.txt"), QStringLiteral("p.txt"), s.dir.path(), 0),
              FtpStoreResult::Stored);
    EXPECT_EQ(server.stored, QByteArray("hello\r\n"));
    // "150-" says that more lines follow, and the reply ends at the line starting "150 ". A client
    // that took the first line for the whole reply would take the second for the final one.
    server.preliminary = "150-Opening\r\n150 data connection\r\n";
    server.pieceSize = 4;
    EXPECT_EQ(s.ftp.FTPStor(QStringLiteral("p.txt"), QStringLiteral("p.txt"), s.dir.path(), 0),
              FtpStoreResult::Stored);
    server.pieceSize = 0;
    // The server refuses the file before any data.
    server.reply(QStringLiteral("STOR"), "553 Not allowed\r\n");
    EXPECT_EQ(s.ftp.FTPStor(QStringLiteral("p.txt"), QStringLiteral("p.txt"), s.dir.path(), 0),
              FtpStoreResult::Failed);
    EXPECT_EQ(s.ftp.GetLastError(), 57);
    // The server refused one file, not the session, so the control connection stays up, unlike
    // after a time-out.
    EXPECT_TRUE(s.ftp.CheckControlSckState());
}

TEST(FtpTransfer, SilentTransferTimesOutAndClosesEverything)
{
    // The login is given the full time, however busy the machine; the
    // silent transfer runs on fast time.
    FakeFtpServer server;
    Session s(1, server);
    ASSERT_TRUE(s.ok);
    writeFile(s.dir.filePath(QStringLiteral("p.txt")), "hello");
    server.reply(QStringLiteral("STOR"), QByteArray()); // no preliminary reply, ever
    // Waits shrink to 0.002 of their length, so 60 s become 120 ms.
    qptest::TimeScale fast(0.002);
    EXPECT_EQ(s.ftp.FTPStor(QStringLiteral("p.txt"), QStringLiteral("p.txt"), s.dir.path(), 0),
              FtpStoreResult::Failed);
    EXPECT_EQ(s.ftp.GetLastError(), 58);
    // FTP replies don't say which command they answer. On a connection left open, a late reply to
    // STOR could be taken for the answer to the next command.
    EXPECT_FALSE(s.ftp.CheckControlSckState());
    EXPECT_FALSE(s.ftp.isBusy());
}

TEST(FtpTransfer, DroppedDataConnectionAndUnwritableTarget)
{
    FakeFtpServer server;
    Session s(1, server);
    ASSERT_TRUE(s.ok);
    s.ftp.setBlockSize(1024);
    writeFile(s.dir.filePath(QStringLiteral("big")), pattern(300000));
    // The drop comes within the second block of 1024, with most of the 300000 bytes still to be
    // received.
    server.dropStorAfter = 2000;
    EXPECT_EQ(s.ftp.FTPStor(QStringLiteral("big"), QStringLiteral("big"), s.dir.path(), 1),
              FtpStoreResult::Failed);
    EXPECT_FALSE(s.ftp.isBusy());

    // A fresh server and client, so the second half doesn't depend on what the dropped transfer
    // left behind.
    FakeFtpServer other;
    Session t(1, other);
    ASSERT_TRUE(t.ok);
    other.retrData = "data";
    EXPECT_FALSE(t.ftp.FTPRetr(QStringLiteral("x"), QStringLiteral("x"),
                               t.dir.filePath(QStringLiteral("no/such")), 0));
    EXPECT_EQ(t.ftp.GetLastError(), 45);
    EXPECT_FALSE(t.ftp.isBusy());
}

TEST(FtpTransfer, LocalFileThatShrinksDuringTheUploadFails)
{
    FakeFtpServer server;
    Session s(1, server);
    ASSERT_TRUE(s.ok);
    // One-byte blocks stretch the upload so that the timer can fire in the middle of it.
    s.ftp.setBlockSize(1);
    const QString path = s.dir.filePath(QStringLiteral("shrink"));
    writeFile(path, pattern(20000));
    // Cut the file short once the upload has begun.
    QTimer cut;
    // The timer fires only while FTPStor lets this thread's event loop run. Cutting waits for the
    // first stored byte: before the upload starts, it would merely leave a valid 10-byte file to
    // send.
    QObject::connect(&cut, &QTimer::timeout, [&]() {
        if (!server.stored.isEmpty()) {
            QFile::resize(path, 10);
            cut.stop();
        }
    });
    cut.start(1);
    // The server has received some bytes by then, but a part of the file must not count as stored.
    EXPECT_EQ(s.ftp.FTPStor(QStringLiteral("shrink"), QStringLiteral("shrink"), s.dir.path(), 1),
              FtpStoreResult::Failed);
    EXPECT_FALSE(s.ftp.isBusy());
}

// A real server: python3-pyftpdlib on 127.0.0.1.
void roundTrip(int passive)
{
    qptest::TempProgramFolder program;
    qptest::FtpdProcess ftpd;
    ASSERT_TRUE(ftpd.started());
    KaSenderFTP ftp;
    ftp.setPassiveSource([passive]() { return passive; });
    QTemporaryDir local;
    ftp.setListingPath(local.filePath(QStringLiteral("dirlist.ftp")));
    ASSERT_TRUE(ftp.FTPEstablishConnection(QStringLiteral("127.0.0.1"), QString::number(ftpd.port())));
    // The right password follows on the same connection, so a refused login has to leave it
    // usable.
    EXPECT_FALSE(ftp.FTPLogin(ftpd.user(), QStringLiteral("wrong"), QString()));
    EXPECT_EQ(ftp.GetLastError(), 52);
    ASSERT_TRUE(ftp.FTPLogin(ftpd.user(), ftpd.password(), QString()));
    ASSERT_TRUE(ftp.FTPPwdNew());
    EXPECT_EQ(ftp.FTPGetCurrentDirectory(), QStringLiteral("/"));
    EXPECT_TRUE(ftp.FTPMkd(QStringLiteral("www")));
    EXPECT_TRUE(ftp.FTPCwd(QStringLiteral("www")));
    // The failed change must leave the current folder at www, where the uploads below are
    // expected.
    EXPECT_FALSE(ftp.FTPCwd(QStringLiteral("missing")));
    EXPECT_EQ(ftp.GetLastError(), ftpErrorForReply(550));

    const QByteArray picture = pattern(250000);
    writeFile(local.filePath(QStringLiteral("pic.gif")), picture);
    EXPECT_EQ(ftp.FTPStor(QStringLiteral("pic.gif"), QStringLiteral("pic.gif"), local.path(), 1),
              FtpStoreResult::Stored);
    // Read straight from the server's folder on disk, so the upload is checked without relying on
    // the download.
    EXPECT_EQ(readFile(ftpd.home() + QStringLiteral("/www/pic.gif")), picture);
    EXPECT_TRUE(ftp.FTPStorDirect(QStringLiteral("M.pm"), QStringLiteral("package M;\r\n1;\r\n")));
    EXPECT_TRUE(ftp.FTPRetr(QStringLiteral("back.gif"), QStringLiteral("pic.gif"), local.path(), 1));
    EXPECT_EQ(readFile(local.filePath(QStringLiteral("back.gif"))), picture);
    EXPECT_TRUE(ftp.FTPList());
    EXPECT_TRUE(readFile(ftp.listingPath()).contains("pic.gif"));
    EXPECT_TRUE(ftp.FTPChmod(QStringLiteral("755"), QStringLiteral("M.pm")));
    // Both files go first and the client leaves www, since a folder has to be empty to be removed.
    EXPECT_TRUE(ftp.FTPDele(QStringLiteral("pic.gif")));
    EXPECT_TRUE(ftp.FTPDele(QStringLiteral("M.pm")));
    EXPECT_TRUE(ftp.FTPCwd(QStringLiteral("/")));
    EXPECT_TRUE(ftp.FTPRmd(QStringLiteral("www")));
    EXPECT_FALSE(QDir(ftpd.home() + QStringLiteral("/www")).exists());
    ftp.CloseFTPSockets();
    EXPECT_FALSE(ftp.GetControlSocketConnected());
}

TEST(FtpTransfer, PyftpdlibPassive)
{
    roundTrip(1);
}

TEST(FtpTransfer, PyftpdlibActive)
{
    roundTrip(0);
}

} // namespace
