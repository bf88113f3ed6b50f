/*
 * Reads and writes single settings keys through the platform's profile functions and builds the
 * interface texts on top of them. Short texts go through ReadIni on the global LanguageFile and
 * then have their line breaks decoded. LangLong instead loads the whole file and searches it,
 * which frees it from ReadIni's length limit. Failed writes use the disk error prompt and the
 * context text shared with the file saving code.
 */
#include "frame/IniFiles.h"

#include "frame/DivuDudezo.h"
#include "frame/MultiLineIni.h"
#include "frame/SaveFiles.h"
#include "platform/Codec1252.h"
#include "platform/FileIo.h"
#include "platform/Profile.h"
#include "platform/Prompter.h"

#include <cerrno>

QString ReadIni(const QString& section, const QString& key, const QString& defaultValue,
                const QString& file)
{
    return platform::readProfileString(section, key, defaultValue, file).value;
}

qint16 WriteIni(const QString& section, const QString& key, const QString& value, const QString& file)
{
    // Retry makes the prompt return 0 and the whole write runs again; another answer ends the loop
    // with 0.
    for (;;) {
        const platform::ProfileResult result = platform::writeProfileString(section, key, value, file);
        if (result.status == platform::ProfileStatus::Ok)
            return 1;
        // A settings file that cannot be read is never rewritten (its other
        // keys would be lost); both failures are shown as disk errors.
        const QString operation = result.status == platform::ProfileStatus::ReadFailed
                                      ? QStringLiteral("ErrOpenFile, ")
                                      : QStringLiteral("ErrSaveFile, ");
        // Set before the prompt, which adds this text to its message, and rebuilt on each failure
        // because a retry may fail in a different way.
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

QString LangStr(const QString& code)
{
    return DecodeIniLineBreaks(ReadIni(QStringLiteral("Str"), code, QString(), LanguageFile));
}

QString LangText(const QString& section, const QString& key)
{
    return DecodeIniLineBreaks(ReadIni(section, key, QString(), LanguageFile));
}

QString LangLong(const QString& code)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString file = LanguageFile;
    if (!platform::isExistingFile(file)) {
        QString text = LangStr(QStringLiteral("088"));
        // Without a language file there is no text to show: say so plainly.
        if (text.isEmpty())
            text = QStringLiteral("The language file couldn't be found.") + crlf + crlf + file;
        platform::messageBox(text, platform::Buttons::Ok, platform::Icon::None, QString(),
                             QStringLiteral("088"));
        return QString();
    }

    QByteArray bytes;
    const platform::IoResult io = platform::readWholeFileBytes(file, bytes);
    if (!io) {
        platform::messageBox(QStringLiteral("The information file couldn't be read.") + crlf + crlf
                                 + QStringLiteral("ErrOpenFile: ") + crlf + file);
        return QString();
    }

    QString value;
    findSectionEntry(platform::fromCp1252(bytes), QStringLiteral("Str"), code, value);
    // Decoding waits until the entry is found. Done on the whole file, a character 130 inside a
    // value would become a line break, and the rest of that value would be lost.
    return value.isEmpty() ? value : UnpackLineBreaks(value);
}
