#include "FakeHttpServer.h"
#include "common/Seams.h"
#include "platform/WsSocket.h"
#include "transport/HttpResponse.h"
#include "transport/KaSenderHTTPConnection.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>

namespace {

using Http = KaSenderHTTPConnection;

using qptest::FakeHttpServer;

TEST(HttpPost, ParseUrlTable)
{
    const struct {
        const char* url;
        const char* result;
        const char* host;
        const char* port;
        const char* path;
        bool secure;
    } cases[] = {
        {"http://example.com/cgi-bin/news/vexsend.pl", "1 URL OK", "example.com", "80",
         "/cgi-bin/news/vexsend.pl", false},
        {"http://example.com:8080/a/b?x=1", "1 URL OK", "example.com", "8080", "/a/b/", false},
        {"http://example.com", "1 URL OK", "example.com", "80", "/", false},
        {"https://example.com/cgi/x.pl", "1 URL OK", "example.com", "443", "/cgi/x.pl", true},
        {"HTTPS://example.com:8443/", "1 URL OK", "example.com", "8443", "/", true},
        {"example.com/dir", "1 URL OK", "example.com", "80", "/dir/", false},
        {"example.com", "1 URL OK", "example.com", "80", "/", false},
        {"", "0 URL syntax error 01", "", "", "", false},
        {"http://", "0 URL syntax error 02", "", "", "", false},
        {"https://", "0 URL syntax error 02", "", "", "", false},
        {"http://example.", "0 URL syntax error 03", "", "", "", false},
        {"http://example.com/../x", "0 URL syntax error 04", "", "", "", false},
        {"http://example.com//cgi", "0 URL syntax error 05", "", "", "", false},
        {"http://example.com:/x", "0 URL syntax error 06", "", "", "", false},
        {"http://example.com/a:b", "0 URL syntax error 06", "", "", "", false},
        {"example.com:/x", "0 URL syntax error 07", "", "", "", false},
        {"word", "0 URL syntax error 11", "", "", "", false},
        // IPv6 addresses in brackets.
        {"http://[::1]:8080/cgi/x.pl", "1 URL OK", "::1", "8080", "/cgi/x.pl", false},
        {"https://[2001:db8::1]/", "1 URL OK", "2001:db8::1", "443", "/", true},
        {"http://[::1/x", "0 URL syntax error 06", "", "", "", false},
        {"http://[::1]8080/x", "0 URL syntax error 06", "", "", "", false},
        {"http://[::1]:/x", "0 URL syntax error 06", "", "", "", false},
    };
    for (const auto& c : cases) {
        QString host, port, path;
        bool secure = false;
        const QString url = QString::fromLatin1(c.url);
        EXPECT_EQ(Http::ParseURL(url, host, port, path, secure), QString::fromLatin1(c.result)) << c.url;
        if (QString::fromLatin1(c.result).startsWith(QLatin1Char('1'))) {
            EXPECT_EQ(host, QString::fromLatin1(c.host)) << c.url;
            EXPECT_EQ(port, QString::fromLatin1(c.port)) << c.url;
            EXPECT_EQ(path, QString::fromLatin1(c.path)) << c.url;
            EXPECT_EQ(secure, c.secure) << c.url;
        }
    }
}

TEST(HttpPost, EncodingTables)
{
    const struct {
        const char* in;
        const char* out;
    } words[] = {
        {"AZaz09*-._", "AZaz09*-._"}, {"a b", "a+b"},  {"\n", "%0A"},
        {"&+/=~", "%26%2B%2F%3D%7E"}, {"\xe9", "%E9"},
    };
    for (const auto& w : words)
        EXPECT_EQ(Http::URLEncode(QString::fromLatin1(w.in)), QString::fromLatin1(w.out)) << w.in;
    const struct {
        const char* in;
        const char* out;
    } queries[] = {
        {"n=a b/c", "n=a+b%2Fc"},
        {"v=0100&send_ID=12345678901234567890", "v=0100&send_ID=12345678901234567890"},
        {"a=x=y&b=", "a=x%3Dy&b="},
        {"a=1&lone piece&b=2", "a=1&lone+piece&b=2"},
        {"no pairs/here", "no+pairs%2Fhere"},
    };
    for (const auto& q : queries)
        EXPECT_EQ(Http::URLEncodeQuery(QString::fromLatin1(q.in)), QString::fromLatin1(q.out)) << q.in;
}

TEST(HttpPost, ChunkedBodiesIncludingBadSizes)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"5\r\nHello\r\n0\r\n\r\n", "Hello"},
        {"5;ext=1\r\nHello\r\n6\r\n world\r\n0\r\n\r\n", "Hello world"},
        {"zz\r\nHello\r\n0\r\n\r\n", ""},
        {"5\r\nHello\r\nxyz\r\nmore\r\n", "Hello"},
        {"ffffffffffffffffff\r\nab", ""},
        {"10\r\nshort", "short"},
        {"-5\r\nabc\r\n", ""},
        {"5\r\nHello", "Hello"},
        // Leading zeros do not count towards the 15 digits.
        {"00000000000000005\r\nHello\r\n00000000000000000000\r\n\r\n", "Hello"},
        {"1000000000000000\r\nab", ""},
        // Hexadecimal digits and nothing else before the extensions.
        {"0x5\r\nHello\r\n0\r\n\r\n", ""},
        {"5junk\r\nHello\r\n0\r\n\r\n", ""},
        {"5 ;x\r\nHello\r\n0\r\n\r\n", "Hello"},
        // Chunk data without its CR LF ends the body.
        {"5\r\nHelloXX\r\n5\r\nworld\r\n0\r\n\r\n", "Hello"},
        // Extensions are names with optional token or quoted values, and
        // nothing else: a control character in one makes it no size line.
        {"5 ; a = \"x;\\\"y\" ; b\r\nHello\r\n0\r\n\r\n", "Hello"},
        {"5;x\nMode: 2\r\nHello\r\n0\r\n\r\n", ""},
        {"5;a=\"open\r\nHello\r\n0\r\n\r\n", ""},
        {"5;=1\r\nHello\r\n0\r\n\r\n", ""},
        {"5;a=b c\r\nHello\r\n0\r\n\r\n", ""},
        {"5;\r\nHello\r\n0\r\n\r\n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Http::DecodeChunkedBody(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(HttpPost, RequestLinesAndHostPort)
{
    const QString r = Http::BuildPostRequest(QStringLiteral("h.example"), QStringLiteral("80"),
                                             QStringLiteral("/x.pl"), false, QStringLiteral("v=0100"));
    EXPECT_TRUE(
        r.startsWith(QStringLiteral("POST /x.pl HTTP/1.1\r\nHost: h.example\r\nConnection: Close\r\n")));
    EXPECT_TRUE(r.endsWith(QStringLiteral("Content-length:  6\r\n\r\nv=0100")));
    EXPECT_TRUE(Http::BuildPostRequest(QStringLiteral("h"), QStringLiteral("443"), QStringLiteral("/"), true,
                                       QString())
                    .contains(QStringLiteral("Host: h\r\n")));
    EXPECT_TRUE(Http::BuildPostRequest(QStringLiteral("h"), QStringLiteral("443"), QStringLiteral("/"), false,
                                       QString())
                    .contains(QStringLiteral("Host: h:443\r\n")));
    EXPECT_TRUE(Http::BuildPostRequest(QStringLiteral("::1"), QStringLiteral("8080"), QStringLiteral("/"), false,
                                       QString())
                    .contains(QStringLiteral("Host: [::1]:8080\r\n")));
    EXPECT_TRUE(Http::BuildPostRequest(QStringLiteral("h"), QStringLiteral("080"), QStringLiteral("/"), false,
                                       QString())
                    .contains(QStringLiteral("Host: h:080\r\n")));
}

TEST(HttpPost, ResponsesFromAFakeServer)
{
    const struct {
        QList<QByteArray> pieces;
        const char* result;
        const char* body;
    } cases[] = {
        {{"HTTP/1.1 200 OK\r\n", "Content-Type: text/plain\r\n\r\nMode: 2\r\n", "NOK 400 rock n roll\r\n"},
         "1 OK",
         "Mode: 2\r\nNOK 400 rock n roll\r\n"},
        {{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\nOK 200"}, "1 OK", "OK 200"},
        {{"HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 102 Processing\r\n\r\n", "HTTP/1.0 200 OK\r\n\r\nfine"},
         "1 OK",
         "fine"},
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nOK 200\r\n0\r\n\r\n"}, "1 OK", "OK 200"},
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nxx"},
         "0 Non standard transfer encoding applied on message body",
         ""},
        // A failure names its status code, reason and address; a redirect
        // where it points.
        {{"HTTP/1.1 404 Not Found\r\n\r\n"}, "0 HTTP 404 Not Found from {url}", ""},
        {{"HTTP/1.1 403 Forbidden\r\nContent-Length: 9\r\n\r\nForbidden"},
         "0 HTTP 403 Forbidden from {url}",
         ""},
        {{"HTTP/1.1 500\r\n\r\n"}, "0 HTTP 500 from {url}", ""},
        {{"HTTP/1.1 301 Moved Permanently\r\nLocation: https://127.0.0.1/cgi-bin/news/vexsend.pl\r\n"
          "Content-Length: 0\r\n\r\n"},
         "0 HTTP 301 Moved Permanently from {url}, moved to https://127.0.0.1/cgi-bin/news/vexsend.pl",
         ""},
        {{"HTTP/2 200 OK\r\n\r\n"}, "0 not a HTTP host", ""},
        {{"HTTP/1.1 700 Odd\r\n\r\n"}, "0 Non existing Status-Code category", ""},
        {{"HTTP/1.1 200 OK"}, "0 Invalid HTTP Response", ""},
        {{"HTTP/1.1 200 OK\r\nno end of headers"}, "0 Invalid HTTP Response from server", ""},
        {{}, "0 Invalid HTTP Response", ""},
        // A folded line belongs to the header before it, and is none itself.
        {{"HTTP/1.1 200 OK\r\nX-Note: a\r\n Transfer-Encoding: chunked\r\n\r\n6\r\nOK 200\r\n0\r\n\r\n"},
         "1 OK",
         "6\r\nOK 200\r\n0\r\n\r\n"},
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding:\r\n\tchunked\r\n\r\n6\r\nOK 200\r\n0\r\n\r\n"},
         "1 OK",
         "OK 200"},
        // Header lines ended by LF, the block closed by CR LF.
        {{"HTTP/1.1 200 OK\nContent-Length: 6\n\r\nOK 200"}, "1 OK", "OK 200"},
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n000000000000000006\r\nOK 200\r\n0\r\n\r\n"},
         "1 OK",
         "OK 200"},
        // The connection ends inside the body: no answer, whatever came.
        {{"HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\nOK 200"}, "0 Incomplete HTTP Response", ""},
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nOK 200\r\n"},
         "0 Incomplete HTTP Response",
         ""},
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nOK 200"},
         "0 Incomplete HTTP Response",
         ""},
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nOK 200\r\nnot a size\r\n"},
         "0 Incomplete HTTP Response",
         ""},
        // The last chunk came; the end of the (empty) trailer did not.
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nOK 200\r\n0\r\n"}, "1 OK", "OK 200"},
        // A length of any number of digits; leading zeros count for nothing.
        {{"HTTP/1.1 200 OK\r\nContent-Length: 00000000000000000000006\r\n\r\nOK 200"}, "1 OK", "OK 200"},
        {{"HTTP/1.1 200 OK\r\nContent-Length: 0000000000000000000020\r\n\r\nOK 200"},
         "0 Incomplete HTTP Response",
         ""},
        // A length too big to be real is never reached.
        {{"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\nOK 200"},
         "0 Incomplete HTTP Response",
         ""},
        {{"HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775807\r\n\r\nOK 200"},
         "0 Incomplete HTTP Response",
         ""},
        // A size line is hexadecimal digits and nothing else before ";".
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0x6\r\nOK 200\r\n0\r\n\r\n"},
         "0 Incomplete HTTP Response",
         ""},
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nOK 200\r\n0junk\r\n\r\n"},
         "0 Incomplete HTTP Response",
         ""},
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6 ; a=b\r\nOK 200\r\n0;end\r\n\r\n"},
         "1 OK",
         "OK 200"},
        // Chunk data must be followed by CR LF.
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nOK 200xx\r\n0\r\n\r\n"},
         "0 Incomplete HTTP Response",
         ""},
        // 204 and 304 end at their empty line, whatever length they name.
        {{"HTTP/1.1 204 No Content\r\nContent-Length: 40\r\n\r\n"}, "1 OK", ""},
        {{"HTTP/1.1 304 Not Modified\r\nContent-Length: 40\r\n\r\n"},
         "0 HTTP 304 Not Modified from {url}",
         ""},
        // A status code is three digits.
        {{"HTTP/1.1 2 OK\r\n\r\nOK 200"}, "0 Invalid HTTP Status-Code", ""},
        {{"HTTP/1.1 20 OK\r\n\r\nOK 200"}, "0 Invalid HTTP Status-Code", ""},
        {{"HTTP/1.1 2000 OK\r\n\r\nOK 200"}, "0 Invalid HTTP Status-Code", ""},
        {{"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 2 OK\r\n\r\nOK 200"}, "0 Invalid HTTP Status-Code", ""},
        // Two lengths that differ leave the end unknown: no answer at all.
        {{"HTTP/1.1 200 OK\r\nContent-Length: 6\r\nContent-Length: 7\r\n\r\nOK 200x"},
         "0 Invalid HTTP Response: two different Content-Length headers",
         ""},
        {{"HTTP/1.1 200 OK\r\nContent-Length: 7\r\nX-Note: a\r\ncontent-length: 6\r\n\r\nOK 200x"},
         "0 Invalid HTTP Response: two different Content-Length headers",
         ""},
        {{"HTTP/1.1 200 OK\r\nContent-Length: 6\r\nContent-Length: 006\r\n\r\nOK 200"}, "1 OK", "OK 200"},
        // A lone LF inside a chunk extension is no size line: the last-chunk
        // look of "0;x" does not end the body, and what follows is no answer.
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0;x\nMode: 2\nOK 200\r\n\r\n"},
         "0 Incomplete HTTP Response",
         ""},
        // A head with bare LF line ends: the error names the status line only.
        {{"HTTP/1.1 500 Internal Server Error\nContent-Type: text/plain\n\nCan't locate x.pm\r\nmore"},
         "0 HTTP 500 Internal Server Error from {url}",
         ""},
    };
    for (const auto& c : cases) {
        FakeHttpServer server;
        server.responses = {c.pieces};
        Http http;
        const QString url = QStringLiteral("http://127.0.0.1:%1/cgi-bin/news/vexsend.pl").arg(server.port());
        EXPECT_EQ(http.HTTPPost(url, QStringLiteral("v=0100&send_ID=42")),
                  QString::fromLatin1(c.result).replace(QStringLiteral("{url}"), url))
            << c.pieces.join("|").constData();
        if (QString::fromLatin1(c.result) == QLatin1String("1 OK")) {
            EXPECT_EQ(http.GetResponseBody(), QString::fromLatin1(c.body));
        }
        // One request only, never a second one.
        EXPECT_EQ(server.request.count("POST "), 1);
        EXPECT_TRUE(server.request.startsWith("POST /cgi-bin/news/vexsend.pl HTTP/1.1\r\nHost: 127.0.0.1:"));
        EXPECT_TRUE(server.request.endsWith("\r\n\r\nv=0100&send_ID=42"));
    }
}

