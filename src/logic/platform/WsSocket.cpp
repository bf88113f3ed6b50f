#include "platform/WsSocket.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QHostInfo>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSocketNotifier>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {
QList<QSslCertificate>& addedAuthorities()
{
    static QList<QSslCertificate> list;
    return list;
}

// The system's authorities and the added ones; the certificate is checked,
// and the session is kept so that another connection can resume it.
QSslConfiguration tlsConfiguration(const QByteArray& session)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    if (!addedAuthorities().isEmpty())
        config.addCaCertificates(addedAuthorities());
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    config.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
    if (!session.isEmpty())
        config.setSessionTicket(session);
    return config;
}

constexpr int LingerMs = 30000;

// Ends a TLS connection without a reset. Our close_notify goes out, then the
// end of our stream; whatever the peer still sends (its own close_notify,
// session tickets that come after the handshake) is read and dropped until
// it closes its end. A socket closed while such records are still coming
// answers them with a reset, and the peer may then lose the end of what we
// sent (an upload cut short). A second descriptor of the connection keeps
// it open after Qt has closed its own; the wait is bounded.
class LingeringClose : public QObject {
public:
    static void start(QSslSocket* socket)
    {
        const int fd = ::dup(int(socket->socketDescriptor()));
        if (fd < 0) {
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(LingerMs, socket, &QObject::deleteLater);
            return;
        }
        new LingeringClose(socket, fd);
    }

private:
    LingeringClose(QSslSocket* socket, int fd)
        : m_fd(fd)
        , m_reader(new QSocketNotifier(fd, QSocketNotifier::Read, this))
    {
        socket->setParent(this);
        connect(m_reader, &QSocketNotifier::activated, this, [this]() { drain(); });
        QTimer::singleShot(LingerMs, this, [this]() { finish(); });
        connect(socket, &QTcpSocket::disconnected, this, [this]() { endOurStream(); });
        socket->disconnectFromHost(); // close_notify, once what was queued is out
        if (socket->state() == QAbstractSocket::UnconnectedState)
            endOurStream();
    }
    ~LingeringClose() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    // Qt has written everything (close_notify last) and closed its descriptor.
    void endOurStream()
    {
        if (m_fd >= 0 && !m_ended) {
            m_ended = true;
            ::shutdown(m_fd, SHUT_WR);
        }
    }
    void drain()
    {
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0)
                continue;
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            finish(); // the peer has closed its end (or the link failed)
            return;
        }
    }
    void finish()
    {
        m_reader->setEnabled(false);
        deleteLater();
    }

    int m_fd;
    QSocketNotifier* m_reader;
    bool m_ended = false;
};

// A listener whose connections are TLS-capable sockets (plain until the
// owner starts TLS on them).
class TlsCapableServer : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        if (socket->setSocketDescriptor(descriptor))
            addPendingConnection(socket);
        else
            delete socket;
    }
};
} // namespace

WsSocket::WsSocket(QObject* parent)
    : QObject(parent)
{
}

WsSocket::~WsSocket()
{
    close();
}

void WsSocket::addCaCertificates(const QByteArray& pem)
{
    addedAuthorities().append(QSslCertificate::fromData(pem, QSsl::Pem));
}

void WsSocket::clearAddedCaCertificates()
{
    addedAuthorities().clear();
}

int WsSocket::state() const
{
    if (m_server)
        return m_server->isListening() ? Listening : Closed;
    if (m_resolving)
        return ResolvingHost;
    if (!m_socket)
        return m_failed ? Error : Closed;
    if (m_peerClosed)
        return Closing;
    switch (m_socket->state()) {
    case QAbstractSocket::HostLookupState:
        return ResolvingHost;
    case QAbstractSocket::ConnectingState:
        return Connecting;
    case QAbstractSocket::ConnectedState:
        // A TLS socket counts as connected once its handshake is done.
        if (auto* ssl = qobject_cast<QSslSocket*>(m_socket); ssl && m_tlsWanted && !ssl->isEncrypted())
            return Connecting;
        return Connected;
    case QAbstractSocket::BoundState:
        return Open;
    case QAbstractSocket::ClosingState:
        return Closing;
    case QAbstractSocket::ListeningState:
        return Listening;
    case QAbstractSocket::UnconnectedState:
        break;
    }
    return m_failed ? Error : Closed;
}

