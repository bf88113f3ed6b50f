#include "platform/Timers.h"
#include "platform/WsSocket.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using platform::WsSocket;

namespace {

// A listener and a client joined on 127.0.0.1, with the accepted side.
struct Pair {
    WsSocket listener;
    WsSocket client;
    WsSocket server;
    bool requested = false;

    // Joins the three sockets in the order they need: listen, watch for the request, connect,
    // wait, accept. Returns false at the first step that fails. The lambda keeps this, so a Pair
    // must stay where it is once opened.
    bool open()
    {
        if (!listener.listen(QStringLiteral("127.0.0.1")))
            return false;
        QObject::connect(&listener, &WsSocket::connectionRequest, [this]() { requested = true; });
        // No port was given to listen(), so the one actually in use is asked of the listener.
        if (!client.connectToHost(QStringLiteral("127.0.0.1"), listener.localPort()))
            return false;
        // The client can be connected before accept() is called, since the system completes the
        // handshake for a listening socket; so both conditions are awaited first.
        platform::waitUntil([this]() { return requested && client.state() == WsSocket::Connected; }, 5000);
        return requested && server.accept(listener) && server.state() == WsSocket::Connected;
    }
};

TEST(WsSocket, ConnectListenAcceptAndStates)
{
    Pair p;
    EXPECT_EQ(p.client.state(), WsSocket::Closed);
    ASSERT_TRUE(p.open());
    EXPECT_EQ(p.listener.state(), WsSocket::Listening);
    EXPECT_NE(p.listener.localPort(), 0);
    EXPECT_EQ(p.client.state(), WsSocket::Connected);
    EXPECT_EQ(p.server.remoteAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(p.client.localAddress(), QStringLiteral("127.0.0.1"));
    // The two ends describe one connection, so the port the server sees is the client's own.
    EXPECT_EQ(p.server.remotePort(), p.client.localPort());
    p.listener.close();
    EXPECT_EQ(p.listener.state(), WsSocket::Closed);
    // A second connect on a socket in use is refused without an event.
    EXPECT_FALSE(p.client.connectToHost(QStringLiteral("127.0.0.1"), 21));
}

TEST(WsSocket, SendReportsProgressAndCompletionAndDataArrives)
{
    Pair p;
    ASSERT_TRUE(p.open());
    qint64 progressSum = 0;
    int completes = 0;
    QObject::connect(&p.client, &WsSocket::sendProgress, [&](qint64 sent, qint64) { progressSum += sent; });
    QObject::connect(&p.client, &WsSocket::sendComplete, [&]() { ++completes; });
    QByteArray received;
    // TCP may deliver the block in several pieces, so each arrival is appended.
    QObject::connect(&p.server, &WsSocket::dataArrival, [&](qint64 n) {
        EXPECT_GT(n, 0);
        received += p.server.getData();
    });
    QByteArray block(200000, 'x');
    // The pattern repeats every 251 bytes, which divides no power of two: a lost or repeated
    // 4096-byte piece would shift it by 80 and show up in the comparison.
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i % 251);
    ASSERT_TRUE(p.client.sendData(block));
    platform::waitUntil([&]() { return received.size() == block.size() && completes > 0; }, 5000);
    EXPECT_EQ(received, block);
    EXPECT_EQ(progressSum, block.size());
    // The completion event may come more than once for one block, so only the first is required.
    EXPECT_GE(completes, 1);
    EXPECT_EQ(p.client.bytesToWrite(), 0);
}

TEST(WsSocket, PeerThatClosesIsACloseNotAnError)
{
    Pair p;
    ASSERT_TRUE(p.open());
    bool closed = false;
    int errors = 0;
    QByteArray last;
    QObject::connect(&p.client, &WsSocket::closed, [&]() { closed = true; });
    QObject::connect(&p.client, &WsSocket::error, [&](int, const QString&) { ++errors; });
    QObject::connect(&p.client, &WsSocket::dataArrival, [&](qint64) { last += p.client.getData(); });
    p.server.sendData("bye\r\n");
    // Waits for the five bytes before the server closes, which keeps data and close apart.
    platform::waitUntil([&]() { return last.size() == 5; }, 5000);
    p.server.close();
    platform::waitUntil([&]() { return closed; }, 5000);
    EXPECT_TRUE(closed);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(last, QByteArray("bye\r\n"));
    // The peer's close leaves the socket in Closing, where sending is refused; only its own
    // close() brings it to Closed.
    EXPECT_EQ(p.client.state(), WsSocket::Closing);
    EXPECT_FALSE(p.client.sendData("x"));
    p.client.close();
    EXPECT_EQ(p.client.state(), WsSocket::Closed);
}

TEST(WsSocket, ErrorsCarryWinsockNumbers)
{
    // A port nobody listens on: refused.
    QTcpServer probe;
    // Borrows a port number from the system and gives it back, so that nothing listens there when
    // the client tries.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 freePort = probe.serverPort();
    probe.close();
    WsSocket s;
    int number = 0;
    QString text;
    QObject::connect(&s, &WsSocket::error, [&](int n, const QString& t) {
        number = n;
        text = t;
    });
    // True means only that the attempt has begun; the refusal arrives later through the error
    // signal.
    ASSERT_TRUE(s.connectToHost(QStringLiteral("127.0.0.1"), freePort));
    platform::waitUntil([&]() { return number != 0; }, 5000);
    EXPECT_EQ(number, 10061);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(s.state(), WsSocket::Error);
    s.close();
    EXPECT_EQ(s.state(), WsSocket::Closed);

    // Listening on a port in use.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
    WsSocket l;
    number = 0;
    QObject::connect(&l, &WsSocket::error, [&](int n, const QString&) { number = n; });
    // Listening fails at once, unlike connecting: the number is already set when the call returns,
    // with no events served.
    EXPECT_FALSE(l.listen(QStringLiteral("127.0.0.1"), holder.serverPort()));
    EXPECT_EQ(number, 10048);

    // Port 0 is no connect.
    WsSocket z;
    EXPECT_FALSE(z.connectToHost(QStringLiteral("127.0.0.1"), 0));

    // A remote close maps to 0, no error, in keeping with its being reported as a close.
    const struct {
        QAbstractSocket::SocketError qt;
        int winsock;
    } table[] = {
        {QAbstractSocket::ConnectionRefusedError, 10061}, {QAbstractSocket::HostNotFoundError, 11001},
        {QAbstractSocket::SocketTimeoutError, 10060},     {QAbstractSocket::AddressInUseError, 10048},
        {QAbstractSocket::RemoteHostClosedError, 0},      {QAbstractSocket::NetworkError, 10051},
    };
    for (const auto& row : table)
        EXPECT_EQ(WsSocket::winsockNumber(int(row.qt)), row.winsock) << int(row.qt);
}

TEST(WsSocket, UnknownHostIsHostNotFound)
{
    WsSocket s;
    int number = 0;
    QObject::connect(&s, &WsSocket::error, [&](int n, const QString&) { number = n; });
    // The .invalid ending is reserved and never resolves. The call still returns true, because the
    // lookup fails only afterwards.
    ASSERT_TRUE(s.connectToHost(QStringLiteral("no-such-host.invalid"), 21));
    platform::waitUntil([&]() { return number != 0; }, 10000);
    EXPECT_EQ(number, 11001);
}

} // namespace
