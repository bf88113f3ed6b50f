/*
 * Looks up user-interface texts by section and key in the file that the global LanguageFile names
 * at the moment of the call, so a changed global counts from the next lookup on. Short texts pass
 * through ReadIni and its 127-character cut, while long ones are searched for in the whole decoded
 * file. Both ways end by turning character 130 back into CR LF. The same global also settles the
 * language of Qt's own texts.
 */
#include "frame/Lang.h"

#include "frame/DivuDudezo.h"
#include "frame/IniFiles.h"
#include "frame/QtDialogTexts.h"
#include "frame/TextBasics.h"
#include "platform/Codec1252.h"
#include "platform/FileIo.h"
#include "platform/Prompter.h"
#include "platform/QtTranslations.h"

#include <QFileInfo>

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
        // Must be LangStr and not LangLong, which would come back to this branch without end while
        // the file is missing.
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
    // The result of the search is not needed: value stays empty when the code is absent, so
    // callers see a missing entry and an empty one alike.
    findSectionEntry(platform::fromCp1252(bytes), QStringLiteral("Str"), code, value);
    return value.isEmpty() ? value : UnpackLineBreaks(value);
}

QString QtLanguageOf(const QString& languageFile)
{
    // QFileInfo splits at "\" only on Windows, so the separators are unified first:
    // "lang\Svenska.LNG" gives "Svenska.LNG" and then "sv", instead of counting as one long file
    // name.
    const QString name = QFileInfo(QString(languageFile).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    return name.compare(QLatin1String("svenska.lng"), Qt::CaseInsensitive) == 0 ? QStringLiteral("sv")
                                                                                : QStringLiteral("en");
}

void ApplyQtLanguage()
{
    // What Qt's catalogues lack, the language file gives.
    platform::useQtTranslations(QtLanguageOf(LanguageFile), QtDialogTexts(LanguageFile));
}
