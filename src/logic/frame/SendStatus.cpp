/*
 * Records how far the sending of a letter has come, in two places: the letter's index holds the
 * latest state and a running total of addresses, and send.log in the letter's folder holds the
 * history. Starting a job sets the previous state aside in SendBefore, from which
 * RestoreSendStatusBefore can put it back. The log is rewritten whole: its text is read, lines are
 * added, and the result is saved.
 */
#include "frame/SendStatus.h"

#include "frame/DivuDudezo.h"
#include "frame/Lang.h"
#include "frame/RecordFiles.h"
#include "frame/SaveFiles.h"
#include "frame/TextBasics.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"

QString SendLogText(const QString& code, const QString& english)
{
    // Read quietly: the log is written even when the language file is gone.
    const QString text = LangStr(code);
    return text.isEmpty() ? english : text;
}

namespace {

QString legend()
{
    return SendLogText(QStringLiteral("2700"),
                       QStringLiteral("Status: 1 = Send out has started  9 = Send out is done"));
}

} // namespace

QString sendLogPath(const QString& letterId)
{
    return platform::joinPath(platform::joinPath(LettersDir, letterId), QStringLiteral("send.log"));
}

namespace {

// The log's text without its final line end, or the legend for a new log;
// false when the log exists but cannot be read (it is then left alone).
bool readLog(const QString& path, QString& log)
{
    if (!platform::isExistingFile(path)) {
        log = legend() + CrLf + CrLf;
        return true;
    }
    bool ok = false;
    log = ReadTextFile(path, QStringLiteral("OpSeLog"), &ok);
    return ok;
}

QString indexValue(const QString& letterId, const char* key)
{
    return LoadLetterIndexValue(letterId, QString::fromLatin1(key), QStringLiteral("SendSt"));
}

} // namespace

void WriteSendStatus(const QString& letterId, qint16 step, qint32 addressCount)
{
    const QDateTime now = platform::now();
    const QString date = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = now.time().toString(QStringLiteral("HH:mm"));

    if (step == 1) {
        // The old state must be copied before the saves below replace it: Send 9 is kept as "9|"
        // date "|" time. If Send is already 1, SendBefore is left alone, so a repeated start does
        // not overwrite the state from before the first one.
        const QString before = indexValue(letterId, "Send");
        if (before.trimmed() != QLatin1String("1"))
            SaveLetterIndexValue(letterId, QStringLiteral("SendBefore"),
                                 before + QLatin1Char('|') + indexValue(letterId, "SendDate") + QLatin1Char('|')
                                     + indexValue(letterId, "SendTime"));
    }
    SaveLetterIndexValue(letterId, QStringLiteral("Send"), QString::number(step));
    SaveLetterIndexValue(letterId, QStringLiteral("SendDate"), date);
    SaveLetterIndexValue(letterId, QStringLiteral("SendTime"), time);
    // SendListLen adds up over the calls: a stored 120 and a count of 30 give 150. A count of 0
    // leaves it unchanged.
    if (addressCount > 0) {
        // 64 bits that stop at their limit: a damaged or huge stored total
        // neither wraps nor turns negative.
        const qint64 total
            = saturatingAdd(leadingInt64(LoadLetterIndexValue(letterId, QStringLiteral("SendListLen"),
                                                              QStringLiteral("MUF"))),
                            addressCount);
        SaveLetterIndexValue(letterId, QStringLiteral("SendListLen"), QString::number(total));
    }

    if (!platform::isBareName(letterId, platform::NameUse::Existing))
        return;
    const QString path = sendLogPath(letterId);
    QString log;
    // With no log yet, step 1 begins the file with the job heading; the legend comes from readLog,
    // when another step or AppendSendLog finds no file.
    if (step == 1 && !platform::isExistingFile(path)) {
        log.clear();
    } else if (!readLog(path, log)) {
        // An unreadable log is left as it is rather than replaced.
        return;
    }
    // The saved log ends in a line end of its own plus the one SaveTextFile adds, and reading
    // takes off just the latter. New lines can therefore be added directly, and the extra CrLf
    // before a heading shows as a blank line between jobs.
    if (step == 1) {
        // A new job: its heading follows the earlier jobs' lines.
        if (!log.isEmpty())
            log += CrLf;
        log += date + QStringLiteral(" - ") + now.time().toString(QStringLiteral("HH:mm.ss")) + QString(39, u'_')
            + CrLf;
    }
    // One arg call with all four strings fills the places in a single pass, so a translated text
    // may put %1 to %4 in another order.
    log += SendLogText(QStringLiteral("2701"),
                       QStringLiteral("Status: %1 Date: %2 Time: %3 E-mail addresses: %4"))
               .arg(QString::number(step), date, time, QString::number(addressCount))
        + CrLf;
    SaveTextFile(log, path, QStringLiteral("SaSeLog"));
}

void AppendSendLog(const QString& letterId, const QStringList& lines)
{
    if (lines.isEmpty() || !platform::isBareName(letterId, platform::NameUse::Existing))
        return;
    const QString path = sendLogPath(letterId);
    QString log;
    if (!readLog(path, log))
        return;
    for (QString line : lines) {
        // An entry must stay on one line of the log, so "a" CR LF "b" is written as "a b".
        line.remove(QLatin1Char('\r'));
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        log += line + CrLf;
    }
    SaveTextFile(log, path, QStringLiteral("SaSeLog"));
}

void RestoreSendStatusBefore(const QString& letterId)
{
    // value() gives an empty text for a part that is not there, so an empty SendBefore empties all
    // three keys. SendListLen and the log are not taken back.
    const QStringList before = indexValue(letterId, "SendBefore").split(QLatin1Char('|'));
    SaveLetterIndexValue(letterId, QStringLiteral("Send"), before.value(0));
    SaveLetterIndexValue(letterId, QStringLiteral("SendDate"), before.value(1));
    SaveLetterIndexValue(letterId, QStringLiteral("SendTime"), before.value(2));
}

void AppendSendLogNote(const QString& letterId, const QString& text)
{
    AppendSendLog(letterId, {text});
}
