/*
 * Checks the FTP client from its parsing functions up to whole exchanges. Some tests feed literal
 * text to the reply, address and error-number functions and compare the results with tables.
 * Others let a KaSenderFTP talk to a FakeFtpServer, whose replies are set per command and whose
 * list of received commands shows what was really sent. The client's calls return their result
 * directly, yet timers fire while they wait, and the cancel, busy and dropped-connection tests
 * depend on that. A connection must stand before a command can succeed, so such tests assert it
 * first.
 */
#include "FakeFtpServer.h"
#include "common/Seams.h"
#include "platform/Timers.h"
#include "transport/FtpReply.h"
#include "transport/KaSenderFTP.h"

#include <QLoggingCategory>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

using qptest::FakeFtpServer;

namespace {

// FTPEstablishConnection takes the port as text, so the fake server's number is converted here.
QString portOf(const FakeFtpServer& s)
{
    return QString::number(s.port());
}

TEST(FtpClient, RepliesAreTakenWholeAsRfc959Says)
{
    // Each row gives the bytes received, whether a whole reply can be taken, its code and line
    // count, and what must stay in the buffer. A reply opened by "220-" runs on until a line that
    // itself starts with "220 ", so the blank line, the indented 220 and the free text in the
    // fifth row count as part of it: five lines. A line with no code is a reply of its own, with
    // code 0.
    const struct {
        const char* raw;
        bool complete;
        int code;
        int lines;
        const char* left;
    } cases[] = {
        {"200 OK\r\n", true, 200, 1, ""},
        {"200 OK", false, 0, 0, "200 OK"},
        {"200 OK\n", true, 200, 1, ""},                             // a lone LF ends a line too
        {"150 open\r\n226 done\r\n", true, 150, 1, "226 done\r\n"}, // one reply at a time
        {"220-hello\r\n\r\n 220 not yet\r\nanything\r\n220 ready\r\n", true, 220, 5, ""},
        {"220-hello\r\n220-still\r\n", false, 0, 0, "220-hello\r\n220-still\r\n"},
        {"230-a\r\n231 other code\r\n230 end\r\nrest", true, 230, 3, "rest"},
        {"garbage line\r\n200 OK\r\n", true, 0, 1, "200 OK\r\n"},
        {"250\r\n", true, 250, 1, ""},
    };
    for (const auto& c : cases) {
        QByteArray buffer(c.raw);
        FtpReply reply;
        EXPECT_EQ(takeFtpReply(buffer, reply), c.complete) << c.raw;
        // Code and line count mean something only for a reply that was taken; the zeros in the
        // incomplete rows are fillers.
        if (c.complete) {
            EXPECT_EQ(reply.code, c.code) << c.raw;
            EXPECT_EQ(reply.lines.size(), c.lines) << c.raw;
        }
        // Compared for incomplete replies as well: their bytes must stay in the buffer, or the
        // rest of the reply could never complete them.
        EXPECT_EQ(buffer, QByteArray(c.left)) << c.raw;
    }
    QByteArray greeting("220-Welcome\r\n220-second line\r\n220 ready\r\n");
    FtpReply reply;
    ASSERT_TRUE(takeFtpReply(greeting, reply));
    // The text leaves out the codes and the closing line, and keeps CR LF between the lines that
    // remain.
    EXPECT_EQ(reply.continuation(), QStringLiteral("Welcome\r\nsecond line"));
}

TEST(FtpClient, ReaderTakesRepliesFromAnyPiecesAndRefusesOverlongOnes)
{
    // Four whole replies and the start of a fifth. "331 Password\r\r\n" loses just the one CR that
    // belongs to its line end, a bare "230" closes a reply as "230 " would, and "150 open" has to
    // wait for its line end, which is appended further down.
    const QByteArray stream("220-Welcome\r\n\r\n 220 not yet\r\n220 ready\r\n331 Password\r\r\n"
                            "xyz\n230-a\r\n231 other\r\n230\r\n150 open");
    // Empties the reader and renders each reply as "code:line|line", so one list comparison covers
    // the codes, the line breaks and the order.
    const auto all = [](FtpReplyReader& reader) {
        QStringList seen;
        for (FtpReply r; reader.take(r);)
            seen << QString::number(r.code) + QLatin1Char(':') + r.lines.join(QLatin1Char('|'));
        return seen;
    };
    FtpReplyReader whole;
    whole.append(stream);
    const QStringList expected{QStringLiteral("220:220-Welcome|| 220 not yet|220 ready"),
                               QStringLiteral("331:331 Password\r"), QStringLiteral("0:xyz"),
                               QStringLiteral("230:230-a|231 other|230")};
    EXPECT_EQ(all(whole), expected);
    // One byte per append puts a break at every possible place, between CR and LF too; the result
    // must equal that of the single append.
    FtpReplyReader bytewise;
    for (const char c : stream)
        bytewise.append(QByteArray(1, c));
    EXPECT_EQ(all(bytewise), expected);
    bytewise.append("\r\n");
    EXPECT_EQ(all(bytewise), QStringList{QStringLiteral("150:150 open")});

    // The limit counts what the reader holds: taken replies free their room,
    // a reply that outgrows it is refused and the reader holds nothing.
    FtpReplyReader small(16);
    // Ten replies of 8 bytes make 80 in total, but each is taken before the next arrives, so the
    // limit of 16 is not reached.
    for (int i = 0; i < 10; ++i) {
        small.append("200 OK\r\n");
        EXPECT_EQ(all(small), QStringList{QStringLiteral("200:200 OK")});
    }
    // These 11 bytes still fit; the 6 that follow make 17, one over the limit, although they
    // finish the line.
    small.append("220-0123456");
    EXPECT_FALSE(small.tooLong());
    small.append("789a\r\n");
    EXPECT_TRUE(small.tooLong());
    EXPECT_EQ(small.heldBytes(), 0);
    // Once a reply was refused, even a good one is not accepted until clear(). Otherwise the tail
    // of the overlong reply could be read as the start of a new one.
    small.append("220 ready\r\n");
    EXPECT_TRUE(all(small).isEmpty());
    small.clear();
    small.append("220 ready\r\n");
    EXPECT_EQ(all(small), QStringList{QStringLiteral("220:220 ready")});

    // A server whose greeting never ends is refused at the limit.
    FakeFtpServer s;
    // The filler alone has the length of the limit, so with "220-" in front the reply is four
    // bytes over it before a line end comes.
    s.greeting = "220-" + QByteArray(FtpReplyReader::DefaultLimit, 'x') + "\r\n220 ready\r\n";
    KaSenderFTP ftp;
    EXPECT_FALSE(ftp.FTPEstablishConnection(QStringLiteral("127.0.0.1"), portOf(s)));
    EXPECT_EQ(ftp.GetLastError(), 16);
}

TEST(FtpClient, PassiveAddressesAndPortArguments)
{
    // The last two numbers are the high and low byte of the port: 4,1 is 4 * 256 + 1 = 1025 and
    // 16,1 is 4097. A run of exactly six numbers is wanted, so five or seven are refused, as are a
    // number above 255, a sign, an empty field, four digits, port 0 and a run broken by a line
    // end. Leading zeros do not make a number octal: 010 is 10.
    const struct {
        const char* line;
        const char* host; // nullptr: refused
        int port;
    } replies[] = {
        {"227 Entering Passive Mode (127,0,0,1,4,1)", "127.0.0.1", 1025},
        {"227 Entering Passive Mode ( 10, 0, 0, 5, 16, 1 ).", "10.0.0.5", 4097},
        {"227 =(010,000,000,001,255,255)", "10.0.0.1", 65535},
        // The six numbers are scanned for: parentheses or none, any line.
        {"227 Entering Passive Mode 127,0,0,1,4,1", "127.0.0.1", 1025},
        {"227 Entering Passive Mode =127,0,0,1,4,1.", "127.0.0.1", 1025},
        {"227-Entering Passive Mode (10,0,0,5,16,1)\n227 OK", "10.0.0.5", 4097},
        {"227-Passive mode on\n227 10,0,0,5,16,1", "10.0.0.5", 4097},
        {"227 Port 21 then (1,2) and 10,0,0,5,16,1", "10.0.0.5", 4097},
        {"227 Entering Passive Mode (1,2,3,4,5,6", "1.2.3.4", 1286},
        {"227 Entering Passive Mode 127,0,0,1,4", nullptr, 0},
        {"227-Entering Passive Mode (127,0,0\n227 ,1,4,1)", nullptr, 0},
        {"227 Entering Passive Mode (127,0,0,1,4)", nullptr, 0},
        {"227 Entering Passive Mode (127,0,0,1,4,1,1)", nullptr, 0},
        {"227 Entering Passive Mode (127,0,0,1,256,1)", nullptr, 0},
        {"227 Entering Passive Mode (127,0,0,1,+4,1)", nullptr, 0},
        {"227 Entering Passive Mode (127,0,0,1,0004,1)", nullptr, 0},
        {"227 Entering Passive Mode (127,0,0,1,,1)", nullptr, 0},
        {"227 Entering Passive Mode (1,2,3,4,0,0)", nullptr, 0},
        {"227 Entering Passive Mode", nullptr, 0},
    };
    for (const auto& r : replies) {
        QString host;
        quint16 port = 0;
        EXPECT_EQ(parsePasvReply(QString::fromLatin1(r.line), host, port), r.host != nullptr) << r.line;
        if (r.host) {
            EXPECT_EQ(host, QString::fromLatin1(r.host)) << r.line;
            EXPECT_EQ(port, r.port) << r.line;
        }
    }
    // The reverse of the parsing above: 4097 / 256 is 16 with 1 left over. A padded "010" is sent
    // as 10.
    EXPECT_EQ(portArgument(QStringLiteral("127.0.0.1"), 4097), QStringLiteral("127,0,0,1,16,1"));
    EXPECT_EQ(portArgument(QStringLiteral("192.168.010.2"), 65535), QStringLiteral("192,168,10,2,255,255"));
    // PORT cannot name these: the step fails instead of sending nonsense.
    for (const char* address : {"::1", "fe80::1%eth0", "", "1.2.3", "1.2.3.256", "1.2.3.4.5", "a.b.c.d"})
        EXPECT_TRUE(portArgument(QString::fromLatin1(address), 21).isNull()) << address;
    EXPECT_TRUE(portArgument(QStringLiteral("127.0.0.1"), 0).isNull());
}

TEST(FtpClient, ErrorNumbersOfRepliesAndSockets)
{
    // -1 means that the code has no error number of its own, which holds for successes such as 226
    // as well as for unknown codes such as 599. The mapping cannot be reversed, since 450 and 452
    // both give 46.
    const int replies[][2]
        = {{331, 38}, {332, 39}, {350, 40}, {421, 41}, {425, 42}, {426, 43}, {450, 46}, {451, 45}, {452, 46},
           {500, 47}, {530, 52}, {550, 54}, {553, 57}, {200, -1}, {226, -1}, {599, -1}, {0, -1}};
    for (const auto& r : replies)
        EXPECT_EQ(ftpErrorForReply(r[0]), r[1]) << r[0];
    QString text;
    ftpErrorForReply(550, &text);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Requested action not taken. File unavailable")));
    const int sockets[][2]
        = {{10048, 0}, {10061, 6}, {10054, 7}, {11001, 9}, {10060, 33}, {40026, 36}, {12345, -1}};
    for (const auto& s : sockets)
        EXPECT_EQ(ftpErrorForSocket(s[0]), s[1]) << s[0];
}

TEST(FtpClient, ConnectChecksHostAndPortFirst)
{
    KaSenderFTP ftp;
    EXPECT_FALSE(ftp.FTPEstablishConnection(QString(), QStringLiteral("21")));
    EXPECT_EQ(ftp.GetLastError(), int(FtpError::NoHost));
    // Zero, empty text, letters and a number above 65535 give the same error, and it differs from
    // the one for a missing host.
    for (const char* port : {"0", "", "abc", "70000"}) {
        EXPECT_FALSE(ftp.FTPEstablishConnection(QStringLiteral("127.0.0.1"), QString::fromLatin1(port)));
        EXPECT_EQ(ftp.GetLastError(), int(FtpError::BadPort)) << port;
    }
    // Listening and closing again yields the number of a port on which nothing answers, so the
    // connection attempt is refused instead of running into a timeout.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString freePort = QString::number(probe.serverPort());
    probe.close();
    EXPECT_FALSE(ftp.FTPEstablishConnection(QStringLiteral("127.0.0.1"), freePort));
    EXPECT_EQ(ftp.GetLastError(), 6); // refused
    EXPECT_TRUE(ftp.GetWinsockError());
    EXPECT_FALSE(ftp.GetControlSocketConnected());
}

TEST(FtpClient, GreetingsDecideTheConnection)
{
    {
        FakeFtpServer s;
        s.greeting = "220-Welcome to the\r\n220-test server\r\n220 ready\r\n";
        // Pieces of 5 bytes split the codes and line ends of the greeting, so the client has to
        // assemble it before it can judge it.
        s.pieceSize = 5;
        KaSenderFTP ftp;
        // The ".9" makes a port text such as "2121.9". The fraction is cut off, not rounded, or
        // the client would try 2122 and find no server.
        EXPECT_TRUE(
            ftp.FTPEstablishConnection(QStringLiteral("127.0.0.1"), portOf(s) + QStringLiteral(".9")));
        EXPECT_TRUE(ftp.GetControlSocketConnected());
        EXPECT_TRUE(ftp.CheckControlSckState());
        EXPECT_EQ(ftp.GetWelcomeMessage(), QStringLiteral("Welcome to the\r\ntest server"));
    }
    // Both greetings are complete, well-formed replies, yet neither may leave the client
    // connected. The error number tells the two apart.
    const struct {
        QByteArray greeting;
        int error;
    } refusals[] = {{"120 later\r\n", 37}, {"421 busy\r\n", 41}};
    for (const auto& r : refusals) {
        FakeFtpServer s;
        s.greeting = r.greeting;
        KaSenderFTP ftp;
        EXPECT_FALSE(ftp.FTPEstablishConnection(QStringLiteral("127.0.0.1"), portOf(s)));
        EXPECT_EQ(ftp.GetLastError(), r.error);
        EXPECT_FALSE(ftp.CheckControlSckState());
    }
}

// The silent steps run on fast time; the connection that must succeed is
// given the full time, however busy the machine.
TEST(FtpClient, SilenceTimesOutAndEndsTheConnection)
{
    {
        qptest::TimeScale fast(0.002); // 32 s become 64 ms
        FakeFtpServer s;
        s.greeting.clear();
        KaSenderFTP ftp;
        EXPECT_FALSE(ftp.FTPEstablishConnection(QStringLiteral("127.0.0.1"), portOf(s)));
        EXPECT_EQ(ftp.GetLastError(), int(FtpError::TimedOut));
    }
    FakeFtpServer s;
    KaSenderFTP ftp;
    ASSERT_TRUE(ftp.FTPEstablishConnection(QStringLiteral("127.0.0.1"), portOf(s)));
    // An empty reply makes the fake server take the command and stay silent.
    s.reply(QStringLiteral("CWD"), QByteArray());
    {
        // The inner block ends the fast time with the call that needs it. The connection above was
        // made before it, at normal speed.
        qptest::TimeScale fast(0.002);
        EXPECT_FALSE(ftp.FTPCwd(QStringLiteral("a")));
    }
    EXPECT_EQ(ftp.GetLastError(), int(FtpError::TimedOut));
    // A late reply can never be taken for the next command: the connection is gone.
    EXPECT_FALSE(ftp.CheckControlSckState());
    EXPECT_FALSE(ftp.GetControlSocketConnected());
    EXPECT_FALSE(ftp.FTPMkd(QStringLiteral("b")));
    // The client must notice by itself that the connection is gone; the server's record shows that
    // the command was not sent.
    EXPECT_EQ(s.commands.count(QStringLiteral("MKD b")), 0);
}

TEST(FtpClient, LoginOutcomes)
{
    // A login ends after USER when the server answers 230, and goes on to PASS after 331. The 332
    // row fails with 52 although an account is passed in, so a request for an account counts as a
    // refused login, not as error 39, which ftpErrorForReply gives for that code.
    const struct {
        QByteArray user;
        QByteArray pass;
        bool loggedIn;
        int error;
    } cases[] = {
        {"331 need password\r\n", "230 in\r\n", true, 0},
        {"230 no password needed\r\n", "", true, 0},
        {"331 need password\r\n", "530 wrong\r\n", false, 52},
        {"331 need password\r\n", "332 need account\r\n", false, 52},
        {"530 go away\r\n", "", false, 52},
    };
    for (const auto& c : cases) {
        FakeFtpServer s;
        s.reply(QStringLiteral("USER"), c.user);
        s.reply(QStringLiteral("PASS"), c.pass);
        KaSenderFTP ftp;
        ASSERT_TRUE(ftp.FTPEstablishConnection(QStringLiteral("127.0.0.1"), portOf(s)));
        EXPECT_EQ(ftp.FTPLogin(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("acct")), c.loggedIn)
            << c.user.constData() << c.pass.constData();
        EXPECT_EQ(ftp.GetLastError(), c.error);
        EXPECT_FALSE(ftp.isBusy());
    }
    FakeFtpServer s;
    KaSenderFTP ftp;
    ASSERT_TRUE(ftp.FTPEstablishConnection(QStringLiteral("127.0.0.1"), portOf(s)));
    EXPECT_FALSE(ftp.FTPLogin(QString(), QStringLiteral("p"), QString()));
    EXPECT_EQ(ftp.GetLastError(), int(FtpError::NoUser));
    KaSenderFTP unconnected;
    EXPECT_FALSE(unconnected.FTPLogin(QStringLiteral("u"), QStringLiteral("p"), QString()));
}

TEST(FtpClient, PasswordNeverReachesTheLog)
{
    // A message handler is a plain function pointer, so the lambda cannot capture; a static list
    // is the way for it to reach the messages.
    static QStringList logged;
    logged.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("quillpost.ftp.debug=true"));
    const auto old
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { logged << m; });
    {
        FakeFtpServer s;
        KaSenderFTP ftp;
        ASSERT_TRUE(ftp.FTPEstablishConnection(QStringLiteral("127.0.0.1"), portOf(s)));
        EXPECT_TRUE(ftp.FTPLogin(QStringLiteral("alice"), QStringLiteral("TopSecret9"), QString()));
        ftp.FTPCwd(QStringLiteral("www"));
        // The server must receive the real password: the masking may touch the log text only, not
        // the command.
        EXPECT_TRUE(s.commands.contains(QStringLiteral("PASS TopSecret9")));
    }
    // Put back after the block has destroyed client and server, so messages from their destructors
    // are checked too, and before the expectations, whose own output should not land in the list.
    qInstallMessageHandler(old);
    QLoggingCategory::setFilterRules(QStringLiteral("quillpost.ftp.debug=false"));
    const QString all = logged.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("CWD www")));
    EXPECT_TRUE(all.contains(QStringLiteral("PASS ***")));
    EXPECT_FALSE(all.contains(QStringLiteral("TopSecret9")));
    EXPECT_FALSE(all.contains(QStringLiteral("USER alice")));
}

