#pragma once
// A scripted FTP server on 127.0.0.1 for the client's tests. It runs in the
// test's own thread: the client serves the event loop while it waits, which
// is when this server answers. Replies can be replaced per command, split into
// pieces, or left out; the data connection follows PASV or PORT.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

namespace qptest {

class FakeFtpServer : public QObject {
public:
    // Listens on `port` of 127.0.0.1 (0: a free one).
    explicit FakeFtpServer(quint16 port = 0);
    ~FakeFtpServer() override;

    quint16 port() const { return m_server.serverPort(); }

    // Raw bytes sent when a client connects (empty: nothing).
    QByteArray greeting = "220 fake server ready\r\n";
    // A handler returns the raw reply bytes for a command's argument; an empty
    // result sends nothing. Replaces the built-in answer of that command.
    using Handler = std::function<QByteArray(const QString& argument)>;
    void on(const QString& word, Handler handler) { m_handlers.insert(word.toUpper(), std::move(handler)); }
    void reply(const QString& word, const QByteArray& raw)
    {
        on(word, [raw](const QString&) { return raw; });
    }
    // Every reply is sent in pieces of this many bytes, 2 ms apart (0: whole).
    int pieceSize = 0;
    // The address part of the 227 reply (default: the real one).
    QString pasvAddressText;
    // The 227 reply; %1 stands for the six numbers.
    QString pasvReply = QStringLiteral("227 Entering Passive Mode (%1)\r\n");
    // Preliminary reply of STOR, RETR and LIST.
    QByteArray preliminary = "150 Opening data connection\r\n";
    // What RETR and LIST send on the data connection.
    QByteArray retrData;
    // Close the data connection after this many bytes of STOR data (-1: never).
    qint64 dropStorAfter = -1;

    // The folder the built-in CWD and PWD keep (absolute, "/" separated).
    QString cwd = QStringLiteral("/home/user");
    QString loginFolder = QStringLiteral("/home/user");
    QStringList folders{QStringLiteral("/home/user")}; // folders that exist
    QStringList storedAt;                              // "<folder>/<name>" of every STOR begun
    QStringList commands;                              // every line received, in order
    QByteArray stored;                                 // the data of the last STOR
    QStringList dataPeers;                             // peer address of each data connection
    int dataConnections = 0;

    // Drops the control connection at once.
    void dropControl();
    // Sends raw bytes on the control connection after `ms` milliseconds
    // (e.g. what is no TLS after a 234 reply).
    void sendLater(int ms, const QByteArray& raw);

private:
    QString resolve(const QString& folder) const;
    void onControlReadable();
    void handle(const QString& line);
    void send(const QByteArray& raw);
    void startTransfer(const QString& word);
    void onDataReady(QTcpSocket* socket);
    void finishStor();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_control;
    QByteArray m_lineBuffer;
    QHash<QString, Handler> m_handlers;
    QTcpServer m_pasv;
    QPointer<QTcpSocket> m_data;
    QString m_portHost;
    quint16 m_portPort = 0;
    QString m_pendingTransfer;
    bool m_storing = false;
};

} // namespace qptest
