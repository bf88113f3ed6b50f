/*
 * Opens one encrypted connection to the host of an https address and reports whether TLS was what
 * failed. The two handlers only set a flag; the wait ends on that flag or on the timeout, and the
 * socket is questioned afterwards. No HTTP request is sent.
 */
#include "transport/WebCertificateCheck.h"

#include "platform/Timers.h"
#include "platform/WsSocket.h"
#include "transport/KaSenderHTTPConnection.h"

WebCertificateResult checkWebCertificate(const QString& url, int timeoutMs)
{
    WebCertificateResult result;
    QString host;
    QString port;
    QString path;
    bool secure = false;
    if (!KaSenderHTTPConnection::ParseURL(url, host, port, path, secure).startsWith(QLatin1Char('1')) || !secure)
        return result;
    bool ok = false;
    const uint number = port.toUInt(&ok);
    if (!ok || number == 0 || number > 65535)
        return result;
    platform::WsSocket socket;
    socket.setEncrypted(true);
    bool ended = false;
    QObject::connect(&socket, &platform::WsSocket::connected, [&]() { ended = true; });
    QObject::connect(&socket, &platform::WsSocket::error, [&](int, const QString&) { ended = true; });
    if (!socket.connectToHost(host, quint16(number)))
        return result;
    platform::waitUntil([&]() { return ended; }, timeoutMs);
    // Being unconnected is not enough: other connection errors end here too, and they leave
    // refused false.
    if (socket.state() != platform::WsSocket::Connected && socket.tlsFailed()) {
        result.refused = true;
        result.text = socket.lastErrorText();
    }
    socket.close();
    return result;
}
