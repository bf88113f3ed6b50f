#include "frame/SendStatus.h"

#include "frame/DivuDudezo.h"
#include "frame/MultiLineIni.h"
#include "frame/RecordFiles.h"
#include "frame/SaveFiles.h"
#include "frame/TextChecks.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"

namespace {

const QString kLegend = QStringLiteral("Status: 1 = Send out has started  9 = Send out is done");

// The running total read back as a whole number, 0 when empty. 64 bits, so a
// total beyond the 32-bit range keeps growing instead of wrapping.
qint64 storedTotal(const QString& text)
{
    return static_cast<qint64>(leadingNumber(text));
}

} // namespace

QString sendLogPath(const QString& letterId)
{
    return platform::joinPath(platform::joinPath(LettersDir, letterId), QStringLiteral("send.log"));
}

void WriteSendStatus(const QString& letterId, qint16 step, qint32 addressCount)
{
    const QDateTime now = platform::now();
    const QString date = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = now.time().toString(QStringLiteral("HH:mm"));

    SaveLetterIndexValue(letterId, QStringLiteral("Send"), QString::number(step));
    SaveLetterIndexValue(letterId, QStringLiteral("SendDate"), date);
    SaveLetterIndexValue(letterId, QStringLiteral("SendTime"), time);
    if (addressCount > 0) {
        const qint64 total =
            storedTotal(LoadLetterIndexValue(letterId, QStringLiteral("SendListLen"),
                                             QStringLiteral("MUF")))
            + addressCount;
        SaveLetterIndexValue(letterId, QStringLiteral("SendListLen"), QString::number(total));
    }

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
    log += QStringLiteral("Status: ") + QString::number(step) + QStringLiteral(" Date: ") + date
        + QStringLiteral(" Time: ") + time + QStringLiteral(" E-mail addresses: ")
        + QString::number(addressCount) + CrLf;
    SaveTextFile(log, path, QStringLiteral("SaSeLog"));
}

QString homePageAddress()
{
    return ReadMultiLineIni(QStringLiteral("FTP"), QStringLiteral("08"), QString(), 1,
                            NetSettingsFile);
}
