#pragma once
// A web server on 127.0.0.1 for the transport tests: every request gets the
// next scripted response (the last one again when the script has run out),
// sent in pieces when the script says so, and the connection is closed
// (unless told not to).
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace qptest {

class FakeHttpServer : public QObject {
public:
    explicit FakeHttpServer(QTcpServer* server = nullptr)
        : m_server(server ? server : &m_plain)
    {
        m_server->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this]() {
            while (QTcpSocket* s = m_server->nextPendingConnection()) {
                ++connections;
                auto* buffer = new QByteArray;
                connect(s, &QObject::destroyed, [buffer]() { delete buffer; });
                connect(s, &QTcpSocket::readyRead, this, [this, s, buffer]() { onRequest(s, *buffer); });
            }
        });
    }
    quint16 port() const { return m_server->serverPort(); }
    // Responses, one list of pieces per request.
    QList<QList<QByteArray>> responses{{"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nOK 200\r\n"}};
    // When set: the answers to requests without a job code (the send's
    // probes of the start script), one per probe (the last one again when
    // they have run out), without using up the responses above.
    QList<QList<QByteArray>> probeAnswers;
    int probes = 0;
    bool closeAfter = true;
    QByteArray request; // every request received, one after the other (probes aside)
    int connections = 0;
    int answered = 0;

    // A response of status 200 whose body is `body`.
    static QList<QByteArray> ok(const QByteArray& body)
    {
        return {"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body};
    }

private:
    void onRequest(QTcpSocket* s, QByteArray& buffer)
    {
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const qsizetype lengthAt = buffer.indexOf("Content-length:  ");
        const int length = lengthAt < 0
            ? 0
            : buffer.mid(lengthAt + 17, buffer.indexOf("\r\n", lengthAt) - lengthAt - 17).toInt();
        if (buffer.size() < end + 4 + length || buffer.isNull())
            return;
        const bool probe = !probeAnswers.isEmpty() && !buffer.contains("send_ID=");
        QList<QByteArray> pieces;
        if (probe) {
            pieces = probeAnswers.value(qMin<qsizetype>(probes, probeAnswers.size() - 1));
            ++probes;
        } else {
            request += buffer;
            pieces = responses.isEmpty() ? QList<QByteArray>{}
                                         : responses.value(qMin<qsizetype>(answered, responses.size() - 1));
            ++answered;
        }
        buffer = QByteArray();
        QPointer<QTcpSocket> p = s;
        int delay = 0;
        for (const QByteArray& piece : pieces) {
            QTimer::singleShot(delay, this, [p, piece]() {
                if (p)
                    p->write(piece);
            });
            delay += 3;
        }
        if (closeAfter)
            QTimer::singleShot(delay + 3, this, [p]() {
                if (p)
                    p->disconnectFromHost();
            });
    }
    QTcpServer m_plain;
    QTcpServer* m_server;
};

} // namespace qptest
