/*
 * Reads numbers and the unsubscribe text from a settings file named by the caller, so the same
 * readers serve let.in and the delivered values. The unsubscribe text falls back to the language
 * text "301" when nothing is stored or when the stored text equals the default of some language
 * file beside the current one.
 */
#include "frame/LetIn.h"

#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/Lang.h"
#include "frame/MultiLineIni.h"
#include "frame/Paths.h"
#include "frame/TextBasics.h"
#include "frame/TextChecks.h"
#include "platform/Codec1252.h"
#include "platform/FileIo.h"
#include "platform/FileSystem.h"
#include "platform/LineBreaks.h"
#include "platform/ProgramFolder.h"

QString DeliveredSettingsFile()
{
    return SettingsFile + QLatin1Char('o');
}

qint16 ReadIniNumber(const QString& section, const QString& key, const QString& defaultValue,
                     const QString& file)
{
    // The default takes the same conversion as a stored value, so an empty default makes an absent
    // key read as 0.
    return leadingInt16(ReadIni(section, key, defaultValue, file));
}

QString ReadUnsubscribeText(const QString& file)
{
    const QString text
        = ReadMultiLineIni(QStringLiteral("DocSet"), QStringLiteral("CSubscr"), QString(), 1, file);
    return text.isEmpty() || IsDefaultUnsubscribeText(text) ? LangLong(QStringLiteral("301")) : text;
}

bool IsDefaultUnsubscribeText(const QString& text)
{
    // Both sides of the comparison get CR LF breaks and lose their outer blanks, so a default that
    // was only retyped with other line breaks still matches.
    const QString wanted = platform::toCrLf(text).trimmed();
    if (wanted.isEmpty())
        return true;
    // The defaults of the language files beside the current one (it among
    // them), read as LangLong reads them but without its message when the
    // current file is missing.
    const QString folder = GetFolderPart(LanguageFile);
    // All languages are tried, not just the current one: a default stored under one language must
    // still be recognised after a switch to another.
    for (const QString& name : platform::listFiles(folder, QStringLiteral("*.lng"))) {
        QByteArray bytes;
        if (!platform::readWholeFileBytes(platform::joinPath(folder, name), bytes))
            continue;
        QString value;
        findSectionEntry(platform::fromCp1252(bytes), QStringLiteral("Str"), QStringLiteral("301"), value);
        if (!value.isEmpty() && platform::toCrLf(UnpackLineBreaks(value)).trimmed() == wanted)
            return true;
    }
    return false;
}
