// The start script asked with a request that mails nothing: before the
// upload, so an address that redirects stops the send with nothing
// uploaded; once the shared files are up, so the job's own files (its
// code, its addresses) go up only to a host that runs the script. A host
// that does not allow the deny rule loses the rule (the job's names still
// keep its files); a host where the rule is not the cause keeps it.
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

void KaSender::scriptFolderWork(const std::function<void()>& work)
{
    if (m_ftpLinkOpen)
        work();
    else
        ftpPhase(false, work);
}

bool KaSender::StartScriptAnswers()
{
    if (aborted())
        return false;
    statusLine(LangStr(QStringLiteral("2545")));
    ProbeAnswer answer = probeStartScript();
    QString ruleNote;
    if (answer.verdict == ProbeVerdict::Denied && !aborted()) {
        // The rule file may be what the host refuses (it cannot read it, or
        // does not allow access rules in it): without it, asked once more.
        bool removed = false;
        scriptFolderWork([&]() { removed = m_folders.RemoveDenyRule(); });
        if (removed && !aborted()) {
            const ProbeAnswer without = probeStartScript();
            if (without.verdict == ProbeVerdict::Script) {
                NoteInSendLog(LangLong(QStringLiteral("2540")).arg(answer.status));
                answer = without;
            } else {
                // Not the cause: the rule goes back before anything else.
                bool back = false;
                if (!aborted())
                    scriptFolderWork([&]() { back = m_folders.PutBackDenyRule(); });
                ruleNote = LangLong(back ? QStringLiteral("2661") : QStringLiteral("2662"));
                if (without.verdict == ProbeVerdict::ShownAsFile)
                    answer = without;
            }
        }
    }
    if (aborted())
        return false;
    if (answer.verdict == ProbeVerdict::Script)
        return true;
    if (answer.verdict == ProbeVerdict::Other) {
        // No answer, or not the script's: the host may be back later.
        m_serverReply = answer.realAnswer();
        const QString text = m_ftpLinkOpen ? LangLong(QStringLiteral("2670")) + kCrLf + answer.realAnswer()
                                           : LangLong(QStringLiteral("2230")) + kCrLf + answer.realAnswer();
        NoteInSendLog(QString(text).replace(kCrLf, QStringLiteral(" ")));
        errorFrame();
        windowMessage(text, m_ftpLinkOpen ? QStringLiteral("2670") : QStringLiteral("2230"));
        return false;
    }
    // The host refuses the script as it stands.
    m_scriptRefused = true;
    if (!ruleNote.isEmpty())
        NoteInSendLog(ruleNote);
    if (answer.verdict == ProbeVerdict::ShownAsFile) {
        stopScriptShownAsFile(answer);
        return false;
    }
    // Nobody mailed. The web server's own words, and what they mean.
    m_serverReply = answer.realAnswer();
    QString text = LangLong(QStringLiteral("2660")) + kCrLf + answer.realAnswer();
    if (answer.status == 500 && m_folders.scriptRightsRefused())
        text += kCrLf + kCrLf + LangLong(QStringLiteral("2542"));
    else if (answer.status == 403 || answer.status == 500)
        text += kCrLf + kCrLf + LangLong(QStringLiteral("2663"));
    if (!ruleNote.isEmpty())
        text += kCrLf + kCrLf + ruleNote;
    if (m_ftpLinkOpen)
        text += kCrLf + kCrLf + LangLong(QStringLiteral("2665"));
    NoteInSendLog(QString(text).replace(kCrLf, QStringLiteral(" ")));
    errorFrame();
    windowMessage(text, QStringLiteral("2660"));
    return false;
}

void KaSender::stopScriptShownAsFile(const ProbeAnswer& answer)
{
    const QString text = LangLong(QStringLiteral("2541"));
    NoteInSendLog(text + QStringLiteral(" (HTTP ") + QString::number(answer.status) + QLatin1Char(')'));
    errorFrame();
    // At once: a host that hands out the script may hand out the job's
    // files. During the upload none of them are there yet.
    if (!m_ftpLinkOpen)
        CleanUpPhase();
    SetSendStep(1);
    RemoveSendJobRecord(WebUploadDir);
    windowMessage(text, QStringLiteral("2541"));
}
