/*
 * Passes each FTP command on to a single client object, which ShellConnect creates when there is
 * none and ShellClose gives up. The commands between the two first ask connected(); without a
 * client or its connected flag they answer false, Failed or an empty text and send nothing.
 * Settings are kept here and handed over when a client is created, so they must be in place before
 * ShellConnect.
 */
#include "transport/KaSenderFTPShell.h"

#include "transport/KaSenderFTP.h"

KaSenderFTPShell::KaSenderFTPShell() = default;

KaSenderFTP* KaSenderFTPShell::client() const
{
    return m_client;
}

KaSenderFTPShell::~KaSenderFTPShell()
{
    ShellClose();
}

KaSenderFTP* KaSenderFTPShell::clientForUse()
{
    if (!m_client) {
        m_client = new KaSenderFTP();
        m_client->setPassiveSource(m_passiveSource);
        m_client->setTlsCheck(m_tlsCheck);
        // An empty path is not handed over, so the client keeps its own default for listings.
        if (!m_listingPath.isEmpty())
            m_client->setListingPath(m_listingPath);
    }
    return m_client;
}

bool KaSenderFTPShell::connected() const
{
    // The QPointer turns null when the client is destroyed, so this test also covers a client that
    // has gone.
    return m_client && m_client->GetControlSocketConnected();
}

bool KaSenderFTPShell::ShellConnect(const QString& host, const QString& port)
{
    return clientForUse()->FTPEstablishConnection(host, port);
}

QString KaSenderFTPShell::ShellLoginRefusal() const
{
    return m_client ? m_client->loginRefusal() : QString();
}

bool KaSenderFTPShell::ShellLogin(const QString& user, const QString& password, const QString& account)
{
    return connected() && m_client->FTPLogin(user, password, account);
}

QString KaSenderFTPShell::ShellPwd()
{
    if (!connected())
        return QString();
    if (m_client->FTPPwdNew())
        return m_client->FTPGetCurrentDirectory();
    return QString();
}

bool KaSenderFTPShell::ShellCwd(const QString& folder)
{
    return connected() && m_client->FTPCwd(folder);
}

bool KaSenderFTPShell::ShellMkd(const QString& folder)
{
    return connected() && m_client->FTPMkd(folder);
}

bool KaSenderFTPShell::ShellRmd(const QString& folder)
{
    return connected() && m_client->FTPRmd(folder);
}

bool KaSenderFTPShell::ShellDele(const QString& fileName)
{
    return connected() && m_client->FTPDele(fileName);
}

bool KaSenderFTPShell::ShellList()
{
    return connected() && m_client->FTPList();
}

bool KaSenderFTPShell::ShellChmod(const QString& rights, const QString& fileName)
{
    return connected() && m_client->FTPChmod(rights, fileName);
}

FtpStoreResult KaSenderFTPShell::ShellStorBinary(const QString& fileName, const QString& localFolder)
{
    // One name serves for both the local and the remote file; the last argument 1 means binary.
    return connected() ? m_client->FTPStor(fileName, fileName, localFolder, 1) : FtpStoreResult::Failed;
}

FtpStoreResult KaSenderFTPShell::ShellStorAscii(const QString& fileName, const QString& localFolder)
{
    return connected() ? m_client->FTPStor(fileName, fileName, localFolder, 0) : FtpStoreResult::Failed;
}

bool KaSenderFTPShell::ShellStorDirect(const QString& remoteName, const QString& text)
{
    return connected() && m_client->FTPStorDirect(remoteName, text);
}

bool KaSenderFTPShell::ShellRetr(const QString& fileName, const QString& localFolder)
{
    return connected() && m_client->FTPRetr(fileName, fileName, localFolder, 0);
}

bool KaSenderFTPShell::ShellSocketError()
{
    return m_client && m_client->GetWinsockError();
}

bool KaSenderFTPShell::ShellIsConnected()
{
    return m_client && m_client->CheckControlSckState();
}

void KaSenderFTPShell::ShellCloseSockets()
{
    if (m_client)
        m_client->CloseFTPSockets();
}

void KaSenderFTPShell::ShellClose()
{
    if (!m_client)
        return;
    KaSenderFTP* client = m_client;
    // The member is emptied before the sockets close, so a call that comes back in here during the
    // close finds no client and cannot drop it twice.
    m_client = nullptr;
    client->CloseFTPSockets();
    // The close may come from inside one of the client's own waits.
    client->deleteLater();
}

void KaSenderFTPShell::CancelFtpCall()
{
    // The mark is set even without a client and stays until ClearFtpCancel, so a cancel between
    // connections is not lost.
    m_cancelMark = true;
    if (m_client)
        m_client->CancelAnyCall();
}