TEST(HttpPost, TheResponseEndsWhereItsOwnFramingSays)
{
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    const struct {
        QList<QByteArray> pieces;
        const char* body;
    } cases[] = {
        // Bytes after the announced length are not the body.
        {{ok + "Content-Length: 6\r\n\r\nOK 200 and more"}, "OK 200"},
        // Chunk data that looks like the last chunk does not end the body.
        {{chunked + "8\r\nA\r\n0\r\n\r\n", "\r\n5\r\nmore!\r\n0\r\n\r\n"}, "A\r\n0\r\n\r\nmore!"},
        // A transfer coding wins over a length.
        {{ok + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n",
          "4\r\ndefg\r\n0\r\n\r\n"},
         "abcdefg"},
        // A length that is no number is not taken: the body runs to the close.
        {{ok + "Content-Length: -1\r\n\r\n", "body"}, "body"},
        // The headers end at their first empty line, whatever the line ends.
        {{"HTTP/1.1 200 OK\nContent-Type: text/plain\n\nline1\r\n\r\nline2"}, "line1\r\n\r\nline2"},
    };
    for (const auto& c : cases) {
        FakeHttpServer server;
        server.responses = {c.pieces};
        Http http;
        const QString url = QStringLiteral("http://127.0.0.1:%1/x.pl").arg(server.port());
        EXPECT_EQ(http.HTTPPost(url, QStringLiteral("a=1")), QStringLiteral("1 OK"))
            << c.pieces.join("|").constData();
        EXPECT_EQ(http.GetResponseBody().toStdString(), c.body) << c.pieces.join("|").constData();
    }
}

