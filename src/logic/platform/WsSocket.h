#pragma once
// The program's TCP socket: connect, listen and accept, send with progress
// and completion notices, data arrival, close, and errors. Its states and
// error numbers are the fixed numbers the program's network code, its logs
// and its messages use (State and ErrorNumber below). A peer that closes its
// end is a Close event, never an Error. Plain TCP, TLS from the start (https)
// or TLS started on a plain connection (explicit TLS, as FTP's AUTH TLS). A
// host name is resolved to all its addresses and they are tried in turn, IPv4
// ones first.
//
// Events are Qt signals; they are delivered while the owner serves events
// (platform::waitUntil, serveEventsOnce).
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace platform {

class WsSocket : public QObject {
    Q_OBJECT
public:
    // The control's state numbers.
    enum State {
        Closed = 0,
        Open = 1,
        Listening = 2,
        ConnectionPending = 3,
        ResolvingHost = 4,
        HostResolved = 5,
        Connecting = 6,
        Connected = 7,
        Closing = 8, // the peer has closed its end; close() to finish
        Error = 9,
    };

    // Winsock error numbers used by the program.
    enum ErrorNumber {
        AddressInUse = 10048,
        AddressNotAvailable = 10049,
        ConnectionAborted = 10053,
        ConnectionReset = 10054,
        ConnectionRefused = 10061,
        TimedOut = 10060,
        NetworkDown = 10050,
        NetworkUnreachable = 10051,
        NoBufferSpace = 10055,
        MessageTooLong = 10040,
        NotSupported = 10043,
        NotConnected = 10057,
        HostNotFound = 11001,
        InvalidOperation = 40020,
        WrongState = 40006,
    };

    explicit WsSocket(QObject* parent = nullptr);
    ~WsSocket() override;

    int state() const;

    // TLS for the next connect (host name and certificate are checked against
    // the system's authorities and any added with addCaCertificates).
    void setEncrypted(bool on) { m_encrypted = on; }
    // Extra trusted authorities in PEM form, for this socket only (tests).
    static void addCaCertificates(const QByteArray& pem);
    static void clearAddedCaCertificates();
    // Leaves IPv6 addresses out of the next connect (default: both kinds).
    void setIpv4Only(bool on) { m_ipv4Only = on; }
    // The next connect, or the connections a listener hands out, can start
    // TLS later with startTls (they stay plain until then).
    void setTlsCapable(bool on) { m_tlsCapable = on; }

    // Starts TLS as the client on a connected plain socket of a TLS-capable
    // connect or listener. `peerName` is the name the certificate must carry;
    // `session` a TLS session to resume (tlsSession() of another socket; empty:
    // none). With `mustVerify` false a certificate that does not verify is
    // taken all the same (the link is still encrypted) and tlsVerified() says
    // so. connected() follows when the handshake is done, error() when it
    // fails; until then the state is Connecting.
    bool startTls(const QString& peerName, const QByteArray& session, bool mustVerify);
    bool isEncrypted() const;
    // Whether the peer's certificate verified (authorities and name).
    bool tlsVerified() const { return m_tlsVerified; }
    // Why it did not verify: the verification errors, joined by "; ".
    QString tlsProblem() const { return m_tlsProblem; }
    // SHA-256 of the peer's certificate, upper-case hex pairs joined by ":".
    QString peerFingerprint() const;
    // The TLS session of this connection, for startTls of another one.
    QByteArray tlsSession() const;
    // Whether the last error was a failed TLS handshake (a certificate that
    // does not verify, among others).
    bool tlsFailed() const { return m_tlsFailed; }
    // Whether the TCP connection stands (a TLS handshake may still be running).
    bool isLinkUp() const;
    // For the next connects: tell a peer's reset (RST) from its close (FIN);
    // both are a Close, and peerReset() says which (costs a second
    // descriptor while the connection stands).
    void setResetWatch(bool on) { m_resetWatch = on; }
    // Whether the peer's last Close was a reset (with setResetWatch only).
    bool peerReset() const { return m_peerReset; }

    // Starts connecting; the outcome is the connected() or error() event.
    // False (with no event) when the socket is not closed or the port is 0.
    bool connectToHost(const QString& host, quint16 port);

    // Listens on `address` (dotted IPv4, empty: any) at `port` (0: any free
    // one). False with an error() event (AddressInUse...) when refused.
    bool listen(const QString& address = QString(), quint16 port = 0);
    // Takes the pending connection of `listener` (connectionRequest event).
    bool accept(WsSocket& listener);
    // Whether a listener has a connection waiting.
    bool hasPendingConnection() const;

    // Queues bytes; sendProgress() follows as they go out, sendComplete()
    // when nothing is left. False when not connected.
    bool sendData(const QByteArray& bytes);
    qint64 bytesToWrite() const;

    // Everything received and not yet taken.
    QByteArray getData();
    qint64 bytesAvailable() const;

    // Closes the connection or the listener at once (state 0). A connected
    // socket still delivers what was queued, then ends the stream; over TLS
    // with close_notify, and what the peer still sends is read and dropped
    // until it closes its end (so no reset can cost it the end of our data).
    void close();

    quint16 localPort() const;
    QString localAddress() const;  // dotted form
    QString remoteAddress() const; // dotted form, "" when not connected
    quint16 remotePort() const;

    int lastErrorNumber() const { return m_lastError; }
    QString lastErrorText() const { return m_lastErrorText; }

    // Maps a Qt socket error to the Winsock number (0 for "remote closed",
    // which is a Close).
    static int winsockNumber(int qtSocketError);

Q_SIGNALS:
    void connected();
    void connectionRequest();
    void dataArrival(qint64 bytesTotal);
    void sendProgress(qint64 bytesSent, qint64 bytesRemaining);
    void sendComplete();
    void closed();
    void error(int number, const QString& description);

private:
    void adopt(QTcpSocket* socket);
    void connectNext();
    void onEncrypted();
    void onQtError(int qtError);
    void dropResetWatch();
    void onDisconnected();
    void failWith(int number, const QString& description);

    QTcpSocket* m_socket = nullptr;
    QTcpServer* m_server = nullptr;
    bool m_encrypted = false;
    bool m_ipv4Only = false;
    bool m_tlsCapable = false;
    bool m_tlsWanted = false;   // TLS asked for on the current connection
    bool m_linkSeen = false;
    bool m_tlsFailed = false;
    bool m_completeSent = false; // sendComplete given for what was queued    // the TCP connection was made
    bool m_mustVerify = true;
    bool m_tlsVerified = false;
    QString m_tlsProblem;
    bool m_resolving = false;
    int m_lookupGeneration = 0;
    QString m_peerName;
    quint16 m_port = 0;
    QList<QHostAddress> m_candidates;
    bool m_peerClosed = false;
    bool m_peerReset = false;
    bool m_resetWatch = false;
    int m_watchDescriptor = -1; // a second descriptor of the connection (setResetWatch)
    bool m_failed = false;
    int m_lastError = 0;
    QString m_lastErrorText;
};

} // namespace platform
