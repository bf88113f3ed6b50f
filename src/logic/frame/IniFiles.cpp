#include "frame/IniFiles.h"

#include "frame/DiskErrors.h"
#include "frame/TextBasics.h"
#include "platform/Profile.h"

QString ReadIni(const QString& section, const QString& key, const QString& defaultValue, const QString& file)
{
    return platform::readProfileString(section, key, defaultValue, file).value;
}

qint16 WriteIni(const QString& section, const QString& key, const QString& value, const QString& file)
{
    for (;;) {
        const platform::ProfileResult result = platform::writeProfileString(section, key, value, file);
        if (result.status == platform::ProfileStatus::Ok)
            return 1;
        // A settings file that cannot be read is never rewritten (its other
        // keys would be lost); both failures are shown as disk errors.
        const QString operation = result.status == platform::ProfileStatus::ReadFailed
            ? QStringLiteral("ErrOpenFile, ")
            : QStringLiteral("ErrSaveFile, ");
        DiskErrorContext = operation + QStringLiteral("\n\r") + file + QStringLiteral("\n\rID=[") + section
            + QStringLiteral("] ") + key;
        if (DiskErrorPrompt(DiskErrorFromErrno(result.errorCode)) != 0)
            return 0;
    }
}

QString DecodeIniLineBreaks(const QString& text)
{
    return UnpackLineBreaks(text);
}