TEST(HttpPost, ReaderKnowsWhereTheResponseEnds)
{
    const QByteArray ok = "HTTP/1.1 200 OK\r\n";
    const QByteArray chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    const struct {
        QByteArray bytes;
        qsizetype end; // -1: open until the connection closes
    } cases[] = {
        {"HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 2\r\n\r\nOKnext", 65},
        {ok + "Content-Length: 0\r\n\r\nx", 38},
        {chunked + "2\r\nab\r\n0\r\nX-Trailer: 1\r\n\r\nafter", 73},
        {chunked + "2;x=1\r\nab0\r\n\r\nafter", 56}, // data without its CR LF ends it there
        {chunked + "2\r\nab\r\nzz\r\nmore", 54},     // a bad size line ends it
        {chunked + "2\r\nab\r\n0\r\n", -1},          // the empty line has not come
        {ok + "Content-Length: 9\r\n\r\nshort", -1},
        {ok + "Content-Length: 1, 1\r\n\r\nx", -1},
        {ok + "Transfer-Encoding: gzip\r\nContent-Length: 1\r\n\r\nxy", -1},
        {ok + "\r\nno length", -1},
        {"HTTP/1.1 100 Continue\r\n\r\n", -1},
        {"HTTP/1.1 200 OK\nContent-Length: 2\n\r\nOKnext", 38},
        {ok + "X-Note: a\r\n Transfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\nOKnext", 80},
        {chunked + "00000000000000002\r\nab\r\n00000000000000000\r\n\r\nafter", 91},
        {chunked + "2\r\nab\r\n0x2\r\nab\r\n", 54}, // "0x2" is no size
        {chunked + "2\r\nab\r\n0junk\r\n\r\n", 54},
        {ok + "Content-Length: 000000000000000000000002\r\n\r\nOKnext", 63},
        {ok + "Content-Length: 123456789012345678901234567890\r\n\r\nbody", -1},
        // No body after 204 and 304, and none after an interim response.
        {"HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\nhello", 46},
        {"HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello", 57},
        {"HTTP/1.1 103 Early Hints\r\nContent-Length: 5\r\n\r\nHTTP/1.1 204 No Content\r\n\r\nhello", 74},
    };
    for (const auto& c : cases) {
        for (const int step : {1, 7, 1 << 20}) {
            HttpResponseReader reader;
            for (qsizetype at = 0; at < c.bytes.size(); at += step)
                reader.append(c.bytes.mid(at, step));
            EXPECT_EQ(reader.complete(), c.end >= 0) << c.bytes.constData() << " by " << step;
            EXPECT_EQ(reader.received(), c.end >= 0 ? c.bytes.left(c.end) : c.bytes)
                << c.bytes.constData() << " by " << step;
        }
    }
    // Too long: refused at the limit, with nothing kept.
    HttpResponseReader small(64);
    small.append(ok + "Content-Length: 50\r\n\r\n");
    EXPECT_FALSE(small.complete());
    small.append(QByteArray(50, 'x'));
    EXPECT_TRUE(small.complete());
    EXPECT_TRUE(small.tooLong());
    EXPECT_TRUE(small.received().isEmpty());
    EXPECT_EQ(small.outcome().result, QStringLiteral("0 Invalid HTTP Response"));

    // A line that is no chunk size ends the body before it, but is known as
    // such only at its line break: when that lies past the limit, the
    // response is too long however the bytes are cut.
    const QByteArray badLine = chunked + "2\r\nab\r\n" + QByteArray(40, 'z') + "\r\n";
    for (const int step : {1, 7, 1 << 20}) {
        HttpResponseReader reader(80);
        for (qsizetype at = 0; at < badLine.size(); at += step)
            reader.append(badLine.mid(at, step));
        EXPECT_TRUE(reader.complete()) << "by " << step;
        EXPECT_TRUE(reader.tooLong()) << "by " << step;
    }
}

