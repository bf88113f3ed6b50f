// How safe the send's links are, and the rights of what it puts on the
// server: the FTP link's TLS and its certificate (remembered per host when
// it does not verify), the https web address's certificate before anything
// is uploaded, and rights the web server can use on the folders and files
// the send makes.
#include "frame/Lang.h"
#include "frame/SendStatus.h"
#include "platform/Prompter.h"
#include "transport/FtpCertificatePins.h"
#include "transport/KaSender.h"
#include "transport/KaSenderFTP.h"
#include "transport/WebCertificateCheck.h"

namespace {
const QString CrLf = QStringLiteral("\r\n");
} // namespace

void KaSender::NoteInSendLog(const QString& text)
{
    if (!m_job.letterId.isEmpty())
        AppendSendLogNote(m_job.letterId, text);
    Q_EMIT statusShown(text);
}

bool KaSender::CheckFtpTls(const QString& host, const FtpTlsState& tls)
{
    QString note;
    if (!tls.encrypted) {
        note = LangStr(QStringLiteral("2442"));
    } else if (tls.verified) {
        note = LangStr(QStringLiteral("2440"));
    } else {
        const FtpCertificatePins pins(FtpCertificatePins::defaultPath());
        QString before;
        const FtpCertificatePins::Check check = pins.check(host, tls.fingerprint, &before);
        if (check == FtpCertificatePins::Check::Changed) {
            // Asked before the password goes out: another certificate can be
            // a renewal, or someone between the program and the server.
            const QString question = LangStr(QStringLiteral("2444")) + QLatin1Char(' ') + host + CrLf + CrLf
                + LangStr(QStringLiteral("2445")) + CrLf + before + CrLf + LangStr(QStringLiteral("2446")) + CrLf
                + tls.fingerprint + CrLf + CrLf + LangLong(QStringLiteral("2447"));
            const platform::Answer answer
                = platform::messageBox(question, platform::Buttons::YesNo, platform::Icon::Warning,
                                       m_window ? m_window->caption() : QString(), QStringLiteral("2444"), 1);
            if (answer != platform::Answer::Yes) {
                const QString stopped = LangLong(QStringLiteral("2448"));
                NoteInSendLog(stopped + QLatin1Char(' ') + host + QStringLiteral(" SHA-256 ") + tls.fingerprint);
                AbortSend();
                windowMessage(stopped, QStringLiteral("2448"));
                return false;
            }
        }
        if (check != FtpCertificatePins::Check::Same)
            pins.remember(host, tls.fingerprint);
        note = LangStr(QStringLiteral("2441")) + QLatin1Char(' ') + tls.problem + QStringLiteral(" SHA-256: ")
            + tls.fingerprint;
    }
    if (tls.encrypted && !tls.dataProtected)
        note += QLatin1Char(' ') + LangStr(QStringLiteral("2443"));
    // Each connection of a send says the same: the log holds it once.
    if (note != m_lastTlsNote) {
        m_lastTlsNote = note;
        NoteInSendLog(note);
    }
    return true;
}

bool KaSender::CheckWebCertificate()
{
    const WebCertificateResult check = checkWebCertificate(m_scriptUrl);
    if (!check.refused)
        return true;
    const QString text = LangLong(QStringLiteral("2451")) + CrLf + CrLf + m_scriptUrl + CrLf + check.text;
    NoteInSendLog(QString(text).replace(CrLf, QStringLiteral(" ")));
    errorFrame();
    windowMessage(text, QStringLiteral("2451"));
    AbortSend();
    return false;
}

void KaSender::SetRights(const QString& rights, const QString& name)
{
    if (aborted() || m_ftpLinkUp != -1 || rights.isEmpty())
        return;
    if (GuardedChmod(rights, name) == 1 || m_ftpLinkUp != -1)
        return;
    // Refused (a server without SITE CHMOD, or one that sets rights itself):
    // noted, and the send goes on.
    QString reply;
    if (KaSenderFTP* client = m_shell.client())
        reply = client->GetLastServerResponse().trimmed();
    NoteInSendLog(LangStr(QStringLiteral("2450")) + QLatin1Char(' ') + rights + QLatin1Char(' ') + name
                  + (reply.isEmpty() ? QString() : QStringLiteral(": ") + reply));
}
