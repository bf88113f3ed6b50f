/*
 * Keeps the label print log as one text file that is rewritten as a whole on each change. A
 * finished run adds an entry by reading the old text, appending to it and saving the result; the
 * log window replaces the text outright. Both ways use the same path.
 */
#include "printing/LabelLog.h"

#include "frame/DiskErrors.h"
#include "frame/DivuDudezo.h"
#include "frame/Lang.h"
#include "frame/SaveFiles.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"

namespace printing {

QString printLogPath()
{
    return ProgramDir + QStringLiteral("/data/print.log");
}

QString printLogEntry(const QDateTime& when, qint32 sheets, qint32 labels)
{
    const QString crlf = QStringLiteral("\r\n");
    // The count picks the wording: 1 sheet takes text 5009 and any other number 982; labels do the
    // same with 5010 and 984.
    return crlf + when.toString(QStringLiteral("yyyy-MM-dd HH:mm.ss")) + QStringLiteral("_______________")
        + crlf + LangLong(QStringLiteral("981")) + QStringLiteral(" ") + QString::number(sheets)
        + QStringLiteral(" ") + LangLong(sheets == 1 ? QStringLiteral("5009") : QStringLiteral("982")) + crlf
        + LangLong(QStringLiteral("983")) + QStringLiteral(" ") + QString::number(labels)
        + QStringLiteral(" ") + LangLong(labels == 1 ? QStringLiteral("5010") : QStringLiteral("984")) + crlf;
}

bool SavePrintLog(qint32 sheets, qint32 labels)
{
    const QString path = printLogPath();
    QString text;
    // A log that does not exist yet is no error: the text starts empty and the save creates the
    // file.
    if (platform::isExistingFile(path)) {
        bool ok = false;
        text = ReadTextFile(path, QStringLiteral("PrintLogOpen"), &ok);
        if (!ok)
            return false; // never replace a log that could not be read
    }
    text += printLogEntry(platform::now(), sheets, labels);
    return SaveTextFile(text, path, QStringLiteral("PrintLogSav")) == 0;
}

bool savePrintLogText(const QString& text, const QString& callerTag)
{
    if (!text.isEmpty())
        return SaveTextFile(text, printLogPath(), callerTag) == 0;
    // Emptying the log bypasses SaveTextFile and does its own error handling: the write is tried
    // again as long as the prompt returns 0, and any other answer gives up.
    for (;;) {
        const platform::IoResult r = platform::writeFileAtomically(printLogPath(), QByteArray());
        if (r.ok)
            return true;
        DiskErrorContext
            = QStringLiteral("ErrSaveFile, \n\r") + printLogPath() + QStringLiteral("\n\rID=") + callerTag;
        if (DiskErrorPrompt(DiskErrorFromErrno(r.errorCode)) != 0)
            return false;
    }
}

} // namespace printing
