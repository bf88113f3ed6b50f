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
        if (!m_listingPath.isEmpty())
            m_client->setListingPath(m_listingPath);
    }
    return m_client;
}

bool KaSenderFTPShell::connected() const
{
    return m_client && m_client->GetControlSocketConnected();
}

qint16 KaSenderFTPShell::ShellConnect(const QString& host, const QString& port)
{
    return clientForUse()->FTPEstablishConnection(host, port);
}

QString KaSenderFTPShell::ShellLoginRefusal() const
{
    return m_client ? m_client->loginRefusal() : QString();
}

qint16 KaSenderFTPShell::ShellLogin(const QString& user, const QString& password, const QString& account)
{
    if (!connected())
        return 0;
    return m_client->FTPLogin(user, password, account) ? 1 : 0;
}

QString KaSenderFTPShell::ShellPwd()
{
    if (!connected())
        return QString();
    if (m_client->FTPPwdNew())
        return m_client->FTPGetCurrentDirectory();
    return QString();
}

qint16 KaSenderFTPShell::ShellCwd(const QString& folder)
{
    return connected() ? m_client->FTPCwd(folder) : 0;
}

qint16 KaSenderFTPShell::ShellMkd(const QString& folder)
{
    return connected() ? m_client->FTPMkd(folder) : 0;
}

qint16 KaSenderFTPShell::ShellRmd(const QString& folder)
{
    return connected() ? m_client->FTPRmd(folder) : 0;
}

qint16 KaSenderFTPShell::ShellDele(const QString& fileName)
{
    return connected() ? m_client->FTPDele(fileName) : 0;
}

qint16 KaSenderFTPShell::ShellList()
{
    return connected() ? m_client->FTPList() : 0;
}

qint16 KaSenderFTPShell::ShellChmod(const QString& rights, const QString& fileName)
{
    return connected() ? m_client->FTPChmod(rights, fileName) : 0;
}

namespace {

// 1 stored, 3 local file missing, 0 failed.
qint16 storeNumber(FtpStoreResult result)
{
    switch (result) {
    case FtpStoreResult::Stored:
        return 1;
    case FtpStoreResult::LocalFileMissing:
        return 3;
    case FtpStoreResult::Failed:
        break;
    }
    return 0;
}

} // namespace

qint16 KaSenderFTPShell::ShellStorBinary(const QString& fileName, const QString& localFolder)
{
    return connected() ? storeNumber(m_client->FTPStor(fileName, fileName, localFolder, 1)) : 0;
}

qint16 KaSenderFTPShell::ShellStorAscii(const QString& fileName, const QString& localFolder)
{
    return connected() ? storeNumber(m_client->FTPStor(fileName, fileName, localFolder, 0)) : 0;
}

qint16 KaSenderFTPShell::ShellStorDirect(const QString& remoteName, const QString& text)
{
    return connected() ? m_client->FTPStorDirect(remoteName, text) : 0;
}

qint16 KaSenderFTPShell::ShellRetr(const QString& fileName, const QString& localFolder)
{
    return connected() ? m_client->FTPRetr(fileName, fileName, localFolder, 0) : 0;
}

qint16 KaSenderFTPShell::ShellSocketError()
{
    return m_client && m_client->GetWinsockError() ? 1 : 0;
}

qint16 KaSenderFTPShell::ShellIsConnected()
{
    return m_client && m_client->CheckControlSckState() ? 1 : 0;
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
    m_client = nullptr;
    client->CloseFTPSockets();
    // The close may come from inside one of the client's own waits.
    client->deleteLater();
}

void KaSenderFTPShell::CancelFtpCall()
{
    m_cancelMark = true;
    if (m_client)
        m_client->CancelAnyCall();
}
