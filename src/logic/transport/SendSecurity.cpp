// How safe the send's links are: the FTP link's TLS and its certificate
// (remembered per host when it does not verify), and the https web
// address's certificate before anything is uploaded.
#include "frame/Lang.h"
#include "frame/SendStatus.h"
#include "platform/Prompter.h"
#include "transport/FtpCertificatePins.h"
#include "transport/KaSender.h"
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
