#pragma once
// The program's own FTP client (client side of RFC 959, with explicit TLS as
// RFC 4217 and the extended data commands of RFC 2428 over IPv6). Each
// public operation runs one complete exchange and returns when it has ended;
// while it waits it serves the event loop, so socket events, timers and other
// windows (the transfer window's Cancel) keep running. Results: true on
// success, false on failure (unless noted); the reason is in GetLastError():
//   0..36  socket error of the control connection (ftpErrorForSocket)
//   37     greeting 120          38..57 reply codes (ftpErrorForReply)
//   58     time-out              61     cancelled
//   100    busy                  101    no host     102 no or bad port
//   103    no user name          socket error number of the data connection
//   62     the TLS check refused the server (its certificate, or a link
//          without TLS)
//   63     TLS failed: the handshake, or AUTH TLS refused although FEAT
//          listed it (GetLastErrorText() says which)
// (the client's own numbers are named in FtpError).
//
// After the greeting the client asks FEAT and then AUTH TLS, whatever the
// feature list says (a server may speak TLS without listing it); on 234 it
// speaks TLS on the control connection before USER, then PBSZ 0 and PROT P.
// A server that refuses AUTH TLS (500, 502, 504...) is used plain when the
// TLS check allows it (whether FEAT listed AUTH TLS or not: the check hears
// which). A failed handshake is a failure, unless the TLS check allows a
// plain connection (a new one). With PROT P accepted every
// data connection is TLS too (we are its TLS client, from the transfer
// command's preliminary reply on), resuming the control connection's session
// and showing the same certificate as it, or it is refused. A certificate
// that does not verify keeps the link encrypted; the TLS check
// (setTlsCheck) decides before the login, and hears of every connection
// without TLS (FtpTlsState::miss says why). Over IPv6 the data commands are
// EPSV and EPRT.
//
// A reply that does not come in time ends the control connection, so a late
// reply is never taken for the next command. A passive data connection goes
// to the control connection's peer (whatever address the 227 reply names);
// an active one accepts only that peer. Command arguments lose CR and LF.
// Debug output goes to the logging category "quillpost.ftp" with the USER
// and PASS lines redacted.
#include "transport/FtpExtensions.h"
#include "transport/FtpReply.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QFile;
class QSaveFile;
class QTimer;

namespace platform {
class WsSocket;
}

// The client's own error numbers among those of GetLastError().
enum class FtpError : int {
    Greeting120 = 37,
    TimedOut = 58,
    Cancelled = 61,
    TlsCheckRefused = 62,
    TlsFailed = 63,
    Busy = 100,
    NoHost = 101,
    BadPort = 102,
    NoUser = 103,
};

// How a store from a local file ended.
enum class FtpStoreResult {
    Failed, // first: the value-initialised result
    Stored,
    LocalFileMissing, // missing, empty or unreadable: nothing was sent
};

class KaSenderFTP : public QObject {
    Q_OBJECT
public:
    explicit KaSenderFTP(QObject* parent = nullptr);
    ~KaSenderFTP() override;

    // Passive (non-zero) or active data connections for the next connect.
    void setPassiveSource(std::function<int()> source) { m_passiveSource = std::move(source); }
    // Where FTPList writes the listing (default: dirlist.ftp in the program folder).
    void setListingPath(const QString& path) { m_listingPath = path; }
    QString listingPath() const;
    // Called when the control connection's TLS is settled (or found absent),
    // before the login: false ends the connection (error 62). After a failed
    // handshake true means "connect again without TLS"; after AUTH TLS listed
    // and refused the answer is not asked for (the connection fails, 63).
    void setTlsCheck(std::function<bool(const QString& host, const FtpTlsState&)> check)
    {
        m_tlsCheck = std::move(check);
    }
    FtpTlsState tlsState() const { return m_tls; }
    // The server's reply to a refused login, as it sent it ("" when none).
    QString loginRefusal() const { return m_loginRefusal; }
    // Upload block size in bytes (default 64 KiB; at least 1).
    void setBlockSize(int bytes) { m_blockSize = qMax(1, bytes); }