// Only the waits that must end in the time-out run on fast time: a server
// that answers is given the full time, however busy the machine.
TEST(HttpPost, ServerThatNeverClosesAndServerThatIsGone)
{
    {
        // Framed by its length, the response ends without the close.
        FakeHttpServer server;
        server.closeAfter = false;
        server.responses = {{"HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nOK 200"}};
        Http http;
        EXPECT_EQ(http.HTTPPost(QStringLiteral("http://127.0.0.1:%1/x.pl").arg(server.port()),
                                QStringLiteral("a=1")),
                  QStringLiteral("1 OK"));
        EXPECT_EQ(http.GetResponseBody(), QStringLiteral("OK 200"));
    }
    {
        // Ended only by the close, which never comes: the time-out leaves a
        // part, never an answer.
        qptest::TimeScale fast(0.002); // 60 s become 120 ms
        FakeHttpServer server;
        server.closeAfter = false;
        server.responses = {{"HTTP/1.1 200 OK\r\n\r\nOK 200"}};
        Http http;
        EXPECT_EQ(http.HTTPPost(QStringLiteral("http://127.0.0.1:%1/x.pl").arg(server.port()),
                                QStringLiteral("a=1")),
                  QStringLiteral("0 Incomplete HTTP Response, no end within 60 seconds"));
    }
    {
        qptest::TimeScale fast(0.002);
        FakeHttpServer server;
        server.closeAfter = false;
        server.responses = {{}};
        Http http;
        EXPECT_EQ(http.HTTPPost(QStringLiteral("http://127.0.0.1:%1/x.pl").arg(server.port()),
                                QStringLiteral("a=1")),
                  QStringLiteral("0 Invalid HTTP Response"));
    }
    {
        // A response that would end at the close, cut by a reset (RST):
        // a part, never an answer.
        QTcpServer resetting;
        ASSERT_TRUE(resetting.listen(QHostAddress::LocalHost));
        QObject::connect(&resetting, &QTcpServer::newConnection, &resetting, [&resetting]() {
            QTcpSocket* s = resetting.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [s]() {
                s->readAll();
                s->write("HTTP/1.1 200 OK\r\n\r\nMode: 2\r\nOK 2");
                s->flush();
                QTimer::singleShot(30, s, [s]() {
                    const linger hard{1, 0};
                    ::setsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                    s->abort();
                });
            });
        });
        Http http;
        const QString result = http.HTTPPost(QStringLiteral("http://127.0.0.1:%1/x.pl").arg(resetting.serverPort()),
                                             QStringLiteral("a=1"));
        EXPECT_TRUE(result.startsWith(QStringLiteral("0 Incomplete HTTP Response, "))) << result.toStdString();
    }
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 freePort = probe.serverPort();
    probe.close();
    Http http;
    const QString result = http.HTTPPost(QStringLiteral("http://127.0.0.1:%1/x.pl").arg(freePort), QString());
    EXPECT_TRUE(result.startsWith(QStringLiteral("0 Connection failure,  10061 "))) << result.toStdString();
    EXPECT_EQ(http.HTTPPost(QStringLiteral("http://127.0.0.1:99999/x.pl"), QString()),
              QStringLiteral("0 Connection failure"));
    EXPECT_EQ(http.HTTPPost(QStringLiteral("http://:80/x.pl"), QString()),
              QStringLiteral("0 syntax error, Host empty string"));
}