int WsSocket::winsockNumber(int qtSocketError)
{
    switch (QAbstractSocket::SocketError(qtSocketError)) {
    case QAbstractSocket::ConnectionRefusedError:
        return ConnectionRefused;
    case QAbstractSocket::RemoteHostClosedError:
        return 0;
    case QAbstractSocket::HostNotFoundError:
        return HostNotFound;
    case QAbstractSocket::SocketAccessError:
        return AddressNotAvailable;
    case QAbstractSocket::SocketResourceError:
        return NoBufferSpace;
    case QAbstractSocket::SocketTimeoutError:
        return TimedOut;
    case QAbstractSocket::DatagramTooLargeError:
        return MessageTooLong;
    case QAbstractSocket::NetworkError:
        return NetworkUnreachable;
    case QAbstractSocket::AddressInUseError:
        return AddressInUse;
    case QAbstractSocket::SocketAddressNotAvailableError:
        return AddressNotAvailable;
    case QAbstractSocket::UnsupportedSocketOperationError:
        return NotSupported;
    case QAbstractSocket::OperationError:
        return InvalidOperation;
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return ConnectionAborted;
    default:
        return WrongState;
    }
}

void WsSocket::adopt(QTcpSocket* socket)
{
    m_socket = socket;
    m_socket->setParent(this);
    m_peerClosed = false;
    m_peerReset = false;
    m_failed = false;
    if (auto* ssl = qobject_cast<QSslSocket*>(socket)) {
        connect(ssl, &QSslSocket::encrypted, this, &WsSocket::onEncrypted);
        connect(ssl, &QSslSocket::sslErrors, this, [this, ssl](const QList<QSslError>& errors) {
            if (m_mustVerify)
                return; // the handshake fails with these errors
            QStringList texts;
            for (const QSslError& e : errors)
                texts << e.errorString();
            m_tlsProblem = texts.join(QStringLiteral("; "));
            // Still encrypted: never worse than a plain connection.
            ssl->ignoreSslErrors();
        });
    }
    connect(socket, &QTcpSocket::connected, this, [this]() {
        m_linkSeen = true;
        if (m_resetWatch && m_socket && m_watchDescriptor < 0 && m_socket->socketDescriptor() >= 0)
            m_watchDescriptor = ::dup(int(m_socket->socketDescriptor()));
        if (!m_tlsWanted)
            Q_EMIT connected();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this]() {
        if (m_socket && m_socket->bytesAvailable() > 0)
            Q_EMIT dataArrival(m_socket->bytesAvailable());
    });
    connect(socket, &QTcpSocket::bytesWritten, this, [this](qint64 written) {
        if (!m_socket)
            return;
        const qint64 left = bytesToWrite();
        Q_EMIT sendProgress(written, left);
        if (m_socket && left == 0 && !m_completeSent) {
            m_completeSent = true;
            Q_EMIT sendComplete();
        }
    });
    if (auto* ssl = qobject_cast<QSslSocket*>(socket)) {
        // Over TLS the bytes are out only when their records are: a close
        // before that would cut them off.
        connect(ssl, &QSslSocket::encryptedBytesWritten, this, [this]() {
            if (m_socket && bytesToWrite() == 0 && !m_completeSent) {
                m_completeSent = true;
                Q_EMIT sendComplete();
            }
        });
    }
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) { onQtError(int(e)); });
    connect(socket, &QTcpSocket::disconnected, this, &WsSocket::onDisconnected);
}

bool WsSocket::connectToHost(const QString& host, quint16 port)
{
    if (m_socket || m_server || m_resolving || port == 0)
        return false;
    m_lastError = 0;
    m_lastErrorText.clear();
    m_tlsFailed = false;
    m_peerName = host;
    m_port = port;
    m_candidates.clear();
    QHostAddress literal;
    if (literal.setAddress(host)) {
        if (m_ipv4Only && literal.protocol() == QAbstractSocket::IPv6Protocol) {
            failWith(AddressNotAvailable, QStringLiteral("IPv6 addresses are not used here."));
            return true;
        }
        m_candidates << literal;
        connectNext();
        return true;
    }
    // Every address of the name, IPv4 ones first; each is tried in turn.
    m_resolving = true;
    const int generation = ++m_lookupGeneration;
    QHostInfo::lookupHost(host, this, [this, generation](const QHostInfo& info) {
        if (generation != m_lookupGeneration || !m_resolving)
            return; // closed or connecting elsewhere meanwhile
        m_resolving = false;
        QList<QHostAddress> v4;
        QList<QHostAddress> v6;
        for (const QHostAddress& a : info.addresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol)
                v4 << a;
            else if (!m_ipv4Only && a.protocol() == QAbstractSocket::IPv6Protocol)
                v6 << a;
        }
        m_candidates = v4 + v6;
        if (m_candidates.isEmpty()) {
            failWith(HostNotFound, info.error() != QHostInfo::NoError ? info.errorString()
                                                                      : QStringLiteral("Host not found"));
            return;
        }
        connectNext();
    });
    return true;
}