    bool FTPEstablishConnection(const QString& Host, const QString& Port);
    bool FTPLogin(const QString& strUsername, const QString& strPassword, const QString& strAccount);
    bool FTPPwdNew(); // true when a 257 reply named a quoted folder
    QString FTPGetCurrentDirectory() const { return m_currentDirectory; }
    bool FTPCwd(const QString& strDir);
    bool FTPMkd(const QString& strDir);
    bool FTPRmd(const QString& strDir);
    bool FTPDele(const QString& strDeleFile);
    bool FTPChmod(const QString& FileRights, const QString& TFileName);
    // iType 1: binary.
    FtpStoreResult FTPStor(const QString& strLFileName, const QString& strRFileName, const QString& TPath,
                           qint16 iType);
    bool FTPStorDirect(const QString& strRFileName, const QString& strDirectData);
    // The download goes to a temporary file that replaces the target only
    // when the transfer succeeded.
    bool FTPRetr(const QString& strLFileName, const QString& strRFileName, const QString& TPath,
                 qint16 iType);
    bool FTPList();
    bool FTPRetrDirect(const QString& strRFileName, qint16 iType);

    // Operations the send job does not use.
    bool FTPRein();
    bool FTPLogout(); // true on 221
    bool FTPQuit();
    QString FTPSyst();
    QString FTPPwd();
    bool FTPCdup();
    bool FTPAbor();
    bool FTPRena(const QString& strOldFileName, const QString& strNewFileName);

    void CloseFTPSockets();
    void CancelAnyCall();
    void CancelFtp();
    void setCancelLoop() { m_cancel = true; }
    bool getCancelLoop() const { return m_cancel; }

    bool GetControlSocketConnected() const { return m_connected; }
    bool CheckControlSckState() const;
    bool GetControlConnectionState() const { return CheckControlSckState(); }
    bool GetWinsockError() const { return m_socketError; }
    int GetLastError() const { return m_lastError; }
    QString GetLastErrorText() const { return m_lastErrorText; }
    int GetErrorID() const { return 0; }
    QString GetWelcomeMessage() const { return m_continuation; }
    QString GetLastServerResponse() const { return m_lastResponse; }
    QString GetDirectRetrBuffer() const { return m_directText; }
    QString giveFTPresponse() const { return m_firstResponseLine; }
    void setDEBUG() { m_debug = true; }
    bool isBusy() const { return m_busy; }

private:
    enum class WaitEnd { Done, TimedOut, Cancelled, SocketError, ControlClosed };

    // Marks the client busy for one operation: false (error Busy) while
    // another runs; the mark goes on every way out.
    class BusyGuard {
    public:
        explicit BusyGuard(KaSenderFTP& ftp);
        ~BusyGuard();
        BusyGuard(const BusyGuard&) = delete;
        BusyGuard& operator=(const BusyGuard&) = delete;
        explicit operator bool() const { return m_entered; }

    private:
        KaSenderFTP& m_ftp;
        bool m_entered;
    };

    void initSession();
    // A new control connection and its 220 greeting.
    bool openControl(quint16 port);
    // FEAT, AUTH TLS and what follows, up to the TLS check.
    bool negotiateTls(quint16 port);
    // The TLS handshake after 234 (m_tls says how it went).
    bool handshake();
    bool protectData();
    bool passTlsCheck();
    void startUploadIfReady();
    void startDataTls();
    void onDataReady();
    void onDataClosed();
    void sendLine(const QString& command, const QString& argument = QString(), bool hasArgument = false);
    WaitEnd serveUntil(const std::function<bool()>& done, QTimer* timer, bool endOnSocketError = true);
    // How the wait ends now; nothing while it goes on.
    std::optional<WaitEnd> waitEndNow(const std::function<bool()>& done, QTimer* timer,
                                      bool endOnSocketError);
    // Sends one command and waits for its final reply on the control timer.
    // Returns the reply code, or -1 when the wait ended otherwise (the error
    // is set; a time-out has closed the connection).
    int command(const QString& line, const QString& argument, bool hasArgument, FtpReply* reply = nullptr);
    bool finishWait(WaitEnd end);
    // Sets the error for a reply that is not the one wanted; nothing for -1 (no reply).
    void mapReply(int code);
    bool simpleCommand(const QString& word, const QString& argument, int success);
    // `wanted` as it is; when false the reply's error is set first.
    bool acceptReply(int code, bool wanted);
    bool takeFinalReply(FtpReply& reply);