// A test authority and a server certificate for 127.0.0.1, made with openssl.
struct TestCertificates {
    QTemporaryDir dir;
    bool ok = false;
    TestCertificates()
    {
        const QString d = dir.path();
        const QString script = QStringLiteral("set -e; cd '%1';"
                                              "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out "
                                              "ca.pem -days 2 -subj '/CN=Test CA' 2>/dev/null;"
                                              "openssl req -newkey rsa:2048 -nodes -keyout srv.key -out "
                                              "srv.csr -subj '/CN=127.0.0.1' 2>/dev/null;"
                                              "printf 'subjectAltName=IP:127.0.0.1\\n' > ext;"
                                              "openssl x509 -req -in srv.csr -CA ca.pem -CAkey ca.key "
                                              "-CAcreateserial -out srv.pem -days 2 -extfile ext 2>/dev/null")
                                   .arg(d);
        ok = QProcess::execute(QStringLiteral("bash"), {QStringLiteral("-c"), script}) == 0;
    }
    QByteArray read(const char* name) const
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST(HttpPost, HttpsChecksTheCertificate)
{
    TestCertificates certs;
    ASSERT_TRUE(certs.ok);
    QSslServer tls;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(certs.read("srv.pem")));
    config.setPrivateKey(QSslKey(certs.read("srv.key"), QSsl::Rsa));
    tls.setSslConfiguration(config);
    FakeHttpServer server(&tls);
    server.responses = {{"HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nOK 200"}};
    const QString url = QStringLiteral("https://127.0.0.1:%1/cgi/vexsend.pl").arg(server.port());
    {
        // Not trusted: no request goes out.
        Http http;
        const QString result = http.HTTPPost(url, QStringLiteral("v=0100"));
        EXPECT_TRUE(result.startsWith(QStringLiteral("0 Connection failure"))) << result.toStdString();
        EXPECT_TRUE(server.request.isEmpty());
    }
    platform::WsSocket::addCaCertificates(certs.read("ca.pem"));
    Http http;
    EXPECT_EQ(http.HTTPPost(url, QStringLiteral("v=0100")), QStringLiteral("1 OK"));
    EXPECT_EQ(http.GetResponseBody(), QStringLiteral("OK 200"));
    EXPECT_TRUE(server.request.contains("Host: 127.0.0.1:"));
    // The certificate names 127.0.0.1, not "localhost".
    Http wrongName;
    EXPECT_TRUE(
        wrongName
            .HTTPPost(QStringLiteral("https://localhost:%1/cgi/vexsend.pl").arg(server.port()), QString())
            .startsWith(QStringLiteral("0 ")));
    platform::WsSocket::clearAddedCaCertificates();
}

} // namespace
