#pragma once
// The only way from the send engine to the FTP client. It checks the
// client's connected flag before every command and ends every FTP connection
// by dropping the client, so the next connection starts with a fresh one. A
// client is never destroyed inside its own handlers (it is deleted later).
#include "transport/FtpExtensions.h"
#include "transport/KaSenderFTP.h"

#include <QPointer>
#include <QString>
#include <functional>

class KaSenderFTPShell {
public:
    KaSenderFTPShell();
    ~KaSenderFTPShell();
    KaSenderFTPShell(const KaSenderFTPShell&) = delete;
    KaSenderFTPShell& operator=(const KaSenderFTPShell&) = delete;

    // Passive mode for the client's next connect; where listings go.
    void setPassiveSource(std::function<int()> source) { m_passiveSource = std::move(source); }
    void setListingPath(const QString& path) { m_listingPath = path; }
    // The certificate check of every client (see KaSenderFTP::setTlsCheck).
    void setTlsCheck(std::function<bool(const QString&, const FtpTlsState&)> check)
    {
        m_tlsCheck = std::move(check);
    }
    // The server's reply to the last refused login ("" when none).
    QString ShellLoginRefusal() const;

    bool ShellConnect(const QString& host, const QString& port);
    bool ShellLogin(const QString& user, const QString& password, const QString& account);
    QString ShellPwd();
    bool ShellCwd(const QString& folder);
    bool ShellMkd(const QString& folder);
    bool ShellRmd(const QString& folder);
    bool ShellDele(const QString& fileName);
    bool ShellList();
    bool ShellChmod(const QString& rights, const QString& fileName);
    FtpStoreResult ShellStorBinary(const QString& fileName, const QString& localFolder);
    FtpStoreResult ShellStorAscii(const QString& fileName, const QString& localFolder);
    bool ShellStorDirect(const QString& remoteName, const QString& text);
    bool ShellRetr(const QString& fileName, const QString& localFolder);
    bool ShellSocketError();
    bool ShellIsConnected();
    void ShellCloseSockets();
    void ShellClose();
    void ShellCloseAfterConnectFailure() { ShellClose(); }
    void ShellCloseAfterLoginFailure() { ShellClose(); }
    void CancelFtpCall();
    void ClearFtpCancel() { m_cancelMark = false; }
    bool cancelMark() const { return m_cancelMark; }

    // The client of the running connection (null between connections).
    KaSenderFTP* client() const;

private:
    KaSenderFTP* clientForUse();
    bool connected() const;

    QPointer<KaSenderFTP> m_client;
    std::function<int()> m_passiveSource;
    std::function<bool(const QString&, const FtpTlsState&)> m_tlsCheck;
    QString m_listingPath;
    bool m_cancelMark = false;
};