    bool typeStep(const QString& type);
    bool openDataConnection();
    bool pasvStep();
    bool portStep();
    bool dataConnected() const;
    void sendNextBlock();
    void closeTransferFile();
    void closeDataSocket();
    int transferExchange(const QString& line, const QString& argument, QTimer* watchdog, bool upload);
    bool waitDataClosed();
    // RETR `name` over the open data connection: true when the server reports
    // the file sent and the data connection has closed.
    bool retrieveStep(const QString& name);

    void onControlData();
    void onControlError(int number, const QString& description);
    void onControlClosed();
    void onDataArrival();
    void onDataError(int number, const QString& description);
    void onConnectionRequest();
    void onWatchdog(QTimer* timer);
    platform::WsSocket* makeDataSocket();
    void useAsDataSocket(platform::WsSocket* socket);
    bool storeOutcome(int code);
    // Every transfer starts so: its type (binary or text), then its data connection.
    bool openTransfer(bool binary);
    // One whole transfer: the client busy, the transfer opened, `exchange`
    // run, the data connection dropped; false when any of them fails.
    bool runTransfer(bool binary, const std::function<bool()>& exchange);
    static void discard(platform::WsSocket*& socket);
    bool m_localFailed = false;

    // Sockets are dropped with deleteLater: their own events may be running.
    platform::WsSocket* m_control = nullptr;
    platform::WsSocket* m_data = nullptr;
    platform::WsSocket* m_setup = nullptr;
    QTimer* m_controlTimeOut = nullptr;
    QTimer* m_fileTransfer = nullptr;
    QTimer* m_fileReceive = nullptr;
    QTimer* m_pasvConn = nullptr;

    std::function<int()> m_passiveSource;
    std::function<bool(const QString&, const FtpTlsState&)> m_tlsCheck;
    FtpTlsState m_tls;
    QString m_loginRefusal;
    QString m_listingPath;
    int m_blockSize = 64 * 1024;

    QString m_host;
    QString m_port;
    QString m_user;
    QString m_account;
    bool m_busy = false;
    bool m_connected = false;
    bool m_cancel = false;
    bool m_socketError = false;
    bool m_controlClosed = false;
    int m_lastError = 0;
    QString m_lastErrorText;
    FtpReplyReader m_replies;
    QString m_lastResponse;
    QString m_firstResponseLine;
    QString m_continuation;
    QString m_currentDirectory;
    QString m_transferType = QStringLiteral("A");
    int m_passive = 0;
    bool m_debug = false;
    QString m_controlPeer;

    // Transfer state.
    std::unique_ptr<QFile> m_sendFile;
    QByteArray m_sendText; // a text from memory being stored
    qint64 m_sendPos = 0;
    qint64 m_sendLength = 0;
    bool m_sending = false;
    bool m_preliminary = false;
    bool m_firstBlockSent = false;
    bool m_allSent = false;
    std::unique_ptr<QSaveFile> m_receiveFile;
    bool m_receiving = false;
    bool m_receiveFailed = false;
    QByteArray m_listing;
    bool m_listingActive = false;
    QByteArray m_direct;
    bool m_directActive = false;
    QString m_directText;
    bool m_activity = false;
};
