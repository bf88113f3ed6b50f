/*
 * Plays the server side of one FTP session on Qt's event loop. Control bytes are collected into
 * lines, and each line goes to handle(), where a scripted handler takes precedence over the
 * built-in answer. PASV and PORT prepare the data connection, and startTransfer() sends the
 * preliminary reply and moves the data once that connection stands. There is one control socket
 * and one data socket at a time; m_storing marks the data socket's bytes as an upload.
 */
#include "FakeFtpServer.h"

#include <QTimer>

namespace qptest {

FakeFtpServer::FakeFtpServer(quint16 port)
{
    m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")), port);
    connect(&m_server, &QTcpServer::newConnection, this, [this]() {
        QTcpSocket* s = m_server.nextPendingConnection();
        // A new client replaces the old one. The line buffer and the folder are reset too, so the
        // session starts in loginFolder without half a line from the previous one.
        if (m_control) {
            m_control->abort();
            m_control->deleteLater();
        }
        m_control = s;
        m_lineBuffer.clear();
        cwd = loginFolder;
        connect(s, &QTcpSocket::readyRead, this, &FakeFtpServer::onControlReadable);
        if (!greeting.isEmpty())
            send(greeting);
    });
    connect(&m_pasv, &QTcpServer::newConnection, this, [this]() {
        QTcpSocket* s = m_pasv.nextPendingConnection();
        if (m_data)
            m_data->deleteLater();
        m_data = s;
        ++dataConnections;
        dataPeers << s->peerAddress().toString();
        // One PASV serves one data connection; the socket already accepted stays open when the
        // listener closes.
        m_pasv.close();
        connect(s, &QTcpSocket::readyRead, this, [this, s]() { onDataReady(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s]() {
            // Reads what is left before finishing, since the end of the stream is what ends an
            // upload. The check against m_data keeps a late disconnect of a replaced socket from
            // ending the current one.
            onDataReady(s);
            if (m_storing && s == m_data)
                finishStor();
        });
        if (!m_pendingTransfer.isEmpty())
            startTransfer(m_pendingTransfer);
    });
}

FakeFtpServer::~FakeFtpServer()
{
    if (m_control)
        m_control->abort();
    if (m_data)
        m_data->abort();
}

QString FakeFtpServer::resolve(const QString& folder) const
{
    // With cwd "/home/user", "web/" becomes "/home/user/web"; with cwd "/", "a" becomes "//a" and
    // then "/a". The root itself keeps its slash through the size check.
    QString path = folder.startsWith(QLatin1Char('/')) ? folder : cwd + QLatin1Char('/') + folder;
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

void FakeFtpServer::dropControl()
{
    if (m_control)
        m_control->abort();
}

void FakeFtpServer::sendLater(int ms, const QByteArray& raw)
{
    // Bound to the socket of this moment: if it is gone when the timer fires, nothing is written,
    // and a later client does not get these bytes.
    QPointer<QTcpSocket> c = m_control;
    QTimer::singleShot(ms, this, [c, raw]() {
        if (c)
            c->write(raw);
    });
}

void FakeFtpServer::send(const QByteArray& raw)
{
    if (!m_control || raw.isEmpty())
        return;
    if (pieceSize <= 0) {
        m_control->write(raw);
        return;
    }
    QPointer<QTcpSocket> c = m_control;
    int delay = 0;
    // With pieceSize 10, a reply of 23 bytes goes out as 10, 10 and 3 bytes after 0, 2 and 4 ms.
    // The flush pushes each piece out instead of leaving it to be joined with the next.
    for (qsizetype i = 0; i < raw.size(); i += pieceSize) {
        const QByteArray piece = raw.mid(i, pieceSize);
        QTimer::singleShot(delay, this, [c, piece]() {
            if (c) {
                c->write(piece);
                c->flush();
            }
        });
        delay += 2;
    }
}

void FakeFtpServer::onControlReadable()
{
    if (!m_control)
        return;
    m_lineBuffer += m_control->readAll();
    qsizetype end;
    // One read may bring several lines or part of one. "PWD\r\nTY" handles PWD and keeps "TY"
    // until the rest arrives.
    while ((end = m_lineBuffer.indexOf("\r\n")) >= 0) {
        const QString line = QString::fromLatin1(m_lineBuffer.left(end));
        m_lineBuffer.remove(0, end + 2);
        commands << line;
        handle(line);
    }
}

void FakeFtpServer::handle(const QString& line)
{
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    // Upper case, to match the keys stored by on(). Only the first blank splits, so "stor a b.txt"
    // gives STOR and "a b.txt".
    const QString word = (blank < 0 ? line : line.left(blank)).toUpper();
    const QString argument = blank < 0 ? QString() : line.mid(blank + 1);
    // Noted before the handlers are asked, so an upload that a handler refuses is listed as well.
    if (word == QLatin1String("STOR"))
        storedAt << cwd + QLatin1Char('/') + argument;
    if (m_handlers.contains(word)) {
        const QByteArray raw = m_handlers.value(word)(argument);
        // A handler for a transfer command may still want the transfer.
        if (raw == "TRANSFER") {
            startTransfer(word);
            return;
        }
        send(raw);
        return;
    }
    if (word == QLatin1String("USER"))
        send("331 Password required\r\n");
    else if (word == QLatin1String("PASS"))
        send("230 Logged in\r\n");
    else if (word == QLatin1String("TYPE"))
        send("200 Type set\r\n");
    else if (word == QLatin1String("PWD"))
        send("257 \"" + cwd.toLatin1() + "\" is the current directory\r\n");
    else if (word == QLatin1String("CWD")) {
        const QString target = resolve(argument);
        if (folders.contains(target)) {
            cwd = target;
            send("250 OK\r\n");
        } else {
            send("550 No such folder\r\n");
        }
    } else if (word == QLatin1String("RMD") || word == QLatin1String("DELE"))
        send("250 OK\r\n");
    else if (word == QLatin1String("MKD")) {
        // Added to the known folders so that a later CWD into it succeeds. RMD and DELE only
        // answer and leave the list alone.
        folders << resolve(argument);
        send("257 \"" + resolve(argument).toLatin1() + "\" created\r\n");
    } else if (word == QLatin1String("SITE"))
        send("200 SITE command successful\r\n");
    else if (word == QLatin1String("QUIT"))
        send("221 Bye\r\n");
    else if (word == QLatin1String("SYST"))
        send("215 UNIX Type: L8\r\n");
    else if (word == QLatin1String("PASV")) {
        // Drops the socket of an earlier transfer, or the next command would find it in place of
        // the new connection.
        if (m_data) {
            m_data->deleteLater();
            m_data = nullptr;
        }
        // A QTcpServer that is already listening cannot listen again, so it is closed first; port
        // 0 then picks a free one.
        m_pasv.close();
        m_pasv.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        const quint16 p = m_pasv.serverPort();
        const QString address = pasvAddressText.isEmpty() ? QStringLiteral("127,0,0,1") : pasvAddressText;
        // The port goes out as high and low byte: 50000 becomes 195,80, as 195 * 256 + 80 = 50000.
        send(pasvReply.arg(QStringLiteral("%1,%2,%3").arg(address).arg(p / 256).arg(p % 256)).toLatin1());
        // Forgets an earlier PORT, so that startTransfer() does not connect out.
        m_portPort = 0;
    } else if (word == QLatin1String("PORT")) {
        const QStringList parts = argument.split(QLatin1Char(','));
        if (parts.size() != 6) {
            send("501 Bad PORT\r\n");
            return;
        }
        if (m_data) {
            m_data->deleteLater();
            m_data = nullptr;
        }
        m_portHost = parts.mid(0, 4).join(QLatin1Char('.'));
        m_portPort = quint16(parts[4].toInt() * 256 + parts[5].toInt());
        send("200 PORT command successful\r\n");
    } else if (word == QLatin1String("STOR") || word == QLatin1String("RETR")
               || word == QLatin1String("LIST")) {
        startTransfer(word);
    } else {
        send("502 Command not implemented\r\n");
    }
}

void FakeFtpServer::startTransfer(const QString& word)
{
    if (m_portPort != 0 && !m_data) {
        // Active mode: connect to the client's listener.
        auto* s = new QTcpSocket(this);
        m_data = s;
        ++dataConnections;
        connect(s, &QTcpSocket::readyRead, this, [this, s]() { onDataReady(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s]() {
            onDataReady(s);
            if (m_storing && s == m_data)
                finishStor();
        });
        m_pendingTransfer = word;
        connect(s, &QTcpSocket::connected, this, [this, s]() {
            dataPeers << s->peerAddress().toString();
            // Copied before the member is cleared, because startTransfer() takes its word by
            // reference.
            const QString w = m_pendingTransfer;
            m_pendingTransfer.clear();
            startTransfer(w);
        });
        s->connectToHost(m_portHost, m_portPort);
        // One PORT serves one transfer; the call made after connecting finds m_data set and goes
        // on below.
        m_portPort = 0;
        return;
    }
    if (!m_data || m_data->state() != QAbstractSocket::ConnectedState) {
        m_pendingTransfer = word; // passive: wait for the client to connect
        // The 425 is sent only when there is neither a data socket nor a listener, so no
        // connection can still come.
        if (!m_data && !m_pasv.isListening())
            send("425 Can't open data connection\r\n");
        return;
    }
    m_pendingTransfer.clear();
    send(preliminary);
    if (word == QLatin1String("STOR")) {
        stored.clear();
        // No final reply yet: it follows from finishStor() when the client closes the data
        // connection.
        m_storing = true;
        return;
    }
    QPointer<QTcpSocket> d = m_data;
    d->write(retrData);
    // The data goes out, then the end of the stream, then the final reply.
    QTimer::singleShot(5, this, [this, d]() {
        if (d) {
            // Lets the written data go out before closing, where abort() would discard it.
            d->disconnectFromHost();
        }
        send("226 Transfer complete\r\n");
    });
}

void FakeFtpServer::onDataReady(QTcpSocket* socket)
{
    if (!m_storing || socket != m_data)
        return;
    stored += socket->readAll();
    // Checked after the whole chunk is added, so stored may exceed the limit: with a limit of 100,
    // two chunks of 60 leave 120 bytes.
    if (dropStorAfter >= 0 && stored.size() >= dropStorAfter) {
        // Cleared before abort(), which emits disconnected; otherwise that handler would call
        // finishStor() and send a 226 as well.
        m_storing = false;
        socket->abort();
        send("426 Connection closed; transfer aborted\r\n");
    }
}

void FakeFtpServer::finishStor()
{
    m_storing = false;
    send("226 Transfer complete\r\n");
    // Deleted later, not at once, because this runs inside the socket's own disconnected signal.
    if (m_data)
        m_data->deleteLater();
}

} // namespace qptest