void WsSocket::connectNext()
{
    const QHostAddress address = m_candidates.takeFirst();
    m_tlsWanted = m_encrypted;
    m_linkSeen = false;
    m_mustVerify = true;
    m_tlsVerified = false;
    m_tlsProblem.clear();
    if (m_encrypted) {
        auto* ssl = new QSslSocket(this);
        ssl->setSslConfiguration(tlsConfiguration(QByteArray()));
        adopt(ssl);
        ssl->connectToHostEncrypted(address.toString(), m_port, m_peerName);
    } else if (m_tlsCapable) {
        auto* ssl = new QSslSocket(this);
        adopt(ssl);
        ssl->connectToHost(address, m_port);
    } else {
        auto* tcp = new QTcpSocket(this);
        adopt(tcp);
        tcp->connectToHost(address, m_port);
    }
}

bool WsSocket::startTls(const QString& peerName, const QByteArray& session, bool mustVerify)
{
    auto* ssl = qobject_cast<QSslSocket*>(m_socket);
    if (!ssl || ssl->state() != QAbstractSocket::ConnectedState || ssl->isEncrypted() || m_tlsWanted)
        return false;
    m_tlsWanted = true;
    m_mustVerify = mustVerify;
    m_tlsVerified = false;
    m_tlsProblem.clear();
    ssl->setSslConfiguration(tlsConfiguration(session));
    ssl->setPeerVerifyName(peerName);
    ssl->startClientEncryption();
    return true;
}

void WsSocket::onEncrypted()
{
    m_tlsVerified = m_tlsProblem.isEmpty();
    Q_EMIT connected();
    // Data that came in the handshake's last records is announced too.
    if (m_socket && m_socket->bytesAvailable() > 0)
        Q_EMIT dataArrival(m_socket->bytesAvailable());
}

bool WsSocket::isEncrypted() const
{
    auto* ssl = qobject_cast<QSslSocket*>(m_socket);
    return ssl && ssl->isEncrypted();
}

bool WsSocket::isLinkUp() const
{
    return m_socket && !m_peerClosed && m_socket->state() == QAbstractSocket::ConnectedState;
}

