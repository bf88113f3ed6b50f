// How safe the send's links are: the FTP link's TLS and its certificate
// (remembered per host when it does not verify), and the https web
// address's certificate before anything is uploaded.
#include "frame/Lang.h"
#include "frame/SendStatus.h"
#include "platform/Clock.h"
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
    const FtpCertificatePins pins(FtpCertificatePins::defaultPath());
    // What the program remembers decides whether the password may go out:
    // a memory it cannot read is never "nothing remembered".
    QString why;
    if (!pins.readable(&why)) {
        const QString text
            = LangLong(QStringLiteral("2508")) + CrLf + CrLf + FtpCertificatePins::defaultPath() + CrLf + why;
        NoteInSendLog(QString(text).replace(CrLf, QStringLiteral(" ")));
        errorFrame();
        AbortSend();
        windowMessage(text, QStringLiteral("2508"));
        return false;
    }
    if (!tls.encrypted)
        return CheckFtpWithoutTls(host, tls, pins);
    QString note;
    if (tls.verified) {
        note = LangStr(QStringLiteral("2440"));
        // From now on a certificate that does not verify is asked about.
        pins.rememberVerified(host);
    } else {
        QString before;
        const FtpCertificatePins::Check check = pins.check(host, tls.fingerprint, &before);
        const bool wasVerified = pins.verifiedBefore(host);
        if (check == FtpCertificatePins::Check::Changed || wasVerified) {
            // Asked before the password goes out: another certificate can be
            // a renewal, or someone between the program and the server.
            const QString question = wasVerified
                ? LangLong(QStringLiteral("2510")) + QLatin1Char(' ') + host + CrLf + CrLf + tls.problem
                    + CrLf + LangStr(QStringLiteral("2446")) + CrLf + tls.fingerprint + CrLf + CrLf
                    + LangLong(QStringLiteral("2511"))
                : LangStr(QStringLiteral("2444")) + QLatin1Char(' ') + host + CrLf + CrLf
                    + LangStr(QStringLiteral("2445")) + CrLf + before + CrLf + LangStr(QStringLiteral("2446"))
                    + CrLf + tls.fingerprint + CrLf + CrLf + LangLong(QStringLiteral("2447"));
            const QString key = wasVerified ? QStringLiteral("2510") : QStringLiteral("2444");
            const platform::Answer answer
                = platform::messageBox(question, platform::Buttons::YesNo, platform::Icon::Warning,
                                       m_window ? m_window->caption() : QString(), key, 1);
            if (answer != platform::Answer::Yes) {
                const QString stopped = LangLong(QStringLiteral("2448"));
                NoteInSendLog(stopped + QLatin1Char(' ') + host + QStringLiteral(" SHA-256 ") + tls.fingerprint);
                AbortSend();
                windowMessage(stopped, QStringLiteral("2448"));
                return false;
            }
            // The user took this certificate: it is the host's pin now.
            pins.forgetVerified(host);
        }
        if (check != FtpCertificatePins::Check::Same)
            pins.remember(host, tls.fingerprint);
        note = LangStr(QStringLiteral("2441")) + QLatin1Char(' ') + tls.problem + QStringLiteral(" SHA-256: ")
            + tls.fingerprint;
    }
    // Verified or pinned: from now on this server is expected to speak TLS.
    pins.rememberTls(host, tls.port);
    if (!tls.dataProtected)
        note += QLatin1Char(' ') + LangStr(QStringLiteral("2443"));
    NoteTlsOnce(note);
    return true;
}

bool KaSender::CheckFtpWithoutTls(const QString& host, const FtpTlsState& tls, const FtpCertificatePins& pins)
{
    const QString where = host + QLatin1Char(':') + QString::number(tls.port);
    // What the server did, with its own words or the TLS library's reason.
    const QString what = tls.miss == FtpTlsMiss::HandshakeFailed
        ? LangStr(QStringLiteral("2503")) + CrLf + tls.handshakeError
        : LangStr(QStringLiteral("2502")) + CrLf + tls.refusal;
    const auto stop = [&](const QString& code, const QString& text) {
        NoteInSendLog(QString(text).replace(CrLf, QStringLiteral(" ")));
        errorFrame();
        AbortSend();
        windowMessage(text, code);
        return false;
    };
    const bool before = pins.spokeTls(host, tls.port);
    const QString plainSince = pins.plainSince(host, tls.port);
    if (!before && !plainSince.isEmpty()) {
        // The user said so before: the server no longer offers TLS, until
        // it speaks TLS again.
        NoteTlsOnce(LangLong(QStringLiteral("2513")).arg(plainSince) + QLatin1Char(' ') + where
                    + QLatin1Char(' ') + QString(what).replace(CrLf, QStringLiteral(" ")));
        return true;
    }
    if (tls.miss == FtpTlsMiss::RefusedAfterListing) {
        // A host that spoke TLS before is never used plain when it lists
        // AUTH TLS and refuses it: someone may have altered the reply.
        if (before)
            return stop(QStringLiteral("2505"),
                        LangLong(QStringLiteral("2505")) + QLatin1Char(' ') + where + CrLf + CrLf
                            + LangStr(QStringLiteral("2449")) + CrLf + tls.refusal);
        // Never seen with TLS: a server may list what it is not set up
        // for (pure-ftpd built with TLS that is not switched on answers
        // "500 This security scheme is not implemented"). It offers none.
        NoteInSendLog(LangLong(QStringLiteral("2509")) + QLatin1Char(' ') + where + QLatin1Char(' ')
                      + tls.refusal);
        NoteTlsOnce(LangStr(QStringLiteral("2442")));
        return true;
    }
    if (!before && tls.miss == FtpTlsMiss::HandshakeFailed)
        return stop(QStringLiteral("2506"), LangLong(QStringLiteral("2506")) + QLatin1Char(' ') + where + CrLf + CrLf
                                                + LangStr(QStringLiteral("2503")) + CrLf + tls.handshakeError);
    if (before && !m_plainAllowed.contains(where.toLower())) {
        // This server spoke TLS before: someone on the way may have removed
        // the offer (or broken the handshake) to read the password.
        const QString question = LangStr(QStringLiteral("2500")) + QLatin1Char(' ') + where + CrLf + CrLf + what
            + CrLf + CrLf + LangLong(QStringLiteral("2501"));
        const platform::Answer answer
            = platform::messageBox(question, platform::Buttons::YesNo, platform::Icon::Warning,
                                   m_window ? m_window->caption() : QString(), QStringLiteral("2500"), 1);
        if (answer != platform::Answer::Yes)
            return stop(QStringLiteral("2504"), LangLong(QStringLiteral("2504")) + QLatin1Char(' ') + where + CrLf
                                                    + CrLf + what);
        // The answer lasts: the server is taken as plain since today, until
        // it speaks TLS again; the link's reconnections go on without asking.
        m_plainAllowed.insert(where.toLower());
        pins.rememberPlainSince(host, tls.port, platform::today().toString(QStringLiteral("yyyy-MM-dd")));
        NoteInSendLog(LangStr(QStringLiteral("2507")) + QLatin1Char(' ') + where + QLatin1Char(' ')
                      + QString(what).replace(CrLf, QStringLiteral(" ")));
    }
    NoteTlsOnce(LangStr(QStringLiteral("2442")));
    return true;
}

void KaSender::NoteTlsOnce(const QString& note)
{
    // Each connection of a send says the same: the log holds it once.
    if (note != m_lastTlsNote) {
        m_lastTlsNote = note;
        NoteInSendLog(note);
    }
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
