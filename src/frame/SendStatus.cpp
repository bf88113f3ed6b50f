/*
 * Records the progress of a send job in two places: the letter's index, which holds the latest
 * step, and send.log, which gathers a line per call. Both writers build the whole log text in
 * memory, from the old log or a fresh start, and hand it to SaveTextFile, which replaces the file.
 */
#include "frame/SendStatus.h"

#include "frame/DivuDudezo.h"
#include "frame/RecordFiles.h"
#include "frame/SaveFiles.h"
#include "frame/TextBasics.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"

namespace {

const QString kLegend = QStringLiteral("Status: 1 = Send out has started  9 = Send out is done");

} // namespace

QString sendLogPath(const QString& letterId)
{
    return platform::joinPath(platform::joinPath(LettersDir, letterId), QStringLiteral("send.log"));
}

void WriteSendStatus(const QString& letterId, qint16 step, qint32 addressCount)
{
    // One clock reading serves the index and the log, so the two agree even when the minute or the
    // day changes during the call.
    const QDateTime now = platform::now();
    const QString date = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = now.time().toString(QStringLiteral("HH:mm"));

    SaveLetterIndexValue(letterId, QStringLiteral("Send"), QString::number(step));
    SaveLetterIndexValue(letterId, QStringLiteral("SendDate"), date);
    SaveLetterIndexValue(letterId, QStringLiteral("SendTime"), time);
    if (addressCount > 0) {
        // 64 bits that stop at their limit: a damaged or huge stored total
        // neither wraps nor turns negative.
        const qint64 total
            = saturatingAdd(leadingInt64(LoadLetterIndexValue(letterId, QStringLiteral("SendListLen"),
                                                              QStringLiteral("MUF"))),
                            addressCount);
        SaveLetterIndexValue(letterId, QStringLiteral("SendListLen"), QString::number(total));
    }

    // The ID becomes part of the log's path, so one that is not a bare name gets no log; the index
    // values above have been handed over by then.
    if (!platform::isBareName(letterId, platform::NameUse::Existing))
        return;
    const QString path = sendLogPath(letterId);
    QString log;
    if (step == 1) {
        // A new job: the earlier job's lines go.
        log = date + QStringLiteral(" - ") + now.time().toString(QStringLiteral("HH:mm.ss"))
            + QString(39, u'_') + CrLf;
    } else if (platform::isExistingFile(path)) {
        bool ok = false;
        log = ReadTextFile(path, QStringLiteral("OpSeLog"), &ok);
        // An unreadable log is left as it is rather than replaced by one line.
        if (!ok)
            return;
    } else {
        log = kLegend + CrLf + CrLf;
    }
    // The line shows this call's count, not the running total: with 100 stored and 20 passed,
    // SendListLen becomes 120 and the line says 20.
    log += QStringLiteral("Status: ") + QString::number(step) + QStringLiteral(" Date: ") + date
        + QStringLiteral(" Time: ") + time + QStringLiteral(" E-mail addresses: ")
        + QString::number(addressCount) + CrLf;
    // The text already ends in CR LF and SaveTextFile adds another. ReadTextFile drops only that
    // last one, so the next status or note starts on a line of its own.
    SaveTextFile(log, path, QStringLiteral("SaSeLog"));
}

void AppendSendLogNote(const QString& letterId, const QString& text)
{
    if (!platform::isBareName(letterId, platform::NameUse::Existing))
        return;
    const QString path = sendLogPath(letterId);
    QString log;
    // Testing first keeps ReadTextFile from announcing a missing log and creating it empty, which
    // would also lose the legend.
    if (platform::isExistingFile(path)) {
        bool ok = false;
        log = ReadTextFile(path, QStringLiteral("OpSeLog"), &ok);
        if (!ok)
            return;
    } else {
        log = kLegend + CrLf + CrLf;
    }
    // Each CR and each LF becomes a blank, so a note stays one line; "a", CR LF, "b" gets two
    // blanks in the middle.
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    log += line + CrLf;
    SaveTextFile(log, path, QStringLiteral("SaSeLog"));
}