QString WsSocket::peerFingerprint() const
{
    auto* ssl = qobject_cast<QSslSocket*>(m_socket);
    if (!ssl || ssl->peerCertificate().isNull())
        return QString();
    return QString::fromLatin1(ssl->peerCertificate().digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

QByteArray WsSocket::tlsSession() const
{
    auto* ssl = qobject_cast<QSslSocket*>(m_socket);
    return ssl ? ssl->sslConfiguration().sessionTicket() : QByteArray();
}

bool WsSocket::listen(const QString& address, quint16 port)
{
    if (m_socket || m_server)
        return false;
    m_server = m_tlsCapable ? new TlsCapableServer(this) : new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &WsSocket::connectionRequest);
    const QHostAddress where
        = address.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(address);
    if (!m_server->listen(where, port)) {
        const int number = winsockNumber(int(m_server->serverError()));
        const QString text = m_server->errorString();
        m_server->deleteLater();
        m_server = nullptr;
        failWith(number, text);
        return false;
    }
    return true;
}

bool WsSocket::hasPendingConnection() const
{
    return m_server && m_server->hasPendingConnections();
}

bool WsSocket::accept(WsSocket& listener)
{
    if (!listener.m_server || !listener.m_server->hasPendingConnections())
        return false;
    close();
    QTcpSocket* incoming = listener.m_server->nextPendingConnection();
    if (!incoming)
        return false;
    m_tlsWanted = false;
    m_linkSeen = true;
    m_tlsVerified = false;
    m_tlsProblem.clear();
    adopt(incoming);
    return true;
}

bool WsSocket::sendData(const QByteArray& bytes)
{
    if (state() != Connected)
        return false;
    if (bytes.isEmpty())
        return true;
    m_completeSent = false;
    return m_socket->write(bytes) == bytes.size();
}

qint64 WsSocket::bytesToWrite() const
{
    if (!m_socket)
        return 0;
    auto* ssl = qobject_cast<QSslSocket*>(m_socket);
    return m_socket->bytesToWrite() + (ssl && ssl->isEncrypted() ? ssl->encryptedBytesToWrite() : 0);
}

QByteArray WsSocket::getData()
{
    return m_socket ? m_socket->readAll() : QByteArray();
}

qint64 WsSocket::bytesAvailable() const
{
    return m_socket ? m_socket->bytesAvailable() : 0;
}

void WsSocket::dropResetWatch()
{
    if (m_watchDescriptor >= 0) {
        ::close(m_watchDescriptor);
        m_watchDescriptor = -1;
    }
}

void WsSocket::close()
{
    dropResetWatch();
    m_resolving = false;
    ++m_lookupGeneration;
    m_candidates.clear();
    if (m_server) {
        m_server->disconnect(this);
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    if (m_socket) {
        QTcpSocket* socket = m_socket;
        m_socket = nullptr;
        socket->disconnect(this);
        socket->setParent(nullptr);
        // A connected socket ends gracefully: what was sent still arrives,
        // then the peer sees the end of the stream.
        auto* ssl = qobject_cast<QSslSocket*>(socket);
        if (ssl && ssl->isEncrypted() && socket->state() == QAbstractSocket::ConnectedState) {
            LingeringClose::start(ssl);
        } else if (socket->state() == QAbstractSocket::ConnectedState) {
            socket->disconnectFromHost();
            if (socket->state() != QAbstractSocket::UnconnectedState) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QTimer::singleShot(30000, socket, &QObject::deleteLater);
            } else {
                socket->deleteLater();
            }
        } else {
            socket->abort();
            socket->deleteLater();
        }
    }
    m_peerClosed = false;
    m_failed = false;
}

quint16 WsSocket::localPort() const
{
    if (m_server)
        return m_server->serverPort();
    return m_socket ? m_socket->localPort() : 0;
}

QString WsSocket::localAddress() const
{
    if (m_server)
        return m_server->serverAddress().toString();
    if (!m_socket)
        return QString();
    QHostAddress a = m_socket->localAddress();
    bool ok = false;
    const quint32 v4 = a.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : a.toString();
}

QString WsSocket::remoteAddress() const
{
    if (!m_socket || m_socket->peerAddress().isNull())
        return QString();
    bool ok = false;
    const quint32 v4 = m_socket->peerAddress().toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : m_socket->peerAddress().toString();
}

quint16 WsSocket::remotePort() const
{
    return m_socket ? m_socket->peerPort() : 0;
}

void WsSocket::onQtError(int qtError)
{
    if (!m_socket)
        return;
    const int number = winsockNumber(qtError);
    if (number == 0) {
        // The peer closed. Over TLS this is its close_notify: the TCP link
        // stays up (many servers wait for our end of the shutdown before
        // they close it or answer the transfer), so no disconnected signal
        // comes and the Close is given here.
        onDisconnected();
        return;
    }
    const QString text = m_socket->errorString();
    m_tlsFailed = qtError == int(QAbstractSocket::SslHandshakeFailedError);
    const bool stillConnecting = !m_linkSeen;
    if (stillConnecting && !m_candidates.isEmpty()) {
        // This address did not answer: the next one of the name is tried.
        QTcpSocket* socket = m_socket;
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        connectNext();
        return;
    }
    // A failed socket is finished: later events of it are of no interest.
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    failWith(number, text);
}

void WsSocket::failWith(int number, const QString& description)
{
    dropResetWatch();
    m_failed = true;
    m_lastError = number;
    m_lastErrorText = description;
    Q_EMIT error(number, description);
}

namespace {

// Whether the peer ended the connection with a reset (RST) rather than its
// close (FIN): Qt reads both as the end of the stream (and closes its
// descriptor), the kernel's TCP state on a second descriptor of the same
// connection still tells them apart (CLOSE after a reset, CLOSE_WAIT after
// the peer's close).
bool endedByReset(int descriptor)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(descriptor, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return false;
    return info.tcpi_state == TCP_CLOSE;
}

} // namespace

void WsSocket::onDisconnected()
{
    if (!m_socket || m_peerClosed)
        return;
    m_peerReset = m_watchDescriptor >= 0 && endedByReset(m_watchDescriptor);
    dropResetWatch();
    // What came with the end and was never announced is announced first.
    if (m_socket->bytesAvailable() > 0)
        Q_EMIT dataArrival(m_socket->bytesAvailable());
    if (!m_socket || m_peerClosed)
        return;
    m_peerClosed = true;
    Q_EMIT closed();
}

} // namespace platform
