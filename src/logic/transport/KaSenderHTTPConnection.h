#pragma once
// The program's HTTP/1.1 client: one POST with a form-encoded body to an
// http:// or https:// address, waiting until the server has answered. Every
// step reports a text whose first character is "1" (success) or "0"
// (failure) followed by a blank and a description; HTTPPost returns "1 OK"
// or the text of the first step that failed.
//
// https checks the certificate and the host name against the system's
// authorities (never switched off). Interim 1xx responses are skipped; a
// request is never sent twice. A request gets 60 counted seconds from its
// connection request; the response ends when the server closes the
// connection, or earlier where its own framing ends it (HttpResponseReader).
// A body that breaks off before its length or its last chunk is no answer:
// "0 Incomplete HTTP Response"; nor is a response cut by the time-out or by
// a reset, even one that would have ended only at the close
// ("0 Incomplete HTTP Response, <why>").
#include "transport/HttpResponse.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QTimer;
namespace platform {
class WsSocket;
}

class KaSenderHTTPConnection : public QObject {
    Q_OBJECT
public:
    explicit KaSenderHTTPConnection(QObject* parent = nullptr);
    ~KaSenderHTTPConnection() override;

    QString HTTPPost(const QString& url, const QString& body);
    QString GetResponseBody() const { return m_responseBody; }
    QString GetRawResponse() const { return m_rawResponse; }
    QString GetRequestText() const { return m_requestText; }
    void UnloadHTTPForm();

    // The steps, public for tests.
    static QString ParseURL(const QString& url, QString& host, QString& port, QString& path, bool& secure);
    static QString URLEncodeQuery(const QString& text);
    static QString URLEncode(const QString& text);
    static QString DecodeChunkedBody(const QString& text);
    static QString SplitPathFile(const QString& path);
    QString ParseStatusLine(const QString& raw);
    QString SplitResponse(const QString& raw);
    // The request line, headers and encoded body for the parsed address.
    static QString BuildPostRequest(const QString& host, const QString& port, const QString& path,
                                    bool secure, const QString& encodedBody);
    // The raw response without interim (1xx) responses before the final one.
    static QString WithoutInterimResponses(const QString& raw);

    // Seconds a request may take (60 in the program).
    static constexpr int TimeOutSeconds = 60;

private:
    QString OpenConnection(const QString& host, const QString& port, bool secure);
    void PostAndWait();
    void CloseAndUnload();
    void ResetHTTPState();

    platform::WsSocket* m_socket = nullptr;
    QTimer* m_closeCGISocket = nullptr;
    int m_timeoutTicks = 0;

    QString m_urlHost;
    QString m_urlPort;
    QString m_urlPath;
    bool m_secure = false;
    QString m_requestBody;
    QString m_requestText;
    QString m_rawResponse;
    HttpResponseReader m_response;
    QString m_statusLine;
    QString m_headerBlock;
    QString m_responseBody;
    QString m_socketErrorText;
    bool m_connectEnded = false;
    bool m_requestDone = false;
    bool m_timedOut = false; // the request's time ran out before the response ended
};
