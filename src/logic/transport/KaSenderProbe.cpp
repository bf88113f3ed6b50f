// The start script asked with a request that mails nothing: before the
// upload, so an address that redirects stops the send with nothing
// uploaded; after it, so the mailing starts only when the web server runs
// the script. A host that does not allow the deny rule loses the rule (the
// job's names still keep its files); a host that hands out the script's text
// loses the whole job at once, since that text names the settings file.
#include "frame/DivuDudezo.h"
#include "frame/Lang.h"
#include "frame/SendStatus.h"
#include "transport/KaSender.h"
#include "transport/KaSenderHTTPConnection.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

ProbeAnswer KaSender::probeStartScript()
{
    ++m_probeCount;
    const QString result = m_http->HTTPPost(m_scriptUrl, ProbeRequestBody());
    const QString body = m_http->GetResponseBody();
    const ProbeAnswer answer = ReadProbeAnswer(result, m_http->GetRawResponse(), body, StatusWordOf(body));
    m_http->UnloadHTTPForm();
    return answer;
}

bool KaSender::CheckScriptAddress()
{
    if (aborted())
        return false;
    const ProbeAnswer answer = probeStartScript();
    if (answer.verdict != ProbeVerdict::Redirect)
        return true;
    const QString text = LangLong(QStringLiteral("2543")) + kCrLf + kCrLf + m_scriptUrl + kCrLf
        + QStringLiteral("-> ") + (answer.target.isEmpty() ? answer.text : answer.target) + kCrLf + kCrLf
        + LangLong(QStringLiteral("2544"));
    NoteInSendLog(QString(text).replace(kCrLf, QStringLiteral(" ")));
    errorFrame();
    windowMessage(text, QStringLiteral("2543"));
    return false;
}

bool KaSender::StartScriptAnswers()
{
    if (aborted())
        return false;
    statusLine(LangStr(QStringLiteral("2545")));
    ProbeAnswer answer = probeStartScript();
    if (answer.verdict == ProbeVerdict::Denied && !aborted()) {
        // The rule file may be what the host refuses (it cannot read it, or
        // does not allow access rules in it): without it, asked once more.
        bool removed = false;
        ftpPhase(false, [&]() { removed = m_folders.RemoveDenyRule(); });
        if (removed && !aborted()) {
            NoteInSendLog(LangLong(QStringLiteral("2540")).arg(answer.status));
            answer = probeStartScript();
        }
    }
    if (aborted())
        return false;
    if (answer.verdict == ProbeVerdict::Script)
        return true;
    if (answer.verdict == ProbeVerdict::ShownAsFile) {
        stopScriptShownAsFile(answer);
        return false;
    }
    // Nothing mailed: the job stays on the server for a resume.
    m_serverReply = answer.text;
    QString text = LangLong(QStringLiteral("2230")) + kCrLf + answer.text;
    if (answer.status == 500 && m_folders.scriptRightsRefused())
        text += kCrLf + kCrLf + LangLong(QStringLiteral("2542"));
    NoteInSendLog(QString(text).replace(kCrLf, QStringLiteral(" ")));
    errorFrame();
    windowMessage(text, QStringLiteral("2230"));
    return false;
}

void KaSender::stopScriptShownAsFile(const ProbeAnswer& answer)
{
    const QString text = LangLong(QStringLiteral("2541"));
    NoteInSendLog(text + QStringLiteral(" (HTTP ") + QString::number(answer.status) + QLatin1Char(')'));
    errorFrame();
    // At once: the script's text names the job's settings file.
    CleanUpPhase();
    SetSendStep(1);
    RemoveSendJobRecord(WebUploadDir);
    windowMessage(text, QStringLiteral("2541"));
}
