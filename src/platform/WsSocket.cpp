/*
 * Puts one Qt TCP or TLS socket, or one listening server, behind an object with Winsock-style
 * states and error numbers. It holds either m_server or m_socket: connectToHost() and listen()
 * refuse while one exists, and accept() closes first. Outgoing and accepted sockets both pass
 * through adopt(), which turns Qt's signals into this class's own. When the peer closes, m_socket
 * stays until close() so that the rest can be read; an error drops it at once and leaves only the
 * number and text.
 */
#include "platform/WsSocket.h"

#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace platform {
namespace {
// One list for all WsSocket objects. connectToHost() reads it as it sets up a TLS socket, so a
// later change affects only later connections.
QList<QSslCertificate>& addedAuthorities()
{
    static QList<QSslCertificate> list;
    return list;
}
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

// Worked out on each call from the pointers, the two flags and Qt's state, so there is no stored
// state to keep in step.
int WsSocket::state() const
{
    if (m_server)
        return m_server->isListening() ? Listening : Closed;
    if (!m_socket)
        return m_failed ? Error : Closed;
    // Must come before the switch: Qt reports an unconnected socket after the peer has closed,
    // which would read as Closed although close() is still due.
    if (m_peerClosed)
        return Closing;
    switch (m_socket->state()) {
    case QAbstractSocket::HostLookupState:
        return ResolvingHost;
    case QAbstractSocket::ConnectingState:
        return Connecting;
    case QAbstractSocket::ConnectedState:
        // A TLS socket counts as connected once its handshake is done.
        if (auto* ssl = qobject_cast<QSslSocket*>(m_socket); ssl && !ssl->isEncrypted())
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

// The result 0 means "not an error": onQtError() then leaves the socket alone and waits for the
// disconnected signal.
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

// Takes ownership of the socket and clears the flags of the one before. An accepted socket is
// already connected, so it raises no connected signal here.
void WsSocket::adopt(QTcpSocket* socket)
{
    m_socket = socket;
    m_socket->setParent(this);
    m_peerClosed = false;
    m_failed = false;
    // TLS waits for encrypted, as the plain connected signal comes before the handshake, when
    // state() still says Connecting and sendData() refuses.
    if (auto* ssl = qobject_cast<QSslSocket*>(socket))
        connect(ssl, &QSslSocket::encrypted, this, &WsSocket::connected);
    else
        connect(socket, &QTcpSocket::connected, this, &WsSocket::connected);
    connect(socket, &QTcpSocket::readyRead, this, [this]() {
        if (m_socket && m_socket->bytesAvailable() > 0)
            Q_EMIT dataArrival(m_socket->bytesAvailable());
    });
    // With 1000 bytes queued and 600 written first, this gives sendProgress(600, 400), then
    // sendProgress(400, 0) and sendComplete. m_socket is tested again because a slot of
    // sendProgress may have called close().
    connect(socket, &QTcpSocket::bytesWritten, this, [this](qint64 written) {
        if (!m_socket)
            return;
        const qint64 left = m_socket->bytesToWrite();
        Q_EMIT sendProgress(written, left);
        if (m_socket && left == 0)
            Q_EMIT sendComplete();
    });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) { onQtError(int(e)); });
    connect(socket, &QTcpSocket::disconnected, this, &WsSocket::onDisconnected);
}

// True only means that the attempt has begun; connected or error tells how it ended. After an
// error a new attempt can start directly, but after the peer closed close() has to come first.
bool WsSocket::connectToHost(const QString& host, quint16 port)
{
    if (m_socket || m_server || port == 0)
        return false;
    m_lastError = 0;
    m_lastErrorText.clear();
    const auto protocol = m_ipv4Only ? QAbstractSocket::IPv4Protocol : QAbstractSocket::AnyIPProtocol;
    if (m_encrypted) {
        auto* ssl = new QSslSocket(this);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        // These are added to the default authorities and do not replace them.
        if (!addedAuthorities().isEmpty())
            config.addCaCertificates(addedAuthorities());
        config.setPeerVerifyMode(QSslSocket::VerifyPeer);
        ssl->setSslConfiguration(config);
        // The signals are wired before the connection starts, so that an early one is not missed.
        adopt(ssl);
        ssl->connectToHostEncrypted(host, port, QIODevice::ReadWrite, protocol);
    } else {
        auto* tcp = new QTcpSocket(this);
        adopt(tcp);
        tcp->connectToHost(host, port, QIODevice::ReadWrite, protocol);
    }
    return true;
}

bool WsSocket::listen(const QString& address, quint16 port)
{
    if (m_socket || m_server)
        return false;
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &WsSocket::connectionRequest);
    const QHostAddress where
        = address.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(address);
    if (!m_server->listen(where, port)) {
        // Number and text are read before the server is given up, and m_server is null before
        // error is emitted, so a slot already sees state() as Error.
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

// Called on the object that is to hold the connection, while the listener goes on listening. The
// listener must be a different object, because close() drops this object's own server.
bool WsSocket::accept(WsSocket& listener)
{
    // Tested before close(), so that a call with nothing waiting leaves the present connection as
    // it is.
    if (!listener.m_server || !listener.m_server->hasPendingConnections())
        return false;
    close();
    QTcpSocket* incoming = listener.m_server->nextPendingConnection();
    if (!incoming)
        return false;
    // The new socket is a child of the listener's server; adopt() gives it a new parent, so it
    // outlives that server.
    adopt(incoming);
    return true;
}

// True means queued, not delivered. Empty data succeeds without a write and so brings no
// sendComplete.
bool WsSocket::sendData(const QByteArray& bytes)
{
    if (state() != Connected)
        return false;
    if (bytes.isEmpty())
        return true;
    return m_socket->write(bytes) == bytes.size();
}

qint64 WsSocket::bytesToWrite() const
{
    return m_socket ? m_socket->bytesToWrite() : 0;
}

QByteArray WsSocket::getData()
{
    return m_socket ? m_socket->readAll() : QByteArray();
}

qint64 WsSocket::bytesAvailable() const
{
    return m_socket ? m_socket->bytesAvailable() : 0;
}

// Ends either role without emitting closed, since the signals to this object are cut first. It can
// be called at any time, also twice.
void WsSocket::close()
{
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
        // Without a parent the socket survives this object, which lets the destructor end a
        // connection gracefully too.
        socket->setParent(nullptr);
        // A connected socket ends gracefully: what was sent still arrives,
        // then the peer sees the end of the stream.
        if (socket->state() == QAbstractSocket::ConnectedState) {
            socket->disconnectFromHost();
            if (socket->state() != QAbstractSocket::UnconnectedState) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                // Upper limit of 30 seconds for a peer that never finishes the closing. The socket
                // is the timer's context, so nothing fires if it was deleted earlier.
                QTimer::singleShot(30000, socket, &QObject::deleteLater);
            } else {
                socket->deleteLater();
            }
        } else {
            socket->abort();
            socket->deleteLater();
        }
    }
    // State() now gives Closed even after a failure; the last error number and text are kept.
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
    // An IPv4 address that is mapped into IPv6 is also shown in dotted form.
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
    if (number == 0)
        return; // the peer closed: the disconnected signal makes it a Close
    const QString text = m_socket->errorString();
    // A failed socket is finished: later events of it are of no interest.
    QTcpSocket* socket = m_socket;
    // The pointer is cleared and the signals are cut before abort(), so that no closed follows the
    // error and a slot of error can connect again.
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    failWith(number, text);
}

void WsSocket::failWith(int number, const QString& description)
{
    // The fields are set before the signal, so slots read the new values.
    m_failed = true;
    m_lastError = number;
    m_lastErrorText = description;
    Q_EMIT error(number, description);
}

void WsSocket::onDisconnected()
{
    if (!m_socket || m_peerClosed)
        return;
    // The flag lets closed go out once per socket. m_socket is kept, so getData() can still fetch
    // what arrived before the end.
    m_peerClosed = true;
    Q_EMIT closed();
}

} // namespace platform
