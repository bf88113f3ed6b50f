#include "transport/TransferWindows.h"

#include "frame/DivuDudezo.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "platform/Modal.h"
#include "platform/Prompter.h"
#include "sending/Crypt.h"
#include "sending/LetterObject.h"
#include "sending/NetSettings.h"
#include "sending/SendWindowState.h"
#include "transport/KaSenderLoader.h"

#include <limits>
#include <memory>

namespace {

// The window owns its engine: the engine goes when the window goes.
KaSenderLoader* transferWindow(qint16 mode, const SendJob& job)
{
    auto* engine = new KaSender;
    engine->SetSenderMode(mode);
    engine->SetSendJob(job);
    engine->setPasswordCodec(
        [](const QString& stored, QString& password) {
            password = CryptDecode(stored);
            return !password.isEmpty();
        },
        [](const QString& password) {
            // A password that cannot be stored protected is not stored: the
            // value stored before is written back unchanged, and the user told.
            bool ok = false;
            const QString stored = CryptEncode(password, &ok);
            if (ok)
                return stored;
            platform::messageBox(LangLong(QStringLiteral("2641")).arg(cryptKeyPath()), platform::Buttons::Ok,
                                 platform::Icon::Warning, QString(), QStringLiteral("2641"));
            return netsettings::readKey(QStringLiteral("03"), NetSettingsFile);
        });
    auto* window = new KaSenderLoader(engine);
    engine->setParent(window);
    return window;
}

} // namespace

SendJob SendJobOf(const LetterObject& letter, const QString& letterName)
{
    SendJob job;
    job.letterId = letter.LetterId;
    job.letterName = letterName;
    job.subject = letter.MailSubject;
    job.recipientCount = qint32(qBound<qint64>(0, letter.RecipientCount, qint64(std::numeric_limits<qint32>::max())));
    job.packIndexPath = letter.PackIndexPath;
    return job;
}

QWidget* MakeTransferWindow()
{
    const QString name
        = LoadLetterIndexValue(DesignLetter.LetterId, QStringLiteral("Name"), QStringLiteral("SendJob"));
    return transferWindow(1, SendJobOf(DesignLetter, name));
}

namespace {

// The question for a recorded send; Yes runs it in resume mode, No ends it
// on its host. The answer given, or Cancel when there is no record.
platform::Answer askAndRunRecordedSend()
{
    SendJobRecord record;
    if (!ReadSendJobRecord(WebUploadDir, record))
        return platform::Answer::Cancel;
    const platform::Answer answer
        = platform::messageBox(LangStr(QStringLiteral("2231")) + CrLf + CrLf + record.letterName + CrLf + CrLf
                                   + LangStr(QStringLiteral("2232")),
                               platform::Buttons::YesNo, platform::Icon::Question, QStringLiteral("Kestrum"),
                               QStringLiteral("2231"));
    // Neither Yes nor No (Escape, the close box): everything stays as it is.
    if (answer != platform::Answer::Yes && answer != platform::Answer::No)
        return answer;
    SendJob job;
    job.letterId = record.letterId;
    job.letterName = record.letterName;
    job.recipientCount = record.recipientCount;
    job.subject = record.subject;
    // No: the job is ended on the server (its files fetched into sav and
    // removed); the transfer window forgets the record only when that worked.
    std::unique_ptr<QWidget> window(transferWindow(answer == platform::Answer::Yes ? 2 : 4, job));
    platform::showModal(window.get());
    return answer;
}

} // namespace

bool OfferToResumeSend()
{
    SendJobRecord record;
    if (!ReadSendJobRecord(WebUploadDir, record))
        return false;
    askAndRunRecordedSend();
    return true;
}

bool SettleUnfinishedSend()
{
    SendJobRecord record;
    if (!ReadSendJobRecord(WebUploadDir, record)) {
        // A record that cannot be read is never overwritten without a word.
        if (!unfinishedSendRecorded(WebUploadDir))
            return true;
        platform::messageBox(LangLong(QStringLiteral("2755")) + CrLf + CrLf + WebUploadDir + QLatin1Char('/')
                                 + sendJobRecordFileName(),
                             platform::Buttons::Ok, platform::Icon::Warning, QStringLiteral("Kestrum"),
                             QStringLiteral("2755"));
        return false;
    }
    // Only an ended job lets the new send go on; a resumed one is the send
    // the user gets now.
    return askAndRunRecordedSend() == platform::Answer::No && !unfinishedSendRecorded(WebUploadDir);
}