TEST(FtpClient, FolderCommandsAndTheirReplies)
{
    FakeFtpServer s;
    KaSenderFTP ftp;
    ASSERT_TRUE(ftp.FTPEstablishConnection(QStringLiteral("127.0.0.1"), portOf(s)));
    ASSERT_TRUE(ftp.FTPLogin(QStringLiteral("u"), QStringLiteral("p"), QString()));

    // The folder is the text between the quotes, with backslashes turned into slashes and a
    // doubled quote read as one. A failed PWD keeps the folder of the last good one, so the final
    // two rows still expect the third row's value.
    const struct {
        QByteArray reply;
        bool result;
        QString folder;
    } pwds[] = {
        {"257 \"/home/user\" is current\r\n", true, QStringLiteral("/home/user")},
        {"257 \"C:\\web\\site\" ok\r\n", true, QStringLiteral("C:/web/site")},
        {"257 \"/a \"\"q\"\" b\" ok\r\n", true, QStringLiteral("/a \"q\" b")},
        {"257 no quotes here\r\n", false, QStringLiteral("/a \"q\" b")},
        {"550 no\r\n", false, QStringLiteral("/a \"q\" b")},
    };
    for (const auto& p : pwds) {
        s.reply(QStringLiteral("PWD"), p.reply);
        EXPECT_EQ(ftp.FTPPwdNew(), p.result) << p.reply.constData();
        EXPECT_EQ(ftp.FTPGetCurrentDirectory(), p.folder);
    }
    // Replies in pieces and multi-line replies with odd lines between.
    s.pieceSize = 3;
    s.reply(QStringLiteral("CWD"), "250-Directory has\r\n\r\nsome notes\r\n250 OK\r\n");
    EXPECT_TRUE(ftp.FTPCwd(QStringLiteral("www")));
    s.pieceSize = 0;
    // A 100 KB reply is read whole.
    QByteArray longReply = "250-start\r\n";
    // Each line adds 126 bytes to the first 11, so 813 lines are needed and the finished reply has
    // 102458 bytes. The reader's default limit has to lie above that.
    while (longReply.size() < 100 * 1024)
        longReply += "250-" + QByteArray(120, 'x') + "\r\n";
    longReply += "250 end\r\n";
    s.reply(QStringLiteral("CWD"), longReply);
    EXPECT_TRUE(ftp.FTPCwd(QStringLiteral("deep")));

    // 599 has no error number, so the command fails with a last error of 0. A caller must go by
    // the returned false, not by the number.
    const struct {
        QByteArray reply;
        int error;
    } refusals[] = {{"450 busy\r\n", 46}, {"452 full\r\n", 46}, {"550 missing\r\n", 54}, {"599 odd\r\n", 0}};
    for (const auto& r : refusals) {
        s.reply(QStringLiteral("DELE"), r.reply);
        EXPECT_FALSE(ftp.FTPDele(QStringLiteral("f")));
        EXPECT_EQ(ftp.GetLastError(), r.error) << r.reply.constData();
    }
    EXPECT_TRUE(ftp.FTPChmod(QStringLiteral("755"), QStringLiteral("vexsend.pl")));
    EXPECT_TRUE(s.commands.contains(QStringLiteral("SITE chmod 755 vexsend.pl")));
    // Arguments cannot smuggle a second command in.
    EXPECT_TRUE(ftp.FTPMkd(QStringLiteral("x\r\nDELE y")));
    EXPECT_TRUE(s.commands.contains(QStringLiteral("MKD xDELE y")));
    EXPECT_EQ(ftp.FTPSyst(), QStringLiteral("UNIX Type: L8"));
    s.reply(QStringLiteral("REIN"), "220 ready for new user\r\n");
    EXPECT_TRUE(ftp.FTPRein());
    s.reply(QStringLiteral("ABOR"), "226 nothing to abort\r\n");
    EXPECT_TRUE(ftp.FTPAbor());
    // 350 maps to an error number elsewhere, but here it is the go-ahead between the two halves of
    // a rename: RNTO may follow it.
    s.reply(QStringLiteral("RNFR"), "350 ready\r\n");
    s.reply(QStringLiteral("RNTO"), "250 renamed\r\n");
    EXPECT_TRUE(ftp.FTPRena(QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_TRUE(ftp.FTPQuit());
}

TEST(FtpClient, AbortedTransferReplyAndAClosedConnectionEndTheWait)
{
    FakeFtpServer s;
    KaSenderFTP ftp;
    ASSERT_TRUE(ftp.FTPEstablishConnection(QStringLiteral("127.0.0.1"), portOf(s)));
    // 426 fails the command and gives up the connection as well, unlike 550, after which the same
    // client goes on working.
    s.reply(QStringLiteral("CWD"), "426 aborted\r\n");
    EXPECT_FALSE(ftp.FTPCwd(QStringLiteral("a")));
    EXPECT_EQ(ftp.GetLastError(), ftpErrorForReply(426));
    EXPECT_FALSE(ftp.CheckControlSckState());

    // The server goes away in the middle of a reply: no hang.
    FakeFtpServer t;
    KaSenderFTP ftp2;
    ASSERT_TRUE(ftp2.FTPEstablishConnection(QStringLiteral("127.0.0.1"), portOf(t)));
    // The piece sent has no line end and opens a multi-line reply, so it can never count as
    // complete. Only the drop 20 ms later can end the wait early.
    t.on(QStringLiteral("CWD"), [&t](const QString&) {
        QTimer::singleShot(20, [&t]() { t.dropControl(); });
        return QByteArray("250-half a rep");
    });
    EXPECT_FALSE(ftp2.FTPCwd(QStringLiteral("a")));
    EXPECT_FALSE(ftp2.CheckControlSckState());
}

TEST(FtpClient, CancelEndsTheRunningWait)
{
    FakeFtpServer s;
    KaSenderFTP ftp;
    ASSERT_TRUE(ftp.FTPEstablishConnection(QStringLiteral("127.0.0.1"), portOf(s)));
    s.reply(QStringLiteral("CWD"), QByteArray());
    // The timer can fire only if FTPCwd handles events while it waits; the silent CWD keeps that
    // wait open until then.
    QTimer::singleShot(30, &ftp, [&ftp]() { ftp.CancelAnyCall(); });
    EXPECT_FALSE(ftp.FTPCwd(QStringLiteral("a")));
    EXPECT_EQ(ftp.GetLastError(), int(FtpError::Cancelled));
    // A cancel given while no wait runs does not stop the next exchange.
    ftp.CancelAnyCall();
    // The MKD goes out on the connection whose CWD was cancelled: a cancel, unlike a timeout,
    // leaves it usable.
    s.reply(QStringLiteral("MKD"), "257 \"b\" made\r\n");
    EXPECT_TRUE(ftp.FTPMkd(QStringLiteral("b")));
}

TEST(FtpClient, GuardedOperationFromAnEventHandlerIsBusy)
{
    FakeFtpServer s;
    KaSenderFTP ftp;
    ASSERT_TRUE(ftp.FTPEstablishConnection(QStringLiteral("127.0.0.1"), portOf(s)));
    s.reply(QStringLiteral("USER"), QByteArray());
    // A plain bool could not tell an inner call that returned false from a timer that never fired.
    std::optional<bool> inner; // empty until the inner call returns
    int innerError = 0;
    // Runs inside the outer FTPLogin, which waits for the silent USER. The inner login must fail
    // at once with 100 and not disturb the exchange in progress. Its error is read before the
    // cancel, which ends the outer wait and may set an error of its own.
    QTimer::singleShot(20, &ftp, [&]() {
        inner = ftp.FTPLogin(QStringLiteral("x"), QStringLiteral("y"), QString());
        innerError = ftp.GetLastError();
        ftp.CancelAnyCall();
    });
    EXPECT_FALSE(ftp.FTPLogin(QStringLiteral("u"), QStringLiteral("p"), QString()));
    EXPECT_EQ(inner, std::optional<bool>(false));
    EXPECT_EQ(innerError, 100);
}

} // namespace
